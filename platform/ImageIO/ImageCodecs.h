#pragma once
// Internal to ImageIO: the codecs behind image sources and destinations.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSData.h"

namespace ImageCodecs {

enum class Format { Unknown, PNG, JPEG, GIF };
Format sniff(const NSData& data);

// What a still image's header says.
struct StillInfo {
    size_t width = 0, height = 0;
    int depth = 8;
    bool hasAlpha = false;
    bool gray = false;
    int orientation = 0;  // EXIF 1...8, 0 when the file gives none
};

std::optional<StillInfo> pngInfo(const NSData& data);
CGImageRef decodePNG(const NSData& data);
std::optional<NSData> encodePNG(const CGImageRef& image);

std::optional<StillInfo> jpegInfo(const NSData& data);
CGImageRef decodeJPEG(const NSData& data);
std::optional<NSData> encodeJPEG(const CGImageRef& image, double quality, int orientation);

// A GIF read whole: its frames as stored, composed on the canvas on demand.
class GIFAnimation {
public:
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<uint8_t> indices;
        std::vector<uint32_t> palette;  // 256 premultiplied ARGB words, the transparent index cleared
        int transparent = -1;
        int disposal = 0;
        int delayCentiseconds = -1;  // -1: the frame has no graphic control extension
    };

    // nullptr when the data is broken (a frame cut short, a refused size).
    static std::unique_ptr<GIFAnimation> read(const NSData& data);

    size_t width() const { return _width; }
    size_t height() const { return _height; }
    int loopCount() const { return _loopCount; }  // -1 without a loop extension
    bool hasGlobalColorMap() const { return _globalColorMap; }
    const std::vector<Frame>& frames() const { return _frames; }
    // The canvas as shown at the frame; nullptr when out of range.
    CGImageRef compose(size_t index);

private:
    size_t _width = 0, _height = 0;
    int _loopCount = -1;
    bool _globalColorMap = false;
    std::vector<Frame> _frames;
    // The canvas after frame _composed (-1: none yet), and the canvas before it for disposal 3.
    long _composed = -1;
    std::vector<uint32_t> _canvas, _beforeLast;
};

}  // namespace ImageCodecs
