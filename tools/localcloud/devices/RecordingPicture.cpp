/*
 * Draws the picture of a recorded moment and carries that moment in its pixels, to be read back
 * later. The moment is packed into 40 bits, one per block, the highest bit first. Writer and
 * reader share the bit layout and the block geometry, so a change to either must suit both. The
 * reader returns nothing rather than a doubtful moment.
 */
#include "RecordingPicture.h"

#include <ctime>

namespace LocalCloud {

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 2;
constexpr int kBits = kColumns * kRows;  // 32 of the second, 5 of the frame, 3 of the check
constexpr int kCheckBits = 3;

// The check is the number of set payload bits modulo 8. Second 1, frame 2 gives the payload 34
// with two bits set, so the code is 34 * 8 + 2 = 274.
uint64_t codeOf(const RecordedMoment& moment) {
    const uint64_t payload = (uint64_t(uint32_t(moment.second)) << 5) | uint64_t(moment.frame & 31);
    const uint64_t check = uint64_t(__builtin_popcountll(payload)) & ((1u << kCheckBits) - 1);
    return (payload << kCheckBits) | check;
}

// The block's rectangle in a picture of the given size: the code takes the bottom eighth.
struct Block {
    int left, top, right, bottom;
};
// Both edges come from the same formula, so neighbours meet without a gap even when 20 does not
// divide the width: at 650 the first blocks span 0 to 32 and 32 to 65. The last row takes the odd
// pixel line left by halving.
Block blockAt(int index, int width, int height) {
    const int row = index / kColumns, column = index % kColumns;
    const int top = height - height / 8;
    const int rowHeight = (height - top) / kRows;
    return {width * column / kColumns, top + row * rowHeight, width * (column + 1) / kColumns,
            row == kRows - 1 ? height : top + (row + 1) * rowHeight};
}

}  // namespace

TestPictureFrame drawRecordingPicture(const std::string& channelName, const std::string& serial,
                                      const RecordedMoment& moment, int width, int height) {
    const std::time_t when = std::time_t(moment.second);
    std::tm local{};
    localtime_r(&when, &local);
    // A leap second of 60 is held at 59, since 23:59:60 would be 86400, which drawTestPicture()
    // refuses by throwing. The frame index counts on across seconds, so the bar does not restart
    // with each one.
    TestPictureContent content{channelName, serial,
                               local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59),
                               uint64_t(moment.second) * kRecordingFramesPerSecond + uint64_t(moment.frame)};
    TestPictureFrame picture = drawTestPicture(content, width, height);
    // Stamped last, because it overwrites whatever the test picture has in the bottom eighth.
    stampRecordingBlockCode(picture, moment);
    return picture;
}

void stampRecordingBlockCode(TestPictureFrame& picture, const RecordedMoment& moment) {
    const uint64_t code = codeOf(moment);
    for (int index = 0; index < kBits; ++index) {
        const bool one = (code >> (kBits - 1 - index)) & 1;
        const uint32_t pixel = one ? 0xFFFFFFFFu : 0xFF000000u;
        const Block block = blockAt(index, picture.width, picture.height);
        for (int y = block.top; y < block.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(picture.pixels.data() + size_t(y) * size_t(picture.stride));
            for (int x = block.left; x < block.right; ++x) row[x] = pixel;
        }
    }
}

std::optional<RecordedMoment> readRecordingBlockCode(const uint8_t* pixels, int width, int height, int stride) {
    // Below these sizes a block would be under two pixels wide or high.
    if (!pixels || width < kColumns * 2 || height < 32 || stride < width * 4) return std::nullopt;
    uint64_t code = 0;
    for (int index = 0; index < kBits; ++index) {
        const Block block = blockAt(index, width, height);
        // The middle half of the block: its edges blur into the neighbours.
        const int w = block.right - block.left, h = block.bottom - block.top;
        const int left = block.left + w / 4, right = block.right - w / 4;
        const int top = block.top + h / 4, bottom = block.bottom - h / 4;
        if (right <= left || bottom <= top) return std::nullopt;
        // Opaque pictures: alpha is 255 whichever byte holds it, so the four bytes less 255 are the colour.
        uint64_t colour = 0, count = 0;
        for (int y = top; y < bottom; ++y) {
            const uint8_t* row = pixels + size_t(y) * size_t(stride);
            for (int x = left; x < right; ++x, ++count) {
                const uint8_t* p = row + 4 * x;
                colour += uint64_t(p[0]) + p[1] + p[2] + p[3] - 255;
            }
        }
        const double mean = double(colour) / double(count * 3);
        // A grey mean is refused rather than rounded: 16 reads as 0 and 235 as 1, but 128 ends the
        // reading.
        if (mean > 64 && mean < 192) return std::nullopt;
        code = (code << 1) | (mean >= 192 ? 1 : 0);
    }
    const uint64_t payload = code >> kCheckBits;
    if ((uint64_t(__builtin_popcountll(payload)) & ((1u << kCheckBits) - 1)) != (code & ((1u << kCheckBits) - 1)))
        return std::nullopt;
    const int frame = int(payload & 31);
    // Five bits can hold 25 to 31, which no recorded second has.
    if (frame >= kRecordingFramesPerSecond) return std::nullopt;
    return RecordedMoment{int64_t(payload >> 5), frame};
}

}  // namespace LocalCloud
