#include "HTTPSServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace LocalCloud {

namespace {

using Clock = HTTPSServer::Clock;

// The server's workers, counting what the listener hands them: one task a connection accepted. The next task
// goes to the worker that became idle last, so bursts of short tasks (a handshake's step, a request) keep to a few
// warm threads: a thread's stack pages stay resident once touched, and handing work round all of them (as a
// plain condition variable's queue of waiters does) would keep every worker's stack in memory.
class WorkerPool : public httplib::TaskQueue {
public:
    WorkerPool(size_t threads, std::function<void()> accepted, std::function<void()> stopping)
        : _accepted(std::move(accepted)), _stopping(std::move(stopping)) {
        _workers.reserve(threads);
        for (size_t i = 0; i < threads; ++i) _workers.push_back(std::make_unique<Worker>());
        for (auto& worker : _workers) worker->thread = std::thread([this, self = worker.get()] { run(*self); });
    }
    void enqueue(std::function<void()> task) override {
        if (_accepted) _accepted();
        enqueueOwn(std::move(task));
    }
    // Work of our own (a parked reply resumed, a connection with bytes to read), not a new connection.
    void enqueueOwn(std::function<void()> task) {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
        wakeOne();
    }
    // The listener stopped: no more work of our own comes, and the workers end once they finish what is queued.
    void shutdown() override {
        _stopping();
        {
            std::lock_guard lock(_mutex);
            _shuttingDown = true;
            while (!_idle.empty()) wakeOne();
        }
        for (auto& worker : _workers) worker->thread.join();
    }

private:
    struct Worker {
        std::thread thread;
        std::condition_variable wake;
        bool woken = false;
    };
    // Under _mutex.
    void wakeOne() {
        if (_idle.empty()) return;
        Worker* worker = _idle.back();
        _idle.pop_back();
        worker->woken = true;
        worker->wake.notify_one();
    }
    void run(Worker& self) {
        std::unique_lock lock(_mutex);
        while (true) {
            if (!_tasks.empty()) {
                std::function<void()> task = std::move(_tasks.front());
                _tasks.pop_front();
                lock.unlock();
                task();
                task = nullptr;  // what it holds (a connection) goes outside the lock
                lock.lock();
                continue;
            }
            if (_shuttingDown) return;
            self.woken = false;
            _idle.push_back(&self);
            self.wake.wait(lock, [&] { return self.woken; });
        }
    }

    std::function<void()> _accepted;
    std::function<void()> _stopping;
    std::mutex _mutex;
    std::deque<std::function<void()>> _tasks;
    std::vector<Worker*> _idle;  // the latest to become idle last
    bool _shuttingDown = false;
    std::vector<std::unique_ptr<Worker>> _workers;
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
    std::function<void(std::unique_ptr<HTTPSServer::Taken>)> take;  // the handler writes the reply itself
};
thread_local RequestState* tCurrent = nullptr;

}  // namespace

struct HTTPSServer::Connection {
    HTTPSServer& server;
    int socket = -1;
    SSL* ssl = nullptr;
    std::string client;
    bool graceful = false;
    bool established = false;  // the TLS handshake is done
    bool silent = true;        // no request begun yet: counted in the server's _silent
    Clock::time_point accepted = Clock::now();
    Clock::time_point silentUntil{};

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
            if (silent) forgetSilent();
        }
        // The last connection of a burst is gone: the heap pages its workers freed go back to the system.
        if (last) malloc_trim(0);
    }
    // A request begins: the connection no longer counts as silent.
    void spoke() {
        if (!silent) return;
        std::lock_guard lock(server._clientsMutex);
        forgetSilent();
    }

private:
    // Under the server's _clientsMutex.
    void forgetSilent() {
        silent = false;
        --server._silentTotal;
        if (--server._silent[client] == 0) server._silent.erase(client);
    }
};

