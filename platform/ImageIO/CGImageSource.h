#pragma once
// Reading images from bytes: PNG, JPEG and GIF (frames composed as shown, with their delays).
//
// A source is made for data whose first bytes name one of these formats (nullptr otherwise). Its
// count is the number of images that decode: 1 for a readable PNG or JPEG header, the complete frames
// of a GIF; 0 when the data is broken. Decoding failures (malformed or truncated data, a size past
// kCGImageMaximumPixels, a GIF whose frames composed at its screen's size would take over 256 MiB) give
// nullptr, never a crash. Frames of a GIF are composed on the canvas (disposal and transparency
// honoured, transparent ground); reading them in order is cheapest.
// A source may be used from any thread, one call at a time per source (calls are serialised).

#include <memory>
#include <optional>
#include <string>

#include "CoreGraphics/CGImage.h"
#include "Foundation/PlistValue.h"
#include "ImageIO/CGImageProperties.h"

class CGImageSource;
using CGImageSourceRef = std::shared_ptr<CGImageSource>;

CGImageSourceRef CGImageSourceCreateWithData(const NSData& data, const NSDictionary& options = {});
// A file path or a file URL ("file:///..."); nullptr when it cannot be read.
CGImageSourceRef CGImageSourceCreateWithURL(const std::string& fileURLOrPath, const NSDictionary& options = {});

// kUTTypePNG, kUTTypeJPEG or kUTTypeGIF.
std::string CGImageSourceGetType(const CGImageSourceRef& source);
size_t CGImageSourceGetCount(const CGImageSourceRef& source);
CGImageRef CGImageSourceCreateImageAtIndex(const CGImageSourceRef& source, size_t index, const NSDictionary& options = {});
// Of the whole file: FileSize, and for GIFs the {GIF} dictionary with LoopCount and HasGlobalColorMap.
NSDictionary CGImageSourceCopyProperties(const CGImageSourceRef& source, const NSDictionary& options = {});
// Of one image: PixelWidth, PixelHeight, Depth, HasAlpha, ColorModel; Orientation (and {TIFF}) for
// JPEGs with an EXIF orientation; the {GIF} dictionary of a frame with DelayTime and
// UnclampedDelayTime (when the frame has a delay) and LoopCount. Nothing for an index out of range.
std::optional<NSDictionary> CGImageSourceCopyPropertiesAtIndex(const CGImageSourceRef& source, size_t index,
                                                               const NSDictionary& options = {});
