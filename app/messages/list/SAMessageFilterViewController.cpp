/*
 * Runs the filter page from load to submit. viewDidLoad builds the bars and the tree, then asks
 * for the device list and the month's alarm bitmap. The device reply is kept in _dataSource, and
 * both it and the search blocks go through handleDeviceDataWithArray, where buildTree computes a
 * Rebuild on the serial queue and install swaps it in on the main queue, with marks taken from
 * selectIds. Taps then edit the marks and _selectDeviceMuDic directly, keyed by a leaf's index in
 * _allDeviceArray. messageFilterBlock turns that map into the entries handed to the caller.
 */
#include "messages/list/SAMessageFilterViewController.h"

#include <algorithm>
#include <set>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/ToolBox.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMessageRequest.h"

namespace {

CGFloat filterScaled(CGFloat value) { return lvAdaptedWidth(value); }

// Uses the shorter screen side, so the height is the same in both orientations: a 375 by 812
// screen gives 375 * 120 / 750 = 60.
CGFloat rowHeight() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height) * 120 / 750;
}

// Lowercases only the text. The key must already be lowercase, which buildTree does once per
// rebuild, or a capital in it would never match.
bool filterContains(const std::string& text, const std::string& lowerKey) {
    return NSString::lowercaseString(text).find(lowerKey) != std::string::npos;
}

// The filter in force: serials of its entries, and (serial, channel) of those with an integer channel.
struct Chosen {
    // Two sets because the two kinds of leaf are looked up differently: a camera by its serial
    // alone, a recorder's channel by the pair.
    std::set<std::string> serials;
    std::set<std::pair<std::string, long long>> channels;
    explicit Chosen(const NSArray& entries) {
        for (const auto& entry : entries) {
            // Entries that are not dictionaries, or whose serial is not a string, are skipped
            // rather than failing the whole filter.
            if (!entry.isDictionary() || !entry["deviceSn"].isString()) continue;
            const std::string serial = entry["deviceSn"].stringValue();
            serials.insert(serial);
            // An entry without an integer channel can still select a camera, but never a
            // recorder's channel.
            if (entry["channelId"].isInteger()) channels.insert({serial, entry["channelId"].integerValue()});
        }
    }
};

// Makes a new model for one channel row. It carries the recorder's serial, so a selection entry
// made from it names the recorder, while its online state is the channel's own. The device type is
// not copied: the tap handlers recognise a channel by its level in the tree.
SADeviceModel::Ptr channelLeaf(const SADeviceModel& device, const SAChannelModel& channel) {
    auto leaf = NSNew<SADeviceModel>();
    leaf->onlineState = channel.channelState;
    leaf->deviceSn = device.deviceSn;
    leaf->ability = device.ability;
    leaf->channelCnt = device.channelCnt;
    leaf->channelAbility = channel.channelAbility;
    leaf->channelId = channel.channelId;
    leaf->channelName = channel.channelName;
    leaf->channelState = channel.channelState;
    leaf->channelType = channel.channelType;
    leaf->offlineTime = channel.offlineTime;
    leaf->shareType = channel.shareType;
    return leaf;
}

}  // namespace

