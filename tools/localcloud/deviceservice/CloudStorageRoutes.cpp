// The cloud storage module: plans, a channel's package and status, orders and their payment.
#include <memory>

#include "CloudStorageStore.h"
#include "DeviceServiceMembers.h"

namespace LocalCloud {

void Service::addCloudStorageRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto storage = std::make_shared<CloudStorageStore>(_store);
    onDevice("/v1/udms/cloud_storage_package/get_enabled", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "cloudRecord");
        const auto package = storage->packageInUse(device.serial, channelOf(call.params, device));
        // "enable" for the live page, "enabled" for the cloud pages.
        return ok(!package ? json{{"enabled", false}, {"enable", false}}
                           : json{{"enabled", true}, {"enable", true}, {"package", *package}});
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
    onDevice("/v1/ums/cloudstorage/list", [this](Call&) -> json { return ok(CloudStorageStore::plans()); });
    onDevice("/v1/udms/cloud_storage_package/enable", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        storage->bind(storage->ownPackage(call.accountId, call.params), device.serial, channel);
        tables->setSetting(device.serial, int(channel), "cloudStorageStatus", "OPEN");
        return ok();
    });
    onDevice("/v1/udms/cloud_storage_package/unbind_channel", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        storage->unbind(storage->ownPackage(call.accountId, call.params));
        tables->setSetting(device.serial, int(channel), "cloudStorageStatus", "CLOSE");
        return ok();
    });
    onDevice("/v1/udms/cloud_storage_package/purchase", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        const std::string plan = textOrNumber(call.params, "tenantStorageId", true);
        const long long amount = integer(call.params, "amount", 1);
        if (amount < 1 || amount > 36) throw Refusal(kBadParameter, "\"amount\" from 1 to 36");
        if (!CloudStorageStore::hasPlan(plan)) REFUSE(kNotFound, "no such plan");
        return ok({{"orderNumber", storage->order(call.accountId, plan, device.serial, channel, amount)}});
    });
    onDevice("/v1/udms/cloud_storage_package/list", TABLE {
        const std::string status = text(call.params, "status", false, 16);
        const std::string serial = text(call.params, "deviceSn", false, 64);
        if (!serial.empty()) channelOf(call.params, reachable(*tables, call.accountId, call.params, false));
        return ok(storage->packagesOf(call.accountId, status));
    });
    for (const char* path : {"/v1/udms/cloud_storage_package/order/list", "/v1/inner/udms/cloud_storage_package/order/list"}) {
        onDevice(path, TABLE {
            const long long start = integer(call.params, "pageStartId", 0), size = integer(call.params, "pageSize", 20);
            if (size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
            return ok(storage->ordersOf(call.accountId, start, size));
        });
    }
    onDevice("/v1/udms/cloud_storage_package/order/info", TABLE {
        return ok(storage->ownOrder(call.accountId, call.params).reply);
    });
    onDevice("/v1/udms/cloud_storage_package/order/pay", TABLE {
        const auto order = storage->ownOrder(call.accountId, call.params);
        if (order.status == "PAID") REFUSE(kBadParameter, "the order is paid already");
        if (!storage->pay(call.accountId, order)) REFUSE(500, "cannot store the payment");
        return ok({{"orderNumber", order.number}, {"orderStatus", "PAID"}});
    });
}

}  // namespace LocalCloud
