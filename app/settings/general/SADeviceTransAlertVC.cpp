/*
 * Asks for confirmation of a transfer over a dimmed background and reports the answer through a
 * block. viewDidLoad stacks title, text, optional tick and buttons, each placed from the lower
 * edge of the one before. It alone reads the type and isShow, so both must be set before the view
 * loads. Taps arrive in btnClick, which tells the buttons apart by tag.
 */
#include "settings/general/SADeviceTransAlertVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIImageView.h"
#include "settings/general/SADeviceConfirmFrame.h"

DeviceTransButton::Ptr DeviceTransButton::button() {
    auto button = NSAlloc<DeviceTransButton>();
    button->initWithType(UIButtonTypeCustom);
    return button;
}

void DeviceTransButton::layoutSubviews() {
    // The base layout goes first, since the image and title frames it sets are read and adjusted
    // below.
    UIButton::layoutSubviews();
    auto image = imageView();
    auto title = titleLabel();
    if (!image || !title) return;
    CGRect imageFrame = image->frame();
    imageFrame.origin.y = 0;
    image->setFrame(imageFrame);
    // The title may take more lines than the button is high: it keeps them all, centred on the button and
    // running over its edges, as the platform's button lets a title of several lines do.
    const CGFloat x = CGRectGetMaxX(imageFrame) + 8;
    const CGFloat width = std::max<CGFloat>(0, bounds().size.width - x);
    // A title 48 high in a button 25 high gets y = (25 - 48) / 2 = -11.5, so it sticks out equally
    // above and below.
    const CGFloat height = std::max(title->frame().size.height, title->sizeThatFits(CGSizeMake(width, 10000)).height);
    title->setFrame(CGRectMake(x, (bounds().size.height - height) / 2, width, height));
}

void SADeviceTransAlertVC::viewDidLoad() {
    view()->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _conView = SADeviceConfirmFrame::makeConView(view());
    _titleLab = SADeviceConfirmFrame::makeTitle(_conView, 30, NSLocalizedString("device_set_trans", ""));
    _contentLab = SADeviceConfirmFrame::makeContent(
        _conView, CGRectGetMaxY(_titleLab->frame()) + 15,
        NSLocalizedString(_type == 1 ? "device_trans_help2" : "device_trans_help1", ""), false);
    // Holds the lower edge of the last view placed. For a text ending at 100 the buttons start at
    // 125; with the tick at 115 to 140 they start at 165.
    CGFloat bottom = CGRectGetMaxY(_contentLab->frame());
    if (_isShow) {
        _agreeBtn = DeviceTransButton::button();
        SADeviceConfirmFrame::makeTick(_agreeBtn, NSLocalizedString("device_trans_tips", ""), nullptr);
        _agreeBtn->titleLabel()->setNumberOfLines(0);
        _agreeBtn->setFrame(CGRectMake(30, bottom + 15, _conView->frame().size.width - 60, 25));
        _conView->addSubview(_agreeBtn);
        bottom = CGRectGetMaxY(_agreeBtn->frame());
    }
    _cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _sureBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    // The page owns the buttons and they own this handler, so a strong capture would keep the page
    // alive for good.
    auto weak = NSWeak(this);
    auto lines = SADeviceConfirmFrame::placeButtons(
        _conView, bottom + 25, 44, _cancelBtn, _sureBtn, NSLocalizedString("device_sure_trans", ""),
        [weak](const UIButton::Ptr& button) {
            if (auto page = weak.lock()) page->btnClick(button);
        });
    _lineView = lines.line;
    _hLineView = lines.hLine;
}

void SADeviceTransAlertVC::btnClick(const UIButton::Ptr& button) {
    // Keeps the page alive to the end of the call, even if the block drops its last other owner.
    auto self = shared_from_this();
    // Without a tick button the answer is 2, as for an unselected one. A button with another tag
    // closes the page without calling the block.
    if (button && button->tag() == 1 && _block) _block("", _agreeBtn && _agreeBtn->isSelected() ? 1 : 2);
    dismissViewControllerAnimated(true);
}