// Works from its arguments and writes to none of the device models passed in, because it runs off
// the main thread. New marks, counts and child lists for them travel in the Rebuild until install
// applies them.
SAMessageFilterViewController::Rebuild SAMessageFilterViewController::buildTree(
    const std::vector<SADeviceModel::Ptr>& devices, const std::string& searchKey, const NSArray& selectIds) {
    Rebuild built;
    const Chosen chosen(selectIds);
    // No entries means no filter, so every leaf starts selected. The raw list is tested, not the
    // parsed sets: a list holding only malformed entries selects nothing.
    const bool everything = selectIds.empty();
    const bool searching = !LVString::lv_checkEmptyWithString(PlistValue(searchKey));
    const std::string key = NSString::lowercaseString(searchKey);
    for (const auto& device : devices) {
        if (!device) continue;
        if (device->deviceType == "IPC") {
            // The channel of the entry is ignored here, since a camera is a single row.
            const bool selected = everything || chosen.serials.count(device->deviceSn);
            // Taken before the push, so it is the camera's own position in leaves. The selection
            // is keyed by this position, and leafIndex later finds the same number.
            const size_t index = built.leaves.size();
            // Added before the search test, so a leaf's index does not depend on the search text,
            // and hidden cameras still get their mark in install.
            built.leaves.push_back(device);
            built.leafSelected.push_back(selected);
            // Matched by its first channel and by the name its row shows (a camera's channel may carry a
            // name of its own, "Channel 1", while the row reads the camera's); a camera listed without
            // channels by its own serial.
            const std::string& shownName = device->channelName.empty() ? device->deviceName : device->channelName;
            // A camera whose first channel is null matches no search, though it is still shown
            // when there is none.
            const bool matches = !searching || (device->channelList.empty()
                                                    ? filterContains(device->deviceSn, key)
                                                    : device->channelList[0] &&
                                                          (filterContains(shownName, key) ||
                                                           filterContains(device->channelList[0]->channelName, key) ||
                                                           filterContains(device->channelList[0]->deviceSn, key)));
            if (!matches) continue;
            built.shown.push_back(device);
            built.rows.push_back({device, nullptr, 0, false});
            if (selected) built.selection[index] = device;
            continue;
        }
        // allSelected starts true and is and-ed with each channel's mark, so one unselected
        // channel is enough to clear the header's.
        Rebuild::Group group{device, {}, 0, true};
        bool matches = !searching;
        // Where this recorder's channels begin in leaves. After one camera at index 0, a recorder
        // with three channels has first = 1 and its leaves at 1 to 3.
        const size_t first = built.leaves.size();
        for (const auto& channel : device->channelList) {
            if (!channel) continue;
            auto leaf = channelLeaf(*device, *channel);
            // Compares the same remoteChannel value that getAllSelectIds writes, so a submitted
            // entry finds its channel again when the filter is passed back in. An entry for
            // channel 2 leaves the recorder's other channels unselected.
            const bool selected = everything || chosen.channels.count({device->deviceSn, leaf->remoteChannel()});
            group.allSelected = group.allSelected && selected;
            if (channel->channelState == "ONLINE") ++group.onlineCount;
            // One match is enough for the whole recorder: if one of four channel names contains
            // the key, the header and all four channels are shown.
            matches = matches || filterContains(channel->channelName, key) || filterContains(device->deviceName, key) ||
                      filterContains(device->deviceSn, key);
            group.children.push_back(leaf);
            built.leaves.push_back(leaf);
            built.leafSelected.push_back(selected);
        }
        // A recorder without usable channels gets no header, even when nothing is being searched.
        const bool shown = !group.children.empty() && matches;
        if (shown) {
            built.shown.push_back(device);
            built.rows.push_back({device, nullptr, 0, true});
            // Nothing has been added to leaves since this recorder's channels, so running to the
            // end covers exactly them. Their rows must follow the header directly, in the order of
            // its children.
            for (size_t i = first; i < built.leaves.size(); ++i) {
                built.rows.push_back({built.leaves[i], device, 1, false});
                // Only shown leaves enter the selection. A selected leaf hidden by the search
                // keeps its mark in leafSelected but has no entry here.
                if (built.leafSelected[i]) built.selection[i] = built.leaves[i];
            }
        }
        // Kept for hidden recorders too, so install refreshes their children, online count and
        // mark along with the shown ones.
        built.groups.push_back(std::move(group));
    }
    return built;
}

void SAMessageFilterViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // The codes are those the calendar callbacks set and submit returns: 0 for all days, 1 for
    // today, 2 for a picked day.
    _type = int32_t(selectDateIndex);
    _selectDate = selDate;
    _searchKey.clear();
    _deviceSourceArray.clear();
    _selectDeviceMuDic.clear();
    setNavi();
    setUI();
    getDeviceListRequest();
    // For any other index the title shows the given day; without one it is left as the title view
    // made it.
    if (selectDateIndex == 0)
        titleViewBtn()->setTitle(NSLocalizedString("msg_filter_date_all", ""));
    else if (selectDateIndex == 1)
        titleViewBtn()->setTitle(NSLocalizedString("msg_filter_date_today", ""));
    else if (selDate)
        titleViewBtn()->setTitle(LVDate::lv_getDateStringWithDate(*selDate, NSLocalizedString("msg_timeformate_2", "")));
    // With no day chosen, the calendar opens on the current month and that month's marks are
    // requested.
    const NSDate month = selDate.value_or(NSDate::date());
    getDataMaskWithTime(LVDate::lv_getDateStringWithDate(month, "yyyyMM"));
    calendarView()->setCurrentDate(month);
}

// Built on first use, so setNavi and the title updates share one view whichever comes first.
const SAMessageFilterTitleView::Ptr& SAMessageFilterViewController::titleViewBtn() {
    if (!_titleViewBtn) {
        _titleViewBtn = NSAlloc<SAMessageFilterTitleView>();
        _titleViewBtn->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), 44));
        // The page owns the title view and the title view holds this handler; a strong capture
        // would keep both alive for good.
        auto weak = NSWeak(this);
        _titleViewBtn->titleViewBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->selectDateAction();
        }, UIControlEventTouchUpInside, "selectDateAction:");
    }
    return _titleViewBtn;
}

// Starts with an empty frame, because viewDidLayoutSubviews sizes it.
const TreeView::Ptr& SAMessageFilterViewController::deviceTreeView() {
    if (!_deviceTreeView) {
        _deviceTreeView = NSAlloc<TreeView>();
        _deviceTreeView->initWithFrame(CGRectZero);
        _deviceTreeView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
        _deviceTreeView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        _deviceTreeView->registerClass<SARAMsgTableViewCell>(SARAMsgTableViewCell::kIdentifier);
        _deviceTreeView->setRowHeight(rowHeight());
        _deviceTreeView->setAccessibilityIdentifier("filterTree");
        const auto me = self<SAMessageFilterViewController>();
        _deviceTreeView->setDataSource(std::static_pointer_cast<TreeViewDataSource>(me));
        _deviceTreeView->setDelegate(std::static_pointer_cast<TreeViewDelegate>(me));
    }
    return _deviceTreeView;
}

// First reached from viewDidLoad, through setCurrentDate, so the calendar exists before it is
// opened and can take the first bitmap.
const SAMessageCalendarView::Ptr& SAMessageFilterViewController::calendarView() {
    if (!_calendarView) {
        _calendarView = NSNew<SAMessageCalendarView>();
        _calendarView->setDelegate(std::static_pointer_cast<MessageCalenderViewDelegate>(self<SAMessageFilterViewController>()));
    }
    return _calendarView;
}

void SAMessageFilterViewController::setNavi() { navigationItem()->setTitleView(titleViewBtn()); }

void SAMessageFilterViewController::setUI() {
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    auto weak = NSWeak(this);
    _topView = NSAlloc<SAMessageFliterTopView>();
    _topView->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), filterScaled(60)));
    // Rebuilds from the stored device list with an empty key, so going back to the full tree needs
    // no new request.
    _topView->messageFilterTopCancelBlock = [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->_searchKey.clear();
        page->handleDeviceDataWithArray(page->_dataSource);
    };
    _topView->messageFilterTopExchangeBlock = [weak](const std::string& text) {
        auto page = weak.lock();
        if (!page) return;
        page->_searchKey = text;
        page->handleDeviceDataWithArray(page->_dataSource);
    };
    view()->addSubview(_topView);
    view()->addSubview(deviceTreeView());
    _bottomView = NSAlloc<SAMessageFliterBottomView>();
    _bottomView->initWithFrame(CGRectZero);
    _bottomView->messageFilterBlock = [weak](bool submit) {
        if (auto page = weak.lock()) page->messageFilterBlock(submit);
    };
    view()->addSubview(_bottomView);
    // The tree and the bottom bar were created with empty frames; this places them at once. It
    // must come after _bottomView is set, as the layout returns early without it.
    viewDidLayoutSubviews();
}

