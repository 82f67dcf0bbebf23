#pragma once
// The sharing module's store: shares and share codes with their permission sets. A set is the object of six
// truth values the application reads and sends ("view", "voice", "localRecord", "ptz", "cloudRecord",
// "alarmMsg"), kept as JSON text with every key; an older service kept words ("LIVE,PLAYBACK"), which start-up
// rewrites. Every value is a bound parameter.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "Store.h"

namespace LocalCloud {

// The rights of a share in their fixed order.
inline constexpr const char* kShareRights[] = {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"};

class ShareStore {
public:
    ShareStore(Store& store, DeviceServiceStore& tables) : _store(store), _tables(tables) {}

    // The set a request gives as "permission": an object of truth values (true, false or a number; a key not
    // given is not granted). Without one, live view only. Anything else is refused with 1001.
    static nlohmann::json permissionOf(const nlohmann::json& params);
    // A kept set (or an older text of words) as the object the replies carry: every key, true or false.
    static nlohmann::json storedPermission(const std::string& kept);
    // Whether a kept set grants `right`.
    static bool grants(const std::string& kept, const std::string& right);
    // A condition on alarm_messages (" AND ..."): the message is not of a device shared to its account by a
    // share in force that does not grant "alarmMsg".
    static std::string alarmsGranted();
    // Rewrites the sets an older service kept as words, shares and share codes. False when the store fails.
    bool migrate();

    // The shares the condition (a fixed SQL text after FROM shares) picks, as the lists answer them.
    nlohmann::json sharesWhere(const std::string& condition, const std::vector<Store::Value>& values);
    // A new share in force of the device to the receiver, or one that either side ended made again; its number.
    // 1001 for the owner itself, 3008 while a share in force exists.
    std::string shareTo(const std::string& serial, long long owner, long long receiver, const nlohmann::json& permission);
    // The number of a share the account holds (as its owner only, when asked); 3007 otherwise.
    std::string ownShare(long long accountId, const nlohmann::json& params, bool owner);
    bool setPermission(const std::string& number, const nlohmann::json& permission);

    struct Code {
        std::string serial;
        long long ownerId = 0;
        std::string permission;  // as kept
        std::string tokenHash;
    };
    // A share code's token (its hash kept only), valid for `lifetime` seconds.
    std::string createCode(const std::string& serial, long long owner, const nlohmann::json& permission, double lifetime);
    // The code a request's "shareToken" names while it is valid; 1002 otherwise.
    Code code(const nlohmann::json& params);
    void spend(const Code& code);

    std::string accountName(long long accountId);
    // {"account", "nickname"} of an account, as share records name the sharing one.
    nlohmann::json userInfo(long long accountId);

    // A receiver's own stream login for the device it is shared, in place of the owner's password: derived
    // with `key` from the share and what it is for ("view" or "localRecord"), its hash kept so the device
    // port and the relay know it. Empty when no share in force gives the device to the account.
    static std::string issueLogin(Store& store, const std::string& key, const std::string& serial, long long receiverId,
                                  const std::string& purpose);
    struct Login {
        std::string shareNumber;
        std::string purpose;
        std::string permission;  // as kept
    };
    // The share in force whose login for the device this password is; compared in constant time.
    static std::optional<Login> loginOf(Store& store, const std::string& serial, const std::string& password);
    // The kept set of a share while it is in force; empty once it ended.
    static std::string permissionInForce(Store& store, const std::string& shareNumber);

private:
    nlohmann::json shareJson(const Store::Row& row);

    Store& _store;
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
