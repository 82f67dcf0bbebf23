/*
 * Collects one image with its properties and encodes it as PNG or JPEG on finalising. Both create
 * functions share make, which checks the type and count, and then set either data or path; that
 * choice decides where finalising delivers the bytes. Properties set on the destination and on the
 * image stay apart until then, so it does not matter whether the destination's are set before or
 * after the image is added.
 */
#include "ImageIO/CGImageDestination.h"

#include "ImageIO/ImageCodecs.h"

class CGImageDestination {
public:
    // Not owned. Null marks a destination that writes to path.
    NSData* data = nullptr;
    std::string path;
    std::string type;
    NSDictionary properties;
    CGImageRef image;
    NSDictionary imageProperties;
    bool finalized = false;
};

namespace {
CGImageDestinationRef make(const std::string& type, size_t count, const NSDictionary& options) {
    if (count != 1 || (type != kUTTypePNG && type != kUTTypeJPEG)) return nullptr;
    auto destination = std::make_shared<CGImageDestination>();
    destination->type = type;
    destination->properties = options;
    return destination;
}

std::string destinationPathOf(const std::string& fileURLOrPath) {
    const std::string scheme = "file://";
    return fileURLOrPath.compare(0, scheme.size(), scheme) == 0 ? fileURLOrPath.substr(scheme.size()) : fileURLOrPath;
}
}  // namespace

CGImageDestinationRef CGImageDestinationCreateWithData(NSData* data, const std::string& type, size_t count,
                                                       const NSDictionary& options) {
    if (!data) return nullptr;
    auto destination = make(type, count, options);
    if (destination) destination->data = data;
    return destination;
}

CGImageDestinationRef CGImageDestinationCreateWithURL(const std::string& fileURLOrPath, const std::string& type,
                                                      size_t count, const NSDictionary& options) {
    std::string path = destinationPathOf(fileURLOrPath);
    if (path.empty()) return nullptr;
    auto destination = make(type, count, options);
    if (destination) destination->path = path;
    return destination;
}

void CGImageDestinationSetProperties(const CGImageDestinationRef& destination, const NSDictionary& properties) {
    if (!destination) return;
    for (const auto& [key, value] : properties) destination->properties[key] = value;
}

void CGImageDestinationAddImage(const CGImageDestinationRef& destination, const CGImageRef& image,
                                const NSDictionary& properties) {
    // The first image stays; later ones are ignored without an error.
    if (!destination || destination->image || !image) return;
    destination->image = image;
    destination->imageProperties = properties;
}

bool CGImageDestinationFinalize(const CGImageDestinationRef& destination) {
    if (!destination || !destination->image || destination->finalized) return false;
    // Set before encoding, so a failed attempt is final too: a second call returns false.
    destination->finalized = true;
    NSDictionary all = destination->properties;
    // Image properties go in last and win: quality 0.5 on the destination and 0.9 on the image
    // encodes at 0.9.
    for (const auto& [key, value] : destination->imageProperties) all[key] = value;
    // The result points into all, so all must not change while it is in use.
    auto lookup = [&](const char* key) -> const PlistValue* {
        auto it = all.find(key);
        return it == all.end() ? nullptr : &it->second;
    };
    std::optional<NSData> bytes;
    if (destination->type == kUTTypePNG) {
        // Quality and orientation are not passed on for PNG.
        bytes = ImageCodecs::encodePNG(destination->image);
    } else {
        const PlistValue* quality = lookup(kCGImageDestinationLossyCompressionQuality);
        const PlistValue* orientation = lookup(kCGImagePropertyOrientation);
        bytes = ImageCodecs::encodeJPEG(destination->image, quality ? quality->doubleValue() : 0.75,
                                        orientation ? orientation->intValue() : 1);
    }
    // When encoding fails, *data is left untouched and no file is written.
    if (!bytes) return false;
    if (destination->data) {
        *destination->data = std::move(*bytes);
        return true;
    }
    return bytes->writeToFile(destination->path, true);
}

std::optional<NSData> CGImageEncodePNG(const CGImageRef& image) { return ImageCodecs::encodePNG(image); }
std::optional<NSData> CGImageEncodeJPEG(const CGImageRef& image, double quality, int exifOrientation) {
    return ImageCodecs::encodeJPEG(image, quality, exifOrientation);
}