struct HTTPSServer::Waiting {
    std::unique_ptr<Connection> connection;
    short events = POLLIN;
    Clock::time_point deadline;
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
        if (_state.deferred || _state.take) return ssize_t(size);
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
        auto* queue = new WorkerPool(_limits.workers, _accepted, [this] {
            std::lock_guard lock(_queueMutex);
            _queue = nullptr;
        });
        std::lock_guard lock(_queueMutex);
        _queue = queue;
        return queue;
    };
    _silentLimit = _limits.silentConnections;
    _silenceMs = _limits.silence.count();
    _wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    _poller = std::thread([this] { runPoller(); });
}

HTTPSServer::~HTTPSServer() {
    {
        std::lock_guard lock(_parkedMutex);
        _stopping = true;
        _parked.clear();
    }
    _parkedChanged.notify_all();
    if (_watcher.joinable()) _watcher.join();
    {
        std::lock_guard lock(_incomingMutex);
        _pollerStopping = true;
    }
    const uint64_t one = 1;
    (void)!::write(_wakeFd, &one, sizeof one);
    if (_poller.joinable()) _poller.join();
    _incoming.clear();
    ::close(_wakeFd);
}

void HTTPSServer::setSilentLimits(size_t connections, std::chrono::milliseconds silence) {
    _silentLimit = connections;
    _silenceMs = silence.count();
    const uint64_t one = 1;
    (void)!::write(_wakeFd, &one, sizeof one);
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

bool HTTPSServer::takeOver(std::function<void(std::unique_ptr<Taken>)> take) {
    if (!tCurrent) return false;
    tCurrent->take = std::move(take);
    return true;
}

HTTPSServer::Taken::Taken(std::unique_ptr<Connection> connection) : _connection(std::move(connection)) {}
HTTPSServer::Taken::~Taken() = default;
int HTTPSServer::Taken::socket() const { return _connection->socket; }
SSL* HTTPSServer::Taken::ssl() const { return _connection->ssl; }
void HTTPSServer::Taken::finished() { _connection->graceful = true; }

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
        ++_silent[client];
        ++_silentTotal;
    }
    auto connection = std::make_unique<Connection>(*this, sock, client);
    connection->silentUntil = connection->accepted + std::chrono::milliseconds(_silenceMs.load());
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const int flags = ::fcntl(sock, F_GETFL);
    if (flags < 0 || ::fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    // Its TLS session is made when its first bytes arrive: a connection that never sends costs a socket only.
    const auto deadline = connection->silentUntil;
    watch(std::move(connection), POLLIN, deadline);
    return true;
}

// On a worker, when the handshake has bytes to read or room to write: as far as they take it.
void HTTPSServer::handshake(std::unique_ptr<Connection> connection) {
    if (!connection->ssl) {
        connection->ssl = SSL_new(ssl_context());
        if (!connection->ssl || SSL_set_fd(connection->ssl, connection->socket) != 1) return;
    }
    ERR_clear_error();
    const int result = SSL_accept(connection->ssl);
    if (result != 1) {
        const int error = SSL_get_error(connection->ssl, result);
        const auto deadline = connection->silentUntil;
        if (error == SSL_ERROR_WANT_READ) watch(std::move(connection), POLLIN, deadline);
        if (error == SSL_ERROR_WANT_WRITE) watch(std::move(connection), POLLOUT, deadline);
        return;
    }
    connection->established = true;
    serve(std::move(connection));
}

