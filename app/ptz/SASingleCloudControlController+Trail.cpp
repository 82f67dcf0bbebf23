// The trail tab: the list, running or stopping a trail, and recording one anew with the record panel.
#include "ptz/SASingleCloudControlController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPTZSetBaseCell.h"

// Built on first use and kept. The first call also registers the page as click delegate and puts a
// new direction pad on the record panel, so both happen once per page.
const SADeviceTrackView::Ptr& SASingleCloudControlController::trackView() {
    if (!_trackView) {
        _trackView = NSNew<SADeviceTrackView>();
        _trackView->setClickDelegate(weakAs<TrailClickDelegate>());
        _trackView->recordViewAddView(creatPTZView());
    }
    return _trackView;
}

// Asks for the list and replaces _trailsArray as a whole. The HUD comes down in the reply and in
// the failure callback. sendPTZCommand runs neither once the page is left, which is why
// leaveCleanUp dismisses the HUD itself.
void SASingleCloudControlController::getTrails() {
    STProgressHUD::show();
    auto weak = weakAs<SASingleCloudControlController>();
    sendPTZCommand(&SADevicePTZSendCmdRequest::devicePTZTrailGetWithParame, {{"trailid", PlistValue(-1LL)}},
        [weak](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // A reply with no "trailList", or one that is not an array, empties the list instead
            // of leaving the old rows standing.
            const NSDictionary result = handleSendCallBackData(reply);
            const auto list = result.find("trailList");
            page->_trailsArray = list != result.end() && list->second.isArray()
                                     ? mj_objectArrayWithKeyValuesArray<SATrailModel>(list->second)
                                     : std::vector<SATrailModel::Ptr>{};
            page->trackView()->setTrailS(page->_trailsArray);
            STProgressHUD::dismiss();
        },
        [] { STProgressHUD::dismiss(); });
}

// Types outside 1 to 4 are ignored. A row outside the list gives a null trail, which starting and
// toggling refuse, while a stop can still go on with the trail being recorded.
void SASingleCloudControlController::trailClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) {
    if (type < 1 || type > 4) return;
    const NSInteger row = withIndexPath.row;
    const SATrailModel::Ptr trail =
        row >= 0 && size_t(row) < _trailsArray.size() ? _trailsArray[size_t(row)] : SATrailModel::Ptr();
    switch (type) {
    case 1:
        // A second start during a recording is refused, because _currentTrailModel must keep
        // naming the trail that the later stop is sent for.
        if (!trail || _isTrailRecording) return;
        _currentTrailModel = trail;
        trackView()->recordOpenStatus(true);
        recordTrailModel(trail, true);
        showRecordTime();
        return;
    case 2:
    case 3:
        // The trail being recorded, also when the list was read anew under the panel.
        trailNormalStopRecord(_isTrailRecording && _currentTrailModel ? _currentTrailModel : trail, 0);
        return;
    default:
        // The new state is the opposite of the flag in the list: a row with bStart true sends
        // false, and the other way round.
        if (trail) TrailActionModel(trail, !trail->bStart);
        return;
    }
}

// Sends the wanted state and changes the models only after the device has accepted it, so a
// refused command leaves the rows as they were.
void SASingleCloudControlController::TrailActionModel(const SATrailModel::Ptr& model, bool withStatus) {
    if (!model) return;
    sendPTZChange(
        &SADevicePTZSendCmdRequest::devicePTZTrailActionWithParame,
        {{"trailid", PlistValue((long long)model->trailid)}, {"bstart", PlistValue(withStatus)}},
        [model, withStatus](SASingleCloudControlController& page) {
            // The head runs one trail at a time.
            if (withStatus)
                for (const auto& trail : page._trailsArray) {
                    // With trails A, B and C and A running, starting B gives false, true, false.
                    // The comparison is by pointer, not by trailid.
                    if (trail) trail->bStart = trail == model;
                }
            else
                model->bStart = false;
            page.trackView()->setTrailS(page._trailsArray);
        },
        withStatus ? "ptz_cmd_open_success" : "ptz_close_success", withStatus ? "ptz_cmd_open_fail" : "ptz_close_fail");
}

// Starts or stops the recording of one trail. The caller has already switched the panel and the
// counter, so this only sends the command and, for a stop, deals with the result.
void SASingleCloudControlController::recordTrailModel(const SATrailModel::Ptr& model, bool withStatus) {
    if (!model) return;
    auto weak = weakAs<SASingleCloudControlController>();
    sendPTZCommand(&SADevicePTZSendCmdRequest::devicePTZTrailRecWithParame,
        {{"trailid", PlistValue((long long)model->trailid)}, {"bstart", PlistValue(withStatus)}},
        [weak, model, withStatus](const PlistValue& reply) {
            auto page = weak.lock();
            // The reply to a start is not examined; only a stop goes on to the status check.
            if (!page || withStatus) return;
            // A stop that did not reach the device leaves the trail as it was: say so.
            if (handleCallBackDataSuccess(reply) != 1000) return tellUser("ptz_close_fail");
            // The shared model is changed in place and the list handed over again, so the tab
            // shows the change without a new request.
            model->node_cnt = 1;
            page->trackView()->setTrailS(page->_trailsArray);
        },
        [withStatus] {
            if (!withStatus) tellUser("ptz_close_fail");
        });
}

// Asks before stopping; nothing is sent unless the second button, index 1, is pressed. The type
// says what follows a confirmed stop: 0 stays on the tab, 1 leaves the page, 2 goes to the tab
// stored in _currentSelectIndex.
void SASingleCloudControlController::trailNormalStopRecord(const SATrailModel::Ptr& model, NSInteger type) {
    if (!model) return;
    // The trail's number as its row shows it.
    const std::string title = NSString::stringWithFormat(NSLocalizedString("ptz_trail_stop_record_tip", ""),
                                                         std::to_string(SAPTZSetBaseCell::shownNumber(model->trailid)));
    auto weak = weakAs<SASingleCloudControlController>();
    _timeAlertView = SAAlertView::showWithTitle(
        title, "", {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")}, [weak, model, type](NSInteger index) {
            auto page = weak.lock();
            if (!page) return;
            page->_timeAlertView = nullptr;
            if (index != 1) return;
            // Clears _isTrailRecording, so it must run before back(), which would otherwise ask
            // the same question again. The stop command also has to go out before back(), since
            // sendPTZCommand sends nothing once the page is left.
            page->removeRecordTimeView();
            page->trackView()->recordOpenStatus(false);
            page->recordTrailModel(model, false);
            if (type == 2) {
                page->categoryView()->selectItemAtIndex(page->_currentSelectIndex);
                page->showItemViewWithIndex(page->_currentSelectIndex);
            } else if (type == 1) {
                page->back();
            }
        });
}

// Stops without asking, for the cases where no answer can be awaited: the video failed or the
// application goes to the background. Without a recording it does nothing.
void SASingleCloudControlController::trailNoNormalStopModel(const SATrailModel::Ptr& model) {
    if (!_isTrailRecording) return;
    removeRecordTimeView();
    trackView()->recordOpenStatus(false);
    recordTrailModel(model, false);
}
