/*
 * Searches devices by name or serial number and recorder channels by name, in two modes set by
 * _type: 0 opens results live and keeps a search history, 1 picks members for a scene.
 * requestDevices fills _allDevices, markLoaded completes those records, and fliterDevice derives
 * _sources, which the table shows with one section per device. In mode 1 the picks gather in
 * _selects and reach the scene when confirmClick runs. In mode 0 a tap opens live view, while a
 * long press leads to deleting a device or giving back a share, followed by a quiet reload.
 */
#include "home/search/SASearchDeviceVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/alerts/SAAlertManager.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/scene/SASceneReply.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SANotificationNames.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAShareRequest.h"

namespace {

const char* const kSearchResultCellId = "SASearchResultCell";

UIColor::Ptr searchHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }
CGSize searchScreenSize() { return UIScreen::mainScreen()->bounds().size; }
// Scales by the screen's width, unlike fontScale, which goes by the shorter side: 36 becomes
// 39.744 on a width of 414.
CGFloat searchScaled(CGFloat value) { return value * searchScreenSize().width / 375; }

// Holds one presenter for the whole process. The function-local static is made on first use and
// stays empty until setMoreSheetPresenter fills it, which is why showMenu tests it before calling.
SASearchDeviceVC::MoreSheetPresenter& moreSheetPresenter() {
    static SASearchDeviceVC::MoreSheetPresenter presenter;
    return presenter;
}

// The caller passes the search text already in lower case; the field is lowered here. Empty text
// matches nothing, and fliterDevice relies on that when the search field is empty.
bool searchFieldContains(const std::string& field, const std::string& lowerText) {
    return !lowerText.empty() && NSString::lowercaseString(field).find(lowerText) != std::string::npos;
}

// Live view is handed channels rather than devices, so the device's name, serial and ability are
// copied onto the channel first.
void takeDevice(SAChannelModel& channel, const SADeviceModel& device) {
    channel.deviceName = device.deviceName;
    channel.deviceSn = device.deviceSn;
    channel.ability = device.ability;
}

}  // namespace

void SASearchDeviceVC::setMoreSheetPresenter(MoreSheetPresenter presenter) {
    moreSheetPresenter() = std::move(presenter);
}

bool SASearchDeviceVC::isRecorder(const SADeviceBaseModel& device) {
    return device.deviceType == "NVR" || device.deviceType == "DVR";
}

// A missing key gives an empty list, and stored entries that are not strings are skipped, so
// callers can treat each item as text.
std::vector<std::string> SASearchDeviceVC::storedHistory() {
    std::vector<std::string> history;
    if (auto stored = NSUserDefaults::standardUserDefaults()->arrayForKey(kHistoryKey))
        for (const auto& entry : *stored)
            if (entry.isString()) history.push_back(entry.stringValue());
    return history;
}

