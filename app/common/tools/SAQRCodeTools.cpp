#include "common/tools/SAQRCodeTools.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "CoreImage/CoreImage.h"

namespace SAQRCodeTools {

namespace {

struct Scaled {
    CGRect extent;
    CGFloat scale;
    size_t width, height;
};

// The image's integral extent and the whole-pixel size it takes at the side; nothing when there is none.
std::optional<Scaled> scaledTo(const std::shared_ptr<CIImage>& image, CGFloat size) {
    if (!image) return std::nullopt;
    const CGRect extent = CGRectIntegral(image->extent());
    if (extent.size.width <= 0 || extent.size.height <= 0 || !(size > 0)) return std::nullopt;
    const CGFloat scale = std::min(size / extent.size.width, size / extent.size.height);
    const size_t width = size_t(extent.size.width * scale), height = size_t(extent.size.height * scale);
    if (width == 0 || height == 0) return std::nullopt;
    return Scaled{extent, scale, width, height};
}

// Draws the symbol without interpolation over the whole context.
void drawUnsmoothed(CGContextRef context, const std::shared_ptr<CIImage>& image, const Scaled& scaled) {
    CGContextSetInterpolationQuality(context, kCGInterpolationNone);
    CGContextScaleCTM(context, scaled.scale, scaled.scale);
    CGContextDrawImage(context, scaled.extent, CIContext::context()->createCGImage(image, scaled.extent));
}

uint32_t opaqueColour(int red, int green, int blue) {
    const auto component = [](int value) { return uint32_t(std::clamp(value, 0, 255)); };
    return 0xFF000000u | component(red) << 16 | component(green) << 8 | component(blue);
}

// An opaque colour context in Cairo's own layout (premultiplied, host order), so its pixels are read and
// written in place.
std::shared_ptr<CGContext> colourContext(size_t width, size_t height) {
    return CGBitmapContextCreate(nullptr, width, height, 8, width * 4, CGColorSpaceCreateDeviceRGB(),
                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
}

// Every pixel of the drawn (opaque) context clear from 0x999999 on, else the colour; the picture of it.
UIImage::Ptr thresholded(const std::shared_ptr<CGContext>& context, size_t height, uint32_t colour) {
    auto* pixels = static_cast<uint32_t*>(CGBitmapContextGetData(context));
    if (!pixels) return nullptr;
    const size_t width = CGBitmapContextGetWidth(context), stride = CGBitmapContextGetBytesPerRow(context) / 4;
    for (size_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + y * stride;
        for (size_t x = 0; x < width; ++x) row[x] = (row[x] & 0xFFFFFFu) >= 0x999999u ? 0u : colour;
    }
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
}

}  // namespace

std::shared_ptr<CIImage> createQRForString(const std::string& text, const std::string& correctionLevel) {
    if (text.empty()) return nullptr;
    auto filter = CIFilter::filterWithName("CIQRCodeGenerator");
    if (!filter || !filter->setValue(text, kCIInputMessageKey) || !filter->setValue(correctionLevel, kCIInputCorrectionLevelKey))
        return nullptr;
    return filter->outputImage();
}

UIImage::Ptr createNonInterpolatedUIImageFormCIImage(const std::shared_ptr<CIImage>& image, CGFloat size) {
    const auto scaled = scaledTo(image, size);
    if (!scaled) return nullptr;
    auto context = CGBitmapContextCreate(nullptr, scaled->width, scaled->height, 8, 0, CGColorSpaceCreateDeviceGray(),
                                         kCGImageAlphaNone);
    if (!context) return nullptr;
    drawUnsmoothed(context, image, *scaled);
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
}

UIImage::Ptr imageBlackToTransparent(const UIImage::Ptr& image, int red, int green, int blue) {
    if (!image || !image->CGImage()) return nullptr;
    const CGImageRef& source = image->CGImage();
    const size_t width = CGImageGetWidth(source), height = CGImageGetHeight(source);
    if (width == 0 || height == 0) return nullptr;
    const uint32_t colour = opaqueColour(red, green, blue);
    if (source->storage() == CGImage::Storage::Gray) {
        // A grey level g stands for the colour g, g, g, whose value reaches 0x999999 exactly from g = 0x99 on.
        const NSData grey = source->copyBytes();
        const size_t stride = source->bytesPerRow();
        if (grey.length() < stride * height) return nullptr;
        std::vector<uint32_t> pixels(width * height);
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* from = grey.bytes() + y * stride;
            uint32_t* to = pixels.data() + y * width;
            for (size_t x = 0; x < width; ++x) to[x] = from[x] >= 0x99 ? 0u : colour;
        }
        return UIImage::imageWithCGImage(CGImageCreate(width, height, 8, 32, width * 4, CGColorSpaceCreateDeviceRGB(),
                                                       kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host,
                                                       CGDataProviderCreateWithData(pixels.data(), pixels.size() * 4),
                                                       nullptr, false, kCGRenderingIntentDefault));
    }
    auto context = colourContext(width, height);
    if (!context) return nullptr;
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), source);
    return thresholded(context, height, colour);
}

UIImage::Ptr transparentCodeImage(const std::shared_ptr<CIImage>& image, CGFloat size, int red, int green, int blue) {
    const auto scaled = scaledTo(image, size);
    if (!scaled) return nullptr;
    auto context = colourContext(scaled->width, scaled->height);
    if (!context) return nullptr;
    drawUnsmoothed(context, image, *scaled);
    return thresholded(context, scaled->height, opaqueColour(red, green, blue));
}

}  // namespace SAQRCodeTools
