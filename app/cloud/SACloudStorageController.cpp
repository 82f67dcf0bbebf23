/*
 * Fetches a channel's cloud packages and recording state and feeds them to a two-row table.
 * Replies land in _dataSource (waiting), _dataSource1 (in effect) and _islocked, and a reload has
 * cellForRowAtIndexPath hand them to the box cell. Taps come back through that cell's blocks as a
 * row index and go through confirmPackage and sendPackage, whose successful reply runs loadData
 * again. _hasLeft, _spinnerUp and _spinnerToken decide whether a reply may touch the shared HUD.
 * Callbacks hold the page weakly, so one that fires after the page is gone does nothing.
 */
#include "cloud/SACloudStorageController.h"
#include "cloud/SACloudUnits.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAOrientationTools.h"
#include "cloud/SACloudStorageBuyController.h"
#include "cloud/SACloudStorageServiceBoxCell.h"
#include "cloud/SACloudStorageServiceShowCell.h"
#include "cloud/SACloudStorageSettingController.h"
#include "home/SADeviceBaseModel.h"
#include "home/scene/SASceneReply.h"
#include "network/SANotificationNames.h"
#include "network/requests/SACloudStorageRequest.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

// The envelope code that counts as success; any other code, or a reply without an envelope, is
// shown as a refusal.
constexpr int64_t kCloudPageSuccess = 1000;
const char* const kCloudPageBoxCell = "SACloudStorageServiceBoxCell";
const char* const kCloudPageShowCell = "SACloudStorageServiceShowCell";

}  // namespace

// The observer exists only once viewDidLoad has run. The centre keeps a block observer registered
// until it is removed by this token.
SACloudStorageController::~SACloudStorageController() {
    if (_buySuccessObserver) NSNotificationCenter::defaultCenter()->removeObserver(_buySuccessObserver);
}

// ---- Appearance ----

void SACloudStorageController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("cloud_title", ""));
    // After this one request, _islocked changes only through the block that rightItemAction gives
    // the settings page.
    getCloudLockState();
    setupNavigationBar();
    setupView();
    auto weak = NSWeak<SACloudStorageController>(this);
    // The main queue keeps loadData on the thread that owns the views. A purchase announced while
    // another page covers this one still refreshes the lists, but a refusal then stays silent
    // because _hasLeft is set.
    _buySuccessObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationCloudStorageBuySuccess, nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->loadData();
        });
}

void SACloudStorageController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Cleared before loadData so the page owns the HUD again: while the flag is set, hideSpinner
    // and showText return without acting.
    _hasLeft = false;
    setDeviceOrientation(1);
    loadData();
}

void SACloudStorageController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // A spinner of this page must not stay over the next one; nothing of this page touches the HUD after this.
    hideSpinner(0);
    // Set last, because hideSpinner does nothing once this is true; the other order would leave
    // the spinner up.
    _hasLeft = true;
}

void SACloudStorageController::setupNavigationBar() {
    auto weak = NSWeak<SACloudStorageController>(this);
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithImage(UIImage::imageNamed("cloud_s_setting_icon"), UIBarButtonItemStylePlain, nullptr,
                        [weak](UIBarButtonItem&) {
                            if (auto page = weak.lock()) page->rightItemAction();
                        });
    navigationItem()->setRightBarButtonItem(item);
}

void SACloudStorageController::setupView() {
    view()->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(tableview());
    _bottomView = NSAlloc<UIView>();
    _bottomView->initWithFrame(CGRectZero);
    _bottomView->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    _bottomView->addSubview(submitBtn());
    view()->addSubview(_bottomView);
}

// Stacks the table above the button bar and keeps both clear of the bottom safe margin. With
// height 800, margin 34 and a bar of 92, the table is 674 high and the bar starts at 674.
void SACloudStorageController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    const CGFloat safe = lvTabbarSafeBottomMargin();
    const CGFloat height = view()->bounds().size.height;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat bar = lvAdaptedWidth(92);
    const CGSize button = CGSizeMake(lvAdaptedWidth(329), lvAdaptedWidth(44));
    tableview()->setFrame(CGRectMake(0, 0, lvScreenWidth(), height - safe - bar));
    if (_bottomView) {
        _bottomView->setFrame(CGRectMake(0, height - safe - bar, width, bar));
        submitBtn()->setFrame(
            CGRectMake((width - button.width) / 2, (bar - button.height) / 2, button.width, button.height));
    }
}

