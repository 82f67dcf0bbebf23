/*
 * Shows a title, an explanation and an on/off image button over a bottom line. The button's
 * selected flag holds the visible state: setModel loads it from the row, and a tap inverts it and
 * passes the result to the delegate with the cell's index path. Nothing here writes the tap back
 * into the row.
 */
#include "settings/general/SATitleDetailButtonCell.h"

#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "settings/general/SASetingCellParts.h"

namespace Parts = SASetingCellParts;

void SATitleDetailButtonCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SASetingBaseCell::initWithStyle(style, reuseIdentifier);
    creatSubViews();
}

void SATitleDetailButtonCell::creatSubViews() {
    _titleLabel = Parts::label(15, Parts::rgb(57, 57, 67), NSTextAlignmentLeft, contentView());
    _detailLabel = Parts::label(12, Parts::rgb(164, 164, 177), NSTextAlignmentLeft, contentView());
    _clickButton = UIButton::buttonWithType(UIButtonTypeCustom);
    const auto off = UIImage::imageNamed("device_off"), on = UIImage::imageNamed("device_on");
    _clickButton->setImage(off, UIControlStateNormal);
    // The highlighted states get the same images as their resting states, so pressing the button
    // keeps showing its current state. Selected plus highlighted is a state of its own and needs
    // its own image.
    _clickButton->setImage(off, UIControlStateHighlighted);
    _clickButton->setImage(on, UIControlStateSelected);
    _clickButton->setImage(on, UIControlStateSelected | UIControlStateHighlighted);
    // The cell owns the button and the button keeps this action, so a strong capture would form a
    // cycle and the cell would never be freed.
    auto weakSelf = NSWeak(this);
    _clickButton->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto cell = weakSelf.lock()) cell->buttonClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "buttonClick:");
    contentView()->addSubview(_clickButton);
    _lineView = Parts::line(contentView());
}

void SATitleDetailButtonCell::layoutSubviews() {
    SASetingBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat m = Parts::margin(), W = size.width, H = size.height;
    // The 62 points at the right belong to the button: on a 375-point row with a margin of 15 both
    // texts are 298 wide and end at 313, where the button starts.
    _titleLabel->setFrame(CGRectMake(m, 10, W - m - 62, H / 2));
    _detailLabel->setFrame(CGRectMake(m, H / 2, W - m - 62, H / 2));
    _clickButton->setFrame(CGRectMake(W - 62, 0, 62, H));
    _lineView->setFrame(CGRectMake(m, H - 1, W - m, 1));
}

void SATitleDetailButtonCell::setModel(SASetingBaseModel::Ptr model) {
    SASetingBaseCell::setModel(std::move(model));
    const auto& row = this->model();
    _titleLabel->setText(row ? row->title : "");
    _detailLabel->setText(row ? row->detail : "");
    // Setting the flag here does not call the delegate; a missing row shows as off.
    _clickButton->setSelected(row && row->btnStatus);
}

void SATitleDetailButtonCell::setIsHiddenLion(bool hidden) {
    SASetingBaseCell::setIsHiddenLion(hidden);
    _lineView->setHidden(hidden);
}

void SATitleDetailButtonCell::buttonClick(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    // Holds the cell alive until the end of the call, even if the delegate's work releases it.
    auto keep = self<SATitleDetailButtonCell>();
    // The flip comes before the report, so a tap on an off switch reports true. Loading an
    // unchanged row again would put the old state back.
    button->setSelected(!button->isSelected());
    if (auto delegate = clickDelegate().lock()) delegate->cellButtonClickCallBackIndexPath(indexPath(), button->isSelected());
}
