/*
 * Searches the local network for devices not yet activated, lets the user choose some and
 * activates them in one batch with a common password. Search replies come in on the SDK's thread,
 * are filtered by listedDevices and installed on the main queue by showSearchResult. net_toActive
 * narrows deviceArr to the chosen rows and spaces out the requests; _awaiting holds the serials
 * still to answer, and the last answer or the timeout ends in endBatch. isFinishActive then
 * switches the rows, header and button to results until net_beginToSearch resets it.
 */
#include "contractor/SAContractorsLanSearchController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "adddevice/SALanSearchController.h"
#include "common/categories/NSString+Size.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/SACommonTools.h"

namespace {

constexpr CGFloat kTitleShowsFrom = 38;

}  // namespace

bool SAContractorsLanSearchController::canAddToList(const std::string& serial) {
    return SALanSearchController::canAddToList(serial);
}

bool SAContractorsLanSearchController::devicePwdIsStrong(const std::string& password) {
    return SACommonTools::checkStrongPassword(password, 8, 15, 2);
}

SAContractorsLanSearchController::~SAContractorsLanSearchController() {
    cancelBatch();
    if (alertView) alertView->removeFromSuperview();
}

void SAContractorsLanSearchController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto weak = NSWeak(this);
    auto views = SALanAddPageViews::build(*this, "device_activation", [weak] {
        if (auto page = weak.lock()) page->net_beginToSearch();
    });
    titleLabel = views.titleLabel;
    defaultView = views.defaultView;
    tableView = views.tableView;
    tableView->registerClass<SAContractorsActiveCell>(SAContractorsActiveCell::reuseIdentifier);
    auto self = std::static_pointer_cast<SAContractorsLanSearchController>(shared_from_this());
    tableView->setDataSource(self);
    tableView->setDelegate(self);

    reSearchView = UIView::viewWithFrame(CGRectZero);
    reSearchView->setBackgroundColor(UIColor::whiteColor());
    reSearchView->setHidden(true);
    const CGFloat width = lvScreenWidth();
    failBgView = UIImageView::imageViewWithImage(UIImage::imageNamed("active_fail_bg"));
    failBgView->setHidden(true);
    failLabel = UILabel::labelWithFrame(CGRectZero);
    failLabel->setNumberOfLines(0);
    failLabel->setText(NSLocalizedString("active_fail_tip_re", ""));
    failLabel->setFont(UIFont::fontWithName("PingFangSC-Regular", 13));
    failLabel->setTextColor(LVColor::lv_colorWithHexString("FE9402"));
    const CGFloat textWidth = width - 2 * lvAdaptedWidth(30);
    const CGSize text = Size::yt_textSizeWithFont(failLabel->text(), failLabel->font(), 0, textWidth);
    failLabel->setFrame(CGRectMake(lvAdaptedWidth(12), lvAdaptedWidth(10), textWidth, text.height));
    failBgView->setFrame(CGRectMake(lvAdaptedWidth(18), 0, width - 2 * lvAdaptedWidth(18), text.height + lvAdaptedWidth(34)));
    failBgView->addSubview(failLabel);
    reSearchView->addSubview(failBgView);

    activeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    activeBtn->setBackgroundImage(UIImage::imageNamed("btn_press_normal"), UIControlStateNormal);
    activeBtn->setTitle(NSLocalizedString("device_activation", ""), UIControlStateNormal);
    activeBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    activeBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    activeBtn->layer()->setCornerRadius(22);
    activeBtn->setClipsToBounds(true);
    activeBtn->setEnabled(false);
    activeBtn->setAccessibilityIdentifier("lanActiveButton");
    activeBtn->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->toActiveAlert();
        },
        UIControlEventTouchUpInside, "toActiveAlert");
    reSearchView->addSubview(activeBtn);
    view()->addSubview(reSearchView);
    // Comes last, because it touches the table, the default view and the bar, which must exist by
    // then.
    net_beginToSearch();
}

void SAContractorsLanSearchController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (tableView) tableView->reloadData();
}

// Leaving the page drops a running batch: requests not yet sent stay unsent, and answers that come
// later find _awaiting empty and are ignored.
void SAContractorsLanSearchController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    releaseDelegate();
    removeAlert();
}

