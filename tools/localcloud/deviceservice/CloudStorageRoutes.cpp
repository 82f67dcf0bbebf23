// The cloud storage module: a channel's packages (listed, enabled, unbound) and its cloud recording switch.
#include <memory>
#include <vector>

#include "CloudStorageStore.h"
#include "DeviceServiceMembers.h"

namespace LocalCloud {

namespace {

// The list's "status": an array of 0 (waiting) and 1 (in effect), each a number or its text.
std::vector<CloudStorageStore::State> listedStates(const json& params) {
    // The array is checked before its items are read. It must be present, an array, and hold one
    // or two entries. A repeated value such as [1, 1] passes and lists nothing twice, because
    // packagesOf only asks whether a state is among those wanted.
    const auto found = params.find("status");
    if (found == params.end() || !found->is_array() || found->empty() || found->size() > 2)
        throw Refusal(kBadParameter, "\"status\" must be an array of 0 and 1");
    std::vector<CloudStorageStore::State> states;
    for (const json& item : *found) {
        const bool number = item.is_number_integer(), text = item.is_string();
        // A text is compared with "0" and "1" before std::stoll sees it, so the conversion cannot
        // throw on other words. Whatever is neither an integer nor one of those texts, such as
        // 1.0, true or "01", becomes -1 and is refused below.
        const long long value = number ? item.get<long long>()
                                : text && (item == "0" || item == "1") ? std::stoll(item.get<std::string>())
                                                                       : -1;
        if (value != CloudStorageStore::Waiting && value != CloudStorageStore::InEffect)
            throw Refusal(kBadParameter, "\"status\" must be an array of 0 and 1");
        states.push_back(CloudStorageStore::State(value));
    }
    return states;
}

// An id of zero or less is refused here. Handlers call this while building the arguments of enable
// or unbind, so the refusal comes before either one touches the store.
long long packageNamed(const json& params) {
    const long long package = integer(params, "packageId", 0);
    if (package <= 0) throw Refusal(kBadParameter, "\"packageId\" must name a package");
    return package;
}

}  // namespace

// One CloudStorageStore is made when the routes are registered, and the package routes share it.
// The recording switch is kept apart from the packages, as the setting "cloudStorageStatus" of a
// serial and channel, so a change to one changes the other only where a handler does both.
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
    // The recording switch: on until switched off, whether or not a package is in effect.
    onDevice("/v1/udms/device/get_cloud_storage_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        return ok({{"status", tables->setting(device.serial, channelOf(call.params, device), "cloudStorageStatus", "OPEN")}});
    });
    // The word is checked before it is written, because the reading route hands the stored setting
    // back as it stands.
    onDevice("/v1/udms/device/update_cloud_storage_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const int channel = channelOf(call.params, device);
        const std::string status = text(call.params, "status", true, 16);
        if (status != "OPEN" && status != "CLOSE") throw Refusal(kBadParameter, "\"status\" must be OPEN or CLOSE");
        if (!tables->setSetting(device.serial, channel, "cloudStorageStatus", status)) REFUSE(500, "cannot store the status");
        return ok();
    });
    // The owner's packages only: what an account bought is not shown to those it shares the device with.
    onDevice("/v1/udms/cloud_storage_package/list", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const int channel = channelOf(call.params, device);
        return ok({{"items", storage->packagesOf(device.serial, channel, listedStates(call.params))}});
    });
    // The package goes first and the switch second. When enable refuses, for instance because the
    // package does not wait on this channel, it throws and the switch keeps its value. On success
    // the switch is set to OPEN even if the owner had closed it before.
    onDevice("/v1/udms/cloud_storage_package/enable", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const int channel = channelOf(call.params, device);
        storage->enable(call.accountId, packageNamed(call.params), device.serial, channel);
        if (!tables->setSetting(device.serial, channel, "cloudStorageStatus", "OPEN"))
            REFUSE(500, "cannot store the recording status");
        return ok();
    });
    // A waiting package and one in effect can both be unbound. The recording switch is left as it
    // was.
    onDevice("/v1/udms/cloud_storage_package/unbind_channel", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const int channel = channelOf(call.params, device);
        storage->unbind(call.accountId, packageNamed(call.params), device.serial, channel);
        return ok();
    });
}

}  // namespace LocalCloud
