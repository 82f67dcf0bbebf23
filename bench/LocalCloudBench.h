#pragma once
// What the benchmarks on a local cloud instance share: the app's settings pointed at the instance and the demo
// account signed in through the app's own login request; a simulated camera of the bench's own, its connect
// text, and a bare loopback client of its device port (hello, auth, the stream's frames). Header-only, each
// benchmark program is one source file.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURLSession.h"
#include "network/SAAppSettings.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace LocalCloudBench {

// One request of the app's request table to its reply on the main run loop (20 s at the most); an empty
// value when it failed or did not answer.
template <typename Call>
PlistValue ask(Call call) {
    bool done = false;
    PlistValue reply;
    call([&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& r) {
        reply = r;
        done = true;
    }, [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
    NSRunLoop::mainRunLoop()->runUntil([&] { return done; }, 20);
    return reply;
}

// The app's account and device hosts, realm, tenant, client and trusted CA set to the instance's.
inline void useService(const NimbravaTest::LocalCloud& cloud) {
    SAAppSettings settings = SAAppSettings::shared();
    settings.accountBaseURL = settings.deviceBaseURL = cloud.baseURL();
    settings.realm = cloud.realm();
    settings.tenantId = cloud.tenantId();
    settings.clientId = cloud.clientId();
    settings.caFile = cloud.caFile();
    SAAppSettings::setShared(settings);
}

// The settings pointed at the instance and its demo account signed in as the login page does, the token
// saved with the moment it came; false when the login did not answer with a record.
inline bool signInDemo(const NimbravaTest::LocalCloud& cloud) {
    useService(cloud);
    const PlistValue reply = ask([&](auto success, auto fail) {
        SALoginModuleRequest::userLoginWithParame({{"account", cloud.demoAccount()},
                                                   {"password", cloud.demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud.clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud.tenantId()}}}},
                                                  success, fail);
    });
    if (!reply["data"].isDictionary()) return false;
    NSDictionary record = reply["data"].dictionaryValue();
    record["dateStamp"] = NSDate::date().timeIntervalSince1970();
    SAUserInfo::saveToken(record);
    return true;
}

// One service for the process, in a home of its own, readied by `prepare` (a device added, say) before the demo
// account signs in; the client online.
inline NimbravaTest::LocalCloud& sharedSignedInCloud(const std::function<void(NimbravaTest::LocalCloud&)>& prepare = {}) {
    static NimbravaTest::LocalCloud* shared = [&] {
        static NimbravaTest::ScopedTemporaryHome home;
        auto* made = new NimbravaTest::LocalCloud();
        if (prepare) prepare(*made);
        signInDemo(*made);
        SARequestManager::sharedManager()->setStatus(2);
        return made;
    }();
    return *shared;
}

// The shared service with every request of `path` answered by `body` from then on (the page's own reply, the same
// for ours and for the bare call).
inline NimbravaTest::LocalCloud& sharedCloudAnswering(const std::string& path, std::string body) {
    auto& made = sharedSignedInCloud();
    NimbravaTest::ForcedReply forced;
    forced.path = path;
    forced.body = std::move(body);
    forced.times = -1;
    made.force(forced);
    return made;
}

// A moment as local time in a strftime pattern.
inline std::string localText(int64_t moment, const char* pattern = "%Y-%m-%d %H:%M:%S") {
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, pattern, &local);
    return text;
}

// The bench's own camera (second-generation unless told), added to the instance.
inline void addBenchCamera(NimbravaTest::LocalCloud& cloud, const std::string& serial, const std::string& password,
                           const std::string& protocol = "ROROZEDA2") {
    NimbravaTest::SimulatedDevice device;
    device.serial = serial;
    device.password = password;
    device.name = "Bench camera";
    device.accessProtocol = protocol;
    cloud.addDevice(device);
}

// The camera's connect text as the pages hand it to the player SDK.
inline std::string connectInfo(const NimbravaTest::LocalCloud& cloud, const std::string& serial,
                               const std::string& password, const std::string& protocol = "ROROZEDA2") {
    return nlohmann::json{{"ip", "127.0.0.1"}, {"port", std::to_string(cloud.devicePort())}, {"user", "admin"},
                          {"password", password}, {"protocol", protocol}, {"sn", serial}}
        .dump();
}

// A bare loopback connection to the instance's device port with a hello of the mode (channel 1, sub stream)
// and the camera's auth; -1 when it is refused.
inline int askDevice(const NimbravaTest::LocalCloud& cloud, const std::string& serial, const std::string& password,
                     const nlohmann::json& mode) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // As the SDK's link does: small control frames go out at once.
    const int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(cloud.devicePort()));
    const auto sendFrame = [socket](DeviceStream::StreamFrameKind kind, const std::string& payload) {
        DeviceStream::StreamFrame frame;
        frame.kind = kind;
        frame.payload.assign(payload.begin(), payload.end());
        const auto bytes = DeviceStream::encodeStreamFrame(frame);
        return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    };
    nlohmann::json hello = mode;
    hello.update({{"sn", serial}, {"channel", 1}, {"stream", "sub"}});
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !sendFrame(DeviceStream::StreamFrameKind::Hello, hello.dump()) ||
        !sendFrame(DeviceStream::StreamFrameKind::Auth, nlohmann::json{{"user", "admin"}, {"password", password}}.dump())) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Reads frames from the socket until `each` says stop (true); false when the stream ended first, was silent
// for 10 s, or `each` had not said stop after `seconds` in all (a stream that flows for ever without what a
// case waits for ends the case, it does not hold it).
inline bool readFrames(int socket, DeviceStream::StreamParser& parser,
                       const std::function<bool(DeviceStream::StreamFrame&)>& each, double seconds = 60) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    uint8_t buffer[64 * 1024];
    while (true) {
        while (auto frame = parser.nextFrame())
            if (each(*frame)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd poller{socket, POLLIN, 0};
        if (::poll(&poller, 1, int(std::min<long long>(left, 10'000))) <= 0) return false;
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0 || !parser.feed(buffer, size_t(count))) return false;
    }
}

}  // namespace LocalCloudBench
