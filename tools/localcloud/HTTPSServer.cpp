#include "HTTPSServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace LocalCloud {

namespace {

using Clock = HTTPSServer::Clock;

// The task queue of the library's workers, counting what it is handed: one task a connection accepted.
class CountingThreadPool : public httplib::ThreadPool {
public:
    CountingThreadPool(size_t threads, std::function<void()> accepted)
        : ThreadPool(threads), _accepted(std::move(accepted)) {}
    void enqueue(std::function<void()> task) override {
        if (_accepted) _accepted();
        ThreadPool::enqueue(std::move(task));
    }
    // Work of our own (a parked reply resumed), not a new connection.
    void enqueueOwn(std::function<void()> task) { ThreadPool::enqueue(std::move(task)); }

private:
    std::function<void()> _accepted;
};

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 60'000));
}

// Waits until the socket is ready for `events` or the deadline passes.
bool waitFor(int socket, short events, Clock::time_point deadline) {
    while (true) {
        pollfd poller{socket, events, 0};
        const int ready = ::poll(&poller, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

std::string addressText(const sockaddr_storage& address, int* port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        if (port) *port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &in.sin6_addr, text, sizeof text);
        if (port) *port = ntohs(in.sin6_port);
    }
    return text;
}

std::string peerOf(int socket, int* port = nullptr) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
    return addressText(address, port);
}

// What a handler may ask of the connection that carries its request.
struct RequestState {
    bool closeAfter = false;
    bool headHadNul = false;
    bool deferred = false;
    Clock::time_point deadline{};
    HTTPSServer::Deferred answer;
};
thread_local RequestState* tCurrent = nullptr;

}  // namespace

struct HTTPSServer::Connection {
    HTTPSServer& server;
    int socket = -1;
    SSL* ssl = nullptr;
    std::string client;
    bool graceful = false;

    Connection(HTTPSServer& server, int socket, std::string client)
        : server(server), socket(socket), client(std::move(client)) {}
    ~Connection() {
        if (ssl) {
            if (graceful) SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        bool last;
        {
            std::lock_guard lock(server._clientsMutex);
            if (--server._clients[client] == 0) server._clients.erase(client);
            last = server._clients.empty();
        }
        // The last connection of a burst is gone: the heap pages its workers freed go back to the system.
        if (last) malloc_trim(0);
    }
};

struct HTTPSServer::Parked {
    std::unique_ptr<Connection> connection;
    Clock::time_point deadline;
    Deferred answer;
    bool closeAfter = false;
};

namespace {

// One request's reading and its reply's writing over the connection's TLS session. The head and body must
// arrive before the request's deadline; a reply being deferred is not written at all.
class TLSStream : public httplib::Stream {
public:
    TLSStream(int socket, SSL* ssl, const HTTPSServer::Limits& limits, RequestState& state)
        : _socket(socket), _ssl(ssl), _limits(limits), _state(state),
          _readDeadline(Clock::now() + limits.request) {}

    bool is_readable() const override {
        if (SSL_pending(_ssl) > 0 || waitFor(_socket, POLLIN, _readDeadline)) return true;
        _state.closeAfter = true;
        return false;
    }
    bool is_writable() const override { return waitFor(_socket, POLLOUT, Clock::now() + _limits.write); }

