#pragma once
// A personal (share) message, one item of the personal-message list; the list, its edit page and the detail
// opened from it share one object, so a read mark made by the detail shows in the list at its next reload.
// A model built from a tapped notification has no ID (0), only the message's uuid.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAMessagePersonalModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalModel>;
    int64_t ID = 0;
    std::string msgContent;
    // "yyyy-MM-dd HH:mm:ss".
    std::string createTime;
    // The day part of createTime; written by the edit page when it groups messages by day.
    std::string simpleTime;
    // "UNREAD" shows the row's red dot; "READ" once the service has marked it read.
    std::string readStatus;
    // The edit page's selection mark; never read from a reply.
    bool isSelect = false;
    // The share as JSON text, read by the detail page.
    std::string shareDetail;
    std::string msgUuid;

    static void mj_describe(MJKeyValues<SAMessagePersonalModel>& map) {
        map.property("id", &SAMessagePersonalModel::ID)
            .property("msgContent", &SAMessagePersonalModel::msgContent)
            .property("createTime", &SAMessagePersonalModel::createTime)
            .property("simpleTime", &SAMessagePersonalModel::simpleTime)
            .property("readStatus", &SAMessagePersonalModel::readStatus)
            .property("shareDetail", &SAMessagePersonalModel::shareDetail)
            .property("msgUuid", &SAMessagePersonalModel::msgUuid);
    }
};
