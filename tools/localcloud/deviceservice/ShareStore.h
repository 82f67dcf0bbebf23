#pragma once
// The sharing module's store: shares and share codes with their permission sets and states. A set is the object
// of six truth values the application reads and sends ("view", "voice", "localRecord", "ptz", "cloudRecord",
// "alarmMsg"), kept as JSON text with every key; an older service kept words ("LIVE,PLAYBACK"), which start-up
// rewrites. A share's state is one of kShareStates; an older service knew only "SHARED", which start-up rewrites
// as "ACCEPT". Every value is a bound parameter.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "Store.h"

namespace LocalCloud {

// The rights of a share in their fixed order.
inline constexpr const char* kShareRights[] = {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"};
// The states of a share: offered, accepted, ignored, timed out, withdrawn by the owner, removed by the receiver.
inline constexpr const char* kShareStates[] = {"INIT", "ACCEPT", "IGNORE", "AUTO_CANCEL", "SHARE_CANCEL", "SHARED_CANCEL"};

inline constexpr long long kShareNoAccountCode = 2201;  // no account has that phone number
inline constexpr long long kShareToSelfCode = 3038;     // the owner's own number, or the owner receiving its code
inline constexpr long long kShareLimitCode = 3052;      // the device holds kShareLimit offered or accepted shares
inline constexpr int kShareLimit = 10;
// An offer not answered within this time ends as "AUTO_CANCEL".
inline constexpr double kOfferLifetime = 48 * 3600;

class ShareStore {
public:
    ShareStore(Store& store, DeviceServiceStore& tables) : _store(store), _tables(tables) {}

    struct Code {
        std::string serial;
        long long ownerId = 0;
        std::string permission;  // as kept
        std::string tokenHash;
    };

    // The signed address of an account's avatar file (the profile's "icon"); unset: no avatars.
    std::function<std::string(long long accountId, const std::string& name)> iconURL;
    // Hands a push payload to the account's phone; unset: no pushes.
    std::function<void(long long accountId, const nlohmann::json& payload)> push;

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
    // Rewrites what an older service kept: sets as words, the one state "SHARED"; adds the later columns.
    // False when the store fails.
    bool migrate();

    // Offers older than kOfferLifetime become "AUTO_CANCEL", each told to its owner.
    void expireOffers();

    // share/list: {deviceSn, deviceName, shareCount, sharedList} of a device the account owns.
    nlohmann::json deviceShares(const DeviceRow& device);
    // myShare: the devices the owner shares (one device, shared or not, when given), NVRs with their channels.
    nlohmann::json ownerDevices(long long ownerId, const std::string& serial);
    // shareToMe: the shares offered to or held by the receiver (one device's when given), newest first; those
    // it removed are not listed.
    nlohmann::json receivedShares(long long receiverId, const std::string& serial);
    // The receiver's open offers as to-do items {content, createTime}, newest first.
    nlohmann::json todos(long long receiverId);
    // A share as a personal message's "shareDetail" carries it.
    nlohmann::json detail(const std::string& number);

    // An offer of the device to the account of that phone number, or an ended share of it made again; its
    // number. 2201 no such account, 3038 the owner's own, 3008 while a share is in force, 3052 at the limit.
    std::string offerTo(const DeviceRow& device, long long owner, const std::string& phone, const nlohmann::json& permission);
    // A share code received and spent: the receiver holds the device at once. 3038 for the owner itself, 3008
    // while it holds it, 3052 at the limit, 1002 for a code spent in between.
    std::string receive(const Code& code, long long receiver);
    // The number of a share the account holds (as its owner only, when asked); 3007 otherwise.
    std::string ownShare(long long accountId, const nlohmann::json& params, bool owner);
    // Changes a share's state as the calling side may (the table below); 1001 for any other change.
    void changeStatus(long long accountId, const std::string& number, const std::string& status);
    // Owner only, while the share is in force.
    void setPermission(long long ownerId, const std::string& number, const nlohmann::json& permission);
    // Owner only; 1 to 20 characters.
    void setNickname(long long ownerId, const std::string& number, const std::string& nickname);
    // Ends every share of the device the account holds: the owner withdraws them all (and its codes), a
    // receiver removes its own.
    void cancelAll(long long accountId, const std::string& serial, DeviceAccess how);

    // A share code's token (its hash kept only), valid for `lifetime` seconds.
    std::string createCode(const std::string& serial, long long owner, const nlohmann::json& permission, double lifetime);
    // The code a request's "shareToken" names while it is valid; 1002 otherwise.
    Code code(const nlohmann::json& params);
    void spend(const Code& code);

    std::string accountName(long long accountId);
    // {"account", "nickname"} of an account, as share records name the sharing one.
    nlohmann::json userInfo(long long accountId);
    // {"nickname", "account", "headPictureUrl", "userId"}: an account as the share records name a party.
    nlohmann::json partyInfo(long long accountId);

    // Test mode ("/__control/share"): a share's state ("shareStatus"), its age ("ageSeconds", its creation that
    // long before now) or its creation time ("createTime", ms since 1970), by "shareNumber" or by "deviceSn" and
    // the receiver's "account"; with "add": a new share of "deviceSn" to "account" in "shareStatus" (default
    // "ACCEPT"). Answers the share's record.
    nlohmann::json control(const nlohmann::json& params, const std::function<std::optional<long long>(const std::string&)>& accountOf);

    // Writes the personal message that told `accountId` of a share's state at `time`, without a push and
    // without changing the shares kept: what happened before them (the demo account's history). `number`: the
    // kept share it is about, if any.
    void remember(const std::string& serial, long long ownerId, long long receiverId, const nlohmann::json& permission,
                  const std::string& status, long long accountId, const std::string& time, bool unread,
                  const std::string& number = {});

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
    struct Share {
        std::string number, serial, permission, status, nickname;
        long long ownerId = 0, receiverId = 0;
        double created = 0;
    };
    std::optional<Share> share(const std::string& number);
    std::vector<Share> sharesWhere(const std::string& condition, const std::vector<Store::Value>& values);
    nlohmann::json detailOf(const Share& share);
    long long inForce(const std::string& serial);
    // The words of the personal message that tells `accountId` of the share's state.
    std::string words(const Share& share, long long accountId, const nlohmann::json& detail);
    // Writes the other side's personal message of the share's new state and pushes it (an offer as one to
    // answer on the my-shares page).
    void tell(const Share& share, long long accountId);

    Store& _store;
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
