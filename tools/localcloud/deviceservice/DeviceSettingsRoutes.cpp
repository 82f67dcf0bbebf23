// The device settings module of the device service: the firmware versions and a scripted upgrade of a cloud
// device, and the transfer of a device to another account.
//
// An upgrade runs along the device setting "upgradeScript" (a list of status steps, one per status query:
// {"progress", "fileProcess"} or {"restarting": true}); by default two files of 0, 50 and 100 per cent, then
// two queries while the device restarts (3004). After the script the device runs the latest version.
#include <memory>

#include "DeviceServiceMembers.h"

namespace LocalCloud {

namespace {

// Stand in for a member the "firmware" setting lacks. As the two differ, a device without that
// setting has an upgrade to run.
constexpr const char* kCurrent = "V1.2.0";
constexpr const char* kLatest = "V1.3.0";
constexpr long long kReceiverUnknownCode = 3002;
constexpr long long kWrongTransferCode = 3005;
constexpr long long kReceiverIsOwnerCode = 3048;

// Gives eight steps: 0, 50 and 100 for "1/2", the same for "2/2", then two restarts. One is used
// up per status query.
json defaultScript() {
    json steps = json::array();
    for (const char* file : {"1/2", "2/2"})
        for (int progress : {0, 50, 100}) steps.push_back({{"progress", progress}, {"fileProcess", file}});
    steps.push_back({{"restarting", true}});
    steps.push_back({{"restarting", true}});
    return steps;
}

}  // namespace

// Registers the firmware and transfer handlers. The three firmware paths share two device
// settings: "firmware" holds the versions, and "upgrade" holds the running script with the index
// of its next step. The handlers capture by value, so the shared tables and versionOf outlive this
// call.
void Service::addDeviceSettingsRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    // Channel -1 keeps the setting apart from those of the channels, which count from 0. Each
    // version falls back by itself, so a setting with only "latestVersion" still reads V1.2.0 as
    // current.
    const auto versionOf = [tables](const DeviceRow& device) {
        json version = tables->setting(device.serial, -1, "firmware", json::object());
        if (!version.is_object()) version = json::object();
        return std::make_pair(version.value("currentVersion", std::string(kCurrent)),
                              version.value("latestVersion", std::string(kLatest)));
    };
    onDevice("/v1/udms/device/firmware/get_version", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const auto [current, latest] = versionOf(device);
        return ok({{"deviceSn", device.serial}, {"currentVersion", current}, {"latestVersion", latest},
                   {"isNeedUpgrade", current != latest}, {"upgradeDesc", "Stability fixes."}});
    });
    // The script is copied into "upgrade", so a later change of "upgradeScript" does not touch a
    // run under way. A second request during a run starts it over from step 0, because the
    // versions differ until the run is done.
    onDevice("/v1/udms/device/firmware/upgrade_version", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        if (!device.online || (_devices && _devices->faults(device.serial).offline))
            REFUSE(kDeviceOfflineCode, "the device is offline");
        const auto [current, latest] = versionOf(device);
        if (current == latest) REFUSE(kBadParameter, "the device runs the latest version");
        json script = tables->setting(device.serial, -1, "upgradeScript", json());
        if (!script.is_array()) script = defaultScript();
        tables->setSetting(device.serial, -1, "upgrade", {{"steps", script}, {"next", 0}});
        return ok();
    });
    // Nothing advances by time: each query takes one step, whether the owner or a share's receiver
    // asks. A script of three progress steps answers UPGRADING three times, and the fourth query
    // answers SUCCESS. An empty script succeeds on the first query.
    onDevice("/v1/udms/device/firmware/get_upgrade_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        json upgrade = tables->setting(device.serial, -1, "upgrade", json::object());
        if (!upgrade.is_object() || !upgrade.contains("steps") || !upgrade["steps"].is_array())
            REFUSE(kBadParameter, "no upgrade is running");
        const json& steps = upgrade["steps"];
        const size_t next = upgrade.value("next", size_t(0));
        if (next >= steps.size()) {
            // Done: the device came back with the new version.
            const auto [current, latest] = versionOf(device);
            // Both versions become the latest, so get_version reports no need to upgrade and
            // another upgrade is refused. Emptying "upgrade" ends the run: the next query is told
            // that none is running.
            tables->setSetting(device.serial, -1, "firmware", {{"currentVersion", latest}, {"latestVersion", latest}});
            tables->setSetting(device.serial, -1, "upgrade", json::object());
            return ok({{"status", "SUCCESS"}, {"progress", 100}, {"fileProcess", "2/2"}});
        }
        const json step = steps[next];
        upgrade["next"] = next + 1;
        tables->setSetting(device.serial, -1, "upgrade", upgrade);
        if (step.is_object() && step.value("restarting", false)) {
            // A script that ends in a restart is completed here, along with its last step. In the
            // default one that is index 7, where 7 + 1 reaches the size of 8. This query still
            // answers 3004, and the new version shows from the next get_version on.
            if (next + 1 >= steps.size()) {
                const auto [current, latest] = versionOf(device);
                tables->setSetting(device.serial, -1, "firmware", {{"currentVersion", latest}, {"latestVersion", latest}});
                tables->setSetting(device.serial, -1, "upgrade", json::object());
            }
            REFUSE(kDeviceOfflineCode, "the device is restarting");
        }
        return ok({{"status", "UPGRADING"},
                   {"progress", step.is_object() ? step.value("progress", json(0)) : json(0)},
                   {"fileProcess", step.is_object() ? step.value("fileProcess", json("1/2")) : json("1/2")}});
    });

    // The receiver may be named by account, phone or mail. The checks run from the receiver to the
    // device's state, and nothing is changed until all of them have passed.
    account("POST", "/v1/udms/device/transfer_device", true, TABLE {
        const std::string receiver = text(call.params, "receiver", true, 256);
        const std::string code = text(call.params, "verificationCode", true, 32);
        const auto isTrans = call.params.find("isTrans");
        if (isTrans != call.params.end() && !isTrans->is_boolean()) throw Refusal(kBadParameter, "\"isTrans\" must be true or false");
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const auto receivers =
            _store.query("SELECT id FROM accounts WHERE account = ? OR phone = ? OR mail = ?", {receiver, receiver, receiver});
        if (receivers.empty()) REFUSE(kReceiverUnknownCode, "no account has this number");
        const long long receiverId = Store::integer(receivers[0], 0);
        if (receiverId == call.accountId) REFUSE(kReceiverIsOwnerCode, "the device is this account's already");
        if (!device.online || (_devices && _devices->faults(device.serial).offline))
            REFUSE(kDeviceOfflineCode, "the device is offline");
        // The code is checked last: a refusal above leaves it for the corrected request.
        if (!checkOwnCode(call.accountId, code, call.request.remote_addr)) REFUSE(kWrongTransferCode, "wrong verification code");
        const bool moved = _store.transaction([&] {
            // Shares of the device end with its owner; the receiver owns it now.
            _store.execute("DELETE FROM shares WHERE serial = ?", {device.serial});
            // The result is true only if exactly one device row changed. The count of deleted
            // shares is not looked at, as a device may have none. Both statements belong in one
            // transaction, so that the old owner's shares do not carry over to the receiver.
            return _store.execute("UPDATE devices SET account_id = ? WHERE serial = ?", {receiverId, device.serial}) == 1;
        });
        if (!moved) REFUSE(500, "cannot move the device");
        return ok();
    });
}

}  // namespace LocalCloud
