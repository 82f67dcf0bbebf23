// The simulated devices' stream port of the local cloud service, through a raw TCP client and the stream
// parser: the handshake's answers, the video it streams, its scripted faults and bad clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/DeviceClient.h"
#include "tools/localcloud/devices/H264TestDecoder.h"

using nlohmann::json;
using Cloud = NimbravaTest::LocalCloud;
using ::DeviceStream::StreamFrame;
using ::DeviceStream::StreamFrameKind;
using ::DeviceStream::StreamKind;
using NimbravaTest::DeviceClient;
using NimbravaTest::dataFrame;

namespace {

class LocalCloudDeviceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { _shared = new Cloud(); }
    static void TearDownTestSuite() {
        delete _shared;
        _shared = nullptr;
    }
    static Cloud& cloud() { return *_shared; }

    // A fresh device of its own per test, so faults and connection counts never leak between tests.
    std::string addDevice(int channels = 1) {
        const std::string serial = std::string("SIM") + testing::UnitTest::GetInstance()->current_test_info()->name();
        NimbravaTest::SimulatedDevice device;
        device.serial = serial.substr(0, 60);
        device.password = kPassword;
        device.name = "Test device";
        device.deviceType = channels > 1 ? "NVR" : "IPC";
        device.channels = channels;
        cloud().addDevice(device);
        cloud().setDeviceFaults(device.serial, {});
        return device.serial;
    }

    static constexpr const char* kPassword = "pa\"ss\\word/1";
    static Cloud* _shared;
};

Cloud* LocalCloudDeviceTest::_shared = nullptr;

TEST_F(LocalCloudDeviceTest, TheDemoDevicesStreamWithTheirPasswordsFromTheSettings) {
    const auto serials = cloud().demoDeviceSerials();
    ASSERT_EQ(serials, (std::vector<std::string>{"NBV100000001", "NBV200000002", "NBV300000003", "NBVD0000000D"}));
    for (const auto& serial : serials) {
        const std::string password = cloud().demoDevicePassword(serial);
        EXPECT_GE(password.size(), 16u);
        DeviceClient client(cloud().devicePort());
        client.hello(serial);
        client.auth("admin", password);
        EXPECT_EQ(client.result(), 0) << serial;
        const auto video = client.next();
        ASSERT_TRUE(video) << serial;
        EXPECT_EQ(video->kind, StreamFrameKind::Video);
    }
    EXPECT_NE(cloud().demoDevicePassword(serials[0]), cloud().demoDevicePassword(serials[1]));
    EXPECT_NE(cloud().demoDevicePassword(serials[1]), cloud().demoDevicePassword(serials[2]));
    // The first-generation camera also answers at its mapped address; the NVR has four channels.
    DeviceClient mapped(cloud().devicePort());
    mapped.helloWith({{"ip", "10.10.0.1"}, {"channel", 1}, {"stream", "sub"}});
    mapped.auth("admin", cloud().demoDevicePassword("NBV100000001"));
    EXPECT_EQ(mapped.result(), 0);
    DeviceClient fourth(cloud().devicePort());
    fourth.hello("NBV200000002", 4);
    fourth.auth("admin", cloud().demoDevicePassword("NBV200000002"));
    EXPECT_EQ(fourth.result(), 0);
}

// The first video frames decode to the stream's size, keyframe first, with the channel and stream in the header.
TEST_F(LocalCloudDeviceTest, StreamsTheChannelAtTheStreamsSizeKeyframeFirst) {
    const std::string serial = addDevice(4);
    struct Case {
        int channel;
        std::string stream;
        StreamKind kind;
        int width, height;
    };
    for (const Case& item : {Case{3, "sub", StreamKind::Sub, 640, 360}, Case{1, "main", StreamKind::Main, 1280, 720}}) {
        DeviceClient client(cloud().devicePort());
        client.hello(serial, item.channel, item.stream);
        client.auth("admin", kPassword);
        ASSERT_EQ(client.result(), 0);
        LocalCloudTest::Decoder decoder;
        std::vector<::LocalCloud::TestPictureFrame> pictures;
        for (int i = 0; i < 3; ++i) {
            const auto frame = client.next();
            ASSERT_TRUE(frame);
            ASSERT_EQ(frame->kind, StreamFrameKind::Video);
            EXPECT_EQ(frame->channel, item.channel);
            EXPECT_EQ(frame->stream, item.kind);
            EXPECT_EQ(frame->isKeyframe(), i == 0);
            for (auto& picture : decoder.decode(frame->payload)) pictures.push_back(std::move(picture));
        }
        ASSERT_FALSE(pictures.empty());
        EXPECT_EQ(pictures[0].width, item.width);
        EXPECT_EQ(pictures[0].height, item.height);
    }
}

