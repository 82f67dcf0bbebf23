#pragma once
// Remote operation: an owner's one-time code for some of its devices, and the grants an installer holds once it
// accepted one. A code is kept as its keyed hash only (six digits are quickly guessed from a plain hash); a
// grant lasts until its code's expiry, or until its device leaves the owner. While it lasts the installer has
// a stream login of the grant's own, its hash kept so the device port and the relay know it. Every value is a
// bound parameter.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "Store.h"

namespace LocalCloud {

inline constexpr long long kRemoteCodeUnknownCode = 3058;  // no code like it was ever given
inline constexpr long long kRemoteCodeSpentCode = 3059;    // the code expired or was accepted already
inline constexpr long long kRemoteOwnCode = 3038;          // the owner accepting its own code, as with shares
inline constexpr double kRemoteCodeLifetime = 24 * 3600;
inline constexpr size_t kRemoteCodeDigits = 6;

class RemoteOperationStore {
public:
    RemoteOperationStore(Store& store, std::string key) : _store(store), _key(std::move(key)) {}

    struct Offer {
        std::string operationCode;
        std::string expiredTime;  // "yyyy-MM-dd HH:mm:ss", local time
    };
    // A new code for the owner's devices (the caller checked they are its own); no live code is the same.
    Offer offer(long long ownerId, const std::vector<std::string>& serials, double lifetime = kRemoteCodeLifetime);
    // Grants the code's devices to the installer, once: 3058 for an unknown code, 3059 for one expired or
    // accepted already, 3038 for the owner's own. The serials granted.
    std::vector<std::string> accept(const std::string& code, long long installerId);
    // Ends the code and every grant made with it (test mode: the code's time is up). False for an unknown code.
    bool expire(const std::string& code);
    // The owner's codes still waiting for an installer (test mode), oldest first: their devices and expiry,
    // never the code.
    struct LiveOffer {
        std::vector<std::string> serials;
        std::string expiredTime;
    };
    std::vector<LiveOffer> offersOf(long long ownerId);

    struct Grant {
        long long id = 0;
        std::string serial;
        long long ownerId = 0;
        std::string expiredTime;
    };
    // The grants in force the installer holds, in the order they were made.
    std::vector<Grant> grantsOf(long long installerId);
    // The installer's login for the device while a grant gives it; empty when none does.
    std::string issueLogin(long long installerId, const std::string& serial);
    // The grant in force whose login for the device this password is; compared in constant time.
    static std::optional<long long> loginOf(Store& store, const std::string& serial, const std::string& password);
    static bool inForce(Store& store, long long grantId);
    // The condition (on a table aliased g) that a grant is in force: not expired, its device still the owner's.
    static const char* inForceCondition();

    // The installer's list ("remote_operations_list"): its granted devices with the grant's login.
    nlohmann::json deviceList(DeviceServiceStore& tables, long long installerId);

private:
    std::string codeHash(const std::string& code) const;

    Store& _store;
    std::string _key;
};

}  // namespace LocalCloud
