#pragma once
// The cloud-storage shop's store: the packages on sale, the accounts' orders and their payment.
//
// Prices are integers in hundredths, the service's own: an order takes the price of the package it names
// and nothing the phone says. An order starts "WAIT_PAY"; only the payment provider's notice, whose
// "prepayInfo" carries the service's HMAC-SHA-256 signature over the order and its amount, makes it "PAID".
// A waiting order 72 hours old reads "CANCELLED" from then on, cancelled at creation + 72 h. Times are the
// service's wall clock; order ids are 64-bit and grow, so the newest order has the greatest id.
// Every value is a bound parameter.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Store.h"

namespace LocalCloud {

// A waiting order is cancelled this long after its creation.
inline constexpr long long kOrderPayWindowSeconds = 72 * 3600;
// An order that cannot be paid (paid already, cancelled) or a notice that does not check out.
inline constexpr long long kOrderNotPayableCode = 1001;

class CloudOrderStore {
public:
    // `key`: the signing key of the payment texts (settings.json); `tenantId` what the orders name.
    CloudOrderStore(Store& store, std::string key, std::string tenantId);

    // Creates the orders' table when missing. False and *error on failure.
    bool prepare(std::string* error);

    // The packages on sale, as the goods list gives them (every member the purchase page reads).
    static const nlohmann::json& goods();
    // The package of that id; null when there is none.
    static const nlohmann::json* package(long long id);

    // A new waiting order of the account for the package on the channel: {"orderNumber", "prepayInfo"}.
    nlohmann::json purchase(long long accountId, const nlohmann::json& package, const std::string& serial,
                            long long channel);
    // The account's orders, newest first, with ids below `startId` (0: from the newest), at most `size`.
    nlohmann::json ordersOf(long long accountId, long long startId, long long size);
    // The account's order of that number as the order pages read it; Refusal 3007 for another account's or
    // an unknown one.
    nlohmann::json order(long long accountId, const std::string& orderNumber);
    // A fresh payment text for the account's waiting order: {"orderNumber", "prepayInfo"}; Refusal
    // kOrderNotPayableCode for an order no longer waiting.
    nlohmann::json payAgain(long long accountId, const std::string& orderNumber);

    // The provider's notice: the payment text it was given and its result ("9000" paid). A text whose
    // signature does not check (compared in constant time) or names no waiting order is refused
    // (kOrderNotPayableCode); with 9000 the order is paid and `onPaid` gives what was bought (the channel's
    // waiting package; the order waits again when it fails); a notice told again for a paid order changes
    // nothing.
    // {"orderNumber", "orderStatus"}.
    using PaidHook = std::function<bool(const nlohmann::json& order, long long accountId)>;
    nlohmann::json notify(const std::string& prepayInfo, const std::string& resultStatus, const PaidHook& onPaid);

    // Test mode ("/__control/storage_order"): {"orderNumber", "ageSeconds"} moves the order's creation that
    // far before now; {"createTime": text} changes only the creation time the replies show (any text);
    // {"status", "updateTime"} set those as given; {"prepayInfo": true} answers a fresh payment text of it.
    // {"add": n, "account"?, "deviceSn", "channelId", "packageId"?} makes n waiting orders at once.
    nlohmann::json control(const nlohmann::json& params, const std::function<std::optional<long long>(const std::string&)>& accountOf);

    // The payment text of an order: its number, amount and a nonce, signed.
    std::string prepayInfo(const std::string& orderNumber, long long amount) const;

private:
    // Waiting orders past their window become cancelled (run before every read).
    void expire();
    std::optional<Store::Row> row(const std::string& orderNumber);
    nlohmann::json orderJson(const Store::Row& row) const;
    std::string insert(long long accountId, const nlohmann::json& package, const std::string& serial, long long channel);

    Store& _store;
    const std::string _key;
    const std::string _tenantId;
};

}  // namespace LocalCloud
