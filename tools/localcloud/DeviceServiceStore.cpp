/*
 * Answers the service's questions about devices, access, settings and alarms from SQL tables and
 * shapes the rows into JSON replies. Most paths start at device(), which loads one row; access()
 * and devicesOf() add the accepted shares, and deviceJson() calls channelJson() for each channel.
 * Optional facts come through setting(), whose fallback stands in when nothing is kept. No rows
 * are cached between calls, so each call sees the tables as they are then. The tables in the
 * schema, and others queried here such as devices and device_channels, must exist before these
 * methods run.
 */
#include "DeviceServiceStore.h"

#include "deviceservice/CloudStorageStore.h"
#include "deviceservice/DeviceServiceMembers.h"
#include "deviceservice/RemoteOperationStore.h"
#include "deviceservice/ShareStore.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// Running this again on an existing database changes nothing, so a column added to a statement
// here does not reach a table that already exists. The keys carry rules the code leans on:
// (serial, channel, key) is the conflict target of the settings upserts, and UNIQUE (serial,
// receiver_id) in shares allows one share per device and receiver, whatever its status. In
// channel_settings, channel -1 holds the settings of the whole device.
constexpr const char* kDeviceServiceSchema = R"SQL(
CREATE TABLE IF NOT EXISTS channel_settings (
    serial TEXT NOT NULL,
    channel INTEGER NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (serial, channel, key));