void SAContractorsLanSearchController::viewWillLayoutSubviews() {
    if (!tableView) return;
    const CGRect bounds = view()->bounds();
    defaultView->setFrame(bounds);
    const CGFloat barHeight = reSearchView->frame().size.height;
    // layoutBar decides the bar's height and this method its position. With a view 600 high and a
    // bar of 90, the bar starts at 510 and the table is 500 high.
    reSearchView->setFrame(CGRectMake(0, bounds.size.height - barHeight, bounds.size.width, barHeight));
    tableView->setFrame(CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - barHeight - 10)));
}

// Stacks the failure tip, when shown, above the button and derives the bar's height from both.
// With lvAdaptedWidth returning its argument and no bottom margin, the plain bar is 44 + 30 = 74
// high; a tip text 36 high gives a picture of 70, a button from 86 to 130 and a bar of 160. The
// new height reaches the table only through the layout pass requested at the end.
void SAContractorsLanSearchController::layoutBar(bool failed) {
    const CGFloat width = lvScreenWidth(), side = lvAdaptedWidth(35);
    failBgView->setHidden(!failed);
    const CGFloat top = failed ? CGRectGetMaxY(failBgView->frame()) + lvAdaptedWidth(16) : 0;
    activeBtn->setFrame(CGRectMake(side, top, width - 2 * side, 44));
    CGRect bar = reSearchView->frame();
    bar.size.height = lvAdaptedWidth(30) + CGRectGetMaxY(activeBtn->frame()) + lvTabbarSafeBottomMargin();
    bar.size.width = width;
    reSearchView->setFrame(bar);
    view()->setNeedsLayout();
}

// Stops the shared timeout and this page's batch; the SDK's search delegate is not changed here.
void SAContractorsLanSearchController::releaseDelegate() {
    NBVTimeOutTools::sharedInstance()->invalidate();
    cancelBatch();
}

void SAContractorsLanSearchController::cancelBatch() {
    // A batch left behind sends nothing more and waits for no one.
    for (const auto& send : _sends) send->invalidate();
    _sends.clear();
    if (_batchTimer) _batchTimer->invalidate();
    _batchTimer = nullptr;
    // A filled _awaiting means that net_toActive put the spinner up, so it must be tested before
    // the set is cleared; otherwise the HUD may belong to someone else and is left alone.
    if (!_awaiting.empty()) STProgressHUD::dismiss();
    _awaiting.clear();
}

void SAContractorsLanSearchController::removeAlert() {
    if (alertView) alertView->removeFromSuperview();
    alertView = nullptr;
}

// Starts over from an empty list, both at load and after a batch with failures. isFinishActive has
// to be false and the batch cancelled, or showSearchResult would refuse the new replies.
void SAContractorsLanSearchController::net_beginToSearch() {
    isFinishActive = false;
    releaseDelegate();
    count = 0;
    deviceArr.clear();
    toActiveArr.clear();
    showWhichView();
    // Follows showWhichView, whose searchNone call on the empty list would otherwise come last on
    // the default view.
    defaultView->changeStatus();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setDeviceSearchDelegate(std::static_pointer_cast<SAContractorsLanSearchController>(shared_from_this()));
    sdk->deviceNoIpPortSearchTimeout(kSearchMilliseconds);
    layoutBar(false);
}

void SAContractorsLanSearchController::deviceSearchCallBackData(const PlistValue& data) {
    if (!data.isDictionary() || !data["method"].isString()) return;
    const std::string method = data["method"].stringValue();
    auto weak = NSWeak(this);
    if (method == "search_device") {
        // The records are read into new models here, on the SDK's thread; only the main queue installs them.
        auto found = std::make_shared<std::vector<SALanAddDeviceModel::Ptr>>(listedDevices(data));
        dispatch_async(dispatch_get_main_queue(), [weak, found] {
            if (auto page = weak.lock()) page->showSearchResult(std::move(*found));
        });
    } else if (method == "activate_device_resp") {
        dispatch_async(dispatch_get_main_queue(), [weak, data] {
            if (auto page = weak.lock()) page->manageActiveDevice(data);
        });
    }
}

