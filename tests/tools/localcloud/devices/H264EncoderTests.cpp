/*
 * Feeds drawn test pictures to H264Encoder and judges the access units it returns. They take two
 * routes: straight into the decoder, whose pictures are compared with the drawn ones, or packed as
 * stream frames, cut into pieces and put together again by StreamParser before decoding. Encoder
 * and decoder both carry state from picture to picture, so each stream has its own pair and gets
 * its pictures in order. The expected keyframes and timestamps count from the encoder's first
 * picture.
 */
#include "H264Encoder.h"
#include "H264TestDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>

using namespace DeviceStream;
using namespace LocalCloud;
using LocalCloudTest::Decoder;

namespace {

// x264 reports its statistics at every close; only warnings matter here.
const int kQuietLibav = (av_log_set_level(AV_LOG_WARNING), 0);

// The names and the zone stay fixed and the frame index alone varies, so two pictures drawn for
// the same index and size can stand for each other.
TestPictureContent contentAt(uint64_t frameIndex)
{
    return {"Garage", "RO2SIM0042", 8 * 3600, frameIndex};
}

double meanDifference(const TestPictureFrame& a, const TestPictureFrame& b)
{
    // Sums over the first three of each pixel's four bytes; on a little-endian machine these are
    // blue, green and red, and alpha is left out. Each picture is walked by its own stride, but
    // the width and height come from the first, so both must have the same size.
    double total = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                total += std::abs(a.pixels[y * a.stride + x * 4 + c] - b.pixels[y * b.stride + x * 4 + c]);
    return total / (a.width * a.height * 3.0);
}

int largestDifference(const TestPictureFrame& a, const TestPictureFrame& b, int x0, int y0, int size)
{
    // Gives the worst single colour byte in a square, which a mean over the whole picture would
    // hide. The square must lie inside both pictures, as nothing here clips it.
    int largest = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(a.pixels[y * a.stride + x * 4 + c] -
                                                     b.pixels[y * b.stride + x * 4 + c]));
    return largest;
}

bool startsWithStartCode(const std::vector<uint8_t>& bytes)
{
    // Annex B allows both 00 00 01 and 00 00 00 01. Asking for more than four bytes keeps the look
    // at bytes[3] in range and makes sure something follows the longer code.
    return bytes.size() > 4 && bytes[0] == 0 && bytes[1] == 0 &&
           (bytes[2] == 1 || (bytes[2] == 0 && bytes[3] == 1));
}

// NAL unit types of an Annex B access unit.
std::vector<int> nalTypes(const std::vector<uint8_t>& bytes)
{
    std::vector<int> types;
    // The three-byte pattern also matches the end of a four-byte start code, so either form counts
    // once. H.264 escapes the pattern inside a unit, so it cannot turn up in picture data. The low
    // five bits of the next byte are the type: 0x67 & 0x1F is 7.
    for (size_t i = 0; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1)
            types.push_back(bytes[i + 3] & 0x1F);
    return types;
}

}  // namespace

TEST(H264Encoder, StreamSizes)
{
    EXPECT_EQ(streamSizeOf(StreamKind::Main).width, 1280);
    EXPECT_EQ(streamSizeOf(StreamKind::Main).height, 720);
    EXPECT_EQ(streamSizeOf(StreamKind::Sub).width, 640);
    EXPECT_EQ(streamSizeOf(StreamKind::Sub).height, 360);
}

TEST(H264Encoder, EveryPictureGivesAnAccessUnitAtOnceAndKeyframesKeepTheirInterval)
{
    H264Encoder encoder({640, 360, 25, 10, 0});
    // With a keyframe interval of 10, the 25 pictures reach over two full intervals, and keyframes
    // must fall on 0, 10 and 20.
    for (int index = 0; index < 25; ++index) {
        auto units = encoder.encode(drawTestPicture(contentAt(index), 640, 360));
        ASSERT_EQ(units.size(), 1u) << "zerolatency holds no picture back, frame " << index;
        const auto& unit = units.front();
        EXPECT_TRUE(startsWithStartCode(unit.bytes)) << "Annex B, frame " << index;
        EXPECT_EQ(unit.frameNumber, index);
        EXPECT_EQ(unit.keyframe, index % 10 == 0) << "frame " << index;
        auto types = nalTypes(unit.bytes);
        if (unit.keyframe) {
            // Parameter sets before every IDR picture, so a viewer can start at any keyframe.
            EXPECT_NE(std::find(types.begin(), types.end(), 7), types.end());
            // Type 7 is the sequence parameter set, 8 the picture parameter set and 5 a slice of
            // an IDR picture. A decoder needs the first two before it can read the third.
            EXPECT_NE(std::find(types.begin(), types.end(), 8), types.end());
            EXPECT_NE(std::find(types.begin(), types.end(), 5), types.end());
        } else {
            // An IDR slice here would be a keyframe that the unit's own flag does not announce,
            // and a viewer could not rely on the flag.
            EXPECT_EQ(std::find(types.begin(), types.end(), 5), types.end());
        }
    }
    // Each picture already came out with its own call, so nothing may be left for flush to hand
    // over.
    EXPECT_TRUE(encoder.flush().empty());
}

