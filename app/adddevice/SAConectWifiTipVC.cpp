/*
 * Waits for the phone to join one camera's hotspot and then moves on to its password page. Loading
 * the view subscribes to the became-active notification and builds the layout from deviceSn and
 * ctInfoString, so the opener has to set both first. After that checkHotspot() decides whether to
 * push the next page. The button itself changes no network: it sends the user to the settings, and
 * coming back is what triggers another check.
 */
#include "adddevice/SAConectWifiTipVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "adddevice/SAApControlPasswordVC.h"
#include "adddevice/SADeviceWifiInfoVC.h"
#include "adddevice/SAHotspotPageParts.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIButton+HBExtension.h"
#include "common/tools/SAHotspotTools.h"
#include "common/tools/SALocationManager.h"
#include "common/tools/SALocationRequest.h"
#include "common/tools/SAVideoTool.h"
#include "network/SANotificationNames.h"

namespace {
namespace Hotspot = SAHotspotPageParts;
std::string wifiTipText(const char* key) { return NSLocalizedString(key, ""); }
}  // namespace

SAConectWifiTipVC::~SAConectWifiTipVC() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void SAConectWifiTipVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    SALocationManager::sharedManager()->destory();
    addNotification();
    creatUI();
}

void SAConectWifiTipVC::addNotification() {
    // The block holds the page weakly, so the subscription does not keep it alive and the
    // destructor can run and remove it.
    auto weak = NSWeak(this);
    NSNotificationCenter::defaultCenter()->addObserver(
        weak, [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->applicationDidBecomeActive();
        },
        SANotificationApplicationDidBecomeActive, nullptr);
}

void SAConectWifiTipVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Repeated at each appearance because the bar belongs to the navigation controller, where
    // another page may have hidden it; changeButton sits in that bar.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void SAConectWifiTipVC::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    // Checked here and not in viewWillAppear: a push begun while the appearing transition still
    // runs can upset UIKit's navigation stack.
    checkHotspot();
}

void SAConectWifiTipVC::applicationDidBecomeActive() {
    // A page covered by another one still receives the notification. Without this test it would
    // push a second password page over the one already open.
    if (SAVideoTool::getCurrentViewController().get() != this) return;
    checkHotspot();
}

bool SAConectWifiTipVC::checkHotspot() {
    // Comes before the comparison because iOS ties reading the joined network's name to conditions
    // such as location permission.
    SALocationRequest::shareInstance()->getLocationPower();
    if (!SAHotspotTools::isOnHotspotOfDevice(deviceSn)) return false;
    auto page = NSNew<SAApControlPasswordVC>();
    page->deviceSn = deviceSn;
    page->validateCode = validateCode;
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
    return true;
}

