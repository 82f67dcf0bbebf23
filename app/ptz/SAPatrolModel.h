/*
 * Plain data for one patrol, filled by key through the MJExtension map; holders share it by
 * pointer, so an edit made through one of them is seen by the others.
 */
#pragma once
// One patrol (cruise route): its nodes in visiting order.

#include <memory>
#include <vector>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"
#include "ptz/SAPresetModel.h"

class SAPatrolModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAPatrolModel>;
    int patrolid = 0;
    bool bStart = false;
    int speed = 0;
    // A node's index here is the presetindex sent to delete it.
    std::vector<SAPresetModel::Ptr> preset;

    static void mj_describe(MJKeyValues<SAPatrolModel>& map) {
        map.property("patrolid", &SAPatrolModel::patrolid)
            .property("bStart", &SAPatrolModel::bStart)
            .property("speed", &SAPatrolModel::speed)
            .property("preset", &SAPatrolModel::preset);
    }
};
