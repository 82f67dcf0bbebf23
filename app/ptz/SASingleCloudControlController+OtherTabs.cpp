// Until the trail, keep-watch and timed-task tabs come: their views stay plain and send no query. This file
// goes when they come, with +Trail.cpp, +KeepWatch.cpp and +Timing.cpp in its place.
#include "ptz/SASingleCloudControlController.h"

// Built on first use and kept. No delegate is set on this view or on the two below, so their taps
// do not come back to the page through one.
const SADeviceTrackView::Ptr& SASingleCloudControlController::trackView() {
    if (!_trackView) {
        _trackView = NSAlloc<SADeviceTrackView>();
        _trackView->init();
    }
    return _trackView;
}

const SAKeepWatchView::Ptr& SASingleCloudControlController::keepWatchView() {
    if (!_keepWatchView) {
        _keepWatchView = NSAlloc<SAKeepWatchView>();
        _keepWatchView->init();
    }
    return _keepWatchView;
}

const SADeviceTimingView::Ptr& SASingleCloudControlController::timingView() {
    if (!_timingView) {
        _timingView = NSAlloc<SADeviceTimingView>();
        _timingView->init();
    }
    return _timingView;
}

// The empty bodies let the rest of the page call every tab's methods without asking which tabs are
// ready: a call returns at once, with no request, message or change of state.
void SASingleCloudControlController::getTrails() {}
void SASingleCloudControlController::recordTrailModel(const SATrailModel::Ptr&, bool) {}
void SASingleCloudControlController::TrailActionModel(const SATrailModel::Ptr&, bool) {}
void SASingleCloudControlController::trailClickCallBackType(NSInteger, const NSIndexPath&) {}
void SASingleCloudControlController::trailNormalStopRecord(const SATrailModel::Ptr&, NSInteger) {}
void SASingleCloudControlController::trailNoNormalStopModel(const SATrailModel::Ptr&) {}

// Leaves _guardModel as it is, so the keep-watch step in presetDeleted runs only if something else
// has set it.
void SASingleCloudControlController::getGuard() {}
void SASingleCloudControlController::guardActionModel(const SAGuardModel::Ptr&, bool) {}
void SASingleCloudControlController::modifyGuardModel(const SAGuardModel::Ptr&, int) {}
void SASingleCloudControlController::keepWatchViewCallBackType(const std::shared_ptr<SAKeepWatchView>&,
                                                               const SAGuardModel::Ptr&, NSInteger) {}
void SASingleCloudControlController::showTimeAlert() {}
void SASingleCloudControlController::clearTellField() {}
// presetDeleted relies on this being callable. Here it redraws nothing, and the cleared preset
// shows only in the model.
void SASingleCloudControlController::addNodeReloadCallBack() {}

// Neither reading touches _taskList or _timeTaskArray.
void SASingleCloudControlController::getTimeTaskList() {}
void SASingleCloudControlController::getTimeTasks() {}
void SASingleCloudControlController::timeTaskActionModel(const SATimeTaskModel::Ptr&) {}
void SASingleCloudControlController::timeTaskClickCallBackType(NSInteger, const NSIndexPath&) {}
