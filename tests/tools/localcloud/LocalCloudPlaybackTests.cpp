// The simulated devices' recordings on the stream port, through a raw TCP client: day lists and month days
// of each protocol, playback of a span and of a file (pace, key frames, sound, seeks, pause, speed), downloads,
// timed snapshots, what the store does not list, the control call that changes recordings, the scripted faults;
// and the cloud's copies by the addresses the service mints.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/DeviceClient.h"
#include "tools/localcloud/devices/H264TestDecoder.h"
#include "RecordingPicture.h"
#include "RecordingSchedule.h"

using nlohmann::json;
using Cloud = NimbravaTest::LocalCloud;
using ::DeviceStream::StreamFrame;
using ::DeviceStream::StreamFrameKind;
using NimbravaTest::CloudClient;
using NimbravaTest::CloudReply;
using NimbravaTest::DeviceClient;

namespace {

// Every device the fixture makes carries this password, and `ask` logs in with it. A device with
// another password, such as the demo camera in the hotspot test, has to be reached without `ask`.
constexpr const char* kRecordingsPassword = "recordings1";

int64_t now() { return int64_t(std::time(nullptr)); }

// Gives the local midnight at or before `moment`. Tests count back from it, so that a span such as
// `today - 86400` to `today` lies wholly in the past and does not grow while the test reads it.
int64_t localMidnight(int64_t moment) {
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // -1 lets `mktime` work out whether daylight saving holds at midnight. The flag `localtime_r`
    // left belongs to `moment`, and on a day when the clocks change it would put midnight an hour
    // off.
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local));
}

// "yyyy-MM-dd'T'HH:mm:ss.SSSZ" of the device (local, "+0800") as a moment; -1 when it does not read.
int64_t deviceMoment(const std::string& text) {
    std::tm parts{};
    const char* rest = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &parts);
    // `strptime` stops at the first character it has not read, so `rest` must be nine characters
    // such as ".000+0800": the point, three digits of milliseconds, the sign at 4, hours at 5 and
    // minutes at 7.
    if (!rest || std::string(rest).size() != 9 || rest[0] != '.' || (rest[4] != '+' && rest[4] != '-')) return -1;
    const int offset = std::stoi(std::string(rest + 5, 2)) * 3600 + std::stoi(std::string(rest + 7, 2)) * 60;
    // `timegm` takes the fields as UTC, so an offset east of it is taken away again:
    // 1970-01-01T08:00:00.000+0800 gives 28800 - 28800 = 0. The milliseconds are dropped, so
    // moments compare as whole seconds.
    return int64_t(timegm(&parts)) - (rest[4] == '+' ? offset : -offset);
}

// A "yyyyMMddHHmmss" of local time as a moment.
int64_t deviceMomentOfCompact(const std::string& text) {
    std::tm parts{};
    // The length is checked first because `strptime` does not mind text left over after the
    // seconds; a date alone or a stamp with more behind it gives -1 here.
    if (text.size() != 14 || !strptime(text.c_str(), "%Y%m%d%H%M%S", &parts)) return -1;
    parts.tm_isdst = -1;
    return int64_t(std::mktime(&parts));
}

// One service runs for the whole suite, and its tests share it. They stay apart because each works
// on devices of its own, and a test that changes a setting of the service itself has to put it
// back. `ask` opens and logs in a connection, `listReply` reads the one answer of a list on top of
// it, and `records` takes the files out of that.
class LocalCloudPlaybackTest : public testing::Test {
protected:
    static void SetUpTestSuite() { _shared = new Cloud(); }
    static void TearDownTestSuite() {
        delete _shared;
        _shared = nullptr;
    }
    static Cloud& cloud() { return *_shared; }

    // A device of its own per test and protocol.
    std::string addDevice(const std::string& protocol, int channels = 1) {
        // The serial is "REC", the protocol's first two letters and the test's name, so REDERIRE1
        // and ROROZEDA2 give "RECRE..." and "RECRO..." within one test. The cut at 60 leaves 55
        // characters of the name: two tests alike that far, with the same protocol, would share a
        // device and its changed recordings.
        const std::string serial = (std::string("REC") + protocol.substr(0, 2) +
                                    testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 60);
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = kRecordingsPassword;
        device.name = "Recorder";
        device.deviceType = channels > 1 ? "NVR" : "IPC";
        device.accessProtocol = protocol;
        device.channels = channels;
        cloud().addDevice(device);
        // An empty set of faults, so that the device starts out answering normally; a test that
        // wants a fault scripts it afterwards.
        cloud().setDeviceFaults(serial, {});
        return serial;
    }

    // A connection whose hello asks for `mode` with its members; the handshake's result in *result.
    std::unique_ptr<DeviceClient> ask(const std::string& serial, const std::string& mode, json members, int* result,
                                      int channel = 1) {
        // The client comes back whether or not the device took the login, so callers look at
        // `*result` first: 0 is accepted, 4 a request the device cannot use, 6 a path it does not
        // hold. A caller interested only in the result may drop the client, which destroys it at
        // once.
        auto client = std::make_unique<DeviceClient>(cloud().devicePort());
        // `members` is a copy, so the caller's object stays as it was. It may also be null, as
        // when a test passes `{}`: the first assignment by key turns a null JSON value into an
        // object.
        members["sn"] = serial;
        // Channels count from 1 on the stream port but from 0 in the service's calls such as
        // `changeRecordings` and `raiseAlarm`. A change to channel 1 there shows in the list of
        // channel 2 here.
        members["channel"] = channel;
        members["stream"] = "sub";
        members["mode"] = mode;
        client->helloWith(members);
        client->auth("admin", kRecordingsPassword);
        *result = client->result();
        return client;
    }
    // The one data frame of a list or month reply, as JSON (discarded when it is none).
    json listReply(const std::string& serial, const std::string& mode, int64_t begin, int64_t end, int channel = 1) {
        int result = -1;
        auto client = ask(serial, mode, {{"begin", begin}, {"end", end}}, &result, channel);
        EXPECT_EQ(result, 0);
        const auto frame = client->next();
        // A discarded value is no object, so a caller's `is_object()` check covers a missing
        // frame, a frame of another kind and text that does not parse alike.
        if (!frame || frame->kind != StreamFrameKind::Data) return json(json::value_t::discarded);
        EXPECT_FALSE(client->next()) << "the device closes after its reply";
        // The last argument turns exceptions off: a malformed payload gives a discarded value and
        // a failed expectation in the test instead of an exception out of the helper.
        return json::parse(frame->payload.begin(), frame->payload.end(), nullptr, false);
    }
    json records(const std::string& serial, int64_t begin, int64_t end, int channel = 1) {
        const json reply = listReply(serial, "list", begin, end, channel);
        // A reply with an error has no "result" and becomes an empty array, so callers can count
        // and loop without checking the type. A test that must tell an error from a day without
        // files has to read `listReply` itself.
        if (!reply.is_object() || !reply.contains("result")) return json::array();
        return reply["result"]["records"];
    }

    static Cloud* _shared;
};

Cloud* LocalCloudPlaybackTest::_shared = nullptr;

// What a stream of pictures carried: each picture's recorded moment (from its timestamp) and key flag, the
// sound frames, and the controls in order.
struct Received {
    // `timestamps` and `keys` grow together, so one index means the same picture in both.
    // Timestamps are microseconds since the epoch, in recorded time and not the time of arrival.
    std::vector<uint64_t> timestamps;
    std::vector<bool> keys;
    int sounds = 0;
    std::vector<json> controls;
    // True only when the stream ended before the wanted number of pictures had come. It stays
    // false when that number was reached or when waiting for a frame ran out of time.
    bool closed = false;
};

