/*
 * Shows a delete confirmation whose confirm button stays disabled until the user ticks an
 * acknowledgement. viewDidLoad stacks title, help text, tick and buttons, each placed from the
 * bottom of the one before. Taps on either button arrive in btnClick, which may run the block and
 * then closes the page. The type must be set before the view loads, since it picks the text there.
 */
#include "settings/general/SADeviceDeleteAlertVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "settings/general/SADeviceConfirmFrame.h"

void SADeviceDeleteAlertVC::viewDidLoad() {
    view()->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _conView = SADeviceConfirmFrame::makeConView(view());
    _titleLab = SADeviceConfirmFrame::makeTitle(_conView, 35, NSLocalizedString("cloud_service_alert_title", ""));
    _contentLab = SADeviceConfirmFrame::makeContent(
        _conView, CGRectGetMaxY(_titleLab->frame()) + 15,
        NSLocalizedString(_type == 1 ? "device_delete_help2" : "device_delete_help1", ""), true);

    // Created before the tick because the tick's callback needs the confirm button; placeButtons
    // gives both their frames later.
    _sureBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    std::weak_ptr<UIButton> sure = _sureBtn;
    _agreeBtn = SADeviceConfirmFrame::makeTick(UIButton::buttonWithType(UIButtonTypeCustom),
                                               NSLocalizedString("device_has_konwn", ""),
                                               [sure](const UIButton::Ptr& tick) {
                                                   // Follows the tick both ways, so clearing it
                                                   // disables confirm again.
                                                   if (auto button = sure.lock()) button->setEnabled(tick->isSelected());
                                               });
    // The tick's width limit comes from this: a block of 305 allows 245. The inner max keeps the
    // upper bound from falling under 100, which std::clamp requires.
    CGFloat width = _conView->frame().size.width;
    // 100 wide, or as wide as its picture and title when the scaled title needs more.
    const CGFloat tickWidth = std::clamp<CGFloat>(_agreeBtn->sizeThatFits(CGSizeMake(width, 25)).width, 100,
                                                  std::max<CGFloat>(100, width - 60));
    _agreeBtn->setFrame(CGRectMake((width - tickWidth) / 2, CGRectGetMaxY(_contentLab->frame()) + 15, tickWidth, 25));
    _conView->addSubview(_agreeBtn);

    // The buttons belong to the page, so a strong capture in their action would keep the page
    // alive in a cycle.
    auto weak = NSWeak(this);
    auto lines = SADeviceConfirmFrame::placeButtons(
        _conView, CGRectGetMaxY(_agreeBtn->frame()) + 25, 40, _cancelBtn, _sureBtn,
        NSLocalizedString("mine_delete_title", ""), [weak](const UIButton::Ptr& button) {
            if (auto page = weak.lock()) page->btnClick(button);
        });
    _lineView = lines.line;
    _hLineView = lines.hLine;
    _sureBtn->setTitleColor(LVColor::lv_colorWithHexString("#999999"), UIControlStateDisabled);
    // Matches the tick, which starts unselected.
    _sureBtn->setEnabled(false);
}

void SADeviceDeleteAlertVC::btnClick(const UIButton::Ptr& button) {
    // Holds the page until the end, since the block may release the last other reference to it.
    auto self = shared_from_this();
    if (button && button->tag() == 1 && _block) _block("", 1);
    dismissViewControllerAnimated(true);
}