void SAMessageFilterViewController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // Layout may run before setUI has made the bars. Returning here also avoids creating the tree
    // too early through its accessor.
    if (!_bottomView) return;
    const CGFloat safe = lvTabbarSafeBottomMargin();
    deviceTreeView()->setFrame(CGRectMake(0, filterScaled(60), lvScreenWidth(),
                                          lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - filterScaled(44) -
                                              filterScaled(50) - filterScaled(10) - safe));
    const CGRect bounds = view()->bounds();
    _bottomView->setFrame(
        CGRectMake(0, bounds.size.height - safe - filterScaled(50), bounds.size.width, filterScaled(50)));
}

// Fetches the device list and starts the first rebuild. Both callbacks dismiss the progress
// indicator; a transport failure does nothing more, while a refused reply shows an error text.
void SAMessageFilterViewController::getDeviceListRequest() {
    STProgressHUD::show();
    // A strong capture: the page stays alive until the request's callbacks are released, so the
    // reply can use it without a check.
    auto self = this->self<SAMessageFilterViewController>();
    SAHomeModuleRequest::getDeviceListWithParame(
        {},
        [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                auto devices = mj_objectArrayWithKeyValuesArray<SADeviceModel>(answer->data()["deviceList"]);
                // A successful but empty list leaves _dataSource and the tree as they are.
                if (devices.empty()) return;
                self->_dataSource = std::move(devices);
                self->handleDeviceDataWithArray(self->_dataSource);
                return;
            }
            // -1 stands for a reply that could not be turned into a model. The text for the code
            // comes first, the server's own message only when there is none.
            const int64_t code = answer ? answer->code() : -1;
            std::string text = SAMessageTools::getCodeMessageWithCode(code);
            if (text.empty() && answer) text = answer->msg();
            STProgressHUD::saas_otherShowErrorWithStatus(text);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// Requests the bitmap of days for one month, given as year and month digits, and hands it to the
// calendar. Called at load and on each month change.
void SAMessageFilterViewController::getDataMaskWithTime(const std::string& yearMonth) {
    // Changes the member itself, so later month requests send ALL as well. An empty category is
    // also sent as ALL, but the member stays empty.
    if (alarmCategory == "COVER_ALARM") alarmCategory = "ALL";
    const NSDictionary body{{"alarmCategories", alarmCategory.empty() ? std::string("ALL") : alarmCategory},
                            {"yearMonth", yearMonth}};
    STProgressHUD::show();
    auto self = this->self<SAMessageFilterViewController>();
    SAMessageRequest::getSingleMsgWarnMaskCodeWithParame(
        body,
        [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                // A bitmap that is not text marks nothing.
                const PlistValue bitmap = answer->data()["bitmap"];
                self->_timeBitmap = bitmap.isString() ? bitmap.stringValue() : std::string();
                self->calendarView()->setBitMap(self->_timeBitmap);
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(answer ? answer->msg() : std::string());
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// Starts one rebuild and returns at once. The queue is serial and each result is posted to the
// main queue in turn, so results are installed in the order they were started: after typing "c"
// and then "ca", the tree ends on "ca".
void SAMessageFilterViewController::handleDeviceDataWithArray(const std::vector<SADeviceModel::Ptr>& devices) {
    ++_rebuildsStarted;
    if (!_rebuildQueue) _rebuildQueue = dispatch_queue_create("SAMessageFilterViewController.rebuild", DISPATCH_QUEUE_SERIAL);
    auto weak = NSWeak(this);
    // The device list, key and filter are copied on the calling thread, so later changes to the
    // page's members cannot reach a running build. The models behind the list are shared, not
    // copied.
    dispatch_async(_rebuildQueue, [weak, devices, key = _searchKey, chosen = selectIds] {
        // Held by a shared pointer so that the whole result passes to the main queue without
        // copying its vectors.
        auto built = std::make_shared<Rebuild>(buildTree(devices, key, chosen));
        dispatch_async(dispatch_get_main_queue(), [weak, built] {
            // If the page has gone by now, the result is dropped.
            if (auto page = weak.lock()) page->install(std::move(*built));
        });
    });
}

// Applies a finished build on the main queue. Models are updated before the reload because the
// tree's callbacks read their marks and children, and the vectors are moved out only after the
// loops that need them.
void SAMessageFilterViewController::install(Rebuild built) {
    for (size_t i = 0; i < built.leaves.size(); ++i) built.leaves[i]->isShowSelect = built.leafSelected[i];
    for (auto& group : built.groups) {
        group.device->onlineCount = group.onlineCount;
        // Replaces the channel leaves of the previous rebuild. Cameras stay the same objects
        // across rebuilds, channel leaves do not.
        group.device->children = std::move(group.children);
        group.device->isShowSelect = group.allSelected;
    }
    _deviceSourceArray = std::move(built.shown);
    _allDeviceArray = std::move(built.leaves);
    _selectDeviceMuDic = std::move(built.selection);
    // Every shown device opened whole, as the build laid the rows out.
    _isExpend = true;
    const TreeView::Rows replaced = deviceTreeView()->reloadData(std::move(built.rows));
    // Cleared straight after the reload, so cells made later follow the real expanded state of
    // their row.
    _isExpend = false;
    ++_rebuildsInstalled;
}

// The map is ordered by leaf index, so entries come out in device list order. For a channel the
// serial is its recorder's.
NSArray SAMessageFilterViewController::getAllSelectIds() const {
    NSArray entries;
    for (const auto& [index, leaf] : _selectDeviceMuDic)
        entries.push_back(NSDictionary{{"deviceSn", leaf->deviceSn}, {"channelId", static_cast<long long>(leaf->remoteChannel())}});
    return entries;
}

// Compares pointers, not serials, as the channels of one recorder share a serial. A channel leaf
// from an earlier rebuild is not found.
std::optional<size_t> SAMessageFilterViewController::leafIndex(const SADeviceModel::Ptr& leaf) const {
    const auto found = std::find(_allDeviceArray.begin(), _allDeviceArray.end(), leaf);
    if (found == _allDeviceArray.end()) return std::nullopt;
    return size_t(found - _allDeviceArray.begin());
}

void SAMessageFilterViewController::markLeaf(const SADeviceModel::Ptr& leaf, bool selected) {
    leaf->isShowSelect = selected;
    const auto index = leafIndex(leaf);
    // A leaf that is no longer in the list gets its mark changed but cannot enter the selection.
    if (!index) return;
    if (selected)
        _selectDeviceMuDic[*index] = leaf;
    else
        _selectDeviceMuDic.erase(*index);
}

// Submit needs at least one entry. An empty list passed back in as the filter would select
// everything, the opposite of what the page showed.
void SAMessageFilterViewController::updateSubmit() { _bottomView->submitBtn->setEnabled(!getAllSelectIds().empty()); }

void SAMessageFilterViewController::chooseLeaf(TreeView& treeView, const SADeviceModel::Ptr& leaf) {
    // The flipped mark is the fallback for a row without a cell. When there is one, the value its
    // button returns is used, so the model follows what the row shows.
    bool selected = !leaf->isShowSelect;
    if (auto cell = NSDynamicCast<SARAMsgTableViewCell>(treeView.cellForItem(leaf))) selected = cell->clickSelectButtonMethod();
    markLeaf(leaf, selected);
    updateSubmit();
    // A camera has no parent and stops here. For a channel the header is recomputed from all its
    // children: with two of three marked it is off, and marking the third turns it on.
    if (auto parent = std::dynamic_pointer_cast<SADeviceModel>(treeView.parentForItem(leaf))) {
        parent->isShowSelect = std::all_of(parent->children.begin(), parent->children.end(), [](const auto& child) {
            auto model = std::dynamic_pointer_cast<SADeviceModel>(child);
            return model && model->isShowSelect;
        });
        treeView.reloadRowsForItems({parent}, UITableViewRowAnimationNone);
    }
}

// Tapping a recorder's header row selects nothing; its channels are chosen together only through
// its select button.
void SAMessageFilterViewController::treeViewDidSelectRowForItem(TreeView& treeView, const TreeViewItem& item) {
    auto model = std::dynamic_pointer_cast<SADeviceModel>(item);
    if (!model) return;
    if (treeView.levelForItem(item) == 1 || model->deviceType == "IPC") chooseLeaf(treeView, model);
}

// Handles the select button of any row. Leaves take the same path as a row tap; a recorder's
// header passes its new mark to all its channels.
void SAMessageFilterViewController::msgTableViewWithTreeView(TreeView& treeView, const SADeviceModel::Ptr& item) {
    if (!item) return;
    const int level = treeView.levelForItem(item);
    if (level == 1 || item->deviceType == "IPC") return chooseLeaf(treeView, item);
    // buildTree gives a header to any type other than IPC, but the button acts only on these two.
    if (level != 0 || (item->deviceType != "NVR" && item->deviceType != "DVR")) return;
    // The header's own mark decides, not the mix below it: with two of three channels marked the
    // header is off, so pressing it marks all three.
    bool selected = !item->isShowSelect;
    if (auto cell = NSDynamicCast<SARAMsgTableViewCell>(treeView.cellForItem(item))) selected = cell->clickSelectButtonMethod();
    item->isShowSelect = selected;
    std::vector<TreeViewItem> reload{item};
    // Collapsed channels have no rows to reload, but their marks and the selection change all the
    // same.
    const bool expanded = treeView.isCellForItemExpanded(item);
    for (const auto& child : item->children) {
        auto leaf = std::dynamic_pointer_cast<SADeviceModel>(child);
        if (!leaf) continue;
        markLeaf(leaf, selected);
        if (expanded) reload.push_back(leaf);
    }
    treeView.reloadRowsForItems(reload, UITableViewRowAnimationNone);
    updateSubmit();
}

// A null item stands for the root. Counts come from the lists install fills, and they must agree
// with the rows buildTree laid out.
NSInteger SAMessageFilterViewController::treeViewNumberOfChildrenOfItem(TreeView&, const TreeViewItem& item) {
    if (!item) return NSInteger(_deviceSourceArray.size());
    auto device = std::dynamic_pointer_cast<SADeviceModel>(item);
    return device ? NSInteger(device->children.size()) : 0;
}

// An index outside the list yields null instead of reading past its end.
TreeViewItem SAMessageFilterViewController::treeViewChildOfItem(TreeView&, NSInteger index, const TreeViewItem& item) {
    if (!item) return index >= 0 && size_t(index) < _deviceSourceArray.size() ? _deviceSourceArray[size_t(index)] : nullptr;
    auto device = std::dynamic_pointer_cast<SADeviceModel>(item);
    if (!device || index < 0 || size_t(index) >= device->children.size()) return nullptr;
    return device->children[size_t(index)];
}

UITableViewCell::Ptr SAMessageFilterViewController::treeViewCellForItem(TreeView& treeView, const TreeViewItem& item) {
    auto cell = NSDynamicCast<SARAMsgTableViewCell>(treeView.dequeueReusableCellWithIdentifier(SARAMsgTableViewCell::kIdentifier));
    if (!cell) return nullptr;
    auto model = std::dynamic_pointer_cast<SADeviceModel>(item);
    // Routes the cell's select button back to msgTableViewWithTreeView.
    cell->delegate = std::static_pointer_cast<RAMsgTableViewDeleagte>(self<SAMessageFilterViewController>());
    cell->treeView = std::static_pointer_cast<TreeView>(treeView.shared_from_this());
    // While install reloads, _isExpend makes each cell draw as open, whatever the tree reports for
    // its row at that moment.
    const bool collapsed = !treeView.isCellForItemExpanded(item) && !_isExpend;
    cell->setupWithTitle(model, treeView.levelForItem(item), collapsed, model && model->isShowSelect);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    return cell;
}

CGFloat SAMessageFilterViewController::treeViewHeightForRowForItem(TreeView&, const TreeViewItem&) { return rowHeight(); }

// Only a row that has a cell is updated here; any other gets its arrow from treeViewCellForItem
// when its cell is made.
void SAMessageFilterViewController::treeViewWillExpandRowForItem(TreeView& treeView, const TreeViewItem& item) {
    if (auto cell = NSDynamicCast<SARAMsgTableViewCell>(treeView.cellForItem(item))) {
        cell->expandImageV->setImage(UIImage::imageNamed("home_section_down"));
        cell->setAdditionButtonHidden(false, true);
    }
}

void SAMessageFilterViewController::treeViewWillCollapseRowForItem(TreeView& treeView, const TreeViewItem& item) {
    if (auto cell = NSDynamicCast<SARAMsgTableViewCell>(treeView.cellForItem(item))) {
        cell->expandImageV->setImage(UIImage::imageNamed("home_section_up"));
        cell->setAdditionButtonHidden(true, true);
    }
}

void SAMessageFilterViewController::selectDateAction() {
    // Opens the calendar only while a filter page is the controller in front, so a late tap cannot
    // bring it up over another page.
    if (std::dynamic_pointer_cast<SAMessageFilterViewController>(ToolBox::instance()->findCurrentViewController()))
        calendarView()->show();
}

// Records the day and updates the title, but tells the caller nothing: the choice leaves the page
// only on submit.
void SAMessageFilterViewController::calenderViewSelectCalendarDate(const NSDate& date) {
    if (LVDate::lv_checkTodayWithDate(date)) {
        _type = 1;
        titleViewBtn()->setTitle(NSLocalizedString("msg_filter_date_today", ""));
    } else {
        _type = 2;
        titleViewBtn()->setTitle(LVDate::lv_getDateStringWithDate(date, NSLocalizedString("msg_timeformate_2", "")));
    }
    _selectDate = date;
}

void SAMessageFilterViewController::calenderViewChangeCalendarMonth(const NSDate& date) {
    getDataMaskWithTime(LVDate::lv_getDateStringWithDate(date, "yyyyMM"));
}

void SAMessageFilterViewController::calenderViewSelectAllDate() {
    _type = 0;
    // Dropping the day keeps it in step with type 0, so submit does not send a day picked earlier.
    _selectDate.reset();
    titleViewBtn()->setTitle(NSLocalizedString("msg_filter_date_all", ""));
}

void SAMessageFilterViewController::messageFilterBlock(bool submit) {
    // Popping the page, or the caller's block, may release its last other owner; this reference
    // keeps it alive until the method returns.
    auto keep = self<SAMessageFilterViewController>();
    if (messageFilterVCBlock) {
        // Submit sends the current date type, day and selection. Reset sends -1 with type 0, no
        // day and no entries, whatever is chosen on the page.
        if (submit)
            messageFilterVCBlock(0, _type, _selectDate, getAllSelectIds());
        else
            messageFilterVCBlock(-1, 0, std::nullopt, {});
    }
    // The page closes on both buttons, even when no block was set.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