TEST(H264Encoder, DecodesBackToTheSourceSizeAndColours)
{
    for (StreamKind stream : {StreamKind::Sub, StreamKind::Main}) {
        auto size = streamSizeOf(stream);
        SCOPED_TRACE(size.width);
        H264Encoder encoder({size.width, size.height, 25, 50, 0});
        Decoder decoder;
        std::vector<TestPictureFrame> sources, decoded;
        // Sources and decoded pictures are matched by index. The decoder is not flushed, so a
        // picture it held back would make the list too short, and the ASSERT on the sizes stops
        // the test before the pairs are compared.
        for (int index = 0; index < 5; ++index) {
            sources.push_back(drawTestPicture(contentAt(index), size.width, size.height));
            for (const auto& unit : encoder.encode(sources.back()))
                for (auto& picture : decoder.decode(unit.bytes))
                    decoded.push_back(std::move(picture));
        }
        ASSERT_EQ(decoded.size(), sources.size()) << "no picture delayed in the decoder either";
        ASSERT_FALSE(decoder.keyframes.empty());
        EXPECT_TRUE(decoder.keyframes.front());
        for (size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_EQ(decoded[i].width, size.width);
            EXPECT_EQ(decoded[i].height, size.height);
            EXPECT_LT(meanDifference(decoded[i], sources[i]), 6.0) << "frame " << i;
            // Inside a flat band, away from text and edges, each colour stays close to its source.
            int x = size.width * 5 / 14 - 8;
            // The 16-pixel square starts 40 rows above the bottom edge. At 640 by 360, x is 640 *
            // 5 / 14 - 8 = 220, so it covers columns 220 to 235 and rows 320 to 335.
            EXPECT_LE(largestDifference(decoded[i], sources[i], x, size.height - 40, 16), 12) << "frame " << i;
        }
    }
}

TEST(H264Encoder, VideoFramesCarryTheStreamThroughTheParserToTheDecoder)
{
    H264Encoder encoder({320, 180, 25, 3, 0});
    std::vector<uint8_t> connection;
    for (int index = 0; index < 7; ++index)
        for (const auto& unit : encoder.encode(drawTestPicture(contentAt(index), 320, 180))) {
            // All frames go into one run of bytes without marks between them, so the parser has to
            // find each frame's end by itself.
            auto bytes = encodeStreamFrame(videoStreamFrame(unit, 4, StreamKind::Sub, 25));
            connection.insert(connection.end(), bytes.begin(), bytes.end());
        }
    StreamParser parser;
    Decoder decoder;
    std::vector<uint64_t> timestamps;
    std::vector<bool> keyframes;
    size_t pictures = 0;
    // Odd piece sizes, as a socket would hand them over.
    for (size_t at = 0; at < connection.size(); at += 997) {
        ASSERT_TRUE(parser.feed(connection.data() + at, std::min<size_t>(997, connection.size() - at)));
        // A piece may finish no frame, one or several, so frames are taken until none is ready
        // before the next piece is fed.
        while (auto frame = parser.nextFrame()) {
            EXPECT_EQ(frame->kind, StreamFrameKind::Video);
            EXPECT_EQ(frame->channel, 4);
            EXPECT_EQ(frame->stream, StreamKind::Sub);
            timestamps.push_back(frame->timestamp);
            keyframes.push_back(frame->isKeyframe());
            pictures += decoder.decode(frame->payload).size();
        }
    }
    // At 25 pictures a second each lasts 1,000,000 / 25 = 40,000 microseconds, so picture 6 is
    // stamped 240,000. The interval of 3 puts the keyframes at 0, 3 and 6.
    EXPECT_EQ(timestamps, (std::vector<uint64_t> {0, 40000, 80000, 120000, 160000, 200000, 240000}));
    EXPECT_EQ(keyframes, (std::vector<bool> {true, false, false, true, false, false, true}));
    EXPECT_EQ(pictures, 7u);
    EXPECT_THROW(videoStreamFrame({}, 0, StreamKind::Main, 0), std::invalid_argument);
}

TEST(H264Encoder, RefusesBadSettingsAndPicturesOfAnotherSize)
{
    // The four refusals are an odd width, a picture of 8 by 8, a frame rate of zero and a keyframe
    // interval of zero. They must come from the constructor, before any picture is given.
    EXPECT_THROW(H264Encoder({641, 360, 25, 50, 0}), std::invalid_argument);
    EXPECT_THROW(H264Encoder({8, 8, 25, 50, 0}), std::invalid_argument);
    EXPECT_THROW(H264Encoder({640, 360, 0, 50, 0}), std::invalid_argument);
    EXPECT_THROW(H264Encoder({640, 360, 25, 0, 0}), std::invalid_argument);
    H264Encoder encoder({320, 180, 25, 50, 0});
    EXPECT_THROW(encoder.encode(drawTestPicture(contentAt(0), 640, 360)), std::invalid_argument);
    auto picture = drawTestPicture(contentAt(0), 320, 180);
    // Width and height still say 320 by 180, which takes at least 320 * 4 * 180 = 230,400 bytes,
    // while 100 are left. The encoder must check the buffer itself, or it would read past its end.
    picture.pixels.resize(100);
    EXPECT_THROW(encoder.encode(picture), std::invalid_argument);
    // A refused picture must leave the encoder usable: the next good one still gives its access
    // unit.
    EXPECT_EQ(encoder.encode(drawTestPicture(contentAt(0), 320, 180)).size(), 1u);
}
