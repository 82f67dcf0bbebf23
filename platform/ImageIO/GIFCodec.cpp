// GIF through giflib's record interface, so every frame's size is checked before its pixels are
// allocated. A file may end without its trailer after a complete frame; a frame cut short fails.
#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <gif_lib.h>

#include "ImageIO/ImageCodecs.h"

namespace ImageCodecs {

namespace {

// All frames' pixels together stay below this many bytes.
constexpr size_t kMaximumFrameBytes = 256u * 1024 * 1024;
// Reaching this count only ends the reading: the frames already read are kept and shown, whereas
// going past either byte limit refuses the whole file.
constexpr size_t kMaximumFrames = 10000;
// What showing the animation costs: every frame composed into an image of the screen's size (an animated
// image keeps them all) and the canvas they are composed on. A file past it is refused however small it is,
// as an absurd still image is.
constexpr size_t kMaximumDecodedBytes = 256u * 1024 * 1024;

// The one added to the frames is the canvas, and each pixel takes 4 bytes. On a 1000 x 1000 screen
// every image costs 4,000,000 bytes, so 66 frames and the canvas fit and a 67th frame does not.
bool decodedFramesFit(size_t frames, size_t width, size_t height) {
    return (frames + 1) * width * height * 4 <= kMaximumDecodedBytes;
}

// A cursor over bytes it does not own. Both the data and the Reader must outlive the GifFileType
// that points at it; offset never passes length, so the subtraction in readBytes cannot wrap.
struct Reader {
    const uint8_t* bytes;
    size_t length, offset;
};

// giflib's input callback. At the end of the data it returns fewer bytes than asked, which giflib
// takes as a read error; that is how a truncated file shows up in the loop of read().
int readBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* r = static_cast<Reader*>(gif->UserData);
    size_t n = std::min(size_t(std::max(count, 0)), r->length - r->offset);
    std::memcpy(out, r->bytes + r->offset, n);
    r->offset += n;
    return int(n);
}

// The result has 256 entries whatever the map's size, so any byte used as an index stays in bounds
// in compose(). Entries the map lacks, or all of them without a map, are opaque black. Red 255,
// green 128, blue 0 becomes 0xFFFF8000.
std::vector<uint32_t> paletteOf(const ColorMapObject* map, int transparent) {
    std::vector<uint32_t> palette(256, 0xFF000000u);
    if (map && map->Colors) {
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
            const GifColorType& c = map->Colors[i];
            palette[size_t(i)] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
        }
    }
    // Done after the colours are copied, so that it overrides the map's own colour at that index.
    if (transparent >= 0 && transparent < 256) palette[size_t(transparent)] = 0;
    return palette;
}

// Reads one image record into frame; false on failure.
bool readFrame(GifFileType* gif, GIFAnimation::Frame& frame, size_t& budget, const GraphicsControlBlock* gcb) {
    if (DGifGetImageDesc(gif) != GIF_OK) return false;
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || !CGImageSizeIsAcceptable(size_t(desc.Width), size_t(desc.Height)))
        return false;
    size_t bytes = size_t(desc.Width) * size_t(desc.Height);
    // One byte is stored per pixel, and the budget is shared by all frames of the file. Comparing
    // before subtracting keeps the unsigned budget from wrapping round to a huge value.
    if (bytes > budget) return false;
    budget -= bytes;
    frame.left = desc.Left, frame.top = desc.Top, frame.width = desc.Width, frame.height = desc.Height;
    // Without a control block the transparent index is -1, which no pixel equals, so every pixel
    // of the frame is drawn.
    frame.transparent = gcb ? gcb->TransparentColor : -1;
    frame.disposal = gcb ? gcb->DisposalMode : 0;
    frame.delayCentiseconds = gcb ? gcb->DelayTime : -1;
    // A frame's own colour map takes precedence over the file's global one. Both may be absent.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    frame.palette = paletteOf(map, frame.transparent);
    frame.indices.assign(bytes, 0);
    // Here y is the row's place in the frame, not its order in the file, so interlaced rows land
    // where they belong as they are decoded.
    auto line = [&](int y) { return DGifGetLine(gif, &frame.indices[size_t(y) * size_t(desc.Width)], desc.Width) == GIF_OK; };
    if (desc.Interlace) {
        // Interlaced rows arrive in four passes. With a height of 10 these are rows 0 and 8, then
        // 4, then 2 and 6, then 1, 3, 5, 7 and 9. A pass that starts beyond the height reads
        // nothing.
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < desc.Height; y += steps[pass])
                if (!line(y)) return false;
    } else {
        for (int y = 0; y < desc.Height; ++y)
            if (!line(y)) return false;
    }
    return true;
}

}  // namespace