// Returns as soon as `pictures` pictures have come and leaves what follows unread for the next
// call, so a test can read one stream in stages. To read to the close, ask for more than the span
// can hold: a span of 2 s has 50 pictures, so 1000 does. The timeout is for each frame, not for
// the whole read.
Received readStream(DeviceClient& client, size_t pictures, int timeoutMs = 10'000) {
    Received got;
    // `closed` is worked out from this flag below, so a value left by an earlier wait on the same
    // client must not carry over.
    client.timedOut = false;
    while (got.timestamps.size() < pictures) {
        const auto frame = client.next(timeoutMs);
        if (!frame) {
            // `next` gives nothing both when the device has closed and when the wait ran out; the
            // flag tells the two apart.
            got.closed = !client.timedOut;
            break;
        }
        if (frame->kind == StreamFrameKind::Video) {
            got.timestamps.push_back(frame->timestamp);
            got.keys.push_back((frame->flags & DeviceStream::kStreamFlagKeyframe) != 0);
        } else if (frame->kind == StreamFrameKind::Talk) {
            // 640 bytes are 320 samples of two bytes, and 320 / 8000 is 0.04 s, the length of one
            // picture at 25 a second. At normal speed a span therefore has as many sound frames as
            // pictures.
            ++got.sounds;
            EXPECT_EQ(frame->payload.size(), 640u) << "40 ms of 16-bit sound at 8000 a second";
        } else if (frame->kind == StreamFrameKind::Control) {
            got.controls.push_back(DeviceClient::controlObject(*frame));
        }
    }
    return got;
}

TEST_F(LocalCloudPlaybackTest, ADaysListOfEachProtocolHasTheScheduledFilesWithTheirNamesAndPaths) {
    const int64_t today = localMidnight(now());
    const struct {
        const char* protocol;
        const char* pathStart;
    } kinds[] = {{"REDERIRE1", "/mnt/sd0/record/"}, {"ROROZEDA2", "/mnt/mmc01/record/"}, {"PUBLICCLOUD", "/sdcard/record/"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.protocol);
        const std::string serial = addDevice(kind.protocol);
        // Yesterday, whole: recorded without a gap, half-hour normal files with event files between.
        const json reply = listReply(serial, "list", today - 86400, today);
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply["method"], "playback_file_list_get");
        EXPECT_EQ(reply["error"]["errorcode"], 0);
        const json& list = reply["result"]["records"];
        // A day holds 48 half hours, and event files between the normal ones can only add to that,
        // so 48 is the lower bound and no exact count is expected.
        ASSERT_GE(list.size(), 48u);
        // `last` carries the end of the file before. Each file has to begin exactly there, from
        // one midnight to the next, which checks order, gaps and overlaps in one pass.
        int64_t last = today - 86400;
        std::set<std::string> types, names;
        for (const json& record : list) {
            for (const char* member : {"begin_time", "end_time", "file_name", "type", "file_path"})
                ASSERT_TRUE(record[member].is_string()) << member << record.dump();
            ASSERT_TRUE(record["file_size"].is_number_integer());
            const int64_t begin = deviceMoment(record["begin_time"]), end = deviceMoment(record["end_time"]);
            EXPECT_EQ(begin, last) << record.dump();
            EXPECT_GT(end, begin);
            // The listed size follows from the length alone, at 64 KiB a recorded second: a
            // half-hour file is 1800 * 65536 = 117964800 bytes.
            EXPECT_EQ(record["file_size"].get<int64_t>(), (end - begin) * 64 * 1024);
            last = end;
            types.insert(record["type"].get<std::string>());
            names.insert(record["file_name"].get<std::string>());
            const std::string path = record["file_path"];
            // `rfind` with position 0 can match only at the start, so a result of 0 means "begins
            // with". Each protocol keeps its files under a root of its own.
            EXPECT_EQ(path.rfind(kind.pathStart, 0), 0u) << path;
            EXPECT_EQ(path.substr(path.size() - record["file_name"].get<std::string>().size()), record["file_name"]);
        }
        EXPECT_EQ(last, today);
        EXPECT_EQ(names.size(), list.size()) << "every file has a name of its own";
        EXPECT_TRUE(types.count("normal"));
        // Either kind of event will do, since which of them a day has is up to the schedule.
        EXPECT_TRUE(types.count("motion") || types.count("alarm"));
        // Today's list ends now, with the file under way.
        const json current = records(serial, today, today + 86400);
        ASSERT_FALSE(current.empty());
        // The list was asked for up to the coming midnight, yet its last file ends at the present.
        // The five seconds allow for the time that passes between the device's reply and this
        // reading of the clock.
        EXPECT_NEAR(double(deviceMoment(current.back()["end_time"])), double(now()), 5);
        // Days of the month so far and the six before: the card's loop.
        const json days = listReply(serial, "dates", today - 20 * 86400, today + 86400);
        EXPECT_EQ(days["method"], "playback_date_list_get");
        ASSERT_TRUE(days["result"]["dates"].is_array());
        // The span asked for covers 21 days, and only the days that still have recordings come
        // back: today and the six before it.
        EXPECT_EQ(days["result"]["dates"].size(), 7u) << days.dump();
        char text[16];
        const std::time_t midnight = std::time_t(today);
        std::tm local{};
        localtime_r(&midnight, &local);
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        // Dates come oldest first, so today is the last one. It is written in local time, as the
        // device writes its own days.
        EXPECT_EQ(days["result"]["dates"].back(), text);
        // Eight days ago is gone from the card.
        EXPECT_TRUE(records(serial, today - 8 * 86400, today - 7 * 86400).empty());
    }
}

TEST_F(LocalCloudPlaybackTest, ASpanPlaysAtItsPaceWithAKeyFrameEachSecondAndItsSoundThenEnds) {
    const std::string serial = addDevice("ROROZEDA2");
    // An hour before last midnight, so the span is already recorded whole. Two seconds at 25
    // pictures a second make the 50 expected below.
    const int64_t begin = localMidnight(now()) - 3600, end = begin + 2;
    int result = -1;
    auto client = ask(serial, "playback", {{"begin", begin}, {"end", end}}, &result);
    ASSERT_EQ(result, 0);
    const auto started = std::chrono::steady_clock::now();
    const Received got = readStream(*client, 1000);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(got.timestamps.size(), 50u);
    EXPECT_TRUE(got.closed);
    // Fifty pictures 40 ms apart take about two seconds. The bound sits below that to allow for
    // timing, but a stream sent at once, as a download is, would not reach it.
    EXPECT_GT(took, 1.5) << "paced as recorded";
    EXPECT_EQ(got.sounds, 50);
    ASSERT_GE(got.controls.size(), 2u);
    // The head comes before anything else and repeats the span being played. The extra parentheses
    // keep the commas inside the braces from being read as further arguments of the macro.
    EXPECT_EQ(got.controls.front(), (json{{"playback", {{"begin", begin}, {"end", end}}}}));
    // A span asked for by its times closes with "span_end"; a listed file and a download close
    // with "end".
    EXPECT_EQ(got.controls.back(), (json{{"event", "span_end"}}));
    for (size_t i = 0; i < got.timestamps.size(); ++i) {
        // Picture `i` lies 40000 microseconds after the one before. Number 25 is thus exactly one
        // second after `begin`, and there the next key frame is due.
        EXPECT_EQ(got.timestamps[i], uint64_t(begin) * 1000000 + i * 40000) << i;
        EXPECT_EQ(got.keys[i], i % 25 == 0) << i;
    }
}

TEST_F(LocalCloudPlaybackTest, PicturesShowTheirRecordedMomentAsABlockCode) {
    const std::string serial = addDevice("PUBLICCLOUD");
    const int64_t begin = localMidnight(now()) - 7200;
    int result = -1;
    auto client = ask(serial, "playback", {{"begin", begin}, {"end", begin + 1}}, &result);
    ASSERT_EQ(result, 0);
    // One decoder serves the whole stream: only the first of this second's 25 pictures is a key
    // frame, and the others build on pictures decoded before them.
    LocalCloudTest::Decoder decoder;
    int shown = 0;
    while (const auto frame = client->next()) {
        if (frame->kind != StreamFrameKind::Video) continue;
        for (const auto& picture : decoder.decode(frame->payload)) {
            const auto moment =
                LocalCloud::readRecordingBlockCode(picture.pixels.data(), picture.width, picture.height, picture.stride);
            ASSERT_TRUE(moment);
            EXPECT_EQ(moment->second, begin);
            // The block code counts pictures within their second from 0. The span is one second
            // long, so that count and `shown` run together from 0 to at most 24.
            EXPECT_EQ(moment->frame, shown);
            ++shown;
        }
    }
    // The second has 25 pictures, but nothing flushes the decoder at the end, so the bound leaves
    // room for pictures it may still hold back.
    EXPECT_GE(shown, 20);
}

