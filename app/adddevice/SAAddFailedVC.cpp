/*
 * Builds two pages, each once when its view loads: the failure page from _type and the reasons
 * page from type, so both values have to be set before the page is shown. From the failure page,
 * helpClick pushes the reasons page and hands it the type, resetClick retries, and back and goBack
 * leave. The texts test the type for 1 while the retry and the way back test it for 0, so the two
 * agree for exactly those two values.
 */
#include "adddevice/SAAddFailedVC.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "adddevice/SAHotspotPageParts.h"
#include "adddevice/SADeviceReadyConfigVC.h"
#include "home/scene/SASceneReply.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "adddevice/SAReadyConfigVC.h"
#include "common/categories/UILabel+HBExtension.h"

void SAAddFailedVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setupNavi();
    setupView();
}

void SAAddFailedVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void SAAddFailedVC::setupView() {
    const bool change = _type == 1;
    setTitle(NSLocalizedString(change ? "device_changeWifi_failed" : "device_connect_failed", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Vertical positions hang from top, 60 points below the bars: the title starts at top, the
    // tips run from top + 44 to top + 110, and the button starts at top + 150, which leaves 40
    // points between them.
    const CGFloat top = SASceneReply::barsHeight() + 60, scale = SASceneReply::fontScale();
    _titleLab = NSNew<UILabel>();
    _titleLab->setFrame(CGRectMake(20, top, screen.width - 40, 30));
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setFont(UIFont::boldSystemFontOfSize(20 * scale));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    _titleLab->setText(NSLocalizedString(change ? "device_changeWifi_failed" : "device_connect_failed", ""));
    _subTitleLab = NSNew<UILabel>();
    _subTitleLab->setFrame(CGRectMake(30, top + 44, screen.width - 60, 66));
    _subTitleLab->setNumberOfLines(0);
    _subTitleLab->setTextAlignment(NSTextAlignmentCenter);
    _subTitleLab->setFont(UIFont::systemFontOfSize(14 * scale));
    _subTitleLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _subTitleLab->setText(NSLocalizedString(change ? "device_changeWifi_failed_tips" : "device_failed_reConfgi_tips", ""));
    // The page's view holds the button and the button keeps its handler, so a strong capture would
    // tie the page to itself and keep it alive after it is popped.
    auto weak = NSWeak<SAAddFailedVC>(this);
    // The width is clamped at 0: a screen 40 points wide would otherwise give -8.
    _reBtn = SASceneReply::textButton(CGRectMake(24, top + 150, std::max<CGFloat>(0, screen.width - 48), 44),
                                      NSLocalizedString("device_reConfig", ""), "#FFFFFF", 17, [weak] {
        if (auto page = weak.lock()) page->resetClick();
    }, "resetClick:");
    _reBtn->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    // Half of the button's height of 44, which makes its ends full half circles.
    _reBtn->layer()->setCornerRadius(22);
    _reBtn->setClipsToBounds(true);
    for (const auto& part : std::vector<UIView::Ptr>{_titleLab, _subTitleLab, _reBtn}) view()->addSubview(part);
}

void SAAddFailedVC::setupNavi() {
    hiddenNaviBarLine();
    auto weak = NSWeak<SAAddFailedVC>(this);
    _reasonButton = SAHotspotPageParts::navigationTextButton(NSLocalizedString("device_wifi_failed_reason", ""));
    _reasonButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->helpClick();
    }, UIControlEventTouchUpInside, "helpClick");
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(_reasonButton);
    navigationItem()->setRightBarButtonItem(item);
}

void SAAddFailedVC::helpClick() {
    auto reasons = NSNew<SAAddFailedReasonVC>();
    // Set before the push, because the reasons page picks its text while its view loads.
    reasons->type = _type;
    if (auto navigation = navigationController()) navigation->pushViewController(reasons, true);
}

void SAAddFailedVC::resetClick() {
    // A failed add is retried from pages already on the stack. A Wi-Fi change gets a new page,
    // which therefore has to be given the serial.
    if (_type == 0) return goBack();
    auto navigation = navigationController();
    if (!navigation) return;
    auto ready = NSNew<SADeviceReadyConfigVC>();
    ready->deviceSn = _deviceSn;
    navigation->pushViewController(ready, true);
}

void SAAddFailedVC::back() {
    if (_type == 0) return goBack();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SAAddFailedVC::goBack() {
    auto navigation = navigationController();
    if (!navigation) return;
    // The stack is walked from the root upwards, so of several matches the lowest is taken. The
    // return follows the pop at once, since the pop changes the stack being walked.
    for (const auto& page : navigation->viewControllers()) {
        if (std::dynamic_pointer_cast<SAReadyConfigVC>(page)) {
            navigation->popToViewController(page, true);
            return;
        }
    }
    if (_isFromHome) navigation->popToRootViewControllerAnimated(true);
    else navigation->popViewControllerAnimated(true);
}

void SAAddFailedReasonVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_addFailed_reason", ""));
    setupView();
}

void SAAddFailedReasonVC::setupView() {
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat top = SASceneReply::barsHeight();
    _card = NSNew<UIView>();
    _card->setBackgroundColor(UIColor::whiteColor());
    _card->setFrame(CGRectMake(0, top + 10, screen.width, 30));
    _reasonLabel = NSNew<UILabel>();
    _reasonLabel->setFrame(CGRectMake(15, 15, std::max<CGFloat>(0, screen.width - 30), 0));
    _reasonLabel->setNumberOfLines(0);
    // Sized by the shorter side, so orientation does not change it: 375 points give 16, and 414
    // give 414 / 375 * 16 = 17.66.
    _reasonLabel->setFont(UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * 16, UIFontWeightRegular));
    _reasonLabel->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    _reasonLabel->setText(NSLocalizedString(type == 1 ? "device_wifi_reason2" : "device_wifi_reason1", ""));
    // The spacing goes in after the text and before the measuring, because it adds to the height
    // measured below.
    UILabelHBExtension::hb_lineSpaceWithSpacing(*_reasonLabel, 8);
    CGRect frame = _reasonLabel->frame();
    // The width stays fixed and 10000 stands for no practical height limit. A text 100 points high
    // makes the card 130 high, 15 points of margin above and below.
    frame.size.height = _reasonLabel->sizeThatFits(CGSizeMake(frame.size.width, 10000)).height;
    _reasonLabel->setFrame(frame);
    _card->setFrame(CGRectMake(0, top + 10, screen.width, frame.size.height + 30));
    _card->addSubview(_reasonLabel);
    view()->addSubview(_card);
}
