#pragma once
// The push service of the local cloud (its paths in ShellRoutes.cpp: "/push/register", "/push/poll" held at
// most 25 s, "/push/send"): a phone registers for a device token, hands it to the account with its user
// information, and fetches what is sent to it by a long poll (held by the server, not by a worker). Kept in
// memory; a restart forgets every token, as a push service forgets a phone that does not register again.

#include <chrono>
#include <deque>
#include <functional>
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

    // Who takes a token's pushes: the account, and the session that uploaded it with that session's terminal
    // (the phone's own id).
    struct Holder {
        long long accountId = 0;
        long long sessionId = 0;
        std::string terminal;
    };

    // A new random token (64 hex digits).
    std::string registerDevice();
    // Pushes sent to the holder's account go to this token from now on. A token that another account holds
    // stays with it unless `released` (asked outside the relay's lock) says that hold has ended: otherwise
    // anyone who learnt a phone's token could take its pushes and send it their own. False when the relay
    // never made the token or it stays with its holder.
    bool bind(const Holder& holder, const std::string& token, const std::function<bool(const Holder&)>& released);
    // The account's pushes stop (sign-out).
    void unbind(long long accountId);
    // Whether a signed-in account takes its pushes through the token: only such a phone's poll is held.
    bool isBound(const std::string& token);
    // Queues the payload for the account's phone: false when none takes pushes.
    bool send(long long accountId, const nlohmann::json& payload);
    // Told after every send, outside the relay's lock (a waiting poll looks again).
    void setArrivalHook(std::function<void()> hook) { _arrived = std::move(hook); }
    // What waits for the token, taken; nullopt for a token never made.
    std::optional<std::vector<nlohmann::json>> take(const std::string& token);
    // A new poll of the token: its number. A phone polls once at a time, so an older poll of the same token is
    // no longer the latest and ends at once.
    unsigned long long startPoll(const std::string& token);
    bool isLatestPoll(const std::string& token, unsigned long long poll);

private:
    std::mutex _mutex;
    std::function<void()> _arrived;
    std::map<std::string, std::deque<nlohmann::json>> _queues;  // by token
    struct Binding {
        std::string token;
        Holder holder;
    };
    const Holder* holderOf(const std::string& token) const;  // under _mutex
    std::map<long long, Binding> _tokens;                       // by account
    std::map<std::string, unsigned long long> _latestPolls;     // by token
    unsigned long long _polls = 0;
};

}  // namespace LocalCloud
