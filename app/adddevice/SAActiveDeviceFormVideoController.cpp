/*
 * Looks for one known device on the local network and chooses the next page by the result.
 * viewDidLoad leads through startNetWorkMonitor to toSearchDevice, the SDK answers in
 * deviceSearchCallBackData, and searchEnded acts on the main thread. It opens the activation page,
 * goes back with a message, or shows the not-found view, whose button searches again. The three
 * full-page views are built on first use and stay stacked, so only their hidden flags decide what
 * is seen. The page is the shared SDK's search delegate from toSearchDevice until it disappears.
 */
#include "adddevice/SAActiveDeviceFormVideoController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSThread.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/SAHotspotPageParts.h"
#include "adddevice/SALanAddActivateController.h"
#include "common/hud/STProgressHUD.h"
#include "network/SARequestManager.h"
#include "common/tools/SAOrientationTools.h"

namespace {

namespace Hotspot = SAHotspotPageParts;

std::string activeVideoText(const char* key) { return NSLocalizedString(key, ""); }

// Screen-scaled points: the design value on a 750 grid of the shorter side.
CGFloat grid(CGFloat value) { return value * std::min(lvScreenWidth(), lvScreenHeight()) / 750; }

}  // namespace

void SAActiveDeviceFormVideoController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setDeviceOrientation(UIInterfaceOrientationPortrait);
    view()->setBackgroundColor(UIColor::whiteColor());
    // These calls also build the views, and the order sets the stacking, with the search view
    // added last and so on top.
    noNetView()->setHidden(true);
    defaultView()->setHidden(true);
    searchView()->setHidden(false);
    startNetWorkMonitor();
}

void SAActiveDeviceFormVideoController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // The SDK object is shared and outlives this page. This also runs when the activation page is
    // pushed on top, and only toSearchDevice registers the page again.
    QZSPlayerSDK::shareInstanceSDK()->setDeviceSearchDelegate({});
}

void SAActiveDeviceFormVideoController::setDeviceOrientation(UIInterfaceOrientation orientation) {
    // Only landscape right passes true; every other orientation, portrait included, passes false.
    SAOrientationTools::turnPage(*this, orientation == UIInterfaceOrientationLandscapeRight);
}

// ---- Views ----

const SALanAddDefaultView_Status::Ptr& SAActiveDeviceFormVideoController::searchView() {
    // The first call creates the view and adds it to the page; later calls return the same one, so
    // even a call that only hides it may build it.
    if (!_searchView) {
        _searchView = NSNew<SALanAddDefaultView_Status>();
        _searchView->initWithFrame(view()->bounds());
        _searchView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        _searchView->titleLabel->setText(activeVideoText("device_activation"));
        _searchView->setAccessibilityIdentifier("activeSearching");
        view()->addSubview(_searchView);
    }
    return _searchView;
}

const UIView::Ptr& SAActiveDeviceFormVideoController::noNetView() {
    if (!_noNetView) {
        // The width is read once, at creation. The mask lets the outer view follow a later resize,
        // but the items inside keep the frames computed here.
        const CGFloat width = view()->bounds().size.width;
        _noNetView = UIView::viewWithFrame(view()->bounds());
        _noNetView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        _noNetView->setBackgroundColor(UIColor::whiteColor());
        _noNetView->setAccessibilityIdentifier("activeNoNet");
        auto title = Hotspot::label(activeVideoText("device_activation"),
                                    UIFont::systemFontOfSize(23, UIFontWeightMedium), "#000000", NSTextAlignmentCenter);
        title->setFrame(CGRectMake(15, 6, width - 30, 32));
        auto image = UIImageView::imageViewWithImage(UIImage::imageNamed("lan_add_default_no_net"));
        // On a screen whose shorter side is 375 points the grid halves each value: the image is
        // 216 by 120, starts at y = 130 and, on a page 375 wide, at x = 79.5.
        image->setFrame(CGRectMake((width - grid(432)) / 2, grid(260), grid(432), grid(240)));
        auto text = Hotspot::label(activeVideoText("lan_addTip2"), UIFont::systemFontOfSize(14), "#333333",
                                   NSTextAlignmentCenter);
        text->setNumberOfLines(0);
        text->setFrame(CGRectMake(10, CGRectGetMaxY(image->frame()) + 8, width - 20, 40));
        // The element type is spelled out because labels and image views have different pointer
        // types, from which a plain braced list could not deduce one.
        for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{title, image, text}) _noNetView->addSubview(item);
        view()->addSubview(_noNetView);
    }
    return _noNetView;
}

