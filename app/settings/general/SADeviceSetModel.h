#pragma once
// A row of a device settings table, read from the bundle's tables (row keys are field names) or made by a
// page; `dict` carries the device facts the row and the page it opens read. The dictionaries are held by
// shared reference: a page gives all its rows its own, so what a cell or an opened page writes reaches it.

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
    bool isShowEdit = false;
    using Dictionary = std::shared_ptr<NSDictionary>;
    Dictionary dict = std::make_shared<NSDictionary>();           // device facts
    Dictionary mdetectDict = std::make_shared<NSDictionary>();    // motion detection ("md")
    Dictionary perimeterDict = std::make_shared<NSDictionary>();  // perimeter (regions and lines)
    Dictionary hideDict = std::make_shared<NSDictionary>();       // cover alarm
    Dictionary traceDict = std::make_shared<NSDictionary>();      // pan-tilt auto tracking
    Dictionary soundDict = std::make_shared<NSDictionary>();      // audio output
    // A scene row of the scenes-of-one-device page.
    std::shared_ptr<SASceneModel> sceneModel;

    // A dictionary of the row's own.
    void setDict(NSDictionary value) { dict = std::make_shared<NSDictionary>(std::move(value)); }
    // The value of a device fact, null when absent.
    PlistValue fact(const std::string& key) const {
        auto found = dict->find(key);
        return found == dict->end() ? PlistValue() : found->second;
    }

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
            .property("index", &SADeviceSetModel::index)
            .property("isShowEdit", &SADeviceSetModel::isShowEdit);
    }
};