std::vector<SALanAddDeviceModel::Ptr> SAContractorsLanSearchController::listedDevices(const PlistValue& reply) {
    std::vector<SALanAddDeviceModel::Ptr> listed;
    const PlistValue& devices = reply["devices"];
    if (!devices.isArray()) return listed;
    std::set<std::string> seen;
    for (const PlistValue& record : devices.arrayValue()) {
        // The serial is looked at first: a record the filter drops is not mapped.
        const PlistValue& serial = record["sn"];
        if (!serial.isString() || !canAddToList(serial.stringValue())) continue;
        auto model = SALanAddDeviceModel::modelWithRecord(record);
        // Status 2 is a device still to be activated; manageActiveDevice turns it to 1. The serial
        // is noted as seen only after the other tests, so for A with status 1, A with 2 and A with
        // 2 again the second record is listed and the third dropped.
        if (!model || model->active_status != 2 || !seen.insert(model->sn).second) continue;
        listed.push_back(std::move(model));
    }
    return listed;
}

void SAContractorsLanSearchController::manageSearchDevice(const PlistValue& reply) { showSearchResult(listedDevices(reply)); }

// Each accepted reply replaces the whole list, so a device it lacks disappears, chosen or not.
// With A chosen, a reply of A and B gives the old A model with its new address plus B, and A stays
// chosen; a reply of B alone empties the choice and disables the button.
void SAContractorsLanSearchController::showSearchResult(std::vector<SALanAddDeviceModel::Ptr> listed) {
    // The list is what a batch works on: a search still answering while one is sent or shown changes nothing.
    if (!_awaiting.empty() || !_sends.empty() || isFinishActive) return;
    std::set<SALanAddDeviceModel::Ptr> chosen;
    for (auto& model : listed) {
        // A device chosen before this reply stays chosen.
        const auto before = std::find_if(toActiveArr.begin(), toActiveArr.end(),
                                         [&](const SALanAddDeviceModel::Ptr& held) { return held->sn == model->sn; });
        if (before == toActiveArr.end()) continue;
        (*before)->ip = model->ip;
        // toActiveArr compares pointers, not serials: a fresh model for the same device would not
        // count as chosen.
        model = *before;
        chosen.insert(model);
    }
    deviceArr = std::move(listed);
    toActiveArr = std::move(chosen);
    activeBtn->setEnabled(!toActiveArr.empty());
    showWhichView();
}

void SAContractorsLanSearchController::showWhichView() {
    if (!NSThread::isMainThread()) {
        auto weak = NSWeak(this);
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->showWhichView();
        });
        return;
    }
    tableView->reloadData();
    const bool listed = !deviceArr.empty();
    tableView->setHidden(!listed);
    reSearchView->setHidden(!listed);
    defaultView->setHidden(listed);
    if (!listed) defaultView->searchNone();
}

UITableViewCell::Ptr SAContractorsLanSearchController::cellForRowAtIndexPath(UITableView& table,
                                                                              const NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SAContractorsActiveCell>(
        table.dequeueReusableCellWithIdentifier(SAContractorsActiveCell::reuseIdentifier, indexPath));
    auto weak = NSWeak(this);
    cell->setLanAddCellHandler([weak](const SALanAddDeviceModel::Ptr& model, bool isFail) {
        if (auto page = weak.lock()) page->cellDidClicked(model, isFail);
    });
    const size_t row = size_t(indexPath.row);
    cell->setRow(indexPath.row);
    // net_toActive shortens deviceArr without a reload, so the table may still ask for a row past
    // its end; such a row gets null and empty texts.
    cell->loadData(row < deviceArr.size() ? deviceArr[row] : nullptr, isFinishActive, row + 1 == deviceArr.size());
    return cell;
}

void SAContractorsLanSearchController::updateHeader(SALanAddSectionHeaderView& header) {
    header.titleLabel->setText(NSLocalizedString("device_activation", ""));
    if (!isFinishActive) {
        header.setIsFromMutiActive(true);
        header.loadAllCount(NSInteger(deviceArr.size()), NSInteger(toActiveArr.size()));
        return;
    }
    header.setIsFromMutiActive(false);
    const auto failed = std::count_if(deviceArr.begin(), deviceArr.end(),
                                      [](const SALanAddDeviceModel::Ptr& model) { return model->active_status == 2; });
    // Successes come first, failures second: five devices with two still at status 2 give 3 and 2.
    header.totalCountLabel->setText(NSString::stringWithFormat(NSLocalizedString("finish_active", ""),
                                                               int(deviceArr.size() - size_t(failed)), int(failed)));
}