// Built on the first call and cached, so setup and later layout passes get the same table. It uses
// shared_from_this, so the page must already be owned by a shared_ptr and a constructor cannot
// call it.
UITableView::Ptr SACloudStorageController::tableview() {
    if (_tableview) return _tableview;
    _tableview = NSAlloc<UITableView>();
    _tableview->initWithFrame(CGRectZero, UITableViewStylePlain);
    _tableview->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _tableview->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    auto footer = NSAlloc<UIView>();
    footer->initWithFrame(CGRectZero);
    _tableview->setTableFooterView(footer);
    _tableview->setContentInset(UIEdgeInsetsMake(0, 0, lvTabbarSafeBottomMargin() + lvAdaptedWidth(30), 0));
    // Dequeuing with an index path needs a registered identifier, so both classes are registered
    // before the table gets its data source.
    _tableview->registerClass<SACloudStorageServiceBoxCell>(kCloudPageBoxCell);
    _tableview->registerClass<SACloudStorageServiceShowCell>(kCloudPageShowCell);
    auto self = std::static_pointer_cast<SACloudStorageController>(shared_from_this());
    _tableview->setDataSource(self);
    _tableview->setDelegate(self);
    return _tableview;
}

UIButton::Ptr SACloudStorageController::submitBtn() {
    if (_submitBtn) return _submitBtn;
    _submitBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _submitBtn->setAccessibilityIdentifier("submitAction");
    // Half of the 44 height, which rounds the ends fully; clipping makes the background image
    // follow that shape.
    _submitBtn->layer()->setCornerRadius(lvAdaptedWidth(22));
    _submitBtn->setClipsToBounds(true);
    const SACommonTools::Colors gold = {UIColor::colorWithRed(244 / 255.0, 221 / 255.0, 179 / 255.0, 1),
                                        UIColor::colorWithRed(234 / 255.0, 186 / 255.0, 110 / 255.0, 1)};
    // Keep this equal to the button size in viewWillLayoutSubviews, or the gradient image is
    // scaled to fit.
    const CGRect size = CGRectMake(0, 0, lvAdaptedWidth(329), lvAdaptedWidth(44));
    _submitBtn->setBackgroundImage(SACommonTools::getGridientImageWithColors(gold, size), UIControlStateNormal);
    _submitBtn->setTitle(NSLocalizedString("cloud_open_btn", ""), UIControlStateNormal);
    _submitBtn->setTitleColor(LVColor::lv_colorWithHexString("#3B2905"), UIControlStateNormal);
    auto weak = NSWeak<SACloudStorageController>(this);
    _submitBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->submitAction();
    }, UIControlEventTouchUpInside, "submitAction");
    return _submitBtn;
}

// Only 3 passes true to turnPage; 1 and any other number pass false.
void SACloudStorageController::setDeviceOrientation(int orientation) {
    SAOrientationTools::turnPage(*this, orientation == 3);
}

// ---- HUD ----

int SACloudStorageController::showSpinner() {
    STProgressHUD::show();
    _spinnerUp = true;
    // The first token is 1, which leaves 0 free to mean any spinner of the page. If the status
    // request holds 1 and a package request then raises 2, the reply for 1 no longer matches and
    // leaves the spinner up for 2.
    return ++_spinnerToken;
}

void SACloudStorageController::hideSpinner(int token) {
    if (_hasLeft || !_spinnerUp || (token != 0 && token != _spinnerToken)) return;
    _spinnerUp = false;
    STProgressHUD::dismiss();
}

void SACloudStorageController::showText(const std::string& text, bool error) {
    if (_hasLeft) return;
    // The text takes the spinner's place in the HUD. Without this reset, a request still waiting
    // would cut the text short when its reply calls hideSpinner.
    _spinnerUp = false;
    if (error)
        STProgressHUD::saas_otherShowErrorWithStatus(text);
    else
        STProgressHUD::saas_showWithStatus(text);
}

void SACloudStorageController::showRefusal(const PlistValue& reply) {
    showText(SASceneReply::refusalText(reply), true);
}

void SACloudStorageController::reloadTable() {
    // Tests the field and not tableview(), which would build a table as a side effect.
    if (_tableview) _tableview->reloadData();
}

// ---- Requests ----

NSDictionary SACloudStorageController::channelParame(bool channelAsNumber) const {
    const std::string sn = _channelModel ? _channelModel->deviceSn : std::string();
    const std::string channel = _channelModel ? _channelModel->channelId : std::string();
    // The status request takes the channel as a number, the list and package requests as the
    // stored text. Without a model both keys are still sent, with an empty serial.
    return {{"deviceSn", sn}, {"channelId", channelAsNumber ? cloudChannelNumber(channel) : PlistValue(channel)}};
}

