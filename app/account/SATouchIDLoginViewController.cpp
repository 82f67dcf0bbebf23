/*
 * Gates the app behind the phone owner's check and turns the manager's result codes into an
 * outcome for the page. Loading registers the page as the manager's delegate, builds the views and
 * starts the prompt; the answer comes back through touchCallBackMethodType, which moves to the
 * main queue and dismisses the page on success. The password route leaves another way, by ending
 * the session and switching the window's root. The getters create their views on first use, and
 * setUI places them once from the bounds found at load.
 */
#include "account/SATouchIDLoginViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+Extension.h"
#include "network/SAUserInfo.h"
#include "shell/UIWindow+Extension.h"

void SATouchIDLoginViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // Registration comes before touchIdLoginAction because openTouchId can report a failure before
    // it returns, and with no delegate set that code would be lost. The manager holds the page
    // weakly, so registering does not keep it alive.
    SATouchIDManager::shareManager()->setTouchDelegate(std::static_pointer_cast<SATouchIDLoginViewController>(shared_from_this()));
    setUI();
    touchIdLoginAction();
}

const UIImageView::Ptr& SATouchIDLoginViewController::avatarImgView() {
    if (!_avatarImgView) {
        _avatarImgView = UIImageView::imageViewWithImage(nullptr);
        // Without clipping, the corner radius that setUI puts on the layer would not cut the
        // picture to its round shape.
        _avatarImgView->setClipsToBounds(true);
    }
    return _avatarImgView;
}

const UILabel::Ptr& SATouchIDLoginViewController::nameLab() {
    if (!_nameLab) {
        _nameLab = UILabel::labelWithFrame(CGRectZero);
        _nameLab->setFont(UIFont::systemFontOfSize(16));
        _nameLab->setTextAlignment(NSTextAlignmentCenter);
        _nameLab->setTextColor(UIColorExtension::colorWithHexString("#000000"));
    }
    return _nameLab;
}

const UIButton::Ptr& SATouchIDLoginViewController::touchBtn() {
    if (!_touchBtn) {
        _touchBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _touchBtn->setAccessibilityIdentifier("touchIdLogin");
        // The page owns the button and the button owns this action, so a strong capture would form
        // a cycle that keeps both alive.
        auto weak = NSWeak(this);
        _touchBtn->addTarget(
            nullptr,
            [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
                if (auto page = weak.lock()) page->touchIdLoginAction();
            },
            UIControlEventTouchUpInside, "touchIdLoginAction");
    }
    return _touchBtn;
}

const UIButton::Ptr& SATouchIDLoginViewController::pwdBtn() {
    if (!_pwdBtn) {
        _pwdBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _pwdBtn->setAccessibilityIdentifier("touchIdPasswordLogin");
        auto weak = NSWeak(this);
        _pwdBtn->addTarget(
            nullptr,
            [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
                if (auto page = weak.lock()) page->pwdLoginAction();
            },
            UIControlEventTouchUpInside, "pwdLoginAction");
    }
    return _pwdBtn;
}

void SATouchIDLoginViewController::setUI() {
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const CGRect bounds = root->bounds();

    auto avatar = avatarImgView();
    const CGFloat side = lvAdaptedWidth(64);
    // Centred by halving the free width: with bounds 375 wide and a side of 64, x is (375 - 64) /
    // 2 = 155.5. The top is measured from below the status and navigation bars.
    avatar->setFrame(CGRectMake((bounds.size.width - side) / 2, lvAdaptedWidth(23) + lvStatusBarAndNavigationBarHeight(),
                                side, side));
    // 32 is half of the 64 side, which makes the square a circle; change the two together.
    avatar->layer()->setCornerRadius(lvAdaptedWidth(32));
    auto picture = SAUserInfo::getUserAvatar();
    avatar->setImage(picture ? picture : UIImage::imageNamed("mine_logout_avatar"));
    root->addSubview(avatar);

    auto name = nameLab();
    name->setText(SAUserInfo::getNickname().value_or(""));
    // The label is sized to its text and then centred by its frame, so the text has to be set
    // before measuring.
    const CGSize nameSize = name->sizeThatFits({bounds.size.width, 100});
    name->setFrame(CGRectMake((bounds.size.width - nameSize.width) / 2, CGRectGetMaxY(avatar->frame()) + lvAdaptedWidth(12),
                              nameSize.width, nameSize.height));
    root->addSubview(name);

    auto touch = touchBtn();
    touch->setTitle(NSLocalizedString("mine_touchid_login", ""), UIControlStateNormal);
    auto icon = UIImage::imageNamed("icon_touch");
    // Template rendering makes the icon take the tint colour set below instead of its own colours.
    touch->setImage(icon ? icon->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate) : nullptr, UIControlStateNormal);
    touch->setTintColor(UIColorExtension::colorWithHexString("#0095FF"));
    touch->setTitleColor(UIColorExtension::colorWithHexString("#999999"), UIControlStateNormal);
    const CGFloat touchHeight = lvAdaptedWidth(120);
    touch->setFrame(CGRectMake(0, (bounds.size.height - touchHeight) / 2, bounds.size.width, touchHeight));
    LVButton::lv_setImagePosition(touch, 2, lvAdaptedWidth(12));
    root->addSubview(touch);

    auto password = pwdBtn();
    password->setTitle(NSLocalizedString("mine_pwd_login", ""), UIControlStateNormal);
    password->titleLabel()->setFont(lvSystemFont(17));
    password->setTitleColor(UIColorExtension::colorWithHexString("#46B2FF"), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(password, UIEdgeInsetsMake(8, 8, 8, 8));
    const CGSize passwordSize = password->sizeThatFits({bounds.size.width, 100});
    // Placed upwards from the bottom edge: safe margin, then a gap, then the button's own height.
    // The title and font must be set before sizeThatFits, or the frame would fit other text.
    password->setFrame(CGRectMake((bounds.size.width - passwordSize.width) / 2,
                                  bounds.size.height - lvAdaptedWidth(12) - lvTabbarSafeBottomMargin() - passwordSize.height,
                                  passwordSize.width, passwordSize.height));
    root->addSubview(password);
}

// The return value is dropped because the outcome reaches the page through the delegate call.
void SATouchIDLoginViewController::touchIdLoginAction() { SATouchIDManager::shareManager()->openTouchId(false); }

void SATouchIDLoginViewController::pwdLoginAction() {
    // Holds the page until the method ends, since the callback or the root switch may release its
    // last other owner.
    auto self = shared_from_this();
    // The presenter hears of the choice while the token still exists; the token is cleared before
    // the switch, so the new root is set up with the session already ended.
    if (_callBack) _callBack(2);
    SAUserInfo::clearUserToken();
    UIWindowExtension::switchRootViewController(lvKeyWindow());
}

void SATouchIDLoginViewController::touchCallBackMethodType(NSInteger type) {
    std::weak_ptr<SATouchIDLoginViewController> weak =
        std::static_pointer_cast<SATouchIDLoginViewController>(shared_from_this());
    // The block holds the page weakly, so a result that arrives after the page has gone is dropped
    // instead of prolonging its life.
    dispatch_async(dispatch_get_main_queue(), [weak, type] {
        auto page = weak.lock();
        // A code other than 1000 leaves the page up without a message: after 1 (cancelled by the
        // user), both buttons are still there to prompt again or go to the password login.
        if (!page || type != 1000) return;
        if (page->_callBack) page->_callBack(1);
        page->hideViewController();
    });
}

void SATouchIDLoginViewController::hideViewController() { dismissViewControllerAnimated(true); }
