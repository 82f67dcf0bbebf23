/*
 * Runs the Wi-Fi page: two device queries fill one shared view model, and the collection view is
 * drawn from it. _sectionArray says which sections exist; the data source and layout methods turn
 * a section number into its kind through sectionAt and branch on that. The page starts with the
 * device card alone and gets its other two sections at the first outcome of either query. A tap on
 * a network writes the choice into the same view model and hands it to the connect alert, whose
 * result leads back or to the failure page.
 */
#include "settings/wifi/SAWIFIConfigViewC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "adddevice/SAAddFailedVC.h"
#include "common/categories/UIColor+HBCategory.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/Utils.h"
#include "home/scene/SASceneReply.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/wifi/SAWIFICells.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

// Both identifiers belong to the same header class. Each must be registered in viewDidLoad before
// use, since UIKit raises an exception when an unregistered one is dequeued.
const char* const kCurrentHeader = "kCurrentHeaderViewID";
const char* const kUsableHeader = "kUsableHeaderViewID";

// The cells' reuse identifiers double as the section kinds, so a section's kind can be used
// directly to dequeue its cell. They are computed during static initialisation, so cellIdentifier
// must not depend on globals of other source files.
const std::string kCard = SAWIFINonsupportCell::cellIdentifier();
const std::string kCurrent = SAWIFICurrentCell::cellIdentifier();
const std::string kUsable = SAWIFIUsableCell::cellIdentifier();

// A null envelope is passed on as null, which both callers report as a network error.
std::shared_ptr<SABaseModel> commandReply(const PlistValue& reply) {
    auto model = SASceneReply::envelope(reply);
    return model ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
}

void wifiConfigToast(const std::string& text) {
    Utils::instance()->showTextHUD(UIApplication::sharedApplication()->keyWindow(), text);
}

}  // namespace

// The order matters: the section list, the cell classes and the headers are in place before the
// data source is set, and setDeviceInfo runs before refreshRequest because the queries take the
// serial and channel from the view model.
void SAWIFIConfigViewC::viewDidLoad() {
    BasicViewController::viewDidLoad();
    auto weak = NSWeak<SAWIFIConfigViewC>(this);
    setTitleString(NSLocalizedString("WiFi_Config", ""));
    // The first block only sets the right button's picture; the second is its tap, which repeats
    // both queries.
    addNavConfigBlock([](const UIButton::Ptr&, const UILabel::Ptr&, const UIButton::Ptr& right, const UIView::Ptr&,
                         const UIView::Ptr&) { right->setImage(UIImage::imageNamed("netre"), UIControlStateNormal); },
                      [weak](const UIButton::Ptr&) {
                          if (auto page = weak.lock()) page->refreshRequest();
                      });
    view()->setBackgroundColor(HBCategory::listBackgroundColor());
    _sectionArray = {kCard};
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat top = lvStatusBarHeight() + 44;
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirectionVertical);
    // The list starts 44 points below the status bar, and the lower bound keeps its height from
    // going negative on a very small screen.
    _mainCollectionView = UICollectionView::collectionViewWithFrame(
        CGRectMake(0, top, screen.width, std::max<CGFloat>(0, screen.height - top)), layout);
    _mainCollectionView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _mainCollectionView->setShowsVerticalScrollIndicator(false);
    _mainCollectionView->setShowsHorizontalScrollIndicator(false);
    _mainCollectionView->setBackgroundColor(UIColor::clearColor());
    SAWIFINonsupportCell::registerCellInCollectionView(_mainCollectionView);
    SAWIFICurrentCell::registerCellInCollectionView(_mainCollectionView);
    SAWIFIUsableCell::registerCellInCollectionView(_mainCollectionView);
    _mainCollectionView->registerClassForSupplementaryView<SAWIFIConfigHeaderView>(UICollectionElementKindSectionHeader, kCurrentHeader);
    _mainCollectionView->registerClassForSupplementaryView<SAWIFIConfigHeaderView>(UICollectionElementKindSectionHeader, kUsableHeader);
    // shared_from_this works only once a shared_ptr owns the page, so this step cannot move into
    // the constructor.
    auto self = std::static_pointer_cast<SAWIFIConfigViewC>(shared_from_this());
    _mainCollectionView->setDataSource(self);
    _mainCollectionView->setDelegate(self);
    view()->addSubview(_mainCollectionView);
    setDeviceInfo();
    refreshRequest();
    // The empty view stays until currentWifiConfig finds networks in the list.
    showEmpty();
}

