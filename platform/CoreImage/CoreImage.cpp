/*
 * Runs named image filters on the CPU and cuts bitmaps out of their results. A CIFilter only
 * collects its input and settings; outputImage does the work anew on each call, and nothing is
 * cached. Blurs and the median draw the input into a Canvas, change its bytes in place and take a
 * new image from its context, while the QR generator builds a grey bitmap from its message. Each
 * result is a CIImage pairing a bitmap with an extent, which CIContext uses to find the pixels of
 * a requested rectangle.
 */
#include "CoreImage/CoreImage.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>
#include <optional>
#include <vector>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGBlur.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"

namespace {

// Bytes run R, G, B, A, and the median's clamp relies on alpha being the fourth. Premultiplied
// colour also keeps transparent pixels from tinting their neighbours in a blur.
constexpr uint32_t kPixelFormat = kCGImageAlphaPremultipliedLast;

// The bitmap drawn into an RGBA buffer of the size with a margin of `pad` pixels on every side.
struct Canvas {
    size_t width = 0, height = 0;
    // The context works on this memory, so the vector must not be resized or swapped while the
    // context is in use. Being declared first, it is destroyed after the context member.
    std::vector<uint8_t> bytes;
    std::shared_ptr<CGContext> context;

    Canvas(const CGImageRef& image, size_t pad) {
        width = CGImageGetWidth(image) + 2 * pad;
        height = CGImageGetHeight(image) + 2 * pad;
        // Zero bytes are transparent, which makes the margin empty before the image is drawn.
        bytes.assign(width * height * 4, 0);
        context = CGBitmapContextCreate(bytes.data(), width, height, 8, width * 4, CGColorSpaceCreateDeviceRGB(),
                                        kPixelFormat);
        if (context)
            CGContextDrawImage(context, CGRectMake(double(pad), double(pad), double(CGImageGetWidth(image)),
                                                   double(CGImageGetHeight(image))),
                               image);
    }
    CGImageRef image() const { return context ? CGBitmapContextCreateImage(context) : nullptr; }
};

CIImage::Ptr blurred(const CIImage& input, int pad, int boxRadius, int passes) {
    // A radius too small to blur gives the input back at its own extent, with no margin.
    if (pad <= 0 || boxRadius <= 0) return CIImage::imageWithBitmap(input.bitmap(), input.extent());
    Canvas canvas(input.bitmap(), size_t(pad));
    if (!canvas.context) return nullptr;
    CGBoxBlurBytes(canvas.bytes.data(), canvas.width, canvas.height, canvas.width * 4, 4, boxRadius, passes,
                   CGBlurEdge::Transparent);
    // The extent grows by the same margin as the canvas, so pixels and coordinates stay in step: a
    // 100 x 80 image at (0, 0) with pad 30 becomes (-30, -30, 160, 140).
    CGRect extent = CGRectInset(input.extent(), -pad, -pad);
    return CIImage::imageWithBitmap(canvas.image(), extent);
}

// The symbol one pixel a module with the generator's one module of white around it, as 8-bit grey.
CIImage::Ptr qrCode(const std::string& message, const std::string& correction) {
    if (message.empty()) return nullptr;
    // The writer's 0...8 scale: 2 L, 4 M, 6 Q, 8 H.
    const int level = correction == "L" ? 2 : correction == "Q" ? 6 : correction == "H" ? 8 : 4;
    std::optional<ZXing::BitMatrix> modules;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // The writer's margin is off because the white border is added by hand below.
        writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(level).setMargin(0);
        modules = writer.encode(message, 0, 0);
    } catch (const std::exception&) {
        return nullptr;  // too long for any version
    }
    // One white module on each side: a symbol of 21 modules gives a side of 23.
    const size_t side = size_t(modules->width()) + 2;
    std::vector<uint8_t> grey(side * side, 255);
    for (int y = 0; y < modules->height(); ++y)
        for (int x = 0; x < modules->width(); ++x)
            if (modules->get(x, y)) grey[size_t(y + 1) * side + size_t(x + 1)] = 0;
    auto bitmap = CGImageCreate(side, side, 8, 8, side, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone,
                                CGDataProviderCreateWithData(grey.data(), grey.size()), nullptr, false,
                                kCGRenderingIntentDefault);
    return CIImage::imageWithBitmap(bitmap, CGRectMake(0, 0, double(side), double(side)));
}

