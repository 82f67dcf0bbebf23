#include "CloudStreams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace LocalCloud {

namespace {

using Clock = std::chrono::steady_clock;

// A client that takes no bytes for this long is gone (the server's own patience with a write).
constexpr auto kStallLimit = std::chrono::seconds(10);
// What the pump takes from a stream's socket at a time, one chunk of the reply.
constexpr size_t kChunk = 64 * 1024;

constexpr const char* kReplyHead =
    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n"
    "Connection: close\r\n\r\n";

}  // namespace

class CloudStreams::Place {
public:
    Place(CloudStreams& owner, RecordAddress address) : _owner(owner), _address(std::move(address)) {}
    ~Place() { _owner.release(_address); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

private:
    CloudStreams& _owner;
    const RecordAddress _address;
};

struct CloudStreams::Stream {
    std::shared_ptr<Place> place;
    std::unique_ptr<HTTPSServer::Taken> connection;
    std::function<void()> ended;
    int feed = -1;  // the pump's end of the socket pair
    std::thread producer;
    std::shared_ptr<std::atomic<bool>> produced = std::make_shared<std::atomic<bool>>(false);
    std::string pending;  // bytes for the client, from `offset` on
    size_t offset = 0;
    bool feedEnded = false;
    Clock::time_point progress = Clock::now();

    ~Stream() {
        if (feed >= 0) ::close(feed);  // the producer's next write fails, and it ends
        if (producer.joinable()) producer.join();
        if (ended) ended();
    }

    // Writes what the connection takes now; false once the client is gone.
    bool flush() {
        while (offset < pending.size()) {
            ERR_clear_error();
            const int count = SSL_write(connection->ssl(), pending.data() + offset, int(pending.size() - offset));
            if (count > 0) {
                offset += size_t(count);
                progress = Clock::now();
                continue;
            }
            return SSL_get_error(connection->ssl(), count) == SSL_ERROR_WANT_WRITE;
        }
        pending.clear();
        offset = 0;
        return true;
    }

