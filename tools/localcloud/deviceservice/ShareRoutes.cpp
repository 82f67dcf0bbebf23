// The sharing module: an owner's shares, those shared to the account, share codes and their receipt.
#include <memory>

#include "DeviceServiceMembers.h"
#include "ShareStore.h"

namespace LocalCloud {

namespace {

constexpr double kShareCodeLifetime = 600;

}  // namespace

void Service::addShareRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto shares = std::make_shared<ShareStore>(_store, *tables);
    onDevice("/v1/udms/device/share/myShare", TABLE {
        if (!text(call.params, "deviceSn", false, 64).empty()) {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
            return ok(shares->sharesWhere("WHERE owner_id = ? AND serial = ?", {call.accountId, device.serial}));
        }
        return ok(shares->sharesWhere("WHERE owner_id = ?", {call.accountId}));
    });
    onDevice("/v1/udms/device/share/add", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const json permission = ShareStore::permissionOf(call.params);
        const auto receiver = accountId(text(call.params, "account", true, 256));
        if (!receiver) REFUSE(kNoAccount, "no such account");
        return ok({{"shareNumber", shares->shareTo(device.serial, call.accountId, *receiver, permission)}});
    });
    onDevice("/v1/udms/device/share/list", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        return ok(shares->sharesWhere("WHERE serial = ?", {device.serial}));
    });
    onDevice("/v1/udms/device/share/updatePermission", TABLE {
        const std::string number = shares->ownShare(call.accountId, call.params, true);
        if (!shares->setPermission(number, ShareStore::permissionOf(call.params)))
            REFUSE(500, "cannot store the permission");
        return ok();
    });
    onDevice("/v1/udms/device/share/shareToMe", TABLE {
        if (!text(call.params, "deviceSn", false, 64).empty())
            return ok(shares->sharesWhere("WHERE receiver_id = ? AND serial = ?",
                                          {call.accountId, text(call.params, "deviceSn", true, 64)}));
        return ok(shares->sharesWhere("WHERE receiver_id = ?", {call.accountId}));
    });
    onDevice("/v1/udms/device/share/updateSharedNickName", TABLE {
        const std::string number = shares->ownShare(call.accountId, call.params, false);
        _store.execute("UPDATE shares SET nickname = ? WHERE share_number = ?", {text(call.params, "nickname", true, 64), number});
        return ok();
    });
    onDevice("/v1/udms/device/share/cancel", TABLE {
        std::vector<std::pair<std::string, DeviceAccess>> chosen;
        for (const auto& item : listOf(call.params, "deviceList", true)) {
            DeviceAccess how = DeviceAccess::None;
            const json entry = item.is_object() ? item : json{{"deviceSn", item}};
            chosen.emplace_back(reachable(*tables, call.accountId, entry, false, &how).serial, how);
        }
        for (const auto& [serial, how] : chosen)
            _store.execute(how == DeviceAccess::Owner ? "DELETE FROM shares WHERE serial = ? AND owner_id = ?"
                                                      : "DELETE FROM shares WHERE serial = ? AND receiver_id = ?",
                           {serial, call.accountId});
        return ok();
    });
    onDevice("/v1/udms/device/share/detail", TABLE {
        const std::string number = shares->ownShare(call.accountId, call.params, false);
        const auto list = shares->sharesWhere("WHERE share_number = ?", {number});
        return ok(list.empty() ? json::object() : list[0]);
    });
    onDevice("/v1/udms/device/share/updateShareStatus", TABLE {
        const std::string number = shares->ownShare(call.accountId, call.params, false);
        const std::string status = text(call.params, "shareStatus", true, 32);
        // Either side may end a share; none may bring one back (the owner shares again instead).
        if (status != "SHARED_CANCEL" && status != "SHARE_CANCEL")
            throw Refusal(kBadParameter, "\"shareStatus\" must be SHARED_CANCEL or SHARE_CANCEL");
        _store.execute("UPDATE shares SET status = ? WHERE share_number = ?", {status, number});
        return ok();
    });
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
            if (refusal.code != kNotFound) throw;
            return ok();
        }
        const auto device = tables->device(code.serial);
        return ok({{"deviceSn", code.serial},
                   {"deviceName", device ? device->name : ""},
                   {"shareUserInfo", shares->userInfo(code.ownerId)},
                   {"permission", ShareStore::storedPermission(code.permission)}});
    });
    onDevice("/v1/udms/device/share/receive_qrcode", TABLE {
        const auto code = shares->code(call.params);
        const std::string number =
            shares->shareTo(code.serial, code.ownerId, call.accountId, ShareStore::storedPermission(code.permission));
        shares->spend(code);
        return ok({{"shareNumber", number}, {"deviceSn", code.serial}});
    });
}

}  // namespace LocalCloud
