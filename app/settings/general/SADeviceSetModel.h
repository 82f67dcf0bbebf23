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
    using Dictionary = std::shared_ptr<NSDictionary>;

    std::string contentKey;   // the fact the row shows; the name row joins two keys with a comma
    double headerHeight = 0;  // a section's first row: its header's height
    std::string headerName;   // a section's first row: its header text key, none when empty
    std::string title;        // a text key
    std::string subTitle;     // a text key
    bool isShowSubTitle = false;
    std::string tips;         // a text key
    bool isShowTips = false;
    std::string rightTitle;   // a text key
    bool isShowRightTitle = false;
    std::string rightIcon;    // an image name
    bool isShowRightIcon = false;
    bool isHiddenLine = false;
    std::string content;
    double cellH = 48;
    std::string cell;         // the reuse identifier of the row's cell
    std::string vc;           // the class name of the page the row opens
    bool isShowSwitch = false;
    bool switchType = false;
    double font = 0;
    Dictionary dict = std::make_shared<NSDictionary>();           // device facts
    Dictionary mdetectDict = std::make_shared<NSDictionary>();    // motion detection ("md")
    Dictionary traceDict = std::make_shared<NSDictionary>();      // pan-tilt auto tracking
    Dictionary perimeterDict = std::make_shared<NSDictionary>();  // perimeter (regions and lines)
    Dictionary soundDict = std::make_shared<NSDictionary>();      // audio output
    Dictionary hideDict = std::make_shared<NSDictionary>();       // cover alarm
    // The schedule a time page edits: 0 the record plan, 1 motion detection, else the perimeter.
    int64_t deployTimeType = 0;
    int64_t index = 0;
    // A scene row of the scenes-of-one-device page.
    std::shared_ptr<SASceneModel> sceneModel;
    bool isShowEdit = false;

    // A row of the same texts, heights, classes, flags and schedule holding the same dictionaries (not
    // duplicated); its font, cover-alarm dictionary, index, scene and edit mark start empty.
    Ptr copy() const;

    // A dictionary of the row's own.
    void setDict(NSDictionary value) { dict = std::make_shared<NSDictionary>(std::move(value)); }
    // The value of a device fact, null when absent.
    PlistValue fact(const std::string& key) const {
        auto found = dict->find(key);
        return found == dict->end() ? PlistValue() : found->second;
    }

    static void mj_describe(MJKeyValues<SADeviceSetModel>& map);
};

// A cloud device's picture orientation ("get_screen_overturn"); a change turns both flags together.
class SADeviceOverTurnModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceOverTurnModel>;
    bool overTurn = false;
    bool rotation = false;

    static void mj_describe(MJKeyValues<SADeviceOverTurnModel>& map) {
        map.property("overTurn", &SADeviceOverTurnModel::overTurn).property("rotation", &SADeviceOverTurnModel::rotation);
    }
};
