#pragma once
// A raw TCP client of the local cloud's device port for its tests: frames sent and read through the stream
// protocol, every read bounded in time.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceStream/DeviceStreamProtocol.h"

namespace NimbravaTest {

inline constexpr int kReadTimeoutMs = 10'000;

// One connection to the device port; every read is bounded in time.
class DeviceClient {
public:
    // `source`: the loopback address it connects from (the device port tells clients apart by address);
    // `receiveBuffer`: the most the kernel holds for it unread (0: the system's).
    explicit DeviceClient(int port, const std::string& source = {}, int receiveBuffer = 0) {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) ::setsockopt(_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (!source.empty() && (inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
                                ::bind(_socket, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0))
            throw std::runtime_error("cannot bind to " + source);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        if (::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to the device port");
    }
    ~DeviceClient() { ::close(_socket); }
    int socket() const { return _socket; }

    void sendBytes(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::send(_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    void sendFrame(::DeviceStream::StreamFrameKind kind, const std::string& payload) {
        ::DeviceStream::StreamFrame frame;
        frame.kind = kind;
        frame.payload.assign(payload.begin(), payload.end());
        sendBytes(::DeviceStream::encodeStreamFrame(frame));
    }
    void hello(const std::string& serial, int channel = 1, const std::string& stream = "sub") {
        sendFrame(::DeviceStream::StreamFrameKind::Hello, nlohmann::json{{"sn", serial}, {"channel", channel}, {"stream", stream}}.dump());
    }
    void helloWith(const nlohmann::json& members) { sendFrame(::DeviceStream::StreamFrameKind::Hello, members.dump()); }
    void auth(const std::string& user, const std::string& password) {
        sendFrame(::DeviceStream::StreamFrameKind::Auth, nlohmann::json{{"user", user}, {"password", password}}.dump());
    }

    // The next frame; nothing once the device closed the connection (or time ran out: then timedOut).
    std::optional<::DeviceStream::StreamFrame> next(int timeoutMs = kReadTimeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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
            received += size_t(count);
            _parser.feed(buffer, size_t(count));
        }
    }
    // Reads whatever comes for `duration`, without parsing; the bytes read.
    size_t readFor(std::chrono::milliseconds duration) {
        const auto deadline = std::chrono::steady_clock::now() + duration;
        size_t total = 0;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd poller{_socket, POLLIN, 0};
            if (left <= 0 || ::poll(&poller, 1, int(left)) <= 0) return total;
            uint8_t buffer[65536];
            const ssize_t count = ::recv(_socket, buffer, sizeof buffer, 0);
            if (count <= 0) return total;
            total += size_t(count);
        }
    }
    // The handshake's result code, -1 when no control frame came.
    int result() {
        const auto frame = next();
        if (!frame || frame->kind != ::DeviceStream::StreamFrameKind::Control) return -1;
        const auto answer = nlohmann::json::parse(frame->payload.begin(), frame->payload.end(), nullptr, false);
        return answer.is_object() && answer["result"].is_number_integer() ? answer["result"].get<int>() : -1;
    }
    // Whether the device closes the connection (rather than sending more or going quiet).
    bool closes() {
        while (auto frame = next()) {
        }
        return !timedOut && !_parser.hasFailed();
    }

    // A control frame's JSON object; discarded for another frame or payload.
    static nlohmann::json controlObject(const ::DeviceStream::StreamFrame& frame) {
        if (frame.kind != ::DeviceStream::StreamFrameKind::Control) return nlohmann::json(nlohmann::json::value_t::discarded);
        return nlohmann::json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
    }

    bool timedOut = false;
    size_t received = 0;

private:
    int _socket = -1;
    ::DeviceStream::StreamParser _parser;
};

// A data frame holding one setting packet.
inline std::vector<uint8_t> dataFrame(const std::vector<uint8_t>& packet) {
    ::DeviceStream::StreamFrame frame;
    frame.kind = ::DeviceStream::StreamFrameKind::Data;
    frame.payload = packet;
    return ::DeviceStream::encodeStreamFrame(frame);
}

}  // namespace NimbravaTest
