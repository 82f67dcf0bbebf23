/*
 * Opens PNG, JPEG and GIF data and answers questions about its images. Creation picks the format
 * from the leading bytes, then reads either still-image info or a GIF animation; an image is made
 * only when asked for. CGImageSourceGetCount is the gate for both indexed calls: data that is
 * recognised but could not be read still gives a source, whose count is 0, so they return nothing
 * before touching the absent info.
 */
#include "ImageIO/CGImageSource.h"

#include <cctype>
#include <cstring>
#include <mutex>

#include "ImageIO/ImageCodecs.h"

using namespace ImageCodecs;

// At most one of still and animation is filled, depending on the format, and neither when reading
// failed. data is kept because stills are decoded from it on each request.
class CGImageSource {
public:
    NSData data;
    Format format = Format::Unknown;
    std::optional<StillInfo> still;          // PNG and JPEG
    std::unique_ptr<GIFAnimation> animation;  // GIF
    // Held while an image is made, so such calls on one source take turns.
    std::mutex mutex;
};

namespace ImageCodecs {
// Each length test comes before its comparison, so short or empty data falls through to Unknown
// without a read past the end.
Format sniff(const NSData& data) {
    const uint8_t* b = data.bytes();
    size_t n = data.length();
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return Format::PNG;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::JPEG;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return Format::GIF;
    return Format::Unknown;
}
}  // namespace ImageCodecs

namespace {
std::string pathOf(const std::string& fileURLOrPath) {
    const std::string scheme = "file://";
    if (fileURLOrPath.compare(0, scheme.size(), scheme) != 0) return fileURLOrPath;
    std::string rest = fileURLOrPath.substr(scheme.size());
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    // Undo percent escapes.
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Only a % with two hex digits after it is an escape: "a%20b" yields 0x20, a space, while
        // "50%" and "%zz" are copied as they stand.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += char(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}
}  // namespace

CGImageSourceRef CGImageSourceCreateWithData(const NSData& data, const NSDictionary&) {
    Format format = sniff(data);
    if (format == Format::Unknown) return nullptr;
    auto source = std::make_shared<CGImageSource>();
    source->data = data;
    source->format = format;
    switch (format) {
    case Format::PNG: source->still = pngInfo(data); break;
    case Format::JPEG: source->still = jpegInfo(data); break;
    case Format::GIF: source->animation = GIFAnimation::read(data); break;
    case Format::Unknown: break;
    }
    return source;
}

CGImageSourceRef CGImageSourceCreateWithURL(const std::string& fileURLOrPath, const NSDictionary& options) {
    auto data = NSData::dataWithContentsOfFile(pathOf(fileURLOrPath));
    return data ? CGImageSourceCreateWithData(*data, options) : nullptr;
}

std::string CGImageSourceGetType(const CGImageSourceRef& source) {
    if (!source) return {};
    switch (source->format) {
    case Format::PNG: return kUTTypePNG;
    case Format::JPEG: return kUTTypeJPEG;
    case Format::GIF: return kUTTypeGIF;
    default: return {};
    }
}

size_t CGImageSourceGetCount(const CGImageSourceRef& source) {
    if (!source) return 0;
    if (source->animation) return source->animation->frames().size();
    // A width or height of zero counts as no image.
    return source->still && source->still->width > 0 && source->still->height > 0 ? 1 : 0;
}

CGImageRef CGImageSourceCreateImageAtIndex(const CGImageSourceRef& source, size_t index, const NSDictionary&) {
    if (!source || index >= CGImageSourceGetCount(source)) return nullptr;
    std::lock_guard lock(source->mutex);
    switch (source->format) {
    case Format::PNG: return decodePNG(source->data);
    case Format::JPEG: return decodeJPEG(source->data);
    case Format::GIF: return source->animation->compose(index);
    default: return nullptr;
    }
}

NSDictionary CGImageSourceCopyProperties(const CGImageSourceRef& source, const NSDictionary&) {
    NSDictionary properties;
    if (!source) return properties;
    // The file size is given even when reading the images failed.
    properties[kCGImagePropertyFileSize] = PlistValue(source->data.length());
    if (source->animation) {
        PlistValue gif = PlistValue::dictionary();
        gif[kCGImagePropertyGIFHasGlobalColorMap] = source->animation->hasGlobalColorMap();
        // A negative loop count leaves the key out; 0 is a real value and is kept.
        if (source->animation->loopCount() >= 0) gif[kCGImagePropertyGIFLoopCount] = source->animation->loopCount();
        properties[kCGImagePropertyGIFDictionary] = gif;
    }
    return properties;
}

std::optional<NSDictionary> CGImageSourceCopyPropertiesAtIndex(const CGImageSourceRef& source, size_t index,
                                                               const NSDictionary&) {
    if (!source || index >= CGImageSourceGetCount(source)) return std::nullopt;
    NSDictionary p;
    if (source->animation) {
        const auto& animation = *source->animation;
        const auto& frame = animation.frames()[index];
        // The size is the whole animation's, not the frame's own, so it is the same at each index.
        p[kCGImagePropertyPixelWidth] = PlistValue(animation.width());
        p[kCGImagePropertyPixelHeight] = PlistValue(animation.height());
        p[kCGImagePropertyDepth] = 8;
        p[kCGImagePropertyHasAlpha] = true;
        p[kCGImagePropertyColorModel] = kCGImagePropertyColorModelRGB;
        PlistValue gif = PlistValue::dictionary();
        // A negative delay leaves both delay keys out.
        if (frame.delayCentiseconds >= 0) {
            double seconds = frame.delayCentiseconds / 100.0;
            gif[kCGImagePropertyGIFUnclampedDelayTime] = seconds;
            // 5 centiseconds give 0.05 unclamped and 0.1 here; 20 give 0.2 for both.
            gif[kCGImagePropertyGIFDelayTime] = seconds < 0.1 ? 0.1 : seconds;
        }
        if (animation.loopCount() >= 0) gif[kCGImagePropertyGIFLoopCount] = animation.loopCount();
        p[kCGImagePropertyGIFDictionary] = gif;
        return p;
    }
    // still is filled here: without an animation, the count check above lets only index 0 of a
    // readable still through.
    const auto& info = *source->still;
    p[kCGImagePropertyPixelWidth] = PlistValue(info.width);
    p[kCGImagePropertyPixelHeight] = PlistValue(info.height);
    p[kCGImagePropertyDepth] = info.depth;
    p[kCGImagePropertyHasAlpha] = info.hasAlpha;
    p[kCGImagePropertyColorModel] = info.gray ? kCGImagePropertyColorModelGray : kCGImagePropertyColorModelRGB;
    // An orientation of 0 or less adds neither key; otherwise it is given twice, at the top level
    // and in the TIFF dictionary, for readers of either.
    if (info.orientation > 0) {
        p[kCGImagePropertyOrientation] = info.orientation;
        p[kCGImagePropertyTIFFDictionary] = PlistValue::dictionary({{kCGImagePropertyTIFFOrientation, info.orientation}});
    }
    // The dictionary is empty; the key's presence alone marks the format.
    if (source->format == Format::PNG) p[kCGImagePropertyPNGDictionary] = PlistValue::dictionary();
    if (source->format == Format::JPEG) p[kCGImagePropertyJFIFDictionary] = PlistValue::dictionary();
    return p;
}
