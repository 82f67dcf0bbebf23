#pragma once
// Core Image, as far as the application uses it: images, filters by name and a context that renders
// them into bitmaps.
//
// Coordinates are Core Image's: y grows upwards and an image's extent may start anywhere (a blur's
// output reaches past its input). Filters this stand-in has: "CIGaussianBlur" (inputRadius: the
// standard deviation in pixels, 10 unless set; three box passes; the output grows by three of them on
// every side and fades out there), "CIBoxBlur" (inputRadius: the box's half width, 10 unless set; one
// pass, the output grows by it) and "CIMedianFilter" (3 x 3 median of each channel, same extent).
// "CIQRCodeGenerator" (inputMessage: the bytes to encode; inputCorrectionLevel: "L", "M", "Q" or "H", "M"
// unless set) draws the symbol over zxing-cpp's writer one pixel a module, black on white, with one white
// module around it, at the extent (0, 0, side, side); nil without a message or for one too long.
// filterWithName answers nil for other names. Pixels are 8-bit RGBA, premultiplied (the QR code: 8-bit grey).

#include <map>
#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSObject.h"

inline const std::string kCIInputImageKey = "inputImage";
inline const std::string kCIInputRadiusKey = "inputRadius";
inline const std::string kCIOutputImageKey = "outputImage";
inline const std::string kCIInputMessageKey = "inputMessage";
inline const std::string kCIInputCorrectionLevelKey = "inputCorrectionLevel";

class CIImage : public NSObject {
public:
    using Ptr = std::shared_ptr<CIImage>;

    // nil for a nil image.
    static Ptr imageWithCGImage(const CGImageRef& image);
    // The pixels (top row first) standing at the extent.
    static Ptr imageWithBitmap(const CGImageRef& bitmap, CGRect extent);

    CGRect extent() const { return _extent; }
    const CGImageRef& bitmap() const { return _bitmap; }

private:
    CGImageRef _bitmap;
    CGRect _extent = CGRectZero;
};

class CIFilter : public NSObject {
public:
    using Ptr = std::shared_ptr<CIFilter>;

    static Ptr filterWithName(const std::string& name);
    const std::string& name() const { return _name; }

    // False for a key the filter does not have (the platform raised); the value stays unset.
    bool setValue(const CIImage::Ptr& image, const std::string& key);
    bool setValue(double number, const std::string& key);
    // The QR generator's message (bytes) and correction level (text).
    bool setValue(const std::string& text, const std::string& key);
    // The filtered input; nil without an input image.
    CIImage::Ptr outputImage() const;

private:
    std::string _name;
    CIImage::Ptr _input;
    double _radius = 10;
    std::string _message;
    bool _hasMessage = false;
    std::string _correction = "M";
};

class CIContext : public NSObject {
public:
    using Ptr = std::shared_ptr<CIContext>;
    static Ptr context();

    // The part of the image inside the rectangle (Core Image coordinates) as a bitmap; nil when
    // nothing of it is inside, or for a nil image.
    CGImageRef createCGImage(const CIImage::Ptr& image, CGRect fromRect) const;
};
