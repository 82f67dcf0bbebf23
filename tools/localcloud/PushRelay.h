#pragma once
// The push service of the local cloud: a phone registers for a device token, hands it to the account with its
// user information, and fetches what is sent to it by a long poll. Kept in memory; a restart forgets every token,
// as a push service forgets a phone that does not register again.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace LocalCloud {

class PushRelay {
public:
    // Payloads waiting for one phone; older ones are dropped past this, as a push service keeps only the latest.
    static constexpr size_t kQueueLimit = 100;
    // Tokens kept at most; past it a new registration forgets a token no account uses.
    static constexpr size_t kTokenLimit = 10000;

    ~PushRelay();

    // A new random token (64 hex digits).
    std::string registerDevice();
    // Pushes sent to the account go to this token from now on. False when the relay never made it.
    bool bind(long long accountId, const std::string& token);
    // The account's pushes stop (sign-out).
    void unbind(long long accountId);
    // Queues the payload for the account's phone: false when none takes pushes.
    bool send(long long accountId, const nlohmann::json& payload);
    // What waits for the token, waiting up to `wait` for something to arrive; nullopt for a token never made.
    std::optional<std::vector<nlohmann::json>> poll(const std::string& token, std::chrono::milliseconds wait);

private:
    std::mutex _mutex;
    std::condition_variable _arrived;
    bool _closing = false;
    std::map<std::string, std::deque<nlohmann::json>> _queues;  // by token
    std::map<long long, std::string> _tokens;                   // by account
};

}  // namespace LocalCloud
