#pragma once
// The application's image helpers: images of one colour, centre crops to an aspect ratio and rounded
// copies. nil for a missing image, a missing colour or an empty size. Main thread only.

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

namespace UIImageExtension {

// A 1 × 1 image of the colour (scale 1, not opaque).
UIImage::Ptr createImageWithColor(const UIColor::Ptr& color);
UIImage::Ptr createImageWithColor(const UIColor::Ptr& color, CGSize size);
// The centred part of the image's pixels with the size's aspect ratio, at scale 1.
UIImage::Ptr scaleImage(const UIImage::Ptr& image, CGSize size);
// scaleImage to the size, drawn into the size at the screen's scale with the corners rounded.
UIImage::Ptr imageWithCornerRadius(const UIImage::Ptr& image, CGFloat radius, UIRectCorner corners, CGSize size);
// The largest centred circle of the image on a clear ground of the image's size and scale.
UIImage::Ptr imageByRoundCornerRadius(const UIImage::Ptr& image);

}  // namespace UIImageExtension