// A client that seeks at once sends its seek with its login, often in one piece: the device keeps it.
TEST_F(LocalCloudPlaybackTest, ASeekSentTogetherWithTheLoginIsAnswered) {
    const std::string serial = addDevice("REDERIRE1");
    const int64_t begin = localMidnight(now()) - 3 * 3600, end = begin + 600;
    // Encodes a frame without sending it, which `DeviceClient` calls such as `helloWith` would do
    // at once. The test needs the bytes of three frames in hand to send them as one piece.
    auto frameOf = [](StreamFrameKind kind, const json& members) {
        StreamFrame frame;
        frame.kind = kind;
        const std::string text = members.dump();
        frame.payload.assign(text.begin(), text.end());
        return ::DeviceStream::encodeStreamFrame(frame);
    };
    std::vector<uint8_t> bytes = frameOf(StreamFrameKind::Hello, {{"sn", serial}, {"channel", 1}, {"stream", "sub"},
                                                                   {"mode", "playback"}, {"begin", begin}, {"end", end}});
    for (const auto& more : {frameOf(StreamFrameKind::Auth, {{"user", "admin"}, {"password", kRecordingsPassword}}),
                             frameOf(StreamFrameKind::Control, {{"seek", begin + 300}, {"id", 5}})})
        bytes.insert(bytes.end(), more.begin(), more.end());
    DeviceClient client(cloud().devicePort());
    // Hello, login and seek go out in a single call, so the seek can already be in the device's
    // buffer while it is still busy with the login. Bytes thrown away after the handshake would
    // lose it.
    client.sendBytes(bytes);
    ASSERT_EQ(client.result(), 0);
    bool seeked = false;
    // The span lasts ten minutes and pictures keep coming at their own pace, so a wait for each
    // frame alone would not end a run in which the answer never comes. The deadline does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!seeked && std::chrono::steady_clock::now() < deadline) {
        const auto frame = client.next(2000);
        if (!frame) break;
        // The playback's head is a control too, so a control as such is no answer; only one with
        // "seeked" ends the loop.
        if (frame->kind == StreamFrameKind::Control) seeked = DeviceClient::controlObject(*frame).contains("seeked");
    }
    EXPECT_TRUE(seeked) << "no answer to the seek sent with the login";
}

TEST_F(LocalCloudPlaybackTest, AClientSeeksPausesAndChangesSpeed) {
    const std::string serial = addDevice("REDERIRE1");
    const int64_t begin = localMidnight(now()) - 3 * 3600, end = begin + 600;
    int result = -1;
    auto client = ask(serial, "playback", {{"begin", begin}, {"end", end}}, &result);
    ASSERT_EQ(result, 0);
    // Three pictures first, so that the seek reaches a playback already under way.
    readStream(*client, 3);
    // A seek: the marker, then the pictures from there.
    client->sendFrame(StreamFrameKind::Control, json{{"seek", begin + 300}, {"id", 7}}.dump());
    Received got;
    // Pictures sent before the device took up the seek still arrive ahead of its marker. They are
    // skipped here, since reading a picture straight after the request could give one from the old
    // position.
    while (true) {
        const auto frame = client->next();
        ASSERT_TRUE(frame);
        if (frame->kind != StreamFrameKind::Control) continue;
        const json control = DeviceClient::controlObject(*frame);
        if (control.contains("seeked")) {
            // The value of "seeked" is the request's own id, so a client with several seeks under
            // way can tell which one was answered.
            EXPECT_EQ(control, (json{{"seeked", 7}, {"at", begin + 300}}));
            break;
        }
    }
    got = readStream(*client, 1);
    ASSERT_EQ(got.timestamps.size(), 1u);
    // The first picture behind the marker is the one of the second asked for, and a key frame, so
    // a decoder can start there without anything that went before.
    EXPECT_EQ(got.timestamps[0], uint64_t(begin + 300) * 1000000);
    EXPECT_TRUE(got.keys[0]);
    // Paused: nothing comes; a seek while paused sends the one picture there.
    client->sendFrame(StreamFrameKind::Control, json{{"pause", true}}.dump());
    // Reads away what was still on its way when the pause was sent. Without this, such pictures
    // would be counted as the answer to the next seek.
    client->readFor(std::chrono::milliseconds(300));
    client->sendFrame(StreamFrameKind::Control, json{{"seek", begin + 100}, {"id", 8}}.dump());
    // Two pictures are asked for although only one is due: the second wait has to run out after
    // 1.5 s, which shows that the seek did not end the pause.
    got = readStream(*client, 2, 1500);
    ASSERT_EQ(got.timestamps.size(), 1u) << "one picture, then paused still";
    EXPECT_EQ(got.timestamps[0], uint64_t(begin + 100) * 1000000);
    ASSERT_FALSE(got.controls.empty());
    EXPECT_EQ(got.controls[0]["seeked"], 8);
    // 16x: key frames only, one a recorded second, sixteen a second; no sound.
    client->sendFrame(StreamFrameKind::Control, json{{"speed", 4}}.dump());
    // The speed was set during the pause, so the first pictures after it already come at the new
    // one. The speed is an exponent of two: 4 gives 2^4 = 16 times, and -1 further down gives one
    // half.
    client->sendFrame(StreamFrameKind::Control, json{{"pause", false}}.dump());
    const auto started = std::chrono::steady_clock::now();
    got = readStream(*client, 17);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(got.timestamps.size(), 17u);
    // Seventeen pictures have sixteen gaps between them, which at sixteen a second is about one
    // second. The two bounds leave room for timing on either side.
    EXPECT_LT(took, 1.8);
    EXPECT_GT(took, 0.6);
    EXPECT_EQ(got.sounds, 0);
    for (size_t i = 1; i < got.timestamps.size(); ++i) {
        EXPECT_TRUE(got.keys[i]);
        // Neighbours lie a whole recorded second apart, so the 24 pictures between two key frames
        // are left out and not merely sent faster.
        EXPECT_EQ(got.timestamps[i] - got.timestamps[i - 1], 1000000u) << i;
    }
    // 1/2x: every picture, at half the pace.
    client->sendFrame(StreamFrameKind::Control, json{{"speed", -1}}.dump());
    // Drops the first pictures after the request, which may still have been sent at the old speed,
    // before the clock for the slow ones starts.
    readStream(*client, 2);
    const auto slow = std::chrono::steady_clock::now();
    got = readStream(*client, 10);
    // At half speed a picture comes every 80 ms, so ten take about 0.8 s; at normal speed they
    // would take 0.4 s. The bound of 0.6 lies between the two.
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - slow).count(), 0.6);
    // A seek past the span ends it.
    client->sendFrame(StreamFrameKind::Control, json{{"seek", end + 50}, {"id", 9}}.dump());
    got = readStream(*client, 1000);
    EXPECT_TRUE(got.closed);
    bool ended = false;
    // All controls are searched because the answer to the seek may be among them; the test does
    // not fix where the end stands.
    for (const json& control : got.controls) ended = ended || control == json{{"event", "span_end"}};
    EXPECT_TRUE(ended);
}

