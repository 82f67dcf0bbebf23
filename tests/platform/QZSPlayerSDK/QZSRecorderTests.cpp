// The recorder's file on the disk: a recording whose process is killed mid-way, and one that ends as asked.
// The cut recordings are made by real child processes, killed while their recorder is open.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "AVFoundation/AVAsset.h"
#include "AVFoundation/AVAssetImageGenerator.h"
#include "Foundation/NSURL.h"
#include "H264Encoder.h"
#include "QZSPlayerSDK/QZSRecorder.h"
#include "TestPicture.h"
#include "support/TestSupport.h"

namespace {

using Units = std::vector<std::pair<std::vector<uint8_t>, bool>>;

constexpr int kKeyframeInterval = 50;  // the encoder's, as the simulated devices use it
constexpr int kChildSeconds = 20;      // a child that is not killed by then ends itself

// The device's units at 25 a second, a keyframe every 50.
const Units& deviceUnits() {
    static const Units units = [] {
        LocalCloud::H264Encoder encoder({640, 360, 25, kKeyframeInterval, 0});
        Units made;
        for (int i = 0; i < 160; ++i) {
            const auto picture = LocalCloud::drawTestPicture({"Channel 1", "RECORDER", 0, uint64_t(i)}, 640, 360);
            for (auto& unit : encoder.encode(picture)) made.emplace_back(std::move(unit.bytes), unit.keyframe);
        }
        return made;
    }();
    return units;
}

// Records the first `count` units into path in a child process, which is killed (SIGKILL) once it wrote them,
// its recorder still open. True when the child got that far and was killed.
bool recordInAChildKilledAfter(const std::string& path, size_t count) {
    const Units& units = deviceUnits();
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::alarm(kChildSeconds);
        auto recorder = QZSRecorder::open(path, nullptr);
        if (!recorder) ::_exit(2);
        for (size_t i = 0; i < count; ++i)
            if (!recorder->write(units[i].first, units[i].second, uint64_t(i) * 40'000, 640, 360)) ::_exit(3);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
        while (true) ::pause();
    }
    ::close(ready[1]);
    if (child < 0) {
        ::close(ready[0]);
        return false;
    }
    pollfd poller{ready[0], POLLIN, 0};
    char byte = 0;
    const bool wrote = ::poll(&poller, 1, kChildSeconds * 1000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return wrote && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The video packets libavformat reads from the file, or -1 when it does not open as a movie.
int videoPacketsIn(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    int packets = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            packets = 0;
            AVPacket* packet = av_packet_alloc();
            while (packet && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == video) ++packets;
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    avformat_close_input(&format);
    return packets;
}

// Its first picture, as the album's player would show it.
void expectFirstPicture(const std::string& path) {
    const auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath(path));
    ASSERT_TRUE(asset->isReadable());
    const CGImageRef still = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset)->copyCGImageAtTime(CMTimeMake(0, 1));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width(), 640u);
    EXPECT_EQ(still->height(), 360u);
}

class QZSRecorderTest : public testing::Test {
protected:
    void SetUp() override { folder = NimbravaTest::makeTemporaryDirectory("nimbrava-recorder-"); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

TEST_F(QZSRecorderTest, ARecordingCutByAKillPlaysUpToItsLastWholeFragment) {
    struct Case {
        const char* name;
        size_t units;
        bool named;        // the file has its own name (else only the temporary one is left)
        int fewest, most;  // the pictures that play
    } cases[] = {
        {"cut within the first fragment", 30, false, 0, 0},
        {"cut after one whole fragment", 60, true, kKeyframeInterval, 60},
        {"cut after two whole fragments", 130, true, 2 * kKeyframeInterval, 130},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/cut" + std::to_string(++index) + ".mp4";
        ASSERT_TRUE(recordInAChildKilledAfter(path, c.units));
        EXPECT_EQ(std::filesystem::exists(path), c.named);
        EXPECT_EQ(std::filesystem::exists(QZSRecorder::partPathOf(path)), !c.named);
        if (!c.named) continue;
        const int pictures = videoPacketsIn(path);
        EXPECT_GE(pictures, c.fewest);
        EXPECT_LE(pictures, c.most);
        expectFirstPicture(path);
    }
}

TEST_F(QZSRecorderTest, AFinishedRecordingHoldsEveryPictureUnderItsOwnName) {
    const Units& units = deviceUnits();
    const std::string path = folder + "/whole.mp4";
    auto recorder = QZSRecorder::open(path, nullptr);
    ASSERT_TRUE(recorder);
    for (size_t i = 0; i < 75; ++i) ASSERT_TRUE(recorder->write(units[i].first, units[i].second, i * 40'000, 640, 360));
    ASSERT_TRUE(recorder->finish());
    recorder.reset();
    EXPECT_FALSE(std::filesystem::exists(QZSRecorder::partPathOf(path)));
    EXPECT_EQ(videoPacketsIn(path), 75);
    const auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath(path));
    EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 3.0, 0.1);
    expectFirstPicture(path);
}

TEST_F(QZSRecorderTest, ANameTakenMeanwhileIsNeverWrittenOver) {
    const Units& units = deviceUnits();
    struct Case {
        const char* name;
        size_t units;  // written before the name is taken by another file
    } cases[] = {{"before the recording opens", 0}, {"while it records its first fragment", 10}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/taken" + std::to_string(++index) + ".mp4";
        std::unique_ptr<QZSRecorder> recorder;
        if (c.units > 0) {
            recorder = QZSRecorder::open(path, nullptr);
            ASSERT_TRUE(recorder);
            for (size_t i = 0; i < c.units; ++i)
                ASSERT_TRUE(recorder->write(units[i].first, units[i].second, i * 40'000, 640, 360));
        }
        std::filesystem::create_directories(folder);
        { std::ofstream(path) << "someone else's"; }
        if (c.units == 0) {
            std::string error;
            EXPECT_FALSE(QZSRecorder::open(path, &error));
            EXPECT_FALSE(error.empty());
        } else {
            EXPECT_FALSE(recorder->finish());
            recorder.reset();
            EXPECT_FALSE(std::filesystem::exists(QZSRecorder::partPathOf(path)));
        }
        EXPECT_EQ(NimbravaTest::readFile(path), "someone else's");
    }
}

}  // namespace
