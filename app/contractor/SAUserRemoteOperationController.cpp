/*
 * Lets the owner pick one device and request a remote-operation code for it. The refresh header
 * drives loading: its block calls nes_getList, and each reply or failure ends in
 * pMethodRefreshView, which redraws the table, the bottom bar and the empty state from _dataArr.
 * The selection lives in the models' isSelected flags, which the cells flip and didToggle reduces
 * to one. Confirming runs from creatCodeMehtod through the tip alert to nes_creat and
 * handleApplyReply, which opens the code page or shows an error. Callbacks hold the page weakly,
 * so a late reply does not keep it alive.
 */
#include "contractor/SAUserRemoteOperationController.h"

#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "MJExtension/MJExtension.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertManager.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "contractor/SARemoteIdentifierCodeViewController.h"
#include "contractor/SARemoteOperationPageParts.h"
#include "contractor/SAStartRemoteModel.h"
#include "contractor/SAUserRemoteOperationCell.h"
#include "contractor/SAUserRemoteOperationTipAlert.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"

SAUserRemoteOperationController::~SAUserRemoteOperationController() = default;

void SAUserRemoteOperationController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("remote_operation", ""));
    setupViews();
    // Comes after setupViews, which attaches the header. Starting the header also runs its block,
    // so the first load takes the same path as a pull by the user.
    if (auto header = this->header()) header->beginRefreshing();
}

void SAUserRemoteOperationController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // A layout pass that comes before setupViews has no table yet, and layoutViews dereferences it
    // and the bar.
    if (tableView) layoutViews();
}

CGFloat SAUserRemoteOperationController::bottomBarHeight() { return SARemoteOperationPageParts::bottomBarHeight(); }

void SAUserRemoteOperationController::setupViews() {
    auto self = this->self<SAUserRemoteOperationController>();
    // The button and the refresh header keep their blocks, and the page holds both through its
    // views; a strong page in those blocks would form a cycle.
    std::weak_ptr<SAUserRemoteOperationController> weak = self;
    view()->setBackgroundColor(UIColor::whiteColor());

    tableView = SARemoteOperationPageParts::makeTable(view()->bounds(), lvAdaptedWidth(80));
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    tableView->registerClass<SAUserRemoteOperationCell>(SAUserRemoteOperationCell::kReuseIdentifier);
    tableView->setAccessibilityIdentifier("remoteDeviceList");
    view()->addSubview(tableView);
    tableView->setTableHeaderView(SARemoteOperationPageParts::tipsHeader(NSLocalizedString("support_operation", "")));

    reSearchView = NSNew<UIView>();
    reSearchView->setBackgroundColor(UIColor::whiteColor());
    // Stays hidden until pMethodRefreshView finds at least one device.
    reSearchView->setHidden(true);
    view()->addSubview(reSearchView);
    sureButton = SARemoteOperationPageParts::barButton(NSLocalizedString("initiate_an_application", ""));
    // Enabled by didToggle once a device is marked.
    sureButton->setEnabled(false);
    sureButton->setAccessibilityIdentifier("remoteConfirm");
    sureButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->creatCodeMehtod();
    }, UIControlEventTouchUpInside, "creatCodeMehtod");
    reSearchView->addSubview(sureButton);

    MJRefresh::setMj_header(*tableView, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->nes_getList();
    }));
    layoutViews();
}

void SAUserRemoteOperationController::layoutViews() {
    SARemoteOperationPageParts::layout(view()->bounds(), *tableView, *reSearchView, *sureButton);
}

MJRefreshHeader::Ptr SAUserRemoteOperationController::header() const {
    // Null until setupViews has made the table, so callers test the result.
    return tableView ? MJRefresh::mj_header(*tableView) : nullptr;
}

// Loads the device list. A success reply replaces _dataArr; any other outcome leaves it alone, but
// still goes through pMethodRefreshView, as the header would otherwise go on spinning.
void SAUserRemoteOperationController::nes_getList() {
    auto weak = NSWeak<SAUserRemoteOperationController>(this);
    SAMineModuleRequest::getSupportRemoteListWithParam(
        NSDictionary{},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            // Another code keeps the previous list; a new list starts with nothing selected.
            if (answer && answer->code() == 1000) page->_dataArr = SARemoteOperationModel::devicesOfData(answer->data());
            ++page->_loadCount;
            page->pMethodRefreshView();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            // Counts failures as well as replies, so loadCount tells that a load has finished, not
            // that it succeeded.
            ++page->_loadCount;
            page->pMethodRefreshView();
        });
}

// Brings the views in line with _dataArr. Views may be touched only on the main thread, so a call
// from another thread queues itself there and returns.
void SAUserRemoteOperationController::pMethodRefreshView() {
    if (!NSThread::isMainThread()) {
        auto weak = NSWeak<SAUserRemoteOperationController>(this);
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->pMethodRefreshView();
        });
        return;
    }
    if (!tableView) return;
    tableView->reloadData();
    if (auto header = this->header()) header->endRefreshing();
    reSearchView->setHidden(_dataArr.empty());
    // Made once, the first time the list is empty, and kept. Later refreshes only pass it the new
    // count, so a list that fills up again is reported to it too.
    if (_dataArr.empty() && !_emptyState) {
        _emptyState = EmptyStateView::emptyViewWithImage(
            "no_remote_operation_icon", NSLocalizedString("no_remote_operation_and_maintenance_equipment", ""), "");
        _emptyState->attachTo(tableView);
    }
    if (_emptyState) _emptyState->updateForItemCount(NSInteger(_dataArr.size()));
}

