// The device service: its modules' request tables (deviceservice/, one file a module as the application's
// request tables are split) and its demo state.
#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>

#include "DeviceServiceStore.h"
#include "RecordingSchedule.h"
#include "Secrets.h"
#include "deviceadding/WorldDevices.h"
#include "deviceservice/CloudStorageStore.h"
#include "deviceservice/DeviceServiceMembers.h"
#include "deviceservice/RemoteOperationStore.h"
#include "deviceservice/ShareStore.h"

namespace LocalCloud {

void Service::addDeviceServiceRoutes() {
    const auto tables = std::make_shared<DeviceServiceStore>(_store);
    tables->pictureURL = [this](const std::string& name) { return downloadURL(name); };
    addHomeRoutes(tables);
    addDeviceCommandRoutes(tables);
    addDeviceSettingsRoutes(tables);
    addMessageRoutes(tables);
    addAlarmRoutes(tables);
    addAlarmClipRoutes(tables);
    addShareRoutes(tables);
    addLiveRoutes(tables);
    addPlaybackRoutes(tables);
    addCloudStorageRoutes(tables);
    addCloudOrderRoutes(tables);
    addAddingRoutes(tables);
    addRemoteOperationRoutes(tables);
}

// The stream password of a device: the login kept for it (given when it was added, or told since by the
// application), else the one the settings file holds (the demo and seeded devices and those it lists) or a test
// stored; the store keeps only hashes, so any other device's is unknown here.
std::string Service::streamPassword(const std::string& serial) {
    if (_world)
        if (const auto kept = _world->keptPassword(serial); kept && !kept->empty()) return *kept;
    for (const auto* kept : {&_settings.demoDevicePasswords, &_settings.seededDevicePasswords})
        if (const auto found = kept->find(serial); found != kept->end()) return found->second;
    for (const auto& listed : _settings.devices)
        if (listed.serial == serial) return listed.password;
    std::lock_guard added(_addedPasswordsMutex);
    const auto found = _addedPasswords.find(serial);
    return found == _addedPasswords.end() ? std::string() : found->second;
}

std::string Service::streamLogin(const DeviceRow& device, long long accountId, const char* purpose) {
    DeviceServiceStore tables(_store);
    const DeviceAccess access = tables.access(accountId, device.serial);
    // An installer's grant has a login of its own, whatever the purpose; it comes before a share it may also hold.
    if (access != DeviceAccess::Owner && tables.granted(accountId, device.serial))
        return RemoteOperationStore(_store, _signingKey).issueLogin(accountId, device.serial);
    switch (access) {
    case DeviceAccess::Owner: return streamPassword(device.serial);
    case DeviceAccess::Shared: return ShareStore::issueLogin(_store, _signingKey, device.serial, accountId, purpose);
    case DeviceAccess::None:
    case DeviceAccess::Granted: break;
    }
    return {};
}

std::string Service::streamUser(const DeviceRow& device, long long accountId) {
    // A share's login is checked against the device's own user.
    if (_world && DeviceServiceStore(_store).access(accountId, device.serial) == DeviceAccess::Owner)
        if (const auto kept = _world->keptUser(device.serial)) return *kept;
    return device.user;
}

nlohmann::json Service::connectInfo(const DeviceRow& device, long long accountId, const char* purpose, int channel,
                                    long long stream) {
    return json{{"code", device.online ? kSuccess : kDeviceOfflineCode},
                {"msg", device.online ? "success" : "the device is offline"},
                {"deviceSn", device.serial},
                {"sn", device.serial},  // the player's hello names the device by it
                {"channelId", channel},
                {"streamId", stream},
                {"ip", "127.0.0.1"},
                {"port", _devicePort},
                {"user", streamUser(device, accountId)},
                {"password", streamLogin(device, accountId, purpose)},
                {"protocol", device.accessProtocol},
                {"channel_count", device.channels}};
}

bool Service::prepareDeviceService(std::string* error) {
    DeviceServiceStore tables(_store);
    if (!ShareStore(_store, tables).migrate()) return *error = "cannot rewrite the stored share permissions", false;
    static const std::string kSeeded = "device_service_seeded";
    // The seeded devices' stream passwords are the settings file's; those of a store seeded before the file
    // kept them were random and known to nobody, and are set to the file's once.
    static const std::string kSeededPasswords = "seeded_device_passwords_kept";
    const auto seededPassword = [this](const std::string& serial) {
        const auto found = _settings.seededDevicePasswords.find(serial);
        return found == _settings.seededDevicePasswords.end() ? randomPassword(20) : found->second;
    };
    // The account that shares its cameras with the demo account.
    const auto sharerAccount = [this, error]() -> std::optional<long long> {
        const std::string owner = "owner@nimbrava.local";
        if (const auto found = accountId(owner)) return found;
        if (!createAccount(owner, randomPassword(24))) return *error = "cannot create the sharing account", std::nullopt;
        return accountId(owner);
    };
    // The demo account's share messages of the last three days, one of them unread: an offer of the sharing
    // account's camera "Back yard" waiting for its answer (its to-do), and what happened to the shares
    // before. Once, in new stores and in those seeded before it, in place of the one message they had.
    static const std::string kMessagesSeeded = "personal_messages_seeded";
    const auto messagesSeeded = [&] {
        const auto demo = accountId(_settings.demoAccount);
        if (!demo || !_devices || !_store.query("SELECT 1 FROM meta WHERE key = ?", {kMessagesSeeded}).empty()) return true;
        const auto sharer = sharerAccount();
        if (!sharer) return false;
        static constexpr const char* kBackYard = "NBV550000055";
        if (!_devices->device(kBackYard)) {
            DeviceRecord record{kBackYard, "Back yard", "IPC", "PUBLICCLOUD", "admin", 1, true, ""};
            if (!_devices->storeDevice(*sharer, record, seededPassword(kBackYard), error)) return false;
        }
        const auto rights = [](std::initializer_list<const char*> granted) {
            json set = json::object();
            for (const char* right : kShareRights)
                set[right] = std::find_if(granted.begin(), granted.end(), [&](const char* each) {
                                 return std::string(each) == right;
                             }) != granted.end();
            return set;
        };
        const std::string offer = randomDigits(12);
        const json offered = rights({"view", "voice", "alarmMsg"});
        const struct {
            const char* serial;
            bool demoOwns;
            json permission;
            const char* status;
            long age;
            bool unread;
            std::string number;
        } history[] = {
            {"NBV500000005", false, rights({"view", "voice", "localRecord", "alarmMsg"}), "INIT", 2 * 86400 + 3 * 3600, false, {}},
            {kDemoDevices[0].serial, true, rights({"view"}), "IGNORE", 2 * 86400 + 3600, false, {}},
            {"NBV500000005", false, rights({"view", "voice", "localRecord", "alarmMsg"}), "SHARE_CANCEL", 86400 + 5 * 3600,
             false, {}},
            {kDemoDevices[1].serial, true, rights({"view", "localRecord"}), "AUTO_CANCEL", 86400 + 3600, false, {}},
            {kDemoDevices[2].serial, true, rights({"view", "voice", "ptz", "cloudRecord"}), "ACCEPT", 2 * 3600, false, {}},
            {kDemoDevices[2].serial, true, rights({"view", "voice", "ptz", "cloudRecord"}), "SHARED_CANCEL", 40 * 60, false, {}},
            {kBackYard, false, offered, "INIT", 10 * 60, true, offer},
        };
        // The seeds stand on their three calendar days at any hour: an age that would reach back past its day's
        // start (just after midnight) is held at that day's first seconds, in the seeds' order.
        const auto onItsDay = [](long age, int order) -> long {
            const int64_t now = int64_t(std::time(nullptr));
            const int64_t dayStart = localDayStart(now, int(age / 86400));
            return long(std::max<int64_t>(now - age, std::min<int64_t>(dayStart + order, now)) - now);
        };
        const long offerOffset = onItsDay(600, int(std::size(history)) - 1);
        ShareStore shares(_store, tables);
        bool stored = false;
        try {
            stored = _store.transaction([&] {
                if (_store.execute("DELETE FROM personal_messages WHERE account_id = ? AND title = 'Welcome' AND share_detail = ''",
                                   {*demo}) < 0 ||
                    _store.execute("INSERT OR IGNORE INTO shares (share_number, serial, owner_id, receiver_id, permission, "
                                   "status, share_time, created) VALUES (?, ?, ?, ?, ?, 'INIT', ?, ?)",
                                   {offer, std::string(kBackYard), *sharer, *demo, offered.dump(),
                                    localTime(offerOffset), secondsNow() + offerOffset}) < 0)
                    return false;
                int order = 0;
                for (const auto& item : history) {
                    const long long owner = item.demoOwns ? *demo : *sharer, receiver = item.demoOwns ? *sharer : *demo;
                    shares.remember(item.serial, owner, receiver, item.permission, item.status, *demo,
                                    localTime(onItsDay(item.age, order++)), item.unread, item.number);
                }
                return _store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kMessagesSeeded, std::string("1")}) == 1;
            });
        } catch (const Refusal&) {
        }
        if (!stored) *error = "cannot seed the personal messages";
        return stored;
    };
    // The channels' cloud storage packages, once the demo devices are there (each way out below).
    const auto storagePrepared = [&] {
        if (!messagesSeeded()) return false;
        return CloudStorageStore(_store).prepare(tables, accountId(_settings.demoAccount), error);
    };
    // A cloud camera shared with live view and its card's recordings but not its cloud copies: a playback page
    // with the card as its one source. Once, in new stores and in those seeded before it.
    static const std::string kPorchShare = "porch_camera_shared";
    if (const auto demo = accountId(_settings.demoAccount);
        demo && _devices && _store.query("SELECT 1 FROM meta WHERE key = ?", {kPorchShare}).empty()) {
        const auto sharer = sharerAccount();
        if (!sharer) return false;
        if (!_devices->device(kSharedCloudCamera)) {
            DeviceRecord record{kSharedCloudCamera, "Porch camera", "IPC", "PUBLICCLOUD", "admin", 1, true, ""};
            if (!_devices->storeDevice(*sharer, record, seededPassword(kSharedCloudCamera), error)) return false;
        }
        const json permission = {{"view", true}, {"voice", false}, {"localRecord", true},
                                 {"ptz", false}, {"cloudRecord", false}, {"alarmMsg", false}};
        const bool shared = _store.transaction([&] {
            return _store.execute("INSERT OR IGNORE INTO shares (share_number, serial, owner_id, receiver_id, permission, "
                                  "status, share_time, created) VALUES (?, ?, ?, ?, ?, 'ACCEPT', ?, ?)",
                                  {randomDigits(12), std::string(kSharedCloudCamera), *sharer, *demo, permission.dump(),
                                   localTime(-3600), secondsNow() - 3600}) >= 0 &&
                   _store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kPorchShare, std::string("1")}) == 1;
        });
        if (!shared) return *error = "cannot share the porch camera", false;
    }
    // What the sharing account can offer an installer besides its cloud and second-generation cameras: a
    // first-generation camera and recorder. Once, in new stores and in those seeded before it.
    static const std::string kRemoteSeeded = "remote_operation_devices_seeded";
    if (accountId(_settings.demoAccount) && _devices &&
        _store.query("SELECT 1 FROM meta WHERE key = ?", {kRemoteSeeded}).empty()) {
        const auto sharer = sharerAccount();
        if (!sharer) return false;
        for (const DeviceRecord& record : {DeviceRecord{"NBV720000072", "Loading bay", "IPC", "REDERIRE1", "admin", 1, true, ""},
                                           DeviceRecord{"NBV730000073", "Warehouse NVR", "NVR", "REDERIRE1", "admin", 4, true, ""}})
            if (!_devices->device(record.serial) &&
                !_devices->storeDevice(*sharer, record, seededPassword(record.serial), error))
                return false;
        for (int channel = 0; channel < 4; ++channel)
            tables.renameChannel("NBV730000073", channel, "Warehouse " + std::to_string(channel + 1));
        if (_store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kRemoteSeeded, std::string("1")}) != 1)
            return *error = "cannot store the device service's seed", false;
    }
    if (!_store.query("SELECT 1 FROM meta WHERE key = ?", {kSeeded}).empty()) {
        if (!_store.query("SELECT 1 FROM meta WHERE key = ?", {kSeededPasswords}).empty()) return storagePrepared();
        for (const char* serial : kSeededDeviceSerials) {
            if (!_settings.seededDevicePasswords.count(serial)) continue;
            const std::string hash = hashPassword(seededPassword(serial));
            if (hash.empty() || _store.execute("UPDATE devices SET password_hash = ? WHERE serial = ?",
                                               {hash, std::string(serial)}) < 0)
                return *error = "cannot store the password of seeded device " + std::string(serial), false;
        }
        if (_store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kSeededPasswords, std::string("1")}) != 1)
            return *error = "cannot store the device service's seed", false;
        return storagePrepared();
    }
    const auto demo = accountId(_settings.demoAccount);
    if (!demo || !_devices) return storagePrepared();
    // A sixteen-channel recorder, an offline camera and a camera another account shares, beside the demo
    // devices of the settings; their stream passwords are the settings file's.
    const auto sharer = sharerAccount();
    if (!sharer) return false;
    const struct {
        const char* serial;
        const char* name;
        const char* type;
        const char* protocol;
        int channels;
        bool online;
        long long account;
    } seeds[] = {{"NBV400000004", "Office NVR", "NVR", "PUBLICCLOUD", 16, true, *demo},
                 {"NBV500000005", "Shop entrance", "IPC", "ROROZEDA2", 1, true, *sharer},
                 {"NBV600000006", "Garage", "IPC", "PUBLICCLOUD", 1, false, *demo}};
    for (const auto& seed : seeds) {
        if (_devices->device(seed.serial)) continue;
        DeviceRecord record{seed.serial, seed.name, seed.type, seed.protocol, "admin", seed.channels, seed.online, ""};
        if (!_devices->storeDevice(seed.account, record, seededPassword(seed.serial), error)) return false;
    }
    // Live view, talk, its recordings and its alarm messages; its head stays the owner's.
    const json permission = {{"view", true}, {"voice", true}, {"localRecord", true},
                             {"ptz", false}, {"cloudRecord", false}, {"alarmMsg", true}};
    _store.execute("INSERT OR IGNORE INTO shares (share_number, serial, owner_id, receiver_id, permission, status, "
                   "share_time, created) VALUES (?, ?, ?, ?, ?, 'ACCEPT', ?, ?)",
                   {randomDigits(12), std::string("NBV500000005"), *sharer, *demo, permission.dump(), localTime(-86400),
                    secondsNow() - 86400});
    for (int channel = 0; channel < 16; ++channel)
        tables.renameChannel("NBV400000004", channel, "Office " + std::to_string(channel + 1));
    const struct {
        const char* serial;
        int channel;
        const char* category;
        const char* type;
        long age;
        bool unread;
    } alarms[] = {{"NBV300000003", 0, "MOTION_DETECTION", "MOTION_DETECTION", 600, true},
                  {"NBV400000004", 2, "PD_ALARM", "PD_ALARM", 3600, true},
                  {"NBV400000004", 5, "REGION_INVASION_ALARM", "REGION_INVASION_ALARM", 7200, false},
                  {kDemoDevices[0].serial, 0, "DEVICE_ALARM", "DEVICE_OFFLINE", 86400 + 300, false},
                  {"NBV300000003", 0, "COVER_ALARM", "COVER_ALARM", 2 * 86400, true}};
    for (const auto& alarm : alarms)
        _store.execute("INSERT INTO alarm_messages (account_id, uuid, serial, channel, category, type, alarm_time, "
                       "stop_time, unread) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {*demo, randomToken(16), std::string(alarm.serial), (long long)alarm.channel,
                        std::string(alarm.category), std::string(alarm.type), localTime(-alarm.age),
                        localTime(-alarm.age + 30), (long long)alarm.unread});
    _store.execute("INSERT INTO scenes (account_id, name, sort) VALUES (?, 'Downstairs', 1)", {*demo});
    const long long scene = Store::integer(_store.query("SELECT last_insert_rowid()")[0], 0);
    for (const auto& [serial, channel] : {std::pair<std::string, long long>{"NBV300000003", 0}, {"NBV400000004", 0}})
        _store.execute("INSERT OR IGNORE INTO scene_channels (scene_id, serial, channel) VALUES (?, ?, ?)",
                       {scene, serial, channel});
    if (_store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kSeeded, std::string("1")}) != 1 ||
        _store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kSeededPasswords, std::string("1")}) != 1)
        return *error = "cannot store the device service's seed", false;
    return storagePrepared();
}

}  // namespace LocalCloud