// _type and _model must be set before the view loads, because the mode decides which controls are
// built. Mode 1 makes an empty scene when none was given, so the code below can read its devices.
// The request goes out last, when the table, the history view and the button its reply updates
// already exist.
void SASearchDeviceVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    if (_type == 1 && !_model) _model = NSNew<SASceneModel>();
    view()->setBackgroundColor(UIColor::whiteColor());
    CGSize screen = searchScreenSize();
    const CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    const double fonts = SASceneReply::fontScale();
    auto weak = NSWeak<SASearchDeviceVC>(this);

    _topLine = UIView::viewWithFrame(CGRectMake(0, 0, screen.width, 1));
    _topLine->setBackgroundColor(searchHexColor("#EDEDEE"));
    view()->addSubview(_topLine);

    const CGFloat fieldTop = statusBar + searchScaled(10), fieldHeight = searchScaled(36);
    _searchField = NSNew<UITextField>();
    _searchField->setFrame(
        CGRectMake(searchScaled(15), fieldTop, screen.width - searchScaled(15) - searchScaled(55), fieldHeight));
    _searchField->setBackgroundColor(searchHexColor("#F1F2F5"));
    _searchField->layer()->setCornerRadius(searchScaled(18));
    _searchField->setClipsToBounds(true);
    _searchField->setFont(UIFont::systemFontOfSize(13 * fonts));
    _searchField->setPlaceholder(NSLocalizedString("home_input_searchName", ""));
    auto left = UIView::viewWithFrame(CGRectMake(0, 0, searchScaled(36), fieldHeight));
    auto magnifier = NSNew<UIImageView>();
    magnifier->setImage(UIImage::imageNamed("home_field_search"));
    magnifier->setFrame(
        CGRectMake(searchScaled(12), (fieldHeight - searchScaled(15)) / 2, searchScaled(15), searchScaled(15)));
    left->addSubview(magnifier);
    _searchField->setLeftView(left);
    _searchField->setLeftViewMode(UITextFieldViewModeAlways);
    _clearBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _clearBtn->setFrame(CGRectMake(0, (fieldHeight - 40) / 2, 40, 40));
    _clearBtn->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    _clearBtn->setHidden(true);
    _clearBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->clearClick();
    }, UIControlEventTouchUpInside, "clearClick");
    // The field shows its right view; the button inside it comes and goes with the text.
    auto right = UIView::viewWithFrame(CGRectMake(0, 0, 40, fieldHeight));
    right->addSubview(_clearBtn);
    _searchField->setRightView(right);
    _searchField->setRightViewMode(UITextFieldViewModeAlways);
    _searchField->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->textChanged();
    }, UIControlEventEditingChanged, "textChange:");
    view()->addSubview(_searchField);

    // 30 wide as designed; a longer word (not Chinese) takes what it needs from the field, leftwards.
    const std::string cancel = NSLocalizedString("cancel", "");
    // The search field's frame is set again once this width is known. On a screen 375 points wide
    // the minimum of 30 leaves the field 360 - 30 - 10 - 15 = 305 points, while a word 45 points
    // wide leaves it 290.
    const CGFloat cancelWidth = std::max<CGFloat>(
        searchScaled(30), std::ceil(NSStringDrawing::sizeWithAttributes(cancel, {{NSFontAttributeName, UIFont::systemFontOfSize(13 * fonts)}}).width));
    const CGFloat cancelRight = screen.width - searchScaled(15);
    _searchField->setFrame(CGRectMake(searchScaled(15), fieldTop, cancelRight - cancelWidth - searchScaled(10) - searchScaled(15), fieldHeight));
    _cancelBtn = SASceneReply::textButton(CGRectMake(cancelRight - cancelWidth, fieldTop, cancelWidth, fieldHeight), cancel,
                                          "#333333", 13, [weak] {
        if (auto page = weak.lock()) page->back();
    }, "cancelClick");
    view()->addSubview(_cancelBtn);

    const CGFloat fieldBottom = fieldTop + fieldHeight;
    _searchLine = UIView::viewWithFrame(CGRectMake(0, fieldBottom + searchScaled(12), screen.width, 0.5));
    _searchLine->setBackgroundColor(searchHexColor("#EDEDEE"));
    view()->addSubview(_searchLine);

    const CGFloat listTop = fieldBottom + searchScaled(25);
    CGFloat listBottom = screen.height;
    if (_type == 1) {
        // A status bar taller than 20 points is taken as the sign of a screen that needs 34 more
        // points free at the bottom. A height of 812 with a 44-point bar gives 812 - 64 - 34 =
        // 714; a height of 667 with a 20-point bar gives 603.
        const CGFloat buttonTop = screen.height - 64 - (statusBar > 20 ? 34 : 0);
        _selectBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _selectBtn->setFrame(CGRectMake(35, buttonTop, screen.width - 70, 44));
        _selectBtn->setBackgroundImage(UIImage::imageNamed("btn_press_normal"), UIControlStateNormal);
        _selectBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        _selectBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16 * fonts));
        _selectBtn->layer()->setCornerRadius(22);
        _selectBtn->setClipsToBounds(true);
        _selectBtn->setEnabled(false);
        _selectBtn->setTitle(NSString::stringWithFormat("%@(%@0%@)", NSLocalizedString("sure", ""),
                                                        NSLocalizedString("home_already_select", ""),
                                                        NSLocalizedString("count", "")),
                             UIControlStateNormal);
        _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->confirmClick();
        }, UIControlEventTouchUpInside, "sureClick:");
        view()->addSubview(_selectBtn);
        listBottom = buttonTop;
        // Picks are made on a separate list, so leaving the page without confirming does not
        // change which devices the scene lists.
        _selects = _model->devices();
    }

    // The table and the history view get this same frame and take turns in it. In mode 1 the list
    // ends where the confirm button begins.
    const CGRect listFrame = CGRectMake(0, listTop, screen.width, std::max<CGFloat>(0, listBottom - listTop));
    _tableView = UITableView::tableViewWithFrame(listFrame, UITableViewStylePlain);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(UIColor::whiteColor());
    _tableView->setSectionHeaderTopPadding(0);
    _tableView->registerClass<SASearchResultCell>(kSearchResultCellId);
    // shared_from_this requires that a shared pointer already owns the page when its view loads.
    auto self = std::static_pointer_cast<SASearchDeviceVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);

    _historyView = NSAlloc<SASearchHistoryView>();
    _historyView->initWithFrame(listFrame);
    _historyView->setDelegate(self);
    _historyView->setHidden(true);
    view()->addSubview(_historyView);

    // Search mode starts with the stored searches if there are any and brings up the keyboard;
    // picking mode goes straight to the full list.
    if (_type == 0) {
        _tableView->setHidden(true);
        const auto history = storedHistory();
        if (!history.empty()) showHistory(history);
        else showTable();
        _searchField->becomeFirstResponder();
    }
    requestDevices();
}