TEST_F(LocalCloudPlaybackTest, AListedFilePlaysFromItsStartAndEnds) {
    const std::string serial = addDevice("ROROZEDA2");
    const int64_t today = localMidnight(now());
    // A file of three seconds.
    cloud().changeRecordings({serial, 0, "add", today - 4000, today - 3997, "alarm"});
    const json list = records(serial, today - 4000, today - 3997);
    // The neighbouring files are cut to the edges of the added one, and a file that only touches
    // the span asked for is not listed, so exactly one comes back.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["type"], "alarm");
    int result = -1;
    auto client = ask(serial, "file", {{"path", list[0]["file_path"]}}, &result);
    ASSERT_EQ(result, 0);
    const Received got = readStream(*client, 1000);
    EXPECT_EQ(got.timestamps.size(), 75u);
    EXPECT_EQ(got.timestamps.front(), uint64_t(today - 4000) * 1000000);
    ASSERT_FALSE(got.controls.empty());
    // Only the path was sent, and the head still gives the file's times; that is how a client
    // learns which span it is about to see. Three seconds at 25 a second are the 75 pictures
    // above.
    EXPECT_EQ(got.controls.front(), (json{{"playback", {{"begin", today - 4000}, {"end", today - 3997}}}}));
    EXPECT_EQ(got.controls.back(), (json{{"event", "end"}}));
}

TEST_F(LocalCloudPlaybackTest, OnlyWhatTheStoreListsIsServed) {
    const std::string serial = addDevice("REDERIRE1");
    const json list = records(serial, localMidnight(now()) - 86400, localMidnight(now()));
    ASSERT_FALSE(list.empty());
    const std::string path = list[0]["file_path"];
    for (const std::string& asked : {std::string("/etc/passwd"), path + "x", "../" + path, path.substr(1),
                                    std::string("/mnt/sd0/record/../../../etc/passwd"), std::string()}) {
        // The paths are variations on a listed one: longer by a letter, led by "../", without its
        // first slash, climbing out of the recordings' root, and empty. None equals a listed path,
        // so neither mode may open anything.
        SCOPED_TRACE(asked);
        int result = -1;
        for (const char* mode : {"file", "download"}) {
            ask(serial, mode, {{"path", asked}}, &result);
            // An empty path counts as a request without a usable path and gives 4; the others are
            // well formed but name nothing on the device and give 6.
            EXPECT_EQ(result, asked.empty() ? 4 : 6) << mode;
        }
    }
    int result = -1;
    ask(serial, "picture", {{"path", "/mnt/mmc01/snapshot/20260101/snap_ch01_20260101000000.jpg"}}, &result);
    EXPECT_EQ(result, 6) << "a first-generation device keeps no timed snapshots";
    // Members of the wrong kind, spans that are empty or too long.
    for (const json& members : {json{{"begin", "0"}, {"end", 10}}, json{{"begin", 10}, {"end", 10}},
                                json{{"begin", 0}, {"end", 50 * 86400}}, json{{"path", 7}}}) {
        // These requests fail for their form, hence 4 and not 6: a number given as text, a span of
        // no length, one of fifty days, and a path that is a number. The mode is chosen to fit the
        // members, so each reaches the check meant for it.
        ask(serial, members.contains("path") ? "file" : "playback", members, &result);
        EXPECT_EQ(result, 4) << members.dump();
    }
    // A mode the device does not know is refused like a malformed request. The empty braces are a
    // null value that `ask` fills with its own members.
    ask(serial, "rewind", {}, &result);
    EXPECT_EQ(result, 4);
}

TEST_F(LocalCloudPlaybackTest, ADownloadComesAsFastAsItIsReadWithItsCount) {
    const std::string serial = addDevice("PUBLICCLOUD");
    const int64_t begin = localMidnight(now()) - 5000;
    int result = -1;
    auto client = ask(serial, "download", {{"begin", begin}, {"end", begin + 20}}, &result);
    ASSERT_EQ(result, 0);
    const auto started = std::chrono::steady_clock::now();
    const Received got = readStream(*client, 100000);
    // Twenty recorded seconds would take twenty seconds at the pace of a playback. Finishing in
    // under fifteen shows that a download is not held to it.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 15.0);
    EXPECT_EQ(got.timestamps.size(), 500u);
    EXPECT_EQ(got.sounds, 500);
    ASSERT_GE(got.controls.size(), 2u);
    // The count is announced up front, 20 * 25 = 500, so that a client can work out its progress
    // from the pictures received.
    EXPECT_EQ(got.controls.front(), (json{{"download", {{"begin", begin}, {"end", begin + 20}, {"frames", 500},
                                                        {"width", 640}, {"height", 360}}}}));
    EXPECT_EQ(got.controls.back(), (json{{"event", "end"}}));
    // By file: the listed one whole.
    const json list = records(serial, begin, begin + 1);
    // The one second asked for serves only to pick the file that covers it; the file itself may
    // begin well before `begin`.
    ASSERT_EQ(list.size(), 1u);
    auto byFile = ask(serial, "download", {{"path", list[0]["file_path"]}}, &result);
    ASSERT_EQ(result, 0);
    const auto first = byFile->next();
    ASSERT_TRUE(first);
    const json announced = DeviceClient::controlObject(*first)["download"];
    // The announced span has to be the file's own, not the second used to find it. Reading the
    // first frame is enough for this, and the rest of the download is left unread.
    EXPECT_EQ(announced["begin"], deviceMoment(list[0]["begin_time"]));
    EXPECT_EQ(announced["end"], deviceMoment(list[0]["end_time"]));
}

// An alarm of the first two generations keeps its picture and clip on the device: the picture by the path the
// alarm replies name, the clip as a recording of type "alarm" over the alarm's time; another path is refused.
TEST_F(LocalCloudPlaybackTest, AnAlarmsPictureAndClipAreOnTheDevice) {
    for (const std::string protocol : {"REDERIRE1", "ROROZEDA2"}) {
        SCOPED_TRACE(protocol);
        const std::string serial = addDevice(protocol, 2);
        // Taken before the alarm is raised, so it cannot be later than the alarm by the same
        // clock. The search for the clip further down counts back from it.
        const int64_t raised = now();
        const PlistValue alarm = cloud().raiseAlarm({serial, 1, "MOTION_DETECTION", {}, 20, "device"});
        const std::string uuid = alarm["alarmUuid"].stringValue();
        ASSERT_FALSE(uuid.empty());
        int result = -1;
        // The alarm was raised on the second channel, while `ask` names the first by default: the
        // path alone decides which picture is sent. The same goes for the clip's file below.
        auto client = ask(serial, "picture", {{"path", "/mnt/sd/alarm/" + uuid + ".jpg"}}, &result);
        ASSERT_EQ(result, 0);
        std::string bytes;
        // The picture may come in several data frames, which are joined until the device closes.
        // Controls around them are passed over.
        while (const auto frame = client->next())
            if (frame->kind == StreamFrameKind::Data) bytes.append(frame->payload.begin(), frame->payload.end());
        ASSERT_GT(bytes.size(), 1000u);
        // FF D8 are the two bytes each JPEG begins with. The cast is needed because `char` may be
        // signed, and 0xFF would then compare as -1.
        EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
        EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
        // The service's clock may read a second or two later than the test's under load: the clip is looked for
        // from five seconds before the test's moment to now.
        json clip = json::array();
        for (const json& file : records(serial, raised - 5, now() + 1, 2))
            if (file["type"] == "alarm") clip.push_back(file);
        ASSERT_EQ(clip.size(), 1u);
        ask(serial, "file", {{"path", clip[0]["file_path"]}}, &result);
        EXPECT_EQ(result, 0);
        // Another alarm's name, another device's or a made-up one: nothing.
        for (const std::string& path : {"/mnt/sd/alarm/" + uuid + "x.jpg", std::string("/mnt/sd/alarm/.jpg"),
                                        "/mnt/sd/alarm/../alarm/" + uuid + ".jpg"}) {
            // The last of these would lead to the real picture if ".." were resolved. It must be
            // refused all the same: a path counts only in the form in which the device names it.
            ask(serial, "picture", {{"path", path}}, &result);
            EXPECT_EQ(result, 6) << path;
        }
    }
}

