/*
 * Tests the stream framing from both ends: encodeStreamFrame and encodeStreamHeader turn a
 * StreamFrame into a 24-byte header and payload, and StreamParser turns bytes, cut anywhere, back
 * into equal frames. Bytes go in through feed, finished frames come out through nextFrame, either
 * as a value or into a frame the reader keeps, and pendingBytes counts what belongs to an
 * unfinished frame. A malformed header fails the parser for good, but frames finished before it
 * can still be read. The random tests use fixed seeds, so each run sees the same splits.
 */
#include "DeviceStream/DeviceStreamProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace DeviceStream;

namespace {

// Frames chosen for their edges: an empty payload, one of 70000 bytes whose length does not fit in
// 16 bits, zeros and 0xFF as data, the largest 64-bit value, and a data type on one data frame.
std::vector<StreamFrame> sampleFrames()
{
    std::vector<StreamFrame> frames;
    frames.push_back({StreamFrameKind::Hello, 0, StreamKind::Main, 0, 0, {'h', 'i'}});
    frames.push_back({StreamFrameKind::Auth, 0, StreamKind::Main, 0, 1, {}});
    std::vector<uint8_t> video(70000);
    // As 31 is odd, the pattern repeats only after 256 bytes, so lost, doubled or shifted bytes
    // show up in the comparison.
    for (size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<uint8_t>(i * 31 + 7);
    frames.push_back({StreamFrameKind::Video, 15, StreamKind::Sub, kStreamFlagKeyframe, 0x0123456789ABCDEFull, video});
    frames.push_back({StreamFrameKind::Data, 3, StreamKind::Main, 0, UINT64_MAX, {0, 0xFF, 0}});
    frames.push_back({StreamFrameKind::Data, 4, StreamKind::Sub, 0, 5, {3, 0, 0, 0xC8}, 96});
    frames.push_back({StreamFrameKind::Talk, 255, StreamKind::Main, 0, 40000, {1, 2, 3, 4}});
    frames.push_back({StreamFrameKind::Control, 1, StreamKind::Sub, 0, 2, {'x'}});
    return frames;
}

// Lays the frames end to end with nothing between them; the length in each header is all that
// tells the parser where the next one starts.
std::vector<uint8_t> concatenated(const std::vector<StreamFrame>& frames)
{
    std::vector<uint8_t> bytes;
    for (const auto& frame : frames) {
        auto one = encodeStreamFrame(frame);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Takes finished frames until there are none; an unfinished one stays in the parser, so more can
// be fed afterwards.
std::vector<StreamFrame> drained(StreamParser& parser)
{
    std::vector<StreamFrame> frames;
    while (auto frame = parser.nextFrame())
        frames.push_back(std::move(*frame));
    return frames;
}

}  // namespace

TEST(DeviceStreamProtocol, HeaderIsBigEndianWithTheFieldsInOrder)
{
    auto bytes = encodeStreamFrame({StreamFrameKind::Video, 7, StreamKind::Sub, kStreamFlagKeyframe,
                                    0x0102030405060708ull, {0xAA, 0xBB}});
    // Bytes 0 to 3 are the magic, 4 the version, 5 the kind, 6 the value 7, 7 the stream, 8 and 9
    // the flags, 10 and 11 the data type, zero here, 12 to 19 the 64-bit value and 20 to 23 the
    // payload length, 2. The payload follows from byte 24.
    std::vector<uint8_t> expected = {'N', 'B', 'V', 'S', 1, 3, 7, 1, 0, 1, 0, 0,
                                     1,   2,   3,   4,   5, 6, 7, 8, 0, 0, 0, 2, 0xAA, 0xBB};
    EXPECT_EQ(bytes, expected);
}

// A data frame names the player SDK's data type in bytes 10 and 11; no other frame has one.
TEST(DeviceStreamProtocol, DataFramesCarryTheirDataType)
{
    // The two halves of 0x1251 differ, so swapped bytes would be noticed.
    const auto bytes = encodeStreamFrame({StreamFrameKind::Data, 1, StreamKind::Main, 0, 0, {9}, 0x1251});
    EXPECT_EQ(bytes[10], 0x12);
    EXPECT_EQ(bytes[11], 0x51);
    StreamParser parser;
    ASSERT_TRUE(parser.feed(bytes));
    const auto frame = parser.nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->dataType, 0x1251);
    EXPECT_THROW(encodeStreamFrame({StreamFrameKind::Control, 1, StreamKind::Main, 0, 0, {}, 81}),
                 std::invalid_argument);
}

TEST(DeviceStreamProtocol, RoundTripsWholeAndOneByteAtATime)
{
    auto frames = sampleFrames();
    auto bytes = concatenated(frames);

    StreamParser whole;
    ASSERT_TRUE(whole.feed(bytes));
    EXPECT_EQ(drained(whole), frames);
    EXPECT_EQ(whole.pendingBytes(), 0u);

    // Nothing is read until the last byte is in, so finished frames have to queue up inside the
    // parser in order.
    StreamParser byByte;
    for (uint8_t byte : bytes)
        ASSERT_TRUE(byByte.feed(&byte, 1)) << byByte.error();
    EXPECT_EQ(drained(byByte), frames);
    EXPECT_TRUE(drained(byByte).empty());
}

TEST(DeviceStreamProtocol, RoundTripsInRandomSplits)
{
    auto frames = sampleFrames();
    auto bytes = concatenated(frames);
    std::mt19937 random(20261216);
    for (int round = 0; round < 50; ++round) {
        StreamParser parser;
        std::vector<StreamFrame> got;
        size_t at = 0;
        while (at < bytes.size()) {
            // Pieces run from 0 to 2999 bytes. An empty piece must be accepted too, and the
            // 70000-byte payload is spread over at least 24 pieces.
            size_t piece = std::min(bytes.size() - at, static_cast<size_t>(random() % 3000));
            ASSERT_TRUE(parser.feed(bytes.data() + at, piece)) << parser.error();
            at += piece;
            for (auto& frame : drained(parser))
                got.push_back(std::move(frame));
        }
        EXPECT_EQ(got, frames) << "round " << round;
    }
}

TEST(DeviceStreamProtocol, AFrameCutShortStaysPending)
{
    auto bytes = encodeStreamFrame({StreamFrameKind::Data, 1, StreamKind::Main, 0, 5, {1, 2, 3}});
    StreamParser parser;
    ASSERT_TRUE(parser.feed(bytes.data(), bytes.size() - 1));
    EXPECT_FALSE(parser.nextFrame());
    // Pending bytes include the header: 24 + 3 - 1 = 26 here.
    EXPECT_EQ(parser.pendingBytes(), bytes.size() - 1);
    ASSERT_TRUE(parser.feed(&bytes.back(), 1));
    EXPECT_TRUE(parser.nextFrame());
}

TEST(DeviceStreamProtocol, WriterRefusesWhatAParserWouldReject)
{
    // One byte over the limit. Removing that byte gives the largest payload allowed, so the pair
    // pins the limit as inclusive.
    StreamFrame big {StreamFrameKind::Video, 0, StreamKind::Main, 0, 0, std::vector<uint8_t>(kStreamPayloadLimit + 1)};
    EXPECT_THROW(encodeStreamFrame(big), std::invalid_argument);
    StreamFrame atLimit = big;
    atLimit.payload.pop_back();
    EXPECT_NO_THROW(encodeStreamFrame(atLimit));
    EXPECT_THROW(encodeStreamFrame({StreamFrameKind::Video, 0, StreamKind::Main, 0x8000, 0, {}}),
                 std::invalid_argument);
    EXPECT_THROW(encodeStreamFrame({static_cast<StreamFrameKind>(9), 0, StreamKind::Main, 0, 0, {}}),
                 std::invalid_argument);
    EXPECT_THROW(encodeStreamFrame({StreamFrameKind::Data, 0, static_cast<StreamKind>(2), 0, 0, {}}),
                 std::invalid_argument);
}

TEST(DeviceStreamProtocol, RejectsMalformedHeaders)
{
    // A video frame, so bytes 10 and 11 must be zero and the reserved case below is a fault. Its
    // one flag sits in bit 0 of byte 9, so the value 0x03 adds only an unknown bit.
    const auto good = encodeStreamFrame({StreamFrameKind::Video, 2, StreamKind::Main, kStreamFlagKeyframe, 9, {1}});
    // Each case overwrites the byte at offset with value; error is a part of the message the
    // parser should give.
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
        const char* error;
    };
    const Case cases[] = {
        {"magic", 0, 'X', "bad stream magic"},
        {"magic last byte", 3, 'T', "bad stream magic"},
        {"version 0", 4, 0, "unsupported stream version 0"},
        {"version 2", 4, 2, "unsupported stream version 2"},
        {"kind 0", 5, 0, "unknown stream frame kind 0"},
        {"kind 7", 5, 7, "unknown stream frame kind 7"},
        {"kind 255", 5, 255, "unknown stream frame kind 255"},
        {"stream 2", 7, 2, "unknown stream 2"},
        {"flags high byte", 8, 0x80, "unknown stream frame flags"},
        {"flags bit 1", 9, 0x03, "unknown stream frame flags"},
        {"reserved", 11, 1, "reserved stream header bytes are not zero"},
        {"length over the limit", 20, 0x01, "over the limit"},
        {"length 4 GiB", 20, 0xFF, "over the limit"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto bytes = good;
        bytes[test.offset] = test.value;
        // Fills the lower length bytes, so that the cases claim 0x01FFFFFF and 0xFFFFFFFF bytes.
        // The parser has to refuse on the header alone, since no such payload follows.
        if (test.offset == 20)
            bytes[21] = bytes[22] = bytes[23] = 0xFF;
        // A good frame first: what was parsed before the fault is kept.
        std::vector<uint8_t> stream = good;
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        // The good frame after the bad one must not be found: the parser does not look for the
        // next magic, so exactly one frame comes out below.
        stream.insert(stream.end(), good.begin(), good.end());
        StreamParser parser;
        EXPECT_FALSE(parser.feed(stream));
        EXPECT_TRUE(parser.hasFailed());
        EXPECT_NE(parser.error().find(test.error), std::string::npos) << parser.error();
        EXPECT_EQ(drained(parser).size(), 1u);
        EXPECT_FALSE(parser.feed(good)) << "a failed stream stays failed";
        EXPECT_FALSE(parser.nextFrame());
    }
}

TEST(DeviceStreamProtocol, ASmallerLimitIsKept)
{
    // The parser has its own limit, while the writer checks only the general one. That is why a
    // payload of 17 can be encoded here and is refused on reading, and 16 still passes.
    StreamParser parser(16);
    auto fits = encodeStreamFrame({StreamFrameKind::Data, 0, StreamKind::Main, 0, 0, std::vector<uint8_t>(16)});
    auto over = encodeStreamFrame({StreamFrameKind::Data, 0, StreamKind::Main, 0, 0, std::vector<uint8_t>(17)});
    EXPECT_TRUE(parser.feed(fits));
    EXPECT_FALSE(parser.feed(over));
    EXPECT_EQ(drained(parser).size(), 1u);
}

TEST(DeviceStreamProtocol, RandomBytesNeverCrashOrOverAllocate)
{
    std::mt19937 random(77);
    auto good = encodeStreamFrame({StreamFrameKind::Video, 1, StreamKind::Sub, 0, 3, {4, 5, 6}});
    for (int round = 0; round < 2000; ++round) {
        // Up to 199 bytes, sometimes none, in which case nothing is fed at all.
        std::vector<uint8_t> bytes(random() % 200);
        for (auto& byte : bytes)
            byte = static_cast<uint8_t>(random());
        // Half the rounds start with a valid header prefix so the fuzz reaches past the magic.
        if (round % 2 && bytes.size() >= 8)
            std::copy(good.begin(), good.begin() + 8, bytes.begin());
        StreamParser parser(1024);
        size_t at = 0;
        while (at < bytes.size()) {
            // At least 1 byte each time, so the loop moves on with every pass.
            size_t piece = std::min(bytes.size() - at, 1 + static_cast<size_t>(random() % 40));
            // The result is ignored because most rounds may fail early; feeding a failed parser
            // further is part of what is tried.
            parser.feed(bytes.data() + at, piece);
            at += piece;
        }
        while (auto frame = parser.nextFrame())
            EXPECT_LE(frame->payload.size(), 1024u);
        // At most one unfinished frame may be held: 24 bytes of header and 1024 of payload.
        EXPECT_LE(parser.pendingBytes(), kStreamHeaderSize + 1024);
    }
}

// A writer that sends the header and the payload where it lies, and a reader that keeps its frame, as a
// player's link does, see the same bytes and frames.
TEST(DeviceStreamProtocol, HeaderBesideThePayloadAndAKeptFrameGiveTheSameBytesAndFrames)
{
    const auto frames = sampleFrames();
    std::vector<uint8_t> bytes;
    for (const auto& frame : frames) {
        // The header alone has to match the first 24 bytes of the whole encoding, and it leaves
        // the payload to the caller, who sends it right after.
        uint8_t header[kStreamHeaderSize];
        encodeStreamHeader(frame, header);
        std::vector<uint8_t> pieces(header, header + kStreamHeaderSize);
        pieces.insert(pieces.end(), frame.payload.begin(), frame.payload.end());
        EXPECT_EQ(pieces, encodeStreamFrame(frame));
        bytes.insert(bytes.end(), pieces.begin(), pieces.end());
    }
    std::mt19937 random(20261217);
    for (int round = 0; round < 20; ++round) {
        StreamParser parser;
        // Starts with values in every field that the first frame, a Hello, does not share in full,
        // so a field the parser failed to overwrite would spoil the comparison.
        StreamFrame frame {StreamFrameKind::Video, 9, StreamKind::Sub, kStreamFlagKeyframe, 77, {5, 5, 5}, 0};
        std::vector<StreamFrame> got;
        // There is no step in the loop header because a piece can be 0 bytes; at moves by what was
        // really fed.
        for (size_t at = 0; at < bytes.size();) {
            const size_t piece = std::min(bytes.size() - at, static_cast<size_t>(random() % 5000));
            ASSERT_TRUE(parser.feed(bytes.data() + at, piece)) << parser.error();
            at += piece;
            while (parser.nextFrame(&frame))
                got.push_back(frame);
        }
        EXPECT_EQ(got, frames) << "round " << round;
        EXPECT_FALSE(parser.nextFrame(&frame));
    }
}

// Packets of one size through one frame take turns between two buffers; a small frame after a large one
// does not keep the large one's room.
TEST(DeviceStreamProtocol, AReaderThatKeepsItsFrameReusesItsBuffers)
{
    StreamParser parser;
    StreamFrame frame;
    // The distinct addresses the payload has had. A parser that allocated afresh for each frame
    // could show more than two of them in 50 rounds.
    std::vector<const uint8_t*> seen;
    for (int i = 0; i < 50; ++i) {
        const StreamFrame talk {StreamFrameKind::Talk, 1, StreamKind::Sub, 0, uint64_t(i), std::vector<uint8_t>(320, uint8_t(i))};
        ASSERT_TRUE(parser.feed(encodeStreamFrame(talk)));
        ASSERT_TRUE(parser.nextFrame(&frame));
        ASSERT_EQ(frame, talk);
        if (std::find(seen.begin(), seen.end(), frame.payload.data()) == seen.end())
            seen.push_back(frame.payload.data());
    }
    EXPECT_LE(seen.size(), 2u);

    const StreamFrame video {StreamFrameKind::Video, 1, StreamKind::Sub, 0, 0, std::vector<uint8_t>(1 << 20, 7)};
    const StreamFrame talk {StreamFrameKind::Talk, 1, StreamKind::Sub, 0, 1, {1, 2}};
    // Both frames go in before either is read, so the small one has to wait behind the large one.
    ASSERT_TRUE(parser.feed(encodeStreamFrame(video)));
    ASSERT_TRUE(parser.feed(encodeStreamFrame(talk)));
    ASSERT_TRUE(parser.nextFrame(&frame));
    ASSERT_EQ(frame, video);
    ASSERT_TRUE(parser.nextFrame(&frame));
    ASSERT_EQ(frame, talk);
    // A third read gives the buffer that held 1 MiB a chance to come round again; the capacity
    // check then shows that it was not kept.
    const StreamFrame next {StreamFrameKind::Talk, 1, StreamKind::Sub, 0, 2, {3, 4}};
    ASSERT_TRUE(parser.feed(encodeStreamFrame(next)));
    ASSERT_TRUE(parser.nextFrame(&frame));
    EXPECT_EQ(frame, next);
    EXPECT_LT(frame.payload.capacity(), size_t(1 << 20));
}

// A reader that keeps up takes each frame without a queue, and a buffer it gave back of the next frame's size
// is written in place; frames read that way, read only after several are in, and fed whole or in small
// pieces, are the same frames, and a frame written in place never shows what its buffer held before.
TEST(DeviceStreamProtocol, FramesReadAsTheyComeOrAfterOthersAreTheSame)
{
    std::vector<StreamFrame> frames;
    // Equal sizes in a row allow a buffer to be reused; the others make it shrink, grow and go
    // empty, and 70000 is far more than most pieces fed below.
    for (const size_t size : {320, 320, 100, 320, 0, 70000, 320, 320, 2}) {
        StreamFrame talk {StreamFrameKind::Talk, 1, StreamKind::Sub, 0, frames.size(), std::vector<uint8_t>(size)};
        // Adds the frame's index, so payloads of the same size differ: the first byte is 0 in
        // frame 0 and 1 in frame 1.
        for (size_t i = 0; i < size; ++i)
            talk.payload[i] = static_cast<uint8_t>(i * 13 + frames.size());
        frames.push_back(std::move(talk));
    }
    // One way of feeding and reading the same frames. The last case uses the number of frames for
    // readEvery, so nothing is read before all are in.
    struct Case {
        const char* name;
        size_t piece;       // 0: the header and the payload as two pieces
        size_t readEvery;   // frames fed before the reader takes what is in
    };
    const Case cases[] = {
        {"kept up, header and payload", 0, 1},
        {"kept up, bytes of 7", 7, 1},
        {"kept up, single bytes", 1, 1},
        {"every third, header and payload", 0, 3},
        {"every third, bytes of 100", 100, 3},
        {"all at the end, bytes of 4096", 4096, frames.size()},
    };
    for (const auto& test : cases) {
        StreamParser parser;
        // Holds 320 bytes of 0xEE, the size of the first frame, so an in-place write that missed a
        // byte would leave an 0xEE behind.
        StreamFrame frame {StreamFrameKind::Video, 9, StreamKind::Main, 0, 0, std::vector<uint8_t>(320, 0xEE)};
        std::vector<StreamFrame> got;
        for (size_t index = 0; index < frames.size(); ++index) {
            uint8_t header[kStreamHeaderSize];
            encodeStreamHeader(frames[index], header);
            const auto& payload = frames[index].payload;
            if (test.piece == 0) {
                ASSERT_TRUE(parser.feed(header, sizeof header));
                // For the frame without payload this feeds 0 bytes; its header alone already
                // finished it.
                ASSERT_TRUE(parser.feed(payload));
            } else {
                std::vector<uint8_t> bytes(header, header + sizeof header);
                bytes.insert(bytes.end(), payload.begin(), payload.end());
                for (size_t at = 0; at < bytes.size(); at += test.piece) {
                    const size_t piece = std::min(test.piece, bytes.size() - at);
                    ASSERT_TRUE(parser.feed(bytes.data() + at, piece));
                    // Within a frame only what has come of that frame counts as pending, even if
                    // earlier ones wait unread. The remainder here is just at + piece: 7 after the
                    // first piece of 7.
                    if (at + piece < bytes.size()) {
                        EXPECT_EQ(parser.pendingBytes(), (at + piece) % (kStreamHeaderSize + payload.size()));
                        // Only a reader that keeps up can expect nothing here. In the other cases
                        // an earlier finished frame may be waiting, and reading would take it too
                        // soon.
                        if (test.readEvery == 1) {
                            EXPECT_FALSE(parser.nextFrame(&frame)) << test.name;
                        }
                    }
                }
            }
            // With 3 this reads after frames 2, 5 and 8, counted from 0.
            if ((index + 1) % test.readEvery == 0)
                while (parser.nextFrame(&frame))
                    got.push_back(frame);
        }
        // Takes whatever a readEvery that does not divide the number of frames would leave; 1, 3
        // and 9 all divide 9.
        while (parser.nextFrame(&frame))
            got.push_back(frame);
        EXPECT_EQ(got, frames) << test.name;
        EXPECT_EQ(parser.pendingBytes(), 0u) << test.name;
    }
    // The value-returning read sees the same frames, whichever way they waited.
    StreamParser parser;
    // Two frames in one feed and a third in the next wait together, then a fourth is read on its
    // own, so the frames wait both in company and alone.
    ASSERT_TRUE(parser.feed(concatenated({frames[0], frames[1]})));
    ASSERT_TRUE(parser.feed(concatenated({frames[2]})));
    std::vector<StreamFrame> got = drained(parser);
    ASSERT_TRUE(parser.feed(concatenated({frames[3]})));
    for (auto& frame : drained(parser))
        got.push_back(std::move(frame));
    EXPECT_EQ(got, std::vector<StreamFrame>(frames.begin(), frames.begin() + 4));
}

// A bad header after a finished frame nobody read stops the stream and leaves that frame readable.
TEST(DeviceStreamProtocol, AFrameFinishedBeforeABadHeaderStaysReadable)
{
    const StreamFrame talk {StreamFrameKind::Talk, 1, StreamKind::Sub, 0, 3, {1, 2, 3, 4}};
    StreamParser parser;
    StreamFrame frame;
    ASSERT_TRUE(parser.feed(encodeStreamFrame(talk)));
    // Differs from the good frame in its first byte only, so the magic is the only thing that can
    // be at fault.
    auto bad = encodeStreamFrame(talk);
    bad[0] = 'X';
    EXPECT_FALSE(parser.feed(bad));
    // The error can be seen as soon as feed fails, before the waiting frame is taken, and taking
    // that frame does not need the stream to be in order.
    EXPECT_EQ(parser.error(), "bad stream magic");
    ASSERT_TRUE(parser.nextFrame(&frame));
    EXPECT_EQ(frame, talk);
    EXPECT_FALSE(parser.nextFrame(&frame));
}
