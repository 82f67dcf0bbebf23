/*
 * Holds a bounded queue of payloads for each registered token and ties an account to one token at
 * a time. A token must be registered before it can be bound; after that, send() finds the queue
 * through the account and take() empties it through the token. One mutex guards the maps, and the
 * callbacks run outside it.
 */
#include "PushRelay.h"

#include <algorithm>

#include "Secrets.h"

namespace LocalCloud {

std::string PushRelay::registerDevice() {
    std::string token = randomToken(32);
    std::lock_guard lock(_mutex);
    if (_queues.size() >= kTokenLimit) {
        for (auto it = _queues.begin(); it != _queues.end(); ++it) {
            if (!holderOf(it->first)) {
                // The poll entry goes first, because its key is read through the iterator that the
                // next erase invalidates.
                _latestPolls.erase(it->first);
                _queues.erase(it);
                break;
            }
        }
    }
    _queues[token];
    return token;
}

// Scans the bindings, so the caller must hold _mutex; the pointer is good only until that binding
// is erased or the lock released.
const PushRelay::Holder* PushRelay::holderOf(const std::string& token) const {
    for (const auto& [account, binding] : _tokens)
        if (binding.token == token) return &binding.holder;
    return nullptr;
}

bool PushRelay::bind(const Holder& holder, const std::string& token, const std::function<bool(const Holder&)>& released) {
    // `released` reads the store, so it is asked unlocked; a holder that changed meanwhile is asked about anew.
    for (int tries = 0; tries < 3; ++tries) {
        std::optional<Holder> asked;
        {
            std::lock_guard lock(_mutex);
            if (!_queues.count(token)) return false;
            const Holder* current = holderOf(token);
            // Copied, since the pointer may dangle once the lock is dropped for released().
            if (current && current->accountId != holder.accountId) asked = *current;
        }
        if (asked && !released(*asked)) return false;
        std::lock_guard lock(_mutex);
        const Holder* current = holderOf(token);
        // Consent covers one account and session: if session 5 was asked about and the token is
        // now held by session 6, another round is needed.
        const bool same = asked ? current && current->accountId == asked->accountId && current->sessionId == asked->sessionId
                                : !current || current->accountId == holder.accountId;
        if (!same) continue;
        // A phone serves one account: the account it signed in to last.
        for (auto it = _tokens.begin(); it != _tokens.end();) it = it->second.token == token ? _tokens.erase(it) : std::next(it);
        // Replaces the account's earlier token, whose queue then receives nothing more for this
        // account.
        _tokens[holder.accountId] = {token, holder};
        return true;
    }
    return false;
}

void PushRelay::unbind(long long accountId) {
    std::lock_guard lock(_mutex);
    _tokens.erase(accountId);
}

bool PushRelay::isBound(const std::string& token) {
    std::lock_guard lock(_mutex);
    return holderOf(token) != nullptr;
}

bool PushRelay::send(long long accountId, const nlohmann::json& payload) {
    {
        std::lock_guard lock(_mutex);
        const auto bound = _tokens.find(accountId);
        if (bound == _tokens.end()) return false;
        auto& queue = _queues[bound->second.token];
        queue.push_back(payload);
        while (queue.size() > kQueueLimit) queue.pop_front();
    }
    // Called after the lock is released, so the callback can call take() without deadlock.
    if (_arrived) _arrived();
    return true;
}

std::optional<std::vector<nlohmann::json>> PushRelay::take(const std::string& token) {
    std::lock_guard lock(_mutex);
    const auto found = _queues.find(token);
    // Unknown token, as opposed to the empty list of a known one with nothing waiting.
    if (found == _queues.end()) return std::nullopt;
    auto& queue = found->second;
    std::vector<nlohmann::json> payloads(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
    queue.clear();
    return payloads;
}

unsigned long long PushRelay::startPoll(const std::string& token) {
    std::lock_guard lock(_mutex);
    if (!_queues.count(token)) return 0;
    // A newer poll supersedes the older: once 8 is issued, isLatestPoll() is false for 7.
    return _latestPolls[token] = ++_polls;
}

bool PushRelay::isLatestPoll(const std::string& token, unsigned long long poll) {
    std::lock_guard lock(_mutex);
    const auto found = _latestPolls.find(token);
    return found != _latestPolls.end() && found->second == poll;
}

}  // namespace LocalCloud
