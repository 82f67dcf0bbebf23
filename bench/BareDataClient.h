#pragma once
// The bare side of the first-generation data-channel benchmarks: one loopback connection to a simulated camera of
// a local cloud instance (the same hello and login as the player SDK's, once), read on a thread of its own; each
// ask writes one setting packet in a data frame, and each answer, parsed as JSON there, is handed to the main run
// loop waiting for it. The camera's video flows beside and is read, not decoded.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "LocalCloudBench.h"
#include "support/LocalCloud.h"

namespace BenchSupport {

// The items of an answer's "msg" as the pages' reader splits them.
inline std::map<std::string, std::string> answerItems(const nlohmann::json& reply) {
    std::map<std::string, std::string> split;
    if (!reply.is_object() || !reply.contains("msg") || !reply["msg"].is_string()) return split;
    const std::string text = reply["msg"].get<std::string>();
    size_t at = 0;
    while (true) {
        const size_t end = text.find(';', at);
        if (end == std::string::npos) break;
        const size_t equals = text.find('=', at);
        if (equals != std::string::npos && equals < end) split[text.substr(at, equals - at)] = text.substr(equals + 1, end - equals - 1);
        at = end + 1;
    }
    return split;
}

class BareDataClient {
public:
    BareDataClient() = default;
    BareDataClient(const BareDataClient&) = delete;
    BareDataClient& operator=(const BareDataClient&) = delete;
    ~BareDataClient() {
        _stop = true;
        wake();
        if (_thread.joinable()) _thread.join();
        if (_socket >= 0) ::close(_socket);
        if (_wake >= 0) ::close(_wake);
    }
    // Connected and accepted; false when the camera refused.
    bool start(const NimbravaTest::LocalCloud& cloud, const std::string& serial, const std::string& password) {
        _socket = LocalCloudBench::askDevice(cloud, serial, password, nlohmann::json::object());
        if (_socket < 0) return false;
        DeviceStream::StreamParser parser;
        bool accepted = false;
        LocalCloudBench::readFrames(_socket, parser, [&](DeviceStream::StreamFrame& frame) {
            if (frame.kind != DeviceStream::StreamFrameKind::Control) return false;
            const auto answer = nlohmann::json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
            accepted = answer.is_object() && answer.value("result", -1) == 0;
            return true;
        }, 20);
        if (!accepted) return false;
        _wake = ::eventfd(0, EFD_CLOEXEC);
        _thread = std::thread([this, parser = std::move(parser)]() mutable { run(parser); });
        return true;
    }
    // Sends the packet (data type 81); `answered` and `answer` follow on the main run loop. Packets asked
    // before the thread woke go out together, in order.
    void ask(const std::vector<uint8_t>& packet) {
        answered = false;
        {
            std::lock_guard lock(_mutex);
            _packets.push_back(packet);
        }
        wake();
    }
    // Sends the packet and runs the main run loop until its answer is in; false when none came in time.
    bool exchange(const std::vector<uint8_t>& packet, double seconds = 20) {
        ask(packet);
        return NSRunLoop::mainRunLoop()->runUntil([this] { return answered; }, seconds);
    }
    nlohmann::json answer;  // main thread
    bool answered = false;  // main thread
    size_t answers = 0;     // main thread: every answer handed over so far

private:
    void wake() {
        if (_wake < 0) return;
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(_wake, &one, sizeof one);
    }
    void run(DeviceStream::StreamParser& parser) {
        uint8_t buffer[64 * 1024];
        while (!_stop) {
            pollfd polled[2] = {{_socket, POLLIN, 0}, {_wake, POLLIN, 0}};
            if (::poll(polled, 2, 1000) < 0) return;
            if (polled[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(_wake, &count, sizeof count);
                if (_stop) return;
                send();
            }
            if (!(polled[0].revents & POLLIN)) continue;
            const ssize_t count = ::recv(_socket, buffer, sizeof buffer, 0);
            if (count <= 0 || !parser.feed(buffer, size_t(count))) return;
            while (auto frame = parser.nextFrame()) {
                if (frame->kind != DeviceStream::StreamFrameKind::Data) continue;
                auto reply = nlohmann::json::parse(frame->payload.begin(), frame->payload.end(), nullptr, false);
                if (!reply.is_object()) continue;
                dispatch_async(dispatch_get_main_queue(), [this, reply = std::move(reply)]() mutable {
                    answer = std::move(reply);
                    answered = true;
                    ++answers;
                });
            }
        }
    }
    void send() {
        std::vector<std::vector<uint8_t>> packets;
        {
            std::lock_guard lock(_mutex);
            packets.swap(_packets);
        }
        for (auto& packet : packets) {
            DeviceStream::StreamFrame frame;
            frame.kind = DeviceStream::StreamFrameKind::Data;
            frame.channel = 1;
            frame.stream = DeviceStream::StreamKind::Sub;
            frame.dataType = 81;
            frame.payload = std::move(packet);
            const auto bytes = DeviceStream::encodeStreamFrame(frame);
            ::send(_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
    }

    int _socket = -1, _wake = -1;
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    std::vector<std::vector<uint8_t>> _packets;
    std::thread _thread;
};

}  // namespace BenchSupport
