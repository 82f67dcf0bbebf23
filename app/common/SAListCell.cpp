/*
 * Lays out one list row in code and fills it from an item. initWithStyle calls setUI, which makes
 * the extra labels and the switch button and sets the starting constraints. loadItem then picks
 * one or two lines of text and one of three accessory layouts, remaking constraints because the
 * same cell can show different items in turn. A tap on the switch goes to GYSwitchChange, which
 * flips the button, writes the state into the held item and informs the list's handler.
 */
#include "common/SAListCell.h"

#include <algorithm>

#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"

namespace {

// The list designs are drawn on a 750-unit canvas of the screen's shorter side.
CGFloat designUnit() {
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Dividing by the shorter side gives the same unit in portrait and landscape. With a shorter
    // side of 375 points the unit is 0.5, so the 90 by 50 switch becomes 45 by 25 points.
    return std::min(screen.width, screen.height) / 750;
}

}  // namespace

void SAListCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    // The base comes first because setUI works with the content view and the views inherited from
    // it.
    SABaseListCell::initWithStyle(style, reuseIdentifier);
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
    _mSwitch = UIButton::buttonWithType(UIButtonTypeCustom);
    _mSwitch->setBackgroundImage(UIImage::imageNamed("device_off"), UIControlStateNormal);
    _mSwitch->setBackgroundImage(UIImage::imageNamed("device_on"), UIControlStateSelected);
    // The cell owns the button and the button keeps the action, so a strong capture would form a
    // cycle and the cell would never be freed.
    std::weak_ptr<SAListCell> weakSelf = self<SAListCell>();
    _mSwitch->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto cell = weakSelf.lock()) cell->GYSwitchChange(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "GYSwitchChange:");
    _mSwitch->setHidden(true);

    auto content = contentView();
    auto title = titleLabel(), right = rightLabel();
    auto arrow = arrowImageView();
    // The views must be in the content view before any constraint is made, since a constraint
    // between two views needs a common ancestor.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{title, _title2Label, _subLabel, right, arrow, line(),
                                                                       _mSwitch})
        content->addSubview(view);

    mas_makeConstraints(title, [&](MASConstraintMaker& make) {
        make.left().equalTo(content).offset(15);
        make.centerY().equalTo(content);
    });
    mas_makeConstraints(arrow, [&](MASConstraintMaker& make) {
        make.right().equalTo(content).offset(-15);
        make.centerY().equalTo(content);
        make.width().height().equalTo(12);
    });
    mas_makeConstraints(right, [&](MASConstraintMaker& make) {
        make.right().equalTo(mas_left(arrow)).offset(-15);
        make.centerY().equalTo(content);
    });
    // The two-line pair sits around the row's middle: this label ends 4 points above it and
    // _subLabel starts 4 below, a gap of 8. Both take their left edge from the title, which still
    // takes part in layout while hidden.
    mas_makeConstraints(_title2Label, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_left(title));
        make.bottom().equalTo(mas_centerY(content)).offset(-4);
    });
    mas_makeConstraints(_subLabel, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_left(title));
        make.top().equalTo(mas_centerY(content)).offset(4);
    });
    const CGFloat unit = designUnit();
    mas_makeConstraints(_mSwitch, [&](MASConstraintMaker& make) {
        make.right().equalTo(content).offset(-15);
        make.centerY().equalTo(content);
        make.width().equalTo(unit * 90);
        make.height().equalTo(unit * 50);
    });
}

void SAListCell::loadItem(const SAListBaseItem::Ptr& item, bool isLast) {
    SABaseListCell::loadItem(item, isLast);
    // Stored before the null check, so a null item also releases the previous one and a later
    // switch tap cannot change it. The labels then keep their old content.
    _item = item;
    if (!item) return;
    setUserInteractionEnabled(item->canTap);

    auto title = titleLabel(), right = rightLabel();
    auto arrow = arrowImageView();
    auto content = contentView();
    // The title goes into both title labels; which of them is visible is decided below by the
    // subtitle.
    title->setText(item->title);
    _title2Label->setText(item->title);
    _subLabel->setText(item->subTitle);
    right->setText(item->rightTitle);
    auto titleColor = item->titleColor ? item->titleColor : UIColor::blackColor();
    title->setTextColor(titleColor);
    _title2Label->setTextColor(titleColor);
    right->setTextColor(item->rightTitleColor ? item->rightTitleColor
                                              : UIColor::colorWithRed(153 / 255.0, 153 / 255.0, 153 / 255.0, 1));

    const bool twoLines = !item->subTitle.empty();
    _title2Label->setHidden(!twoLines);
    _subLabel->setHidden(!twoLines);
    title->setHidden(twoLines);

    // Each case sets the visibility of both the arrow and the switch, because a reused cell still
    // carries the state of its last item.
    switch (item->accessoryType) {
    case SAListBaseItem::AccessoryNone:
        // The hidden arrow is pushed past the edge so that the right label can use its room. Its
        // right edge is at +16 and its left edge at +4, so the label ends 11 points inside the
        // content.
        mas_remakeConstraints(arrow, [&](MASConstraintMaker& make) {
            make.right().equalTo(content).offset(16);
            make.centerY().equalTo(content);
            make.width().height().equalTo(12);
        });
        arrow->setHidden(true);
        mas_remakeConstraints(right, [&](MASConstraintMaker& make) {
            make.right().equalTo(mas_left(arrow)).offset(-15);
            make.centerY().equalTo(content);
        });
        _mSwitch->setHidden(true);
        break;
    case SAListBaseItem::AccessorySwitch:
        arrow->setHidden(true);
        _mSwitch->setHidden(false);
        // This only selects the on or off image. GYSwitchChange is tied to touch-up, so loading an
        // item does not call the handler.
        _mSwitch->setSelected(item->switchIsOn);
        mas_remakeConstraints(right, [&](MASConstraintMaker& make) {
            make.right().equalTo(mas_left(arrow)).offset(-15);
            make.centerY().equalTo(content);
        });
        break;
    default:
        arrow->setHidden(false);
        // Remade because an item without accessory may have moved the arrow outside. The arrow's
        // left edge is now 27 points from the content's edge, and the right label ends at 37.
        mas_remakeConstraints(arrow, [&](MASConstraintMaker& make) {
            make.right().equalTo(content).offset(-15);
            make.centerY().equalTo(content);
            make.width().height().equalTo(12);
        });
        _mSwitch->setHidden(true);
        mas_remakeConstraints(right, [&](MASConstraintMaker& make) {
            make.right().equalTo(mas_left(arrow)).offset(-10);
            make.centerY().equalTo(content);
        });
        break;
    }
    setNeedsLayout();
}

void SAListCell::GYSwitchChange(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    // The button does not toggle by itself, so its selected state is flipped here and then read
    // back as the new value.
    button->setSelected(!button->isSelected());
    const bool on = button->isSelected();
    // The item is updated before the handler runs, so a handler that reads the item sees the new
    // state.
    if (_item) _item->switchIsOn = on;
    if (auto handler = listCellSwitchHandler()) handler(_item, on);
}
