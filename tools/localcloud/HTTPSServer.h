#pragma once
// The service's HTTPS server: cpp-httplib's request reading, routing and replies over a connection loop of our
// own, which the library's server leaves no hooks for: a deadline for the TLS handshake and for each request's
// head and body (from its first byte), a cap on the connections of one client address, a connection closed
// after a refused request, and replies that wait (long polls) parked off the workers until they are ready.
// A worker takes a connection only when it has bytes to read: the handshake's waits and the waits between
// requests are one poller thread's, so connections that stay silent hold no worker. Those that have not yet
// begun a request are capped for all clients together; past the cap the client holding most of them loses its
// oldest.
// The service runs it with the default Limits and keeps connections alive 15 s idle (main.cpp). A request
// whose length is not plain digits, or whose head holds a NUL, is refused (400) and its connection closed.
//
// The statics below are for handlers, on the worker that runs them; outside such a worker they do nothing.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace LocalCloud {

class HTTPSServer : public httplib::SSLServer {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        size_t workers = 256;
        size_t connectionsPerClient = 128;
        // From the accept to the first request's first byte (the TLS handshake included): a phone on a slow
        // link needs a second or two.
        std::chrono::milliseconds silence{5'000};
        // Connections in that state at once, for all clients: room for a thousand phones connecting at once.
        size_t silentConnections = 1024;
        std::chrono::milliseconds request{5'000};     // a request's head and body, from its first byte
        std::chrono::milliseconds write{10'000};      // any write that makes no progress
    };
    // An answer that waits: asked again at every wake() and once more at its deadline (`expired` true), when
    // it must give its body. The first body it gives is the reply's (JSON, status 200).
    using Deferred = std::function<std::optional<std::string>(bool expired)>;

    // `accepted` is told of every connection the listener accepts.
    HTTPSServer(const std::string& certificate, const std::string& key, Limits limits, std::function<void()> accepted);
    ~HTTPSServer() override;

    // The Limits' silence and silentConnections from now on (tests).
    void setSilentLimits(size_t connections, std::chrono::milliseconds silence);

    // The connection closes once the reply to the current request is written.
    static void closeAfterReply();
    // The current request's head held a NUL byte (which the library's header reading would hide).
    static bool headHadNul();
    // The current request gets no reply now: its connection leaves the worker and waits for `answer`.
    // False (and nothing changes) outside a worker of this server.
    bool defer(Clock::time_point deadline, Deferred answer);
    // Asks the waiting answers again: what they wait for may have arrived.
    void wake();

    // A connection a handler took off the server to write its own reply, off the workers (below).
    class Taken;
    // The current request's reply is written by `take`, which gets the connection once the handler returns
    // (the library's reply is not written, and no further request is read from it). False outside a worker.
    bool takeOver(std::function<void(std::unique_ptr<Taken>)> take);

private:
    struct Connection;
    struct Parked;
    bool process_and_close_socket(socket_t sock) override;
    void serve(std::unique_ptr<Connection> connection);
    void park(std::unique_ptr<Connection> connection, Clock::time_point deadline, Deferred answer, bool closeAfter);
    void watchParked();
    void resume(std::unique_ptr<Connection> connection, const std::string& body, bool closeAfter);
    bool toWorker(std::function<void()> task);

    // The poller: connections waiting for their next bytes (the handshake's, a request's first).
    struct Waiting;
    void handshake(std::unique_ptr<Connection> connection);
    void watch(std::unique_ptr<Connection> connection, short events, Clock::time_point deadline);
    void runPoller();
    void closeSilentPastTheCap(std::vector<Waiting>& waiting);

    const Limits _limits;
    std::function<void()> _accepted;
    std::mutex _queueMutex;
    httplib::TaskQueue* _queue = nullptr;  // the workers, while they take work

    std::mutex _clientsMutex;
    std::map<std::string, size_t> _clients;  // open connections by address
    std::map<std::string, size_t> _silent;   // of those, the ones that have not begun a request
    size_t _silentTotal = 0;
    std::atomic<size_t> _silentLimit;
    std::atomic<long long> _silenceMs;

    std::mutex _parkedMutex;
    std::condition_variable _parkedChanged;
    std::vector<Parked> _parked;
    bool _woken = false;
    bool _stopping = false;
    std::thread _watcher;

    std::mutex _incomingMutex;
    std::vector<Waiting> _incoming;  // handed to the poller, not yet taken by it
    bool _pollerStopping = false;
    int _wakeFd = -1;
    std::thread _poller;
};

// Its socket (non-blocking) and TLS session. Dropping it closes the connection; the server must outlive it.
class HTTPSServer::Taken {
public:
    ~Taken();
    int socket() const;
    SSL* ssl() const;
    // The reply was written whole: the session ends with its close notice.
    void finished();

private:
    friend class HTTPSServer;
    explicit Taken(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> _connection;
};

}  // namespace LocalCloud
