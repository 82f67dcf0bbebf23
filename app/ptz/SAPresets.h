/*
 * Maps the presetsList key of the reply onto a vector of SAPresetModel, using MJExtension's key
 * description.
 */
#pragma once
// The typed result of "ptz_presets_get".

#include <memory>
#include <vector>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"
#include "ptz/SAPresetModel.h"

class SAPresets : public NSObject {
public:
    std::vector<SAPresetModel::Ptr> presetsList;

    static void mj_describe(MJKeyValues<SAPresets>& map) { map.property("presetsList", &SAPresets::presetsList); }
};
