#pragma once
// The application's image category: scaling into a size, and paths of images in the main bundle.

#include <string>

#include "UIKit/UIImage.h"

// Named after class and category: several classes of the application have a category "Extension".
namespace UIImageExtension {

// A new image of the size (scale 1, not opaque): the image drawn to fill when it has that size already,
// else scaled by the smaller of the two ratios and centred along the axis with room to spare. nil for
// a nil image or an empty size.
UIImage::Ptr imageByScalingToSize(const UIImage::Ptr& image, CGSize targetSize);

// For a name with exactly one "." (base name and extension): the main bundle's path of that resource,
// else of the base name with "@2x" and the same extension; "" for other names or when neither exists.
std::string imageBundlePath(const std::string& imageName);
// The main bundle's resource path joined with the bundle name and the image name, the name turned into
// base + "@2x." + extension when it has exactly one "."; whether the file exists is not tested.
std::string getBundleImagePath(const std::string& imageName, const std::string& bundleName);

}  // namespace UIImageExtension
