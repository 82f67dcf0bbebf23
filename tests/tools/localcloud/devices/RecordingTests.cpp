// The simulated devices' recordings: the default schedule, the names each protocol gives its files, the recorded
// moment's block code (drawn, encoded, decoded and scaled back), and a recording played as a stream (key frames,
// seeks, the gaps between spans, its sound).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>

#include "H264TestDecoder.h"
#include "RecordingPicture.h"
#include "RecordingSchedule.h"
#include "RecordingStream.h"

namespace {

using namespace LocalCloud;

// Runs the test in a time zone of its own, the process's one again afterwards.
class InZone {
public:
    // The C library reads TZ again only at tzset, so setting the variable alone would not be
    // enough for the local time functions.
    explicit InZone(const char* zone) {
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // hold the old value afterwards.
        if (const char* was = std::getenv("TZ")) _was = was;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A zone that was set is put back, and one that was not set is removed again, so later tests
    // in the same process see the zone they would have seen without this one.
    ~InZone() {
        if (_was)
            ::setenv("TZ", _was->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which is a different state from TZ set to an empty text.
    std::optional<std::string> _was;
};

// 2026-03-10 00:00:00 in UTC+8.
constexpr int64_t kShanghaiMidnight = 1773072000;

TEST(RecordingSchedule, EachHourHasAHalfHourOfNormalThenAnEventFileInOneHourOfTwo) {
    InZone zone("Asia/Shanghai");
    const int64_t day = kShanghaiMidnight;
    // Stops here if the zone did not take effect: 05:00 local time must lead back to the constant,
    // or the half-hour checks below would mean nothing.
    ASSERT_EQ(localDayStart(day + 5 * 3600), day);
    const auto files = scheduledFiles(day, day + 86400, recordingSeed("NBV300000003", 0));
    ASSERT_FALSE(files.empty());
    int events = 0;
    int64_t covered = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        const ScheduledFile& file = files[i];
        EXPECT_LT(file.start, file.end);
        // Each file ends where the next begins. With the first file starting at midnight and the
        // lengths adding up to 86400, the files fill the day with neither gap nor overlap.
        if (i + 1 < files.size()) EXPECT_EQ(file.end, files[i + 1].start) << "the files follow each other";
        covered += file.end - file.start;
        if (file.type == "normal") continue;
        ++events;
        EXPECT_TRUE(file.type == "motion" || file.type == "alarm") << file.type;
        // Counted from local midnight: an event at 00:30:00 is 1800 seconds in, one at 01:30:00 is
        // 5400, and both leave 1800 within their hour.
        EXPECT_EQ((file.start - day) % 3600, 1800) << "an event file begins at half past";
        EXPECT_GE(file.end - file.start, 60);
        // With the lower bound above, an event that begins at 00:30:00 ends between 00:31:00 and
        // 00:35:00.
        EXPECT_LE(file.end - file.start, 300);
    }
    EXPECT_EQ(covered, 86400) << "the day is recorded whole";
    EXPECT_EQ(files.front().start, day);
    EXPECT_EQ(files.front().end, day + 1800);
    // An hour has one half past, so at most 24 events are possible and one hour in two gives about
    // 12. The bounds leave room for how the seed happens to choose.
    EXPECT_GE(events, 6);
    EXPECT_LE(events, 18);
    // The same channel's schedule is the same again; another channel's differs.
    EXPECT_EQ(files, scheduledFiles(day, day + 86400, recordingSeed("NBV300000003", 0)));
    // Only the channel differs, so the channel must enter the seed.
    EXPECT_NE(files, scheduledFiles(day, day + 86400, recordingSeed("NBV300000003", 1)));
    // A span that starts inside a file gives the files that start in it.
    const auto later = scheduledFiles(day + 600, day + 3600, recordingSeed("NBV300000003", 0));
    ASSERT_FALSE(later.empty());
    // The span begins ten minutes into the file of 00:00 to 00:30. That file started before the
    // span and is left out.
    EXPECT_GE(later.front().start, day + 600);
}

TEST(RecordingSchedule, NamesAndPathsAsEachProtocolsDevicesKeepThem) {
    InZone zone("Asia/Shanghai");
    // 09:30:00 to 09:32:30 local time, which is where 093000 and 093230 in the names below come
    // from.
    const int64_t start = kShanghaiMidnight + 9 * 3600 + 30 * 60, end = start + 150;
    const RecordingNames first = recordingNames("REDERIRE1", "NBV100000001", 0, start, end, "motion");
    // Channel 0 is written CH01, and channel 3 below ch04: these two protocols count from one in
    // their names, while the cloud's name keeps the 0.
    EXPECT_EQ(first.fileName, "CH01_20260310093000_093230_M.264");
    EXPECT_EQ(first.filePath, "/mnt/sd0/record/20260310/CH01/CH01_20260310093000_093230_M.264");
    const RecordingNames second = recordingNames("ROROZEDA2", "NBV200000002", 3, start, end, "normal");
    EXPECT_EQ(second.fileName, "ch04_20260310_093000.mp4");
    EXPECT_EQ(second.filePath, "/mnt/mmc01/record/20260310/ch04_20260310_093000.mp4");
    const RecordingNames cloud = recordingNames("PUBLICCLOUD", "NBV300000003", 0, start, end, "alarm");
    EXPECT_EQ(cloud.fileName, "NBV300000003_0_20260310093000_20260310093230.mp4");
    EXPECT_EQ(cloud.filePath, "/sdcard/record/20260310/NBV300000003_0_20260310093000_20260310093230.mp4");
    // Channel 1 gives ch02, and 600 seconds after midnight give 00:10:00.
    const RecordingNames snapshot = snapshotNames(1, kShanghaiMidnight + 600);
    EXPECT_EQ(snapshot.fileName, "snap_ch02_20260310001000.jpg");
    EXPECT_EQ(snapshot.filePath, "/mnt/mmc01/snapshot/20260310/snap_ch02_20260310001000.jpg");

    EXPECT_EQ(compactLocalTime(start), "20260310093000");
    int64_t read = 0;
    ASSERT_TRUE(parseCompactLocalTime("20260310093000", &read));
    EXPECT_EQ(read, start);
    // In order: empty, 13 digits, 15 digits, a letter at the end, month 13, day 32, hour 25 and
    // minute 60. The last four have the right length, so the parser must check the ranges and may
    // not let a date roll over into the next month or hour.
    for (const char* bad : {"", "2026031009300", "202603100930000", "2026031009300x", "20261310093000", "20260332093000",
                            "20260310253000", "20260310096000"})
        EXPECT_FALSE(parseCompactLocalTime(bad, &read)) << bad;
}

TEST(RecordingSchedule, LocalDaysFollowTheZone) {
    {
        InZone zone("UTC");
        // Midnight in UTC+8 is 16:00 of the day before in UTC, so that UTC day began 16 hours
        // earlier.
        EXPECT_EQ(localDayStart(kShanghaiMidnight), kShanghaiMidnight - 16 * 3600);
        EXPECT_EQ(compactLocalTime(kShanghaiMidnight), "20260309160000");
    }
    InZone zone("Asia/Shanghai");
    // The last second of the day still belongs to it.
    EXPECT_EQ(localDayStart(kShanghaiMidnight + 86399), kShanghaiMidnight);
    // The second argument goes back by whole days: ten seconds into 11 March, one day back, is the
    // start of 10 March.
    EXPECT_EQ(localDayStart(kShanghaiMidnight + 86400 + 10, 1), kShanghaiMidnight);
    EXPECT_EQ(localDayStart(kShanghaiMidnight, 6), kShanghaiMidnight - 6 * 86400);
}

// Cairo's ARGB32 in native order, as the stamp writes it.
LocalCloud::TestPictureFrame scaled(const LocalCloud::TestPictureFrame& source, int width, int height) {
    LocalCloud::TestPictureFrame out;
    out.width = width;
    out.height = height;
    // Cairo sets the row length for this format, and a surface made over memory of one's own must
    // be given a stride that Cairo accepts.
    out.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    out.pixels.assign(size_t(out.stride) * height, 0);
    // Cairo takes a writable pointer, but this surface serves only as the source of the paint, so
    // the const pixels are not changed.
    cairo_surface_t* from = cairo_image_surface_create_for_data(const_cast<uint8_t*>(source.pixels.data()),
                                                                CAIRO_FORMAT_ARGB32, source.width, source.height,
                                                                source.stride);
    cairo_surface_t* to =
        cairo_image_surface_create_for_data(out.pixels.data(), CAIRO_FORMAT_ARGB32, width, height, out.stride);
    cairo_t* cr = cairo_create(to);
    // The scale has to be set before the source, since Cairo fixes a source to the coordinates in
    // force when it is set. The other way round, the picture would be painted at its own size.
    cairo_scale(cr, double(width) / source.width, double(height) / source.height);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_paint(cr);
    // The surfaces borrow the pixel vectors and do not own them, so they are let go before the
    // result leaves the function.
    cairo_destroy(cr);
    cairo_surface_destroy(to);
    cairo_surface_destroy(from);
    return out;
}

TEST(RecordingPicture, TheBlockCodeReadsBackDrawnScaledAndThroughTheEncoder) {
    InZone zone("Asia/Shanghai");
    // 01:02:03 and 23:59:59 of the same day, the second with frame 24, the last of a second; then
    // 2099-12-31 23:59:59 UTC, which does not fit a signed 32-bit number; and second 0, the
    // smallest.
    const RecordedMoment moments[] = {{kShanghaiMidnight + 3723, 0}, {kShanghaiMidnight + 86399, 24},
                                      {4102444799, 13}, {0, 1}};
    for (const RecordedMoment& moment : moments) {
        SCOPED_TRACE(moment.second);
        const TestPictureFrame picture = drawRecordingPicture("Garden", "NBV300000003", moment, 640, 360);
        const auto read = readRecordingBlockCode(picture.pixels.data(), picture.width, picture.height, picture.stride);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, moment);
        // Shown smaller or larger, as a view draws it.
        for (const auto& [width, height] : {std::pair{320, 180}, std::pair{1280, 720}, std::pair{375, 211}}) {
            const TestPictureFrame shown = scaled(picture, width, height);
            const auto again = readRecordingBlockCode(shown.pixels.data(), width, height, shown.stride);
            ASSERT_TRUE(again) << width;
            EXPECT_EQ(*again, moment) << width;
        }
    }
    // A picture without a code, and one whose check fails, read as nothing.
    TestPictureFrame blank = drawRecordingPicture("Garden", "NBV300000003", moments[0], 640, 360);
    // Greys the last eighth of the picture, rows 315 to 359. Two code rows of 360 / 16 = 22 pixels
    // take 44 rows and so are covered whole.
    for (size_t i = blank.pixels.size() * 7 / 8; i < blank.pixels.size(); ++i) blank.pixels[i] = 0x80;
    EXPECT_FALSE(readRecordingBlockCode(blank.pixels.data(), 640, 360, blank.stride));
    TestPictureFrame flipped = drawRecordingPicture("Garden", "NBV300000003", moments[0], 640, 360);
    // The first block of the lower row flipped: one bit of the seconds against its check.
    const int blockWidth = 640 / 20, rowHeight = 360 / 16;
    // Rows 342 to 355 and columns 4 to 27: the inside of the block, with four pixels left at its
    // edges. The three colour bytes are inverted and the fourth byte of each pixel stays.
    for (int y = 360 - rowHeight + 4; y < 360 - 4; ++y)
        for (int x = 4; x < blockWidth - 4; ++x)
            for (int c = 0; c < 3; ++c) {
                uint8_t& value = flipped.pixels[size_t(y) * flipped.stride + size_t(x) * 4 + c];
                value = uint8_t(255 - value);
            }
    const auto misread = readRecordingBlockCode(flipped.pixels.data(), 640, 360, flipped.stride);
    // Reading nothing and reading another moment both pass. What must not happen is that the
    // changed code still reads as the original moment.
    EXPECT_TRUE(!misread || !(*misread == moments[0]));

    // Through the device's encoder and libavcodec's decoder.
    RecordingStream stream("Garden", "NBV300000003", {{kShanghaiMidnight, kShanghaiMidnight + 2}}, {640, 360});
    LocalCloudTest::Decoder decoder;
    // Counts the pictures that come out of the decoder, not the units that go in, so a decoder
    // that answers late does not shift the expected moments.
    int frame = 0;
    while (auto unit = stream.next(false)) {
        for (const auto& picture : decoder.decode(unit->video)) {
            const auto read = readRecordingBlockCode(picture.pixels.data(), picture.width, picture.height, picture.stride);
            ASSERT_TRUE(read) << frame;
            // At 25 pictures a second, picture 30 belongs to second 1 (30 / 25) and is frame 5 of
            // it (30 % 25).
            EXPECT_EQ(read->second, kShanghaiMidnight + frame / kRecordingFramesPerSecond);
            EXPECT_EQ(read->frame, frame % kRecordingFramesPerSecond);
            ++frame;
        }
    }
    EXPECT_GE(frame, 2 * kRecordingFramesPerSecond - 2) << "the encoder may hold the last pictures back";
}

TEST(RecordingStream, PicturesOfTheSpansWithAKeyFrameEachSecondAndTheirSound) {
    InZone zone("Asia/Shanghai");
    const int64_t a = kShanghaiMidnight + 100;
    // Two spans with a gap, given out of order and one overlapping another.
    RecordingStream stream("Garden", "NBV300000003", {{a + 10, a + 12}, {a, a + 2}, {a + 1, a + 3}}, {640, 360});
    ASSERT_EQ(stream.spans().size(), 2u);
    EXPECT_EQ(stream.spans()[0].begin, a);
    EXPECT_EQ(stream.spans()[0].end, a + 3);
    std::vector<RecordedMoment> moments;
    std::vector<bool> keys;
    while (auto unit = stream.next(false)) {
        moments.push_back(unit->moment);
        keys.push_back(unit->keyframe);
        // Two bytes a sample: the sound is 16-bit, and every picture carries exactly its own share
        // of it.
        ASSERT_EQ(unit->sound.size(), RecordingStream::kSamplesPerPicture * 2);
        // A picture lasts 40000 microseconds, so frame 24 begins at 960000 and the next picture
        // falls on the next second.
        EXPECT_EQ(unit->moment.microseconds(), uint64_t(unit->moment.second) * 1000000 + uint64_t(unit->moment.frame) * 40000);
    }
    // Three seconds from the joined span and two from the other. An end is exclusive, so neither
    // a+3 nor a+12 has a picture.
    ASSERT_EQ(moments.size(), size_t(5 * kRecordingFramesPerSecond));
    EXPECT_EQ(moments.front(), (RecordedMoment{a, 0}));
    EXPECT_EQ(moments[3 * kRecordingFramesPerSecond], (RecordedMoment{a + 10, 0})) << "the gap is skipped";
    for (size_t i = 0; i < moments.size(); ++i) EXPECT_EQ(keys[i], moments[i].frame == 0) << i;
    EXPECT_TRUE(stream.atEnd());

    // Key frames only: one picture a recorded second.
    ASSERT_TRUE(stream.seek(a + 1));
    std::vector<int64_t> seconds;
    while (auto unit = stream.next(true)) {
        EXPECT_TRUE(unit->keyframe);
        seconds.push_back(unit->moment.second);
    }
    EXPECT_EQ(seconds, (std::vector<int64_t>{a + 1, a + 2, a + 10, a + 11}));
    // A seek into the gap goes on at the next span; past the last there is none.
    ASSERT_TRUE(stream.seek(a + 5));
    EXPECT_EQ(stream.position(), (RecordedMoment{a + 10, 0}));
    // a+12 is the exclusive end of the last span, so nothing is left to play from there.
    EXPECT_FALSE(stream.seek(a + 12));
    EXPECT_TRUE(stream.atEnd());
    // Asked for while the stream stands at its end: a single key frame does not need a seek first.
    const auto alone = stream.keyframeAt(a + 2);
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->keyframe);
    EXPECT_EQ(alone->moment, (RecordedMoment{a + 2, 0}));

    // The sound: a tone in the first fifth of a second, silence after.
    const auto loud = RecordingStream::soundOf({a, 1}), quiet = RecordingStream::soundOf({a, 10});
    const auto level = [](const std::vector<uint8_t>& pcm) {
        double sum = 0;
        // The low byte comes first. The cast to 16 bits brings the sign back: the bytes FF FF make
        // 65535, which becomes -1.
        for (size_t i = 0; i + 1 < pcm.size(); i += 2) sum += std::abs(int16_t(pcm[i] | pcm[i + 1] << 8));
        return sum / double(pcm.size() / 2);
    };
    EXPECT_GT(level(loud), 1000);
    EXPECT_EQ(level(quiet), 0);
}

}  // namespace
