#pragma once
// The cloud storage module's store: the packages of a device's channels, as the cloud pages read them. A
// package waits on its channel until it is enabled, then is in effect for its days from then; several may be
// in effect at once (the newest enabled first). The channel's recording switch is a setting of its own, apart
// from whether a package is in effect. Every value is a bound parameter.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Store.h"

namespace LocalCloud {

class DeviceServiceStore;

class CloudStorageStore {
public:
    // The states a package list asks for ("status"): waiting on its channel, or in effect.
    enum State : int { Waiting = 0, InEffect = 1 };

    explicit CloudStorageStore(Store& store) : _store(store) {}

    // Adds what the package rows lack in a store an older service left, then seeds the demo devices' packages
    // once. False and *error on failure.
    bool prepare(DeviceServiceStore& tables, std::optional<long long> demoAccount, std::string* error);

    // The package in effect on the channel (the newest enabled), if any.
    std::optional<nlohmann::json> packageInUse(const std::string& serial, long long channel);
    // The channel's packages of the given states as the list's "items": those in effect newest enabled first,
    // then the waiting ones in the order they came, each planned from the day after the one before it ends.
    nlohmann::json packagesOf(const std::string& serial, long long channel, const std::vector<State>& states);

    // A new waiting package of the account for the channel, planned after the channel's last one; its id (-1 when
    // it cannot be stored).
    long long addWaitingPackage(long long accountId, const std::string& serial, long long channel,
                                const std::string& storageName, long long expireDays);

    // Puts a waiting package of the account on this channel into effect now. Refusal 3007 for a package that
    // is not the account's, 1001 for one that is not waiting on the channel.
    void enable(long long accountId, long long package, const std::string& serial, long long channel);
    // Takes a package of the account off this channel (it is kept, bound to none). Refusals as for enable, for
    // a package that is not on the channel.
    void unbind(long long accountId, long long package, const std::string& serial, long long channel);

private:
    struct Row;
    std::vector<Row> rowsOn(const std::string& serial, long long channel, const char* status);
    long long ownPackageOn(long long accountId, long long package, const std::string& serial, long long channel,
                           const char* status);
    bool migrate(std::string* error);
    bool seed(DeviceServiceStore& tables, std::optional<long long> demoAccount, std::string* error);

    Store& _store;
};

}  // namespace LocalCloud
