/*
 * Shows one selectable device and passes changes of its mark to whoever set handler. The cell
 * shares the model with its owner: loadData copies the model's state into the views, and a tap
 * writes the new mark back into the model before handler is called. The cell knows nothing of
 * other rows, so keeping a single selection is left to the handler.
 */
#include "contractor/SAUserRemoteOperationCell.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

void SAUserRemoteOperationCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    const auto& content = contentView();
    content->setBackgroundColor(UIColor::whiteColor());

    icon = NSNew<UIImageView>();
    icon->setImage(lvImageNamed("lan_add_device_icon"));
    content->addSubview(icon);

    titleLabel = NSNew<UILabel>();
    titleLabel->setFont(lvSystemFont(16));
    titleLabel->setTextColor(UIColor::colorWithRed(25 / 255.0, 31 / 255.0, 37 / 255.0, 1));
    content->addSubview(titleLabel);

    selectedButton = UIButton::buttonWithType(UIButtonTypeCustom);
    selectedButton->setImage(lvImageNamed("icon_active_noselect"), UIControlStateNormal);
    selectedButton->setImage(lvImageNamed("icon_active_noselect"), UIControlStateHighlighted);
    selectedButton->setImage(lvImageNamed("icon_active_select"), UIControlStateSelected);
    // Pressing a button that is already selected is a state of its own in UIKit; without this
    // picture the mark would look unselected while the finger is down.
    selectedButton->setImage(lvImageNamed("icon_active_select"), UIControlStateSelected | UIControlStateHighlighted);
    // A 20-pt mark at the row's end: most of the row's right part takes the tap.
    LVButton::setLv_touchAreaInsets(selectedButton, UIEdgeInsetsMake(10, 100, 10, 10));
    // The cell owns the button, so its block must not own the cell.
    auto weak = NSWeak<SAUserRemoteOperationCell>(this);
    selectedButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto cell = weak.lock()) cell->selectedButtonDidClicked(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "selectedButtonDidClicked:");
    content->addSubview(selectedButton);

    lineView = NSNew<UIView>();
    lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#191F25")->colorWithAlphaComponent(0.08));
    content->addSubview(lineView);
}

void SAUserRemoteOperationCell::layoutSubviews() {
    // Must come first: the base class sizes contentView, whose bounds are read next.
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // Taken from the shorter screen edge, so turning the device does not change the icon's size:
    // an edge of 375 gives 50, and the title then starts at 16 + 50 + 12 = 78.
    const CGFloat side = std::min(lvScreenWidth(), lvScreenHeight()) * 100 / 750;
    icon->setFrame(CGRectMake(16, (size.height - side) / 2, side, side));
    titleLabel->setFrame(CGRectMake(16 + side + 12, (size.height - 18) / 2, 200, 18));
    selectedButton->setFrame(CGRectMake(size.width - 16 - 20, (size.height - 20) / 2, 20, 20));
    // Starts level with the icon and runs to the right edge. The width is held at zero for a
    // content view narrower than the margin.
    lineView->setFrame(CGRectMake(16, size.height - 0.7, std::max<CGFloat>(0, size.width - 16), 0.7));
}

// Sets every value that depends on the row, because a reused cell still shows its previous device.
// A null row gives an empty title, no mark and an empty label.
void SAUserRemoteOperationCell::loadData(const SARemoteOperationModel::Ptr& row) {
    model = row;
    titleLabel->setText(row ? row->deviceId : std::string());
    selectedButton->setSelected(row && row->isSelected);
    // The mark is a bare picture: a screen reader names the device it selects.
    selectedButton->setAccessibilityLabel(!row ? std::string() : row->deviceName.empty() ? row->deviceId : row->deviceName);
    setNeedsLayout();
}

void SAUserRemoteOperationCell::selectedButtonDidClicked(const UIButton::Ptr& sender) {
    // The sender is null when the cast in the button's block fails; the cell's own button then
    // stands in.
    const UIButton::Ptr& button = sender ? sender : selectedButton;
    button->setSelected(!button->isSelected());
    // Written before handler runs, because the page's didToggle reads the new mark from the model.
    if (model) model->isSelected = button->isSelected();
    if (handler) handler(model);
}
