/*
 * Scales images to fit a size and builds paths to image files in the main bundle. Both path
 * functions split the name with splitName and differ in whether they look the file up or only
 * compose its path.
 */
#include "common/UIImage+Extension.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Foundation/NSBundle.h"
#include "UIKit/UIGraphics.h"

namespace UIImageExtension {

namespace {

// Base name and extension of a name with exactly one ".".
std::optional<std::pair<std::string, std::string>> splitName(const std::string& name) {
    // "icon.png" gives "icon" and "png"; "icon" and "a.b.png" give nothing.
    if (std::count(name.begin(), name.end(), '.') != 1) return std::nullopt;
    size_t dot = name.find('.');
    return std::make_pair(name.substr(0, dot), name.substr(dot + 1));
}

}  // namespace

UIImage::Ptr imageByScalingToSize(const UIImage::Ptr& image, CGSize targetSize) {
    if (!image || targetSize.width <= 0 || targetSize.height <= 0) return nullptr;
    CGSize size = image->size();
    CGRect rect = CGRectMake(0, 0, targetSize.width, targetSize.height);
    if (!CGSizeEqualToSize(size, targetSize) && size.width > 0 && size.height > 0) {
        // The smaller ratio keeps the whole image visible. A 200 by 100 image in a 100 by 100
        // target gets factor 0.5 and is drawn 100 by 50 at y 25.
        CGFloat factor = std::min(targetSize.width / size.width, targetSize.height / size.height);
        CGFloat width = size.width * factor, height = size.height * factor;
        rect = CGRectMake((targetSize.width - width) / 2, (targetSize.height - height) / 2, width, height);
    }
    // Scale 1 makes the result's pixel size equal the target size, and the non-opaque context
    // leaves the margins clear.
    UIGraphicsBeginImageContextWithOptions(targetSize, false, 1);
    image->drawInRect(rect);
    auto scaled = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return scaled;
}

std::string imageBundlePath(const std::string& imageName) {
    auto parts = splitName(imageName);
    if (!parts) return {};
    auto bundle = NSBundle::mainBundle();
    std::string path = bundle->pathForResource(parts->first, parts->second);
    // The plain name wins; the double-resolution file is tried only when that is not found.
    if (path.empty()) path = bundle->pathForResource(parts->first + "@2x", parts->second);
    return path;
}

std::string getBundleImagePath(const std::string& imageName, const std::string& bundleName) {
    std::string file = imageName;
    if (auto parts = splitName(imageName)) file = parts->first + "@2x." + parts->second;
    return NSBundle::mainBundle()->resourcePath() + "/" + bundleName + "/" + file;
}

}  // namespace UIImageExtension