void SAConectWifiTipVC::creatUI() {
    // Sizes are drawn for a screen 375 points wide. The shorter side is used, so the scale stays
    // the same when the screen is turned.
    const CGFloat scale = std::min(lvScreenWidth(), lvScreenHeight()) / 375;
    // A bottom safe margin marks a phone without a home button, where status and navigation bar
    // take 44 + 44 = 88 points instead of 20 + 44 = 64.
    const CGFloat navigationHeight = lvTabbarSafeBottomMargin() > 0 ? 88 : 64;
    const CGFloat width = view()->bounds().size.width;
    myScrollView = NSNew<UIScrollView>();
    myScrollView->initWithFrame(CGRectMake(0, 0, width, view()->bounds().size.height - navigationHeight));
    myScrollView->setBackgroundColor(UIColor::whiteColor());
    myScrollView->setShowsVerticalScrollIndicator(false);
    view()->addSubview(myScrollView);

    titleL = Hotspot::label(wifiTipText("tvm_connect_wifi"), UIFont::boldSystemFontOfSize(23), "#000000",
                            NSTextAlignmentCenter);
    // The design puts the title 94 points below the screen's top, while this view starts under the
    // bar: at scale 1 that leaves 30 points with a bar height of 64 and 6 with 88.
    titleL->setFrame(CGRectMake(0, std::max<CGFloat>(0, (94 - navigationHeight)) * scale, width, 32));
    myScrollView->addSubview(titleL);

    auto picture = UIImageView::imageViewWithImage(UIImage::imageNamed("config_wifi_tipBlue"));
    picture->setFrame(CGRectMake(60 * scale, CGRectGetMaxY(titleL->frame()) + 40 * scale, 254 * scale, 378 * scale));
    // The name is placed in the picture's own coordinates and added as its subview, so it moves
    // with the picture.
    auto hotspot =
        Hotspot::label(SAHotspotTools::hotspotNameOfDevice(deviceSn), UIFont::systemFontOfSize(14), "#FFFFFF");
    hotspot->setFrame(CGRectMake(42.5 * scale, 127 * scale, 164 * scale, 27.5 * scale));
    hotspot->setAccessibilityIdentifier("apTipHotspotName");
    // The picture's name box is drawn to the scale of the screen; a long serial shrinks into it.
    hotspot->setAdjustsFontSizeToFitWidth(true);
    hotspot->setMinimumScaleFactor(0.6);
    picture->addSubview(hotspot);
    myScrollView->addSubview(picture);

    const std::string hints[] = {NSString::stringWithFormat(wifiTipText("tvm_please_that_wifi"), deviceSn), wifiTipText("tvm_that_password")};
    // Carries the lower edge of the last strip out of the loop, to place the button under it.
    CGFloat bottom = CGRectGetMaxY(picture->frame());
    for (int i = 0; i < 2; ++i) {
        // Rows are 23 points apart before scaling. At scale 1 with the picture ending at 480, they
        // start at 499 and 522, and bottom becomes 540.
        auto strip = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(picture->frame()) + (19 + 23 * i) * scale, width, 18));
        auto text = Hotspot::label(hints[i], UIFont::systemFontOfSize(14), "#999999");
        text->setNumberOfLines(0);
        text->setFrame(CGRectMake(35 + 6 + 12, 0, width - 53, 18));
        text->setAdjustsFontSizeToFitWidth(true);
        text->setMinimumScaleFactor(0.7);
        // A 6-point square with corner radius 3 is a circle; its top at 9 - 3 centres it in the
        // 18-point strip.
        auto dot = UIView::viewWithFrame(CGRectMake(35, 9 - 3, 6, 6));
        dot->setBackgroundColor(LVColor::lv_colorWithHexString("#FE7066"));
        dot->layer()->setCornerRadius(3);
        strip->addSubview(dot);
        strip->addSubview(text);
        myScrollView->addSubview(strip);
        bottom = CGRectGetMaxY(strip->frame());
    }
    nextButton = Hotspot::gradientButton(wifiTipText("tvm_change_wifi"), "apTipSettings");
    Hotspot::gradientButtonFrame(nextButton, CGRectMake(24, bottom + 27.5 * scale, width - 48, 44));
    Hotspot::onTap(nextButton, this, &SAConectWifiTipVC::nextButtonClick, "nextButtonClick:");
    myScrollView->addSubview(nextButton);
    // Set last, as it depends on the button's frame: at scale 1 with bottom 540 the button spans
    // 567.5 to 611.5, and the content is 621.5 high, so shorter screens scroll.
    myScrollView->setContentSize(CGSizeMake(width, CGRectGetMaxY(nextButton->frame()) + 10));

    if (ctInfoString == "8") {
        auto weak = NSWeak(this);
        // The page owns the button and the button keeps this block, so a strong capture of the
        // page would form a cycle.
        changeButton = UIButtonHBExtension::hb_buttonCustomButtonWithFrame(
            CGRectZero, wifiTipText("tvm_change_qr_config"), UIFont::systemFontOfSize(16), UIColor::clearColor(),
            LVColor::lv_colorWithHexString("#4A4B5B"), [weak](const HBButton::Ptr&) {
                if (auto page = weak.lock()) page->changeToScanCode();
            });
        changeButton->setImage(UIImage::imageNamed("addDeviceChangeMode"), UIControlStateNormal);
        changeButton->setAccessibilityIdentifier("apTipChangeToCode");
        // The button was created with an empty frame; it is measured only now that title and image
        // are both in place.
        changeButton->sizeToFit();
        auto item = NSAlloc<UIBarButtonItem>();
        item->initWithCustomView(changeButton);
        navigationItem()->setRightBarButtonItem(item);
    }
}

void SAConectWifiTipVC::nextButtonClick() {
    // The handler captures nothing of the page, so it still works if the page is gone when the
    // user confirms.
    SAAlertView::showWithTitle("", NSString::stringWithFormat(wifiTipText("tvm_change_wifi_tip"), deviceSn),
                               {wifiTipText("tvm_sure")}, [](NSInteger) {
                                   SALocationRequest::shareInstance()->getLocationPower();
                                   // Opened with or without a Wi-Fi name: without one the user most needs
                                   // the settings, to join the hotspot at all.
                                   lvOpenURL(UIApplicationOpenSettingsURLString);
                               });
}

void SAConectWifiTipVC::changeToScanCode() {
    auto navigation = navigationController();
    if (!navigation) return;
    // When a details page is already in the stack, one page is popped instead of stacking another,
    // which relies on the details page lying directly beneath this one.
    for (const auto& page : navigation->viewControllers())
        if (std::dynamic_pointer_cast<SADeviceWifiInfoVC>(page)) return (void)navigation->popViewControllerAnimated(true);
    auto details = NSNew<SADeviceWifiInfoVC>();
    details->deviceSn = deviceSn;
    details->validateCode = validateCode;
    details->ctInfoString = ctInfoString;
    navigation->pushViewController(details, true);
}
