#pragma once
// A scene: a named group of channels the user builds, as the scene lists give it. The working list of
// channels (`devices`) exists only while a scene is edited and is never copied.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"
#include "home/SADeviceBaseModel.h"

class SASceneModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SASceneModel>;

    std::string sceneId;
    std::string sceneName;
    std::string sort;
    std::string channelNum;
    // "BELONG" when the asked device is in the scene.
    std::string belongStatus;
    // 1-based position on the scenes-of-one-device page.
    int64_t index = 0;
    // "ADD" or "REMOVE": the pending change of membership.
    std::string action;

    // Created empty on first use; what is added stays in this same list.
    std::vector<SADeviceBaseModel::Ptr>& devices() { return _devices; }

    // Both keep the identity, name, order and count only.
    Ptr copy() const;
    Ptr mutableCopy() const { return copy(); }

    static void mj_describe(MJKeyValues<SASceneModel>& map) {
        map.property("sceneId", &SASceneModel::sceneId)
            .property("sceneName", &SASceneModel::sceneName)
            .property("sort", &SASceneModel::sort)
            .property("channelNum", &SASceneModel::channelNum)
            .property("belongStatus", &SASceneModel::belongStatus);
    }

private:
    std::vector<SADeviceBaseModel::Ptr> _devices;
};