UIView::Ptr SAContractorsLanSearchController::viewForHeaderInSection(UITableView& table, NSInteger) {
    auto header = std::static_pointer_cast<SALanAddSectionHeaderView>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(SALanAddSectionHeaderView::reuseIdentifier));
    if (!header) return nullptr;
    auto weak = NSWeak(this);
    header->setHandler([weak](bool selected) {
        if (auto page = weak.lock()) page->selectAll(selected);
    });
    updateHeader(*header);
    headerView = header;
    return header;
}

UIView::Ptr SAContractorsLanSearchController::viewForFooterInSection(UITableView&, NSInteger) {
    return UIView::viewWithFrame(CGRectZero);
}

void SAContractorsLanSearchController::scrollViewDidScroll(UIScrollView& scrollView) {
    titleLabel->setHidden(scrollView.contentOffset().y < kTitleShowsFrom);
}

// Changes the flag in each model and the set together; the rows draw from the flag, while the
// batch and the counts use the set, so the two must agree.
void SAContractorsLanSearchController::selectAll(bool selected) {
    if (isFinishActive) return;
    for (const auto& model : deviceArr) {
        model->isSelected = selected;
        if (selected) toActiveArr.insert(model);
        else toActiveArr.erase(model);
    }
    activeBtn->setEnabled(!toActiveArr.empty());
    tableView->reloadData();
}

void SAContractorsLanSearchController::cellDidClicked(const SALanAddDeviceModel::Ptr& model, bool isFail) {
    if (!model) return;
    if (isFail) {
        removeAlert();
        alertView = SAAlertView::showWithTitle(NSLocalizedString("activation_fail_to_re", ""), "",
                                               {NSLocalizedString("sure", "")}, nullptr);
        return;
    }
    if (isFinishActive) return;
    if (model->isSelected) toActiveArr.insert(model);
    else toActiveArr.erase(model);
    if (headerView) updateHeader(*headerView);
    activeBtn->setEnabled(!toActiveArr.empty());
}

