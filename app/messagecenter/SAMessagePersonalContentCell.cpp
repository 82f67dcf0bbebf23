/*
 * Draws a read-only row with an icon, a title above a subtitle, and a thin line at the bottom. The
 * views are made once in initWithStyle and placed around the row's vertical middle in
 * layoutSubviews, while loadData only swaps their contents. Frames do not depend on the text, so
 * loading a row needs no new layout.
 */
#include "messagecenter/SAMessagePersonalContentCell.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "messagecenter/SAMessagePersonalContentHeaderViewModel.h"

namespace {

constexpr CGFloat kIconSide = 42;
constexpr CGFloat kSide = 15;
constexpr CGFloat kTextGap = 10;
constexpr CGFloat kLineHeight = 0.8;

// Rounded up so that a fractional line height does not cut off the bottom of the glyphs.
CGFloat lineHeightOf(const UILabel::Ptr& label) { return std::ceil(label->font()->lineHeight()); }

}  // namespace

void SAMessagePersonalContentCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    contentView()->setBackgroundColor(UIColor::whiteColor());
    _icon = NSNew<UIImageView>();
    _icon->setContentMode(UIViewContentModeScaleAspectFit);
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(SAMessagePersonalContentHeaderViewModel::pingFangFont(16));
    _titleLabel->setTextColor(UIColor::colorWithRed(25 / 255.0, 31 / 255.0, 37 / 255.0, 1));
    _desLabel = NSNew<UILabel>();
    _desLabel->setFont(SAMessagePersonalContentHeaderViewModel::pingFangFont(14));
    _desLabel->setTextColor(UIColor::colorWithRed(153 / 255.0, 153 / 255.0, 153 / 255.0, 1));
    _lineView = NSNew<UIView>();
    _lineView->setBackgroundColor(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1));
    // Each pointer is converted to UIView::Ptr because a braced list needs a single element type.
    for (const UIView::Ptr& view : {UIView::Ptr(_icon), UIView::Ptr(_titleLabel), UIView::Ptr(_desLabel), _lineView})
        contentView()->addSubview(view);
}

// The title ends at the middle and the subtitle begins there. In a content view of 375 by 80
// points the icon spans 19 to 61 vertically, the text starts at 15 + 42 + 10 = 67 and is 293 wide,
// and the line lies at 79.2. The line is inset on the left only and runs to the right edge.
void SAMessagePersonalContentCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat middle = size.height / 2;
    _icon->setFrame(CGRectMake(kSide, middle - kIconSide / 2, kIconSide, kIconSide));
    const CGFloat textX = kSide + kIconSide + kTextGap;
    const CGFloat textWidth = std::max<CGFloat>(0, size.width - textX - kSide);
    const CGFloat titleHeight = lineHeightOf(_titleLabel);
    _titleLabel->setFrame(CGRectMake(textX, middle - titleHeight, textWidth, titleHeight));
    _desLabel->setFrame(CGRectMake(textX, middle, textWidth, lineHeightOf(_desLabel)));
    _lineView->setFrame(CGRectMake(kSide, size.height - kLineHeight, std::max<CGFloat>(0, size.width - kSide), kLineHeight));
}

// All three keys must be there, or title, subtitle and icon are cleared together, so a reused cell
// keeps nothing of its earlier row.
void SAMessagePersonalContentCell::loadData(const PlistValue& row) {
    const bool complete = row.isDictionary() && row.contains("title") && row.contains("sTitle") && row.contains("img");
    _titleLabel->setText(complete ? row["title"].stringValue() : std::string());
    _desLabel->setText(complete ? row["sTitle"].stringValue() : std::string());
    _icon->setImage(complete ? UIImage::imageNamed(row["img"].stringValue()) : nullptr);
}
