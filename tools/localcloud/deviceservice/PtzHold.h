#pragma once
// Who holds a channel's pan-tilt control token on the device service (LiveRoutes.cpp), kept as the channel's
// setting "ptzToken": the token's hash, the account and session that took it, and when it was last taken or
// used. While the hold is fresh the holder keeps the head from other accounts' receivers of a share.
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceMembers.h"
#include "Secrets.h"

namespace LocalCloud {

inline constexpr long long kPtzSteeredElsewhereCode = 3040;
// The life the token reply tells: for as long after its last use the account that took it keeps the head from
// the others (a phone gone without releasing frees it then). A channel's setting "ptzTokenHold" (seconds)
// changes it for tests.
inline constexpr long long kPtzTokenExpireSeconds = 60;
inline constexpr size_t kPtzTokenLimit = 256;

// One channel's hold; `usedAt` in seconds of the wall clock.
struct PtzHold {
    std::string hash;
    long long accountId = 0;
    long long sessionId = 0;
    double usedAt = 0;
};

// A take, a use and a release each read and write the channel's hold, so they take turns.
inline std::mutex& ptzHoldTurn() {
    static std::mutex turn;
    return turn;
}

inline std::optional<PtzHold> ptzHold(DeviceServiceStore& tables, const std::string& serial, int channel) {
    const json kept = tables.setting(serial, channel, "ptzToken", json());
    // An older service kept the bare hash, of no session: its token is void.
    if (!kept.is_object() || !kept.contains("hash") || !kept["hash"].is_string() || kept["hash"] == "") return std::nullopt;
    return PtzHold{kept["hash"].get<std::string>(), kept.value("account", 0LL), kept.value("session", 0LL),
                   kept.value("usedAt", 0.0)};
}

inline void keepPtzHold(DeviceServiceStore& tables, const std::string& serial, int channel, const std::optional<PtzHold>& hold) {
    const json kept = hold ? json{{"hash", hold->hash}, {"account", hold->accountId}, {"session", hold->sessionId},
                                  {"usedAt", hold->usedAt}}
                           : json();
    if (!tables.setSetting(serial, channel, "ptzToken", kept)) throw Refusal(500, "cannot keep the control token");
}

inline bool ptzHoldLapsed(DeviceServiceStore& tables, const std::string& serial, int channel, const PtzHold& hold) {
    const json seconds = tables.setting(serial, channel, "ptzTokenHold", kPtzTokenExpireSeconds);
    return secondsNow() - hold.usedAt >= (seconds.is_number() ? seconds.get<double>() : double(kPtzTokenExpireSeconds));
}

// Whether `token` (a request's "controlToken") is the held one.
inline bool holdsToken(const std::optional<PtzHold>& held, const json& token) {
    return held && token.is_string() && !token.get<std::string>().empty() &&
           token.get<std::string>().size() <= kPtzTokenLimit && held->hash == sha256Hex(token.get<std::string>());
}

// Whether another account than `accountId` holds the channel's token and its hold has not lapsed.
inline bool steeredByAnother(DeviceServiceStore& tables, const std::string& serial, int channel, long long accountId) {
    const std::lock_guard<std::mutex> turn(ptzHoldTurn());
    const auto held = ptzHold(tables, serial, channel);
    return held && held->accountId != accountId && !ptzHoldLapsed(tables, serial, channel, *held);
}

}  // namespace LocalCloud
