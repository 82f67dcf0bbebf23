#pragma once
// The keep-watch setting of a channel. The device spells its keys in lower case ("stayseconds", "bstart"),
// unlike a preset's "staySeconds" and a patrol's "bStart". presetName is screen state, never sent.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAGuardModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAGuardModel>;
    int preset = 0;
    int stayseconds = 0;
    bool bstart = false;
    std::string presetName;

    static void mj_describe(MJKeyValues<SAGuardModel>& map) {
        map.property("preset", &SAGuardModel::preset)
            .property("stayseconds", &SAGuardModel::stayseconds)
            .property("bstart", &SAGuardModel::bstart);
    }
};