    ssize_t read(char* ptr, size_t size) override {
        while (true) {
            ERR_clear_error();
            const int count = SSL_read(_ssl, ptr, int(std::min<size_t>(size, 1 << 30)));
            if (count > 0) {
                scanHead(ptr, size_t(count));
                return count;
            }
            const int error = SSL_get_error(_ssl, count);
            if (error == SSL_ERROR_ZERO_RETURN) return 0;
            if (error == SSL_ERROR_WANT_READ && waitFor(_socket, POLLIN, _readDeadline)) continue;
            if (error == SSL_ERROR_WANT_WRITE && waitFor(_socket, POLLOUT, _readDeadline)) continue;
            // Late or broken: whatever the library answers, the connection ends with it.
            _state.closeAfter = true;
            return -1;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (_state.deferred) return ssize_t(size);
        return writeAll(_socket, _ssl, ptr, size, _limits.write) ? ssize_t(size) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = peerOf(_socket, &port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) ip = addressText(address, &port);
    }
    socket_t socket() const override { return _socket; }

    static bool writeAll(int socket, SSL* ssl, const char* ptr, size_t size, std::chrono::milliseconds patience) {
        size_t written = 0;
        while (written < size) {
            ERR_clear_error();
            const int count = SSL_write(ssl, ptr + written, int(std::min<size_t>(size - written, 1 << 30)));
            if (count > 0) {
                written += size_t(count);
                continue;
            }
            const int error = SSL_get_error(ssl, count);
            if (error == SSL_ERROR_WANT_WRITE && waitFor(socket, POLLOUT, Clock::now() + patience)) continue;
            if (error == SSL_ERROR_WANT_READ && waitFor(socket, POLLIN, Clock::now() + patience)) continue;
            return false;
        }
        return true;
    }

private:
    // The library reads the head a byte at a time and keeps a header value only up to a NUL: look at the
    // bytes themselves until the empty line that ends the head.
    void scanHead(const char* bytes, size_t count) {
        for (size_t i = 0; i < count && _inHead; ++i) {
            const char c = bytes[i];
            if (c == '\0') _state.headHadNul = true;
            _last = (_last << 8) | uint8_t(c);
            if ((_last & 0xFFFFFFFF) == 0x0D0A0D0A || (_last & 0xFFFF) == 0x0A0A) _inHead = false;
        }
    }

    int _socket;
    SSL* _ssl;
    const HTTPSServer::Limits& _limits;
    RequestState& _state;
    Clock::time_point _readDeadline;
    bool _inHead = true;
    uint32_t _last = 0;
};

}  // namespace

HTTPSServer::HTTPSServer(const std::string& certificate, const std::string& key, Limits limits,
                         std::function<void()> accepted)
    : SSLServer(certificate.c_str(), key.c_str()), _limits(limits), _accepted(std::move(accepted)) {
    new_task_queue = [this] {
        auto* queue = new CountingThreadPool(_limits.workers, _accepted);
        _queue = queue;
        return queue;
    };
}

HTTPSServer::~HTTPSServer() {
    {
        std::lock_guard lock(_parkedMutex);
        _stopping = true;
        _parked.clear();
    }
    _parkedChanged.notify_all();
    if (_watcher.joinable()) _watcher.join();
}

void HTTPSServer::closeAfterReply() {
    if (tCurrent) tCurrent->closeAfter = true;
}

bool HTTPSServer::headHadNul() { return tCurrent && tCurrent->headHadNul; }

bool HTTPSServer::defer(Clock::time_point deadline, Deferred answer) {
    if (!tCurrent) return false;
    tCurrent->deferred = true;
    tCurrent->deadline = deadline;
    tCurrent->answer = std::move(answer);
    return true;
}

void HTTPSServer::wake() {
    {
        std::lock_guard lock(_parkedMutex);
        _woken = true;
    }
    _parkedChanged.notify_all();
}

bool HTTPSServer::process_and_close_socket(socket_t sock) {
    const std::string client = peerOf(sock);
    {
        // Past its share a client's new connection is closed at once, before any work for it.
        std::lock_guard lock(_clientsMutex);
        size_t& open = _clients[client];
        if (open >= _limits.connectionsPerClient) {
            if (open == 0) _clients.erase(client);
            ::close(sock);
            return false;
        }
        ++open;
    }
    auto connection = std::make_unique<Connection>(*this, sock, client);
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const int flags = ::fcntl(sock, F_GETFL);
    if (flags < 0 || ::fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    connection->ssl = SSL_new(ssl_context());
    if (!connection->ssl || SSL_set_fd(connection->ssl, sock) != 1) return false;
    const auto deadline = Clock::now() + _limits.handshake;
    while (true) {
        ERR_clear_error();
        const int result = SSL_accept(connection->ssl);
        if (result == 1) break;
        const int error = SSL_get_error(connection->ssl, result);
        if (error == SSL_ERROR_WANT_READ && waitFor(sock, POLLIN, deadline)) continue;
        if (error == SSL_ERROR_WANT_WRITE && waitFor(sock, POLLOUT, deadline)) continue;
        return false;
    }
    serve(std::move(connection));
    return true;
}

void HTTPSServer::serve(std::unique_ptr<Connection> connection) {
    while (is_running()) {
        // Kept alive until the client sends its next request or idles out.
        if (SSL_pending(connection->ssl) == 0 &&
            !waitFor(connection->socket, POLLIN, Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_)))
            return;
        RequestState state;
        TLSStream stream(connection->socket, connection->ssl, _limits, state);
        bool closed = false;
        tCurrent = &state;
        const bool answered = process_request(stream, false, closed, [&](httplib::Request& request) {
            request.ssl = connection->ssl;
        });
        tCurrent = nullptr;
        if (state.deferred) {
            park(std::move(connection), state.deadline, std::move(state.answer), closed || state.closeAfter);
            return;
        }
        if (!answered || closed || state.closeAfter) {
            connection->graceful = answered;
            return;
        }
    }
}

void HTTPSServer::park(std::unique_ptr<Connection> connection, Clock::time_point deadline, Deferred answer,
                       bool closeAfter) {
    std::lock_guard lock(_parkedMutex);
    if (_stopping) return;
    if (!_watcher.joinable()) _watcher = std::thread([this] { watchParked(); });
    _parked.push_back({std::move(connection), deadline, std::move(answer), closeAfter});
    _woken = true;
    _parkedChanged.notify_all();
}

// One thread watches every parked reply: it asks them again when woken, answers them at their deadlines and
// lets go of those whose client went away.
void HTTPSServer::watchParked() {
    std::unique_lock lock(_parkedMutex);
    while (!_stopping) {
        auto wakeAt = Clock::now() + std::chrono::seconds(1);
        for (const auto& parked : _parked) wakeAt = std::min(wakeAt, parked.deadline);
        _parkedChanged.wait_until(lock, wakeAt, [this] { return _woken || _stopping; });
        if (_stopping) return;
        const bool woken = _woken;
        _woken = false;
        std::vector<Parked> waiting = std::move(_parked);
        _parked.clear();
        lock.unlock();
        std::vector<Parked> still;
        for (auto& parked : waiting) {
            // A client that sent more or hung up while it waited has given up on this reply.
            pollfd poller{parked.connection->socket, POLLIN, 0};
            if (::poll(&poller, 1, 0) > 0) continue;
            const bool expired = Clock::now() >= parked.deadline;
            std::optional<std::string> body;
            if (expired || woken) body = parked.answer(expired);
            if (!body && expired) body = "{}";
            if (!body) {
                still.push_back(std::move(parked));
                continue;
            }
            // A server that stopped has no workers left to write it.
            if (!is_running()) continue;
            auto* queue = static_cast<CountingThreadPool*>(_queue);
            auto shared = std::make_shared<std::unique_ptr<Connection>>(std::move(parked.connection));
            queue->enqueueOwn([this, shared, text = std::move(*body), close = parked.closeAfter] {
                resume(std::move(*shared), text, close);
            });
        }
        lock.lock();
        for (auto& parked : still) _parked.push_back(std::move(parked));
    }
}

void HTTPSServer::resume(std::unique_ptr<Connection> connection, const std::string& body, bool closeAfter) {
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n" +
                              (closeAfter ? std::string("Connection: close\r\n")
                                          : "Keep-Alive: timeout=" + std::to_string(keep_alive_timeout_sec_) +
                                                "\r\nConnection: Keep-Alive\r\n") +
                              "\r\n" + body;
    if (!TLSStream::writeAll(connection->socket, connection->ssl, reply.data(), reply.size(), _limits.write)) return;
    connection->graceful = true;
    if (!closeAfter) serve(std::move(connection));
}

}  // namespace LocalCloud
