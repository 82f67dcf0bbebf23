#pragma once
// The messages module's store: an account's alarm messages (as DeviceServiceStore::alarmJson reads them), its
// personal messages and its push switches. An alarm message of a device shared to the account by a share that
// does not grant "alarmMsg" is left out of everything here. Every value is a bound parameter.

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "Store.h"

namespace LocalCloud {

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

    // The account's personal messages, newest first, before `start` (0: from the newest), at most `size`.
    nlohmann::json personalMessages(long long accountId, long long start, long long size);
    long long unreadPersonal(long long accountId);
    void settlePersonal(long long accountId, long long id, bool deleting);
    void readPersonal(long long accountId, const std::string& uuid);

    // The push switches: alarm, user, notice, offline; all on until the account changes one.
    std::array<bool, 4> switches(long long accountId);
    void setSwitches(long long accountId, const std::array<bool, 4>& values);

private:
    Store& _store;
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
