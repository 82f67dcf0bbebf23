/*
 * Passes a URL between two runs through a Unix socket in the home directory. The sending side
 * connects, writes the URL and a newline, and closes without reading a reply. The listening side
 * accepts one peer at a time on its own thread, reads one line, parses it and queues the URL for
 * the main thread. Both sides get the path from the same function, so they meet only when their
 * home directory is the same.
 */
#include "UIKitHost/HostURLChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIApplication.h"
#include "UIKitHost/HostOptions.h"

namespace {

bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too: with Linux's 108-byte sun_path, 107 characters pass and
    // 108 are refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads one line, bounded in size and time, from a connected peer.
std::string readLine(int peer) {
    std::string line;
    char buffer[512];
    // Silence is counted over the whole read and not reset by data: 20 waits of 100 ms give a
    // quiet peer about two seconds.
    for (int waits = 0; waits < 20 && line.size() <= HostOptions::kMaxOpenURLLength;) {
        pollfd ready{peer, POLLIN, 0};
        int polled = poll(&ready, 1, 100);
        if (polled == 0) {
            ++waits;
            continue;
        }
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) break;
        ssize_t got = recv(peer, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        line.append(buffer, size_t(got));
        if (auto end = line.find('\n'); end != std::string::npos) return line.substr(0, end);
    }
    // Reached without a newline: a peer that closed or went quiet still has its text taken as the
    // line, while an overlong one yields an empty string.
    return line.size() <= HostOptions::kMaxOpenURLLength ? line : std::string();
}

}  // namespace

std::string HostURLChannel::socketPath(std::string* error) {
    std::string path = NSHomeDirectory() + "/open-url.sock";
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        if (error) *error = "the home folder's path is too long for the open-url channel";
        return {};
    }
    return path;
}

bool HostURLChannel::handOff(const std::string& url, std::string* error) {
    std::string path = socketPath(error);
    if (path.empty()) return false;
    sockaddr_un address;
    // The result can be ignored, as socketPath has already checked that this path fits.
    fillAddress(path, address);
    int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (peer < 0) return false;
    bool sent = false;
    if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string line = url + "\n";
        // MSG_NOSIGNAL turns a peer that has already closed into a failed send instead of a
        // SIGPIPE that would end the process.
        sent = send(peer, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    } else if (errno == ECONNREFUSED) {
        // Left by a run that ended without cleaning up.
        unlink(path.c_str());
    }
    close(peer);
    return sent;
}

HostURLChannel::~HostURLChannel() { stop(); }

bool HostURLChannel::listen(std::string* error) {
    _path = socketPath(error);
    if (_path.empty()) return false;
    sockaddr_un address;
    fillAddress(_path, address);
    _socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_socket < 0) {
        if (error) *error = std::string("open-url channel: ") + std::strerror(errno);
        return false;
    }
    // bind fails on an existing file. This also takes the path from a run still listening, so try
    // handOff first.
    unlink(_path.c_str());
    // The umask is process-wide, so it is narrowed only around bind, which creates the socket
    // file.
    mode_t previous = umask(077);
    int bound = bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(previous);
    if (bound != 0 || chmod(_path.c_str(), 0600) != 0 || ::listen(_socket, 4) != 0) {
        if (error) *error = std::string("open-url channel: ") + std::strerror(errno);
        close(_socket);
        _socket = -1;
        return false;
    }
    _stopping = false;
    _thread = std::thread([this] { run(); });
    return true;
}

void HostURLChannel::stop() {
    if (_socket < 0) return;
    _stopping = true;
    // Join before closing, because run() still polls and accepts on this descriptor.
    if (_thread.joinable()) _thread.join();
    close(_socket);
    _socket = -1;
    unlink(_path.c_str());
}

void HostURLChannel::run() {
    while (!_stopping) {
        pollfd ready{_socket, POLLIN, 0};
        // The 200 ms limit lets the loop notice _stopping when nobody connects.
        if (poll(&ready, 1, 200) <= 0) continue;
        int peer = accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) continue;
        std::string line = readLine(peer);
        close(peer);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto url = NSURL::URLWithString(line);
        if (!url || url->scheme().empty()) {
            std::fprintf(stderr, "open-url: not a URL, ignored\n");
            continue;
        }
        dispatch_async(dispatch_get_main_queue(),
                       [url] { UIApplication::sharedApplication()->handleIncomingURL(url); });
    }
}
