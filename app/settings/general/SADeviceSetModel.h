#pragma once
// A row of a device settings table, read from the bundle's tables (row keys are field names) or made by a
// page; `dict` carries the device facts the row and the page it opens read.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SASceneModel;

class SADeviceSetModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceSetModel>;

    std::string title;        // a text key
    std::string tips;         // a text key
    bool isShowTips = false;
    std::string rightTitle;   // a text key
    bool isShowRightTitle = false;
    bool isShowRightIcon = false;
    bool isHiddenLine = false;
    bool isShowSwitch = false;
    bool switchType = false;
    std::string contentKey;
    std::string cell;         // the reuse identifier of the row's cell
    double cellH = 48;
    std::string vc;           // the class name of the page the row opens
    std::string headerName;   // a section's first row: its header text
    double headerHeight = 0;
    int64_t index = 0;
    NSDictionary dict;
    // A scene row of the scenes-of-one-device page.
    std::shared_ptr<SASceneModel> sceneModel;

    void setDict(NSDictionary value) { dict = std::move(value); }

    static void mj_describe(MJKeyValues<SADeviceSetModel>& map) {
        map.property("title", &SADeviceSetModel::title)
            .property("tips", &SADeviceSetModel::tips)
            .property("isShowTips", &SADeviceSetModel::isShowTips)
            .property("rightTitle", &SADeviceSetModel::rightTitle)
            .property("isShowRightTitle", &SADeviceSetModel::isShowRightTitle)
            .property("isShowRightIcon", &SADeviceSetModel::isShowRightIcon)
            .property("isHiddenLine", &SADeviceSetModel::isHiddenLine)
            .property("isShowSwitch", &SADeviceSetModel::isShowSwitch)
            .property("switchType", &SADeviceSetModel::switchType)
            .property("contentKey", &SADeviceSetModel::contentKey)
            .property("cell", &SADeviceSetModel::cell)
            .property("cellH", &SADeviceSetModel::cellH)
            .property("vc", &SADeviceSetModel::vc)
            .property("headerName", &SADeviceSetModel::headerName)
            .property("headerHeight", &SADeviceSetModel::headerHeight)
            .property("index", &SADeviceSetModel::index);
    }
};
