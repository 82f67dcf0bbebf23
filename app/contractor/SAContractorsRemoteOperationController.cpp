/*
 * Fetches a list of devices, shows it as table sections and leads from a row to its preview, or
 * from the bottom button to the code page. The first load and the reload after the code page both
 * go through the pull-down header, whose block calls nes_getList; pMethodRefreshView then reloads
 * the table and ends the spinner, on success and failure alike. The table callbacks take their
 * answers from _dataArr. A section header holds the same model object as _dataArr, so opening or
 * closing a section is a change to that model followed by a reload.
 */
#include "contractor/SAContractorsRemoteOperationController.h"

#include <algorithm>
#include <optional>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "MJExtension/MJExtension.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "contractor/SAContractorVideoPreviewController.h"
#include "contractor/SAContractorsRemoteOperationCell.h"
#include "contractor/SAContractorsRemoteOperationHeaderView.h"
#include "contractor/SARemoteIdentifierCodeViewController.h"
#include "contractor/SARemoteOperationPageParts.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

// Nearly zero height for headers and footers that have nothing to show.
constexpr CGFloat kThin = 0.01;

UIView::Ptr whiteView() {
    auto view = NSNew<UIView>();
    view->setBackgroundColor(UIColor::whiteColor());
    return view;
}

// What a list reply brings: the new list, or nothing when the previous one stays (refused or unreadable).
std::optional<SAContractorsRemoteOperationModel::List> listOfReply(const PlistValue& reply) {
    const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
    // Any code but 1000 counts as a refusal. Returning nullopt rather than an empty list matters:
    // the caller would install an empty list and wipe the devices on screen.
    if (!answer || answer->code() != 1000) return std::nullopt;
    const PlistValue& data = answer->data();
    // A "deviceList" that is there but no list is a broken reply, not an empty one.
    if (data.isDictionary() && !data["deviceList"].isNull() && !data["deviceList"].isArray() &&
        !MJExtensionDetail::keyValuesFromJSON(data["deviceList"]).isArray())
        return std::nullopt;
    // A missing or null deviceList passes the check above and is left to devicesOfData, as is one
    // in text form that keyValuesFromJSON can turn into an array.
    return SAContractorsRemoteOperationModel::devicesOfData(data);
}

}  // namespace

SAContractorsRemoteOperationController::~SAContractorsRemoteOperationController() = default;

void SAContractorsRemoteOperationController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("remote_operation", ""));
    setupViews();
    // Starting the spinner is what triggers the first nes_getList. It has to follow setupViews,
    // since header() returns null until the table exists.
    if (auto header = this->header()) header->beginRefreshing();
}

void SAContractorsRemoteOperationController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // A layout pass may come before setupViews has made the views that layoutViews dereferences.
    if (tableView) layoutViews();
}

CGFloat SAContractorsRemoteOperationController::bottomBarHeight() { return SARemoteOperationPageParts::bottomBarHeight(); }

void SAContractorsRemoteOperationController::setupViews() {
    auto self = this->self<SAContractorsRemoteOperationController>();
    // The button and the refresh header are kept by views this page owns, so their blocks hold the
    // page weakly; a strong capture would form a cycle and the page would never be destroyed.
    std::weak_ptr<SAContractorsRemoteOperationController> weak = self;
    view()->setBackgroundColor(UIColor::whiteColor());

    tableView = SARemoteOperationPageParts::makeTable(view()->bounds(), lvAdaptedWidth(66));
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    tableView->registerClass<SAContractorsRemoteOperationCell>(SAContractorsRemoteOperationCell::kReuseIdentifier);
    tableView->registerHeaderFooterClass<SAContractorsRemoteOperationHeaderView>(
        SAContractorsRemoteOperationHeaderView::kReuseIdentifier);
    tableView->setAccessibilityIdentifier("remoteList");
    view()->addSubview(tableView);

    tableView->setTableHeaderView(SARemoteOperationPageParts::tipsHeader(NSLocalizedString("waitting_to_operation", "")));

    reSearchView = whiteView();
    view()->addSubview(reSearchView);
    sureButton = SARemoteOperationPageParts::barButton(NSLocalizedString("accept_operation_and_maintenance", ""));
    sureButton->setEnabled(true);
    sureButton->setAccessibilityIdentifier("remoteAccept");
    sureButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->nes_creat();
    }, UIControlEventTouchUpInside, "nes_creat");
    reSearchView->addSubview(sureButton);

    _emptyState = EmptyStateView::emptyViewWithImage(
        "no_remote_operation_icon", NSLocalizedString("no_remote_operation_and_maintenance_equipment", ""), "");
    _emptyState->attachTo(tableView);
    _emptyState->setHidden(true);

    MJRefresh::setMj_header(*tableView, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->nes_getList();
    }));
    layoutViews();
}

