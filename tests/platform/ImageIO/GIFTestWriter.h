/*
 * Each frame is described by plain values and passed to giflib, whose output callback appends to a
 * byte vector that becomes the returned data. The stream needs its order: screen and palette, loop
 * block, then control block, descriptor and rows for each frame.
 */
#pragma once
// Writes small GIFs for tests with giflib.

#include <gif_lib.h>
#include <vector>

#include "Foundation/NSData.h"

namespace GIFTest {

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    // Palette indices row by row; write() reads the full count without checking the size.
    std::vector<uint8_t> indices;  // width x height
    // This and the next two fields reach the file only with a control block.
    int delayCentiseconds = 0;
    int transparent = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
    bool withControlBlock = true;
};

// Palette: 0 black, 1 red, 2 green, 3 blue. loop < 0: no loop extension.
inline NSData write(int width, int height, const std::vector<Frame>& frames, int loop = 0) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* bytes, int n) {
        auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
        // Returning n tells giflib that every byte was taken.
        v->insert(v->end(), bytes, bytes + n);
        return n;
    }, &error);
    EGifSetGifVersion(gif, true);
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // giflib keeps its own copy of the map, so it can be freed at once.
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    GifFreeMapObject(map);
    if (loop >= 0) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        // The count is stored low byte first: 300 becomes 44, 1.
        uint8_t sub[3] = {1, uint8_t(loop & 0xFF), uint8_t(loop >> 8)};
        EGifPutExtensionBlock(gif, 3, sub);
        EGifPutExtensionTrailer(gif);
    }
    for (const auto& f : frames) {
        if (f.withControlBlock) {
            GraphicsControlBlock gcb{f.disposal, false, f.delayCentiseconds, f.transparent};
            GifByteType ext[4];
            size_t n = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
        }
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        for (int y = 0; y < f.height; ++y)
            EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y * f.width)]), f.width);
    }
    // Adds the trailer byte, so it must precede moving the vector out.
    EGifCloseFile(gif, &error);
    return NSData(std::move(out));
}

}  // namespace GIFTest