// The page draws its own search bar at the top, so the navigation bar is hidden while it is on
// screen. viewWillDisappear brings the bar back for the page that follows.
void SASearchDeviceVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void SASearchDeviceVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Counterpart of showTable: each hides the other's view, so using this pair keeps the two from
// overlapping in their common frame.
void SASearchDeviceVC::showHistory(const std::vector<std::string>& history) {
    _historyView->setSources(history);
    _historyView->setHidden(false);
    _tableView->setHidden(true);
}

void SASearchDeviceVC::showTable() {
    _historyView->setHidden(true);
    _tableView->setHidden(false);
}

// Loads the whole device list and rebuilds the results from it. quiet leaves out the loading HUD,
// so that a reload after a deletion does not cover the success message. A refused reply keeps the
// devices loaded before and just refreshes the empty state.
void SASearchDeviceVC::requestDevices(bool quiet) {
    if (!quiet) STProgressHUD::show();
    auto weak = NSWeak<SASearchDeviceVC>(this);
    SAHomeModuleRequest::getDeviceListWithParame(
        {},
        [weak, quiet](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            ++page->_loadsAnswered;
            if (!quiet) STProgressHUD::dismiss();
            auto model = SASceneReply::accepted(reply);
            if (!model) {
                page->updateEmptyState();
                return;
            }
            page->_sources.clear();
            page->_allDevices = mj_objectArrayWithKeyValuesArray<SADeviceModel>(model->data()["deviceList"]);
            // Null entries are dropped at once, because the loops in markLoaded, loadedDevice and
            // fliterDevice dereference each device without a check.
            page->_allDevices.erase(std::remove(page->_allDevices.begin(), page->_allDevices.end(), nullptr),
                                    page->_allDevices.end());
            // Must run before the filter, which copies the online counts and shares the channel
            // objects completed here.
            page->markLoaded();
            // The filter reads the field as it is now, so text typed while the request was running
            // is applied as soon as the reply arrives.
            page->fliterDevice();
            page->updateSelectButton();
            page->updateEmptyState();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            ++page->_loadsAnswered;
            page->updateEmptyState();
        });
}

