#include "PacedWriter.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace LocalCloud {

namespace {

// One send at most; a frame is written over several when it is larger.
constexpr size_t kLargestSend = 64 * 1024;

}  // namespace

PacedWriter::PacedWriter(int socket, std::optional<int> bytesPerSecond, Clock::time_point now)
    : _socket(socket), _refilled(now) {
    if (bytesPerSecond && *bytesPerSecond >= 1) {
        _rate = double(*bytesPerSecond);
        _capacity = std::max(1.0, *_rate / 25.0);
        _tokens = _capacity;
    }
}

void PacedWriter::push(std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    _queued += bytes.size();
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
    const auto wait = std::chrono::duration<double>((wanted - _tokens) / *_rate);
    return _refilled + std::chrono::ceil<Clock::duration>(wait);
}

bool PacedWriter::write(Clock::time_point now) {
    refill(now);
    while (!_pieces.empty()) {
        const auto& piece = _pieces.front();
        size_t count = std::min(piece.size() - _offset, kLargestSend);
        if (_rate) count = std::min(count, size_t(_tokens));
        if (count == 0) return true;
        const ssize_t sent = ::send(_socket, piece.data() + _offset, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!_blockedSince) _blockedSince = now;
            return true;
        }
        if (sent <= 0) return false;
        _blockedSince.reset();
        if (_rate) _tokens -= double(sent);
        _offset += size_t(sent);
        _queued -= size_t(sent);
        _written += size_t(sent);
        if (_offset == piece.size()) {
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