// A pushed alarm of the first two generations names the clip the device keeps, the one its list names too:
// the clip page a push opens plays that file and no other.
TEST_F(LocalCloudPlaybackTest, APushedAlarmNamesTheClipOnTheDevice) {
    // An account used by this test alone, so that other tests' alarms do not turn up among the
    // pushes polled below.
    const std::string account = "pushed-clips@example.test", password = "Pushed-Clips-1";
    cloud().setAccount(account, password);
    CloudClient client(cloud());
    const std::string session = client.signIn(account, password, "pushed-clip-phone");
    ASSERT_FALSE(session.empty());
    const CloudReply registered = client.call("POST", "/push/register");
    ASSERT_EQ(registered.code(), 1000) << registered.body;
    const std::string deviceToken = registered.data()["deviceToken"];
    // Registering gives the phone a token but no owner. This call, made under the session, ties
    // the token to the account, and it has to come before the alarm or there is no phone to push
    // to.
    ASSERT_EQ(client.call("POST", "/v1/ums/upload_userInfo",
                          {{"thirdToken", deviceToken}, {"tokenType", "IOS"}, {"appType", "IOS"}, {"language", "en"}},
                          session).code(), 1000);
    for (const std::string protocol : {"REDERIRE1", "ROROZEDA2"}) {
        SCOPED_TRACE(protocol);
        // The device is built by hand because `addDevice` sets no account, and a push goes to the
        // account that owns the device.
        const std::string serial = "PUSHED" + protocol;
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = kRecordingsPassword;
        device.name = "Recorder";
        device.deviceType = "NVR";
        device.accessProtocol = protocol;
        device.channels = 2;
        device.account = account;
        cloud().addDevice(device);
        cloud().setDeviceFaults(serial, {});
        const PlistValue raised = cloud().raiseAlarm({serial, 1, "MOTION_DETECTION", {}, 20, {}, account});
        ASSERT_TRUE(raised["pushed"].boolValue()) << "the phone takes the account's pushes";
        const CloudReply polled = client.call("GET", "/push/poll", {{"deviceToken", deviceToken}, {"wait", "5"}});
        ASSERT_EQ(polled.code(), 1000) << polled.body;
        // Exactly one in each round: the push taken in the first round must not be handed out
        // again in the second.
        ASSERT_EQ(polled.data().size(), 1u) << polled.body;
        const json& pushed = polled.data()[0];
        EXPECT_EQ(pushed["message_type"], "qmv_device_alarm_message");
        const json& data = pushed["message_body"]["messageData"];
        ASSERT_TRUE(data["alarmVideoPath"].is_string()) << pushed.dump();
        const std::string path = data["alarmVideoPath"];
        ASSERT_FALSE(path.empty());
        const CloudReply listed = client.call(
            "POST", "/v1/uac/alarm_msg/list",
            {{"pageSize", 1}, {"devices", json::array({{{"deviceSn", serial}, {"channelId", 1}}})}}, session);
        ASSERT_EQ(listed.code(), 1000) << listed.body;
        // The device was made for this round and has had a single alarm, so a page of one is sure
        // to hold it. Its clip has to be the same as the push's, or the two pages would open
        // different recordings.
        EXPECT_EQ(listed.data()["items"][0]["videoPath"], path) << "the push and the list name one clip";
        int result = -1;
        // Channel 2 on the stream port is the `channelId` 1 the alarm was raised on.
        ask(serial, "file", {{"path", path}}, &result, 2);
        EXPECT_EQ(result, 0) << "the device plays the pushed clip " << path;
    }
}

TEST_F(LocalCloudPlaybackTest, TimedSnapshotsOfASecondGenerationDeviceComeAsJPEG) {
    const std::string serial = addDevice("ROROZEDA2", 2);
    // Thirty steps of 600 s are 18000 s, five hours after midnight. A whole number of steps is
    // needed, because the device has a snapshot only every ten minutes.
    const int64_t moment = localMidnight(now()) - 86400 + 600 * 30;  // 05:00 yesterday
    char day[16], stamp[24];
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    // The name carries the channel as two digits counted from 1, and the time as local time. The
    // connection itself asks for channel 1, so the picture of "ch02" is found by its name.
    const std::string path = std::string("/mnt/mmc01/snapshot/") + day + "/snap_ch02_" + stamp + ".jpg";
    int result = -1;
    auto client = ask(serial, "picture", {{"path", path}}, &result);
    ASSERT_EQ(result, 0);
    std::string bytes;
    json head, tail;
    while (const auto frame = client->next()) {
        if (frame->kind == StreamFrameKind::Data) bytes.append(frame->payload.begin(), frame->payload.end());
        // The first control is kept as the head, and each later one replaces the tail, so `tail`
        // ends up as the last control before the close.
        if (frame->kind == StreamFrameKind::Control) (head.is_null() ? head : tail) = DeviceClient::controlObject(*frame);
    }
    ASSERT_GT(bytes.size(), 1000u);
    // The size announced ahead of the data has to equal the bytes that then arrived, since a
    // client may rely on it to know when the picture is whole.
    EXPECT_EQ(head, (json{{"picture", {{"file_size", bytes.size()}}}}));
    EXPECT_EQ(tail, (json{{"event", "end"}}));
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
    // FF D9 closes a JPEG, so its presence at the very end shows that the picture was not cut
    // short.
    EXPECT_EQ(uint8_t(bytes[bytes.size() - 2]), 0xFF);
    EXPECT_EQ(uint8_t(bytes.back()), 0xD9);
    // Off the ten-minute grid, in a removed span, or of a channel it lacks: none.
    const std::string off = std::string("/mnt/mmc01/snapshot/") + day + "/snap_ch02_" + std::string(stamp).substr(0, 12) + "01.jpg";
    // The first twelve digits of the stamp run to the minute, so this name asks for 05:00:01, one
    // second off the grid.
    ask(serial, "picture", {{"path", off}}, &result);
    EXPECT_EQ(result, 6);
    const std::string third = std::string("/mnt/mmc01/snapshot/") + day + "/snap_ch03_" + stamp + ".jpg";
    ask(serial, "picture", {{"path", third}}, &result);
    EXPECT_EQ(result, 6);
    // Removing twenty seconds around the moment takes the snapshot with it, although the same path
    // was served above. Snapshots thus follow the recordings, and this step has to stay last.
    cloud().changeRecordings({serial, 1, "remove", moment - 10, moment + 10});
    ask(serial, "picture", {{"path", path}}, &result);
    EXPECT_EQ(result, 6);
}

TEST_F(LocalCloudPlaybackTest, TheControlCallAddsRemovesAndRetypesSpans) {
    const std::string serial = addDevice("PUBLICCLOUD", 2);
    // Two days back is over, so nothing is added while the test runs, and it is still among the
    // seven days the card keeps.
    const int64_t day = localMidnight(now()) - 2 * 86400;
    // Clears the day first, so that the counts below come from the spans the test adds and not
    // from the schedule.
    cloud().changeRecordings({serial, 1, "remove", day, day + 86400});
    EXPECT_TRUE(records(serial, day, day + 86400, 2).empty());
    EXPECT_FALSE(records(serial, day, day + 86400, 1).empty()) << "the other channel keeps its own";
    cloud().changeRecordings({serial, 1, "add", day + 3600, day + 3660, "motion"});
    cloud().changeRecordings({serial, 1, "add", day + 7200, day + 9000, "normal"});
    json list = records(serial, day, day + 86400, 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["type"], "motion");
    EXPECT_EQ(deviceMoment(list[0]["begin_time"]), day + 3600);
    EXPECT_EQ(deviceMoment(list[1]["end_time"]), day + 9000);
    // A span added over part of a file cuts it; a retype changes what overlaps.
    cloud().changeRecordings({serial, 1, "add", day + 8000, day + 8100, "alarm"});
    list = records(serial, day, day + 86400, 2);
    // The normal file ran from 7200 to 9000. The alarm from 8000 to 8100 splits it in three: 7200
    // to 8000, the alarm, 8100 to 9000. With the motion file that makes four.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(deviceMoment(list[1]["end_time"]), day + 8000);
    EXPECT_EQ(list[2]["type"], "alarm");
    EXPECT_EQ(deviceMoment(list[3]["begin_time"]), day + 8100);
    cloud().changeRecordings({serial, 1, "type", day + 3600, day + 3601, "time"});
    EXPECT_EQ(records(serial, day, day + 86400, 2)[0]["type"], "time");
    // Days without recordings are not in the month.
    const json dates = listReply(serial, "dates", day - 86400, day + 2 * 86400, 2);
    // The span covers the day before, the day itself and the day after. The middle one counts
    // because of the few files added to it; a day need not be recorded whole.
    EXPECT_EQ(dates["result"]["dates"].size(), 3u);
    cloud().changeRecordings({serial, 1, "remove", day - 86400, day});
    // With its recordings gone the day before drops out, while the two others stay.
    EXPECT_EQ(listReply(serial, "dates", day - 86400, day + 2 * 86400, 2)["result"]["dates"].size(), 2u);
    // A channel that stops recording keeps what it has and adds nothing.
    cloud().setRecording(serial, 0, false);
    EXPECT_FALSE(records(serial, day, day + 86400, 1).empty());
}