const UIView::Ptr& SAActiveDeviceFormVideoController::defaultView() {
    if (!_defaultView) {
        const CGFloat width = view()->bounds().size.width;
        _defaultView = UIView::viewWithFrame(view()->bounds());
        _defaultView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        _defaultView->setBackgroundColor(UIColor::whiteColor());
        _defaultView->setAccessibilityIdentifier("activeNotFound");
        auto image = UIImageView::imageViewWithImage(UIImage::imageNamed("active_no_device"));
        image->setFrame(CGRectMake((width - lvAdaptedWidth(130)) / 2, lvAdaptedWidth(60), lvAdaptedWidth(130),
                                   lvAdaptedWidth(100)));
        auto title = Hotspot::label(activeVideoText("lan_add_no_device_from_video"),
                                    UIFont::systemFontOfSize(20, UIFontWeightMedium), "#000000", NSTextAlignmentCenter);
        title->setFrame(CGRectMake(15, CGRectGetMaxY(image->frame()) + 8, width - 30, 28));
        auto detail = Hotspot::label(activeVideoText("lan_add_no_device_from_video_des"), UIFont::systemFontOfSize(14),
                                     "#4A4B5C", NSTextAlignmentCenter);
        detail->setNumberOfLines(0);
        // Measured at the width the label will get, with 1000 as room for the height. The button
        // is placed from this label's bottom edge, so a longer translation moves it down instead
        // of running under it.
        const CGSize fits = detail->sizeThatFits(CGSizeMake(width - 20, 1000));
        detail->setFrame(CGRectMake(10, CGRectGetMaxY(title->frame()) + 16, width - 20, std::max<CGFloat>(fits.height, 20)));
        _searchAgain = Hotspot::gradientButton(activeVideoText("search_again"), "activeSearchAgain");
        Hotspot::gradientButtonFrame(_searchAgain,
                                     CGRectMake(lvAdaptedWidth(35), CGRectGetMaxY(detail->frame()) + grid(100),
                                                width - 2 * lvAdaptedWidth(35), 44));
        // The tap goes straight to toSearchDevice, so a repeated search does not check the network
        // status again.
        Hotspot::onTap(_searchAgain, this, &SAActiveDeviceFormVideoController::sureButtonDidCliked,
                       "sureButtonDidCliked");
        for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{image, title, detail, _searchAgain})
            _defaultView->addSubview(item);
        view()->addSubview(_defaultView);
    }
    return _defaultView;
}

// Shows one of the three views and hides the other two, building those that do not exist yet. The
// comparison is by object, so a pointer to anything else would hide all three.
void SAActiveDeviceFormVideoController::showOnly(const UIView::Ptr& shown) {
    for (const UIView::Ptr& each : {UIView::Ptr(searchView()), noNetView(), defaultView()}) each->setHidden(each != shown);
}

// ---- Searching ----

void SAActiveDeviceFormVideoController::startNetWorkMonitor() {
    // Every status other than 2 ends on the no-network view without starting a search.
    if (SARequestManager::sharedManager()->status() == 2) {
        showOnly(searchView());
        return toSearchDevice();
    }
    showOnly(noNetView());
}

void SAActiveDeviceFormVideoController::toSearchDevice() {
    showOnly(searchView());
    searchView()->showView();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Set before the search starts, so that an early answer finds its receiver, and on each run,
    // because viewWillDisappear clears it.
    sdk->setDeviceSearchDelegate(std::static_pointer_cast<SAActiveDeviceFormVideoController>(shared_from_this()));
    sdk->deviceNoIpPortSearchTimeout(kSearchMilliseconds);
}

void SAActiveDeviceFormVideoController::deviceSearchCallBackData(const PlistValue& data) {
    // Data without a method text is ignored and leaves the page as it is. Anything else reaches
    // searchEnded, with a null model when the method differs, the device array is absent or no
    // record matches.
    if (!data.isDictionary() || !data["method"].isString()) return;
    // Read on the SDK's thread: the serial is the channel's, which nothing changes while the page is open.
    const std::string serial = channelModel ? channelModel->deviceSn : std::string();
    SALanAddDeviceModel::Ptr found;
    // An empty serial matches nothing, so a page without a channel ends as not found even if a
    // record's serial is empty too. The loop does not stop at a match, which is how a later record
    // replaces an earlier one.
    if (data["method"].stringValue() == "search_device" && data["devices"].isArray())
        for (const PlistValue& record : data["devices"].arrayValue())
            if (auto model = SALanAddDeviceModel::modelWithRecord(record); model && !serial.empty() && model->sn == serial)
                found = model;
    // The page may be gone before the main queue runs the block; the result is then dropped.
    auto weak = NSWeak(this);
    const auto onMain = [weak, found] {
        if (auto page = weak.lock()) page->searchEnded(found);
    };
    // searchEnded changes views and navigation, which UIKit allows only on the main thread. A call
    // already there runs at once, others are queued.
    if (NSThread::isMainThread()) onMain();
    else dispatch_async(dispatch_get_main_queue(), onMain);
}

void SAActiveDeviceFormVideoController::searchEnded(const SALanAddDeviceModel::Ptr& found) {
    searchView()->setHidden(true);
    if (!found) {
        noNetView()->setHidden(true);
        defaultView()->setHidden(false);
        return;
    }
    auto navigation = navigationController();
    // Only status 2 goes on to activation; any other value counts as already activated and leaves
    // the page.
    if (found->active_status != 2) {
        if (navigation) navigation->popViewControllerAnimated(true);
        STProgressHUD::saas_otherShowErrorWithStatus(activeVideoText("device_is_activated"));
        return;
    }
    auto activation = NSNew<SALanAddActivateController>();
    // The device and the channel are handed over before the push, because pushing can load the new
    // page's view, and its setup code may then run.
    activation->setModel(found);
    activation->setChannelModel(channelModel);
    if (navigation) navigation->pushViewController(activation, true);
}
