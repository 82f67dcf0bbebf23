#pragma once
// A tapped notification's "message_body" (a JSON object or its JSON text), read by the mapper.

#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SAMessagePushModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessagePushModel>;
    std::string alarmTime;
    std::string alarmUuid;
    std::string msgId;
    std::string messageType;
    // The event's details, by the payload's "message_type"; an empty dictionary when absent.
    NSDictionary messageData;

    static void mj_describe(MJKeyValues<SAMessagePushModel>& map) {
        map.property("alarmTime", &SAMessagePushModel::alarmTime)
            .property("alarmUuid", &SAMessagePushModel::alarmUuid)
            .property("msgId", &SAMessagePushModel::msgId)
            .property("messageType", &SAMessagePushModel::messageType)
            .property("messageData", &SAMessagePushModel::messageData);
    }
};
