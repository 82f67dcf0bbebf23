/*
 * Holds the four switch values of one reply, filled by the mapper through the table in
 * mj_describe.
 */
#pragma once
// The account's four push switches as "/v1/mns/get_switch" answers them (1 on, anything else off).

#include <cstdint>
#include <memory>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAMessagePushStateModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessagePushStateModel>;
    // All four start at 0, so a model that no reply has filled reads as off throughout.
    int64_t alarmSwitch = 0;
    int64_t noticeSwitch = 0;
    int64_t userSwitch = 0;
    int64_t offlineSwitch = 0;

    static void mj_describe(MJKeyValues<SAMessagePushStateModel>& map) {
        map.property("alarmSwitch", &SAMessagePushStateModel::alarmSwitch)
            .property("noticeSwitch", &SAMessagePushStateModel::noticeSwitch)
            .property("userSwitch", &SAMessagePushStateModel::userSwitch)
            .property("offlineSwitch", &SAMessagePushStateModel::offlineSwitch);
    }
};
