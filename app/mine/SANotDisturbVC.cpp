/*
 * Shows a question in a centred panel over a dimmed background and reports the answer through a
 * block. viewDidLoad creates the views without frames, and viewWillLayoutSubviews sizes the panel
 * from the measured text. The tick and both buttons share one action, btnClick, which tells them
 * apart by tag: the tick changes its own selected state, and a button passes that state on with
 * its tag and dismisses the page.
 */
#include "mine/SANotDisturbVC.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

void SANotDisturbVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _panel = UIView::viewWithFrame(CGRectZero);
    _panel->setBackgroundColor(UIColor::whiteColor());
    _panel->layer()->setCornerRadius(lvAdaptedWidth(8));
    _panel->setClipsToBounds(true);
    root->addSubview(_panel);

    _contentLab = UILabel::labelWithFrame(CGRectZero);
    _contentLab->setNumberOfLines(0);
    _contentLab->setTextAlignment(NSTextAlignmentCenter);
    _contentLab->setFont(UIFont::systemFontOfSize(16));
    _contentLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _contentLab->setText(NSLocalizedString("push_not_disturb_tip", ""));
    _panel->addSubview(_contentLab);

    // The page owns the buttons that store this action, so the action holds the page weakly to
    // avoid a cycle.
    auto weak = NSWeak(this);
    auto action = [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->btnClick(std::static_pointer_cast<UIButton>(sender));
    };
    _agreeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _agreeBtn->setTag(0);
    _agreeBtn->setImage(UIImage::imageNamed("login_agree_normal"), UIControlStateNormal);
    _agreeBtn->setImage(UIImage::imageNamed("login_agree_select"), UIControlStateSelected);
    _agreeBtn->setAdjustsImageWhenHighlighted(false);
    _agreeBtn->setTitle(NSLocalizedString("push_not_disturb_again", ""), UIControlStateNormal);
    _agreeBtn->setTitleColor(LVColor::lv_colorWithHexString("#999999"), UIControlStateNormal);
    _agreeBtn->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    _agreeBtn->setTitleEdgeInsets(UIEdgeInsetsMake(0, 6, 0, 0));
    _agreeBtn->addTarget(nullptr, action, UIControlEventTouchUpInside, "btnClick:");
    _panel->addSubview(_agreeBtn);

    int tag = 1;
    // The loop walks over the addresses of the two members so that it can assign them. The first
    // pass makes cancel with tag 1 and style 0, the second makes sure with tag 2 and style 1;
    // swapping the order would swap the reported tags.
    for (auto* button : {&_cancelBtn, &_sureBtn}) {
        *button = QZAlertButton::button();
        (*button)->setButtonStyle(tag == 1 ? 0 : 1);
        (*button)->setTag(tag);
        (*button)->setTitle(NSLocalizedString(tag == 1 ? "cancel" : "sure", ""), UIControlStateNormal);
        (*button)->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        (*button)->addTarget(nullptr, action, UIControlEventTouchUpInside, "btnClick:");
        _panel->addSubview(*button);
        ++tag;
    }
}

void SANotDisturbVC::viewWillLayoutSubviews() {
    // Layout needs the views from viewDidLoad; the panel stands for all of them here.
    if (!_panel) return;
    CGRect bounds = view()->bounds();
    // Example at a scale of 1 on a 375 by 667 page: the panel is 305 wide and the text 265. With a
    // text height of 40, y runs 28, 84, 128 and ends at 172, the panel's height, which puts its
    // origin at (35, 247.5).
    CGFloat width = bounds.size.width - lvAdaptedWidth(70);
    CGFloat inner = width - lvAdaptedWidth(40);
    CGFloat y = lvAdaptedWidth(28);
    CGFloat height = _contentLab->sizeThatFits({inner, 1000}).height;
    _contentLab->setFrame({{lvAdaptedWidth(20), y}, {inner, height}});
    y += height + lvAdaptedWidth(16);
    _agreeBtn->setFrame({{lvAdaptedWidth(20), y}, {inner, lvAdaptedWidth(24)}});
    y += lvAdaptedWidth(24) + lvAdaptedWidth(20);
    CGFloat buttonHeight = lvAdaptedWidth(44);
    _cancelBtn->setFrame({{0, y}, {width / 2, buttonHeight}});
    _sureBtn->setFrame({{width / 2, y}, {width / 2, buttonHeight}});
    y += buttonHeight;
    // The panel is framed last because y holds the full content height only now.
    _panel->setFrame({{(bounds.size.width - width) / 2, (bounds.size.height - y) / 2}, {width, y}});
}

void SANotDisturbVC::btnClick(const UIButton::Ptr& button) {
    if (!button) return;
    if (button->tag() == 0) {
        button->setSelected(!button->isSelected());
        return;
    }
    // The block or the dismissal may drop the last outside reference, so the page holds itself
    // until the method ends.
    auto self = shared_from_this();
    // The block runs before the dismissal starts, so it is called while this page is still
    // presented.
    if (_block) _block(_agreeBtn && _agreeBtn->isSelected() ? "1" : "0", button->tag());
    dismissViewControllerAnimated(true);
}
