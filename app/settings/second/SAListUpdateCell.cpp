/*
 * Builds one list row in code and fills it from an item. initWithStyle creates the extra labels
 * and the switch once and pins them; loadItem may then run many times on the same cell, so it sets
 * the texts, colours and visibility afresh each time. The item is kept after loading, so that a
 * tap on the switch can write the new state back to it and pass both on to the list's handler.
 */
#include "settings/second/SAListUpdateCell.h"

#include "Masonry/MASConstraintMaker.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "common/cells/ListCellLayout.h"

namespace {

UIColor::Ptr updateTitleGrey() { return UIColor::colorWithRed(50 / 255.0, 54 / 255.0, 58 / 255.0, 1); }

}  // namespace

void SAListUpdateCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SABaseListCell::initWithStyle(style, reuseIdentifier);
    setUI();
    setSelectionStyle(UITableViewCellSelectionStyleNone);
}

void SAListUpdateCell::setUI() {
    _title2Label = NSNew<UILabel>();
    _title2Label->setTextColor(updateTitleGrey());
    _title2Label->setFont(UIFont::systemFontOfSize(15));
    _title2Label->setHidden(true);
    _subLabel = NSNew<UILabel>();
    _subLabel->setFont(UIFont::systemFontOfSize(13));
    _subLabel->setTextColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _subLabel->setHidden(true);
    // The cell owns the switch, so a strong capture here would let the cell keep itself alive
    // through its own button.
    auto weak = NSWeak(this);
    _mSwitch = ListCellLayout::makeSwitch(shared_from_this(), [weak](const std::shared_ptr<UIButton>& button) {
        if (auto cell = weak.lock()) cell->GYSwitchChange(button);
    });
    auto content = contentView();
    auto title = titleLabel();
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{title, _title2Label, _subLabel, rightLabel(),
                                                                       arrowImageView(), line(), _mSwitch})
        content->addSubview(view);
    // Constraints between views need a common ancestor, so they come only after the loop has added
    // the views to the content view.
    ListCellLayout::makeConstraints({content, title, _title2Label, _subLabel, rightLabel(), arrowImageView(), _mSwitch});
    // The hint sits just after the title, raised above it; the second title keeps to the bottom.
    mas_remakeConstraints(_title2Label, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_left(title));
        make.bottom().equalTo(content).offset(-4);
    });
    mas_remakeConstraints(_subLabel, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_right(title));
        make.top().equalTo(mas_top(title)).offset(-5);
    });
}

void SAListUpdateCell::loadItem(const SAListBaseItem::Ptr& item, bool isLast) {
    if (item) setUserInteractionEnabled(item->canTap);
    SABaseListCell::loadItem(item, isLast);
    // Stored before the null check, so that loading nothing also lets go of the previous item and
    // a later tap cannot write to it.
    _item = item;
    if (!item) return;
    auto title = titleLabel(), right = rightLabel();
    title->setText(item->title);
    _title2Label->setText(item->title);
    _subLabel->setText(item->subTitle);
    right->setText(item->rightTitle);
    auto titleColor = item->titleColor ? item->titleColor : updateTitleGrey();
    title->setTextColor(titleColor);
    _title2Label->setTextColor(titleColor);
    right->setTextColor(item->rightTitleColor ? item->rightTitleColor : UIColor::systemGrayColor());
    title->setHidden(false);
    _title2Label->setHidden(true);
    // A reused cell may still show the hint of an earlier row, so an empty subtitle has to hide
    // it.
    _subLabel->setHidden(item->subTitle.empty());
    ListCellLayout::applyAccessory({contentView(), title, _title2Label, _subLabel, right, arrowImageView(), _mSwitch},
                                   item->accessoryType, item->switchIsOn);
    setNeedsLayout();
}

void SAListUpdateCell::GYSwitchChange(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    // Flipped first and read afterwards, so item and handler both get the new state: a selected
    // button gives false.
    button->setSelected(!button->isSelected());
    const bool on = button->isSelected();
    if (_item) _item->switchIsOn = on;
    if (auto handler = listCellSwitchHandler()) handler(_item, on);
}
