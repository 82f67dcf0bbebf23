// The clips of alarm messages: a raised alarm of a cloud-protocol camera makes its device record the channel
// from 5 s before the alarm to its end (a cloud copy follows while the channel's cloud storage is in use), and
// the clip is played from the cloud by an address minted for the one request (expiring, bound to the account,
// the channel and the span) or from the card by the device's connect info. An alarm's record has no stop time
// while it lasts.
#include <algorithm>
#include <memory>
#include <optional>

#include "DeviceServiceMembers.h"
#include "MessageStore.h"
#include "RecordStore.h"
#include "RecordingSchedule.h"

namespace LocalCloud {

namespace {

constexpr long long kOnlyOnCardCode = 3026;    // the cloud has no copy, the card has the clip
constexpr long long kCardLacksSpanCode = 3024;  // the card has nothing of the span
constexpr long long kNoClipCode = 3049;         // neither holds it

// "yyyy-MM-dd HH:mm:ss" of local time as seconds; nothing for another text.
std::optional<int64_t> alarmMomentOf(const std::string& text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9') digits += c;
    int64_t moment = 0;
    if (text.size() != 19 || digits.size() != 14 || !parseCompactLocalTime(digits, &moment)) return std::nullopt;
    return moment;
}

// The alarm as its record reads while it lasts: no stop time yet.
json lasting(json alarm) {
    const std::string stop = alarm.value("stopTime", "");
    if (!stop.empty() && stop > localTime()) alarm["stopTime"] = "";
    return alarm;
}

}  // namespace

void Service::recordAlarmClip(const std::string& serial, int channel, long long durationSeconds, long long ageSeconds) {
    const int64_t at = int64_t(std::time(nullptr)) - ageSeconds;
    RecordStore(_store).add(serial, channel, at - 5, at + durationSeconds, "alarm");
}

void Service::addAlarmClipRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto messages = std::make_shared<MessageStore>(_store, *tables);
    onDevice("/v1/uac/alarm_msg/get_alarm_info", TABLE { return ok(lasting(messages->ownAlarm(call.accountId, call.params))); });
    // An alarm's clip is played back from its source too: a receiver needs that source's right besides "alarmMsg".
    const auto alarmOfChannel = [tables, messages](long long accountId, const json& params, const char* source) {
        const DeviceRow device = permitted(*tables, accountId, params, "alarmMsg");
        if (source) permitted(*tables, accountId, params, source);
        channelOf(params, device);
        const json alarm = messages->ownAlarm(accountId, params);
        if (alarm["deviceSn"] != device.serial) throw Refusal(kNotFound, "no such alarm message of the device");
        return std::make_pair(device, alarm);
    };
    // The clip's span: from 5 s before the alarm to its stop (now while it lasts).
    const auto spanOf = [](const json& alarm) {
        const auto start = alarmMomentOf(alarm.value("alarmTime", ""));
        if (!start) throw Refusal(kNoClipCode, "the alarm has no clip");
        const int64_t now = int64_t(std::time(nullptr));
        const auto stop = alarmMomentOf(alarm.value("stopTime", ""));
        return std::make_pair(*start - 5, std::max(*start - 4, std::min(stop.value_or(now), now)));
    };
    onDevice("/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params, "cloudRecord");
        const int channel = alarm["channelId"].get<int>();
        const auto [begin, end] = spanOf(alarm);
        RecordStore records(_store);
        if (records.cloudCopies(device.serial, channel, begin, end).empty()) {
            if (!records.overlapping(device.serial, channel, begin, end).empty())
                throw Refusal(kOnlyOnCardCode, "only the card holds the clip");
            throw Refusal(kNoClipCode, "no clip of the alarm");
        }
        const std::string token = records.mintAddress(call.accountId, device.serial, channel, begin, end, _recordAddressLifetime);
        if (token.empty()) throw Refusal(500, "cannot store the address");
        const json record = lasting(alarm);
        return ok({{"url", _baseURL + kCloudRecordPath + "?token=" + token},
                   {"expireTime", _recordAddressLifetime.load()},
                   {"startTime", record["alarmTime"]},
                   {"stopTime", record["stopTime"]}});
    });
    onDevice("/v1/udms/device/media/get_playback_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params, "localRecord");
        const int channel = alarm["channelId"].get<int>();
        const auto [begin, end] = spanOf(alarm);
        RecordStore records(_store);
        if (records.overlapping(device.serial, channel, begin, end).empty()) {
            if (!records.cloudCopies(device.serial, channel, begin, end).empty())
                throw Refusal(kCardLacksSpanCode, "the card holds nothing of the span");
            throw Refusal(kNoClipCode, "no clip of the alarm");
        }
        const json record = lasting(alarm);
        json info = connectInfo(device, call.accountId, "localRecord", channel, 0);
        info["startTime"] = record["alarmTime"];
        info["stopTime"] = record["stopTime"];
        return ok(info);
    });
}

}  // namespace LocalCloud
