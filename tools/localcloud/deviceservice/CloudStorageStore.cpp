#include "CloudStorageStore.h"

#include <algorithm>

#include "DeviceServiceMembers.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

constexpr const char* kPackageColumns =
    "SELECT id, tenant_storage_id, serial, channel, status, start_time, end_time FROM storage_packages ";
constexpr const char* kOrderColumns =
    "SELECT order_number, tenant_storage_id, serial, channel, amount, status, create_time, rowid FROM storage_orders ";

json packageJson(const Store::Row& row) {
    return json{{"packageId", std::to_string(Store::integer(row, 0))}, {"tenantStorageId", Store::text(row, 1)},
                {"deviceSn", Store::text(row, 2)}, {"channelId", Store::integer(row, 3)},
                {"status", Store::text(row, 4)}, {"startTime", Store::text(row, 5)}, {"endTime", Store::text(row, 6)}};
}

json orderJson(const Store::Row& row) {
    json plan = json::object();
    for (const auto& p : CloudStorageStore::plans())
        if (p["tenantStorageId"] == Store::text(row, 1)) plan = p;
    return json{{"orderNumber", Store::text(row, 0)}, {"tenantStorageId", Store::text(row, 1)},
                {"deviceSn", Store::text(row, 2)},    {"channelId", Store::integer(row, 3)},
                {"amount", Store::integer(row, 4)},    {"orderStatus", Store::text(row, 5)},
                {"createTime", Store::text(row, 6)},   {"packageName", plan.value("name", "")},
                {"price", plan.value("price", "")}};
}

}  // namespace

const json& CloudStorageStore::plans() {
    static const json kPlans = json::array({{{"tenantStorageId", "CS7"}, {"name", "7-day loop"}, {"days", 7},
                                             {"price", "9.90"}, {"currency", "CNY"}, {"months", 1}},
                                            {{"tenantStorageId", "CS30"}, {"name", "30-day loop"}, {"days", 30},
                                             {"price", "29.90"}, {"currency", "CNY"}, {"months", 1}}});
    return kPlans;
}

bool CloudStorageStore::hasPlan(const std::string& plan) {
    return std::any_of(plans().begin(), plans().end(), [&](const json& p) { return p["tenantStorageId"] == plan; });
}

std::optional<json> CloudStorageStore::packageInUse(const std::string& serial, long long channel) {
    const auto rows = _store.query(kPackageColumns + std::string("WHERE serial = ? AND channel = ? AND status = 'USING'"),
                                   {serial, channel});
    if (rows.empty()) return std::nullopt;
    return packageJson(rows[0]);
}

json CloudStorageStore::packagesOf(long long accountId, const std::string& status) {
    json list = json::array();
    for (const auto& row : _store.query(kPackageColumns + std::string("WHERE account_id = ? ORDER BY id"), {accountId})) {
        json item = packageJson(row);
        if (!status.empty() && item["status"] != status) continue;
        list.push_back(std::move(item));
    }
    return list;
}

long long CloudStorageStore::ownPackage(long long accountId, const json& params) {
    const long long id = integer(params, "packageId", 0);
    if (_store.query("SELECT 1 FROM storage_packages WHERE id = ? AND account_id = ?", {id, accountId}).empty())
        throw Refusal(kNotYoursCode, "the package is not this account's");
    return id;
}

void CloudStorageStore::bind(long long package, const std::string& serial, long long channel) {
    _store.execute("UPDATE storage_packages SET serial = ?, channel = ?, status = 'USING' WHERE id = ?",
                   {serial, channel, package});
}

void CloudStorageStore::unbind(long long package) {
    _store.execute("UPDATE storage_packages SET serial = '', channel = -1, status = 'UNUSED' WHERE id = ?", {package});
}

std::string CloudStorageStore::order(long long accountId, const std::string& plan, const std::string& serial,
                                     long long channel, long long amount) {
    const std::string number = "CS" + randomDigits(14);
    _store.execute("INSERT INTO storage_orders (order_number, account_id, tenant_storage_id, serial, channel, amount, "
                   "status, create_time) VALUES (?, ?, ?, ?, ?, ?, 'UNPAID', ?)",
                   {number, accountId, plan, serial, channel, amount, localTime()});
    return number;
}

json CloudStorageStore::ordersOf(long long accountId, long long start, long long size) {
    json list = json::array();
    for (const auto& row : _store.query(kOrderColumns + std::string("WHERE account_id = ? AND (? = 0 OR rowid < ?) "
                                                                    "ORDER BY rowid DESC LIMIT ?"),
                                        {accountId, start, start, size})) {
        json item = orderJson(row);
        item["id"] = Store::integer(row, 7);
        list.push_back(std::move(item));
    }
    return list;
}

CloudStorageStore::Order CloudStorageStore::ownOrder(long long accountId, const json& params) {
    const auto rows = _store.query(kOrderColumns + std::string("WHERE order_number = ? AND account_id = ?"),
                                   {text(params, "orderNumber", true, 64), accountId});
    if (rows.empty()) throw Refusal(kNotYoursCode, "the order is not this account's");
    return {orderJson(rows[0]), Store::text(rows[0], 0), Store::text(rows[0], 1), Store::text(rows[0], 5),
            Store::integer(rows[0], 4)};
}

bool CloudStorageStore::pay(long long accountId, const Order& order) {
    return _store.transaction([&] {
        if (_store.execute("UPDATE storage_orders SET status = 'PAID' WHERE order_number = ?", {order.number}) != 1)
            return false;
        return _store.execute("INSERT INTO storage_packages (account_id, tenant_storage_id, serial, channel, status, "
                              "start_time, end_time) VALUES (?, ?, '', -1, 'UNUSED', ?, ?)",
                              {accountId, order.plan, localTime(), localTime(long(order.amount) * 30 * 24 * 3600)}) == 1;
    });
}

}  // namespace LocalCloud
