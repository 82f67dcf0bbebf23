/*
 * Queues byte pieces for one socket and sends them gathered, charging sent bytes to a token bucket
 * when a rate is set. Pushing only queues; write() refills the bucket, sends, and drops the pieces
 * that are finished. Between calls the queued total equals the unsent bytes, with the offset
 * marking how much of the front piece has gone.
 */
#include "PacedWriter.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

namespace LocalCloud {

namespace {

// One send at most; a frame is written over several when it is larger.
constexpr size_t kLargestSend = 64 * 1024;
// Pieces gathered into one send (a frame's header and its shared payload, and the frames after them).
constexpr size_t kPiecesPerSend = 16;

}  // namespace

PacedWriter::PacedWriter(int socket, std::optional<int> bytesPerSecond, Clock::time_point now)
    : _socket(socket), _refilled(now) {
    if (bytesPerSecond && *bytesPerSecond >= 1) {
        _rate = double(*bytesPerSecond);
        // At 100000 bytes a second the bucket holds 4000; below 25 it is held at one, or no whole
        // byte could ever go.
        _capacity = std::max(1.0, *_rate / 25.0);
        _tokens = _capacity;
    }
}

void PacedWriter::push(std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    pushShared(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
}

void PacedWriter::pushShared(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    // An empty piece left alone in the queue would make a send of zero bytes, whose result of 0
    // write() takes for a lost peer.
    if (!bytes || bytes->empty()) return;
    _queued += bytes->size();
    _pieces.push_back(std::move(bytes));
}

void PacedWriter::refill(Clock::time_point now) {
    if (!_rate || now <= _refilled) return;
    _tokens = std::min(_capacity, _tokens + *_rate * std::chrono::duration<double>(now - _refilled).count());
    _refilled = now;
}

PacedWriter::Clock::time_point PacedWriter::nextAllowed() const {
    if (!_rate) return _refilled;
    const double wanted = std::min(_capacity, std::max(1.0, double(_queued)));
    if (_tokens >= wanted) return _refilled;
    // At 1000 bytes a second the bucket holds 40: with 10 tokens and 500 bytes queued, the wait is
    // 30 ms from the last refill.
    const auto wait = std::chrono::duration<double>((wanted - _tokens) / *_rate);
    return _refilled + std::chrono::ceil<Clock::duration>(wait);
}

bool PacedWriter::write(Clock::time_point now) {
    refill(now);
    while (!_pieces.empty()) {
        size_t allowed = kLargestSend;
        if (_rate) allowed = std::min(allowed, size_t(_tokens));
        // A fraction of a token sends nothing but stays in the bucket.
        if (allowed == 0) return true;
        iovec pieces[kPiecesPerSend];
        size_t count = 0, total = 0;
        for (size_t i = 0; i < _pieces.size() && count < kPiecesPerSend && total < allowed; ++i) {
            const auto& piece = *_pieces[i];
            const size_t from = i == 0 ? _offset : 0;
            const size_t size = std::min(piece.size() - from, allowed - total);
            pieces[count++] = {const_cast<uint8_t*>(piece.data() + from), size};
            total += size;
        }
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = count;
        const ssize_t sent = ::sendmsg(_socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Only the first refusal sets the moment, so repeated refusals count as one stall
            // until a send succeeds.
            if (!_blockedSince) _blockedSince = now;
            return true;
        }
        if (sent <= 0) return false;
        _blockedSince.reset();
        if (_rate) _tokens -= double(sent);
        _queued -= size_t(sent);
        _written += size_t(sent);
        // With pieces of 10 and 100 bytes, 30 sent drops the first and leaves the offset at 20 in
        // the second.
        for (size_t left = size_t(sent); left > 0;) {
            const size_t rest = _pieces.front()->size() - _offset;
            if (left < rest) {
                _offset += left;
                break;
            }
            left -= rest;
            _pieces.pop_front();
            _offset = 0;
        }
    }
    return true;
}

bool PacedWriter::stalled(Clock::time_point now, Clock::duration limit) const {
    return _blockedSince && now - *_blockedSince > limit;
}

}  // namespace LocalCloud
