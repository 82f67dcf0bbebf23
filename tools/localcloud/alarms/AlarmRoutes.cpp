// The alarm messages of the device service: the categories, the list by pages, marking read and deleting, the
// month bitmap and the pictures (pre-signed objects encrypted per picture, or Base64 from the service), and the
// raising of an alarm by a simulated device (a test's control path, or scripts/alarm for the account's own
// devices), which ends in the alarm push.
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <set>

#include "AlarmStore.h"
#include "DevicePictures.h"
#include "DeviceServiceMembers.h"
#include "MessageStore.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

constexpr long long kObjectLifetime = 900;  // seconds a picture's pre-signed address serves
const std::set<std::string> kCategories = {"DEVICE_ALARM", "MOTION_DETECTION", "PD_ALARM", "REGION_INVASION_ALARM",
                                           "COVER_ALARM", "INTELLIGENCE", "UNKNOWN_ALARM"};

// The push banner's words for a category, as the push service shows them.
std::string categoryWords(const std::string& category) {
    static const std::map<std::string, std::string> words = {
        {"DEVICE_ALARM", "Device alarm"},       {"MOTION_DETECTION", "Motion detected"},
        {"PD_ALARM", "Person detected"},        {"REGION_INVASION_ALARM", "Area intrusion"},
        {"COVER_ALARM", "Lens covered"},        {"INTELLIGENCE", "Smart alarm"},
        {"UNKNOWN_ALARM", "Alarm"}};
    const auto found = words.find(category);
    return found == words.end() ? "Alarm" : found->second;
}

