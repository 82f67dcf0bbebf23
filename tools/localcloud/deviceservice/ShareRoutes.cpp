// The sharing module: an owner's shares, those shared to the account, share codes and their receipt. Each
// change of a share tells the other side by a personal message and a push; an offer not answered in 48 hours
// times out, looked at whenever a share path is asked.
#include <memory>

#include "DeviceServiceMembers.h"
#include "ShareStore.h"

namespace LocalCloud {

namespace {

// Seconds a share code stays good: 600, so ten minutes. Both the expiry kept by createCode() and
// the expireTime told to the page come from it, which keeps the two in step.
constexpr double kShareCodeLifetime = 600;

}  // namespace

// The routes work on one ShareStore, held by shared_ptr in the handlers so that it outlives this
// call. Its two callbacks are set before the first route is added: without push a change would
// still leave its message but send nothing, and without iconURL the picture addresses stay empty.
void Service::addShareRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto shares = std::make_shared<ShareStore>(_store, *tables);
    shares->iconURL = [this](long long accountId, const std::string& name) { return accountFileURL(accountId, name); };
    shares->push = [this](long long accountId, const json& payload) { _push.send(accountId, payload); };
    // Wraps a handler so that overdue offers are timed out before it runs. A list, a limit count
    // or an answer therefore sees a late offer as AUTO_CANCEL and not as still open.
    const auto onDevice = [&](const std::string& path, Handler handler) {
        device("POST", path, [shares, handler = std::move(handler)](Call& call) -> json {
            shares->expireOffers();
            return handler(call);
        });
    };
    onDevice("/v1/udms/device/share/myShare", TABLE {
        if (!text(call.params, "deviceSn", false, 64).empty()) {
            // A named device is listed even with no share in force; without a deviceSn the list
            // holds just devices that have one.
            const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
            return ok(shares->ownerDevices(call.accountId, device.serial));
        }
        return ok(shares->ownerDevices(call.accountId, {}));
    });
    // Without a "permission" the offer carries the right to view and nothing else; see
    // permissionOf().
    onDevice("/v1/udms/device/share/add", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const json permission = ShareStore::permissionOf(call.params);
        // "account" is the receiver's phone number, as the page sends it.
        const std::string phone = text(call.params, "account", true, 64);
        return ok({{"shareNumber", shares->offerTo(device, call.accountId, phone, permission)}});
    });
    onDevice("/v1/udms/device/share/list", TABLE {
        return ok(shares->deviceShares(reachable(*tables, call.accountId, call.params, true)));
    });
    // The flag true lets the owner alone pass ownShare(); the detail and status routes pass false,
    // since either side may use those.
    onDevice("/v1/udms/device/share/updatePermission", TABLE {
        const std::string number = shares->ownShare(call.accountId, call.params, true);
        shares->setPermission(call.accountId, number, ShareStore::permissionOf(call.params));
        return ok();
    });
    onDevice("/v1/udms/device/share/shareToMe", TABLE {
        return ok(shares->receivedShares(call.accountId, text(call.params, "deviceSn", false, 64)));
    });
    onDevice("/v1/udms/device/share/updateSharedNickName", TABLE {
        const std::string number = shares->ownShare(call.accountId, call.params, true);
        shares->setNickname(call.accountId, number, text(call.params, "nickname", false, 256));
        return ok();
    });
    // Two passes: the whole list is resolved before the first share is cancelled, so an entry
    // refused on the way leaves every share as it was.
    onDevice("/v1/udms/device/share/cancel", TABLE {
        std::vector<std::pair<std::string, DeviceAccess>> chosen;
        for (const auto& item : listOf(call.params, "deviceList", true)) {
            DeviceAccess how = DeviceAccess::None;
            // An entry may be an object or a bare serial: "A1" becomes {"deviceSn": "A1"}, so
            // reachable() reads both alike.
            const json entry = item.is_object() ? item : json{{"deviceSn", item}};
            chosen.emplace_back(reachable(*tables, call.accountId, entry, false, &how).serial, how);
        }
        for (const auto& [serial, how] : chosen) shares->cancelAll(call.accountId, serial, how);
        return ok();
    });
    onDevice("/v1/udms/device/share/detail", TABLE {
        return ok(shares->detail(shares->ownShare(call.accountId, call.params, false)));
    });
    // Who may move a share to which state is decided in changeStatus(); here the account need only
    // be one of its two sides.
    onDevice("/v1/udms/device/share/updateShareStatus", TABLE {
        const std::string number = shares->ownShare(call.accountId, call.params, false);
        shares->changeStatus(call.accountId, number, text(call.params, "shareStatus", true, 32));
        return ok();
    });
    // The answer is the one place the plain token appears, as the store keeps its hash.
    onDevice("/v1/udms/device/share/create_qrcode", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const std::string token =
            shares->createCode(device.serial, call.accountId, ShareStore::permissionOf(call.params), kShareCodeLifetime);
        return ok({{"shareToken", token}, {"expireTime", localTime(long(kShareCodeLifetime))}});
    });
    // A code used or expired reads as no share at all (data null); the scanner then simply goes on scanning.
    onDevice("/v1/udms/device/share/qrcode_detail", TABLE {
        ShareStore::Code code;
        try {
            code = shares->code(call.params);
        } catch (const Refusal& refusal) {
            // code() refuses with kNotFound for both an unknown and an expired code; any other
            // refusal goes on to the caller. Looking at a code here does not spend it.
            if (refusal.code != kNotFound) throw;
            return ok();
        }
        const auto device = tables->device(code.serial);
        return ok({{"deviceSn", code.serial},
                   {"deviceName", device ? device->name : ""},
                   {"shareUserInfo", shares->userInfo(code.ownerId)},
                   {"permission", ShareStore::storedPermission(code.permission)}});
    });
    // A dead code is refused here, unlike in qrcode_detail. A good one makes an accepted share at
    // once, with no offer to answer in between.
    onDevice("/v1/udms/device/share/receive_qrcode", TABLE {
        const auto code = shares->code(call.params);
        return ok({{"shareNumber", shares->receive(code, call.accountId)}, {"deviceSn", code.serial}});
    });
}

}  // namespace LocalCloud