void SAWIFIConfigViewC::showEmpty() {
    showEmptyViewOnView(_mainCollectionView, "no_wifi_list", NSLocalizedString("WiFi_NO_WIFI", ""), 0);
}

// A name or serial that is not a string becomes empty, while the channel is kept in whatever type
// it came, as where() passes it on unchanged. Without a set model the earlier values stay.
void SAWIFIConfigViewC::setDeviceInfo() {
    if (setModel()) {
        const PlistValue name = setModel()->fact("deviceName"), serial = setModel()->fact("deviceSn");
        _configViewModel->deviceName = name.isString() ? name.stringValue() : std::string();
        _configViewModel->deviceSn = serial.isString() ? serial.stringValue() : std::string();
        _configViewModel->channelId = setModel()->fact("channelId");
    }
    // The view exists only after viewDidLoad has built it, so an earlier call just fills the view
    // model.
    if (_mainCollectionView) _mainCollectionView->reloadData();
}

// Builds a new dictionary on each call, so each query can add its own "param" without touching the
// other's.
NSDictionary SAWIFIConfigViewC::where() const {
    return {{"deviceSn", PlistValue(_configViewModel->deviceSn)}, {"channelId", _configViewModel->channelId}};
}

// Both queries go out together and may be answered in either order. Each clears its part of the
// view model first, and the reload then takes the old networks off the screen without waiting for
// a reply.
void SAWIFIConfigViewC::refreshRequest() {
    getCurrentWifiInfoRequest();
    getUsableWifiListRequest();
    if (_mainCollectionView) _mainCollectionView->reloadData();
}

void SAWIFIConfigViewC::getCurrentWifiInfoRequest() {
    STProgressHUD::show();
    // Cleared before sending, so a failed query leaves no outdated name. The quality is not reset,
    // but its icon is hidden while the name is empty.
    _configViewModel->wifiName.clear();
    NSDictionary query = where();
    query["param"] = NSDictionary{};
    auto weak = NSWeak<SAWIFIConfigViewC>(this);
    SADeviceSendCmdRequest::deviceGetCurrentWifiInfoWithParame(
        query,
        [weak](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            auto model = commandReply(reply);
            // No model means an unreadable reply and gives the general network message; any code
            // other than 1000 shows the reply's own message. Both still go through
            // currentWifiConfig, which closes the progress display and brings in the sections.
            if (!model || model->code() != 1000) {
                wifiConfigToast(model ? model->msg() : NSLocalizedString("network_error", ""));
                return page->currentWifiConfig();
            }
            const PlistValue& data = model->data();
            // Each level is looked up only in a dictionary, and a null value takes its place
            // otherwise, so a reply without "wifi" simply reads as having no name.
            const PlistValue& wifi = data.isDictionary() ? data["wifi"] : PlistValue::null();
            const PlistValue& name = wifi.isDictionary() ? wifi["name"] : PlistValue::null();
            // The text "null" counts as no network too: the name then stays empty and the current
            // row remains collapsed.
            if (name.isString() && name.stringValue() != "null") {
                auto& kept = *page->_configViewModel;
                kept.wifiName = name.stringValue();
                // Whichever reply came first, the current network is never listed.
                kept.dropCurrentFromList();
                const PlistValue& quality = wifi["quality"];
                // The level is accepted as a number or as text, so 70 and "70" give the same
                // quality. If it is missing, the previous value stays.
                if (quality.isNumber() || quality.isString()) kept.quality = quality.longLongValue();
            }
            page->currentWifiConfig();
        },
        [weak](const Task&, const NSError&) {
            // A failed request shows no message here but still ends the progress display and adds
            // the sections.
            if (auto page = weak.lock()) page->currentWifiConfig();
        });
}