// Pan-tilt words turn the simulated head: the scene shifts right a step for each start to the left, and a stop
// changes nothing.
TEST_F(LocalCloudDeviceTest, PanTiltWordsShiftThePicture) {
    const std::string serial = addDevice(1);
    DeviceClient client(cloud().devicePort());
    client.hello(serial, 1, "sub");
    client.auth("admin", kPassword);
    ASSERT_EQ(client.result(), 0);
    LocalCloudTest::Decoder decoder;
    // The blue of a point just right of the first band's edge (x 91 of 640): yellow, nearly none, at home.
    auto blueAt = [&](int frames) {
        int blue = -1;
        for (int i = 0; i < frames; ++i) {
            const auto frame = client.next();
            if (!frame) return -1;
            if (frame->kind != StreamFrameKind::Video) continue;
            for (auto& picture : decoder.decode(frame->payload))
                blue = picture.pixels[size_t(240) * picture.stride + 111 * 4];
        }
        return blue;
    };
    EXPECT_LT(blueAt(3), 60);
    StreamFrame turn;
    turn.kind = StreamFrameKind::Data;
    turn.channel = 1;
    turn.dataType = 96;
    std::vector<uint8_t> bytes;
    for (uint8_t command : {3, 23, 3, 23}) {  // left twice, each stopped
        turn.payload = {command, 0, 0, 120};
        const auto frame = ::DeviceStream::encodeStreamFrame(turn);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    client.sendBytes(bytes);
    // Within a quarter second the scene has moved 40 pixels right: the grey band covers the point.
    EXPECT_GT(blueAt(20), 150);
}

// The handshake's failures: each answers its code and closes the connection.
TEST_F(LocalCloudDeviceTest, RefusalsAnswerTheirCodeAndClose) {
    const std::string serial = addDevice(2);
    struct Case {
        const char* name;
        std::string serial, user, password;
        int channel;
        std::string stream;
        int result;
    };
    const Case cases[] = {
        {"wrong password", serial, "admin", "pa\"ss\\word/2", 1, "sub", 11},
        {"wrong user", serial, "guest", kPassword, 1, "sub", 11},
        {"unknown serial", "NOSUCHDEVICE", "admin", kPassword, 1, "sub", 2},
        {"channel past the count", serial, "admin", kPassword, 3, "sub", 4},
        {"channel zero", serial, "admin", kPassword, 0, "sub", 4},
        {"unknown stream", serial, "admin", kPassword, 1, "third", 4},
    };
    for (const Case& item : cases) {
        DeviceClient client(cloud().devicePort());
        client.hello(item.serial, item.channel, item.stream);
        client.auth(item.user, item.password);
        EXPECT_EQ(client.result(), item.result) << item.name;
        EXPECT_TRUE(client.closes()) << item.name;
    }
}

TEST_F(LocalCloudDeviceTest, TheStoreRefusesValuesOutOfTheirRange) {
    struct Case {
        const char* name;
        std::function<void(NimbravaTest::SimulatedDevice&)> change;
    };
    const Case cases[] = {
        {"no channel", [](auto& d) { d.channels = 0; }},
        {"17 channels", [](auto& d) { d.channels = 17; }},
        {"unknown type", [](auto& d) { d.deviceType = "CAMERA"; }},
        {"unknown access protocol", [](auto& d) { d.accessProtocol = "REDERIRE3"; }},
        {"empty password", [](auto& d) { d.password.clear(); }},
        {"no such account", [](auto& d) { d.account = "nobody@nimbrava.local"; }},
        {"ip not an address", [](auto& d) { d.ip = "10.10.0"; }},
        {"ip a host name", [](auto& d) { d.ip = "localhost"; }},
        {"ip of another device", [](auto& d) { d.ip = "10.10.0.1"; }},
    };
    for (const Case& item : cases) {
        NimbravaTest::SimulatedDevice device;
        device.serial = "SIMREFUSED";
        device.password = kPassword;
        item.change(device);
        EXPECT_THROW(cloud().addDevice(device), std::runtime_error) << item.name;
    }
    DeviceClient client(cloud().devicePort());
    client.hello("SIMREFUSED");
    client.auth("admin", kPassword);
    EXPECT_EQ(client.result(), 2);
}

// Device passwords are stored salted and hashed, never as they were given.
TEST_F(LocalCloudDeviceTest, PasswordsAreNotStoredInTheClear) {
    const std::string serial = addDevice();
    const std::string unique = "Unique-Pass-4f2a9c";
    NimbravaTest::SimulatedDevice device;
    device.serial = serial;
    device.password = unique;
    cloud().addDevice(device);
    DeviceClient client(cloud().devicePort());
    client.hello(serial);
    client.auth("admin", unique);
    EXPECT_EQ(client.result(), 0);
    for (const char* file : {"/cloud.sqlite", "/cloud.sqlite-wal"}) {
        const std::string bytes = NimbravaTest::readFile(cloud().home() + file);
        EXPECT_EQ(bytes.find(unique), std::string::npos) << file;
    }
}

TEST_F(LocalCloudDeviceTest, AStoredOfflineDeviceAnswersOffline) {
    NimbravaTest::SimulatedDevice device;
    device.serial = "SIMSTOREDOFFLINE";
    device.password = kPassword;
    device.online = false;
    cloud().addDevice(device);
    DeviceClient client(cloud().devicePort());
    client.hello(device.serial);
    client.auth("admin", kPassword);
    EXPECT_EQ(client.result(), 2);
}

TEST_F(LocalCloudDeviceTest, ScriptedFaults) {
    const std::string serial = addDevice();
    const auto connect = [&serial] {
        DeviceClient client(cloud().devicePort());
        client.hello(serial);
        client.auth("admin", kPassword);
        return client.result();
    };
    cloud().setDeviceFaults(serial, {.offline = true});
    EXPECT_EQ(connect(), 2);
    cloud().setDeviceFaults(serial, {.wrongPassword = true});
    EXPECT_EQ(connect(), 11);
    cloud().setDeviceFaults(serial, {.refuseAfter = 2});
    EXPECT_EQ(connect(), 0);
    EXPECT_EQ(connect(), 0);
    EXPECT_EQ(connect(), 3);
    // Faults set anew start the count again; no faults, no refusals.
    cloud().setDeviceFaults(serial, {});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(connect(), 0);
}

// A device ends a stream politely with the "end" event before it closes; a dropped stream just closes.
TEST_F(LocalCloudDeviceTest, EndsOrDropsAStreamAfterTheScriptedFrames) {
    const std::string serial = addDevice();
    struct Case {
        const char* name;
        NimbravaTest::DeviceFaults faults;
        int videos;
        bool ends;
    };
    const Case cases[] = {
        {"drop after 5", {.dropAfterFrames = 5}, 5, false},
        {"end after 5", {.endAfterFrames = 5}, 5, true},
        {"end at once", {.endAfterFrames = 0}, 0, true},
        {"end before the drop", {.dropAfterFrames = 9, .endAfterFrames = 3}, 3, true},
        {"drop before the end", {.dropAfterFrames = 2, .endAfterFrames = 6}, 2, false},
    };
    for (const Case& item : cases) {
        cloud().setDeviceFaults(serial, item.faults);
        DeviceClient client(cloud().devicePort());
        client.hello(serial);
        client.auth("admin", kPassword);
        ASSERT_EQ(client.result(), 0) << item.name;
        int videos = 0, ends = 0;
        bool videoAfterEnd = false;
        while (auto frame = client.next()) {
            if (frame->kind == StreamFrameKind::Video) {
                ++videos;
                videoAfterEnd = videoAfterEnd || ends > 0;
            }
            const json control = DeviceClient::controlObject(*frame);
            if (control.is_object() && control.value("event", "") == "end") ++ends;
        }
        EXPECT_FALSE(client.timedOut) << item.name;
        EXPECT_EQ(videos, item.videos) << item.name;
        EXPECT_EQ(ends, item.ends ? 1 : 0) << item.name;
        EXPECT_FALSE(videoAfterEnd) << item.name;
    }
}

// A device scripted to time out reads the handshake and then neither answers nor closes; the client gives up.
TEST_F(LocalCloudDeviceTest, ATimingOutDeviceNeverAnswers) {
    const std::string serial = addDevice();
    cloud().setDeviceFaults(serial, {.timeout = true});
    {
        DeviceClient client(cloud().devicePort());
        client.hello(serial);
        client.auth("admin", kPassword);
        EXPECT_FALSE(client.next(1500));
        EXPECT_TRUE(client.timedOut);
        EXPECT_EQ(client.received, 0u);
    }
    // Even a wrong password gets no answer: the device says nothing at all.
    {
        DeviceClient client(cloud().devicePort());
        client.hello(serial);
        client.auth("admin", "wrong");
        EXPECT_FALSE(client.next(500));
        EXPECT_TRUE(client.timedOut);
    }
    cloud().setDeviceFaults(serial, {});
    DeviceClient after(cloud().devicePort());
    after.hello(serial);
    after.auth("admin", kPassword);
    EXPECT_EQ(after.result(), 0);
}

// A slow device answers the handshake at once, then writes no more than its rate: video arrives, late.
TEST_F(LocalCloudDeviceTest, ASlowDeviceWritesNoFasterThanItsRate) {
    const std::string serial = addDevice();
    constexpr int kRate = 2000;
    cloud().setDeviceFaults(serial, {.slowBytesPerSecond = kRate});
    DeviceClient client(cloud().devicePort());
    client.hello(serial);
    client.auth("admin", kPassword);
    ASSERT_EQ(client.result(), 0);
    const auto start = std::chrono::steady_clock::now();
    const size_t bytes = client.readFor(std::chrono::milliseconds(1500));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // At most the rate over the time read and one bucket (a twenty-fifth of a second's worth) besides.
    EXPECT_LE(double(bytes), kRate * seconds + kRate / 25.0 + 1);
    EXPECT_GT(bytes, size_t(kRate / 4));

    // A pace of nothing is no pace: refused.
    EXPECT_THROW(cloud().setDeviceFaults(serial, {.slowBytesPerSecond = 0}), std::runtime_error);

    // Unpaced, the same second and a half brings far more.
    cloud().setDeviceFaults(serial, {});
    DeviceClient fast(cloud().devicePort());
    fast.hello(serial);
    fast.auth("admin", kPassword);
    ASSERT_EQ(fast.result(), 0);
    EXPECT_GT(fast.readFor(std::chrono::milliseconds(1500)), bytes * 2);
}

// Each channel of a device is online or offline on its own: an offline one answers 5 once the login is right.
TEST_F(LocalCloudDeviceTest, AnOfflineChannelAnswersFive) {
    const std::string serial = addDevice(4);
    const auto connect = [&serial](int channel, const std::string& password = kPassword) {
        DeviceClient client(cloud().devicePort());
        client.hello(serial, channel);
        client.auth("admin", password);
        const int result = client.result();
        if (result != 0) {
            EXPECT_TRUE(client.closes()) << "channel " << channel;
        }
        return result;
    };
    cloud().setChannelOnline(serial, 2, false);
    EXPECT_EQ(connect(2), 5);
    EXPECT_EQ(connect(2, "wrong"), 11);
    EXPECT_EQ(connect(1), 0);
    EXPECT_EQ(connect(3), 0);
    // An offline channel of an offline device: the device's state comes first.
    cloud().setDeviceFaults(serial, {.offline = true});
    EXPECT_EQ(connect(2), 2);
    // A refused connection count is not spent on an offline channel.
    cloud().setDeviceFaults(serial, {.refuseAfter = 1});
    EXPECT_EQ(connect(2), 5);
    EXPECT_EQ(connect(1), 0);
    EXPECT_EQ(connect(1), 3);
    cloud().setDeviceFaults(serial, {});
    cloud().setChannelOnline(serial, 2, true);
    EXPECT_EQ(connect(2), 0);

    // Storing the device again brings every channel back.
    cloud().setChannelOnline(serial, 4, false);
    EXPECT_EQ(connect(4), 5);
    addDevice(4);
    EXPECT_EQ(connect(4), 0);

    EXPECT_THROW(cloud().setChannelOnline(serial, 5, false), std::runtime_error);
    EXPECT_THROW(cloud().setChannelOnline(serial, 0, false), std::runtime_error);
    EXPECT_THROW(cloud().setChannelOnline("SIMNOSUCHDEVICE", 1, false), std::runtime_error);
}

// A hello without a serial names the address the client reached; the device answering there takes it.
TEST_F(LocalCloudDeviceTest, AHelloWithoutSerialFindsTheDeviceByItsAddress) {
    const std::string serial = addDevice(2);
    NimbravaTest::SimulatedDevice mapped;
    mapped.serial = serial;
    mapped.password = kPassword;
    mapped.channels = 2;
    mapped.deviceType = "NVR";
    mapped.ip = "10.10.7.2";
    cloud().addDevice(mapped);
    struct Case {
        const char* name;
        json hello;
        std::string password;
        int result;
    };
    const Case cases[] = {
        {"empty serial", {{"sn", ""}, {"ip", "10.10.7.2"}, {"channel", 2}, {"stream", "sub"}}, kPassword, 0},
        {"no serial", {{"ip", "10.10.7.2"}, {"channel", 1}, {"stream", "main"}}, kPassword, 0},
        {"the serial wins over the address",
         {{"sn", serial}, {"ip", "10.10.0.1"}, {"channel", 1}, {"stream", "sub"}}, kPassword, 0},
        {"a serial of another device at the address",
         {{"sn", "NBV100000001"}, {"ip", "10.10.7.2"}, {"channel", 1}, {"stream", "sub"}}, kPassword, 11},
        {"the address's own checks", {{"ip", "10.10.7.2"}, {"channel", 3}, {"stream", "sub"}}, kPassword, 4},
        {"wrong password at the address", {{"ip", "10.10.7.2"}, {"channel", 1}, {"stream", "sub"}}, "wrong", 11},
        {"nobody at the address", {{"ip", "10.10.7.3"}, {"channel", 1}, {"stream", "sub"}}, kPassword, 2},
        {"neither serial nor address", {{"channel", 1}, {"stream", "sub"}}, kPassword, 2},
        {"an address that is not a text", {{"ip", 10}, {"channel", 1}, {"stream", "sub"}}, kPassword, 4},
    };
    for (const Case& item : cases) {
        DeviceClient client(cloud().devicePort());
        client.helloWith(item.hello);
        client.auth("admin", item.password);
        EXPECT_EQ(client.result(), item.result) << item.name;
        if (item.result == 0) {
            const auto video = client.next();
            ASSERT_TRUE(video) << item.name;
            EXPECT_EQ(video->kind, StreamFrameKind::Video) << item.name;
            EXPECT_EQ(video->channel, item.hello["channel"].get<int>()) << item.name;
        }
    }
    // The address goes with the device: stored without it, it answers there no more.
    addDevice(2);
    DeviceClient client(cloud().devicePort());
    client.helloWith({{"ip", "10.10.7.2"}, {"channel", 1}, {"stream", "sub"}});
    client.auth("admin", kPassword);
    EXPECT_EQ(client.result(), 2);
}

// Data frames after the handshake: one answer each, in order, on the connection's channel, while video goes on.
TEST_F(LocalCloudDeviceTest, TheDataChannelAnswersEveryPacketInOrder) {
    const std::string serial = addDevice(4);
    DeviceClient client(cloud().devicePort());
    client.hello(serial, 3);
    client.auth("admin", kPassword);
    ASSERT_EQ(client.result(), 0);
    const std::vector<uint8_t> basic = {0x05, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    std::vector<uint8_t> sdCard(20, 0);
    sdCard[0] = 0x66;
    sdCard[4] = 0x01;
    // Three packets in one write, and a talk frame the device plays back as its own audio, in its place.
    std::vector<uint8_t> bytes;
    for (const auto& frame : {dataFrame(basic), dataFrame(sdCard), dataFrame({0x01, 0x02}),
                              ::DeviceStream::encodeStreamFrame({StreamFrameKind::Talk, 3, StreamKind::Sub, 0, 0, {9}}),
                              dataFrame(basic)})
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    client.sendBytes(bytes);
    std::vector<json> answers;
    int videosAfter = 0;
    std::optional<size_t> echoAfter;
    for (int i = 0; i < 200 && videosAfter < 3; ++i) {
        const auto frame = client.next();
        ASSERT_TRUE(frame);
        if (frame->kind == StreamFrameKind::Talk) {
            EXPECT_EQ(frame->channel, 3);
            EXPECT_EQ(frame->payload, std::vector<uint8_t>{9});
            EXPECT_FALSE(echoAfter);
            echoAfter = answers.size();
        } else if (frame->kind == StreamFrameKind::Data) {
            EXPECT_EQ(frame->channel, 3);
            EXPECT_EQ(frame->stream, StreamKind::Sub);
            answers.push_back(json::parse(frame->payload.begin(), frame->payload.end(), nullptr, false));
        } else {
            EXPECT_EQ(frame->kind, StreamFrameKind::Video);
            if (answers.size() == 4) ++videosAfter;
        }
    }
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(echoAfter, std::optional<size_t>(3));
    EXPECT_EQ(answers[0]["packet_type"], 5);
    EXPECT_EQ(answers[0]["packet_id"], 2);
    const std::string text = answers[0]["msg"];
    EXPECT_NE(text.find("SerialNumber=" + serial + ";"), std::string::npos) << text;
    EXPECT_NE(text.find("ChannelCount=4;"), std::string::npos) << text;
    EXPECT_NE(text.find("ChannelNumber=3;"), std::string::npos) << text;
    EXPECT_NE(text.find("ChannelName=Channel 3;"), std::string::npos) << text;
    EXPECT_EQ(answers[1]["packet_count"], 3);
    EXPECT_EQ(answers[1]["extend_type"], 1);
    EXPECT_NE(answers[1]["msg"].get<std::string>().find("nStorage=1;"), std::string::npos);
    EXPECT_EQ(answers[2]["error"], "malformed");
    EXPECT_EQ(answers[3], answers[0]);
    EXPECT_EQ(videosAfter, 3);
}

// A client sending many packets at once gets every answer; one sending a frame past the limit, or bad bytes,
// loses its connection, and the device serves the next.
TEST_F(LocalCloudDeviceTest, TheDataChannelHoldsUpToFloodsAndBadFrames) {
    const std::string serial = addDevice();
    {
        DeviceClient client(cloud().devicePort());
        client.hello(serial);
        client.auth("admin", kPassword);
        ASSERT_EQ(client.result(), 0);
        std::vector<uint8_t> bytes;
        const auto one = dataFrame({0x05, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
        for (int i = 0; i < 500; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
        client.sendBytes(bytes);
        int answers = 0;
        for (int i = 0; i < 5000 && answers < 500; ++i) {
            const auto frame = client.next();
            ASSERT_TRUE(frame);
            answers += frame->kind == StreamFrameKind::Data;
        }
        EXPECT_EQ(answers, 500);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a data frame past the limit", dataFrame(std::vector<uint8_t>(300 * 1024, 0x66))},
        {"a bad header after the handshake", std::vector<uint8_t>(24, 0x00)},
    };
    for (const Case& item : cases) {
        DeviceClient client(cloud().devicePort());
        client.hello(serial);
        client.auth("admin", kPassword);
        ASSERT_EQ(client.result(), 0) << item.name;
        client.sendBytes(item.bytes);
        bool answered = false;
        while (auto frame = client.next()) answered = answered || frame->kind == StreamFrameKind::Data;
        EXPECT_FALSE(client.timedOut) << item.name;
        EXPECT_FALSE(answered) << item.name;
    }
    DeviceClient after(cloud().devicePort());
    after.hello(serial);
    after.auth("admin", kPassword);
    EXPECT_EQ(after.result(), 0);
}

TEST_F(LocalCloudDeviceTest, SeveralConnectionsStreamAtOnce) {
    const std::string serial = addDevice(4);
    std::vector<std::unique_ptr<DeviceClient>> clients;
    for (int channel = 1; channel <= 4; ++channel) {
        clients.push_back(std::make_unique<DeviceClient>(cloud().devicePort()));
        clients.back()->hello(serial, channel);
        clients.back()->auth("admin", kPassword);
    }
    for (auto& client : clients) ASSERT_EQ(client->result(), 0);
    for (int round = 0; round < 5; ++round) {
        for (size_t i = 0; i < clients.size(); ++i) {
            const auto frame = clients[i]->next();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->kind, StreamFrameKind::Video);
            EXPECT_EQ(frame->channel, int(i) + 1);
        }
    }
}

// Bad clients lose their connection without an answer, and the device keeps serving the next one.
TEST_F(LocalCloudDeviceTest, MalformedClientFramesCloseTheConnectionWithoutHarm) {
    const std::string serial = addDevice();
    const auto hello = [&serial] {
        StreamFrame frame;
        frame.kind = StreamFrameKind::Hello;
        const std::string text = json{{"sn", serial}, {"channel", 1}, {"stream", "sub"}}.dump();
        frame.payload.assign(text.begin(), text.end());
        return ::DeviceStream::encodeStreamFrame(frame);
    };
    struct Case {
        const char* name;
        std::function<void(DeviceClient&)> send;
        int result;  // -1: closed without an answer
    };
    const Case cases[] = {
        {"bad magic", [](DeviceClient& c) { c.sendBytes(std::vector<uint8_t>(24, 0x41)); }, -1},
        {"auth before hello", [](DeviceClient& c) { c.auth("admin", kPassword); c.auth("admin", kPassword); }, -1},
        {"video instead of auth",
         [&](DeviceClient& c) { c.sendBytes(hello()); c.sendFrame(StreamFrameKind::Video, "x"); }, -1},
        {"a data packet instead of auth",
         [&](DeviceClient& c) {
             c.sendBytes(hello());
             c.sendFrame(StreamFrameKind::Data, std::string("\x05\x40\0\0\x01\0\0\0", 8));
         },
         -1},
        {"payload over the handshake's limit",
         [&](DeviceClient& c) { c.sendBytes(hello()); c.sendFrame(StreamFrameKind::Auth, std::string(5000, 'a')); }, -1},
        {"hello that is not JSON",
         [](DeviceClient& c) { c.sendFrame(StreamFrameKind::Hello, "{\"sn\":"); c.auth("admin", kPassword); }, 4},
        {"channel as a text",
         [&serial](DeviceClient& c) {
             c.sendFrame(StreamFrameKind::Hello, json{{"sn", serial}, {"channel", "1"}, {"stream", "sub"}}.dump());
             c.auth("admin", kPassword);
         },
         4},
        {"garbage after a good handshake",
         [&](DeviceClient& c) {
             c.sendBytes(hello());
             c.auth("admin", kPassword);
             EXPECT_EQ(c.result(), 0);
             c.sendBytes(std::vector<uint8_t>(24, 0xFF));
         },
         -1},
    };
    for (const Case& item : cases) {
        DeviceClient client(cloud().devicePort());
        item.send(client);
        if (item.result >= 0) {
            EXPECT_EQ(client.result(), item.result) << item.name;
        }
        EXPECT_TRUE(client.closes()) << item.name;
    }
    DeviceClient after(cloud().devicePort());
    after.hello(serial);
    after.auth("admin", kPassword);
    EXPECT_EQ(after.result(), 0);
}

// A settings file from before the devices still starts (without demo devices); a bad device member stops the start.
TEST(LocalCloudDeviceSettingsTest, OlderFilesStartAndBadDeviceMembersRefuseTo) {
    const std::string base = NimbravaTest::makeTemporaryDirectory("nimbrava-localcloud-");
    const std::string older = R"({"port": 47443, "demoAccount": "demo@nimbrava.local",
                                  "demoPassword": "Older-Demo-Pass-123"})";
    struct Case {
        const char* name;
        std::string settings;
        bool starts;
    };
    const Case cases[] = {
        {"from before the devices", older, true},
        {"device port out of range", R"({"demoPassword": "Older-Demo-Pass-123", "devicePort": 70000})", false},
        {"passwords not an object", R"({"demoPassword": "Older-Demo-Pass-123", "demoDevicePasswords": "x"})", false},
        {"a short device password",
         R"({"demoPassword": "Older-Demo-Pass-123", "demoDevicePasswords": {"NBV100000001": "short"}})", false},
    };
    int number = 0;
    for (const Case& item : cases) {
        const std::string home = base + "/cloud" + std::to_string(++number);
        std::filesystem::create_directories(home);
        NimbravaTest::writeFile(home + "/settings.json", item.settings);
        if (!item.starts) {
            EXPECT_THROW(Cloud(true, home), std::runtime_error) << item.name;
            continue;
        }
        Cloud cloud(true, home);
        EXPECT_TRUE(cloud.demoDeviceSerials().empty());
        DeviceClient client(cloud.devicePort());
        client.hello("NBV100000001");
        client.auth("admin", "");
        EXPECT_EQ(client.result(), 2) << item.name;
    }
    std::filesystem::remove_all(base);
}

// A file made before the cloud camera gains its password (and keeps the others); devices it lists stream.
TEST(LocalCloudDeviceSettingsTest, MissingDemoDevicesAndListedDevicesAreAddedAtStart) {
    const std::string home = NimbravaTest::makeTemporaryDirectory("nimbrava-localcloud-");
    const json older = {
        {"demoPassword", "Older-Demo-Pass-123"},
        {"demoDevicePasswords", {{"NBV100000001", "Camera-Pass-0123456"}, {"NBV200000002", "Nvr-Pass-0123456789"}}},
        {"devices", json::array({{{"serial", "LISTED0001"}, {"password", "Listed-Pass-1"}, {"deviceType", "DVR"},
                                  {"accessProtocol", "ROROZEDA2"}, {"channels", 8}, {"ip", "192.168.8.20"}}})}};
    NimbravaTest::writeFile(home + "/settings.json", older.dump());
    {
        Cloud cloud(true, home);
        EXPECT_EQ(cloud.demoDeviceSerials(),
                  (std::vector<std::string>{"NBV100000001", "NBV200000002", "NBV300000003", "NBVD0000000D"}));
        EXPECT_EQ(cloud.demoDevicePassword("NBV100000001"), "Camera-Pass-0123456");
        EXPECT_GE(cloud.demoDevicePassword("NBV300000003").size(), 16u);
        DeviceClient camera(cloud.devicePort());
        camera.hello("NBV300000003");
        camera.auth("admin", cloud.demoDevicePassword("NBV300000003"));
        EXPECT_EQ(camera.result(), 0);
        DeviceClient listed(cloud.devicePort());
        listed.helloWith({{"ip", "192.168.8.20"}, {"channel", 8}, {"stream", "sub"}});
        listed.auth("admin", "Listed-Pass-1");
        EXPECT_EQ(listed.result(), 0);
    }
    // The file was rewritten once, whole: a second start finds the same password.
    const auto settings = json::parse(NimbravaTest::readFile(home + "/settings.json"));
    EXPECT_EQ(settings["demoDevicePasswords"].size(), 4u);
    EXPECT_EQ(settings["devices"][0]["serial"], "LISTED0001");
    Cloud again(true, home);
    EXPECT_EQ(again.demoDevicePassword("NBV300000003"), settings["demoDevicePasswords"]["NBV300000003"]);
    std::filesystem::remove_all(home);
}

// A second-generation camera listed with the hotspot address takes it from the demo camera: a hello without
// serial and a relay envelope without "sn" reach it there (its hardware facts without time-point playback),
// while the demo camera stays reachable by its serial.
TEST(LocalCloudDeviceSettingsTest, AListedHotspotCameraTakesTheHotspotAddress) {
    const std::string home = NimbravaTest::makeTemporaryDirectory("nimbrava-localcloud-");
    { Cloud first(true, home); }  // the demo camera holds 10.10.0.1 in the store
    auto file = json::parse(NimbravaTest::readFile(home + "/settings.json"));
    file["devices"] = json::array({{{"serial", "HOTSPOT0001"}, {"password", "Hotspot-Pass-1"}, {"name", "Hotspot camera"},
                                    {"accessProtocol", "ROROZEDA2"}, {"ip", "10.10.0.1"}}});
    NimbravaTest::writeFile(home + "/settings.json", file.dump());
    for (int start = 0; start < 2; ++start) {  // and keeps it at the next start
        SCOPED_TRACE(start);
        Cloud cloud(true, home);
        DeviceClient hotspot(cloud.devicePort());
        hotspot.helloWith({{"ip", "10.10.0.1"}, {"channel", 1}, {"stream", "sub"}});
        hotspot.auth("admin", "Hotspot-Pass-1");
        EXPECT_EQ(hotspot.result(), 0);
        DeviceClient demo(cloud.devicePort());
        demo.hello("NBV100000001");
        demo.auth("admin", cloud.demoDevicePassword("NBV100000001"));
        EXPECT_EQ(demo.result(), 0);
        NimbravaTest::CloudClient client(cloud);
        const json envelope = {{"ip", "10.10.0.1"}, {"port", 18320}, {"user", "admin"}, {"password", "Hotspot-Pass-1"},
                               {"protocol", "ROROZEDA2"},
                               {"data", json{{"method", "dev_get_hwinfo"}, {"param", json::object()}}.dump()}};
        // The hotspot address reaches the camera only from its own hotspot, which the relay address names.
        for (const char* elsewhere : {"/relay", "/relay?wifi=Home", "/relay?wifi=ZUD-A-OTHER0001"}) {
            SCOPED_TRACE(elsewhere);
            EXPECT_EQ(client.call("POST", elsewhere, envelope).code(), 3004);
        }
        const NimbravaTest::CloudReply relayed = client.call("POST", "/relay?wifi=ZUD-A-HOTSPOT0001", envelope);
        ASSERT_EQ(relayed.code(), 1000) << relayed.body;
        const json answer = json::parse(relayed.data().get<std::string>(), nullptr, false);
        EXPECT_EQ(answer["result"]["SerialNumber"], "HOTSPOT0001") << answer;
        EXPECT_FALSE(answer["result"].contains("bSupportTimePointPlay")) << answer;
    }
    std::filesystem::remove_all(home);
}

// "dev_get_hwinfo" tells time-point playback and timed snapshots as JSON booleans: the demo recorder both, a
// device without them in settings.json neither of the first, a listed device what the file says (at every
// start, over what was scripted), a scripted null leaves a member out.
TEST(LocalCloudDeviceSettingsTest, HardwareInfoTellsPlaybackFactsAsBooleans) {
    const std::string home = NimbravaTest::makeTemporaryDirectory("nimbrava-localcloud-");
    { Cloud first(true, home); }
    auto file = json::parse(NimbravaTest::readFile(home + "/settings.json"));
    file["devices"] = json::array({{{"serial", "LISTEDTP0001"}, {"password", "Listed-Pass-1"}, {"accessProtocol", "ROROZEDA2"},
                                    {"bSupportTimePointPlay", true}, {"bSnapTimingSupport", false}},
                                   {{"serial", "LISTEDTP0002"}, {"password", "Listed-Pass-2"}, {"accessProtocol", "ROROZEDA2"},
                                    {"bSupportTimePointPlay", false}}});
    NimbravaTest::writeFile(home + "/settings.json", file.dump());
    Cloud cloud(true, home);
    NimbravaTest::CloudClient client(cloud);
    const auto ask = [&](const std::string& serial, const std::string& password) {
        const NimbravaTest::CloudReply relayed = client.call(
            "POST", "/relay",
            {{"sn", serial}, {"user", "admin"}, {"password", password}, {"protocol", "ROROZEDA2"},
             {"data", json{{"method", "dev_get_hwinfo"}, {"param", json::object()}}.dump()}});
        EXPECT_EQ(relayed.code(), 1000) << relayed.body;
        const json answer = json::parse(relayed.data().get<std::string>(), nullptr, false);
        return answer["result"];
    };
    const json recorder = ask("NBV200000002", cloud.demoDevicePassword("NBV200000002"));
    ASSERT_TRUE(recorder.contains("bSupportTimePointPlay")) << recorder;
    EXPECT_TRUE(recorder["bSupportTimePointPlay"].is_boolean());
    EXPECT_TRUE(recorder["bSupportTimePointPlay"].get<bool>());
    EXPECT_TRUE(recorder["bSnapTimingSupport"].get<bool>());
    const json hall = ask("NBVD0000000D", cloud.demoDevicePassword("NBVD0000000D"));
    EXPECT_FALSE(hall.contains("bSupportTimePointPlay")) << hall;
    const json listed = ask("LISTEDTP0001", "Listed-Pass-1");
    EXPECT_EQ(listed["bSupportTimePointPlay"], true);
    EXPECT_EQ(listed["bSnapTimingSupport"], false);
    EXPECT_EQ(ask("LISTEDTP0002", "Listed-Pass-2")["bSupportTimePointPlay"], false);
    // Scripted: null leaves the member out.
    cloud.setDeviceSetting("NBV200000002", -1, "hwinfo", PlistValue::dictionary({{"bSupportTimePointPlay", PlistValue()}}));
    EXPECT_FALSE(ask("NBV200000002", cloud.demoDevicePassword("NBV200000002")).contains("bSupportTimePointPlay"));
    std::filesystem::remove_all(home);
}

TEST(LocalCloudDeviceSettingsTest, BadListedDevicesRefuseToStart) {
    const std::string base = NimbravaTest::makeTemporaryDirectory("nimbrava-localcloud-");
    struct Case {
        const char* name;
        json devices;
    };
    const Case cases[] = {
        {"not a list", json{{"serial", "X"}}},
        {"an item not an object", json::array({"LISTED0001"})},
        {"no serial", json::array({{{"password", "Listed-Pass-1"}}})},
        {"a short password", json::array({{{"serial", "LISTED0001"}, {"password", "short"}}})},
        {"channels as a text",
         json::array({{{"serial", "LISTED0001"}, {"password", "Listed-Pass-1"}, {"channels", "4"}}})},
        {"17 channels", json::array({{{"serial", "LISTED0001"}, {"password", "Listed-Pass-1"}, {"channels", 17}}})},
        {"an unknown protocol",
         json::array({{{"serial", "LISTED0001"}, {"password", "Listed-Pass-1"}, {"accessProtocol", "P2P"}}})},
        {"an address that is not one",
         json::array({{{"serial", "LISTED0001"}, {"password", "Listed-Pass-1"}, {"ip", "camera.local"}}})},
        {"time-point playback as a text",
         json::array({{{"serial", "LISTED0001"}, {"password", "Listed-Pass-1"}, {"bSupportTimePointPlay", "true"}}})},
        {"timed snapshots as a number",
         json::array({{{"serial", "LISTED0001"}, {"password", "Listed-Pass-1"}, {"bSnapTimingSupport", 1}}})},
    };
    int number = 0;
    for (const Case& item : cases) {
        const std::string home = base + "/cloud" + std::to_string(++number);
        std::filesystem::create_directories(home);
        NimbravaTest::writeFile(home + "/settings.json",
                                json{{"demoPassword", "Older-Demo-Pass-123"}, {"devices", item.devices}}.dump());
        EXPECT_THROW(Cloud(true, home), std::runtime_error) << item.name;
    }
    std::filesystem::remove_all(base);
}

// A store from before the addresses and the channels (this one's, with them taken out again): the column and
// the table come back, the demo camera gets its address, and a channel without its row counts as online.
TEST(LocalCloudDeviceSettingsTest, AnOlderStoreGainsAddressesAndChannels) {
    const std::string home = NimbravaTest::makeTemporaryDirectory("nimbrava-localcloud-");
    { Cloud first(true, home); }
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/cloud.sqlite").c_str(), &database), SQLITE_OK);
    const char* older = "DROP INDEX devices_ip; ALTER TABLE devices DROP COLUMN ip; DROP TABLE device_channels;";
    ASSERT_EQ(sqlite3_exec(database, older, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);

    Cloud cloud(true, home);
    const std::string password = cloud.demoDevicePassword("NBV100000001");
    const auto connect = [&cloud, &password] {
        DeviceClient client(cloud.devicePort());
        client.helloWith({{"ip", "10.10.0.1"}, {"channel", 1}, {"stream", "sub"}});
        client.auth("admin", password);
        return client.result();
    };
    EXPECT_EQ(connect(), 0);
    cloud.setChannelOnline("NBV100000001", 1, false);
    EXPECT_EQ(connect(), 5);
    DeviceClient nvr(cloud.devicePort());
    nvr.hello("NBV200000002", 3);
    nvr.auth("admin", cloud.demoDevicePassword("NBV200000002"));
    EXPECT_EQ(nvr.result(), 0);
    std::filesystem::remove_all(home);
}

// The devices seeded for the demo account stream with the passwords the settings file keeps for them; a store
// seeded before the file kept them (random passwords nobody knew) and a file without them take them at the next
// start.
TEST(LocalCloudDeviceSettingsTest, TheSeededDevicesStreamWithThePasswordsOfTheSettingsFile) {
    const std::string home = NimbravaTest::makeTemporaryDirectory("nimbrava-localcloud-");
    const auto resultsWithTheFilesPasswords = [&home](int port) {
        const auto passwords = json::parse(NimbravaTest::readFile(home + "/settings.json"))["seededDevicePasswords"];
        std::vector<int> results;
        for (const auto& [serial, channel] : std::vector<std::pair<std::string, int>>{
                 {"NBV400000004", 1}, {"NBV400000004", 16}, {"NBV500000005", 1}, {"NBV700000007", 1}, {"NBV600000006", 1}}) {
            DeviceClient client(port);
            client.hello(serial, channel);
            client.auth("admin", passwords.value(serial, ""));
            results.push_back(client.result());
        }
        return results;
    };
    const std::vector<int> expected{0, 0, 0, 0, 2};  // the last one is offline
    {
        Cloud first(true, home);
        EXPECT_EQ(resultsWithTheFilesPasswords(first.devicePort()), expected);
    }
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/cloud.sqlite").c_str(), &database), SQLITE_OK);
    const char* older = "UPDATE devices SET password_hash = 'known to nobody' WHERE serial IN ('NBV400000004', "
                        "'NBV500000005', 'NBV600000006', 'NBV700000007'); DELETE FROM meta WHERE key = 'seeded_device_passwords_kept';";
    ASSERT_EQ(sqlite3_exec(database, older, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);
    auto file = json::parse(NimbravaTest::readFile(home + "/settings.json"));
    file.erase("seededDevicePasswords");
    NimbravaTest::writeFile(home + "/settings.json", file.dump());

    Cloud again(true, home);
    EXPECT_EQ(json::parse(NimbravaTest::readFile(home + "/settings.json"))["seededDevicePasswords"].size(), 4u);
    EXPECT_EQ(resultsWithTheFilesPasswords(again.devicePort()), expected);
    std::filesystem::remove_all(home);
}

// Idle clients hold a thread each on the device side: past the bound a new connection is closed at once, and
// the room comes back once they go.
TEST_F(LocalCloudDeviceTest, IdleConnectionsPastTheBoundAreClosed) {
    const std::string serial = addDevice();
    std::vector<std::unique_ptr<DeviceClient>> idle;
    // Four clients of their full share each fill the bound.
    for (int i = 0; i < 256; ++i)
        idle.push_back(std::make_unique<DeviceClient>(cloud().devicePort(), "127.0.0." + std::to_string(2 + i / 64)));
    DeviceClient extra(cloud().devicePort(), "127.0.0.9");
    extra.hello(serial);
    extra.auth("admin", kPassword);
    EXPECT_EQ(extra.result(), -1);
    EXPECT_FALSE(extra.timedOut);
    idle.clear();
    int result = -1;
    for (int attempt = 0; attempt < 100 && result != 0; ++attempt) {
        DeviceClient client(cloud().devicePort());
        client.hello(serial);
        client.auth("admin", kPassword);
        result = client.result();
        if (result != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result, 0);
}

// One client's idle connections take only its own share: another client still streams.
TEST_F(LocalCloudDeviceTest, OneClientsIdleConnectionsLeaveRoomForAnother) {
    const std::string serial = addDevice();
    std::vector<std::unique_ptr<DeviceClient>> idle;
    for (int i = 0; i < 260; ++i) idle.push_back(std::make_unique<DeviceClient>(cloud().devicePort(), "127.0.0.2"));
    DeviceClient client(cloud().devicePort());
    client.hello(serial);
    client.auth("admin", kPassword);
    EXPECT_EQ(client.result(), 0);
    const auto video = client.next();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->kind, StreamFrameKind::Video);
}

TEST_F(LocalCloudDeviceTest, AConnectionWithoutAHelloIsClosedAfterTwoSeconds) {
    DeviceClient silent(cloud().devicePort());
    EXPECT_FALSE(silent.next(5'000));
    EXPECT_FALSE(silent.timedOut) << "closed by the device, well before five seconds";
}

// A stream whose client stopped reading is dropped with a reset, so what the kernel held for it goes at once.
TEST_F(LocalCloudDeviceTest, AStreamTheClientStopsReadingIsDroppedWithAReset) {
    const std::string serial = addDevice();
    DeviceClient reader(cloud().devicePort(), {}, 4096);
    reader.hello(serial, 1, "main");
    reader.auth("admin", kPassword);
    ASSERT_EQ(reader.result(), 0);
    int error = 0;
    // The device's buffer fills in seconds and it gives up on the stalled stream five seconds later; at most
    // thirty are waited for.
    for (int i = 0; i < 300 && error == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        socklen_t size = sizeof error;
        ::getsockopt(reader.socket(), SOL_SOCKET, SO_ERROR, &error, &size);
    }
    EXPECT_EQ(error, ECONNRESET);
}

// Wrong logins of a device add up over the stream port and the relay; past five every login is refused for a
// while, the right one too, with each path's own answer.
TEST_F(LocalCloudDeviceTest, GuessedDevicePasswordsBackOffOnTheStreamPortAndTheRelay) {
    NimbravaTest::SimulatedDevice device;
    device.serial = "SIMGUESSED";
    device.password = kPassword;
    device.accessProtocol = "ROROZEDA2";
    cloud().addDevice(device);
    const auto login = [&](const std::string& password) {
        DeviceClient client(cloud().devicePort());
        client.hello(device.serial);
        client.auth("admin", password);
        return client.result();
    };
    EXPECT_EQ(login(kPassword), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("guess-" + std::to_string(i)), 11) << i;
    EXPECT_EQ(login(kPassword), 11);
    NimbravaTest::CloudClient client(cloud());
    const NimbravaTest::CloudReply relayed = client.call(
        "POST", "/relay",
        {{"sn", device.serial}, {"user", "admin"}, {"password", kPassword}, {"protocol", "ROROZEDA2"},
         {"data", json{{"method", "dev_get_hwinfo"}, {"param", json::object()}}.dump()}});
    ASSERT_EQ(relayed.code(), 1000) << relayed.body;
    const json answer = json::parse(relayed.data().get<std::string>(), nullptr, false);
    EXPECT_EQ(answer["error"]["errorcode"], 1004) << answer;
}

}  // namespace
