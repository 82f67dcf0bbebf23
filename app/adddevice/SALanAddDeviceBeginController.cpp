/*
 * Builds two alternative contents under one title: a picture with a tip and a search button, or a
 * notice about the missing network. viewDidLoad creates both with empty frames and then calls
 * startNetWorkMonitor, which shows one and hides the other. viewWillLayoutSubviews sets the
 * frames, working from the button at the bottom up to the tip area. A tap reaches
 * sureButtonDidCliked, which pushes the next page.
 */
#include "adddevice/SALanAddDeviceBeginController.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/SALanAddViews.h"
#include "adddevice/SALanSearchController.h"
#include "contractor/SAContractorsLanSearchController.h"
#include "network/SARequestManager.h"

namespace {

// Compared with the request manager's status; any other value leads to the no-network notice.
constexpr NSInteger kOnWifi = 2;

// Takes channels from 0 to 255 and scales them to the 0 to 1 that UIColor expects, so 51 becomes
// 0.2.
UIColor::Ptr lanBeginRgb(CGFloat red, CGFloat green, CGFloat blue) {
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1);
}

}  // namespace

void SALanAddDeviceBeginController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    titleLabel = UILabel::labelWithFrame(CGRectZero);
    titleLabel->setText(NSLocalizedString("land_search", ""));
    titleLabel->setFont(UIFont::systemFontOfSize(23, UIFontWeightMedium));
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    root->addSubview(titleLabel);

    tipView = UIView::viewWithFrame(CGRectZero);
    tipView->setBackgroundColor(UIColor::whiteColor());
    _tipImage = UIImageView::imageViewWithImage(UIImage::imageNamed("lan_add_default"));
    _tipLabel = UILabel::labelWithFrame(CGRectZero);
    _tipLabel->setText(NSLocalizedString("lan_addTip1", ""));
    _tipLabel->setFont(UIFont::boldSystemFontOfSize(16));
    _tipLabel->setTextColor(lanBeginRgb(25, 31, 37));
    _tipLabel->setTextAlignment(NSTextAlignmentCenter);
    _tipLabel->setNumberOfLines(0);
    _tipLabel->setAdjustsFontSizeToFitWidth(true);
    // The text may shrink to half its size, so 16 points go no lower than 8.
    _tipLabel->setMinimumScaleFactor(0.5);
    tipView->addSubview(_tipImage);
    tipView->addSubview(_tipLabel);
    root->addSubview(tipView);

    noNetView = UIView::viewWithFrame(CGRectZero);
    noNetView->setBackgroundColor(UIColor::whiteColor());
    noNetView->setHidden(true);
    _noNetImage = UIImageView::imageViewWithImage(UIImage::imageNamed("lan_add_default_no_net"));
    _noNetLabel = UILabel::labelWithFrame(CGRectZero);
    _noNetLabel->setText(NSLocalizedString("lan_addTip2", ""));
    _noNetLabel->setFont(UIFont::systemFontOfSize(14));
    _noNetLabel->setTextColor(lanBeginRgb(51, 51, 51));
    _noNetLabel->setTextAlignment(NSTextAlignmentCenter);
    _noNetLabel->setNumberOfLines(0);
    noNetView->addSubview(_noNetImage);
    noNetView->addSubview(_noNetLabel);
    root->addSubview(noNetView);

    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(NSLocalizedString("device_search", ""), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Half of the 44 points of height set in the layout, which makes the ends half circles;
    // clipping cuts the background image to that shape.
    button->layer()->setCornerRadius(22);
    button->setClipsToBounds(true);
    button->setAccessibilityIdentifier("lanStartSearch");
    // The page's view holds the button and the button holds this closure, so a strong capture
    // would keep the page alive for good.
    auto weak = NSWeak(this);
    button->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->sureButtonDidCliked();
        },
        UIControlEventTouchUpInside, "sureButtonDidCliked");
    // sureButton is a weak pointer, so it is the view hierarchy that keeps the button alive once
    // this method returns.
    root->addSubview(button);
    sureButton = button;
    // Has to come last, because it uses tipView, noNetView and sureButton.
    startNetWorkMonitor();
}

void SALanAddDeviceBeginController::viewWillLayoutSubviews() {
    // A layout pass that comes before viewDidLoad has no views to place, and the lines below would
    // use null pointers.
    if (!titleLabel) return;
    const CGRect bounds = view()->bounds();
    const CGFloat width = bounds.size.width;
    const CGFloat bottom = bounds.size.height - view()->safeAreaInsets().bottom;
    titleLabel->setFrame(CGRectMake(15, 6, width - 30, 32));
    const CGFloat inset = SALanAddScaled(70);
    // On a screen 375 points wide and upright, the inset is 35 and the button 305 wide, ending 30
    // points above the safe area.
    const CGRect buttonFrame = CGRectMake(inset, bottom - 30 - 44, width - 2 * inset, 44);
    if (auto button = sureButton.lock()) {
        button->setBackgroundImage(SALanAddGradientImage(CGSizeMake(lvScreenWidth() - SALanAddScaled(140), 44)),
                                   UIControlStateNormal);
        button->setFrame(buttonFrame);
    }
    const CGFloat tipTop = CGRectGetMaxY(titleLabel->frame()) + 10;
    // The tip area gets what is left between title and button, less 10 points at either end.
    tipView->setFrame(CGRectMake(15, tipTop, width - 30, CGRectGetMinY(buttonFrame) - 10 - tipTop));
    const CGRect tip = tipView->bounds();
    const CGSize picture = CGSizeMake(SALanAddScaled(600), SALanAddScaled(540));
    // The picture sits above the middle to leave room for the text: 36 points higher on a
    // 375-point screen.
    const CGFloat pictureMiddle = tip.size.height / 2 - SALanAddScaled(72);
    _tipImage->setFrame(CGRectMake((tip.size.width - picture.width) / 2, pictureMiddle - picture.height / 2,
                                   picture.width, picture.height));
    _tipLabel->setFrame(CGRectMake(0, CGRectGetMaxY(_tipImage->frame()) + SALanAddScaled(100), tip.size.width, 40));
    noNetView->setFrame(CGRectMake(0, CGRectGetMaxY(titleLabel->frame()), width, bottom - CGRectGetMaxY(titleLabel->frame())));
    const CGSize noNet = CGSizeMake(SALanAddScaled(432), SALanAddScaled(240));
    _noNetImage->setFrame(CGRectMake((width - noNet.width) / 2, SALanAddScaled(260), noNet.width, noNet.height));
    _noNetLabel->setFrame(CGRectMake(20, CGRectGetMaxY(_noNetImage->frame()) + 8, width - 40, 40));
}

void SALanAddDeviceBeginController::startNetWorkMonitor() {
    // Sets the three views from the current status alone, so a repeated call does no harm and
    // brings the page up to date.
    const bool onWifi = SARequestManager::sharedManager()->status() == kOnWifi;
    tipView->setHidden(!onWifi);
    if (auto button = sureButton.lock()) button->setHidden(!onWifi);
    noNetView->setHidden(onWifi);
}

void SALanAddDeviceBeginController::sureButtonDidCliked() {
    auto navigation = navigationController();
    if (!navigation) return;
    // The flag is read at the tap, so it may be set at any time before that.
    if (isFromContractors) navigation->pushViewController(NSNew<SAContractorsLanSearchController>(), false);
    else navigation->pushViewController(NSNew<SALanSearchController>(), false);
}