CREATE TABLE IF NOT EXISTS scenes (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    sort INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS scene_channels (
    scene_id INTEGER NOT NULL,
    serial TEXT NOT NULL,
    channel INTEGER NOT NULL,
    PRIMARY KEY (scene_id, serial, channel));
CREATE TABLE IF NOT EXISTS alarm_messages (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL,
    uuid TEXT NOT NULL UNIQUE,
    serial TEXT NOT NULL,
    channel INTEGER NOT NULL,
    category TEXT NOT NULL,
    type TEXT NOT NULL,
    alarm_time TEXT NOT NULL,
    stop_time TEXT NOT NULL DEFAULT '',
    unread INTEGER NOT NULL DEFAULT 1);
CREATE INDEX IF NOT EXISTS alarm_messages_account ON alarm_messages (account_id, id);
CREATE TABLE IF NOT EXISTS personal_messages (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL,
    uuid TEXT NOT NULL UNIQUE,
    title TEXT NOT NULL,
    content TEXT NOT NULL,
    send_time TEXT NOT NULL,
    unread INTEGER NOT NULL DEFAULT 1,
    share_detail TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS push_switches (
    account_id INTEGER PRIMARY KEY,
    alarm INTEGER NOT NULL DEFAULT 1,
    user INTEGER NOT NULL DEFAULT 1,
    notice INTEGER NOT NULL DEFAULT 1,
    offline INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS shares (
    share_number TEXT PRIMARY KEY,
    serial TEXT NOT NULL,
    owner_id INTEGER NOT NULL,
    receiver_id INTEGER NOT NULL,
    permission TEXT NOT NULL,
    status TEXT NOT NULL,
    nickname TEXT NOT NULL DEFAULT '',
    share_time TEXT NOT NULL,
    created REAL NOT NULL DEFAULT 0,
    UNIQUE (serial, receiver_id));
CREATE TABLE IF NOT EXISTS share_logins (
    serial TEXT NOT NULL,
    receiver_id INTEGER NOT NULL,
    purpose TEXT NOT NULL,
    share_number TEXT NOT NULL,
    login_hash TEXT NOT NULL,
    PRIMARY KEY (serial, receiver_id, purpose));
CREATE TABLE IF NOT EXISTS share_codes (
    token_hash TEXT PRIMARY KEY,
    serial TEXT NOT NULL,
    owner_id INTEGER NOT NULL,
    permission TEXT NOT NULL,
    expires REAL NOT NULL);
CREATE TABLE IF NOT EXISTS storage_packages (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL,
    tenant_storage_id TEXT NOT NULL,
    serial TEXT NOT NULL DEFAULT '',
    channel INTEGER NOT NULL DEFAULT -1,
    status TEXT NOT NULL,
    start_time TEXT NOT NULL,
    end_time TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS remote_codes (
    code_hash TEXT PRIMARY KEY,
    owner_id INTEGER NOT NULL,
    expires REAL NOT NULL,
    expired_time TEXT NOT NULL,
    installer_id INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS remote_code_devices (
    code_hash TEXT NOT NULL,
    serial TEXT NOT NULL,
    PRIMARY KEY (code_hash, serial));
CREATE TABLE IF NOT EXISTS remote_grants (
    id INTEGER PRIMARY KEY,
    serial TEXT NOT NULL,
    owner_id INTEGER NOT NULL,
    installer_id INTEGER NOT NULL,
    code_hash TEXT NOT NULL,
    expires REAL NOT NULL,
    expired_time TEXT NOT NULL,
    login_hash TEXT NOT NULL DEFAULT '',
    UNIQUE (serial, installer_id));
)SQL";

// What a device can do: its kept "abilities" setting (a device's own facts, set by tests), else by its kind.
json abilities(const DeviceRow& device, const json& kept) {
    // A kept array replaces the defaults entirely, even when it is empty; a value of another type
    // is ignored.
    if (kept.is_array()) return kept;
    // Devices other than cameras leave here, so the protocol and serial checks below apply to
    // "IPC" devices only.
    if (device.deviceType != "IPC") return json::array({"localstorage", "cloudstorage"});
    // The base for each camera: 8 entries. A PUBLICCLOUD camera gets 4 more, making 12, and the
    // demo serial another 5, making 17.
    json list = json::array(
        {"ptz", "talk", "localstorage", "statuslight", "audioin", "audioout", "motiondetect", "physicalcover"});
    if (device.accessProtocol == "PUBLICCLOUD") {
        list.push_back("cloudstorage");
        list.push_back("mediaencryption");
        // The cloud cameras' cover alarm and alarm sound.
        list.push_back("coveralarm");
        list.push_back("alarmsound");
        // The demo account's cloud camera can do everything its alarm pages offer.
        if (device.serial == "NBV300000003")
            for (const char* more : {"peopledetect", "intelligent", "ptzautotrace", "alarmvolumecontrol", "lightEffect"})
                list.push_back(more);
    }
    return list;
}

}  // namespace

// The text is a string literal that lives as long as the program; the caller must not free it.
const char* deviceServiceSchema() { return kDeviceServiceSchema; }

// An unknown serial gives nullopt rather than an empty row, so callers can tell a missing device
// from one with blank fields.
std::optional<DeviceRow> DeviceServiceStore::device(const std::string& serial) {
    const auto rows = _store.query(
        "SELECT serial, account_id, name, device_type, access_protocol, user, channels, online, ip FROM devices WHERE "
        "serial = ?",
        {serial});
    if (rows.empty()) return std::nullopt;
    const auto& row = rows[0];
    // The values are matched by position twice: to the SELECT's columns and to the order of
    // DeviceRow's fields. A column added or moved must change in all three places. Any nonzero
    // online counts as true.
    return DeviceRow{Store::text(row, 0),         Store::integer(row, 1),      Store::text(row, 2),
                     Store::text(row, 3),         Store::text(row, 4),         Store::text(row, 5),
                     int(Store::integer(row, 6)), Store::integer(row, 7) != 0, Store::text(row, 8)};
}

// Ownership is tested before shares, so the owner stays Owner whatever the shares table says. A
// share counts only once its status is ACCEPT; one still at INIT gives None. A serial with no
// device row gives None before the shares are looked at.
DeviceAccess DeviceServiceStore::access(long long accountId, const std::string& serial) {
    const auto found = device(serial);
    if (!found) return DeviceAccess::None;
    if (found->ownerId == accountId) return DeviceAccess::Owner;
    const auto shared = _store.query("SELECT 1 FROM shares WHERE serial = ? AND receiver_id = ? AND status = 'ACCEPT'",
                                     {serial, accountId});
    return shared.empty() ? DeviceAccess::None : DeviceAccess::Shared;
}

bool DeviceServiceStore::granted(long long accountId, const std::string& serial) {
    // The appended condition takes the third value, the current time, so the values must stay in
    // the order in which the placeholders appear in the joined text.
    return !_store
                .query(std::string("SELECT 1 FROM remote_grants g WHERE g.installer_id = ? AND g.serial = ? AND ") +
                           RemoteOperationStore::inForceCondition(),
                       {accountId, serial, secondsNow()})
                .empty();
}

std::string DeviceServiceStore::sharePermission(long long accountId, const std::string& serial) {
    // The same filter as in access(), so a device that is Shared there has its permission found
    // here. The table's unique key means there is at most one row.
    const auto rows = _store.query("SELECT permission FROM shares WHERE serial = ? AND receiver_id = ? AND status = 'ACCEPT'",
                                   {serial, accountId});
    return rows.empty() ? std::string() : Store::text(rows[0], 0);
}

std::vector<std::pair<DeviceRow, DeviceAccess>> DeviceServiceStore::devicesOf(long long accountId) {
    std::vector<std::pair<DeviceRow, DeviceAccess>> list;
    // The constant second column marks the origin, 0 for owned and 1 for shared, and sorts ahead
    // of the serial. An account that owns B and has A shared to it gets B, then A.
    const auto rows = _store.query(
        "SELECT serial, 0 FROM devices WHERE account_id = ? UNION ALL SELECT serial, 1 FROM shares WHERE receiver_id = "
        "? "
        "AND status = 'ACCEPT' ORDER BY 2, 1",
        {accountId, accountId});
    // Each serial is looked up again for its full row; a share whose device row no longer exists
    // is left out of the list.
    for (const auto& row : rows)
        if (auto found = device(Store::text(row, 0)))
            list.emplace_back(*found, Store::integer(row, 1) ? DeviceAccess::Shared : DeviceAccess::Owner);
    return list;
}

// The device store numbers channels from 1; the service's channel identifiers count from 0.
DeviceServiceStore::Channel DeviceServiceStore::channel(const std::string& serial, int channel) {
    const auto rows = _store.query("SELECT name, online FROM device_channels WHERE serial = ? AND channel = ?",
                                   {serial, (long long)channel + 1});
    // A channel without a row is not an error: it gets a default name and counts as online.
    // Identifier 4 looks for stored channel 5 and, finding none, becomes "Channel 5". The channel
    // count is not checked here.
    if (rows.empty()) return {"Channel " + std::to_string(channel + 1), true};
    return {Store::text(rows[0], 0), Store::integer(rows[0], 1) != 0};
}

// Works whether or not the channel has a row yet. A new row starts online, while a conflict
// updates only the name, so renaming an offline channel leaves it offline.
bool DeviceServiceStore::renameChannel(const std::string& serial, int channel, const std::string& name) {
    return _store.execute(
               "INSERT INTO device_channels (serial, channel, name, online) VALUES (?, ?, ?, 1) ON CONFLICT "
               "(serial, channel) DO UPDATE SET name = excluded.name",
               {serial, (long long)channel + 1, name}) >= 0;
}

json DeviceServiceStore::channelJson(const DeviceRow& device, int channel) {
    // Whether a package is in effect on the channel, not its recording switch.
    const std::string status = CloudStorageStore(_store).packageInUse(device.serial, channel) ? "OPEN" : "CLOSE";
    // A channel's own "abilities" setting comes first (a test's), then the device's.
    const json ownAbilities = setting(device.serial, channel, "abilities", json());
    // The device-wide setting is consulted for cameras only. On other devices a channel without
    // its own array gets the fixed list, even if the device's "abilities" setting changes what
    // deviceJson() reports for the device itself.
    json abilitiesOfChannel = ownAbilities.is_array()        ? ownAbilities
                              : device.deviceType == "IPC" ? abilities(device, setting(device.serial, -1, "abilities", json()))
                                                           : json::array({"ptz", "physicalcover", "cloudstorage"});
    // The parameter hides the method of the same name, hence the explicit this.
    const Channel state = this->channel(device.serial, channel);
    // The identifier goes out as text and counts from 0, so the first channel is "0" though its
    // default name is "Channel 1". A channel is ONLINE only when both it and its device are: an
    // online channel of an offline device reads OFFLINE.
    return {{"deviceSn", device.serial},
            {"channelId", std::to_string(channel)},
            {"channelName", state.name},
            {"channelType", "IPC"},
            {"deviceType", device.deviceType},
            {"deviceName", device.name},
            {"accessProtocol", device.accessProtocol},
            {"channelState", device.online && state.online ? "ONLINE" : "OFFLINE"},
            {"channelAbility", abilitiesOfChannel},
            {"cloudStorageStatus", status},
            {"privateEnable", setting(device.serial, channel, "privacy", false)},
            {"isHidden", false}};
}

json DeviceServiceStore::deviceJson(const DeviceRow& device, DeviceAccess access, const std::string& devicePwd) {
    std::string shareType = "INIT";
    // The receiver's view is settled without a query. For any other access the shares table
    // decides between SHARING and INIT; an offer still at INIT counts only if it was created after
    // now minus kOfferLifetime, so one exactly that old no longer does.
    if (access == DeviceAccess::Shared) {
        shareType = "SHARED";
    } else if (!_store
                    .query("SELECT 1 FROM shares WHERE serial = ? AND (status = 'ACCEPT' OR (status = 'INIT' AND created > ?))",
                           {device.serial, secondsNow() - kOfferLifetime})
                    .empty()) {
        // An accepted share or an offer not yet timed out.
        shareType = "SHARING";
    }
    json channels = json::array();
    for (int channel = 0; channel < device.channels; ++channel) {
        // Channels say how they are shared too: the pages of a shared recorder read it from its channels.
        json entry = channelJson(device, channel);
        // Added after channelJson() returns, because that method does not know the caller's
        // access.
        entry["shareType"] = shareType;
        channels.push_back(std::move(entry));
    }
    // value() below works only on a JSON object and throws on other types, so the fallback is an
    // empty object and whatever is kept under "firmware" must be an object too. A missing member
    // then takes its own default.
    const json version = setting(device.serial, -1, "firmware", json::object());
    // The device's "cloudStorageStatus" looks at channel 0 alone, while each entry of
    // "channelList" reports its own channel. "ownType" is SHARE for Shared access and OWN for
    // every other value.
    return {{"deviceSn", device.serial},
            {"deviceName", device.name},
            {"deviceType", device.deviceType},
            {"onlineState", device.online ? "ONLINE" : "OFFLINE"},
            {"offlineTime", device.online ? "" : "2026-12-01 08:00:00"},
            {"ability", abilities(device, setting(device.serial, -1, "abilities", json()))},
            {"channelCnt", std::to_string(device.channels)},
            {"accessProtocol", device.accessProtocol},
            {"currentVersion", version.value("currentVersion", "V1.2.0")},
            {"latestVersion", version.value("latestVersion", "V1.3.0")},
            {"shareType", shareType},
            {"ownType", access == DeviceAccess::Shared ? "SHARE" : "OWN"},
            {"deviceUser", device.user},
            {"devicePwd", devicePwd},
            {"deviceIp", device.ip},
            {"weakPwd", "0"},
            {"cloudStorageStatus", CloudStorageStore(_store).packageInUse(device.serial, 0) ? "OPEN" : "CLOSE"},
            {"channelList", channels}};
}

json DeviceServiceStore::setting(const std::string& serial, int channel, const std::string& key, json fallback) {
    const auto rows = _store.query("SELECT value FROM channel_settings WHERE serial = ? AND channel = ? AND key = ?",
                                   {serial, (long long)channel, key});
    if (rows.empty()) return fallback;
    // With exceptions turned off, text that is not JSON yields a discarded value, which the next
    // line treats as if nothing were kept. A kept JSON null is valid and is returned as null, not
    // as the fallback. The type is not checked, so abilities() and restartCount() test it
    // themselves.
    json value = json::parse(Store::text(rows[0], 0), nullptr, false);
    return value.is_discarded() ? fallback : value;
}

// Inserts or overwrites in one statement. The value is stored as its JSON text, so the string on
// is kept with its quotes and setting() can parse it back. dump() throws if a string in the value
// is not valid UTF-8.
bool DeviceServiceStore::setSetting(const std::string& serial, int channel, const std::string& key, const json& value) {
    return _store.execute(
               "INSERT INTO channel_settings (serial, channel, key, value) VALUES (?, ?, ?, ?) ON CONFLICT "
               "(serial, channel, key) DO UPDATE SET value = excluded.value",
               {serial, (long long)channel, key, value.dump()}) == 1;
}

long long DeviceServiceStore::restartCount(const std::string& serial) {
    // The fallback is null, which is not an integer, so a device that never restarted counts 0.
    const json kept = setting(serial, -1, "restarts", json());
    return kept.is_number_integer() ? kept.get<long long>() : 0;
}

// Writes the text directly instead of through setSetting(), yet keeps it readable by setting():
// the first restart stores 1, the second casts that to a number and stores 2, and both parse as
// JSON integers. Channel -1 and the key must match those in restartCount().
void DeviceServiceStore::noteRestart(const std::string& serial) {
    // One statement, so two restarts at once both count.
    _store.execute("INSERT INTO channel_settings (serial, channel, key, value) VALUES (?, -1, 'restarts', '1') "
                   "ON CONFLICT (serial, channel, key) DO UPDATE SET value = CAST(value AS INTEGER) + 1",
                   {serial});
}

const char* DeviceServiceStore::alarmColumns() {
    // alarmJson() reads these nine columns by index, 0 for the id to 8 for unread, so the order is
    // a contract between the two. The id and serial carry the table's name so that a query joining
    // another table with such columns stays unambiguous.
    return "alarm_messages.id, uuid, alarm_messages.serial, channel, category, type, alarm_time, stop_time, unread";
}

json DeviceServiceStore::alarmJson(const Store::Row& row) {
    const std::string serial = Store::text(row, 2);
    const int channel = int(Store::integer(row, 3));
    // The device may be gone; its name, protocol and type are then empty strings, and the channel
    // name comes from channel() because the device cannot be recognised as a camera.
    const auto found = device(serial);
    const std::string uuid = Store::text(row, 1);
    // A camera is its one channel: its alarms carry no channel name of their own, so the pages show the
    // camera's name.
    const bool camera = found && found->deviceType == "IPC";
    // Here "channelId" is a number, unlike the text in channelJson(). The file names derive from
    // the uuid: a1 gives /mnt/sd/alarm/a1.jpg and picture-a1.jpg. pictureURL is tested first
    // because calling an empty std::function throws.
    return {{"id", Store::integer(row, 0)},
            {"alarmUuid", uuid},
            {"deviceSn", serial},
            {"channelId", channel},
            {"deviceName", found ? found->name : std::string()},
            {"channelName", camera ? std::string() : this->channel(serial, channel).name},
            {"alarmCategory", Store::text(row, 4)},
            {"alarmType", Store::text(row, 5)},
            {"alarmTime", Store::text(row, 6)},
            {"stopTime", Store::text(row, 7)},
            {"accessProtocol", found ? found->accessProtocol : std::string()},
            {"deviceType", found ? found->deviceType : std::string()},
            {"alarmPicPath", "/mnt/sd/alarm/" + uuid + ".jpg"},
            {"videoPath", "/mnt/sd/alarm/" + uuid + ".mp4"},
            {"readStatus", Store::integer(row, 8) ? "UNREAD" : "READ"},
            {"photoUrl", {{"url", pictureURL ? pictureURL("picture-" + uuid + ".jpg") : std::string()},
                          {"encryptIv", ""},
                          {"workingKey", ""}}}};
}

void DeviceServiceStore::forgetDevice(const std::string& serial) {
    // Each statement must take exactly one placeholder, the serial. None depends on another's
    // result, so their order is free. Scenes themselves stay and only lose this device's channels.
    for (const char* sql :
         {"DELETE FROM device_channels WHERE serial = ?", "DELETE FROM channel_settings WHERE serial = ?",
          "DELETE FROM scene_channels WHERE serial = ?", "DELETE FROM alarm_messages WHERE serial = ?",
          "DELETE FROM shares WHERE serial = ?", "DELETE FROM share_codes WHERE serial = ?",
          "DELETE FROM share_logins WHERE serial = ?", "DELETE FROM recordings WHERE serial = ?",
          "DELETE FROM recording_channels WHERE serial = ?", "DELETE FROM record_addresses WHERE serial = ?",
          "DELETE FROM device_logins WHERE serial = ?", "DELETE FROM remote_grants WHERE serial = ?",
          "DELETE FROM remote_code_devices WHERE serial = ?"})
        _store.execute(sql, {serial});
}

}  // namespace LocalCloud