void SAContractorsRemoteOperationController::layoutViews() {
    SARemoteOperationPageParts::layout(view()->bounds(), *tableView, *reSearchView, *sureButton);
}

MJRefreshHeader::Ptr SAContractorsRemoteOperationController::header() const {
    return tableView ? MJRefresh::mj_header(*tableView) : nullptr;
}

void SAContractorsRemoteOperationController::nes_getList() {
    auto weak = NSWeak<SAContractorsRemoteOperationController>(this);
    // Numbers rise in the order the requests start, not the order they finish. If request 2 is
    // installed first, _installedNumber is 2 and a late request 1 fails the test 1 > 2, so its
    // list is dropped.
    const uint64_t number = ++_requestNumber;
    SAMineModuleRequest::getSupportRemoteListForContractorsWithParam(
        NSDictionary{},
        [weak, number](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Hundreds of devices read off the main thread; the table sees the new list only on it.
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, reply, number] {
                auto list = listOfReply(reply);
                // The block is mutable because a captured list is const otherwise, and the move
                // into installList would turn into a copy.
                dispatch_async(dispatch_get_main_queue(), [weak, number, list = std::move(list)]() mutable {
                    auto page = weak.lock();
                    if (!page) return;
                    // Two pulls read on the global queue may finish in either order: an older list never
                    // replaces a newer one.
                    if (list && number > page->_installedNumber) {
                        page->_installedNumber = number;
                        page->installList(std::move(*list));
                    }
                    // Counted for a refused or outdated reply too, and the refresh below runs in
                    // those cases as well: without it the spinner would go on turning.
                    ++page->_loadCount;
                    page->pMethodRefreshView();
                });
            });
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // A failed request leaves _dataArr and _installedNumber alone, so an earlier request
            // still on its way may yet install its list.
            auto page = weak.lock();
            if (!page) return;
            ++page->_loadCount;
            page->pMethodRefreshView();
        });
}

void SAContractorsRemoteOperationController::installList(SAContractorsRemoteOperationModel::List list) {
    // Replaces the models as a whole, so the open or closed state of the old ones goes with them.
    // The table must be reloaded afterwards, which the caller does through pMethodRefreshView.
    _dataArr = std::move(list);
}

void SAContractorsRemoteOperationController::pMethodRefreshView() {
    tableView->reloadData();
    if (auto header = this->header()) header->endRefreshing();
    // Counts devices, not visible rows: three closed NVRs give 3 here although the table shows no
    // row.
    _emptyState->updateForItemCount(NSInteger(_dataArr.size()));
}

void SAContractorsRemoteOperationController::nes_creat() {
    auto code = NSNew<SARemoteIdentifierCodeViewController>();
    code->isReceiveRemote = true;
    auto weak = NSWeak<SAContractorsRemoteOperationController>(this);
    // Reloads through the header rather than calling nes_getList directly, so the spinner shows
    // while the new list is fetched. The weak capture lets this page go away while the code page
    // is still alive.
    code->refreshBlock = [weak] {
        auto page = weak.lock();
        if (!page) return;
        if (auto header = page->header()) header->beginRefreshing();
    };
    if (auto navigation = navigationController()) navigation->pushViewController(code, true);
}

SAChannelModel::Ptr SAContractorsRemoteOperationController::channelModelOf(const SAContractorsRemoteOperationModel& row) {
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = row.deviceSn;
    // The remote channel is read from channelId's integer value.
    channel->channelId = row.channelId.empty() ? "0" : row.channelId;
    channel->deviceName = row.deviceName;
    channel->channelName = row.channelName;
    channel->accessProtocol = row.accessProtocol;
    channel->setDeviceUser(row.deviceUser);
    channel->devicePwd = row.devicePwd;
    channel->channelAbility.assign(row.channelAbility.begin(), row.channelAbility.end());
    channel->isBelongtoNVR = row.isNVR;
    return channel;
}

void SAContractorsRemoteOperationController::openPreview(const SAContractorsRemoteOperationModel::Ptr& row) {
    // A blank row (a camera listed without a channel) has nothing to preview.
    if (!row) return;
    // Checked before the preview is built, as without a navigation controller there is nowhere to
    // push it.
    auto navigation = navigationController();
    if (!navigation) return;
    auto preview = NSNew<SAContractorVideoPreviewController>();
    preview->deviceChannelModel = channelModelOf(*row);
    navigation->pushViewController(preview, true);
}

