#pragma once
// An HTTP server on 127.0.0.1 for tests of network code, on a free port, serving until it is
// destroyed. A test registers its handlers on server() and builds addresses with url(). For bodies
// that arrive in pieces a test decides when, a BodyFeed streams what the test feeds it. The HTTPS
// variant is support/HTTPSLoopbackServer.h.
// Header only: a test binary that includes it links cpp-httplib (pkg-config cpp-httplib).

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace NimbravaTest {

// Pieces of one response body, given by the test and sent in order; end() finishes the body.
class BodyFeed {
public:
    void feed(std::string piece) {
        {
            std::lock_guard lock(_mutex);
            _pieces.push_back(std::move(piece));
        }
        _changed.notify_all();
    }
    void end() {
        {
            std::lock_guard lock(_mutex);
            _ended = true;
        }
        _changed.notify_all();
    }
    // Serves the feed as a chunked body (one feed per request).
    static void serve(const std::shared_ptr<BodyFeed>& feed, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [feed](size_t, httplib::DataSink& sink) { return feed->pump(sink); });
    }

private:
    // Waits (bounded, so a forgotten feed cannot hold the server) for the next piece or the end.
    bool pump(httplib::DataSink& sink) {
        std::unique_lock lock(_mutex);
        if (!_changed.wait_for(lock, std::chrono::seconds(10), [&] { return !_pieces.empty() || _ended; }))
            return false;
        if (_pieces.empty()) {
            sink.done();
            return true;
        }
        std::string piece = std::move(_pieces.front());
        _pieces.pop_front();
        lock.unlock();
        return sink.write(piece.data(), piece.size());
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::string> _pieces;
    bool _ended = false;
};

// Holds server handlers until the test opens it (bounded, so a failed test cannot hold the server), and
// tells the test how many have arrived.
class Gate {
public:
    void wait() {
        std::unique_lock lock(_mutex);
        ++_arrived;
        _changed.notify_all();
        _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _open; });
    }
    void open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    bool waitForArrivals(int count) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _arrived >= count; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _arrived = 0;
    bool _open = false;
};

class LoopbackServer {
public:
    LoopbackServer() : LoopbackServer(std::make_unique<httplib::Server>(), "http", "127.0.0.1") {}
    ~LoopbackServer() { stop(); }
    // Ends serving and waits for the handlers still running. A subclass whose handlers use its own members
    // calls it in its destructor: those members are gone before this class's destructor runs.
    void stop() {
        // stop() only ends a server that is already accepting.
        while (!_server->is_running() && !_listened) std::this_thread::yield();
        _server->stop();
        if (_thread.joinable()) _thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *_server; }
    int port() const { return _port; }
    // Addresses name `host` (the HTTPS server's certificate names "localhost", not 127.0.0.1).
    std::string url(const std::string& path) const {
        return _scheme + "://" + _host + ":" + std::to_string(_port) + path;
    }
    std::string url(const std::string& path, const std::string& host) const {
        return _scheme + "://" + host + ":" + std::to_string(_port) + path;
    }

protected:
    LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme, std::string host)
        : _server(std::move(server)), _scheme(std::move(scheme)), _host(std::move(host)) {
        // Small replies go out at once instead of waiting on the client's delayed acknowledgement.
        _server->set_tcp_nodelay(true);
        _port = _server->bind_to_any_port("127.0.0.1");  // bound and listening from here on
        _thread = std::thread([this] {
            _server->listen_after_bind();
            _listened = true;
        });
    }

private:
    std::unique_ptr<httplib::Server> _server;
    std::string _scheme;
    std::string _host;
    int _port = 0;
    std::atomic<bool> _listened{false};
    std::thread _thread;
};

}  // namespace NimbravaTest
