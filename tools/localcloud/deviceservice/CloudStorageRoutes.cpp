// The cloud storage module: plans, a channel's package and status, orders and their payment.
#include <algorithm>
#include <memory>

#include "DeviceServiceMembers.h"
#include "Secrets.h"

namespace LocalCloud {

void Service::addCloudStorageRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto plans = json::array({{{"tenantStorageId", "CS7"}, {"name", "7-day loop"}, {"days", 7}, {"price", "9.90"},
                                     {"currency", "CNY"}, {"months", 1}},
                                    {{"tenantStorageId", "CS30"}, {"name", "30-day loop"}, {"days", 30},
                                     {"price", "29.90"}, {"currency", "CNY"}, {"months", 1}}});
    const auto packageJson = [](const Store::Row& row) {
        return json{{"packageId", std::to_string(Store::integer(row, 0))}, {"tenantStorageId", Store::text(row, 1)},
                    {"deviceSn", Store::text(row, 2)}, {"channelId", Store::integer(row, 3)},
                    {"status", Store::text(row, 4)}, {"startTime", Store::text(row, 5)}, {"endTime", Store::text(row, 6)}};
    };
    constexpr const char* kPackageColumns =
        "SELECT id, tenant_storage_id, serial, channel, status, start_time, end_time FROM storage_packages ";
    onDevice("/v1/udms/cloud_storage_package/get_enabled", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const long long channel = channelOf(call.params, device);
        const auto rows = _store.query(kPackageColumns + std::string("WHERE serial = ? AND channel = ? AND status = 'USING'"),
                                       {device.serial, channel});
        // "enable" for the live page, "enabled" for the cloud pages.
        return ok(rows.empty() ? json{{"enabled", false}, {"enable", false}}
                               : json{{"enabled", true}, {"enable", true}, {"package", packageJson(rows[0])}});
    });
    onDevice("/v1/udms/device/get_cloud_storage_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        return ok({{"status", tables->setting(device.serial, channelOf(call.params, device), "cloudStorageStatus", "CLOSE")}});
    });
    onDevice("/v1/udms/device/update_cloud_storage_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const std::string status = text(call.params, "status", true, 16);
        if (status != "OPEN" && status != "CLOSE") throw Refusal(kBadParameter, "\"status\" must be OPEN or CLOSE");
        tables->setSetting(device.serial, channelOf(call.params, device), "cloudStorageStatus", status);
        return ok();
    });
    onDevice("/v1/ums/cloudstorage/list", [this, plans](Call&) -> json { return ok(plans); });
    const auto ownPackage = [this](long long accountId, const json& params) {
        const long long id = integer(params, "packageId", 0);
        if (_store.query("SELECT 1 FROM storage_packages WHERE id = ? AND account_id = ?", {id, accountId}).empty())
            throw Refusal(kNotYoursCode, "the package is not this account's");
        return id;
    };
    onDevice("/v1/udms/cloud_storage_package/enable", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        const long long id = ownPackage(call.accountId, call.params);
        _store.execute("UPDATE storage_packages SET serial = ?, channel = ?, status = 'USING' WHERE id = ?",
                       {device.serial, channel, id});
        tables->setSetting(device.serial, int(channel), "cloudStorageStatus", "OPEN");
        return ok();
    });
    onDevice("/v1/udms/cloud_storage_package/unbind_channel", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        const long long id = ownPackage(call.accountId, call.params);
        _store.execute("UPDATE storage_packages SET serial = '', channel = -1, status = 'UNUSED' WHERE id = ?", {id});
        tables->setSetting(device.serial, int(channel), "cloudStorageStatus", "CLOSE");
        return ok();
    });
    onDevice("/v1/udms/cloud_storage_package/purchase", [this, tables, plans](Call& call) -> json {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        const std::string plan = textOrNumber(call.params, "tenantStorageId", true);
        const long long amount = integer(call.params, "amount", 1);
        if (amount < 1 || amount > 36) throw Refusal(kBadParameter, "\"amount\" from 1 to 36");
        if (std::none_of(plans.begin(), plans.end(), [&](const json& p) { return p["tenantStorageId"] == plan; }))
            REFUSE(kNotFound, "no such plan");
        const std::string number = "CS" + randomDigits(14);
        _store.execute("INSERT INTO storage_orders (order_number, account_id, tenant_storage_id, serial, channel, amount, "
                       "status, create_time) VALUES (?, ?, ?, ?, ?, ?, 'UNPAID', ?)",
                       {number, call.accountId, plan, device.serial, channel, amount, localTime()});
        return ok({{"orderNumber", number}});
    });
    onDevice("/v1/udms/cloud_storage_package/list", TABLE {
        const std::string status = text(call.params, "status", false, 16);
        const std::string serial = text(call.params, "deviceSn", false, 64);
        if (!serial.empty()) channelOf(call.params, reachable(*tables, call.accountId, call.params, false));
        json list = json::array();
        for (const auto& row : _store.query(kPackageColumns + std::string("WHERE account_id = ? ORDER BY id"), {call.accountId})) {
            const json item = packageJson(row);
            if (!status.empty() && item["status"] != status) continue;
            list.push_back(item);
        }
        return ok(list);
    });
    const auto orderJson = [plans](const Store::Row& row) {
        json plan = json::object();
        for (const auto& p : plans)
            if (p["tenantStorageId"] == Store::text(row, 1)) plan = p;
        return json{{"orderNumber", Store::text(row, 0)}, {"tenantStorageId", Store::text(row, 1)},
                    {"deviceSn", Store::text(row, 2)},    {"channelId", Store::integer(row, 3)},
                    {"amount", Store::integer(row, 4)},    {"orderStatus", Store::text(row, 5)},
                    {"createTime", Store::text(row, 6)},   {"packageName", plan.value("name", "")},
                    {"price", plan.value("price", "")}};
    };
    constexpr const char* kOrderColumns =
        "SELECT order_number, tenant_storage_id, serial, channel, amount, status, create_time, rowid FROM storage_orders ";
    for (const char* path : {"/v1/udms/cloud_storage_package/order/list", "/v1/inner/udms/cloud_storage_package/order/list"}) {
        onDevice(path, [this, orderJson](Call& call) -> json {
            const long long start = integer(call.params, "pageStartId", 0), size = integer(call.params, "pageSize", 20);
            if (size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
            json list = json::array();
            for (const auto& row : _store.query(kOrderColumns + std::string("WHERE account_id = ? AND (? = 0 OR rowid < ?) "
                                                                            "ORDER BY rowid DESC LIMIT ?"),
                                                {call.accountId, start, start, size})) {
                json item = orderJson(row);
                item["id"] = Store::integer(row, 7);
                list.push_back(item);
            }
            return ok(list);
        });
    }
    const auto ownOrder = [this](long long accountId, const json& params) {
        const auto rows = _store.query(kOrderColumns + std::string("WHERE order_number = ? AND account_id = ?"),
                                       {text(params, "orderNumber", true, 64), accountId});
        if (rows.empty()) throw Refusal(kNotYoursCode, "the order is not this account's");
        return rows[0];
    };
    onDevice("/v1/udms/cloud_storage_package/order/info", [this, ownOrder, orderJson](Call& call) -> json {
        return ok(orderJson(ownOrder(call.accountId, call.params)));
    });
    onDevice("/v1/udms/cloud_storage_package/order/pay", [this, ownOrder](Call& call) -> json {
        const auto order = ownOrder(call.accountId, call.params);
        if (Store::text(order, 5) == "PAID") REFUSE(kBadParameter, "the order is paid already");
        const bool done = _store.transaction([&] {
            if (_store.execute("UPDATE storage_orders SET status = 'PAID' WHERE order_number = ?", {Store::text(order, 0)}) != 1)
                return false;
            return _store.execute("INSERT INTO storage_packages (account_id, tenant_storage_id, serial, channel, status, "
                                  "start_time, end_time) VALUES (?, ?, '', -1, 'UNUSED', ?, ?)",
                                  {call.accountId, Store::text(order, 1), localTime(),
                                   localTime(long(Store::integer(order, 4)) * 30 * 24 * 3600)}) == 1;
        });
        if (!done) REFUSE(500, "cannot store the payment");
        return ok({{"orderNumber", Store::text(order, 0)}, {"orderStatus", "PAID"}});
    });

}

}  // namespace LocalCloud
