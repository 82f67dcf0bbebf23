#pragma once
// What the tests of the share message detail share: share details as the service writes them, messages built
// as the list and the notification routing build them, and the image name of each permission row.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Foundation/NSBundle.h"
#include "Foundation/PlistValue.h"
#include "messagecenter/SAMessagePersonalModel.h"

namespace MessageDetailTest {

using json = nlohmann::json;

inline std::string text(const std::string& key) { return NSLocalizedString(key, ""); }

inline json party(const std::string& nickname, const std::string& account) {
    return {{"nickname", nickname}, {"account", account}, {"headPictureUrl", ""}, {"userId", "7"}};
}

// A share record with every member the service writes; the owner "Olga" 13900000001, the receiver "Rita"
// 13700000002.
inline json shareRecord(const std::string& status, json permission = {{"view", true}}) {
    return {{"shareNumber", "400000000001"},
            {"deviceSn", "NBVDETAIL01"},
            {"deviceName", "Porch"},
            {"channelId", "0"},
            {"channelName", "Porch"},
            {"channelType", "IPC"},
            {"permission", std::move(permission)},
            {"shareStatus", status},
            {"shareUserInfo", party("Olga", "13900000001")},
            {"sharedUserInfo", party("Rita", "13700000002")}};
}

// A message of the list: its ID set.
inline SAMessagePersonalModel::Ptr listed(const std::string& shareDetail, int64_t id = 41,
                                          const std::string& createTime = "2026-12-20 09:30:00") {
    auto message = NSNew<SAMessagePersonalModel>();
    message->ID = id;
    message->createTime = createTime;
    message->shareDetail = shareDetail;
    message->readStatus = "UNREAD";
    message->msgUuid = "uuid-listed";
    return message;
}

// A message as the routing builds it from a tapped notification's data: no ID.
inline SAMessagePersonalModel::Ptr pushed(const std::string& shareDetail, const std::string& msgId,
                                          const std::string& alarmTime = "2026-12-20 10:00:00") {
    auto message = NSNew<SAMessagePersonalModel>();
    message->createTime = alarmTime;
    message->shareDetail = shareDetail;
    message->msgUuid = msgId;
    return message;
}

// The permission keys of listed rows, found back by their images.
inline std::vector<std::string> keysOfRows(const NSArray& rows) {
    static const std::vector<std::pair<std::string, std::string>> images = {
        {"share_video_head", "view"},       {"share_vioce_head", "voice"},         {"share_backplay_head", "localRecord"},
        {"share_ptz_head", "ptz"},          {"share_cloud_back_head", "cloudRecord"}, {"share_alarm_head", "alarmMsg"}};
    std::vector<std::string> keys;
    for (const auto& row : rows) {
        std::string key = "?";
        for (const auto& [image, name] : images)
            if (row["img"].stringValue() == image) key = name;
        keys.push_back(key);
    }
    return keys;
}

}  // namespace MessageDetailTest