TEST_F(LocalCloudPlaybackTest, ScriptedFaultsOfRecordings) {
    const std::string serial = addDevice("ROROZEDA2");
    const int64_t today = localMidnight(now());
    int result = -1;
    {
        // The span's end after a few pictures.
        NimbravaTest::DeviceFaults faults;
        // Each block below starts from a fresh `DeviceFaults`, so only the fault it names is in
        // force. It is set before the connection is opened, so that it holds from the first frame
        // on.
        faults.spanEndAfterFrames = 5;
        cloud().setDeviceFaults(serial, faults);
        auto client = ask(serial, "playback", {{"begin", today - 3600}, {"end", today - 3000}}, &result);
        ASSERT_EQ(result, 0);
        const Received got = readStream(*client, 1000);
        // Ten minutes would be 15000 pictures. The stream stops after five and still closes with a
        // proper "span_end", as if the recording ended there.
        EXPECT_EQ(got.timestamps.size(), 5u);
        EXPECT_EQ(got.controls.back(), (json{{"event", "span_end"}}));
    }
    {
        // Dropped mid-stream: closed without an end.
        NimbravaTest::DeviceFaults faults;
        faults.dropAfterFrames = 4;
        cloud().setDeviceFaults(serial, faults);
        auto client = ask(serial, "file", {{"path", records(serial, today - 3600, today - 3599)[0]["file_path"]}}, &result);
        ASSERT_EQ(result, 0);
        const Received got = readStream(*client, 1000);
        EXPECT_EQ(got.timestamps.size(), 4u);
        // A dropped stream closes like a finished one; what tells them apart is that the head
        // remains the only control and no end event follows.
        EXPECT_TRUE(got.closed);
        EXPECT_EQ(got.controls.size(), 1u) << "only the playback's head";
    }
    {
        // Encrypted: told before the pictures.
        NimbravaTest::DeviceFaults faults;
        faults.encrypted = true;
        cloud().setDeviceFaults(serial, faults);
        auto client = ask(serial, "playback", {{"begin", today - 3600}, {"end", today - 3599}}, &result);
        ASSERT_EQ(result, 0);
        // Reading stops at the first picture, so both controls must have come before it: the head,
        // then the notice that the recording is encrypted.
        const Received got = readStream(*client, 1);
        ASSERT_GE(got.controls.size(), 2u);
        EXPECT_EQ(got.controls[1], (json{{"event", "encrypted"}}));
    }
    {
        // A failing download, and one whose count is short (its progress passes 100).
        NimbravaTest::DeviceFaults faults;
        faults.failTransfersAfter = 10;
        faults.shortTotal = true;
        cloud().setDeviceFaults(serial, faults);
        auto client = ask(serial, "download", {{"begin", today - 3600}, {"end", today - 3590}}, &result);
        ASSERT_EQ(result, 0);
        const Received got = readStream(*client, 1000);
        EXPECT_EQ(got.timestamps.size(), 10u);
        // Ten seconds hold 250 pictures, and the scripted head announces only half, 125. A client
        // that divides by it would arrive at 200 percent on a full download.
        EXPECT_EQ(got.controls.front()["download"]["frames"], 125);
        EXPECT_EQ(got.controls.back(), (json{{"event", "failed"}, {"code", 1010}}));
    }
    {
        // Slow: no more bytes a second than scripted.
        NimbravaTest::DeviceFaults faults;
        faults.slowBytesPerSecond = 20000;
        cloud().setDeviceFaults(serial, faults);
        auto client = ask(serial, "download", {{"begin", today - 3600}, {"end", today - 3590}}, &result);
        ASSERT_EQ(result, 0);
        // One second at 20000 bytes. The bound is more than twice that, to allow for a first burst
        // and for coarse timing.
        EXPECT_LT(client->readFor(std::chrono::milliseconds(1000)), 45000u);
    }
    {
        // Missing files: listed, then gone when asked for.
        NimbravaTest::DeviceFaults faults;
        faults.missingFiles = true;
        cloud().setDeviceFaults(serial, faults);
        const json list = records(serial, today - 3600, today - 3599);
        ASSERT_EQ(list.size(), 1u);
        ask(serial, "file", {{"path", list[0]["file_path"]}}, &result);
        // The list still names the file, and only opening it fails, with the same result as a path
        // that was never there.
        EXPECT_EQ(result, 6);
    }
    // The list replies' faults.
    const auto scripted = [&](const std::string& reply, std::optional<int> errorcode, const char* mode) {
        // Asks for yesterday with one scripted fault of the reply and returns the payload as raw
        // text, because some of these replies are deliberately not the JSON object a client
        // expects and `listReply` would hide that.
        NimbravaTest::DeviceFaults faults;
        faults.listReply = reply;
        faults.listErrorcode = errorcode;
        cloud().setDeviceFaults(serial, faults);
        auto client = ask(serial, mode, {{"begin", today - 86400}, {"end", today}}, &result);
        EXPECT_EQ(result, 0);
        const auto frame = client->next();
        // "none" stands for no frame at all, so that it differs from a frame with an empty
        // payload, which is what the "empty" fault sends.
        return frame ? std::string(frame->payload.begin(), frame->payload.end()) : std::string("none");
    };
    EXPECT_EQ(scripted("empty", std::nullopt, "list"), "");
    EXPECT_TRUE(json::parse(scripted("not_object", std::nullopt, "list")).is_array());
    EXPECT_TRUE(json::parse(scripted("not_object", std::nullopt, "dates")).is_array());
    const json failed = json::parse(scripted("", 3, "list"));
    EXPECT_EQ(failed["error"]["errorcode"], 3);
    EXPECT_FALSE(failed.contains("result"));
    // A failed reply still names the method it answers, so a client can match the error to its
    // request.
    EXPECT_EQ(json::parse(scripted("", 3, "dates"))["method"], "playback_date_list_get");
    const json lacking = json::parse(scripted("no_file_path", std::nullopt, "list"));
    // Only the first record lacks its path. A client should be able to leave that one out and
    // still use the rest of the list.
    EXPECT_FALSE(lacking["result"]["records"][0].contains("file_path"));
    EXPECT_TRUE(lacking["result"]["records"][1].contains("file_path"));
    const json early = json::parse(scripted("day_before", std::nullopt, "list"));
    // The first file begins ten minutes before the day asked for, as a recording that runs across
    // midnight would.
    EXPECT_EQ(deviceMoment(early["result"]["records"][0]["begin_time"]), today - 86400 - 600);
    cloud().setDeviceFaults(serial, {});
}

