/*
 * Builds its subviews once and then just refills them, so one cell can show row after row. setUI
 * creates, adds and pins the views; loadItem copies a row into them; a tap on the switch runs
 * through GYSwitchChange back into the same row object and on to the owner's handler. The link
 * between the two is _item, the row last loaded, which may be null.
 */
#include "common/cells/SAListCell.h"

#include "common/cells/ListCellLayout.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

void SAListCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SABaseListCell::initWithStyle(style, reuseIdentifier);
    // setUI calls shared_from_this, so a shared_ptr must already own the cell at this point; the
    // call would fail from a constructor.
    setUI();
    setSelectionStyle(UITableViewCellSelectionStyleNone);
}

void SAListCell::setUI() {
    setBackgroundColor(UIColor::whiteColor());
    _title2Label = NSNew<UILabel>();
    _title2Label->setTextColor(UIColor::blackColor());
    _title2Label->setFont(UIFont::systemFontOfSize(15));
    _title2Label->setHidden(true);
    _subLabel = NSNew<UILabel>();
    _subLabel->setTextColor(UIColor::lightGrayColor());
    _subLabel->setFont(UIFont::systemFontOfSize(14));
    _subLabel->setHidden(true);
    // The cell owns the button, so the button's closure refers back to the cell weakly and does
    // nothing once the cell is gone.
    auto weakSelf = NSWeak(this);
    _mSwitch = ListCellLayout::makeSwitch(shared_from_this(), [weakSelf](const std::shared_ptr<UIButton>& button) {
        if (auto cell = weakSelf.lock()) cell->GYSwitchChange(button);
    });

    auto content = contentView();
    auto title = titleLabel(), right = rightLabel();
    auto arrow = arrowImageView();
    // The views have to be inside content before makeConstraints runs, because constraints between
    // views need a common ancestor.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{title, _title2Label, _subLabel, right, arrow, line(),
                                                                       _mSwitch})
        content->addSubview(view);

    ListCellLayout::makeConstraints({content, title, _title2Label, _subLabel, right, arrow, _mSwitch});
}

void SAListCell::loadItem(const SAListBaseItem::Ptr& item, bool isLast) {
    SABaseListCell::loadItem(item, isLast);
    _item = item;
    // With a null row the previous texts, colours and accessory stay; just the line, the last-row
    // flag and _item have changed.
    if (!item) return;
    // Turning interaction off covers the subviews too, so a switch row with canTap false cannot be
    // flipped.
    setUserInteractionEnabled(item->canTap);

    auto title = titleLabel(), right = rightLabel();
    auto arrow = arrowImageView();
    auto content = contentView();
    title->setText(item->title);
    _title2Label->setText(item->title);
    _subLabel->setText(item->subTitle);
    right->setText(item->rightTitle);
    // The default is applied again on each load, or a reused cell would keep the colour of an
    // earlier row.
    auto titleColor = item->titleColor ? item->titleColor : UIColor::blackColor();
    title->setTextColor(titleColor);
    _title2Label->setTextColor(titleColor);
    right->setTextColor(item->rightTitleColor ? item->rightTitleColor
                                              : UIColor::colorWithRed(153 / 255.0, 153 / 255.0, 153 / 255.0, 1));

    const bool twoLines = !item->subTitle.empty();
    _title2Label->setHidden(!twoLines);
    _subLabel->setHidden(!twoLines);
    title->setHidden(twoLines);

    ListCellLayout::applyAccessory({content, title, _title2Label, _subLabel, right, arrow, _mSwitch},
                                   item->accessoryType, item->switchIsOn);
    // Asks for a layout pass because the line's inset depends on the last-row flag that the base
    // loadItem has just stored.
    setNeedsLayout();
}

void SAListCell::GYSwitchChange(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    button->setSelected(!button->isSelected());
    const bool on = button->isSelected();
    // The row is updated before the handler runs, so the handler already finds the new value in
    // it. Without a row the handler still runs, with a null item.
    if (_item) _item->switchIsOn = on;
    if (auto handler = listCellSwitchHandler()) handler(_item, on);
}
