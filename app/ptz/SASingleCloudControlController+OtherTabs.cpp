// Until the trail, keep-watch and timed-task tabs come: their views stay plain and send no query. This file
// goes when they come, with +Trail.cpp, +KeepWatch.cpp and +Timing.cpp in its place.
#include "ptz/SASingleCloudControlController.h"

void SASingleCloudControlController::trailClickCallBackType(NSInteger, const NSIndexPath&) {}
void SASingleCloudControlController::keepWatchViewCallBackType(const std::shared_ptr<SAKeepWatchView>&,
                                                               const SAGuardModel::Ptr&, NSInteger) {}
void SASingleCloudControlController::addNodeReloadCallBack() {}
void SASingleCloudControlController::timeTaskClickCallBackType(NSInteger, const NSIndexPath&) {}
