#pragma once
// The service's HTTPS server: cpp-httplib's request reading, routing and replies over a connection loop of our
// own, which the library's server leaves no hooks for: a deadline for the TLS handshake and for each request's
// head and body (from its first byte), a cap on the connections of one client address, a connection closed
// after a refused request, and replies that wait (long polls) parked off the workers until they are ready.
// The service runs it with the default Limits and keeps connections alive 15 s idle (main.cpp). A request
// whose length is not plain digits, or whose head holds a NUL, is refused (400) and its connection closed.
//
// The statics below are for handlers, on the worker that runs them; outside such a worker they do nothing.

#include <httplib.h>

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
        std::chrono::milliseconds handshake{10'000};  // the TLS handshake
        std::chrono::milliseconds request{5'000};     // a request's head and body, from its first byte
        std::chrono::milliseconds write{10'000};      // any write that makes no progress
    };
    // An answer that waits: asked again at every wake() and once more at its deadline (`expired` true), when
    // it must give its body. The first body it gives is the reply's (JSON, status 200).
    using Deferred = std::function<std::optional<std::string>(bool expired)>;

    // `accepted` is told of every connection the listener accepts.
    HTTPSServer(const std::string& certificate, const std::string& key, Limits limits, std::function<void()> accepted);
    ~HTTPSServer() override;

    // The connection closes once the reply to the current request is written.
    static void closeAfterReply();
    // The current request's head held a NUL byte (which the library's header reading would hide).
    static bool headHadNul();
    // The current request gets no reply now: its connection leaves the worker and waits for `answer`.
    // False (and nothing changes) outside a worker of this server.
    bool defer(Clock::time_point deadline, Deferred answer);
    // Asks the waiting answers again: what they wait for may have arrived.
    void wake();

private:
    struct Connection;
    struct Parked;
    bool process_and_close_socket(socket_t sock) override;
    void serve(std::unique_ptr<Connection> connection);
    void park(std::unique_ptr<Connection> connection, Clock::time_point deadline, Deferred answer, bool closeAfter);
    void watchParked();
    void resume(std::unique_ptr<Connection> connection, const std::string& body, bool closeAfter);

    const Limits _limits;
    std::function<void()> _accepted;
    httplib::TaskQueue* _queue = nullptr;

    std::mutex _clientsMutex;
    std::map<std::string, size_t> _clients;  // open connections by address

    std::mutex _parkedMutex;
    std::condition_variable _parkedChanged;
    std::vector<Parked> _parked;
    bool _woken = false;
    bool _stopping = false;
    std::thread _watcher;
};

}  // namespace LocalCloud
