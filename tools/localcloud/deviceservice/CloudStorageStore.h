#pragma once
// The cloud storage module's store: the plans on offer, an account's packages (bound to a channel or not) and
// its orders, as the cloud pages read them. Every value is a bound parameter.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Store.h"

namespace LocalCloud {

class CloudStorageStore {
public:
    explicit CloudStorageStore(Store& store) : _store(store) {}

    static const nlohmann::json& plans();
    static bool hasPlan(const std::string& plan);

    // The package in use on the channel, if any.
    std::optional<nlohmann::json> packageInUse(const std::string& serial, long long channel);
    // The account's packages, oldest first, of one status when one is given.
    nlohmann::json packagesOf(long long accountId, const std::string& status);
    // The identifier of a package of the account that a request names ("packageId"); 3007 otherwise.
    long long ownPackage(long long accountId, const nlohmann::json& params);
    void bind(long long package, const std::string& serial, long long channel);
    void unbind(long long package);

    struct Order {
        nlohmann::json reply;  // as the order pages read it
        std::string number, plan, status;
        long long amount = 0;
    };
    // A new unpaid order of the account; its number.
    std::string order(long long accountId, const std::string& plan, const std::string& serial, long long channel,
                      long long amount);
    // The account's orders, newest first, before `start` (0: from the newest), at most `size`.
    nlohmann::json ordersOf(long long accountId, long long start, long long size);
    // The order of the account that a request names ("orderNumber"); 3007 otherwise.
    Order ownOrder(long long accountId, const nlohmann::json& params);
    // Marks the order paid and gives the account its unbound package, both or neither.
    bool pay(long long accountId, const Order& order);

private:
    Store& _store;
};

}  // namespace LocalCloud