// Compares with isEqual instead of by pointer, since the scene's entries and the freshly loaded
// records can be different objects. Outside mode 1 nothing counts as held.
bool SASearchDeviceVC::sceneHolds(const SADeviceBaseModel::Ptr& record) const {
    if (_type != 1 || !_model || !record) return false;
    for (const auto& entry : _model->devices())
        if (entry && entry->isEqual(record)) return true;
    return false;
}

// Prepares the loaded records for display and picking: it restarts the online counts, fills in
// what the channels take from their device and sets the selection marks. Three channels of which
// two are "ONLINE" give an onlineNum of 2. Null channels are stepped over here and stay in the
// list, so later loops have to test for them too.
void SASearchDeviceVC::markLoaded() {
    for (const auto& device : _allDevices) {
        device->isShowIPC = true;
        device->onlineNum = 0;
        device->isSelect = sceneHolds(device);
        const bool recorder = isRecorder(*device);
        for (const auto& channel : device->channelList) {
            if (!channel) continue;
            channel->deviceSn = device->deviceSn;
            // The serial and this id are set before sceneHolds compares the channel, so the
            // comparison sees the completed record.
            if (!recorder) channel->channelId = "0";
            channel->isSelect = sceneHolds(channel);
            if (channel->channelState == "ONLINE") ++device->onlineNum;
            if (recorder) {
                channel->isBelongtoNVR = true;
                channel->ability = device->ability;
            }
        }
        // A selected entry of the scene is the loaded object from now on, so its marks and removal agree.
        for (auto& chosen : _selects) {
            if (!chosen) continue;
            // A single camera is picked as the device itself and a recorder through its channels,
            // so each kind is replaced by its own sort of object.
            if (!recorder && chosen->isEqual(device)) chosen = device;
            for (const auto& channel : device->channelList)
                if (recorder && channel && chosen->isEqual(channel)) chosen = channel;
        }
    }
}

// Leads from a row back to the full record. For recorders _sources can hold filtered copies, so
// their channel lists may be shorter than the loaded ones.
SADeviceModel::Ptr SASearchDeviceVC::loadedDevice(const std::string& serial) const {
    for (const auto& device : _allDevices)
        if (device->deviceSn == serial) return device;
    return nullptr;
}

// Rebuilds _sources from the field's text. Empty text shows every device in mode 1 and the history
// in mode 0. Otherwise a camera matches by name or serial; a recorder that matches so keeps all
// its channels, and one that does not is listed with just the channels whose names match.
void SASearchDeviceVC::fliterDevice() {
    _sources.clear();
    removeEmptyView();
    const std::string text = _searchField->text();
    if (text.empty()) {
        if (_type == 1) {
            _sources = _allDevices;
            _tableView->reloadData();
            return;
        }
        _tableView->setHidden(true);
        const auto history = storedHistory();
        if (!history.empty()) {
            showHistory(history);
            return;
        }
        // With no history the code goes on with empty text. Nothing matches it, so _sources stays
        // empty and the table shows the no-result view.
        showTable();
    }
    const std::string lower = NSString::lowercaseString(text);
    for (const auto& device : _allDevices) {
        if (device->deviceType == "IPC") {
            if (searchFieldContains(device->deviceName, lower) || searchFieldContains(device->deviceSn, lower))
                _sources.push_back(device);
            continue;
        }
        if (!isRecorder(*device)) continue;
        // Recorders are listed as copies so that narrowing the channels leaves the loaded device
        // whole. The channel objects themselves are shared, so a mark set on a result is also set
        // on the loaded channel.
        auto copy = device->copy();
        copy->isShowIPC = true;
        if (searchFieldContains(device->deviceName, lower) || searchFieldContains(device->deviceSn, lower)) {
            copy->channelList = device->channelList;
            copy->onlineNum = device->onlineNum;
            _sources.push_back(copy);
            continue;
        }
        // Counts the matching channels alone: if two of eight match and one of them is "ONLINE",
        // the copy holds two channels with an onlineNum of 1. The additions rely on copy()
        // starting with no channels and a count of zero.
        for (const auto& channel : device->channelList) {
            if (!channel || !searchFieldContains(channel->channelName, lower)) continue;
            copy->channelList.push_back(channel);
            if (channel->channelState == "ONLINE") ++copy->onlineNum;
        }
        if (!copy->channelList.empty()) _sources.push_back(copy);
    }
    if (_sources.empty())
        showEmptyViewOnView(_tableView, "home_no_device", NSLocalizedString("home_no_search_result", ""),
                            searchScreenSize().height * 0.1);
    _tableView->reloadData();
}

