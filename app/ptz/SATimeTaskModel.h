#pragma once
// One timed task of a channel: a daily period and the kind of task it runs. taskName is filled by the
// screens from the task kinds and taken out before tasks go back to the device.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SATimeTaskModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SATimeTaskModel>;
    int taskid = 0;
    bool bEnable = false;
    int begin_hour = 0;
    int begin_min = 0;
    int end_hour = 0;
    int end_min = 0;
    int list_id = 0;
    std::string taskName;

    static void mj_describe(MJKeyValues<SATimeTaskModel>& map) {
        map.property("taskid", &SATimeTaskModel::taskid)
            .property("bEnable", &SATimeTaskModel::bEnable)
            .property("begin_hour", &SATimeTaskModel::begin_hour)
            .property("begin_min", &SATimeTaskModel::begin_min)
            .property("end_hour", &SATimeTaskModel::end_hour)
            .property("end_min", &SATimeTaskModel::end_min)
            .property("list_id", &SATimeTaskModel::list_id)
            .property("taskName", &SATimeTaskModel::taskName);
    }
};
