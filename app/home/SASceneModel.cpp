/*
 * Duplicates a scene field by field; whatever is not assigned keeps its default.
 */
#include "home/SASceneModel.h"

SASceneModel::Ptr SASceneModel::copy() const {
    auto copied = NSNew<SASceneModel>();
    copied->sceneId = sceneId;
    copied->sceneName = sceneName;
    copied->sort = sort;
    copied->channelNum = channelNum;
    return copied;
}