// Called after each handled load, whether it succeeded or not. Results on hand remove the empty
// view and redraw the table; otherwise the message appears.
void SASearchDeviceVC::updateEmptyState() {
    if (!_sources.empty()) {
        removeEmptyView();
        _tableView->reloadData();
        return;
    }
    // Search mode with the chips showing has nothing to say yet.
    if (_type == 0 && !_historyView->isHidden()) return;
    showEmptyViewOnView(_tableView, "home_no_device", NSLocalizedString("home_no_search_result", ""),
                        _type == 0 ? searchScreenSize().height * 0.1 : 0);
}

// The button exists only in mode 1, hence the early return. Its number is the size of _selects,
// and with no picks it cannot be tapped.
void SASearchDeviceVC::updateSelectButton() {
    if (!_selectBtn) return;
    _selectBtn->setTitle(NSString::stringWithFormat("%@(%@%zd%@)", NSLocalizedString("sure", ""),
                                                    NSLocalizedString("home_already_select", ""), _selects.size(),
                                                    NSLocalizedString("count", "")),
                         UIControlStateNormal);
    _selectBtn->setEnabled(!_selects.empty());
}

// showTable has to come before the filter: if the text was just emptied, fliterDevice brings the
// history back, and the reverse order would hide it again.
void SASearchDeviceVC::textChanged() {
    showTable();
    _clearBtn->setHidden(_searchField->text().empty());
    fliterDevice();
}

void SASearchDeviceVC::clearClick() {
    // The clear button is hidden and the filter run by hand here, so the result does not depend on
    // the field reporting a change made from code.
    _searchField->setText("");
    _clearBtn->setHidden(true);
    fliterDevice();
}

// Puts the text at the front of the stored searches. An exact duplicate is removed first, so
// searching "c" again turns a, b, c into c, a, b. The oldest entries fall off beyond
// kHistoryLimit. The comparison respects case, so "Gate" and "gate" are kept as two entries.
void SASearchDeviceVC::saveSearchStatus() {
    const std::string text = _searchField->text();
    if (text.empty()) return;
    std::vector<std::string> history = storedHistory();
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
    if (history.size() > kHistoryLimit) history.resize(kHistoryLimit);
    NSArray stored;
    for (const auto& entry : history) stored.push_back(PlistValue(entry));
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue(stored), kHistoryKey);
    defaults->synchronize();
}

// Flag 1 means a stored search was chosen, and it runs as if it had been typed. Any other flag
// asks for confirmation before the history is cleared.
void SASearchDeviceVC::searchHistoryViewClick(NSInteger flag, const std::string& title) {
    if (flag == 1) {
        _searchField->setText(title);
        _clearBtn->setHidden(false);
        fliterDevice();
        showTable();
        return;
    }
    auto weak = NSWeak<SASearchDeviceVC>(this);
    SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("home_sure_clearHistory", ""),
                                                [weak](const std::string&, NSInteger) {
        if (auto page = weak.lock()) page->clearHistory();
    });
}