// Turns the cell's toggle into a single selection. The cell has already flipped the model's flag,
// so the flag is saved, all are cleared, and it is put back. With A marked, a tap on B saves true,
// clears both and marks B; a second tap on B saves false and leaves nothing marked, which disables
// the button.
void SAUserRemoteOperationController::didToggle(const SARemoteOperationModel::Ptr& model) {
    if (!model) return;
    const bool selected = model->isSelected;
    for (const auto& each : _dataArr) each->isSelected = false;
    model->isSelected = selected;
    sureButton->setEnabled(selected);
    // Redraws the other rows too, since the device that lost its mark may be on screen.
    tableView->reloadData();
}

// Returns a list because the request takes one, though didToggle leaves at most one device marked.
std::vector<PlistValue> SAUserRemoteOperationController::requestList() const {
    std::vector<PlistValue> list;
    for (const auto& model : _dataArr)
        if (model->isSelected && !model->deviceId.empty()) list.push_back(PlistValue(NSDictionary{{"deviceId", model->deviceId}}));
    return list;
}

// Shows the tip and sends nothing itself; the request starts only when the alert calls its
// handler.
void SAUserRemoteOperationController::creatCodeMehtod() {
    auto list = requestList();
    // A selected device without an id would ask for a code of nothing.
    if (list.empty()) return;
    auto alert = NSNew<SAUserRemoteOperationTipAlert>();
    // The alert takes over the list as it is now, so it is this list that gets sent, whatever is
    // toggled afterwards. The local list must not be used after the move.
    alert->setDataArr(std::move(list));
    auto weak = NSWeak<SAUserRemoteOperationController>(this);
    alert->handler = [weak](const std::vector<PlistValue>& dataArr) {
        if (auto page = weak.lock()) page->nes_creat(dataArr);
    };
    // Keeps the page visible beneath the alert, whose background is half transparent; a plain
    // full-screen presentation would take the page's view away.
    alert->setModalPresentationStyle(UIModalPresentationOverFullScreen);
    alert->setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    // The tap runs on the main thread, so this queued block waits until the method has returned
    // and the presentation has been asked for.
    dispatch_async(dispatch_get_main_queue(), [] { SAAlertManager::wakeupMainThread(); });
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Presented from the window's root, so the veil covers the navigation bar as well. Without a
    // key window or a root nothing is shown and no request is made.
    if (auto root = window ? window->rootViewController() : nullptr) root->presentViewController(alert, true);
}

void SAUserRemoteOperationController::nes_creat(const std::vector<PlistValue>& list) {
    // Checked here as well because the method is public and can be called without the alert.
    if (list.empty()) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAUserRemoteOperationController>(this);
    // The body has the form {"deviceList": [{"deviceId": id}]}.
    NSDictionary body{{"deviceList", PlistValue(NSArray(list.begin(), list.end()))}};
    SAMineModuleRequest::applyRemoteOperationWithParam(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the page is checked: the progress display is shared, and would stay
            // up if the page had gone in the meantime.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            ++page->_applyCount;
            page->handleApplyReply(reply);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // The client reports transport failures itself.
            STProgressHUD::dismiss();
            if (auto page = weak.lock()) ++page->_applyCount;
        });
}

// Success opens the code page, and other codes show a message and leave the page as it is. A reply
// that is not a dictionary, or cannot be mapped to SABaseModel, ends here without a message.
void SAUserRemoteOperationController::handleApplyReply(const PlistValue& reply) {
    const PlistValue object = MJExtensionDetail::keyValuesFromJSON(reply);
    if (!object.isDictionary()) return;
    const auto answer = mj_objectWithKeyValues<SABaseModel>(object);
    if (!answer) return;
    switch (answer->code()) {
    case 1000: {
        auto code = NSNew<SARemoteIdentifierCodeViewController>();
        code->remoteModel = mj_objectWithKeyValues<SAStartRemoteModel>(answer->data());
        // Data that cannot be mapped still opens the page, with an empty model in place of a null
        // one.
        if (!code->remoteModel) code->remoteModel = NSNew<SAStartRemoteModel>();
        if (auto navigation = navigationController()) navigation->pushViewController(code, true);
        break;
    }
    case 1001: STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("message_code_1001", "")); break;
    case 1004: STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("request_error", "")); break;
    case 3007: STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("message_code_3007", "")); break;
    // Codes without a text of their own show the message the service sent.
    default: STProgressHUD::saas_otherShowErrorWithStatus(answer->msg()); break;
    }
}

NSInteger SAUserRemoteOperationController::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(_dataArr.size());
}

UITableViewCell::Ptr SAUserRemoteOperationController::cellForRowAtIndexPath(UITableView& table,
                                                                               const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAUserRemoteOperationCell>(
        table.dequeueReusableCellWithIdentifier(SAUserRemoteOperationCell::kReuseIdentifier, indexPath));
    if (!cell) return cell;
    SARemoteOperationModel::Ptr model;
    // A row outside the list leaves the model null, which loadData shows as an empty row.
    if (indexPath.row >= 0 && size_t(indexPath.row) < _dataArr.size()) model = _dataArr[size_t(indexPath.row)];
    cell->loadData(model);
    // Set on each use, because a reused cell carries the identifier of its former row.
    cell->selectedButton->setAccessibilityIdentifier("remoteDevice" + std::to_string(indexPath.row));
    auto weak = NSWeak<SAUserRemoteOperationController>(this);
    // Replaces the handler left from earlier use. The page is weak here because it owns the table,
    // which holds the cells and so their handlers.
    cell->handler = [weak](const SARemoteOperationModel::Ptr& row) {
        if (auto page = weak.lock()) page->didToggle(row);
    };
    return cell;
}

// Must agree with the row height given to makeTable in setupViews.
CGFloat SAUserRemoteOperationController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return lvAdaptedWidth(80);
}
