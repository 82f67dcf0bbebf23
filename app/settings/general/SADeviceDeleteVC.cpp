/*
 * Asks the user to confirm a text given by the caller. viewDidLoad creates the views and then runs
 * the layout itself, which sizes the block to the text and wires both buttons to btnClick. The
 * text and block are read from members; the text must be set before loading, while the block is
 * looked up at the tap.
 */
#include "settings/general/SADeviceDeleteVC.h"

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "settings/general/SADeviceConfirmFrame.h"

void SADeviceDeleteVC::viewDidLoad() {
    view()->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _conView = SADeviceConfirmFrame::makeConView(view());
    _titleLab = UILabel::labelWithFrame(CGRectZero);
    _titleLab->setNumberOfLines(0);
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setFont(SADeviceConfirmFrame::font(16));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _titleLab->setText(_text);
    _conView->addSubview(_titleLab);
    _cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _sureBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    viewWillLayoutSubviews();
}

void SADeviceDeleteVC::viewWillLayoutSubviews() {
    // The cancel button's superview serves as the "already laid out" mark. Without it, each later
    // layout pass would add further lines and button targets. A pass before viewDidLoad finds no
    // block and returns.
    if (!_conView || _cancelBtn->superview()) return;  // laid out once, when loaded
    CGFloat width = _conView->frame().size.width;
    // The label wraps without a line limit, so a longer text pushes the buttons down and makes the
    // block higher.
    CGFloat height = _titleLab->sizeThatFits(CGSizeMake(width - 60, 10000)).height;
    _titleLab->setFrame(CGRectMake(30, 30, width - 60, height));
    auto weak = NSWeak(this);
    SADeviceConfirmFrame::placeButtons(_conView, CGRectGetMaxY(_titleLab->frame()) + 30, 40, _cancelBtn, _sureBtn,
                                       NSLocalizedString("sure", ""), [weak](const UIButton::Ptr& button) {
                                           if (auto page = weak.lock()) page->btnClick(button);
                                       });
    // Must follow placeButtons, which sets its own cancel title.
    _cancelBtn->setTitle(NSLocalizedString("cancel", ""), UIControlStateNormal);
}

void SADeviceDeleteVC::btnClick(const UIButton::Ptr& button) {
    // Keeps the page alive while the block runs, so the dismissal after it still has a valid
    // object.
    auto self = shared_from_this();
    if (button && button->tag() == 1 && _block) _block("", 1);
    dismissViewControllerAnimated(true);
}
