/*
 * Shows one selectable list item as a table row. initWithStyle makes the views once; setItem and
 * setIsLast store their value and ask for a layout, and layoutSubviews works out the frames from
 * the content view's size and the measured texts. A reused cell therefore needs only the two
 * setters called again.
 */
#include "alarm/settings/NBVSetLightAlermCell.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

constexpr CGFloat kSide = 15;
constexpr CGFloat kTickSide = 25;
constexpr CGFloat kLineHeight = 0.7;

UIColor::Ptr lightRowRGB(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

}  // namespace

void NBVSetLightAlermCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(UIFont::systemFontOfSize(15));
    _titleLabel->setTextColor(lightRowRGB(57, 57, 67));
    contentView()->addSubview(_titleLabel);
    _subTitleLabel = NSNew<UILabel>();
    _subTitleLabel->setFont(UIFont::systemFontOfSize(12));
    _subTitleLabel->setTextColor(lightRowRGB(164, 164, 177));
    _subTitleLabel->setHidden(true);
    contentView()->addSubview(_subTitleLabel);
    _selectImageView = NSAlloc<UIImageView>();
    _selectImageView->initWithImage(UIImage::imageNamed("icon_duigou"));
    _selectImageView->setHidden(true);
    contentView()->addSubview(_selectImageView);
    _line = NSNew<UIView>();
    _line->setBackgroundColor(lightRowRGB(227, 227, 231));
    contentView()->addSubview(_line);
}

// A null item clears both texts and hides the tick, so nothing of a reused cell's former row
// stays. The item is read only here, so a later change to its isSelect shows after setItem is
// called again.
void NBVSetLightAlermCell::setItem(GYListBaseItem::Ptr item) {
    _item = std::move(item);
    const std::string title = _item ? _item->title : std::string();
    const std::string subTitle = _item ? _item->subTitle : std::string();
    _titleLabel->setText(title);
    _subTitleLabel->setText(subTitle);
    _subTitleLabel->setHidden(subTitle.empty());
    _selectImageView->setHidden(!(_item && _item->isSelect));
    setNeedsLayout();
}

void NBVSetLightAlermCell::setIsLast(bool isLast) {
    _isLast = isLast;
    setNeedsLayout();
}

void NBVSetLightAlermCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const CGFloat right = b.size.width - kSide;
    _selectImageView->setFrame(CGRectMake(right - kTickSide, std::round((b.size.height - kTickSide) / 2), kTickSide, kTickSide));
    // The tick's place is kept free even while it is hidden, so selecting a row does not move its
    // texts. At a width of 375, right is 360 and room is 360 - 25 - 15 - 15 = 305.
    const CGFloat room = std::max<CGFloat>(0, right - kTickSide - kSide - kSide);
    CGSize title = _titleLabel->sizeThatFits({room, b.size.height});
    title.width = std::min(title.width, room);
    const CGRect titleFrame = CGRectMake(kSide, (b.size.height - title.height) / 2, title.width, title.height);
    _titleLabel->setFrame(titleFrame);
    const CGFloat subLeft = CGRectGetMaxX(titleFrame) + 8;
    // The sub-title gets what the title leaves: after a title 100 wide it starts at 123 and may
    // reach 327. A title that fills all 305 would leave -1, which the max turns into 0.
    CGSize sub = _subTitleLabel->sizeThatFits({std::max<CGFloat>(0, right - kTickSide - 8 - subLeft), b.size.height});
    sub.width = std::min(sub.width, std::max<CGFloat>(0, right - kTickSide - 8 - subLeft));
    _subTitleLabel->setFrame(CGRectMake(subLeft, CGRectGetMaxY(titleFrame) - sub.height, sub.width, sub.height));
    const CGFloat lineLeft = _isLast ? 0 : kSide;
    _line->setFrame(CGRectMake(lineLeft, b.size.height - kLineHeight, b.size.width - lineLeft, kLineHeight));
}
