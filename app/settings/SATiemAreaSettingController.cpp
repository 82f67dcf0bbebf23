/*
 * Lets the user pick a time zone row and takes it as set only when the device itself reports that
 * zone. chooseRow marks the row, sends the zone and later asks for the basic information;
 * handleReply, on the main queue, compares the answer with the marked row. _waiting links the two,
 * so answers that arrive without a pending choice are ignored. A match is reported through the
 * callbacks and closes the page, while anything else moves the mark back.
 */
#include "settings/SATiemAreaSettingController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/cells/SAListCell.h"
#include "common/hud/STProgressHUD.h"
#include "home/scene/SASceneReply.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "settings/SAOneReplyOnMain.h"

void SATiemAreaSettingController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_set_timeareaset", ""));
    _dataArray.clear();
    for (const std::string& zone : timeAreaArr) {
        auto item = NSNew<SAListBaseItem>();
        item->initWithTitle(zone, "");
        item->accessoryType = SAListBaseItem::AccessoryNone;
        item->rowHeight = 60;
        _dataArray.push_back(item);
    }
    // Holds the last row the device confirmed during this visit; while it is -1, a refusal falls
    // back to selectAreaIndex.
    _preIndex = -1;
    _currentSelectIndex = selectAreaIndex;

    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The table is sized to the space below the bars; the lower bound of 0 prevents a negative
    // height when the bars are taller than the screen.
    _areaTableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - SASceneReply::barsHeight())), UITableViewStylePlain);
    _areaTableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _areaTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _areaTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _areaTableView->setRowHeight(60);
    _areaTableView->registerClass<SAListCell>(SAListCell::reuseIdentifier);
    auto self = std::static_pointer_cast<SATiemAreaSettingController>(shared_from_this());
    _areaTableView->setDataSource(self);
    _areaTableView->setDelegate(self);
    view()->addSubview(_areaTableView);
}

UITableViewCell::Ptr SATiemAreaSettingController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SAListCell>(tableView.dequeueReusableCellWithIdentifier(SAListCell::reuseIdentifier, indexPath));
    // The second argument marks the last row: with 25 zones that is row 24, as 24 + 1 == 25.
    cell->loadItem(_dataArray[size_t(indexPath.row)], size_t(indexPath.row) + 1 == _dataArray.size());
    cell->arrowImageView()->setHidden(true);
    // Cells are reused, so the mark is set or cleared each time. A current index of -1 matches no
    // row and leaves the list unmarked.
    cell->setAccessoryType(indexPath.row == _currentSelectIndex ? UITableViewCellAccessoryCheckmark
                                                                : UITableViewCellAccessoryNone);
    return cell;
}

void SATiemAreaSettingController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    chooseRow(indexPath.row);
}

void SATiemAreaSettingController::chooseRow(NSInteger row) {
    if (row < 0 || row >= NSInteger(_dataArray.size())) return;
    // The mark moves before the device has answered; handleReply takes this row as the expected
    // zone and moves the mark back on a refusal.
    _currentSelectIndex = row;
    _waiting = true;
    STProgressHUD::show();
    // The page becomes the SDK's delegate before anything is sent, so that the answer finds it in
    // place.
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(
        std::static_pointer_cast<SATiemAreaSettingController>(shared_from_this()));
    // Copied so that the delayed block needs nothing from the page, which may be gone by then.
    const int channel = selectLocalChannel;
    // Rows count down from 12 hours east: row 4 sends 8, row 12 sends 0 and row 20 sends -8.
    // handleReply uses the same formula, so the two must change together.
    SAOneSendData::RemoteSetDeviceWithTimezone(channel, int(12 - row));
    // The basic information that judges the change, once the device has had time to take it.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(basicInfoDelay * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   [channel] { SAOneSendData::sendRemoteGetBasicInfo(channel); });
    if (_areaTableView) _areaTableView->reloadData();
}

void SATiemAreaSettingController::nimbravaSendDataCallBackChannel(int channel, int, const NSDictionary& withJsonData) {
    SAOneReplyOnMain(this, channel, withJsonData, &SATiemAreaSettingController::handleReply);
}

void SATiemAreaSettingController::handleReply(int channel, const NSDictionary& reply) {
    const auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, 1, PlistValue(reply));
    // Only the basic information tells the device's zone: the zone packet's own echo, or another page's answer,
    // judges nothing.
    if (!_waiting || !data || data->chatType() != SAOneRecevieData::kBasicInfo) return;
    // One choice gets one judgement: later basic information finds the flag down and changes
    // nothing.
    _waiting = false;
    const auto& items = data->afterDict();
    // Tells a missing entry from an empty one. Without a dictionary or the key the result is
    // nullopt, which equals no string, so an answer without a zone counts as a refusal.
    const auto told = [&](const char* key) -> std::optional<std::string> {
        if (!items) return std::nullopt;
        const auto found = items->find(key);
        if (found == items->end()) return std::nullopt;
        return found->second;
    };
    // The comparison is between texts: for row 4 only "8" matches, for row 20 only "-8".
    if (told("timezone") == std::to_string(12 - _currentSelectIndex)) {
        STProgressHUD::saas_showWithStatus(NSLocalizedString("device_set_success", ""));
        _preIndex = _currentSelectIndex;
        // Told only now, so the opener never keeps a zone the device refused.
        if (indexCallBack) indexCallBack(NSInteger(_currentSelectIndex));
        // The opener hears about network time only if the answer mentions it; "1" means on, and
        // other texts mean off.
        if (const auto sntp = told("bSntp"); sntp && netTimeCallBack) netTimeCallBack(*sntp == "1");
        auto weak = NSWeak(this);
        // The page closes in a later turn of the main queue, after this handler has finished, and
        // only if it still exists then.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            auto page = weak.lock();
            if (!page) return;
            if (auto navigation = page->navigationController()) navigation->popViewControllerAnimated(true);
        });
        return;
    }
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("devset_dev_Fail", ""));
    // Opened on row 4 with row 9 refused, the mark returns to 4. Had row 6 been confirmed in
    // between, it would return to 6.
    _currentSelectIndex = _preIndex != -1 ? _preIndex : selectAreaIndex;
    if (_areaTableView) _areaTableView->reloadData();
}
