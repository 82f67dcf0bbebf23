// A window's snapshot: the decoded picture at its own size, as the window would draw it, in an 8-bit RGB PNG
// put in place whole; failures leave nothing behind and are told on the writer's thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "Foundation/NSDispatch.h"
#include "H264Encoder.h"
#include "ImageIO/CGImageSource.h"
#include "QZSPlayerSDK/QZSFrameScaler.h"
#include "QZSPlayerSDK/QZSSnapshotWriter.h"
#include "QZSPlayerSDK/QZSVideoDecoder.h"
#include "TestPicture.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Pixel;
using NimbravaTest::pixelAt;

constexpr int kWidth = 640, kHeight = 360;

// Gives each test an empty folder and one decoded picture. The fixture owns the frame, so a test
// that hands a picture to a writer's thread passes a clone.
class QZSSnapshotWriterTest : public NimbravaTest::RunLoopTest {
protected:
    // The base class comes first because decoding waits on its run loop. If a fatal check fails
    // while decoding, the test body is skipped, so no test runs with a null frame; TearDown still
    // runs, and av_frame_free accepts that null.
    void SetUp() override {
        RunLoopTest::SetUp();
        folder = NimbravaTest::makeTemporaryDirectory("nimbrava-snapshot-");
        decodeOnePicture();
    }
    void TearDown() override {
        av_frame_free(&frame);
        std::filesystem::remove_all(folder);
        RunLoopTest::TearDown();
    }

    // A picture of the devices' video as a window's decoder gives it.
    void decodeOnePicture() {
        LocalCloud::H264Encoder encoder({kWidth, kHeight, 25, 50, 0});
        std::vector<LocalCloud::EncodedAccessUnit> units =
            encoder.encode(LocalCloud::drawTestPicture({"Porch", "RD1SIM0009", 9 * 3600, 0}, kWidth, kHeight));
        // An encoder may hold a picture back after encode, so flushing makes sure its unit reaches
        // the decoder.
        for (auto& unit : encoder.flush()) units.push_back(std::move(unit));
        // Declared before the decoder so that it is destroyed after it, as the decoder's callback
        // locks it.
        std::mutex mutex;
        QZSVideoDecoder decoder([&](const AVFrame& decoded) {
            std::lock_guard lock(mutex);
            // The decoded frame is only lent to the callback, so a clone takes its own reference.
            // Later pictures are ignored, which avoids leaking the first clone.
            if (!frame) frame = av_frame_clone(&decoded);
        });
        // Wakes the main run loop's wait for an idle decoder.
        decoder.setIdleHandler([] { dispatch_async(dispatch_get_main_queue(), [] {}); });
        for (const auto& unit : units) ASSERT_TRUE(decoder.submit(unit.bytes, unit.keyframe));
        // Having a frame is not enough: the decoder must be idle too, so that no unit is still
        // being worked on when it goes out of scope.
        ASSERT_TRUE(loop->runUntil([&] {
            std::lock_guard lock(mutex);
            return frame != nullptr && decoder.idle();
        }, 10));
    }

    // Lists the top level only and in no particular order, so the tests compare it with a single
    // expected name.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        return names;
    }

    std::string folder;
    AVFrame* frame = nullptr;
};