    // Takes what the producer wrote as the reply's next chunk (or, at its end, the last one).
    bool fill() {
        char buffer[kChunk];
        const ssize_t count = ::read(feed, buffer, sizeof buffer);
        if (count < 0) return errno == EAGAIN || errno == EINTR;
        // The client's patience is counted from when it has something to take.
        if (pending.empty()) progress = Clock::now();
        char size[24];
        if (count == 0) {
            feedEnded = true;
            pending += "0\r\n\r\n";
            return true;
        }
        std::snprintf(size, sizeof size, "%zx\r\n", size_t(count));
        pending.append(size).append(buffer, size_t(count)).append("\r\n");
        return true;
    }
};

CloudStreams::CloudStreams() {
    if (::pipe2(_wake, O_CLOEXEC | O_NONBLOCK) != 0) _wake[0] = _wake[1] = -1;
}

CloudStreams::~CloudStreams() {
    stop();
    for (const int end : _wake)
        if (end >= 0) ::close(end);
}

CloudStreams::Limits CloudStreams::limits() const {
    std::lock_guard lock(_mutex);
    return _limits;
}

void CloudStreams::setLimits(const Limits& limits) {
    std::lock_guard lock(_mutex);
    _limits = limits;
}

std::shared_ptr<CloudStreams::Place> CloudStreams::reserve(const RecordAddress& address, std::string* refusal) {
    std::lock_guard lock(_mutex);
    if (_stopping) return *refusal = "the service is stopping", nullptr;
    if (_counts.total >= _limits.total) return *refusal = "the service sends its most cloud streams", nullptr;
    if (_counts.devices[address.serial] >= _limits.perDevice)
        return *refusal = "the device's recordings are read by its most streams", nullptr;
    if (_counts.accounts[address.accountId] >= _limits.perAccount)
        return *refusal = "the account reads its most cloud streams", nullptr;
    if (_counts.addresses[address.hash] >= _limits.perAddress)
        return *refusal = "the address is read by its most streams", nullptr;
    ++_counts.total;
    ++_counts.devices[address.serial];
    ++_counts.accounts[address.accountId];
    ++_counts.addresses[address.hash];
    _counts.read[address.hash] = address;
    return std::make_shared<Place>(*this, address);
}

void CloudStreams::release(const RecordAddress& address) {
    std::lock_guard lock(_mutex);
    --_counts.total;
    if (--_counts.devices[address.serial] <= 0) _counts.devices.erase(address.serial);
    if (--_counts.accounts[address.accountId] <= 0) _counts.accounts.erase(address.accountId);
    if (--_counts.addresses[address.hash] <= 0) {
        _counts.addresses.erase(address.hash);
        _counts.read.erase(address.hash);
    }
}

std::optional<RecordAddress> CloudStreams::reading(const std::string& hash) const {
    std::lock_guard lock(_mutex);
    const auto found = _counts.read.find(hash);
    if (found == _counts.read.end()) return std::nullopt;
    return found->second;
}

int CloudStreams::count() const { return _streams.load(); }

void CloudStreams::start(std::shared_ptr<Place> place, std::unique_ptr<HTTPSServer::Taken> connection,
                         std::function<void(int socket)> produce, std::function<void()> ended) {
    auto stream = std::make_unique<Stream>();
    stream->place = std::move(place);
    stream->connection = std::move(connection);
    stream->ended = std::move(ended);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;  // dropped: the client sees it close
    stream->feed = pair[0];
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    // A chunk may go out in parts, from a buffer that moves as it grows.
    SSL_set_mode(stream->connection->ssl(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    stream->pending = kReplyHead;
    stream->producer = std::thread([produce = std::move(produce), socket = pair[1], done = stream->produced] {
        produce(socket);
        ::close(socket);
        *done = true;
    });
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return;  // the stream ends here: its producer finds its socket closed
        _incoming.push_back(std::move(stream));
        ++_streams;
        if (!_pump.joinable()) _pump = std::thread([this] { pump(); });
    }
    wake();
}

void CloudStreams::wake() {
    if (_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(_wake[1], &byte, 1);
    }
}

void CloudStreams::stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    wake();
    if (_pump.joinable()) _pump.join();
    std::vector<std::unique_ptr<Stream>> left;
    {
        std::lock_guard lock(_mutex);
        left.swap(_incoming);
    }
    _streams -= int(left.size());
}

// One thread moves every stream's bytes: it waits for a producer's bytes while a stream has nothing pending,
// for room on the client's connection while it has, and for a client that hangs up.
void CloudStreams::pump() {
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<pollfd> pollers;
    while (true) {
        {
            std::lock_guard lock(_mutex);
            if (_stopping) break;
            for (auto& stream : _incoming) streams.push_back(std::move(stream));
            _incoming.clear();
        }
        pollers.assign(1, pollfd{_wake[0], POLLIN, 0});
        for (const auto& stream : streams) {
            const bool waiting = !stream->pending.empty();
            pollers.push_back({stream->connection->socket(), short(POLLIN | POLLRDHUP | (waiting ? POLLOUT : 0)), 0});
            // The producer's bytes are taken only once the last ones went out.
            pollers.push_back({waiting || stream->feedEnded ? -1 : stream->feed, POLLIN, 0});
        }
        if (::poll(pollers.data(), nfds_t(pollers.size()), 1000) < 0 && errno != EINTR) break;
        if (pollers[0].revents) {
            char drained[64];
            while (::read(_wake[0], drained, sizeof drained) > 0) {
            }
        }
        const auto now = Clock::now();
        size_t kept = 0;
        for (size_t i = 0; i < streams.size(); ++i) {
            Stream& stream = *streams[i];
            const short client = pollers[1 + 2 * i].revents, feed = pollers[2 + 2 * i].revents;
            // The client sends nothing after its request: anything from it, or its hang-up, ends the stream.
            bool going = !(client & (POLLIN | POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
            if (going && feed) going = stream.fill();
            if (going && !stream.pending.empty()) going = stream.flush();
            const bool done = going && stream.feedEnded && stream.pending.empty();
            if (done) stream.connection->finished();
            if (going && !stream.pending.empty() && now - stream.progress > kStallLimit) going = false;
            if (going && !done) {
                streams[kept++] = std::move(streams[i]);
            } else {
                streams[i].reset();
                --_streams;
            }
        }
        streams.resize(kept);
    }
    _streams -= int(streams.size());
    streams.clear();
}

}  // namespace LocalCloud