// Walks the records in file order, collecting frames and the loop count without composing
// anything. Once giflib has opened the data, each way out of the loop leads to the single
// DGifCloseFile below, with ok telling whether the frames may be returned.
std::unique_ptr<GIFAnimation> GIFAnimation::read(const NSData& data) {
    if (data.length() < 13 || std::memcmp(data.bytes(), "GIF8", 4) != 0) return nullptr;
    Reader reader{data.bytes(), data.length(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readBytes, &error);
    if (!gif) return nullptr;
    auto animation = std::make_unique<GIFAnimation>();
    bool ok = gif->SWidth > 0 && gif->SHeight > 0 && CGImageSizeIsAcceptable(size_t(gif->SWidth), size_t(gif->SHeight));
    animation->_width = size_t(std::max(gif->SWidth, 0));
    animation->_height = size_t(std::max(gif->SHeight, 0));
    animation->_globalColorMap = gif->SColorMap != nullptr;
    size_t budget = kMaximumFrameBytes;
    GraphicsControlBlock gcb{};
    // A graphic control extension comes before the image it describes, so it is held here until
    // the next image record takes it.
    bool haveGCB = false;
    while (ok) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            ok = !animation->_frames.empty();  // the file ends without its trailer
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (animation->_frames.size() >= kMaximumFrames) break;
            // Counts the frame about to be read, so the refusal comes before any of its pixels are
            // allocated.
            if (!decodedFramesFit(animation->_frames.size() + 1, animation->_width, animation->_height)) {
                ok = false;
                break;
            }
            Frame frame;
            ok = readFrame(gif, frame, budget, haveGCB ? &gcb : nullptr);
            if (ok) animation->_frames.push_back(std::move(frame));
            // Cleared after one use; otherwise a later frame without an extension would inherit
            // this one's delay, disposal and transparency.
            haveGCB = false;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                ok = false;
                break;
            }
            bool netscape = false;
            // The first byte of a block is its length and the data starts at block + 1, so the
            // length is checked before the data is looked at.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                haveGCB = DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK;
            } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                       std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0) {
                netscape = true;
            }
            // The remaining sub-blocks have to be read even when they are of no interest, as the
            // next record starts after them. giflib sets block to null at the end of the chain.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    ok = false;
                    break;
                }
                // The sub-block with id 1 holds the loop count, low byte first: 3, 1, 5, 0 gives
                // 5. Clearing netscape keeps later sub-blocks from replacing it.
                if (netscape && block && block[0] >= 3 && block[1] == 1) {
                    animation->_loopCount = block[2] | block[3] << 8;
                    netscape = false;
                }
            }
        } else {
            ok = false;
        }
    }
    DGifCloseFile(gif, &error);
    if (!ok || animation->_frames.empty()) return nullptr;
    return animation;
}

// Works forward from the canvas left by the previous call. After frame 2, asking for 5 draws 3, 4
// and 5; asking for 2 again only copies the canvas; asking for 1 clears it and draws 0 and 1.
CGImageRef GIFAnimation::compose(size_t index) {
    if (index >= _frames.size()) return nullptr;
    if (long(index) < _composed) _composed = -1;  // going back: start over
    if (_composed < 0) {
        _canvas.assign(_width * _height, 0);
        _beforeLast.clear();
    }
    // Calls each with canvas coordinates, limited to the part of the frame that lies on the
    // canvas. A frame at left 90 and 20 wide on a canvas of 100 covers columns 90 to 99; one
    // wholly outside covers none.
    auto clipTo = [&](const Frame& f, auto&& each) {
        int x0 = std::max(f.left, 0), y0 = std::max(f.top, 0);
        int x1 = std::min<long>(long(f.left) + f.width, long(_width)), y1 = std::min<long>(long(f.top) + f.height, long(_height));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) each(x, y);
    };
    while (_composed < long(index)) {
        if (_composed >= 0) {
            // Dispose of the frame shown last.
            const Frame& last = _frames[size_t(_composed)];
            // Disposal waits until the next frame is due, because the canvas handed out for a
            // frame must still show that frame.
            if (last.disposal == DISPOSE_BACKGROUND)
                clipTo(last, [&](int x, int y) { _canvas[size_t(y) * _width + size_t(x)] = 0; });
            else if (last.disposal == DISPOSE_PREVIOUS && !_beforeLast.empty())
                _canvas = _beforeLast;
        }
        const Frame& next = _frames[size_t(_composed + 1)];
        // Must come after the last frame's disposal and before this frame is drawn, so that the
        // saved canvas is exactly what this frame covers up.
        if (next.disposal == DISPOSE_PREVIOUS) _beforeLast = _canvas;
        clipTo(next, [&](int x, int y) {
            uint8_t i = next.indices[size_t(y - next.top) * size_t(next.width) + size_t(x - next.left)];
            if (int(i) != next.transparent) _canvas[size_t(y) * _width + size_t(x)] = next.palette[i];
        });
        ++_composed;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(_width), int(_height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    int stride = cairo_image_surface_get_stride(surface);
    uint8_t* pixels = cairo_image_surface_get_data(surface);
    // Copied row by row because cairo's stride need not equal the canvas width. The words need no
    // conversion: alpha is either 0 with no colour or 255, so they are already premultiplied.
    for (size_t y = 0; y < _height; ++y) std::memcpy(pixels + y * size_t(stride), &_canvas[y * _width], _width * 4);
    cairo_surface_mark_dirty(surface);
    auto image = CGImage::makeWithSurface(surface, CGImage::Storage::ARGB);
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace ImageCodecs