TEST_F(LocalCloudPlaybackTest, AHotspotCameraAnswersByItsAddress) {
    const json list = [&] {
        auto client = std::make_unique<DeviceClient>(cloud().devicePort());
        // The hello names the device by its address and has no "sn". `ask` cannot be used, as it
        // puts in a serial and logs in with the fixture's own password.
        client->helloWith({{"ip", "10.10.0.1"}, {"channel", 1}, {"stream", "sub"}, {"mode", "list"},
                           {"begin", localMidnight(now()) - 86400}, {"end", localMidnight(now())}});
        client->auth("admin", cloud().demoDevicePassword("NBV100000001"));
        EXPECT_EQ(client->result(), 0);
        const auto frame = client->next();
        // Without a frame the list stays null, which the `is_object` check below turns into a
        // plain failure.
        return frame ? json::parse(frame->payload.begin(), frame->payload.end(), nullptr, false) : json();
    }();
    ASSERT_TRUE(list.is_object());
    ASSERT_FALSE(list["result"]["records"].empty());
    EXPECT_EQ(list["result"]["records"][0]["file_path"].get<std::string>().rfind("/mnt/sd0/record/", 0), 0u);
}

// The frames of a body in the devices' framed protocol.
std::vector<StreamFrame> framesOf(const std::string& body) {
    DeviceStream::StreamParser parser(1 << 20);
    parser.feed(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    std::vector<StreamFrame> frames;
    while (auto frame = parser.nextFrame()) frames.push_back(std::move(*frame));
    // The loop above stops at a broken frame just as it does at the end of the bytes, so the
    // parser has to be asked which of the two it was.
    EXPECT_FALSE(parser.hasFailed());
    return frames;
}

TEST_F(LocalCloudPlaybackTest, TheGardenCamerasCloudCopiesPlayByAddressesMintedPerRequest) {
    CloudClient client(cloud());
    const std::string token = client.signIn(cloud().demoAccount(), cloud().demoPassword());
    ASSERT_FALSE(token.empty());
    const json garden = {{"deviceSn", "NBV300000003"}, {"channelId", 0}};
    // Puts the garden camera's serial and channel into a body and posts it with the owner's token.
    // `update` overwrites members of the same name, so a call for another device has to go through
    // `client.call`.
    const auto post = [&](const std::string& path, json body) {
        body.update(garden);
        return client.call("POST", path, body, token);
    };
    // Yesterday's copies are the card's recordings of the day, named as the cloud names them.
    const int64_t yesterday = localMidnight(now()) - 86400;
    char day[16];
    const std::time_t when = std::time_t(yesterday);
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    const json span = {{"startTime", std::string(day) + "000000"}, {"endTime", std::string(day) + "235959"},
                       {"pageStart", 1}, {"pageSize", 500}};
    const CloudReply cloudList = post("/v1/udms/device/cloudstorage/get_record_list", span);
    const CloudReply cardList = post("/v1/udms/device/media/get_record_list", span);
    ASSERT_EQ(cloudList.code(), 1000) << cloudList.body;
    ASSERT_EQ(cardList.code(), 1000);
    const json& copies = cloudList.data()["items"];
    // The same span is asked of the card and of the cloud. Equal counts and, in the loop below,
    // equal start times at each index mean that both list the same recordings in the same order.
    ASSERT_EQ(copies.size(), cardList.data()["items"].size());
    ASSERT_GE(copies.size(), 48u);
    EXPECT_EQ(cloudList.data()["total"], copies.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i]["startTime"], cardList.data()["items"][i]["startTime"]);
        EXPECT_EQ(copies[i]["fileName"].get<std::string>().rfind("cloud_NBV300000003_0_", 0), 0u);
    }

    // A span's address: https on the service's own host, a secret of its own each time.
    const json first = copies[0];
    // The first copy starts at midnight, so keeping twelve digits of its start and adding "09"
    // gives 00:00:09. An end time names the last second that is included, which makes this a span
    // of ten seconds.
    const CloudReply minted = post("/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                   {{"startTime", first["startTime"]}, {"endTime", first["startTime"].get<std::string>().substr(0, 12) + "09"}});
    ASSERT_EQ(minted.code(), 1000) << minted.body;
    const std::string url = minted.data()["url"];
    EXPECT_EQ(url.rfind(cloud().baseURL() + "/cloudrecord/play?token=", 0), 0u) << url;
    // Counts the characters after the first "=", that is the token. It is the only thing a player
    // shows when it opens the address, so it has to be long.
    EXPECT_GE(url.size() - url.find('=') - 1, 40u) << "unguessable";
    const CloudReply again = post("/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                  {{"startTime", first["startTime"]}, {"endTime", first["endTime"]}});
    EXPECT_NE(again.data()["url"], url);
    // Downloaded through it: the ten seconds it was minted for, whole.
    const CloudReply body = client.send("GET", url + "&mode=download");
    ASSERT_EQ(body.status, 200);
    const auto frames = framesOf(body.body);
    size_t pictures = 0;
    for (const auto& frame : frames) pictures += frame.kind == StreamFrameKind::Video;
    // Ten seconds at 25 pictures a second, which confirms that second 09 is included; without it
    // there would be 225.
    EXPECT_EQ(pictures, 250u);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(DeviceClient::controlObject(frames.front())["download"]["frames"], 250);
    EXPECT_EQ(DeviceClient::controlObject(frames.back()), (json{{"event", "end"}}));
    // A file's address plays the file from its position.
    const CloudReply byFile = post("/v1/udms/device/cloudstorage/get_playback_url_byfile",
                                   {{"fileName", first["fileName"]}, {"startPos", 1795}});
    ASSERT_EQ(byFile.code(), 1000) << byFile.body;
    const auto fileFrames = framesOf(client.send("GET", byFile.data()["url"].get<std::string>() + "&mode=download").body);
    ASSERT_FALSE(fileFrames.empty());
    // Starting at 1795 in a half-hour file of 1800 s leaves five seconds, or 125 pictures.
    // `startPos` is thus counted in seconds from the file's start.
    EXPECT_EQ(DeviceClient::controlObject(fileFrames.front())["download"]["frames"], 5 * 25);

    // Refused: an altered secret, no secret, another method; a file the cloud does not hold; a malformed time.
    std::string altered = url;
    // Changes the last character to one that surely differs, so the address keeps its form and
    // length and only the secret no longer fits.
    altered.back() = altered.back() == 'a' ? 'b' : 'a';
    EXPECT_EQ(client.send("GET", altered).status, 403);
    EXPECT_EQ(client.send("GET", cloud().baseURL() + "/cloudrecord/play").status, 403);
    EXPECT_EQ(client.send("POST", url).status, 405);
    // A name the cloud does not hold gives 1002; a time that cannot be read gives 1001, as in the
    // next call.
    EXPECT_EQ(post("/v1/udms/device/cloudstorage/get_playback_url_byfile", {{"fileName", "../" + first["fileName"].get<std::string>()}}).code(), 1002);
    EXPECT_EQ(post("/v1/udms/device/cloudstorage/get_playback_url_bytime", {{"startTime", "2026-12-01"}, {"endTime", "20261201000000"}}).code(), 1001);
    // Expired: an address minted with no lifetime left.
    cloud().setRecordAddressLifetime(0);
    const CloudReply spent = post("/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                  {{"startTime", first["startTime"]}, {"endTime", first["endTime"]}});
    // Put back before any check of the reply: the service is shared by the suite, and a failed
    // `ASSERT` ahead of this line would leave later tests with addresses that expire at once.
    cloud().setRecordAddressLifetime(7200);
    ASSERT_EQ(spent.code(), 1000);
    EXPECT_EQ(client.send("GET", spent.data()["url"].get<std::string>() + "&mode=download").status, 403);
    // A channel without cloud storage is told so.
    const CloudReply none = client.call("POST", "/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                        {{"deviceSn", "NBV100000001"}, {"channelId", 0}, {"startTime", first["startTime"]},
                                         {"endTime", first["endTime"]}},
                                        token);
    EXPECT_EQ(none.code(), 3049);
    json frontDoor = span;
    frontDoor.update({{"deviceSn", "NBV100000001"}, {"channelId", 0}});
    const CloudReply noCopies = client.call("POST", "/v1/udms/device/cloudstorage/get_record_list", frontDoor, token);
    ASSERT_EQ(noCopies.code(), 1000);
    // Listing a channel without cloud storage is no error but an empty list; only asking for an
    // address on it gives 3049.
    EXPECT_TRUE(noCopies.data()["items"].empty());
    EXPECT_EQ(noCopies.data()["total"], 0);

    // Bound to its account: a receiver's address plays while the share grants cloud recordings, and no longer.
    // The share is offered to the viewer's phone and accepted.
    const std::string receiver = "cloudviewer@example.test", receiverPhone = "13900004343";
    cloud().setPhoneAccount(receiver, "Viewer-Pass-1", receiverPhone);
    const json rights = {{"view", true}, {"voice", false}, {"localRecord", false},
                         {"ptz", false}, {"cloudRecord", true}, {"alarmMsg", false}};
    const CloudReply shared = client.call("POST", "/v1/udms/device/share/add",
                                          {{"deviceSn", "NBV300000003"}, {"account", receiverPhone}, {"permission", rights}},
                                          token);
    ASSERT_EQ(shared.code(), 1000) << shared.body;
    const std::string viewer = client.signIn(receiver, "Viewer-Pass-1");
    // The owner's offer alone opens nothing. The receiver has to accept it under a session of
    // their own, before the address is asked for below.
    ASSERT_EQ(client.call("POST", "/v1/udms/device/share/updateShareStatus",
                          {{"shareNumber", shared.data()["shareNumber"]}, {"shareStatus", "ACCEPT"}}, viewer)
                  .code(),
              1000);
    json asked = garden;
    asked.update({{"startTime", first["startTime"]}, {"endTime", first["endTime"]}});
    const CloudReply theirs = client.call("POST", "/v1/udms/device/cloudstorage/get_playback_url_bytime", asked, viewer);
    ASSERT_EQ(theirs.code(), 1000) << theirs.body;
    // `start` moves the playback to the file's listed end, so the test need not download the whole
    // file to learn that the address is accepted.
    const std::string theirURL = theirs.data()["url"].get<std::string>() + "&mode=download&start=" +
                                 std::to_string(int64_t(deviceMomentOfCompact(first["endTime"])));
    EXPECT_EQ(client.send("GET", theirURL).status, 200);
    json withdrawn = rights;
    withdrawn["cloudRecord"] = false;
    ASSERT_EQ(client.call("POST", "/v1/udms/device/share/updatePermission",
                          {{"shareNumber", shared.data()["shareNumber"]}, {"permission", withdrawn}}, token).code(),
              1000);
    // The very address that played a moment ago is refused once the right is withdrawn. The right
    // is thus checked when the address is opened and not only when it is minted.
    EXPECT_EQ(client.send("GET", theirURL).status, 403);
}


// A raised alarm's clip runs from 5 s before it to its end: the card's file grows to the end under the name it
// was listed by, the cloud's copy plays all of it, and the channel's schedule goes on after it without a gap.
// The service records in real time, so the test waits (bounded) for a two-second alarm to end.
TEST_F(LocalCloudPlaybackTest, ARaisedAlarmsClipLastsFromFiveSecondsBeforeItToItsEnd) {
    CloudClient client(cloud());
    const std::string token = client.signIn(cloud().demoAccount(), cloud().demoPassword());
    ASSERT_FALSE(token.empty());
    const std::string garden = "NBV300000003";  // cloud storage in use on channel 0
    const std::string recorder = addDevice("REDERIRE1");
    const PlistValue cloudAlarm = cloud().raiseAlarm({garden, 0, "MOTION_DETECTION", {}, 2});
    const PlistValue cardAlarm = cloud().raiseAlarm({recorder, 0, "MOTION_DETECTION", {}, 2, "device"});
    const std::string uuid = cloudAlarm["alarmUuid"].stringValue();
    ASSERT_FALSE(uuid.empty());
    ASSERT_FALSE(cardAlarm["alarmUuid"].stringValue().empty());
    const CloudReply info = client.call("POST", "/v1/uac/alarm_msg/get_alarm_info", {{"alarmUuid", uuid}}, token);
    ASSERT_EQ(info.code(), 1000) << info.body;
    // Keeps only the digits, so a time written with separators and a compact one read alike:
    // "2026-01-02 03:04:05" becomes "20260102030405".
    const auto moment = [](const std::string& text) {
        std::string digits;
        for (const char c : text)
            if (c >= '0' && c <= '9') digits += c;
        return deviceMomentOfCompact(digits);
    };
    // The alarm's time comes from the service, not from the test's clock, because the exact
    // comparisons below would fail if the two readings fell in different seconds.
    const int64_t at = moment(info.data()["alarmTime"]);
    ASSERT_GT(at, 0) << info.body;
    // The recorder's clip as listed while the alarm lasts.
    const int64_t cardAt = now();
    // This second lies inside the five seconds the clip holds from before the alarm, so it belongs
    // to the clip even when `cardAt` was read slightly after the alarm was raised.
    const json early = records(recorder, cardAt - 4, cardAt - 3);
    ASSERT_EQ(early.size(), 1u) << early.dump();
    EXPECT_EQ(early[0]["type"], "alarm");
    const std::string cardPath = early[0]["file_path"];

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Counts from the later of the two moments. The alarms last two seconds, so four leave the
    // clips finished and the schedule's next file begun. The steady clock bounds the wait in case
    // the wall clock is set back.
    while (now() < std::max(at, cardAt) + 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GE(now(), std::max(at, cardAt) + 4);

    // The card: the alarm's file from 5 s before to its end (the service writes a file's last second), then
    // the schedule's file from there on.
    const CloudReply listed = client.call("POST", "/v1/udms/device/media/get_record_list",
                                          {{"deviceSn", garden}, {"channelId", 0}, {"startTime", LocalCloud::compactLocalTime(at - 5)},
                                           {"endTime", LocalCloud::compactLocalTime(now())}, {"pageStart", 1}, {"pageSize", 20}},
                                          token);
    ASSERT_EQ(listed.code(), 1000) << listed.body;
    const json& items = listed.data()["items"];
    ASSERT_GE(items.size(), 2u) << listed.body;
    EXPECT_EQ(items[0]["recordType"], "alarm") << listed.body;
    EXPECT_EQ(deviceMomentOfCompact(items[0]["startTime"]), at - 5);
    // The clip covers seven seconds, from `at - 5` up to but not including `at + 2`. A listed end
    // is the last second included, hence `at + 1`, and the next file begins one second later.
    EXPECT_EQ(deviceMomentOfCompact(items[0]["endTime"]), at + 1);
    EXPECT_EQ(deviceMomentOfCompact(items[1]["startTime"]), at + 2) << "no gap after the alarm";

    // The cloud: the clip's address plays the seven seconds whole.
    const CloudReply minted = client.call("POST", "/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid",
                                          {{"deviceSn", garden}, {"channelId", 0}, {"alarmUuid", uuid}}, token);
    ASSERT_EQ(minted.code(), 1000) << minted.body;
    // Here the end is given as the moment the clip stops, `at + 2`, and not as its last second as
    // in the card's list.
    EXPECT_EQ(moment(minted.data()["stopTime"]), at + 2);
    const CloudReply body = client.send("GET", minted.data()["url"].get<std::string>() + "&mode=download");
    ASSERT_EQ(body.status, 200);
    size_t pictures = 0;
    for (const auto& frame : framesOf(body.body)) pictures += frame.kind == StreamFrameKind::Video;
    // Five seconds before the alarm and the two it lasted, at 25 pictures each: 175.
    EXPECT_EQ(pictures, 7u * 25u);

    // The recorder's file kept the name it was listed by while it grew, and plays under it.
    const json later = records(recorder, cardAt - 4, cardAt - 3);
    ASSERT_EQ(later.size(), 1u);
    // The file was listed while still growing. If its path depended on its end, one taken from the
    // earlier list would no longer open it.
    EXPECT_EQ(later[0]["file_path"], cardPath);
    EXPECT_GT(deviceMoment(later[0]["end_time"]), cardAt) << "the clip lasts to the alarm's end";
    int result = -1;
    ask(recorder, "file", {{"path", cardPath}}, &result);
    EXPECT_EQ(result, 0);
}

}  // namespace
