#pragma once
// One alarm message of the device service, as its alarm lists and category list deliver it; read from the
// service's JSON by the mapper, each field from the key of its name but `ID`, which reads "id".

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"
#include "messages/model/SAMessageCaptureImageModel.h"

class SAMessageModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessageModel>;
    // The paging cursor of the list and the entries of "msgIdList".
    int64_t ID = 0;
    std::string alarmUuid;
    std::string alarmCategory;
    std::string alarmType;
    std::string deviceSn;
    int64_t channelId = 0;
    std::string deviceName;
    // May be empty: the pages then show deviceName.
    std::string channelName;
    // The alarm's start, "yyyy-MM-dd HH:mm:ss".
    std::string alarmTime;
    // The end of the alarm clip in the same form; empty when the service gave none
    // (SACommonTools::getStopTimeWithModelModel then derives it).
    std::string stopTime;
    std::string accessProtocol;
    std::string deviceType;
    // Files on a first- or second-generation device.
    std::string alarmPicPath;
    std::string videoPath;
    // Unread exactly when "UNREAD".
    std::string readStatus;
    // Nothing when the service has no encrypted picture.
    SAMessageCaptureImageModel::Ptr photoUrl;
    // Kept here only: the day, "yyyy-MM-dd", set by the list when it builds its day sections.
    std::string simpleTime;
    // Kept here only: checked in edit mode.
    bool isSelect = false;

    bool isUnread() const { return readStatus == "UNREAD"; }

    static void mj_describe(MJKeyValues<SAMessageModel>& map) {
        map.property("ID", &SAMessageModel::ID, "id")
            .property("alarmUuid", &SAMessageModel::alarmUuid)
            .property("alarmCategory", &SAMessageModel::alarmCategory)
            .property("alarmType", &SAMessageModel::alarmType)
            .property("deviceSn", &SAMessageModel::deviceSn)
            .property("channelId", &SAMessageModel::channelId)
            .property("deviceName", &SAMessageModel::deviceName)
            .property("channelName", &SAMessageModel::channelName)
            .property("alarmTime", &SAMessageModel::alarmTime)
            .property("stopTime", &SAMessageModel::stopTime)
            .property("accessProtocol", &SAMessageModel::accessProtocol)
            .property("deviceType", &SAMessageModel::deviceType)
            .property("alarmPicPath", &SAMessageModel::alarmPicPath)
            .property("videoPath", &SAMessageModel::videoPath)
            .property("readStatus", &SAMessageModel::readStatus)
            .property("photoUrl", &SAMessageModel::photoUrl);
    }
};