void SACloudStorageController::loadData() {
    // The replies may arrive in either order. Each fills its own list and reloads the table, so
    // the box can briefly show one new list beside an old one.
    getComboListWithType(0);
    getComboListWithType(1);
}

void SACloudStorageController::getComboListWithType(int type) {
    // The lists load without a spinner of their own; one still up (the status request's) goes.
    hideSpinner(0);
    NSDictionary parame = channelParame(false);
    // Goes out as a one-element array: [0] for waiting packages, [1] for those in effect.
    parame["status"] = PlistValue::array({PlistValue(type)});
    auto weak = NSWeak<SACloudStorageController>(this);
    SACloudStorageRequest::getCloudStorageMineListWithParame(
        parame,
        [weak, type](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            auto model = SASceneReply::envelope(reply);
            if (model && model->code() == kCloudPageSuccess) {
                // A successful reply without usable items empties the list, while a refused one
                // takes the other branch and leaves the old list in place.
                List list = SACloudStorageModel::listWithItems(model->data()["items"]);
                (type == 0 ? page->_dataSource : page->_dataSource1) = std::move(list);
            } else {
                page->showRefusal(reply);
            }
            page->reloadTable();
        },
        [](const Task&, const NSError&) {});
}

void SACloudStorageController::getCloudLockState() {
    const int token = showSpinner();
    auto weak = NSWeak<SACloudStorageController>(this);
    SACloudStorageRequest::getCloudStorageStateWithParame(
        channelParame(true),
        [weak, token](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            page->hideSpinner(token);
            auto model = SASceneReply::envelope(reply);
            if (!model || model->code() != kCloudPageSuccess) return page->showRefusal(reply);
            const PlistValue& status = model->data()["status"];
            // Only the text "OPEN" counts as unlocked; an absent, non-text or different status
            // shows the channel as locked.
            page->_islocked = !(status.isString() && status.stringValue() == "OPEN");
            page->reloadTable();
        },
        [weak, token](const Task&, const NSError&) {
            // A failed request leaves _islocked as it was, false on a new page, and shows no text.
            if (auto page = weak.lock()) page->hideSpinner(token);
        });
}

void SACloudStorageController::changeServiceStateWithIndex(NSInteger index) {
    confirmPackage(index, NSLocalizedString("cloud_service_open_tips", ""),
                   NSLocalizedString("cloud_service_open_btn", ""),
                   &SACloudStorageRequest::enableCloudStorageWithParame, "cloud_open_success");
}

void SACloudStorageController::unbindServiceStateWithIndex(NSInteger index) {
    std::string name = _channelModel ? _channelModel->channelName : std::string();
    // Names the device when the channel has no name, the same fallback the box header uses.
    if (name.empty() && _channelModel) name = _channelModel->deviceName;
    confirmPackage(index, NSString::stringWithFormat(NSLocalizedString("cloud_service_unbind_tips", ""), name),
                   NSLocalizedString("cloud_service_unbind_btn", ""),
                   &SACloudStorageRequest::unbindCloudStorageWithParame, "cloud_unbind_success");
}

void SACloudStorageController::confirmPackage(NSInteger index, const std::string& title, const std::string& sureTitle,
                                              PackageAction send, const char* successKey) {
    // A null entry is refused like an index outside the list, because the next step reads its ID.
    if (index < 0 || size_t(index) >= _dataSource.size() || !_dataSource[size_t(index)]) return;
    // The lists may be replaced before the tap (every appearance and purchase brings new ones): the alert
    // stands for the package it was opened on, found again by its id, or for nothing.
    const int64_t packageId = _dataSource[size_t(index)]->ID;
    auto weak = NSWeak<SACloudStorageController>(this);
    // Cancel is first and the sure button second, so 1 below means confirmed; swapping the titles
    // would send the request on cancel. successKey is held as a bare pointer, which works because
    // both callers pass string literals.
    SAAlertView::showWithTitle(title, "", {NSLocalizedString("msg_filter_cancel_btn", ""), sureTitle},
                               [weak, packageId, send, successKey](NSInteger button) {
                                   auto page = weak.lock();
                                   if (button != 1 || !page) return;
                                   const auto& waiting = page->_dataSource;
                                   // If the alert opened on id 7 and a refresh has since brought
                                   // only 8 and 9, listed is false and nothing is sent.
                                   const bool listed = std::any_of(waiting.begin(), waiting.end(), [&](const auto& p) {
                                       return p && p->ID == packageId;
                                   });
                                   if (listed) page->sendPackage(packageId, send, successKey);
                               });
}

