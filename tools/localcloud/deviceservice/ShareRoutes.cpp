// The sharing module: an owner's shares, those shared to the account, share codes and their receipt.
#include <memory>

#include "DeviceServiceMembers.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

constexpr double kShareCodeLifetime = 600;

}  // namespace

void Service::addShareRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto shareJson = [this, tables](const Store::Row& row) {
        const auto device = tables->device(Store::text(row, 1));
        const auto name = [this](long long id) {
            const auto rows = _store.query("SELECT account FROM accounts WHERE id = ?", {id});
            return rows.empty() ? std::string() : Store::text(rows[0], 0);
        };
        return json{{"shareNumber", Store::text(row, 0)},   {"deviceSn", Store::text(row, 1)},
                    {"deviceName", device ? device->name : ""}, {"deviceType", device ? device->deviceType : ""},
                    {"account", name(Store::integer(row, 3))}, {"shareAccount", name(Store::integer(row, 2))},
                    {"permission", Store::text(row, 4)},       {"shareStatus", Store::text(row, 5)},
                    {"nickname", Store::text(row, 6)},         {"shareTime", Store::text(row, 7)}};
    };
    constexpr const char* kShareColumns =
        "SELECT share_number, serial, owner_id, receiver_id, permission, status, nickname, share_time FROM shares ";
    const auto sharesWhere = [this, shareJson](const std::string& condition, const std::vector<Store::Value>& values) {
        json list = json::array();
        for (const auto& row : _store.query(kShareColumns + condition + " ORDER BY share_time, share_number", values))
            list.push_back(shareJson(row));
        return list;
    };
    const auto shareTo = [this](const std::string& serial, long long owner, long long receiver,
                                const std::string& permission) {
        if (receiver == owner) throw Refusal(kBadParameter, "a device is not shared with its owner");
        const std::string number = randomDigits(12);
        // A share that either side cancelled may be made again; one in force may not.
        if (_store.execute("INSERT INTO shares (share_number, serial, owner_id, receiver_id, permission, status, "
                           "share_time) VALUES (?, ?, ?, ?, ?, 'SHARED', ?) ON CONFLICT (serial, receiver_id) DO UPDATE "
                           "SET share_number = excluded.share_number, owner_id = excluded.owner_id, permission = "
                           "excluded.permission, status = 'SHARED', nickname = '', share_time = excluded.share_time "
                           "WHERE shares.status != 'SHARED'",
                           {number, serial, owner, receiver, permission, localTime()}) != 1)
            throw Refusal(kSharedAlreadyCode, "the device is shared with that account already");
        return number;
    };
    const auto permissionOf = [](const json& params) {
        const json given = params.value("permission", json());
        const std::string permission = given.is_array() ? given.dump() : textOrNumber(params, "permission", false);
        if (permission.size() > 256) throw Refusal(kBadParameter, "\"permission\" is too long");
        return permission.empty() ? std::string("LIVE") : permission;
    };
    const auto ownShare = [this](long long accountId, const json& params, bool owner) {
        const std::string number = textOrNumber(params, "shareNumber", true);
        const auto rows = _store.query(owner ? "SELECT 1 FROM shares WHERE share_number = ? AND owner_id = ?"
                                             : "SELECT 1 FROM shares WHERE share_number = ? AND (owner_id = ? OR "
                                               "receiver_id = ?)",
                                       owner ? std::vector<Store::Value>{number, accountId}
                                             : std::vector<Store::Value>{number, accountId, accountId});
        if (rows.empty()) throw Refusal(kNotYoursCode, "the share is not this account's");
        return number;
    };
    onDevice("/v1/udms/device/share/myShare", TABLE {
        if (!text(call.params, "deviceSn", false, 64).empty()) {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
            return ok(sharesWhere("WHERE owner_id = ? AND serial = ?", {call.accountId, device.serial}));
        }
        return ok(sharesWhere("WHERE owner_id = ?", {call.accountId}));
    });
    onDevice("/v1/udms/device/share/add", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const auto receiver = accountId(text(call.params, "account", true, 256));
        if (!receiver) REFUSE(kNoAccount, "no such account");
        return ok({{"shareNumber", shareTo(device.serial, call.accountId, *receiver, permissionOf(call.params))}});
    });
    onDevice("/v1/udms/device/share/list", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        return ok(sharesWhere("WHERE serial = ?", {device.serial}));
    });
    onDevice("/v1/udms/device/share/updatePermission", TABLE {
        const std::string number = ownShare(call.accountId, call.params, true);
        _store.execute("UPDATE shares SET permission = ? WHERE share_number = ?", {permissionOf(call.params), number});
        return ok();
    });
    onDevice("/v1/udms/device/share/shareToMe", TABLE {
        if (!text(call.params, "deviceSn", false, 64).empty())
            return ok(sharesWhere("WHERE receiver_id = ? AND serial = ?",
                                  {call.accountId, text(call.params, "deviceSn", true, 64)}));
        return ok(sharesWhere("WHERE receiver_id = ?", {call.accountId}));
    });
    onDevice("/v1/udms/device/share/updateSharedNickName", TABLE {
        const std::string number = ownShare(call.accountId, call.params, false);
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
        const std::string number = ownShare(call.accountId, call.params, false);
        const auto list = sharesWhere("WHERE share_number = ?", {number});
        return ok(list.empty() ? json::object() : list[0]);
    });
    onDevice("/v1/udms/device/share/updateShareStatus", TABLE {
        const std::string number = ownShare(call.accountId, call.params, false);
        const std::string status = text(call.params, "shareStatus", true, 32);
        // Either side may end a share; none may bring one back (the owner shares again instead).
        if (status != "SHARED_CANCEL" && status != "SHARE_CANCEL")
            throw Refusal(kBadParameter, "\"shareStatus\" must be SHARED_CANCEL or SHARE_CANCEL");
        _store.execute("UPDATE shares SET status = ? WHERE share_number = ?", {status, number});
        return ok();
    });
    onDevice("/v1/udms/device/share/create_qrcode", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const std::string token = randomToken(24);
        _store.execute("INSERT INTO share_codes (token_hash, serial, owner_id, permission, expires) VALUES (?, ?, ?, ?, ?)",
                       {sha256Hex(token), device.serial, call.accountId, permissionOf(call.params),
                        secondsNow() + kShareCodeLifetime});
        return ok({{"shareToken", token}, {"expireTime", localTime(long(kShareCodeLifetime))}});
    });
    // Only the token's hash is kept; a code works until it expires or is received once.
    const auto shareCode = [this](const json& params) {
        const auto rows = _store.query("SELECT serial, owner_id, permission, expires, token_hash FROM share_codes WHERE "
                                       "token_hash = ?",
                                       {sha256Hex(text(params, "shareToken", true, 256))});
        if (rows.empty() || Store::real(rows[0], 3) <= secondsNow()) throw Refusal(kNotFound, "the code is unknown or expired");
        return rows[0];
    };
    onDevice("/v1/udms/device/share/qrcode_detail", TABLE {
        const auto code = shareCode(call.params);
        const auto device = tables->device(Store::text(code, 0));
        const auto owner = _store.query("SELECT account FROM accounts WHERE id = ?", {Store::integer(code, 1)});
        return ok({{"deviceSn", Store::text(code, 0)}, {"deviceName", device ? device->name : ""},
                   {"account", owner.empty() ? "" : Store::text(owner[0], 0)}, {"permission", Store::text(code, 2)}});
    });
    onDevice("/v1/udms/device/share/receive_qrcode", TABLE {
        const auto code = shareCode(call.params);
        const std::string number = shareTo(Store::text(code, 0), Store::integer(code, 1), call.accountId, Store::text(code, 2));
        _store.execute("DELETE FROM share_codes WHERE token_hash = ?", {Store::text(code, 4)});
        return ok({{"shareNumber", number}, {"deviceSn", Store::text(code, 0)}});
    });
}

}  // namespace LocalCloud
