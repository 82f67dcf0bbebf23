// The simulated devices' stream port of the local cloud service, through a raw TCP client and the stream
// parser: the handshake's answers, the video it streams, its scripted faults and bad clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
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

#include "DeviceStreamProtocol.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/devices/H264TestDecoder.h"

using nlohmann::json;
using Cloud = NimbravaTest::LocalCloud;
using ::LocalCloud::StreamFrame;
using ::LocalCloud::StreamFrameKind;
using ::LocalCloud::StreamKind;

namespace {

constexpr int kReadTimeoutMs = 10'000;

// One connection to the device port; every read is bounded in time.
class DeviceClient {
public:
    explicit DeviceClient(int port) {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        if (::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to the device port");
    }
    ~DeviceClient() { ::close(_socket); }

    void sendBytes(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::send(_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    void sendFrame(StreamFrameKind kind, const std::string& payload) {
        StreamFrame frame;
        frame.kind = kind;
        frame.payload.assign(payload.begin(), payload.end());
        sendBytes(::LocalCloud::encodeStreamFrame(frame));
    }
    void hello(const std::string& serial, int channel = 1, const std::string& stream = "sub") {
        sendFrame(StreamFrameKind::Hello, json{{"sn", serial}, {"channel", channel}, {"stream", stream}}.dump());
    }
    void auth(const std::string& user, const std::string& password) {
        sendFrame(StreamFrameKind::Auth, json{{"user", user}, {"password", password}}.dump());
    }

    // The next frame; nothing once the device closed the connection (or time ran out: then timedOut).
    std::optional<StreamFrame> next() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
        while (true) {
            if (auto frame = _parser.nextFrame()) return frame;
            if (_parser.hasFailed()) return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd poller{_socket, POLLIN, 0};
            if (left <= 0 || ::poll(&poller, 1, int(left)) <= 0) {
                timedOut = true;
                return std::nullopt;
            }
            uint8_t buffer[65536];
            const ssize_t count = ::recv(_socket, buffer, sizeof buffer, 0);
            if (count <= 0) return std::nullopt;
            _parser.feed(buffer, size_t(count));
        }
    }
    // The handshake's result code, -1 when no control frame came.
    int result() {
        const auto frame = next();
        if (!frame || frame->kind != StreamFrameKind::Control) return -1;
        const auto answer = json::parse(frame->payload.begin(), frame->payload.end(), nullptr, false);
        return answer.is_object() && answer["result"].is_number_integer() ? answer["result"].get<int>() : -1;
    }
    // Whether the device closes the connection (rather than sending more or going quiet).
    bool closes() {
        while (auto frame = next()) {
        }
        return !timedOut && !_parser.hasFailed();
    }

    bool timedOut = false;

private:
    int _socket = -1;
    ::LocalCloud::StreamParser _parser;
};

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
    ASSERT_EQ(serials.size(), 2u);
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

TEST_F(LocalCloudDeviceTest, DropsMidStreamAfterTheScriptedFrames) {
    const std::string serial = addDevice();
    cloud().setDeviceFaults(serial, {.dropAfterFrames = 5});
    DeviceClient client(cloud().devicePort());
    client.hello(serial);
    client.auth("admin", kPassword);
    ASSERT_EQ(client.result(), 0);
    int videos = 0;
    while (auto frame = client.next()) videos += frame->kind == StreamFrameKind::Video;
    EXPECT_FALSE(client.timedOut);
    EXPECT_EQ(videos, 5);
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
        return ::LocalCloud::encodeStreamFrame(frame);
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
        if (item.result >= 0) EXPECT_EQ(client.result(), item.result) << item.name;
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

// Idle clients hold a thread each on the device side: past the bound a new connection is closed at once, and
// the room comes back once they go.
TEST_F(LocalCloudDeviceTest, IdleConnectionsPastTheBoundAreClosed) {
    const std::string serial = addDevice();
    std::vector<std::unique_ptr<DeviceClient>> idle;
    for (int i = 0; i < 256; ++i) idle.push_back(std::make_unique<DeviceClient>(cloud().devicePort()));
    DeviceClient extra(cloud().devicePort());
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

}  // namespace
