#pragma once
// The local channel on which one run of the program hands a URL (--open-url) to the run already open for
// the same home: a Unix socket "open-url.sock" in the application's home, which only its user can reach
// (the home is 0700, the socket 0600). One line a connection, at most HostOptions::kMaxOpenURLLength
// bytes; the listening side reads it on its own thread and tells the application on the main queue
// (UIApplication::handleIncomingURL). A line that is no URL is refused with a message, nothing else.

#include <atomic>
#include <string>
#include <thread>

class HostURLChannel {
public:
    // The socket's path for the current home; empty (with a message in *error) when it cannot be used.
    static std::string socketPath(std::string* error);
    // True when a running program took the URL; false when none listens (a stale socket is removed).
    static bool handOff(const std::string& url, std::string* error);

    HostURLChannel() = default;
    ~HostURLChannel();
    HostURLChannel(const HostURLChannel&) = delete;
    HostURLChannel& operator=(const HostURLChannel&) = delete;

    // Starts listening; false with a message when the socket cannot be made.
    bool listen(std::string* error);
    void stop();

private:
    void run();

    int _socket = -1;
    std::string _path;
    std::atomic<bool> _stopping = false;
    std::thread _thread;
};
