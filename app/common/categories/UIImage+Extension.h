#pragma once
// The application's image category: images of one colour, centre crops to an aspect ratio, rounded
// copies, scaling into a size, and paths of images in the main bundle. nil for a missing image, a
// missing colour or an empty size. Main thread only.

#include <string>

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

// Named after class and category: several classes of the application have a category "Extension".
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

// A new image of the size (scale 1, not opaque): the image drawn to fill when it has that size already,
// else scaled by the smaller of the two ratios and centred along the axis with room to spare.
UIImage::Ptr imageByScalingToSize(const UIImage::Ptr& image, CGSize targetSize);

// For a name with exactly one "." (base name and extension): the main bundle's path of that resource,
// else of the base name with "@2x" and the same extension; "" for other names or when neither exists.
std::string imageBundlePath(const std::string& imageName);
// The main bundle's resource path joined with the bundle name and the image name, the name turned into
// base + "@2x." + extension when it has exactly one "."; whether the file exists is not tested.
std::string getBundleImagePath(const std::string& imageName, const std::string& bundleName);

}  // namespace UIImageExtension
