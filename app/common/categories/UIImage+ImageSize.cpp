/*
 * Reads the pixel width and height from the properties at index 0 of the image source. A failed
 * step gives CGSizeZero, so callers test for a zero size.
 */
#include "common/categories/UIImage+ImageSize.h"

#include "ImageIO/CGImageProperties.h"
#include "ImageIO/CGImageSource.h"

namespace ImageSize {

CGSize getImageSizeWithURL(const std::string& url) {
    if (url.empty()) return CGSizeZero;
    auto source = CGImageSourceCreateWithURL(url);
    if (!source) return CGSizeZero;
    auto properties = CGImageSourceCopyPropertiesAtIndex(source, 0);
    if (!properties) return CGSizeZero;
    const NSDictionary& values = *properties;
    auto width = values.find(kCGImagePropertyPixelWidth), height = values.find(kCGImagePropertyPixelHeight);
    // Both keys must be there; a lone width never yields a half-filled size.
    if (width == values.end() || height == values.end()) return CGSizeZero;
    return CGSizeMake(width->second.doubleValue(), height->second.doubleValue());
}

}  // namespace ImageSize
