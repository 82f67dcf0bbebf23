/*
 * Controls a picker that is added to the window beside the backdrop, not inside it, so the two
 * have to be removed separately. The picker is built off screen, and its show callback either
 * slides it in or, when there are no rows, removes both views. A confirmed choice is passed on
 * before the picker slides out. Opening and closing use the same frame helpers, which work from
 * the longer and shorter screen sides.
 */
#include "live/SAAddChannelBackView.h"

#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "Foundation/NSBundle.h"
#include "shell/AppDelegate.h"

namespace {

constexpr NSTimeInterval kSlide = 0.5;

// L and S: the longer and the shorter side of the screen.
CGSize sides() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return CGSizeMake(std::max(size.width, size.height), std::min(size.width, size.height));
}

CGSize addChannelScreenSize() { return UIScreen::mainScreen()->bounds().size; }

// Prefers the app delegate's window and falls back to the key window; the result can be null, so
// callers check it.
std::shared_ptr<UIWindow> addChannelWindow() {
    auto app = UIApplication::sharedApplication();
    auto window = app->delegate() ? app->delegate()->window() : nullptr;
    return window ? window : app->keyWindow();
}

bool isIphoneX() {
    auto app = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    return app && app->isIphoneXType();
}

}  // namespace

void SAAddChannelBackView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    std::weak_ptr<SAAddChannelBackView> weak = self<SAAddChannelBackView>();
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        // Passing true asks for immediate removal, whatever the picker's orientation.
        if (auto back = weak.lock()) back->endSelectChannelIsLand(true);
    }, "endSelectChannelIsLand:");
    addGestureRecognizer(tap);
}

CGRect SAAddChannelBackView::openFrame(bool land, CGFloat pickerHeight) {
    const CGFloat L = sides().width, S = sides().height;
    if (land) {
        // On a 375 by 812 screen the landscape picker is 375 * 550 / 750 = 275 wide and starts at
        // 537, or at 493 with the 44 point inset. In portrait it starts at 135 from the top.
        const CGFloat width = S * 550 / 750;
        return CGRectMake(L - width - (isIphoneX() ? 44 : 0), 0, width, S);
    }
    return CGRectMake(0, S * 270 / 750, addChannelScreenSize().width, pickerHeight);
}

CGRect SAAddChannelBackView::closedFrame(bool land) {
    const CGFloat L = sides().width, S = sides().height;
    // Same width and height as the open landscape frame, so that slide changes only the x
    // position.
    if (land) return CGRectMake(L, 0, S * 550 / 750, S);
    return CGRectMake(0, addChannelScreenSize().height, addChannelScreenSize().width, 400);
}

void SAAddChannelBackView::creatUIAllDeviceSourceArray(const std::vector<SADeviceModel::Ptr>& devices,
                                                       const std::vector<SAChannelModel::Ptr>& withDeviceSelectedArr) {
    const bool land = NSUserDefaults::standardUserDefaults()->boolForKey("GYLand");
    const CGFloat S = sides().height, W = addChannelScreenSize().width, H = addChannelScreenSize().height;
    allView = NSAlloc<SASelectAddChannelView>();
    if (land) {
        allView->initWithFrame(closedFrame(true));
        allView->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
        allView->landView = true;
    } else {
        // The height reaches from the open position to the bottom edge, 812 - 135 = 677 on a 375
        // by 812 screen. show reads it back from the frame for openFrame.
        allView->initWithFrame(CGRectMake(0, H, W, H - S * 270 / 750));
        allView->setBackgroundColor(UIColor::whiteColor());
        SAVideoTool::cutCircleView(allView, S * 28 / 750);
    }
    allView->setClipsToBounds(true);
    allView->allDeviceSourceArray = devices;
    allView->deviceSelectedArr = withDeviceSelectedArr;
    // The backdrop owns the picker and the picker owns these callbacks, so a strong capture would
    // keep both alive for good.
    std::weak_ptr<SAAddChannelBackView> weak = self<SAAddChannelBackView>();
    allView->AddDevicesBlock = [weak](const std::vector<SADeviceModel::Ptr>& chosen) {
        auto back = weak.lock();
        if (!back) return;
        // Confirming with nothing chosen still closes the picker but does not call the callback.
        if (!chosen.empty() && back->AddDevicesCallBack) back->AddDevicesCallBack(chosen);
        back->endSelectChannelIsLand(false);
    };
    allView->showCallBack = [weak](const std::vector<SADeviceModel::Ptr>& rows) {
        if (auto back = weak.lock()) back->show(rows);
    };
    // Called after the lists and callbacks are set, so that anything it triggers finds them in
    // place.
    allView->creatUI();
    if (auto window = addChannelWindow()) window->addSubview(allView);
}

void SAAddChannelBackView::show(const std::vector<SADeviceModel::Ptr>& rows) {
    if (rows.empty()) {
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("tvm_no_device_add", ""));
        removeBoth();
        return;
    }
    setHidden(false);
    // The animation holds its own reference to the picker, so it does not depend on allView
    // staying unchanged during the slide.
    auto picker = allView;
    const bool land = picker->landView;
    const CGRect open = openFrame(land, picker->frame().size.height);
    std::weak_ptr<SAAddChannelBackView> weak = self<SAAddChannelBackView>();
    UIView::animateWithDuration(kSlide, [weak, picker, open] {
        if (auto back = weak.lock()) back->setAlpha(0.7);
        picker->setFrame(open);
    });
    STProgressHUD::dismiss();
}

void SAAddChannelBackView::removeBoth() {
    if (allView) allView->removeFromSuperview();
    removeFromSuperview();
}

void SAAddChannelBackView::endSelectChannelIsLand(bool isLand) {
    setHidden(true);
    // Leaving the superview may drop the last reference to this view; keep holds it until the
    // method returns.
    auto keep = self<SAAddChannelBackView>();
    // Without a picker there is nothing to slide, so the immediate path is taken then too.
    if (isLand || !allView) {
        if (allView) allView->setHidden(true);
        removeBoth();
        return;
    }
    auto picker = allView;
    const CGRect closed = closedFrame(picker->landView);
    std::weak_ptr<SAAddChannelBackView> weak = keep;
    // The backdrop is already hidden, so only the picker is seen moving. It stays in the window
    // until the slide ends, and the backdrop is removed then if it still exists.
    UIView::animateWithDuration(kSlide, [picker, closed] { picker->setFrame(closed); }, [weak, picker](bool) {
        picker->removeFromSuperview();
        if (auto back = weak.lock()) back->removeFromSuperview();
    });
}
