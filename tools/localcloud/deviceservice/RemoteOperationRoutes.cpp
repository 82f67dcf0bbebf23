// The remote-operation module: the owner's devices that can be offered and its one-time code for them, the
// installer's accept and its list of granted devices (what those grants let it do: `operable`).
#include <algorithm>
#include <memory>

#include "AttemptLimits.h"
#include "DeviceServiceMembers.h"
#include "RemoteOperationStore.h"

namespace LocalCloud {

namespace {

// Six digits are a million codes: an account that gives wrong ones often waits before it may try again.
constexpr AttemptLimits::Rule kWrongCodeRule{10, std::chrono::seconds(600), std::chrono::seconds(1800), true,
                                             std::chrono::seconds(7200)};

constexpr const char* kRemotePaths[] = {"support_remote_list", "request_remote_operations", "accept_remote_operations",
                                        "remote_operations_list"};

}  // namespace

std::optional<long long> Service::takeRemoteRefusal(const std::string& path) {
    std::lock_guard lock(_controlMutex);
    const auto found = _remoteRefusals.find(path);
    if (found == _remoteRefusals.end()) return std::nullopt;
    const long long code = found->second.first;
    if (found->second.second > 0 && --found->second.second == 0) _remoteRefusals.erase(found);
    return code;
}

void Service::addRemoteOperationRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    // A scripted refusal answers before anything is read or kept.
    const auto onDevice = [&](const std::string& path, Handler handler) {
        const std::string name = path.substr(path.rfind('/') + 1);
        device("POST", path, [this, name, handler = std::move(handler)](Call& call) -> json {
            if (const auto code = takeRemoteRefusal(name)) return reply(*code, "scripted refusal");
            return handler(call);
        });
    };
    const auto wrongCodes = std::make_shared<AttemptLimits>(kWrongCodeRule);
    onDevice("/v1/udms/enterprise/support_remote_list", TABLE {
        json list = json::array();
        for (const auto& [device, how] : tables->devicesOf(call.accountId))
            if (how == DeviceAccess::Owner)
                list.push_back({{"deviceId", device.serial},
                                {"deviceName", device.name},
                                {"deviceType", device.deviceType},
                                {"accessProtocol", device.accessProtocol}});
        return ok({{"deviceList", list}});
    });
    onDevice("/v1/udms/enterprise/request_remote_operations", TABLE {
        const json list = listOf(call.params, "deviceList", true);
        if (list.empty()) throw Refusal(kBadParameter, "\"deviceList\" is empty");
        std::vector<std::string> serials;
        for (const auto& item : list) {
            const json entry = objectAt(item, "deviceList");
            // Only the caller's own devices are offered, never one shared to it or granted.
            const std::string serial =
                reachable(*tables, call.accountId, json{{"deviceSn", textOrNumber(entry, "deviceId", true)}}, true).serial;
            if (std::find(serials.begin(), serials.end(), serial) == serials.end()) serials.push_back(serial);
        }
        const auto offer = RemoteOperationStore(_store, _signingKey).offer(call.accountId, serials);
        return ok({{"operationCode", offer.operationCode}, {"expiredTime", offer.expiredTime}});
    });
    onDevice("/v1/udms/enterprise/accept_remote_operations", [this, wrongCodes](Call& call) -> json {
        const std::string code = textOrNumber(call.params, "operationCode", true);
        if (code.size() != kRemoteCodeDigits || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw Refusal(kBadParameter, "\"operationCode\" must be six digits");
        const std::string key = std::to_string(call.accountId);
        // Counted before the look-up, so a burst of guesses at once cannot all pass the lock.
        if (!wrongCodes->take(key)) REFUSE(kTooManyAttempts, "too many wrong operation codes: try again later");
        // Every refusal counts (a spent code must not clear the way for more guesses); an accept clears them.
        const auto granted = RemoteOperationStore(_store, _signingKey).accept(code, call.accountId);
        wrongCodes->clear(key);
        return ok({{"deviceList", granted}});
    });
    onDevice("/v1/udms/enterprise/remote_operations_list", TABLE {
        return ok({{"deviceList", RemoteOperationStore(_store, _signingKey).deviceList(*tables, call.accountId)}});
    });
}

// Test mode ("/__control/remote_operation"), by "action":
// - "offer": a code of "account"'s (empty: the demo account's) devices "serials", each its own; with
//   "lifetime" seconds (default a day). {"operationCode", "expiredTime"}.
// - "grant": the same code accepted at once by "installer": {"operationCode", "expiredTime", "deviceList"}.
// - "expire": the code "operationCode" and its grants end now.
// - "grants": the grants in force of "installer": [{"deviceSn", "ownerAccount", "expiredTime"}].
// - "offers": the codes of "account" not yet accepted nor expired: [{"serials", "expiredTime"}] (no code).
// - "refuse": the next "times" (default 1, -1: every) requests of "path" (one of kRemotePaths) answer "code";
//   code 0 ends the script.
json Service::remoteOperationControl(const json& params) {
    const auto accountNamed = [this, &params](const char* member) {
        const std::string name = text(params, member, false, 128);
        const auto id = accountId(name.empty() ? _settings.demoAccount : name);
        if (!id) throw Refusal(kNotFound, std::string("no such account in \"") + member + "\"");
        return *id;
    };
    RemoteOperationStore remote(_store, _signingKey);
    const std::string action = text(params, "action", true, 16);
    if (action == "offer" || action == "grant") {
        const long long owner = accountNamed("account");
        DeviceServiceStore tables(_store);
        std::vector<std::string> serials;
        for (const auto& serial : texts(params, "serials")) {
            const auto device = tables.device(serial);
            if (!device || device->ownerId != owner) throw Refusal(kNotYoursCode, "\"" + serial + "\" is not the account's");
            serials.push_back(serial);
        }
        if (serials.empty()) throw Refusal(kBadParameter, "\"serials\" is empty");
        const long long lifetime = integer(params, "lifetime", (long long)kRemoteCodeLifetime);
        if (lifetime < 1 || lifetime > 366LL * 24 * 3600) throw Refusal(kBadParameter, "\"lifetime\" is out of range");
        const auto offer = remote.offer(owner, serials, double(lifetime));
        json answer{{"operationCode", offer.operationCode}, {"expiredTime", offer.expiredTime}};
        if (action == "grant") answer["deviceList"] = remote.accept(offer.operationCode, accountNamed("installer"));
        return answer;
    }
    if (action == "expire") {
        if (!remote.expire(text(params, "operationCode", true, 16))) throw Refusal(kNotFound, "no such operation code");
        return json::object();
    }
    if (action == "offers") {
        json list = json::array();
        for (const auto& offer : remote.offersOf(accountNamed("account")))
            list.push_back({{"serials", offer.serials}, {"expiredTime", offer.expiredTime}});
        return list;
    }
    if (action == "grants") {
        json list = json::array();
        for (const auto& grant : remote.grantsOf(accountNamed("installer"))) {
            const auto owner = _store.query("SELECT account FROM accounts WHERE id = ?", {grant.ownerId});
            list.push_back({{"deviceSn", grant.serial},
                            {"ownerAccount", owner.empty() ? std::string() : Store::text(owner[0], 0)},
                            {"expiredTime", grant.expiredTime}});
        }
        return list;
    }
    if (action == "refuse") {
        const std::string path = text(params, "path", true, 64);
        if (std::find_if(std::begin(kRemotePaths), std::end(kRemotePaths), [&](const char* known) { return path == known; }) ==
            std::end(kRemotePaths))
            throw Refusal(kBadParameter, "\"path\" is not a remote-operation path");
        const long long code = integer(params, "code", 0);
        const long long times = integer(params, "times", 1);
        if (code < 0 || times == 0 || times < -1) throw Refusal(kBadParameter, "\"code\" or \"times\" is out of range");
        std::lock_guard lock(_controlMutex);
        if (code == 0) _remoteRefusals.erase(path);
        else _remoteRefusals[path] = {code, int(std::min(times, 1'000'000LL))};
        return json::object();
    }
    throw Refusal(kBadParameter, "\"action\" is not offer, grant, expire, grants or refuse");
}

}  // namespace LocalCloud