void SAWIFIConfigViewC::getUsableWifiListRequest() {
    STProgressHUD::show();
    // Emptied before sending, so after a failure the empty view appears and not the former
    // networks.
    _configViewModel->wifiListArray.clear();
    NSDictionary query = where();
    query["param"] = NSDictionary{{"bResearch", PlistValue(true)}};
    auto weak = NSWeak<SAWIFIConfigViewC>(this);
    SADeviceSendCmdRequest::deviceGetWifiListWithParame(
        query,
        [weak](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            auto model = commandReply(reply);
            if (model && model->code() == 1000) {
                page->_configViewModel->takeWifiList(model->data()["apList"]);
            } else {
                wifiConfigToast(model ? model->msg() : NSLocalizedString("network_error", ""));
            }
            page->currentWifiConfig();
        },
        [weak](const Task&, const NSError&) {
            if (auto page = weak.lock()) page->currentWifiConfig();
        });
}

// The common end of both queries, on success and on failure, so one refresh normally comes here
// twice. The section list is therefore assigned as a whole and not appended to, which would double
// the sections.
void SAWIFIConfigViewC::currentWifiConfig() {
    STProgressHUD::dismiss();
    _sectionArray = {kCard, kCurrent, kUsable};
    if (_mainCollectionView) _mainCollectionView->reloadData();
    // Only the list of visible networks decides: the empty view is asked for even when a current
    // network is known.
    if (_configViewModel->wifiListArray.empty()) showEmpty();
    else removeEmptyView();
}

// A section number outside the list gives an empty string, which no real kind equals, so callers
// can treat it as an unknown section.
std::string SAWIFIConfigViewC::sectionAt(NSInteger section) const {
    return section >= 0 && size_t(section) < _sectionArray.size() ? _sectionArray[size_t(section)] : std::string();
}

// The current network keeps its one item even when there is none; sizeForItemAtIndexPath collapses
// the row, so the count does not depend on the name.
NSInteger SAWIFIConfigViewC::numberOfItemsInSection(UICollectionView&, NSInteger section) {
    const std::string kind = sectionAt(section);
    if (kind == kUsable) return NSInteger(_configViewModel->wifiListArray.size());
    return kind.empty() ? 0 : 1;
}

UICollectionViewCell::Ptr SAWIFIConfigViewC::cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {
    const std::string kind = sectionAt(indexPath.section);
    // A cell has to be returned even for an unknown section, so the card's registered identifier
    // serves there.
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kind.empty() ? kCard : kind, indexPath);
    // The network cell is tested first because it needs its single entry, while the other cells
    // take the whole view model.
    if (auto usable = std::dynamic_pointer_cast<SAWIFIUsableCell>(cell)) {
        const auto& list = _configViewModel->wifiListArray;
        // An index beyond the list gives an empty value in place of a read outside the array.
        usable->updateWithEntry(indexPath.item() >= 0 && size_t(indexPath.item()) < list.size() ? list[size_t(indexPath.item())] : PlistValue());
    } else if (auto base = std::dynamic_pointer_cast<BaseCollectionCell>(cell)) {
        base->updateWithModel(_configViewModel);
    }
    return cell;
}

UICollectionReusableView::Ptr SAWIFIConfigViewC::viewForSupplementaryElementOfKind(UICollectionView& collectionView,
                                                                                    const std::string& kind,
                                                                                    const NSIndexPath& indexPath) {
    const std::string section = sectionAt(indexPath.section);
    // The card's section and footers have no such view. referenceSizeForHeaderInSection returns
    // zero for the card, so the layout asks for no header there.
    if (kind != UICollectionElementKindSectionHeader || (section != kCurrent && section != kUsable)) return nullptr;
    const bool current = section == kCurrent;
    auto header = std::dynamic_pointer_cast<SAWIFIConfigHeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, current ? kCurrentHeader : kUsableHeader, indexPath));
    if (header) header->setTitle(NSLocalizedString(current ? "WiFi_Current_WIFI" : "WiFi_Optional_WiFi", ""));
    return header;
}