void HTTPSServer::serve(std::unique_ptr<Connection> connection) {
    while (is_running()) {
        // Until its next request begins (or it idles out) the connection waits in the poller, not here.
        if (SSL_pending(connection->ssl) == 0 && !waitFor(connection->socket, POLLIN, Clock::now())) {
            const auto deadline = connection->silent
                                      ? connection->silentUntil
                                      : Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
            watch(std::move(connection), POLLIN, deadline);
            return;
        }
        connection->spoke();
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
        if (state.take) {
            state.take(std::unique_ptr<Taken>(new Taken(std::move(connection))));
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
            auto shared = std::make_shared<std::unique_ptr<Connection>>(std::move(parked.connection));
            toWorker([this, shared, text = std::move(*body), close = parked.closeAfter] {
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

// False (the task dropped, and with it what it holds) once the workers take no more.
bool HTTPSServer::toWorker(std::function<void()> task) {
    std::lock_guard lock(_queueMutex);
    if (!_queue) return false;
    static_cast<WorkerPool*>(_queue)->enqueueOwn(std::move(task));
    return true;
}

void HTTPSServer::watch(std::unique_ptr<Connection> connection, short events, Clock::time_point deadline) {
    {
        std::lock_guard lock(_incomingMutex);
        if (_pollerStopping) return;
        _incoming.push_back({std::move(connection), events, deadline});
    }
    const uint64_t one = 1;
    (void)!::write(_wakeFd, &one, sizeof one);
}

// The poller's thread: every waiting connection in one poll. One that is ready goes to a worker (its handshake
// or its next request), one past its deadline is closed. Only this thread touches `waiting`.
void HTTPSServer::runPoller() {
    std::vector<Waiting> waiting;
    std::vector<pollfd> ready;
    while (true) {
        {
            std::lock_guard lock(_incomingMutex);
            if (_pollerStopping) break;
            for (auto& entry : _incoming) waiting.push_back(std::move(entry));
            _incoming.clear();
        }
        closeSilentPastTheCap(waiting);
        auto next = Clock::now() + std::chrono::seconds(60);
        ready.assign(1, pollfd{_wakeFd, POLLIN, 0});
        for (const auto& entry : waiting) {
            ready.push_back({entry.connection->socket, entry.events, 0});
            next = std::min(next, entry.deadline);
        }
        // Rounded up, so that a deadline less than a millisecond away is not polled for again and again.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
        if (::poll(ready.data(), ready.size(), int(std::clamp<long long>(left, 0, 60'000))) < 0)
            for (auto& entry : ready) entry.revents = 0;
        if (ready[0].revents) {
            uint64_t count;
            while (::read(_wakeFd, &count, sizeof count) > 0) {
            }
        }
        const auto now = Clock::now();
        size_t kept = 0;
        for (size_t i = 0; i < waiting.size(); ++i) {
            auto& entry = waiting[i];
            const short events = ready[i + 1].revents;
            if (events & (entry.events | POLLHUP | POLLERR)) {
                auto shared = std::make_shared<std::unique_ptr<Connection>>(std::move(entry.connection));
                toWorker([this, shared] {
                    if ((*shared)->established) serve(std::move(*shared));
                    else handshake(std::move(*shared));
                });
                continue;
            }
            if (events & POLLNVAL || now >= entry.deadline) {
                entry.connection.reset();
                continue;
            }
            if (kept != i) waiting[kept] = std::move(entry);
            ++kept;
        }
        waiting.resize(kept);
    }
}

// Past the cap, the client holding the most silent connections loses its oldest waiting one: a client's flood of
// silent connections pushes out its own, not another client's new one.
void HTTPSServer::closeSilentPastTheCap(std::vector<Waiting>& waiting) {
    std::map<std::string, size_t> silent;
    size_t total;
    {
        std::lock_guard lock(_clientsMutex);
        total = _silentTotal;
        if (total <= _silentLimit) return;
        silent = _silent;
    }
    const size_t limit = _silentLimit;
    while (total > limit) {
        auto chosen = waiting.end();
        size_t most = 0;
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (!it->connection->silent) continue;
            const size_t held = silent[it->connection->client];
            if (chosen == waiting.end() || held > most ||
                (held == most && it->connection->accepted < chosen->connection->accepted)) {
                chosen = it;
                most = held;
            }
        }
        // The rest are on workers, in their handshakes: back here soon, or closed.
        if (chosen == waiting.end()) return;
        --silent[chosen->connection->client];
        --total;
        waiting.erase(chosen);
    }
}

}  // namespace LocalCloud