std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned value = (unsigned char)bytes[i] << 16 | (i + 1 < bytes.size() ? (unsigned char)bytes[i + 1] << 8 : 0) |
                               (i + 2 < bytes.size() ? (unsigned char)bytes[i + 2] : 0);
        out += digits[value >> 18 & 63];
        out += digits[value >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[value >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[value & 63] : '=';
    }
    return out;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::string Service::alarmAccessKeyId(long long accountId) const {
    std::string id = hmacSha256Hex(_signingKey, "alarm-access-key\n" + std::to_string(accountId)).substr(0, 20);
    std::transform(id.begin(), id.end(), id.begin(), ::toupper);
    return id;
}

std::string Service::alarmObjectURL(long long accountId, const std::string& uuid) const {
    const std::string path = std::string(kAlarmObjectPath) + uuid + ".jpg", keyId = alarmAccessKeyId(accountId);
    const std::string expires = std::to_string(static_cast<long long>(secondsNow()) + kObjectLifetime);
    return _baseURL + path + "?AWSAccessKeyId=" + keyId + "&Expires=" + expires +
           "&Signature=" + signature("GET", path + "\n" + keyId, expires);
}

// GET kAlarmObjectPath<uuid>.jpg?AWSAccessKeyId=..&Expires=..&Signature=..: the encrypted picture, to the
// account the address was made for while it lasts; 403 otherwise.
void Service::alarmObject(const httplib::Request& request, const json& query, httplib::Response& response) {
    const auto refuse = [&](int status, const std::string& message) {
        response.status = status;
        response.set_content(reply(status, message).dump(), "application/json");
    };
    const std::string name = request.path.substr(std::string(kAlarmObjectPath).size());
    if ((request.method != "GET" && request.method != "HEAD") || !name.ends_with(".jpg")) return refuse(404, "not found");
    const std::string keyId = query.value("AWSAccessKeyId", ""), expires = query.value("Expires", "");
    char* end = nullptr;
    const double until = std::strtod(expires.c_str(), &end);
    if (keyId.empty() || expires.empty() || *end || until < secondsNow() ||
        !constantTimeEqual(query.value("Signature", ""), signature("GET", request.path + "\n" + keyId, expires)))
        return refuse(403, "the address is not valid");
    AlarmStore alarms(_store, *_alarmTables);
    const auto found = alarms.alarmByUuid(name.substr(0, name.size() - 4));
    if (!found || !constantTimeEqual(keyId, alarmAccessKeyId(found->first))) return refuse(403, "the address is not valid");
    const AlarmPicture picture = alarms.picture(found->second);
    const auto jpeg = devicePicture(_store, "picture-" + found->second["alarmUuid"].get<std::string>() + ".jpg");
    const auto object = picture.kind == kPictureEncrypted && jpeg ? encryptPicture(*jpeg, picture.key) : std::nullopt;
    if (!object) return refuse(404, "not found");
    response.set_content(*object, "application/octet-stream");
}

json Service::alarmReplyItem(AlarmStore& alarms, long long accountId, json alarm) const {
    const AlarmPicture picture = alarms.picture(alarm);
    json photo = {{"url", ""}, {"encryptIv", ""}, {"workingKey", ""}};
    if (picture.kind == kPictureEncrypted)
        photo = {{"url", alarmObjectURL(accountId, alarm["alarmUuid"])},
                 {"encryptIv", picture.key.encryptIv},
                 {"workingKey", picture.key.workingKey}};
    alarm["photoUrl"] = photo;
    alarm["alarmPicPath"] = alarm["videoPath"] = "";
    // Only files the device really keeps: its clip recording and its picture.
    if (picture.kind == kPictureOnDevice)
        if (const auto files = alarms.deviceFiles(alarm.value("alarmUuid", ""))) {
            alarm["alarmPicPath"] = files->picturePath;
            alarm["videoPath"] = files->videoPath;
        }
    return alarm;
}

json Service::raiseAlarm(long long accountId, const json& params) {
    const DeviceRow device = reachable(*_alarmTables, accountId, params, true);
    const int channel = channelOf(params, device);
    const std::string category = text(params, "alarmCategory", true, 64);
    if (!kCategories.count(category)) throw Refusal(kBadParameter, "no such alarm category");
    std::string type = text(params, "alarmType", false, 64);
    if (type.empty()) type = category == "DEVICE_ALARM" ? "DEVICE_OFFLINE" : category;
    const long long duration = std::clamp(integer(params, "duration", 30), 1ll, 3600ll);
    std::string kind = text(params, "picture", false, 16);
    const bool firstGenerations = device.accessProtocol == "REDERIRE1" || device.accessProtocol == "ROROZEDA2";
    if (kind.empty()) kind = category == "DEVICE_ALARM" ? kPictureNone : firstGenerations ? kPictureOnDevice : kPictureEncrypted;
    if (kind != kPictureEncrypted && kind != kPictureBase64 && kind != kPictureNone && kind != kPictureOnDevice)
        throw Refusal(kBadParameter, "\"picture\" is encrypted, base64, none or device");
    // An alarm raised as if some time ago (up to two years), its clip recorded then: a client whose clock reads
    // another day than the service's can be given one of its own days, and a clip can lie wholly in the past.
    const long long age = integer(params, "age", 0);
    if (age < 0 || age > 2 * 366 * 86400LL) throw Refusal(kBadParameter, "\"age\" is out of range");
    AlarmStore alarms(_store, *_alarmTables);
    const json alarm = alarms.addAlarm(accountId, device.serial, channel, category, type, int(duration), kind, long(age), true);
    if (device.accessProtocol == "PUBLICCLOUD" && category != "DEVICE_ALARM")
        recordAlarmClip(device.serial, channel, duration, age);
    // The push names the alarm; its picture's key and IV travel only in the list replies.
    json data = {{"deviceSn", device.serial},          {"deviceName", alarm["deviceName"]},
                 {"channelName", alarm["channelName"]}, {"channelId", std::to_string(channel)},
                 {"deviceType", device.deviceType},     {"alarmCategory", category}};
    // The clip the device keeps, as the list replies name it: the message's own "videoPath" is no file the
    // device lists.
    if (firstGenerations) data["alarmVideoPath"] = alarmReplyItem(alarms, accountId, alarm)["videoPath"];
    const std::string where = alarm["channelName"].get<std::string>().empty() ? alarm["deviceName"].get<std::string>()
                                                                              : alarm["channelName"].get<std::string>();
    const json payload = {{"message_type", firstGenerations ? "qmv_device_alarm_message" : "device_alarm_message"},
                          {"message_body", {{"alarmTime", alarm["alarmTime"]}, {"alarmUuid", alarm["alarmUuid"]},
                                            {"messageData", data}}},
                          {"aps", {{"alert", {{"title", where.empty() ? device.serial : where},
                                              {"body", categoryWords(category) + " at " + alarm["alarmTime"].get<std::string>()}}},
                                   {"sound", "default"}}}};
    // The account's switches hold back the push, never the message.
    const bool allowed = MessageStore(_store, *_alarmTables).pushAllowed(accountId, MessageStore::alarmKind(category, type));
    const bool pushed = allowed && _push.send(accountId, payload);
    return {{"id", alarm["id"]}, {"alarmUuid", alarm["alarmUuid"]}, {"pushed", pushed}};
}

bool Service::prepareAlarms(std::string* error) {
    // The recorder's person alarm is a Base64 picture only; the others take the kind their device implies.
    AlarmStore alarms(_store, *_alarmTables);
    for (const auto& row : _store.query("SELECT uuid FROM alarm_messages WHERE category = 'PD_ALARM' AND uuid NOT IN "
                                        "(SELECT uuid FROM alarm_pictures)"))
        alarms.setPicture(Store::text(row, 0), kPictureBase64);
    // Once per store: alarms of every picture kind for the demo account, the first two generations' with their
    // picture and clip on the device.
    static constexpr const char* kSeededKinds = "alarm_picture_kinds_seeded";
    if (!_store.query("SELECT 1 FROM meta WHERE key = ?", {std::string(kSeededKinds)}).empty()) return true;
    const auto demo = accountId(_settings.demoAccount);
    if (!demo) return true;
    const struct {
        const char* serial;
        int channel;
        const char* category;
        const char* kind;
        long age;
        bool unread;
    } seeds[] = {{kDemoDevices[2].serial, 0, "INTELLIGENCE", kPictureBase64, 1800, true},
                 {kDemoDevices[2].serial, 0, "MOTION_DETECTION", kPictureEncrypted, 2400, false},
                 {kDemoDevices[0].serial, 0, "MOTION_DETECTION", kPictureOnDevice, 5400, true},
                 {kDemoDevices[1].serial, 1, "PD_ALARM", kPictureOnDevice, 9000, true},
                 {kDemoDevices[1].serial, 0, "DEVICE_ALARM", kPictureNone, 9600, false}};
    // One alarm at a time: placing a clip on a device's card runs a transaction of its own.
    for (const auto& seed : seeds) {
        if (!_alarmTables->device(seed.serial)) continue;
        try {
            alarms.addAlarm(*demo, seed.serial, seed.channel, seed.category,
                            std::string(seed.category) == "DEVICE_ALARM" ? "DISK_ERROR" : seed.category, 30, seed.kind,
                            seed.age, seed.unread);
        } catch (const Refusal&) {
            return *error = "cannot store the seeded alarms", false;
        }
    }
    if (_store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {std::string(kSeededKinds), std::string("1")}) != 1)
        return *error = "cannot store the seeded alarms", false;
    return true;
}

