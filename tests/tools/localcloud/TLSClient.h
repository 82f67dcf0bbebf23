#pragma once
// A raw TLS client of a LocalCloud instance, for what a well-behaved HTTP client never sends: a head cut short
// or trickled, a malformed length. It may connect from another loopback address (the service tells clients
// apart by address). Every read is bounded in time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "support/LocalCloud.h"

namespace NimbravaTest {

// A TCP connection to the instance from `source` (a 127.0.0.0/8 address); -1 when it could not be made.
inline int connectFrom(const LocalCloud& cloud, const std::string& source) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(cloud.port()));
    if (socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
        ::connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return socket;
    if (socket >= 0) ::close(socket);
    return -1;
}

class TLSClient {
public:
    // Connects from `source` (a 127.0.0.0/8 address) and completes the handshake, verifying the instance's CA;
    // connected() tells whether both worked.
    TLSClient(const LocalCloud& cloud, const std::string& source = "127.0.0.1") {
        // Writing to a connection the server closed is what these tests do: a failed write, not a signal.
        std::signal(SIGPIPE, SIG_IGN);
        _socket = connectFrom(cloud, source);
        if (_socket < 0) return;
        timeval patience{10, 0};
        ::setsockopt(_socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        ::setsockopt(_socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        _context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(_context, cloud.caFile().c_str(), nullptr);
        SSL_CTX_set_verify(_context, SSL_VERIFY_PEER, nullptr);
        // Reads return after records without data, so that a look without waiting never blocks on them.
        SSL_CTX_clear_mode(_context, SSL_MODE_AUTO_RETRY);
        _ssl = SSL_new(_context);
        SSL_set_fd(_ssl, _socket);
        SSL_set_tlsext_host_name(_ssl, "localhost");
        _connected = SSL_connect(_ssl) == 1;
    }
    ~TLSClient() {
        if (_ssl) SSL_free(_ssl);
        if (_context) SSL_CTX_free(_context);
        if (_socket >= 0) ::close(_socket);
    }
    TLSClient(const TLSClient&) = delete;
    TLSClient& operator=(const TLSClient&) = delete;

    bool connected() const { return _connected; }
    bool send(const std::string& bytes) {
        return _connected && SSL_write(_ssl, bytes.data(), int(bytes.size())) == int(bytes.size());
    }
    // What arrives within `timeout`, up to the server's close; closed() tells whether it closed.
    std::string read(std::chrono::milliseconds timeout) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (_connected && !_closed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (SSL_pending(_ssl) == 0) {
                pollfd poller{_socket, POLLIN, 0};
                if (left < 0 || ::poll(&poller, 1, int(left)) <= 0) break;
            }
            char buffer[16384];
            const int count = SSL_read(_ssl, buffer, sizeof buffer);
            if (count <= 0) {
                // A record that carried no data (the session tickets TLS 1.3 sends after the handshake) only
                // asks to read on; anything else ends the connection.
                if (SSL_get_error(_ssl, count) == SSL_ERROR_WANT_READ) continue;
                _closed = true;
                break;
            }
            text.append(buffer, size_t(count));
        }
        return text;
    }
    // Whether the server closed the connection (within `timeout` when it has not yet; 0 looks without waiting).
    bool closes(std::chrono::milliseconds timeout) {
        read(timeout);
        return _closed;
    }

private:
    int _socket = -1;
    SSL_CTX* _context = nullptr;
    SSL* _ssl = nullptr;
    bool _connected = false;
    bool _closed = false;
};

}  // namespace NimbravaTest
