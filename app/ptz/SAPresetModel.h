#pragma once
// One preset position of a pan-tilt head; also a node of a patrol (then with its dwell time). The three
// flags are screen state only and never go to a device.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAPresetModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAPresetModel>;
    int presetno = 0;
    std::string name;
    int staySeconds = 0;
    bool isDeleteStatus = false;
    bool isAddNode = false;
    bool isShowBorder = false;

    static void mj_describe(MJKeyValues<SAPresetModel>& map) {
        map.property("presetno", &SAPresetModel::presetno)
            .property("name", &SAPresetModel::name)
            .property("staySeconds", &SAPresetModel::staySeconds);
    }
};
