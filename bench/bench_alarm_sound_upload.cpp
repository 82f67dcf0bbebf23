// Choosing an 11 s recording on the second-generation alarm sound list: from the tap to its answer handled.
//
// Pair:
// - SoundUpload: ours is the tap on the recording's row of a loaded QZCSecondAlarmRecordListVController: the
//   spinner, the preview player made on the file and started, the 20 s guard, the file read and Base64-encoded on
//   a global queue, the "alarm_sound_set" envelope made on the main queue and posted to the relay, and the reply
//   read on the main run loop (the tick moved, the guard stopped). The bare side reads the same file with stdio,
//   encodes it with OpenSSL's EVP_EncodeBlock into the same envelope text and posts it with libcurl on a worker
//   thread, its completion handed to the main run loop, where the reply and its device answer are parsed. Both
//   against one local cloud service started in test mode, both reusing their connections.

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "SecondRelayBench.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "alarm/sounds/QZCSecondAlarmRecordListVController.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/CommonFunc.h"
#include "network/devicelink/SASecondVideoTRequest.h"

namespace {

const std::string kPassword = "Bench-Sound-2";
const std::string kCamera = "BENCHSOUND2G";
constexpr const char* kStem = "bench-eleven";

NimbravaTest::LocalCloud& cloud() { return SecondRelayBench::cloud(kCamera, kPassword); }

std::shared_ptr<SAChannelModel> cameraModel() { return SecondRelayBench::cameraModel(kCamera, kPassword, "Bench sound"); }

// About 11 s at 16 kHz: the frames of a built-in prompt (1024 samples each) over and over, in the page's folder.
std::string recordingPath() {
    static const std::string path = [] {
        const std::string folder = SAAlarmSoundFiles::secondGenerationFolder(16);
        NSFileManager::defaultManager()->createDirectoryAtPath(folder, true);
        auto prompt = NSFileManager::defaultManager()->contentsAtPath(NSBundle::mainBundle()->pathForResource("警戒音-1-16K", "aac"));
        std::string source = prompt ? std::string(reinterpret_cast<const char*>(prompt->bytes()), prompt->length()) : "";
        std::vector<std::string> frames;
        for (size_t at = 0; at + 7 <= source.size();) {
            const auto* h = reinterpret_cast<const unsigned char*>(source.data() + at);
            const size_t length = (size_t(h[3] & 3) << 11) | (size_t(h[4]) << 3) | (h[5] >> 5);
            if (length < 7 || at + length > source.size()) break;
            frames.push_back(source.substr(at, length));
            at += length;
        }
        std::string bytes;
        for (size_t i = 0; !frames.empty() && i < size_t(11.0 * 16000 / 1024 + 1); ++i) bytes += frames[i % frames.size()];
        const std::string made = folder + "/" + kStem + ".aac";
        NSFileManager::defaultManager()->createFileAtPath(made, NSData::dataWithString(bytes));
        return made;
    }();
    return path;
}

void Ours_SoundUpload(benchmark::State& state) {
    cloud();
    const std::string path = recordingPath();
    BenchSupport::ShownMainWindow mainWindow;
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<QZCSecondAlarmRecordListVController>();
    page->setDeviceModel(cameraModel());
    page->setDeviceInfoDic({{"AlarmSoundSampleRate", PlistValue(16000)}});
    page->view()->setFrame(mainWindow.window()->bounds());
    page->view()->layoutIfNeeded();
    size_t row = 0;
    while (row < page->recordListArray().size() && page->recordListArray()[row] != std::string(kStem) + ".aac") ++row;
    if (row == page->recordListArray().size()) state.SkipWithError("the recording is not listed");
    // The opening read answered first.
    loop->runUntil([&] { return page->selectIndex().has_value(); }, 10);
    const NSIndexPath tapped = NSIndexPath::indexPathForRow(NSInteger(row), 0);
    for (auto _ : state) {
        page->didSelectRowAtIndexPath(*page->tableView(), tapped);
        if (!page->timer() || !loop->runUntil([&] { return !page->timer(); }, 10) || page->selectIndex() != row)
            state.SkipWithError("the upload was not answered");
        benchmark::DoNotOptimize(page->selectIndex());
    }
    page->viewWillDisappear(false);
    STProgressHUD::dismiss();
}

void Bare_SoundUpload(benchmark::State& state) {
    auto& service = cloud();
    const std::string path = recordingPath();
    const auto model = cameraModel();
    // The envelope the page posts, cut around the sound's text so each pass can put its own encoding in.
    const std::string marker = "@@SOUND@@";
    const NSDictionary command{{"method", PlistValue("alarm_sound_set")},
                               {"param", PlistValue(NSDictionary{{"channelid", PlistValue(0LL)},
                                                                 {"file_name", PlistValue(kStem)},
                                                                 {"file_type", PlistValue("aac")},
                                                                 {"file_data", PlistValue(marker)}})}};
    const std::string shape =
        NSJSONSerialization::stringWithJSONObject(SASecondVideoTRequest::envelopeWithModel(*model, command)).value_or("");
    const size_t cut = shape.find(marker);
    if (cut == std::string::npos) {
        state.SkipWithError("no envelope");
        return;
    }
    const std::string head = shape.substr(0, cut), tail = shape.substr(cut + marker.size());
    const auto encodeFile = [&] {
        std::string bytes;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[65536];
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
            std::fclose(file);
        }
        std::string text((bytes.size() + 2) / 3 * 4, '\0');
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        text.resize(size_t(std::max(written, 0)));
        return head + text + tail;
    };
    const std::vector<std::string> fields{"Content-Type: application/json"};
    BenchSupport::BareCurlWorker worker(service.baseURL() + "/relay", service.caFile(), fields, encodeFile());
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        const std::string body = encodeFile();
        benchmark::DoNotOptimize(body.data());
        auto answered = std::make_shared<int>(0);
        worker.post([answered](std::string reply) {
            const nlohmann::json envelope = nlohmann::json::parse(reply, nullptr, false);
            if (envelope.is_object() && envelope.contains("data") && envelope["data"].is_string()) {
                const nlohmann::json answer = nlohmann::json::parse(envelope["data"].get<std::string>(), nullptr, false);
                *answered = answer.is_object() && answer.value("error", nlohmann::json::object()).value("errorcode", -1) == 0 ? 1 : -1;
            } else {
                *answered = -1;
            }
        });
        if (!loop->runUntil([&] { return *answered != 0; }, 10) || *answered != 1) state.SkipWithError("bare request failed");
    }
}

}  // namespace

BENCHMARK(Bare_SoundUpload)->UseRealTime();
BENCHMARK(Ours_SoundUpload)->UseRealTime();

NIMBRAVA_BENCH_GOAL(SoundUpload, 1.5);
