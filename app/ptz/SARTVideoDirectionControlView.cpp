/*
 * Lays a control panel over the key window, below the space for a 16:9 picture, and turns its
 * button taps into callbacks. showVideoDirectionViewfromAp works out the frame, builds the panel,
 * shows it and then stores the callbacks. The buttons made in createOwnButtons lead to
 * setButtonAction and closeButtonAction, which call those blocks. Closing ends in hideAlertview,
 * which clears the window of every panel of this class among its direct subviews.
 */
#include "ptz/SARTVideoDirectionControlView.h"

#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"

namespace {

// The navigation bar's bottom: 88 on a phone with a home indicator, else 64.
CGFloat navigationBottom() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    // The version test comes first because safeAreaInsets exists only from iOS 11 on. Without a
    // delegate or window the result is 64.
    const bool indicator = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
                           window->safeAreaInsets().bottom > 0;
    return indicator ? 88 : 64;
}

UIButton::Ptr pillButton(const std::string& key, const std::string& image, CGRect frame) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    button->layer()->setCornerRadius(lvAdaptedWidth(14));
    button->layer()->setMasksToBounds(true);
    // Moves the title 3 points right and the image 3 points left, a gap of 6. The left and right
    // insets cancel out, so the room for the content stays the same.
    button->setTitleEdgeInsets(UIEdgeInsetsMake(0, 3, 0, -3));
    button->setImageEdgeInsets(UIEdgeInsetsMake(0, -3, 0, 3));
    return button;
}

}  // namespace

SARTVideoDirectionControlView::Ptr SARTVideoDirectionControlView::showVideoDirectionViewfromAp(
    bool fromAp, DirectionBlock block, CancelBlock cancel, const std::string& withDeviceSNChannel, bool withPZTSet) {
    const CGFloat width = lvScreenWidth();
    // With a width of 375 and a home indicator this is 210.94 + 88 = 298.94, plus s(30) when
    // fromAp is set and s(20) + s(56) otherwise. The panel takes the rest of the screen below.
    const CGFloat top = width * 9 / 16 + navigationBottom() + (fromAp ? s(30) : s(20) + s(56));
    const CGFloat height = lvScreenHeight() - top;
    // True when the space left is under s(385) plus the bottom margin; initWithFrame gets it along
    // with the frame.
    const bool compact = height < s(385) + lvTabbarSafeBottomMargin();

    auto panel = NSAlloc<SARTVideoDirectionControlView>();
    // The container takes the panel's size before the layout reads it.
    panel->_containerView = UIView::viewWithFrame(CGRectMake(0, 0, width, 0));
    panel->_containerView->setBackgroundColor(UIColor::whiteColor());
    panel->_containerView->setFrame(CGRectMake(0, 0, width, height));
    panel->initWithFrame(CGRectMake(0, top, width, height), compact, withPZTSet);
    // Without a key window the panel is still built and returned, but it is attached to nothing.
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(panel);

    // Set outside the animation block, so the container starts enlarged by a tenth and shrinks to
    // its true size.
    panel->_containerView->setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    auto container = panel->_containerView;
    UIView::animateWithDuration(0.2, [container] { container->setTransform(CGAffineTransformIdentity); });
    panel->setVideoDirectionControlBlock(std::move(block));
    // Setting this after the buttons exist is enough, because closeButtonAction reads the block at
    // the time of the tap.
    panel->setVideoDirectionControlCancel(std::move(cancel));
    panel->setDeviceSN_Channel(withDeviceSNChannel);
    RectCorners::setRectCorners(panel->_containerView, UIRectCornerTopLeft | UIRectCornerTopRight, s(8));
    return panel;
}

SARTVideoDirectionControlView::Ptr SARTVideoDirectionControlView::showVideoDirectionViewBlock(
    DirectionBlock block, CancelBlock cancel, const std::string& withDeviceSNChannel, bool withPZTSet) {
    return showVideoDirectionViewfromAp(false, std::move(block), std::move(cancel), withDeviceSNChannel, withPZTSet);
}

// Gives s(30) + s(8) when _needFixUI is set, s(53) + s(8) when only the PTZ settings are
// supported, and plain s(53) otherwise.
CGFloat SARTVideoDirectionControlView::padTopGap() const {
    const CGFloat gap = _needFixUI ? s(30) : s(53);
    return gap + (_needFixUI || _isSupportPTZSet ? s(8) : 0);
}

// _isSupportPTZSet must be set before this runs, since it is read once here to hide or show the
// settings button.
void SARTVideoDirectionControlView::createOwnButtons() {
    auto weak = NSWeak<SARTVideoDirectionControlView>(this);
    const CGFloat width = _containerView->bounds().size.width;

    _closeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _closeBtn->setFrame(CGRectMake(width - s(15) - s(22), s(15), s(22), s(22)));
    _closeBtn->setImage(UIImage::imageNamed("alert_close_icon"), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(_closeBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    _closeBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto panel = weak.lock()) panel->closeButtonAction();
    }, UIControlEventTouchUpInside, "closeButtonAction:");
    _containerView->addSubview(_closeBtn);

    // One handler serves both pill buttons, and setButtonAction tells them apart by the sender.
    // The panel owns the buttons, hence the weak pointer.
    auto buttonAction = [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto panel = weak.lock()) panel->setButtonAction(std::static_pointer_cast<UIButton>(sender));
    };
    _setBtn = pillButton("ptz_set_title", "ptz_cloud_set_icon", CGRectMake(s(15), s(14), s(100), s(28)));
    _setBtn->layer()->setBorderColor(UIColor::colorWithRed(238 / 255.0, 238 / 255.0, 238 / 255.0, 1)->CGColor());
    _setBtn->layer()->setBorderWidth(s(1));
    _setBtn->setHidden(!_isSupportPTZSet);
    _setBtn->addTarget(nullptr, buttonAction, UIControlEventTouchUpInside, "setButtonAction:");
    _containerView->addSubview(_setBtn);

    _autoBtn = pillButton("ptz_auto_patrol", "ptz_patrol_icon", CGRectMake(s(256), s(246), s(100), s(28)));
    _autoBtn->setBackgroundColor(UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 248 / 255.0, 1));
    _autoBtn->addTarget(nullptr, buttonAction, UIControlEventTouchUpInside, "setButtonAction:");
    _containerView->addSubview(_autoBtn);
}

void SARTVideoDirectionControlView::hideAlertview() {
    // The window may hold the last strong reference, so this keeps the panel alive until the
    // method returns.
    auto self = std::static_pointer_cast<SARTVideoDirectionControlView>(shared_from_this());
    removeFromSuperview();
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    // A copy of the list, so removing views does not disturb the loop. Each show call adds a
    // panel, and the loop also takes off those left from earlier calls.
    const auto subviews = window->subviews();
    for (const auto& view : subviews)
        if (std::dynamic_pointer_cast<SARTVideoDirectionControlView>(view)) view->removeFromSuperview();
}

void SARTVideoDirectionControlView::setButtonAction(const UIButton::Ptr& sender) {
    if (!_PTZSetClickBlock) return;
    // Sends 1 for the settings button and 2 for any other sender, null included, with the control
    // rate as it is at the tap.
    _PTZSetClickBlock(sender && sender == _setBtn ? 1 : 2, controlRate());
}

void SARTVideoDirectionControlView::closeButtonAction() {
    // The cancel block may release the owner's reference, and hideAlertview still has to run on a
    // live panel. The block is called first, while the panel has not yet been removed here.
    auto self = shared_from_this();
    if (_videoDirectionControlCancel) _videoDirectionControlCancel();
    hideAlertview();
}
