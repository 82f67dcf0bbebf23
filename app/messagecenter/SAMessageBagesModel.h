/*
 * Carries message counts that the mapper fills from JSON members of the same names.
 */
#pragma once
// The unread counts of the account's messages ("/v1/uac/msg/badges").

#include <cstdint>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAMessageBagesModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessageBagesModel>;
    int64_t alarmCount = 0;
    int64_t personalCount = 0;
    int64_t systemCount = 0;
    // Read from the reply like the others, not added up here.
    int64_t totalCount = 0;

    // A new count needs an entry here besides its field, or it stays 0.
    static void mj_describe(MJKeyValues<SAMessageBagesModel>& map) {
        map.property("alarmCount", &SAMessageBagesModel::alarmCount)
            .property("personalCount", &SAMessageBagesModel::personalCount)
            .property("systemCount", &SAMessageBagesModel::systemCount)
            .property("totalCount", &SAMessageBagesModel::totalCount);
    }
};
