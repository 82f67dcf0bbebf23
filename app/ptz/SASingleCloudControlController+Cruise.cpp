// The PTZ page's cruise tab: the patrols read each time the tab shows, running and stopping one, and the
// patrol's node page.
#include "Foundation/NSBundle.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SASingleCloudControlController.h"

// Built on first use and then kept, so getPatrols can fill the view whether or not the tab has
// been shown. The page goes in as a weak delegate, so the view does not keep its page alive.
const SACruiseView::Ptr& SASingleCloudControlController::cruiseView() {
    if (!_cruiseView) {
        _cruiseView = NSAlloc<SACruiseView>();
        _cruiseView->init();
        _cruiseView->setPatrolDelegate(weakAs<PatrolClickDelegate>());
    }
    return _cruiseView;
}

void SASingleCloudControlController::getPatrols() {
    STProgressHUD::show();
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    sendPTZCommand(
        &SADevicePTZSendCmdRequest::devicePTZPatrolsGetWithParame, {{"patrolid", PlistValue(-1LL)}},
        [weak](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const PlistValue result(handleSendCallBackData(reply));
            auto patrols = mj_objectArrayWithKeyValuesArray<SAPatrolModel>(result["patrolsList"]);
            // Rows of the view are used as indexes into _patrolsArray by PatrolClickCallBackType,
            // so nulls go before both get the list.
            std::erase(patrols, nullptr);
            page->_patrolsArray = std::move(patrols);
            page->cruiseView()->setPatrols(page->_patrolsArray);
            STProgressHUD::dismiss();
        },
        [] { STProgressHUD::dismiss(); });
}

void SASingleCloudControlController::openPatrolModel(const SAPatrolModel::Ptr& model) {
    if (!model) return;
    // Nothing changes locally until the callback runs. Patrols are matched by object there, so
    // model has to be one of _patrolsArray for its flag to be set: with A running, opening B
    // leaves A false and B true.
    sendPTZChange(
        &SADevicePTZSendCmdRequest::devicePTZPatrolLocateWithParame,
        {{"patrolid", PlistValue(static_cast<long long>(model->patrolid))},
         {"speed", PlistValue(static_cast<long long>(model->speed))}},
        [model](SASingleCloudControlController& page) {
            // The device runs one patrol at a time.
            for (const auto& patrol : page._patrolsArray)
                if (patrol) patrol->bStart = patrol == model;
            page.cruiseView()->setPatrols(page._patrolsArray);
        },
        "ptz_cmd_open_success", "ptz_cmd_open_fail");
}

void SASingleCloudControlController::stopPatrolModel(const SAPatrolModel::Ptr& model) {
    if (!model) return;
    sendPTZChange(
        &SADevicePTZSendCmdRequest::devicePTZPatrolStopWithParame,
        {{"patrolid", PlistValue(static_cast<long long>(model->patrolid))}},
        [model](SASingleCloudControlController& page) {
            // Only this patrol's flag is cleared; the others keep theirs.
            model->bStart = false;
            page.cruiseView()->setPatrols(page._patrolsArray);
        },
        "ptz_close_success", "ptz_close_fail");
}

void SASingleCloudControlController::PatrolClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) {
    // The row comes from the view, so one outside the current array is ignored: with three
    // patrols, row 3 does nothing.
    if (withIndexPath.row < 0 || size_t(withIndexPath.row) >= _patrolsArray.size()) return;
    // A copy of the pointer keeps the patrol alive even if a new reading replaces the array.
    const auto patrol = _patrolsArray[size_t(withIndexPath.row)];
    if (!patrol) return;
    if (type == 1) {
        // The same tap starts or stops, depending on the flag that the last accepted command or
        // reading left.
        if (patrol->bStart)
            stopPatrolModel(patrol);
        else
            openPatrolModel(patrol);
        return;
    }
    if (type != 2) return;
    auto nodes = NSNew<SAPatrolNodesViewController>();
    // The node page is handed the pointer held in _patrolsArray, and reports back through
    // patrolListReloadCallBack.
    nodes->setChannelModel(_deviceChannelModel);
    nodes->setPatrolModel(patrol);
    nodes->setPresetS(_presetsArray);
    nodes->setReloadDelegate(weakAs<PatrolListReloadDelegate>());
    if (auto navigation = navigationController()) navigation->pushViewController(nodes, true);
}

// Redraws from the patrols already held and asks the device nothing, so only changes made to those
// objects show.
void SASingleCloudControlController::patrolListReloadCallBack() { cruiseView()->setPatrols(_patrolsArray); }
