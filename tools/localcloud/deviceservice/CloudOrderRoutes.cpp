// The cloud-storage shop: the packages on sale, buying one for a channel, the account's orders, paying a
// waiting order again, and the payment provider's notice, the one thing that marks an order paid.
#include <cstdio>
#include <memory>

#include "CloudOrderStore.h"
#include "CloudStorageStore.h"
#include "DeviceServiceMembers.h"

namespace LocalCloud {

namespace {

constexpr long long kDefaultPageSize = 20;
constexpr long long kMostPageSize = 100;

}  // namespace

void Service::addCloudOrderRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto orders = std::make_shared<CloudOrderStore>(_store, _settings.paymentKey, _settings.tenantId);
    const auto packages = std::make_shared<CloudStorageStore>(_store);
    if (std::string error; !orders->prepare(&error)) std::fprintf(stderr, "localcloud: %s\n", error.c_str());

    onDevice("/v1/ums/cloudstorage/list", [](Call&) -> json { return ok(CloudOrderStore::goods()); });
    onDevice("/v1/udms/cloud_storage_package/purchase", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        const json* package = CloudOrderStore::package(integer(call.params, "tenantStorageId", 0));
        if (!package) REFUSE(kNotFound, "no such package on sale");
        // The price is the service's: an amount the phone made up is refused, never charged.
        if (integer(call.params, "amount", -1) != (*package)["price"].get<long long>())
            throw Refusal(kBadParameter, "\"amount\" is not the package's price");
        return ok(orders->purchase(call.accountId, *package, device.serial, channel));
    });
    for (const char* path : {"/v1/udms/cloud_storage_package/order/list", "/v1/inner/udms/cloud_storage_package/order/list"}) {
        onDevice(path, TABLE {
            const long long start = integer(call.params, "pageStartId", 0);
            const long long size = integer(call.params, "pageSize", kDefaultPageSize);
            if (size < 1 || size > kMostPageSize) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
            if (start < 0) throw Refusal(kBadParameter, "\"pageStartId\" is negative");
            return ok(orders->ordersOf(call.accountId, start, size));
        });
    }
    onDevice("/v1/udms/cloud_storage_package/order/info", TABLE {
        return ok(orders->order(call.accountId, text(call.params, "orderNumber", true, 64)));
    });
    onDevice("/v1/udms/cloud_storage_package/order/pay", TABLE {
        return ok(orders->payAgain(call.accountId, text(call.params, "orderNumber", true, 64)));
    });
    // The payment provider tells of a payment: no session, the payment text's signature is the proof.
    _deviceRoutes[{"POST", "/pay/notify"}] = Route{false, TABLE {
        const auto givePackage = [packages](const json& order, long long accountId) {
            return packages->addWaitingPackage(accountId, order["deviceSn"].get<std::string>(),
                                               order["channelId"].get<long long>(), order["storageName"].get<std::string>(),
                                               order["expireDays"].get<long long>()) >= 0;
        };
        return ok(orders->notify(text(call.params, "prepayInfo", true, 1024), textOrNumber(call.params, "resultStatus", true),
                                 givePackage));
    }};
}

}  // namespace LocalCloud