void SASearchDeviceVC::clearHistory() {
    // The key is removed before the filter runs. With an empty field the filter then finds no
    // history and shows the table with its no-result view.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(kHistoryKey);
    _historyView->setHidden(true);
    _tableView->setHidden(true);
    fliterDevice();
}

// A recorder takes one row for itself plus one per channel while isShowIPC is set: four channels
// make five rows, or one when folded. Other devices have a single row. A section outside _sources
// has none.
NSInteger SASearchDeviceVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    if (section < 0 || size_t(section) >= _sources.size()) return 0;
    const auto& element = *_sources[size_t(section)];
    if (!isRecorder(element)) return 1;
    return 1 + (element.isShowIPC ? NSInteger(element.channelList.size()) : 0);
}

UITableViewCell::Ptr SASearchDeviceVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SASearchResultCell>(tableView.dequeueReusableCellWithIdentifier(kSearchResultCellId, indexPath));
    if (!cell || size_t(indexPath.section) >= _sources.size()) return cell;
    const auto& element = _sources[size_t(indexPath.section)];
    SADeviceBaseModel::Ptr row;
    // Row 0 is the device itself and row n is channel n - 1, so row 3 shows channelList[2]. The
    // bounds test leaves row null when the list has no such channel.
    if (indexPath.row == 0) {
        element->channelId = "0";
        row = element;
    } else if (size_t(indexPath.row - 1) < element->channelList.size()) {
        row = element->channelList[size_t(indexPath.row - 1)];
    }
    cell->setType(_type);
    cell->setModel(row);
    auto self = std::static_pointer_cast<SASearchDeviceVC>(shared_from_this());
    cell->setDelegate(self);
    // Cells are reused, so the callbacks are set again for each row. They hold the page weakly,
    // because the page owns the table that owns the cells.
    auto weak = NSWeak<SASearchDeviceVC>(this);
    cell->setBlock([weak](const SADeviceBaseModel::Ptr& model) {
        if (auto page = weak.lock()) page->selectionChanged(model);
    });
    cell->setReloadBlock([weak](const SADeviceBaseModel::Ptr&) {
        if (auto page = weak.lock()) page->_tableView->reloadData();
    });
    // The menu callback keeps the section number from when the row was filled. Results may have
    // changed by the time it fires, so showMenu checks the number again.
    const NSInteger section = indexPath.section;
    cell->setAlertBlock([weak, section](const SADeviceBaseModel::Ptr& model) {
        if (auto page = weak.lock()) page->showMenu(model, section);
    });
    return cell;
}

// Expects model->isSelect to hold the new state already. Equal entries are removed first in either
// case, so a pick appears once however often it is reported, and a deselected one simply stays
// out.
void SASearchDeviceVC::selectionChanged(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    _selects.erase(std::remove_if(_selects.begin(), _selects.end(),
                                  [&](const SADeviceBaseModel::Ptr& entry) { return entry && entry->isEqual(model); }),
                   _selects.end());
    if (model->isSelect) _selects.push_back(model);
    updateSelectButton();
}

void SASearchDeviceVC::confirmClick() {
    if (_type != 1 || !_model || _selects.empty()) return;
    // The scene object itself is changed, then the block runs without arguments. Whoever holds the
    // scene finds the new members in it by the time the block is called.
    _model->devices() = _selects;
    // The copy keeps the callable alive while it runs, even if the block replaces _block.
    auto keep = _block;
    if (keep) keep();
    back();
}

void SASearchDeviceVC::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (_type != 0) return;
    // The search is stored on a tap, when a result proved useful, and not on each keystroke.
    // Tapping a recorder's own row stores it too, although openResult opens nothing for it.
    saveSearchStatus();
    openResult(indexPath);
}

