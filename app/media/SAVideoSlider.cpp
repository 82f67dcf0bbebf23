/*
 * Keeps the standard track's origin and width and replaces just its height.
 */
#include "media/SAVideoSlider.h"

#include "QuartzCore/CALayer.h"

CGRect SAVideoSlider::trackRectForBounds(CGRect bounds) const {
    layer()->setCornerRadius(0.1);
    CGRect track = UISlider::trackRectForBounds(bounds);
    track.size.height = 4;
    return track;
}
