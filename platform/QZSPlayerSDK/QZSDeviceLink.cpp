/*
 * Carries frames over one non-blocking TCP socket, with an eventfd beside it through which other
 * threads interrupt a wait. Connecting and reading poll both descriptors; sending polls the socket
 * alone, so an abort reaches it through the flag and the shutdown. Received bytes go into the
 * parser, which gives next() its whole frames. The socket is made once and the abort flag is never
 * cleared, so a link serves one connection and has to be opened before it sends or reads.
 */
#include "QZSDeviceLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A device that takes nothing for this long is not reading any more.
constexpr int kSendStallMs = 5000;

}  // namespace

QZSDeviceLink::QZSDeviceLink() {
    // Non-blocking, so that connect, sendmsg and recv return at once and the waiting is done in
    // poll. A descriptor that could not be made stays negative, and open() then refuses.
    _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    _wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

QZSDeviceLink::~QZSDeviceLink() {
    if (_socket >= 0) ::close(_socket);
    if (_wake >= 0) ::close(_wake);
}

bool QZSDeviceLink::isLoopbackAddress(const std::string& host) {
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

bool QZSDeviceLink::open(const std::string& host, int port) {
    if (_socket < 0 || _wake < 0 || _aborted || !isLoopbackAddress(host) || port <= 0 || port > 65535) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) return false;
        // The wait has no time limit: it ends with the connection's outcome or an abort. Once a
        // wake-up has been seen its descriptor is watched no more, as its unread counter would
        // make every poll return at once.
        pollfd pollers[2] = {{_socket, POLLOUT, 0}, {_wake, POLLIN, 0}};
        while (true) {
            const int ready = ::poll(pollers, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || _aborted) return false;
            if (pollers[0].revents) break;
            // A wake-up that is not an abort stays counted for the reader.
            if (pollers[1].revents) pollers[1].events = 0;
        }
        // Poll also reports a refused connection as an event on the socket, so the outcome has to
        // be read from SO_ERROR: 0 means connected.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
    }
    int yes = 1;
    ::setsockopt(_socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return !_aborted;
}

bool QZSDeviceLink::send(const DeviceStream::StreamFrame& frame) {
    uint8_t header[DeviceStream::kStreamHeaderSize];
    try {
        // The header is encoded before the lock and the first byte, so a frame that cannot be
        // encoded leaves the stream as it was.
        DeviceStream::encodeStreamHeader(frame, header);
    } catch (const std::exception&) {
        return false;
    }
    // The header and the payload from where they lie, in one call: nothing is copied into a frame's bytes.
    iovec pieces[2] = {{header, sizeof header},
                       {const_cast<uint8_t*>(frame.payload.data()), frame.payload.size()}};
    iovec* piece = pieces;
    size_t left = frame.payload.empty() ? 1 : 2;
    // Held until the whole frame is out: frames sent from two threads would otherwise mix their
    // bytes after a partial write.
    std::lock_guard lock(_sendMutex);
    while (left > 0) {
        if (_aborted) return false;
        msghdr message{};
        message.msg_iov = piece;
        message.msg_iovlen = left;
        const ssize_t count = ::sendmsg(_socket, &message, MSG_NOSIGNAL);
        if (count > 0) {
            // Past what went: whole pieces, then into the one it stopped in.
            size_t sent = size_t(count);
            // If a call took the header and 100 bytes of a 1000-byte payload, the header piece is
            // dropped here, then the payload piece moves on by 100 and keeps 900 for the next
            // call.
            while (left > 0 && sent >= piece->iov_len) {
                sent -= piece->iov_len;
                ++piece;
                --left;
            }
            if (left > 0) {
                piece->iov_base = static_cast<uint8_t*>(piece->iov_base) + sent;
                piece->iov_len -= sent;
            }
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd poller{_socket, POLLOUT, 0};
            // The limit starts anew with each wait, so a slow device that keeps making room is not
            // given up.
            if (::poll(&poller, 1, kSendStallMs) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

QZSDeviceLink::Read QZSDeviceLink::next(DeviceStream::StreamFrame* frame, Deadline deadline) {
    while (true) {
        if (_aborted) return Read::Aborted;
        // One read can bring several frames; those already buffered are handed out before the
        // socket or the wake-up counter is looked at again.
        if (_parser.nextFrame(frame)) return Read::Frame;
        if (_parser.hasFailed()) return Read::Broken;
        // Past the deadline the socket is still looked at once: bytes that came meanwhile are not silence.
        int waitMs = -1;
        if (deadline != Deadline::max()) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on zero waits until the
            // deadline. A deadline already past gives 0, and one further off than a minute is
            // waited for in several rounds.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            waitMs = int(std::clamp<int64_t>(left.count(), 0, 60'000));
        }
        pollfd pollers[2] = {{_socket, POLLIN, 0}, {_wake, POLLIN, 0}};
        const int ready = ::poll(pollers, 2, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Read::Broken;
        if (ready == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return Read::Silent;
            continue;
        }
        if (pollers[1].revents) {
            // Reading the eventfd returns its sum and sets it to zero, so three wake() calls end
            // in one Woken. Bytes that arrived at the same time stay in the socket for the next
            // call.
            uint64_t count = 0;
            [[maybe_unused]] ssize_t read = ::read(_wake, &count, sizeof count);
            return _aborted ? Read::Aborted : Read::Woken;
        }
        uint8_t buffer[64 * 1024];
        const ssize_t count = ::recv(_socket, buffer, sizeof buffer, 0);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (count < 0) return _aborted ? Read::Aborted : Read::Broken;
        if (count == 0) {
            if (_aborted) return Read::Aborted;
            // An end of stream with part of a frame still in the parser is a cut frame, not an
            // orderly close.
            return _parser.pendingBytes() > 0 ? Read::Broken : Read::Closed;
        }
        _parser.feed(buffer, size_t(count));
    }
}

void QZSDeviceLink::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(_wake, &one, sizeof one);
}

void QZSDeviceLink::abort() {
    // Set before the shutdown and the wake-up, so that a thread roused by either already finds the
    // flag.
    _aborted = true;
    ::shutdown(_socket, SHUT_RDWR);
    wake();
}