CGSize SAWIFIConfigViewC::sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout&, const NSIndexPath& indexPath) {
    const std::string kind = sectionAt(indexPath.section);
    const CGFloat width = collectionView.bounds().size.width;
    // With no name the row shrinks to 0.01 points and practically disappears. On a 375 by 667
    // screen a known network gets 375 by 48.
    if (kind == kCurrent) return _configViewModel->wifiName.empty() ? CGSizeMake(width, 0.01) : SAWIFICurrentCell::cellSize();
    if (kind == kUsable) return _configViewModel->wifiListArray.empty() ? CGSizeMake(width, 0.01) : SAWIFIUsableCell::cellSize();
    return SAWIFINonsupportCell::cellSize();
}

UIEdgeInsets SAWIFIConfigViewC::insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) {
    // Only the first section, the card, gets 10 points of space above it.
    return UIEdgeInsetsMake(section == 0 ? 10 : 0, 0, 0, 0);
}

CGSize SAWIFIConfigViewC::referenceSizeForHeaderInSection(UICollectionView& collectionView, UICollectionViewLayout&, NSInteger section) {
    const std::string kind = sectionAt(section);
    const CGFloat width = collectionView.bounds().size.width;
    // These tests must match those in sizeForItemAtIndexPath, so that a title and its rows
    // collapse together and no heading stands over nothing.
    if (kind == kCurrent) return CGSizeMake(width, _configViewModel->wifiName.empty() ? 0.01 : SAWIFILayout::scaledHeight(32));
    if (kind == kUsable) return CGSizeMake(width, _configViewModel->wifiListArray.empty() ? 0.01 : SAWIFILayout::scaledHeight(32));
    return CGSizeZero;
}

void SAWIFIConfigViewC::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    // The card and the current network do not react to a tap.
    if (sectionAt(indexPath.section) == kUsable) chooseNetworkAt(indexPath.item());
}

void SAWIFIConfigViewC::chooseNetworkAt(NSInteger item) {
    const auto& list = _configViewModel->wifiListArray;
    // A refresh can empty the list between the drawing of a row and the tap on it, so the index is
    // checked against the list as it is now.
    if (item < 0 || size_t(item) >= list.size() || !list[size_t(item)].isDictionary()) return;
    const PlistValue& entry = list[size_t(item)];
    _configViewModel->name = entry["name"].stringValue();
    // A missing value is written as empty, so nothing remains from a network chosen earlier.
    _configViewModel->iestat = entry["iestat"].isString() ? entry["iestat"].stringValue() : std::string();
    auto alert = NSNew<SAWIFIConnectAlertVC>();
    auto weak = NSWeak<SAWIFIConfigViewC>(this);
    // Only the failure flag is used from the alert's answer. The weak reference lets the answer
    // come after the page has gone.
    alert->setWifiConnectAlertVCHandler([weak](const SAWIFIConfigViewModel::Ptr&, const std::string&, const std::string&, bool failed) {
        if (auto page = weak.lock()) page->connectFinished(failed);
    });
    // The alert gets the page's own view model and no copy, so the name and iestat must be written
    // before this point.
    alert->setConfigViewModel(_configViewModel);
    // This style leaves the page's view in place under the alert, where a plain full screen
    // presentation would remove it.
    alert->setModalPresentationStyle(UIModalPresentationOverFullScreen);
    alert->setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    if (auto navigation = navigationController()) navigation->presentViewController(alert, true);
}

// Success takes this page off the stack. Failure puts the failure page on top and leaves this one
// below, so going back returns to the network list. Without a navigation controller neither
// happens.
void SAWIFIConfigViewC::connectFinished(bool failed) {
    auto navigation = navigationController();
    if (!navigation) return;
    if (!failed) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    auto page = NSNew<SAAddFailedVC>();
    page->setType(1);
    // The serial comes from the set model, and a missing model or a value that is no string gives
    // an empty one.
    const PlistValue serial = setModel() ? setModel()->fact("deviceSn") : PlistValue();
    page->setDeviceSn(serial.isString() ? serial.stringValue() : std::string());
    navigation->pushViewController(page, true);
}
