/*
 * Builds a list row's views once and refills them whenever the cell is given another item. The
 * accessors create each view on first use, setUI adds them to the content view, and setItem writes
 * the item's values into them. ListCellLayout handles the constraints and the accessory, while the
 * hairline is placed by frame in layoutSubviews. Switch taps leave through the handler and change
 * nothing in the cell.
 */
#include "common/cells/GYListCell.h"

#include "common/cells/ListCellLayout.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

// Dividing by 255.0 keeps the fraction; as integers, 50 / 255 would be 0.
UIColor::Ptr listTitleGrey() { return UIColor::colorWithRed(50 / 255.0, 54 / 255.0, 58 / 255.0, 1); }
UIColor::Ptr rightGrey() { return UIColor::colorWithRed(132 / 255.0, 132 / 255.0, 132 / 255.0, 1); }

std::shared_ptr<UILabel> makeListLabel(const UIColor::Ptr& color, CGFloat size, const std::string& text) {
    auto label = NSNew<UILabel>();
    label->setTextColor(color);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setText(text);
    return label;
}

}  // namespace

// The base initialiser comes first, because setUI puts its views into the content view.
void GYListCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setUI();
    setSelectionStyle(UITableViewCellSelectionStyleNone);
}

std::shared_ptr<UILabel> GYListCell::titleLabel() {
    // The placeholder text shows until setItem replaces it.
    if (!_titleLabel) _titleLabel = makeListLabel(listTitleGrey(), 15, "title");
    return _titleLabel;
}

// The title used when there is a sub-title. It starts hidden, so a cell without an item shows only
// titleLabel.
std::shared_ptr<UILabel> GYListCell::title2Label() {
    if (!_title2Label) {
        _title2Label = makeListLabel(listTitleGrey(), 15, "");
        _title2Label->setHidden(true);
    }
    return _title2Label;
}

std::shared_ptr<UILabel> GYListCell::subLabel() {
    if (!_subLabel) {
        _subLabel = makeListLabel(UIColor::lightGrayColor(), 13, "");
        _subLabel->setHidden(true);
    }
    return _subLabel;
}

std::shared_ptr<UILabel> GYListCell::rightLabel() {
    if (!_rightLabel) {
        _rightLabel = makeListLabel(rightGrey(), 13, "");
        _rightLabel->setTextAlignment(NSTextAlignmentRight);
    }
    return _rightLabel;
}

std::shared_ptr<UIImageView> GYListCell::arrowImageView() {
    if (!_arrowImageView) {
        _arrowImageView = NSAlloc<UIImageView>();
        _arrowImageView->initWithImage(UIImage::imageNamed("mine_arrow_icon"));
        _arrowImageView->setClipsToBounds(true);
    }
    return _arrowImageView;
}

UIView::Ptr GYListCell::line() {
    if (!_line) {
        _line = NSNew<UIView>();
        _line->setBackgroundColor(UIColor::colorWithRed(238 / 255.0, 236 / 255.0, 240 / 255.0, 1));
    }
    return _line;
}

// The cell must already be owned by a shared_ptr, because shared_from_this throws or is undefined
// otherwise. Creating the cell on the stack would therefore fail in setUI.
std::shared_ptr<UIButton> GYListCell::mSwitch() {
    if (!_mSwitch) {
        // The cell holds the switch and the switch's action refers back to the cell, so a strong
        // reference here could keep both alive for good.
        auto weakSelf = NSWeak(this);
        _mSwitch = ListCellLayout::makeSwitch(shared_from_this(), [weakSelf](const std::shared_ptr<UIButton>& button) {
            if (auto cell = weakSelf.lock()) cell->GYSwitchChange(button);
        });
    }
    return _mSwitch;
}

void GYListCell::setUI() {
    auto content = contentView();
    auto title = titleLabel(), title2 = title2Label(), sub = subLabel(), right = rightLabel();
    auto arrow = arrowImageView();
    auto toggle = mSwitch();
    // Views added later lie on top, so the switch is in front. The views must be in the content
    // view before constraints tie them to it.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{title, title2, sub, right, arrow, line(), toggle})
        content->addSubview(view);

    // The views are matched by position, here and in setItem. The four labels have the same type,
    // so swapping two would still compile.
    ListCellLayout::makeConstraints({content, title, title2, sub, right, arrow, toggle});
}

void GYListCell::setItem(GYListBaseItem::Ptr item) {
    _item = std::move(item);
    // A nil item is stored, but the views keep the last row's contents.
    if (!_item) return;
    auto title = titleLabel(), title2 = title2Label(), sub = subLabel(), right = rightLabel();
    auto arrow = arrowImageView();
    auto toggle = mSwitch();
    auto content = contentView();

    title->setText(_item->title);
    // Both title labels get the text, so switching between one and two lines is only a matter of
    // hiding.
    title2->setText(_item->title);
    sub->setText(_item->subTitle);
    right->setText(_item->rightTitle);
    // A row without its own font gets the default back, so a reused cell keeps none of the last row's.
    title->setFont(_item->titleFont ? _item->titleFont : UIFont::systemFontOfSize(15));
    right->setFont(_item->rightTitleFont ? _item->rightTitleFont : UIFont::systemFontOfSize(13));
    sub->setFont(_item->subTitleFont ? _item->subTitleFont : UIFont::systemFontOfSize(13));
    // Colours fall back to the defaults for the same reason as the fonts: a reused cell may still
    // carry the last row's.
    auto titleColor = _item->titleColor ? _item->titleColor : listTitleGrey();
    title->setTextColor(titleColor);
    title2->setTextColor(titleColor);
    right->setTextColor(_item->rightTitleColor ? _item->rightTitleColor : rightGrey());

    // Only the sub-title decides the mode: with one, title2 and sub show and title hides; with an
    // empty one it is the reverse. Each flag is written both ways, so a reused cell switches back.
    const bool twoLines = !_item->subTitle.empty();
    title2->setHidden(!twoLines);
    sub->setHidden(!twoLines);
    title->setHidden(twoLines);

    ListCellLayout::applyAccessory({content, title, title2, sub, right, arrow, toggle}, _item->accessoryType,
                                   _item->switchIsOn);
    line()->setHidden(!_item->isShowLine);
    setNeedsLayout();
}

// setItem does not reset this, so set it for every row, including false for a reused cell that was
// last before.
void GYListCell::setIsLast(bool isLast) {
    _isLast = isLast;
    setNeedsLayout();
}

void GYListCell::GYSwitchChange(const std::shared_ptr<UIButton>& button) {
    // The selected state means on: a tap on a selected switch reports false. The button itself is
    // left unchanged until the owner sets the item again.
    if (_listCellSwitchHandler && button) _listCellSwitchHandler(_item, !button->isSelected());
}

void GYListCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = bounds().size;
    // Recomputed on each layout pass, so the line follows the cell's height: in a 50 point cell it
    // starts at y 49.3 and ends at the bottom edge.
    line()->setFrame(CGRectMake(_isLast ? 0 : 15, size.height - 0.7, size.width, 0.7));
}