CIImage::Ptr median(const CIImage& input) {
    Canvas canvas(input.bitmap(), 0);
    if (!canvas.context) return nullptr;
    // Results go to a second buffer, since later windows still need the unfiltered neighbours.
    std::vector<uint8_t> out(canvas.bytes.size());
    const auto w = long(canvas.width), h = long(canvas.height);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            for (int channel = 0; channel < 4; ++channel) {
                std::array<uint8_t, 9> window{};
                int n = 0;
                for (long dy = -1; dy <= 1; ++dy)
                    for (long dx = -1; dx <= 1; ++dx) {
                        // Signed coordinates let x - 1 go below zero before the clamp repeats the
                        // edge pixel. At a corner of a larger image, the corner pixel fills four
                        // of the nine places.
                        long sx = std::clamp(x + dx, 0L, w - 1), sy = std::clamp(y + dy, 0L, h - 1);
                        window[n++] = canvas.bytes[size_t((sy * w + sx) * 4 + channel)];
                    }
                // Of nine values, index 4 is the middle one; a full sort is not needed.
                std::nth_element(window.begin(), window.begin() + 4, window.end());
                out[size_t((y * w + x) * 4 + channel)] = window[4];
            }
    // Medians taken channel by channel may leave a colour above its alpha: keep the pixels premultiplied.
    for (size_t i = 0; i < out.size(); i += 4)
        for (int channel = 0; channel < 3; ++channel) out[i + channel] = std::min(out[i + channel], out[i + 3]);
    std::copy(out.begin(), out.end(), canvas.bytes.begin());  // the context draws from this buffer
    return CIImage::imageWithBitmap(canvas.image(), input.extent());
}

}  // namespace

CIImage::Ptr CIImage::imageWithCGImage(const CGImageRef& image) {
    if (!image) return nullptr;
    return imageWithBitmap(image, CGRectMake(0, 0, double(CGImageGetWidth(image)), double(CGImageGetHeight(image))));
}

// The extent is taken unchecked. It should have the bitmap's size in pixels, because createCGImage
// treats one unit of it as one pixel.
CIImage::Ptr CIImage::imageWithBitmap(const CGImageRef& bitmap, CGRect extent) {
    if (!bitmap) return nullptr;
    auto image = NSAlloc<CIImage>();
    image->_bitmap = bitmap;
    image->_extent = extent;
    return image;
}

CIFilter::Ptr CIFilter::filterWithName(const std::string& name) {
    // A name added here also needs its own branch in outputImage, where whatever is not tested for
    // is handled as the Gaussian blur.
    if (name != "CIGaussianBlur" && name != "CIBoxBlur" && name != "CIMedianFilter" && name != "CIQRCodeGenerator")
        return nullptr;
    auto filter = NSAlloc<CIFilter>();
    filter->_name = name;
    return filter;
}

bool CIFilter::setValue(const std::string& text, const std::string& key) {
    if (_name != "CIQRCodeGenerator") return false;
    if (key == kCIInputMessageKey) {
        // An empty message is accepted here, but qrCode then answers nil for it.
        _message = text;
        _hasMessage = true;
        return true;
    }
    // A refused level leaves the earlier one in place.
    if (key != kCIInputCorrectionLevelKey || (text != "L" && text != "M" && text != "Q" && text != "H")) return false;
    _correction = text;
    return true;
}

bool CIFilter::setValue(const CIImage::Ptr& image, const std::string& key) {
    if (key != kCIInputImageKey || _name == "CIQRCodeGenerator") return false;
    // A nil image is accepted and clears the input, after which outputImage answers nil.
    _input = image;
    return true;
}

bool CIFilter::setValue(double number, const std::string& key) {
    if (key != kCIInputRadiusKey || _name == "CIMedianFilter" || _name == "CIQRCodeGenerator") return false;
    // Negative, infinite and NaN radii count as 0 and still return true; the blurs then pass the
    // input through.
    _radius = std::isfinite(number) ? std::max(0.0, number) : 0.0;
    return true;
}

CIImage::Ptr CIFilter::outputImage() const {
    if (_name == "CIQRCodeGenerator") return _hasMessage ? qrCode(_message, _correction) : nullptr;
    if (!_input) return nullptr;
    if (_name == "CIMedianFilter") return median(*_input);
    if (_name == "CIBoxBlur") {
        // Rounded to whole pixels, so 0.4 becomes 0 and leaves the image unchanged. One box pass
        // spreads colour by exactly its radius, hence the equal margin.
        int radius = int(std::lround(_radius));
        return blurred(*_input, radius, radius, 1);
    }
    // The margin is rounded up to whole pixels: a radius of 2.5 gives 7.5 and so 8.
    int pad = int(std::ceil(3 * _radius));
    return blurred(*_input, pad, CGBoxBlurRadiusForSigma(_radius, 3), 3);
}

CIContext::Ptr CIContext::context() { return NSAlloc<CIContext>(); }

CGImageRef CIContext::createCGImage(const CIImage::Ptr& image, CGRect fromRect) const {
    if (!image) return nullptr;
    CGRect extent = image->extent();
    // For an extent of (-30, -30, 160, 140), asking for (0, 0, 100, 80) starts at column 0 + 30 =
    // 30 and row 110 - 80 = 30.
    CGRect part = CGRectIntersection(CGRectStandardize(fromRect), extent);
    if (CGRectIsNull(part) || CGRectIsEmpty(part)) return nullptr;
    // Core Image counts y upwards from the extent's bottom; the bitmap's rows run downwards from its top.
    CGRect pixels = CGRectMake(part.origin.x - extent.origin.x, CGRectGetMaxY(extent) - CGRectGetMaxY(part),
                               part.size.width, part.size.height);
    // The whole extent needs no cut, so the image's own bitmap is handed out and shared with it.
    if (CGRectEqualToRect(pixels, CGRectMake(0, 0, extent.size.width, extent.size.height))) return image->bitmap();
    return CGImageCreateWithImageInRect(image->bitmap(), pixels);
}