void SACloudStorageController::sendPackage(int64_t packageId, PackageAction send, const char* successKey) {
    NSDictionary parame = channelParame(false);
    parame["packageId"] = PlistValue(static_cast<long long>(packageId));
    const int token = showSpinner();
    auto weak = NSWeak<SACloudStorageController>(this);
    send(
        parame,
        [weak, token, successKey](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            page->hideSpinner(token);
            auto model = SASceneReply::envelope(reply);
            if (!model || model->code() != kCloudPageSuccess) return page->showRefusal(reply);
            // Opening or unbinding changes what the service lists, so both lists are fetched again
            // rather than edited here.
            page->loadData();
            page->showText(NSLocalizedString(successKey, ""), false);
        },
        [weak, token](const Task&, const NSError&) {
            // A failed request ends with its spinner gone, no text and the lists untouched.
            if (auto page = weak.lock()) page->hideSpinner(token);
        });
}

// ---- Other pages ----

void SACloudStorageController::submitAction() {
    auto buy = NSNew<SACloudStorageBuyController>();
    // Set before the push, so the buy page has its channel by the time it shows.
    buy->setChannelModel(_channelModel);
    if (auto navigation = navigationController()) navigation->pushViewController(buy, true);
}

void SACloudStorageController::rightItemAction() {
    auto settings = NSNew<SACloudStorageSettingController>();
    settings->setChannelModel(_channelModel);
    auto weak = NSWeak<SACloudStorageController>(this);
    // Carries the switch's new value back, since returning to this page fetches the lists but not
    // the recording state.
    settings->setStorageSettingBlock([weak](bool locked) {
        auto page = weak.lock();
        if (!page) return;
        page->_islocked = locked;
        page->reloadTable();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(settings, true);
}

// ---- Table ----

CGFloat SACloudStorageController::getServiceBoxHeight() {
    const size_t waiting = _dataSource.size();
    // Reads as (waiting <= 2 || _isExpand) ? waiting : 2. It must agree with the box cell's
    // numberOfRowsInSection: the inner table does not scroll, so rows beyond this height could not
    // be reached.
    const size_t rows = waiting <= 2 || _isExpand ? waiting : 2;
    // Five waiting packages give 10 + 227 + 2 * 110 = 457 adapted units collapsed and 787
    // expanded. The fixed 237 holds the inner table's 36 inset, 160 header and 40 footer.
    return lvAdaptedWidth(10) + lvAdaptedWidth(227) + CGFloat(rows) * lvAdaptedWidth(110);
}

CGFloat SACloudStorageController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return indexPath.row == 0 ? getServiceBoxHeight() : lvAdaptedWidth(320);
}

UITableViewCell::Ptr SACloudStorageController::cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) {
    // The second row takes no data from the page, so it is returned as dequeued.
    if (indexPath.row != 0) return tableView.dequeueReusableCellWithIdentifier(kCloudPageShowCell, indexPath);
    auto cell = std::dynamic_pointer_cast<SACloudStorageServiceBoxCell>(
        tableView.dequeueReusableCellWithIdentifier(kCloudPageBoxCell, indexPath));
    if (!cell) return nullptr;
    // Cells are reused, so each value is set again on every pass. The expand flag goes in before
    // the waiting list, because setDisenableSource reloads the inner table, whose row count reads
    // that flag.
    cell->setChannelModel(_channelModel);
    cell->setIsExpand(_isExpand);
    cell->setEnableSource(_dataSource1);
    cell->setDisenableSource(_dataSource);
    cell->setIsLocked(_islocked);
    auto weak = NSWeak<SACloudStorageController>(this);
    // The box lists _dataSource from its start, so its row number is also the index into
    // _dataSource.
    cell->setServiceBoxBlock([weak](NSInteger index, bool enable) {
        auto page = weak.lock();
        if (!page) return;
        if (enable)
            page->changeServiceStateWithIndex(index);
        else
            page->unbindServiceStateWithIndex(index);
    });
    // The button's own state is ignored: _isExpand on the page is what each refill hands to the
    // cell, so that is the value to flip.
    cell->setExpandBlock([weak](bool) {
        auto page = weak.lock();
        if (!page || !page->_tableview) return;
        page->_isExpand = !page->_isExpand;
        // Reloading the row asks for its height again and refills the cell, so the outer height
        // and the inner row count change together.
        page->_tableview->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(0, 0)}, UITableViewRowAnimationNone);
    });
    return cell;
}
