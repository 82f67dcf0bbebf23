/*
 * Makes new images by drawing into temporary bitmap contexts or by cutting pixels, and builds
 * paths of image files in the main bundle. The drawing functions check their input, begin a
 * context, draw, take the image and end the context; begin and end must stay paired on every path,
 * because the contexts form a stack. scaleImage cuts the pixels that imageWithCornerRadius then
 * draws, and both path functions split names with splitName.
 */
#include "common/categories/UIImage+Extension.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "Foundation/NSBundle.h"
#include "UIKit/UIGraphics.h"

namespace UIImageExtension {

namespace {

// Base name and extension of a name with exactly one ".".
std::optional<std::pair<std::string, std::string>> splitName(const std::string& name) {
    // "icon.png" gives "icon" and "png", while "icon" and "a.b.png" give nullopt. A dot at either
    // end counts too, so ".png" has an empty base name.
    if (std::count(name.begin(), name.end(), '.') != 1) return std::nullopt;
    size_t dot = name.find('.');
    return std::make_pair(name.substr(0, dot), name.substr(dot + 1));
}

}  // namespace

UIImage::Ptr imageByScalingToSize(const UIImage::Ptr& image, CGSize targetSize) {
    if (!image || targetSize.width <= 0 || targetSize.height <= 0) return nullptr;
    CGSize size = image->size();
    CGRect rect = CGRectMake(0, 0, targetSize.width, targetSize.height);
    // An image with a zero side skips the divisions below and is drawn into the full rectangle.
    if (!CGSizeEqualToSize(size, targetSize) && size.width > 0 && size.height > 0) {
        // The smaller ratio lets the whole image fit: 200 x 100 into 100 x 100 gives 0.5, so it is
        // drawn 100 x 50 at y = 25 with clear bands above and below.
        CGFloat factor = std::min(targetSize.width / size.width, targetSize.height / size.height);
        CGFloat width = size.width * factor, height = size.height * factor;
        rect = CGRectMake((targetSize.width - width) / 2, (targetSize.height - height) / 2, width, height);
    }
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
    // The plain name wins when both files exist.
    if (path.empty()) path = bundle->pathForResource(parts->first + "@2x", parts->second);
    return path;
}

std::string getBundleImagePath(const std::string& imageName, const std::string& bundleName) {
    std::string file = imageName;
    if (auto parts = splitName(imageName)) file = parts->first + "@2x." + parts->second;
    return NSBundle::mainBundle()->resourcePath() + "/" + bundleName + "/" + file;
}

UIImage::Ptr createImageWithColor(const UIColor::Ptr& color) { return createImageWithColor(color, CGSizeMake(1, 1)); }

UIImage::Ptr createImageWithColor(const UIColor::Ptr& color, CGSize size) {
    if (!color || !(size.width > 0) || !(size.height > 0)) return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    UIImage::Ptr image;
    if (context) {
        CGContextSetFillColorWithColor(context, color->CGColor());
        CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

UIImage::Ptr scaleImage(const UIImage::Ptr& image, CGSize size) {
    if (!image || !image->CGImage() || !(size.width > 0) || !(size.height > 0)) return nullptr;
    CGFloat ratio = size.width / size.height;
    // Pixel counts and not size(), because the cut below takes its rectangle in pixels.
    CGFloat W = CGFloat(CGImageGetWidth(image->CGImage())), H = CGFloat(CGImageGetHeight(image->CGImage()));
    if (W <= 0 || H <= 0) return nullptr;
    CGFloat w = W, h = H;
    // At most one side is cut: 300 x 200 pixels for a square size have 1.5 > 1, so w becomes 200
    // and the crop starts at x = 50. The size supplies the ratio alone; the result isn't resized
    // to it.
    if (W / H > ratio)
        w = ratio * H;
    else if (W / H < ratio)
        h = W / ratio;
    // Rounding gives the cut whole pixels; a fractional rectangle would be widened outwards to the
    // next ones. The ratio can be slightly off as a result.
    CGRect crop = CGRectMake(std::round((W - w) / 2), std::round((H - h) / 2), std::round(w), std::round(h));
    auto cut = CGImageCreateWithImageInRect(image->CGImage(), crop);
    return cut ? UIImage::imageWithCGImage(cut, 1) : nullptr;
}

UIImage::Ptr imageWithCornerRadius(const UIImage::Ptr& image, CGFloat radius, UIRectCorner corners, CGSize size) {
    // The crop already has the ratio of the size, so filling the whole rectangle with it below
    // doesn't visibly distort it.
    auto crop = scaleImage(image, size);
    if (!crop) return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    UIImage::Ptr result;
    if (UIGraphicsGetCurrentContext()) {
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        // The clip affects only later drawing, so it has to come before drawInRect; the corners it
        // cuts off stay clear because the context isn't opaque.
        UIBezierPath::bezierPathWithRoundedRect(rect, corners, CGSizeMake(radius, radius))->addClip();
        crop->drawInRect(rect);
        result = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return result;
}

UIImage::Ptr imageByRoundCornerRadius(const UIImage::Ptr& image) {
    if (!image || !image->CGImage()) return nullptr;
    CGSize size = image->size();
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    CGFloat side = std::min(size.width, size.height);
    // A 60 x 40 image gives side 40 and a square at x = 10; the radius of 20 below makes the clip
    // a circle.
    CGRect square = CGRectMake((size.width - side) / 2, (size.height - side) / 2, side, side);
    UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
    // Stays null when there is no context, and the context is ended in either case.
    UIImage::Ptr result;
    if (UIGraphicsGetCurrentContext()) {
        UIBezierPath::bezierPathWithRoundedRect(square, side / 2)->addClip();
        // The image's pixels squeezed into the square, as the design draws them.
        UIImage::imageWithCGImage(image->CGImage(), image->scale())->drawInRect(square);
        result = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return result;
}

}  // namespace UIImageExtension