TEST_F(QZSSnapshotWriterTest, WritesThePictureAsTheWindowDrawsItInAnRGBPng) {
    // The extension is deliberately not png: the bytes checked below are PNG whatever the name
    // says.
    const std::string path = folder + "/cover.bmp";
    std::string error;
    ASSERT_TRUE(QZSSnapshotWriter::write(*frame, path, &error)) << error;
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"cover.bmp"});
    const std::string bytes = NimbravaTest::readFile(path);
    // A PNG begins with an 8-byte signature, then the header chunk's length and type (8 bytes) and
    // the width and height (8 bytes). That puts the bit depth at offset 24 and the colour type at
    // 25.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], 2) << "colour type: RGB, no alpha";

    const auto image = CGImageSourceCreateImageAtIndex(CGImageSourceCreateWithURL(path), 0);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), size_t(kWidth));
    ASSERT_EQ(image->height(), size_t(kHeight));
    // The window's own scaler at the picture's size: the same colours, row for row.
    QZSFrameScaler scaler;
    const auto drawn = scaler.scale(*frame, kWidth, kHeight);
    ASSERT_TRUE(drawn);
    int differing = 0;
    // Samples 52 rows by 128 columns. Every differing point is counted, but only the first three
    // are printed.
    for (size_t y = 0; y < size_t(kHeight); y += 7)
        for (size_t x = 0; x < size_t(kWidth); x += 5)
            if (!pixelAt(image, x, y).near(pixelAt(drawn, x, y), 2) && ++differing <= 3)
                ADD_FAILURE() << "at " << x << ", " << y << ": " << pixelAt(image, x, y) << " drawn "
                              << pixelAt(drawn, x, y);
    EXPECT_EQ(differing, 0);
    // The test picture's red band, in its place: no channel swapped.
    const Pixel red = pixelAt(image, size_t(kWidth * 5.5 / 7), size_t(kHeight * 0.6));
    EXPECT_TRUE(red.near({255, 191, 0, 0}, 16)) << red;
}

TEST_F(QZSSnapshotWriterTest, AFailureSaysWhyAndLeavesNothing) {
    // The folder has something in it, so it cannot be replaced as an empty one might be.
    std::filesystem::create_directories(folder + "/taken/inside");
    // A newly allocated frame has no size and no picture data.
    AVFrame* empty = av_frame_alloc();
    struct Case {
        const char* name;
        const AVFrame* picture;
        std::string path;
        const char* why;
    } cases[] = {
        {"no such folder", frame, folder + "/missing/cover.png", "cannot make the file"},
        {"a folder in the way", frame, folder + "/taken", "cannot write the file"},
        {"no picture", empty, folder + "/empty.png", "the picture is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(QZSSnapshotWriter::write(*c.picture, c.path, &error));
        // Compares only the start of the message, so details may follow the reason.
        EXPECT_EQ(error.rfind(c.why, 0), 0u) << error;
        // Also shows that the missing folder was not created and no partial file was left.
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"taken"});
    }
    av_frame_free(&empty);
}

TEST_F(QZSSnapshotWriterTest, ItsThreadWritesEverySnapshotSubmittedBeforeItEnds) {
    std::mutex mutex;
    std::vector<std::string> failures;
    std::vector<std::thread::id> failureThreads;
    {
        // The inner scope ends the writer before the results are read, so failures needs no lock
        // afterwards and the callbacks never outlive what they capture by reference.
        QZSSnapshotWriter writer;
        for (const std::string name : {"one.png", "missing/two.png", "three.png"}) {
            // Each submission gets its own clone, which the test does not free. The name is
            // captured by value because the loop variable is gone by the time a failure is told.
            writer.submit(av_frame_clone(frame), folder + "/" + name, [&, name](const std::string& why) {
                std::lock_guard lock(mutex);
                failures.push_back(name + ": " + why);
                failureThreads.push_back(std::this_thread::get_id());
            });
        }
    }  // its end waits for the three
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/one.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/three.png"));
    // The failure in the middle did not stop the third snapshot.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front().rfind("missing/two.png: cannot make the file", 0), 0u) << failures.front();
    EXPECT_NE(failureThreads.front(), std::this_thread::get_id());
}

// Tests wait for background work before they clean up or begin: a snapshot on its way is part of it.
TEST_F(QZSSnapshotWriterTest, TheWaitForBackgroundWorkCoversASnapshotOnItsWay) {
    // The writer is still alive when the files are checked, so it is the wait below, not the
    // writer's end, that guarantees them. The null handler means no one is told of a failure.
    QZSSnapshotWriter writer;
    for (int i = 0; i < 3; ++i)
        writer.submit(av_frame_clone(frame), folder + "/shot" + std::to_string(i) + ".png", nullptr);
    NSDispatchWaitForBackgroundWork();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/shot" + std::to_string(i) + ".png")) << i;
}

}  // namespace
