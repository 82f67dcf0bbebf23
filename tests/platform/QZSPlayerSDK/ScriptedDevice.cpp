/*
 * Plays a device's side of the framed stream protocol over a loopback socket. The constructor
 * binds and starts the acceptor thread; serve() takes connections and gives each a thread running
 * session(), which reads the hello and auth, sends the scripted result and video, then answers
 * data frames until the script's ending. What clients send is stored under _mutex for the
 * accessors, and the main run loop is woken after each such store so a waiting test looks again.
 */
#include "ScriptedDevice.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "Foundation/NSDispatch.h"

namespace NimbravaTest {

namespace {

using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;

constexpr int kWaitMs = 10'000;

// A test waiting on the main run loop for what the device saw looks again.
void wakeMainRunLoop() {
    dispatch_async(dispatch_get_main_queue(), [] {});
}

// Whether the client has closed its side (without taking anything it still sends).
bool clientClosed(int socket) {
    pollfd poller{socket, POLLIN, 0};
    char peek;
    // A readable socket whose recv gives 0 has reached end of stream, and a negative count is an
    // error; both count as closed. MSG_PEEK leaves waiting bytes for receive(), and the zero
    // timeout makes this return at once.
    return ::poll(&poller, 1, 0) > 0 && ::recv(socket, &peek, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// Gives false when the peer is gone: MSG_NOSIGNAL turns the broken pipe into an error return
// instead of a signal that would end the test process.
bool sendFrame(int socket, StreamFrameKind kind, std::vector<uint8_t> payload, bool keyframe = false) {
    StreamFrame frame;
    frame.kind = kind;
    frame.channel = 1;
    frame.stream = DeviceStream::StreamKind::Sub;
    frame.flags = keyframe ? DeviceStream::kStreamFlagKeyframe : 0;
    frame.payload = std::move(payload);
    const auto bytes = DeviceStream::encodeStreamFrame(frame);
    // A blocking send on loopback takes the whole frame or fails.
    return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The next frame within the bound; nothing when the peer closes, the bytes are bad or time runs out.
std::optional<StreamFrame> receive(int socket, DeviceStream::StreamParser& parser, const std::atomic<bool>& stopping,
                                   int waitMs = kWaitMs) {
    // Fixed once, so bytes trickling in do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!stopping) {
        // The parser is asked before the socket, because one recv may have brought several frames.
        // If hello and auth arrive together, the second call finds auth here; polling first would
        // wait for bytes already taken.
        if (auto frame = parser.nextFrame()) return frame;
        if (parser.hasFailed()) return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd poller{socket, POLLIN, 0};
        // Waits in slices of at most 50 ms so that _stopping is noticed soon: with 10000 ms left
        // it polls for 50, with 20 left for 20.
        if (::poll(&poller, 1, int(std::min<long long>(left, 50))) <= 0) continue;
        uint8_t buffer[4096];
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) return std::nullopt;
        parser.feed(buffer, size_t(count));
    }
    return std::nullopt;
}

}  // namespace

ScriptedDevice::ScriptedDevice(DeviceScript script) : _script(std::move(script)) {
    _listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one and getsockname reads it back into the
    // same struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(_listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listening, 16) != 0 ||
        ::getsockname(_listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the scripted device cannot listen");
    _port = ntohs(address.sin_port);
    // Started last, since serve() needs the listening socket ready.
    _acceptor = std::thread([this] { serve(); });
}

ScriptedDevice::~ScriptedDevice() {
    _stopping = true;
    {
        std::lock_guard lock(_mutex);
        _release = true;
        // Wakes sessions blocked on their sockets, which would otherwise hold up the joins below.
        for (int socket : _sockets) ::shutdown(socket, SHUT_RDWR);
    }
    _released.notify_all();
    ::shutdown(_listening, SHUT_RDWR);
    // The acceptor goes first: it alone adds to _sessions, so after this join the vector can be
    // walked without the lock.
    _acceptor.join();
    for (auto& session : _sessions) session.join();
    ::close(_listening);
}

void ScriptedDevice::release() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock, so a session that has just tested the flag and is about to sleep
        // cannot miss the notification.
        _release = true;
    }
    _released.notify_all();
}

// Like the other accessors, returns a copy made under the lock, because session threads may append
// at the same time.
std::vector<std::string> ScriptedDevice::hellos() const {
    std::lock_guard lock(_mutex);
    return _hellos;
}

std::vector<std::string> ScriptedDevice::auths() const {
    std::lock_guard lock(_mutex);
    return _auths;
}

std::vector<std::string> ScriptedDevice::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::vector<std::vector<uint8_t>> ScriptedDevice::packets() const {
    std::lock_guard lock(_mutex);
    return _packets;
}

void ScriptedDevice::serve() {
    while (!_stopping) {
        pollfd poller{_listening, POLLIN, 0};
        if (::poll(&poller, 1, 50) <= 0) continue;
        const int socket = ::accept4(_listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        ++_accepted;
        std::lock_guard lock(_mutex);
        _sockets.push_back(socket);
        _sessions.emplace_back([this, socket] {
            session(socket);
            ::close(socket);
        });
    }
}

void ScriptedDevice::session(int socket) {
    DeviceStream::StreamParser parser;
    if (_script.lanPort) {
        const auto request = receive(socket, parser, _stopping);
        if (!request) return;
        {
            std::lock_guard lock(_mutex);
            _requests.emplace_back(request->payload.begin(), request->payload.end());
        }
        wakeMainRunLoop();
        std::unique_lock lock(_mutex);
        // The predicate also covers a release() that came before the request. Returning lets the
        // thread's lambda in serve() close the connection.
        _released.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return _release; });
        return;
    }
    const auto hello = receive(socket, parser, _stopping);
    // Nothing is recorded unless both frames arrive, so hellos() and auths() stay the same length.
    const auto auth = hello ? receive(socket, parser, _stopping) : std::nullopt;
    if (!auth) return;
    {
        std::lock_guard lock(_mutex);
        _hellos.emplace_back(hello->payload.begin(), hello->payload.end());
        _auths.emplace_back(auth->payload.begin(), auth->payload.end());
    }
    wakeMainRunLoop();
    if (!_script.result) {
        // Silent: waits for the client to give up and close.
        while (!_stopping && !clientClosed(socket)) {
            pollfd poller{socket, POLLIN, 0};
            ::poll(&poller, 1, 50);
        }
        return;
    }
    // A non-zero result is still sent, then the session ends without video.
    if (!sendFrame(socket, StreamFrameKind::Control, bytesOf(nlohmann::json{{"result", *_script.result}}.dump())) ||
        *_script.result != 0)
        return;
    for (const auto& [bytes, keyframe] : _script.video) {
        if (!sendFrame(socket, StreamFrameKind::Video, bytes, keyframe)) return;
    }
    // Answers data frames until released (or the client closes).
    while (!_stopping) {
        {
            std::lock_guard lock(_mutex);
            // Hold ignores release() and goes on until the client closes or the device is
            // destroyed.
            if (_release && _script.ending != DeviceScript::Ending::Hold) break;
        }
        // The short wait brings the loop back to the release check about every 20 ms when the
        // client is quiet.
        const auto frame = receive(socket, parser, _stopping, 20);
        if (!frame) {
            // An empty result may only mean the 20 ms ran out, so just a failed parser or a closed
            // peer ends the session.
            if (parser.hasFailed() || clientClosed(socket)) return;
            continue;
        }
        if (frame->kind != StreamFrameKind::Data) continue;
        {
            std::lock_guard lock(_mutex);
            _packets.push_back(frame->payload);
        }
        wakeMainRunLoop();
        // Called on the session's thread with _mutex free. An empty optional sends nothing, while
        // an empty string still sends a frame with no payload.
        if (_script.dataReply) {
            if (auto reply = _script.dataReply(frame->payload))
                if (!sendFrame(socket, StreamFrameKind::Data, bytesOf(*reply))) return;
        }
    }
    // Close matches neither branch, so the connection just shuts when the session returns.
    if (_script.ending == DeviceScript::Ending::End)
        sendFrame(socket, StreamFrameKind::Control, bytesOf(R"({"event": "end"})"));
    if (_script.ending == DeviceScript::Ending::Garbage) {
        const std::string junk = "NOT A FRAME HEADER, NOT A FRAME.";
        ::send(socket, junk.data(), junk.size(), MSG_NOSIGNAL);
    }
}

}  // namespace NimbravaTest