std::optional<std::string> alarmPictureOnDevice(Store& store, DeviceServiceStore& tables, const std::string& serial,
                                                const std::string& path) {
    AlarmStore alarms(store, tables);
    const auto uuid = alarms.alarmOfDevicePicture(serial, path);
    if (!uuid) return std::nullopt;
    return devicePicture(store, "picture-" + *uuid + ".jpg");
}

void Service::addAlarmRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    _alarmTables = tables;
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto messages = std::make_shared<MessageStore>(_store, *tables);
    const auto alarms = std::make_shared<AlarmStore>(_store, *tables);
    onDevice("/v1/uac/alarm_msg/category_list", TABLE {
        json items = json::array();
        std::map<std::string, size_t> at;
        for (auto& item : messages->alarmsOf(call.accountId)) {
            const std::string category = item["alarmCategory"];
            const auto [where, fresh] = at.try_emplace(category, items.size());
            if (fresh) {
                item["unreadCount"] = messages->unreadAlarms(call.accountId, category);
                items.push_back(alarmReplyItem(*alarms, call.accountId, item));
            } else if (item["readStatus"] == "UNREAD") {
                items[where->second]["readStatus"] = "UNREAD";  // any unread message marks its category
            }
        }
        return ok({{"items", items}});
    });
    onDevice("/v1/uac/alarm_msg/list", TABLE {
        const auto categories = texts(call.params, "alarmCategories");
        const long long size = integer(call.params, "pageSize", 20);
        const bool paged = call.params.contains("pageStartId") && !call.params["pageStartId"].is_null();
        const long long start = integer(call.params, "pageStartId", 0);
        // A page that starts at a message: that one and the older ones.
        const std::string fromUuid = text(call.params, "pageStartAlarmUuid", false, 64);
        long long fromId = -1;
        if (!fromUuid.empty()) {
            if (const auto found = alarms->alarmByUuid(fromUuid); found && found->first == call.accountId) fromId = found->second["id"];
        }
        if (size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
        const std::string day = text(call.params, "alarmDate", false, 10);
        std::set<std::pair<std::string, long long>> channels;
        const auto named = listOf(call.params, "devices", false);
        for (const auto& item : named) {
            const json entry = objectAt(item, "devices");
            DeviceAccess how = DeviceAccess::None;
            const DeviceRow device = reachable(*tables, call.accountId, entry, false, &how);
            // A share without alarm rights: the account never sees its alarms, so it narrows to nothing (the
            // filter names every device of the device list); a device the account cannot reach is refused.
            if (how == DeviceAccess::Shared &&
                !ShareStore::grants(tables->sharePermission(call.accountId, device.serial), "alarmMsg"))
                continue;
            channels.insert({device.serial, entry.contains("channelId") ? channelOf(entry, device) : -1});
        }
        json items = json::array(), days = json::object();
        const std::vector<json> all = messages->alarmsOf(call.accountId);
        // The list runs newest first by alarm time: a page goes on after its cursor's message, or starts at the
        // named one. A cursor whose message is gone has no place in that order: its page is empty (the pages
        // list afresh after a delete), never a repeat of messages already listed.
        const auto at = [&](long long id) {
            return std::find_if(all.begin(), all.end(), [id](const json& item) { return item["id"].get<long long>() == id; });
        };
        const auto cursor = paged ? at(start) : all.end();
        const auto from = fromId >= 0 ? at(fromId) : all.end();
        for (auto each = all.begin(); each != all.end(); ++each) {
            const json& item = *each;
            const std::string category = item["alarmCategory"], serial = item["deviceSn"];
            const long long channel = item["channelId"];
            if (!categories.empty() && std::find(categories.begin(), categories.end(), category) == categories.end())
                continue;
            if (!named.empty() && !channels.count({serial, channel}) && !channels.count({serial, -1})) continue;
            const std::string itemDay = item["alarmTime"].get<std::string>().substr(0, 10);
            days[itemDay] = days.value(itemDay, 0) + 1;
            if (!day.empty() && itemDay != day) continue;
            if (paged && (cursor == all.end() || each <= cursor)) continue;
            if (from != all.end() && each < from) continue;
            if ((long long)items.size() < size) items.push_back(alarmReplyItem(*alarms, call.accountId, item));
        }
        return ok({{"items", items}, {"dayCount", days}});
    });
    for (const bool deleting : {false, true}) {
        onDevice(deleting ? "/v1/uac/alarm_msg/delete" : "/v1/uac/alarm_msg/update", [=, this](Call& call) -> json {
            const auto categories = texts(call.params, "alarmCategories");
            // No list: every message of the categories (of the account without categories); a list, even an
            // empty one: those messages only.
            const bool listed = call.params.contains("msgIdList") && !call.params["msgIdList"].is_null();
            const std::vector<long long> chosen = listed ? ids(call.params, "msgIdList") : std::vector<long long>{};
            for (const auto& item : messages->alarmsOf(call.accountId)) {
                const long long id = item["id"];
                const bool named = listed ? std::find(chosen.begin(), chosen.end(), id) != chosen.end()
                                          : categories.empty() || std::find(categories.begin(), categories.end(),
                                                                            item["alarmCategory"]) != categories.end();
                if (named) messages->settleAlarm(call.accountId, id, deleting);
            }
            return ok();
        });
    }
    onDevice("/v1/uac/alarm_msg/date_mask", TABLE {
        const std::string month = textOrNumber(call.params, "yearMonth", true);
        if (month.size() != 6 || month.find_first_not_of("0123456789") != std::string::npos)
            throw Refusal(kBadParameter, "\"yearMonth\" is \"yyyyMM\"");
        const int year = std::stoi(month.substr(0, 4)), monthNumber = std::stoi(month.substr(4, 2));
        if (monthNumber < 1 || monthNumber > 12) throw Refusal(kBadParameter, "\"yearMonth\" is \"yyyyMM\"");
        const auto named = texts(call.params, "alarmCategories");
        const std::string category = named.empty() ? "ALL" : named[0];
        std::string serial;
        if (call.params.contains("deviceSn") && !call.params["deviceSn"].is_null())
            serial = permitted(*tables, call.accountId, call.params, "alarmMsg").serial;
        std::string bitmap(size_t(daysInMonth(year, monthNumber)), '0');
        const std::string prefix = month.substr(0, 4) + "-" + month.substr(4, 2) + "-";
        for (const auto& item : messages->alarmsOf(call.accountId)) {
            const std::string time = item["alarmTime"];
            if (!time.starts_with(prefix) || time.size() < 10) continue;
            if (!serial.empty() && item["deviceSn"] != serial) continue;
            if (category != "ALL" && item["alarmCategory"] != category) continue;
            const int dayNumber = std::atoi(time.substr(8, 2).c_str());
            if (dayNumber >= 1 && dayNumber <= int(bitmap.size())) bitmap[size_t(dayNumber - 1)] = '1';
        }
        return ok({{"bitmap", bitmap}});
    });
    onDevice("/v1/uac/alarm_msg/get_alarm_image", TABLE {
        const json alarm = messages->ownAlarm(call.accountId, call.params);
        const AlarmPicture picture = alarms->picture(alarm);
        if (picture.kind == kPictureNone) throw Refusal(kNotFound, "the alarm has no picture");
        const auto jpeg = devicePicture(_store, "picture-" + alarm["alarmUuid"].get<std::string>() + ".jpg");
        if (!jpeg) throw Refusal(kNotFound, "the alarm has no picture");
        return ok({{"alarmImg", base64(*jpeg)}});
    });
    // scripts/alarm: a signed-in account raises an alarm on one of its own devices.
    // An alarm raised as if earlier is the tests' only (their control path): here every alarm is raised now.
    onDevice("/v1/uac/alarm_msg/raise", TABLE {
        json params = call.params;
        if (params.is_object()) params.erase("age");
        return ok(raiseAlarm(call.accountId, params));
    });
}

}  // namespace LocalCloud
