#pragma once
// The messages module's store: an account's alarm messages (as DeviceServiceStore::alarmJson reads them), its
// personal messages and its push switches. An alarm message of a device shared to the account by a share that
// does not grant "alarmMsg" is left out of everything here. Every value is a bound parameter.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "Store.h"

namespace LocalCloud {

// What a push is about, for the switch that holds it back.
enum class PushKind { Alarm, OnlineOffline, Share, Notice };

class MessageStore {
public:
    MessageStore(Store& store, DeviceServiceStore& tables) : _store(store), _tables(tables) {}

    // The account's alarm messages, newest first.
    std::vector<nlohmann::json> alarmsOf(long long accountId);
    // Unread alarm messages of the account, of one category when one is given.
    long long unreadAlarms(long long accountId, const std::string& category = {});
    // Unread alarm messages of one channel of a device.
    long long unreadAlarmsOf(long long accountId, const std::string& serial, long long channel);
    // When each alarm message of a device happened ("yyyy-MM-dd HH:mm:ss").
    std::vector<std::string> alarmTimesOf(long long accountId, const std::string& serial);
    // The alarm message of the account that a request names ("alarmUuid"); 1002 otherwise.
    nlohmann::json ownAlarm(long long accountId, const nlohmann::json& params);
    // Marks one read, or deletes it.
    void settleAlarm(long long accountId, long long id, bool deleting);

    // Personal messages are listed newest first by their time, then by id. One page: {"items": [{"id",
    // "msgContent", "createTime", "readStatus", "shareDetail", "msgUuid"}], "dayCount": {"yyyy-MM-dd": the
    // account's messages of that day, all of them}}, after the message `startId` (0 or less: from the newest).
    nlohmann::json personalPage(long long accountId, long long startId, long long size);
    // Every personal message of the account, as the page's items.
    nlohmann::json personalMessages(long long accountId);
    long long unreadPersonal(long long accountId);
    // Marks read or deletes the account's messages of those ids (another account's are left alone); no ids
    // given: all of the account's.
    void settlePersonal(long long accountId, const std::optional<std::vector<long long>>& ids, bool deleting);
    void readPersonal(long long accountId, const std::string& uuid);
    struct Stored {
        long long id = 0;
        std::string uuid;
    };
    // Stores a personal message ("createTime" empty: now); 500 when the store fails.
    Stored addPersonal(long long accountId, const std::string& content, const std::string& createTime, bool unread,
                       const std::string& shareDetail);

    // The push switches: alarm, user, notice, offline; all on until the account changes one.
    std::array<bool, 4> switches(long long accountId);
    void setSwitches(long long accountId, const std::array<bool, 4>& values);
    // The switches as a request gives them: all four of "alarmSwitch", "userSwitch", "noticeSwitch",
    // "offlineSwitch", each the number 1 or 0; anything else 1001.
    static std::array<bool, 4> switchesOf(const nlohmann::json& params);
    // The switches as the replies carry them, 1 or 0.
    static nlohmann::json switchesJson(const std::array<bool, 4>& values);
    // Whether the account's switches let a push of that kind through: user for shares, alarm for alarms, alarm
    // and offline for a device's online and offline notices, notice for system messages.
    bool pushAllowed(long long accountId, PushKind kind);
    // An alarm's kind by its category and type: a device alarm of "DEVICE_OFFLINE" or "DEVICE_ONLINE" is an
    // online/offline notice.
    static PushKind alarmKind(const std::string& category, const std::string& type);

    // Test mode: "/__control/personal_messages" ("action" "add" with "items" [{"msgContent", "createTime",
    // "readStatus", "shareDetail", "account"}]: {"ids"}; "clear"; "list": {"items"}; by "account", empty the
    // demo account) and "/__control/push_switches" (the four values; with "set" true, changed first).
    using AccountOf = std::function<std::optional<long long>(const std::string&)>;
    nlohmann::json messageControl(const nlohmann::json& params, const AccountOf& accountOf);
    nlohmann::json switchControl(const nlohmann::json& params, const AccountOf& accountOf);

private:
    Store& _store;
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