// Opens live view for the tapped row. A recorder's channel opens together with all the recorder's
// channels, while any other device opens with its first channel alone. A recorder's own row, a
// missing channel or a device that is no longer loaded ends without a push.
void SASearchDeviceVC::openResult(const NSIndexPath& indexPath) {
    if (size_t(indexPath.section) >= _sources.size()) return;
    const auto& element = _sources[size_t(indexPath.section)];
    auto live = NSNew<SARTVideoPreviewViewController>();
    if (isRecorder(*element)) {
        if (indexPath.row == 0 || size_t(indexPath.row - 1) >= element->channelList.size()) return;
        // The loaded device is used because a filtered result may list two channels of eight, and
        // live view is to receive all eight.
        auto device = loadedDevice(element->deviceSn);
        const auto& tapped = element->channelList[size_t(indexPath.row - 1)];
        if (!device || !tapped) return;
        std::vector<SAChannelModel::Ptr> channels;
        SAChannelModel::Ptr opened;
        for (const auto& channel : device->channelList) {
            if (!channel) continue;
            takeDevice(*channel, *device);
            channels.push_back(channel);
            // The tapped channel is found by its remote channel number, and the first match wins.
            // Without a match nothing opens.
            if (!opened && channel->remoteChannel() == tapped->remoteChannel()) opened = channel;
        }
        if (!opened) return;
        live->channelModel = opened;
        live->channelModelArray = channels;
        live->firstConnectType = 2;
    } else {
        if (element->channelList.empty() || !element->channelList.front()) return;
        auto first = element->channelList.front();
        takeDevice(*first, *element);
        live->channelModel = first;
        live->firstConnectType = 0;
    }
    if (auto navigation = navigationController()) navigation->pushViewController(live, true);
}

// Builds the menu's content and passes it to the installed presenter. A device with channels is
// represented by its first channel, which gets the device's serial, ability and name so that the
// menu can act on it alone.
void SASearchDeviceVC::showMenu(const SADeviceBaseModel::Ptr& model, NSInteger section) {
    if (!model || section < 0 || size_t(section) >= _sources.size()) return;
    const auto& element = _sources[size_t(section)];
    SADeviceBaseModel::Ptr item = model;
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(model)) {
        if (!device->channelList.empty() && device->channelList.front()) {
            auto first = device->channelList.front();
            first->deviceSn = device->deviceSn;
            first->ability = device->ability;
            first->deviceName = device->deviceName;
            item = first;
        }
    }
    MoreSheet sheet;
    sheet.item = item;
    // The recorder is attached only when the menu was opened from the recorder's own row, not from
    // one of its channels. There "SHARED" gives menu type 2 and any other share type gives 1.
    if (!model->isBelongtoNVR && isRecorder(*element)) {
        sheet.recorder = element;
        sheet.menuType = item->shareType == "SHARED" ? 2 : 1;
    }
    if (auto& presenter = moreSheetPresenter()) presenter(sheet);
    saveSearchStatus();
}

// Search mode only. Something shared to the user is given back after a question, while an own
// device is deleted after the delete alert. A recorder's channel that is not shared stops in
// between, since deletion works on whole devices.
void SASearchDeviceVC::searchResultCellLongPress(const SADeviceBaseModel::Ptr& model) {
    if (_type != 0 || !model) return;
    std::string shareType = model->shareType;
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(model)) {
        // Result copies of recorders carry no share type: the loaded device's first channel tells.
        auto loaded = isRecorder(*device) ? loadedDevice(device->deviceSn) : device;
        if (loaded && !loaded->channelList.empty() && loaded->channelList.front())
            shareType = loaded->channelList.front()->shareType;
        // An empty share type on the first channel falls back to the device's own, so a device
        // without channels can still be told apart as shared.
        if (shareType.empty() && loaded) shareType = loaded->shareType;
        device->shareType = shareType;
    }
    // The serial is copied because the alert is answered later, when a reload may have replaced
    // the model.
    const std::string serial = model->deviceSn;
    auto weak = NSWeak<SASearchDeviceVC>(this);
    if (shareType == "SHARED") {
        SAAlertView::showWithTitle(NSLocalizedString("home_sure_remove", ""), "",
                                   {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
                                   [weak, serial](NSInteger index) {
            if (index != 1) return;
            if (auto page = weak.lock()) page->removeShare(serial);
        });
        return;
    }
    if (model->isBelongtoNVR) return;
    SAAlertManager::showDeviceDeleteWithType(isRecorder(*model) ? 1 : 0, [weak, serial](const std::string&, NSInteger) {
        if (auto page = weak.lock()) page->deleteDevice(serial);
    });
}

