/*
 * Holds one trail's number, running flag and node count, mapped by MJExtension to keys of the same
 * names.
 */
#pragma once
// One trail (recorded track).

#include <memory>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SATrailModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SATrailModel>;
    int trailid = 0;
    bool bStart = false;
    // The trail's row shows 0 as not set.
    int node_cnt = 0;

    static void mj_describe(MJKeyValues<SATrailModel>& map) {
        map.property("trailid", &SATrailModel::trailid)
            .property("bStart", &SATrailModel::bStart)
            .property("node_cnt", &SATrailModel::node_cnt);
    }
};