SAContractorsRemoteOperationModel::Ptr SAContractorsRemoteOperationController::deviceAt(NSInteger section) const {
    // Out-of-range sections give null, which the callers below turn into no rows, a thin header or
    // a blank cell instead of reading past the list.
    if (section < 0 || size_t(section) >= _dataArr.size()) return nullptr;
    return _dataArr[size_t(section)];
}

NSInteger SAContractorsRemoteOperationController::numberOfSectionsInTableView(UITableView&) {
    return NSInteger(_dataArr.size());
}

NSInteger SAContractorsRemoteOperationController::numberOfRowsInSection(UITableView&, NSInteger section) {
    auto device = deviceAt(section);
    if (!device) return 0;
    // A camera keeps its one row even when its channelList is empty; that row is then blank. An
    // NVR with 4 channels has 4 rows while open and 0 while closed.
    if (!device->isNVR) return 1;
    return device->isOpen ? NSInteger(device->channelList.size()) : 0;
}

UITableViewCell::Ptr SAContractorsRemoteOperationController::cellForRowAtIndexPath(UITableView& table,
                                                                                    const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAContractorsRemoteOperationCell>(
        table.dequeueReusableCellWithIdentifier(SAContractorsRemoteOperationCell::kReuseIdentifier, indexPath));
    if (!cell) return cell;
    auto device = deviceAt(indexPath.section);
    // Stays null when the device has no channel at this row, such as a camera with an empty
    // channelList: row 0 is not below size 0.
    SAContractorsRemoteOperationModel::Ptr channel;
    if (device && indexPath.row >= 0 && size_t(indexPath.row) < device->channelList.size())
        channel = device->channelList[size_t(indexPath.row)];
    cell->loadData(channel);
    // Set on each fill and in both directions, because a reused cell may still carry the hidden
    // state of a blank row.
    cell->selectedButton->setHidden(!channel);
    // Section 2 gives "remoteDebug2" for a camera, and "remoteDebug2-1" for row 1 of an NVR, whose
    // rows would otherwise share one identifier.
    std::string identifier = "remoteDebug" + std::to_string(indexPath.section);
    if (device && device->isNVR) identifier += "-" + std::to_string(indexPath.row);
    cell->selectedButton->setAccessibilityIdentifier(identifier);
    auto weak = NSWeak<SAContractorsRemoteOperationController>(this);
    // The row arrives from the cell's own model rather than from the index path, so a tap opens
    // what the cell shows even if the list has been replaced since.
    cell->handler = [weak](const SAContractorsRemoteOperationModel::Ptr& row) {
        if (auto page = weak.lock()) page->openPreview(row);
    };
    return cell;
}

CGFloat SAContractorsRemoteOperationController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return lvAdaptedWidth(66);
}

CGFloat SAContractorsRemoteOperationController::heightForHeaderInSection(UITableView&, NSInteger section) {
    auto device = deviceAt(section);
    // The 50-point header needs both an NVR and at least one channel; an NVR without channels
    // shrinks to kThin, as a camera does.
    return device && device->isNVR && !device->channelList.empty() ? 50 : kThin;
}

UIView::Ptr SAContractorsRemoteOperationController::viewForHeaderInSection(UITableView& table, NSInteger section) {
    auto device = deviceAt(section);
    // An NVR without channels still goes on to the real header view below; it is
    // heightForHeaderInSection that keeps it from showing.
    if (!device || !device->isNVR) return whiteView();
    auto header = std::dynamic_pointer_cast<SAContractorsRemoteOperationHeaderView>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(SAContractorsRemoteOperationHeaderView::kReuseIdentifier));
    if (!header) return whiteView();
    header->loadData(device);
    header->setAccessibilityIdentifier("remoteHeader" + std::to_string(section));
    auto weak = NSWeak<SAContractorsRemoteOperationController>(this);
    // By the time this runs the header has already flipped isOpen on the shared model, so the
    // reload makes numberOfRowsInSection answer with the new state.
    header->openHandler = [weak](const SAContractorsRemoteOperationModel::Ptr&) {
        auto page = weak.lock();
        if (!page) return;
        page->tableView->reloadData();
        // Closing the last open NVR can leave the table without rows, yet there are still devices,
        // so the empty view must stay hidden.
        if (!page->_dataArr.empty()) page->_emptyState->setHidden(true);
    };
    return header;
}

CGFloat SAContractorsRemoteOperationController::heightForFooterInSection(UITableView&, NSInteger) { return kThin; }

UIView::Ptr SAContractorsRemoteOperationController::viewForFooterInSection(UITableView&, NSInteger) { return whiteView(); }
