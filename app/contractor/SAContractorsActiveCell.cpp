/*
 * Builds a table row once and then redraws it for whichever device it is given. initWithStyle
 * creates the subviews and wires the two buttons, loadData copies a model and the batch state into
 * them, and layoutSubviews places them using _failed, which loadData has set. Taps leave through
 * lanAddCellHandler: a select tap first writes the new choice into the shared model, a status tap
 * only reports the row. The handler has to be set by the table's owner, as without one a tap goes
 * no further than the cell.
 */
#include "contractor/SAContractorsActiveCell.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "adddevice/SALanAddViews.h"
#include "common/categories/UIColor+HBCategory.h"

namespace {

UILabel::Ptr activeLabel(const UIFont::Ptr& font, const UIColor::Ptr& color) {
    auto made = UILabel::labelWithFrame(CGRectZero);
    made->setFont(font);
    made->setTextColor(color);
    return made;
}

}  // namespace

void SAContractorsActiveCell::initWithStyle(UITableViewCellStyle style, const std::string& identifier) {
    UITableViewCell::initWithStyle(style, identifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    contentView()->setBackgroundColor(UIColor::whiteColor());
    icon = UIImageView::imageViewWithImage(UIImage::imageNamed("lan_add_device_icon"));
    titleLabel = activeLabel(UIFont::systemFontOfSize(16), HBCategory::colorWithRed(25, 31, 37, 1));
    ipLabel = activeLabel(UIFont::systemFontOfSize(14), HBCategory::colorWithRed(74, 75, 92, 0.79));

    selectedButton = lanAddSelectButton();
    // A small mark: the row's width to its left takes the tap too.
    LVButton::setLv_touchAreaInsets(selectedButton, UIEdgeInsets{20, 100, 20, 10});
    // The cell holds its buttons and they hold these blocks, so a strong capture would keep the
    // cell alive for good.
    auto weak = NSWeak(this);
    selectedButton->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto cell = weak.lock()) cell->selectedButtonDidClicked();
        },
        UIControlEventTouchUpInside, "selectedButtonDidClicked");

    statusButton = UIButton::buttonWithType(UIButtonTypeCustom);
    statusButton->titleLabel()->setFont(UIFont::fontWithName("PingFangSC-Regular", 13));
    statusButton->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
    // The two control states carry the two results: disabled shows success, normal shows failure.
    // Enabling the button in loadData therefore picks the text and colour and also decides whether
    // a tap is answered.
    statusButton->setTitle(NSLocalizedString("activation_succeeded", ""), UIControlStateDisabled);
    statusButton->setTitleColor(LVColor::lv_colorWithHexString("46B2FF"), UIControlStateDisabled);
    statusButton->setTitle(NSLocalizedString("activation_fail", ""), UIControlStateNormal);
    statusButton->setTitleColor(LVColor::lv_colorWithHexString("FF4C3C"), UIControlStateNormal);
    statusButton->setHidden(true);
    statusButton->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto cell = weak.lock()) cell->failButtonDidClicked();
        },
        UIControlEventTouchUpInside, "failButtonDidClicked");

    failImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("icon_active_fail"));
    failImageView->setHidden(true);
    line = UIView::viewWithFrame(CGRectZero);
    line->setBackgroundColor(HBCategory::colorWithRed(237, 237, 238, 1));
    for (const UIView::Ptr& item :
         std::initializer_list<UIView::Ptr>{icon, titleLabel, ipLabel, selectedButton, statusButton, failImageView, line})
        contentView()->addSubview(item);
}

void SAContractorsActiveCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    const CGFloat width = bounds.size.width, middle = bounds.size.height / 2;
    const CGFloat side = lvDesignUnit(100);
    icon->setFrame(CGRectMake(16, middle - side / 2, side, side));
    const CGFloat textLeft = CGRectGetMaxX(icon->frame()) + 12;
    titleLabel->setFrame(CGRectMake(textLeft, middle - 2 - 18, 200, 18));
    ipLabel->setFrame(CGRectMake(textLeft, middle + 2, 200, 20));
    selectedButton->setFrame(CGRectMake(width - 16 - 20, middle - 10, 20, 20));
    // A failed row's text leaves room for its icon at the right.
    const CGFloat right = _failed ? 30 : 15;
    // At a width of 375 a failed row's text ends at 345 and its icon runs from 346 to 360; without
    // the icon the text itself ends at 360.
    statusButton->setFrame(CGRectMake(width - right - 200, middle - 20, 200, 40));
    failImageView->setFrame(CGRectMake(width - 15 - 14, middle - 7, 14, 14));
    line->setFrame(CGRectMake(16, bounds.size.height - 0.7, width - 16, 0.7));
}

void SAContractorsActiveCell::setRow(NSInteger row) {
    selectedButton->setAccessibilityIdentifier("lanActiveSelect" + std::to_string(row));
    statusButton->setAccessibilityIdentifier("lanActiveStatus" + std::to_string(row));
}

// Rows are reused, so the state a former row may have left is set again here, hidden and enabled
// flags included. Null data gives empty texts and an unselected button.
void SAContractorsActiveCell::loadData(const SALanAddDeviceModel::Ptr& data, bool isActived, bool) {
    model = data;
    titleLabel->setText(data ? data->sn : std::string());
    ipLabel->setText(data ? data->ip : std::string());
    selectedButton->setSelected(data && data->isSelected);
    selectedButton->setHidden(isActived);
    selectedButton->setUserInteractionEnabled(!isActived);
    _failed = isActived && data && data->active_status == 2;
    statusButton->setHidden(!isActived);
    statusButton->setEnabled(_failed);
    failImageView->setHidden(!_failed);
    // The status button's right margin depends on _failed, so a reused cell must be placed again
    // even when its size is unchanged.
    setNeedsLayout();
}

// The button is flipped first, the model then takes its state, and the handler runs last because
// the page reads model->isSelected to add or remove the device.
void SAContractorsActiveCell::selectedButtonDidClicked() {
    selectedButton->setSelected(!selectedButton->isSelected());
    if (model) model->isSelected = selectedButton->isSelected();
    if (lanAddCellHandler) lanAddCellHandler(model, false);
}

void SAContractorsActiveCell::failButtonDidClicked() {
    if (lanAddCellHandler) lanAddCellHandler(model, true);
}
