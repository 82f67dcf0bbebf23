/*
 * Places the track from the frame, ignoring the bounds passed in: 30 high gives y = 12.
 */
#include "common/controls/SASenSlider.h"

CGRect SASenSlider::trackRectForBounds(CGRect) const {
    const CGRect frame = this->frame();
    return CGRectMake(0, (frame.size.height - 6) / 2, frame.size.width, 6);
}
