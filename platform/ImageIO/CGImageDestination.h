#pragma once
// Writing images: PNG (lossless; grey images stay grey, opaque ones lose the alpha channel) and JPEG
// (quality kCGImageDestinationLossyCompressionQuality, default 0.75; alpha is dropped, so transparent
// pixels come out black, premultiplied colours as they are; an Orientation property other than 1 is
// written as EXIF). Each destination takes one image.

#include <memory>
#include <string>

#include "CoreGraphics/CGImage.h"
#include "Foundation/PlistValue.h"
#include "ImageIO/CGImageProperties.h"

class CGImageDestination;
using CGImageDestinationRef = std::shared_ptr<CGImageDestination>;

// The bytes go to *data on CGImageDestinationFinalize; data must outlive the destination. nullptr for a
// type other than kUTTypePNG or kUTTypeJPEG, a count other than 1 or a nullptr data.
CGImageDestinationRef CGImageDestinationCreateWithData(NSData* data, const std::string& type, size_t count,
                                                       const NSDictionary& options = {});
// Written to a file path or file URL, atomically, on Finalize.
CGImageDestinationRef CGImageDestinationCreateWithURL(const std::string& fileURLOrPath, const std::string& type,
                                                      size_t count, const NSDictionary& options = {});
void CGImageDestinationSetProperties(const CGImageDestinationRef& destination, const NSDictionary& properties);
// The properties of this image (quality, orientation) over the destination's.
void CGImageDestinationAddImage(const CGImageDestinationRef& destination, const CGImageRef& image,
                                const NSDictionary& properties = {});
// False when no image was added or encoding or writing failed.
bool CGImageDestinationFinalize(const CGImageDestinationRef& destination);

// The stand-in's shortcuts for the codecs behind the destinations; nothing on failure.
std::optional<NSData> CGImageEncodePNG(const CGImageRef& image);
std::optional<NSData> CGImageEncodeJPEG(const CGImageRef& image, double quality, int exifOrientation = 1);