// One button, three jobs: before a batch it asks for the password, after a batch without failures
// it goes back to the root page, and after one with failures it searches again. Whether the tip is
// hidden, as layoutBar left it in endBatch, tells the last two apart.
void SAContractorsLanSearchController::toActiveAlert() {
    if (isFinishActive) {
        if (failBgView->isHidden()) {
            if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
            return;
        }
        activeBtn->setEnabled(false);
        net_beginToSearch();
        return;
    }
    // One batch at a time.
    if (toActiveArr.empty() || !_awaiting.empty() || !_sends.empty()) return;
    removeAlert();
    auto weak = NSWeak(this);
    alertView = SAAlertView::showWithTitleM(
        NSLocalizedString("device_activation", ""), "", "admin", NSLocalizedString("write_device_pwd_please", ""),
        kPasswordLength, {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")}, UIColor::whiteColor(), true,
        nullptr, [weak](NSInteger index, const SAAlertView::Text&, const SAAlertView::Text& password) {
            auto page = weak.lock();
            if (!page) return;
            if (index == 0) {
                page->alertView = nullptr;
                return;
            }
            page->net_toActive(password.value_or(""));
        });
    // The alert must outlast a tap on the second button: net_toActive removes it only once the
    // password has passed the rule.
    alertView->setNotAutoHidden(true);
    if (auto input = alertView->inputTextField()) input->setAccessibilityIdentifier("lanActivePassword");
}

void SAContractorsLanSearchController::net_toActive(const std::string& password) {
    if (!devicePwdIsStrong(password)) {
        STProgressHUD::saas_showWithStatus(NSLocalizedString("device_pwd_rule", ""));
        return;
    }
    removeAlert();
    std::vector<SALanAddDeviceModel::Ptr> chosen;
    // Walking deviceArr keeps the order on screen, whereas the set is ordered by pointer.
    for (const auto& model : deviceArr)
        if (toActiveArr.count(model)) chosen.push_back(model);
    deviceArr = std::move(chosen);
    _awaiting.clear();
    for (const auto& model : deviceArr) _awaiting.insert(model->sn);
    count = NSInteger(_awaiting.size());
    // A search reply may have emptied the choice while the password alert was open; then nothing
    // is sent and no spinner appears.
    if (deviceArr.empty()) return;
    STProgressHUD::show();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setDeviceSearchDelegate(std::static_pointer_cast<SAContractorsLanSearchController>(shared_from_this()));
    auto weak = NSWeak(this);
    // Requests go out kSendInterval apart: the first at delay 0, the third after two intervals.
    // Only the last one starts the batch timeout, so the devices get the full kBatchTimeout after
    // the final request however long the batch is.
    for (size_t index = 0; index < deviceArr.size(); ++index) {
        const bool last = index + 1 == deviceArr.size();
        NSDictionary request{{"device_id", deviceArr[index]->sn},
                             {"method", "activate_device_req"},
                             {"name", "admin"},
                             {"passwd", password}};
        // The block must find its own timer in _sends, yet the timer exists only after the block.
        // The shared slot is filled below, before the run loop can fire it, and holds the timer
        // weakly so that the two do not keep each other alive.
        auto send = std::make_shared<std::weak_ptr<NSTimer>>();
        auto timer = NSTimer::scheduledTimerWithTimeInterval(
            kSendInterval * double(index), false, [weak, request, last, send](NSTimer&) {
                auto page = weak.lock();
                if (!page) return;
                // Removed before sending, so _sends holds only requests still to go; a leftover
                // would block toActiveAlert and later search results.
                std::erase_if(page->_sends, [&](const std::shared_ptr<NSTimer>& held) { return held == send->lock(); });
                QZSPlayerSDK::shareInstanceSDK()->activeDeviceInfoDic(request);
                if (!last || page->_awaiting.empty()) return;
                page->_batchTimer = NSTimer::scheduledTimerWithTimeInterval(kBatchTimeout, false, [weak](NSTimer&) {
                    if (auto held = weak.lock()) held->batchTimedOut();
                });
            });
        *send = timer;
        _sends.push_back(timer);
    }
}

// Takes one device's answer. For a batch of A, B and C: A with code 0 becomes status 1 and count
// falls to 2, B with another code keeps status 2 and count falls to 1, a second answer from A is
// ignored, and C's answer ends the batch.
void SAContractorsLanSearchController::manageActiveDevice(const PlistValue& reply) {
    if (!reply.isDictionary() || !reply["device_id"].isString() || !reply["errorcode"].isNumber()) return;
    const std::string serial = reply["device_id"].stringValue();
    // Only the first answer of a device of this batch counts: repeats, strangers and stragglers do not.
    if (_awaiting.erase(serial) == 0) return;
    count = NSInteger(_awaiting.size());
    if (reply["errorcode"].longLongValue() == 0) {
        const auto row = std::find_if(deviceArr.begin(), deviceArr.end(),
                                      [&](const SALanAddDeviceModel::Ptr& model) { return model->sn == serial; });
        if (row != deviceArr.end()) (*row)->active_status = 1;
    }
    if (count == 0) endBatch();
}

// Emptying _awaiting here also makes later answers count for nothing, so the results on screen no
// longer change.
void SAContractorsLanSearchController::batchTimedOut() {
    _batchTimer = nullptr;
    // The devices still silent stay unactivated and show as failed.
    _awaiting.clear();
    count = 0;
    endBatch();
}

// Common end for the last answer and the timeout. isFinishActive must be set before the reload,
// because cells and header read it to choose between selection and result.
void SAContractorsLanSearchController::endBatch() {
    if (_batchTimer) _batchTimer->invalidate();
    _batchTimer = nullptr;
    STProgressHUD::dismiss();
    isFinishActive = true;
    tableView->reloadData();
    const bool failed = std::any_of(deviceArr.begin(), deviceArr.end(),
                                    [](const SALanAddDeviceModel::Ptr& model) { return model->active_status == 2; });
    activeBtn->setTitle(NSLocalizedString(failed ? "search_again" : "finish", ""), UIControlStateNormal);
    // Shows or hides the tip, which toActiveAlert reads at the next tap, so the title above and
    // this call must use the same failed value.
    layoutBar(failed);
}
