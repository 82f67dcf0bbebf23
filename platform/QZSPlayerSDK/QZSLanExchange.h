#pragma once
// One exchange of the SDK's LAN services with the simulated devices' port on loopback: a search of the
// phone's network, a discovery, or an activation. The SDK names the phone's Wi-Fi network in the request
// (what a broadcast on that network would reach); the port answers for the devices on it. Framing is the
// devices' protocol (DeviceStreamProtocol.h): the request is one control frame holding a JSON object, each
// reply a control frame holding one; the port closes when it has said all. Nothing is ever broadcast.
//
// The exchange runs on a thread of its own and ends when the port closes, breaks, or the time-out passes on
// the main run loop's clock. Replies are outside input: each goes through QZSReadLanReply first, and what it
// refuses is dropped. After stop() returns no handler runs.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Foundation/NSRunLoop.h"
#include "Foundation/PlistValue.h"

class QZSDeviceLink;

// The most a reply may hold, so a faulty or hostile peer cannot make the SDK keep megabytes.
constexpr size_t kLanReplyBytesLimit = 2 * 1024 * 1024;
constexpr size_t kLanReplyDevicesLimit = 4096;
constexpr size_t kLanTextLimit = 256;

// A reply of the port as the SDK hands it on: a JSON object with a text "method". "search_device" keeps its
// "devices" array, each record an object with a non-empty "sn" and only the members a record has ("sn",
// "ip", "port", "protocol", "verification_code", "device_name", "deviceType", "deviceState" texts of at most
// 256 bytes; "active_status" and "channel_count" whole numbers), malformed records and members left out;
// "activate_device_resp" keeps "errorcode" (a whole number) and "device_id" (a text). Other methods keep only
// "method". Nothing for bytes that are not such an object, or that are too large.
std::optional<NSDictionary> QZSReadLanReply(const uint8_t* bytes, size_t size);

class QZSLanExchange : public std::enable_shared_from_this<QZSLanExchange> {
public:
    using ReplyHandler = std::function<void(const NSDictionary& reply)>;
    // Once at the end, unless stopped: how many replies were handed on.
    using EndHandler = std::function<void(int replies)>;

    static std::shared_ptr<QZSLanExchange> start(const std::string& host, int port, const NSDictionary& request,
                                                 double timeoutSeconds, ReplyHandler onReply, EndHandler onEnd);
    ~QZSLanExchange();
    // Any thread but the exchange's own; idempotent.
    void stop();
    bool finished() const { return _finished.load(); }

private:
    QZSLanExchange(std::string host, int port, NSDictionary request, double timeoutSeconds, ReplyHandler onReply,
                   EndHandler onEnd);
    void run();

    std::string _host;
    int _port = 0;
    NSDictionary _request;
    double _timeoutSeconds = 0;
    ReplyHandler _onReply;
    EndHandler _onEnd;
    std::mutex _handlerMutex;  // held while a handler runs, so stop() waits for it
    std::mutex _mutex;
    std::shared_ptr<QZSDeviceLink> _link;
    NSRunLoop::TaskID _timeout{};
    bool _stopped = false;
    std::atomic<bool> _finished{false};
    std::thread _thread;
};
