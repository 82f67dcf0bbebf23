#pragma once
// Pictures drawn for the tests of the shared UI components. Pixels come from support/Pixels.h.

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "support/Pixels.h"

namespace ImageDrawing {

// An opaque picture of the size at scale 1, filled by the block.
template <class Draw> UIImage::Ptr drawn(CGSize size, Draw draw) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    draw(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
inline void fill(CGContextRef c, CGRect rect, const UIColor::Ptr& color) {
    CGContextSetFillColorWithColor(c, color->CGColor());
    CGContextFillRect(c, rect);
}

}  // namespace ImageDrawing