// Asks the service to delete one device. After acceptance the preconnected entry is dropped, the
// success shown and the notification posted even if the page has gone by then; only the reload
// needs the page. A refusal has its message shown by accepted and changes nothing else.
void SASearchDeviceVC::deleteDevice(const std::string& serial) {
    if (serial.empty()) return;
    STProgressHUD::show();
    auto weak = NSWeak<SASearchDeviceVC>(this);
    SAHomeModuleRequest::deviceDeleteWithParame(
        {{"devices", PlistValue::array({PlistValue::dictionary({{"deviceSn", serial}})})}},
        [weak, serial](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            if (!SASceneReply::accepted(reply)) return;
            SAPreConnect::deletePreconnectModel(serial);
            STProgressHUD::saas_showSuccessWithStatus(NSLocalizedString("device_delete_success", ""));
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationDeleteDeviceComplete);
            if (auto page = weak.lock()) page->requestDevices(true);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// Gives a share back in two requests: the first lists the shares and yields this device's share
// number, the second cancels that share. The second runs only if a number was found, so a missing
// record ends in an error message.
void SASearchDeviceVC::removeShare(const std::string& serial) {
    if (serial.empty()) return;
    STProgressHUD::show();
    auto weak = NSWeak<SASearchDeviceVC>(this);
    SAShareRequest::getshareToMeWithParame(
        {{"deviceSn", PlistValue(serial)}},
        [weak, serial](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto answer = SASceneReply::accepted(reply);
            if (!answer) return;
            // Only this device's record with a share number is given back; nothing else is sent.
            std::string shareNumber;
            for (const auto& record : answer->data().arrayValue()) {
                if (!record.isDictionary() || record["deviceSn"].stringValue() != serial) continue;
                shareNumber = record["shareNumber"].stringValue();
                // Stops at the first record with this serial, even if that record has no share
                // number.
                break;
            }
            if (shareNumber.empty()) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("home_share_missing", ""));
                return;
            }
            STProgressHUD::show();
            SAShareRequest::modifyShareStatusWithParame(
                {{"shareNumber", PlistValue(shareNumber)}, {"shareStatus", PlistValue("SHARED_CANCEL")}},
                [weak, serial](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& changed) {
                    STProgressHUD::dismiss();
                    // envelope is used instead of accepted because a refusal here takes its words
                    // from the detail text for the code. A malformed reply has no code to look up
                    // and gets the general message.
                    auto result = SASceneReply::envelope(changed);
                    if (!result || result->code() != 1000) {
                        STProgressHUD::saas_otherShowErrorWithStatus(
                            result ? SAVideoTool::getServeceDetailCode(changed["code"]) : SASceneReply::refusalText(changed));
                        return;
                    }
                    SAPreConnect::deletePreconnectModel(serial);
                    STProgressHUD::saas_showSuccessWithStatus(NSLocalizedString("home_remove_success", ""));
                    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationDeleteDeviceComplete);
                    // The clean-up and the notification above do not need the page. If it is still
                    // there, it reloads quietly and the stack returns to its root.
                    auto page = weak.lock();
                    if (!page) return;
                    page->requestDevices(true);
                    if (auto navigation = page->navigationController()) navigation->popToRootViewControllerAnimated(true);
                },
                [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}
