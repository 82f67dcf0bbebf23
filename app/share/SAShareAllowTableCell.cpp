/*
 * Builds and lays out one permission row, together with an optional select-all band above it. The
 * owner configures the cell through its setters each time it is handed out. They copy state into
 * the subviews, and a change to the band also requests a new layout. layoutSubviews then derives
 * the frames from the content view's size, pushing the row down by the band's height when the band
 * shows. A tap on the band's button flips its own state first and then passes the new value to the
 * stored block.
 */
#include "share/SAShareAllowTableCell.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/NSString+Size.h"
#include "share/SAShareUnits.h"

namespace {

// Height of the select-all band in share units. The page's height for row 0 has to include it: 160
// for the row plus 100 for the band gives 260.
constexpr CGFloat kAllowBandHeight = 100;

// Returns a new view on each call, because a view can have only one superview and the cell needs
// two dividers.
UIView::Ptr allowCellDivider() {
    auto line = NSNew<UIView>();
    line->setBackgroundColor(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1));
    return line;
}

}  // namespace

void SAShareAllowTableCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    const auto& content = contentView();
    _iconImageView = NSNew<UIImageView>();
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(UIFont::systemFontOfSize(15));
    _titleLabel->setTextColor(UIColor::colorWithRed(25 / 255.0, 31 / 255.0, 37 / 255.0, 1));
    _detailLabel = NSNew<UILabel>();
    _detailLabel->setFont(UIFont::systemFontOfSize(13));
    _detailLabel->setTextColor(UIColor::colorWithWhite(0.6, 1));
    _selectButton = UIButton::buttonWithType(UIButtonTypeCustom);
    // The mark is display only. With interaction off, a tap on it falls through to the row, and
    // the table's selection callback does the switching.
    _selectButton->setUserInteractionEnabled(false);
    _selectButton->setImage(UIImage::imageNamed("share_allow_noselect"), UIControlStateNormal);
    _selectButton->setImage(UIImage::imageNamed("share_allow_select"), UIControlStateSelected);
    _selectButton->setAccessibilityIdentifier("shareAllowMark");
    _allButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _allButton->setTitle(NSLocalizedString("msg_select_btn_all", ""), UIControlStateNormal);
    _allButton->setTitleColor(UIColor::colorWithWhite(0.6, 1), UIControlStateNormal);
    _allButton->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    _allButton->setImage(UIImage::imageNamed("share_allow_noselect"), UIControlStateNormal);
    _allButton->setImage(UIImage::imageNamed("share_allow_select"), UIControlStateSelected);
    // The insets are equal and opposite, so the image moves 10 points left and the title 10 points
    // right, opening a gap of 20 without changing either one's size.
    _allButton->setImageEdgeInsets(UIEdgeInsetsMake(0, -10, 0, 10));
    _allButton->setTitleEdgeInsets(UIEdgeInsetsMake(0, 10, 0, -10));
    _allButton->setAccessibilityIdentifier("shareAllowSelectAll");
    // The cell owns the button and the button owns this closure, so a strong capture would keep
    // the cell alive forever.
    auto weak = NSWeak<SAShareAllowTableCell>(this);
    _allButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->allButtonClick();
    }, UIControlEventTouchUpInside, "allButtonClick");
    _allLineView = allowCellDivider();
    _lineView = allowCellDivider();
    for (const UIView::Ptr& view : std::vector<UIView::Ptr>{_iconImageView, _titleLabel, _detailLabel, _selectButton,
                                                             _allButton, _allLineView, _lineView})
        content->addSubview(view);
    // The argument means "show", so false starts the cell without the band.
    setAllButtonHidden(false);
}

void SAShareAllowTableCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    const CGFloat height = contentView()->bounds().size.height;
    // Everything in the row proper is offset by this value, which is zero without the band.
    const CGFloat band = _allButtonShown ? shareUnit(kAllowBandHeight) : 0;
    if (_allButtonShown) {
        const CGFloat buttonWidth =
            getStringLengthString(NSLocalizedString("msg_select_btn_all", ""), 14) + shareUnit(112);
        _allButton->setFrame(CGRectMake(width - buttonWidth, 0, buttonWidth, shareUnit(kAllowBandHeight)));
        // Starts at 99 and is 1 high, so it closes the band at 100.
        _allLineView->setFrame(CGRectMake(shareUnit(32), shareUnit(99), std::max<CGFloat>(0, width - shareUnit(32)), shareUnit(1)));
    }
    // Vertically 38 + 84 + 38 makes 160, the page's plain row height, which centres the icon.
    _iconImageView->setFrame(CGRectMake(shareUnit(30), band + shareUnit(38), shareUnit(84), shareUnit(84)));
    const CGFloat textX = shareUnit(30) + shareUnit(84) + shareUnit(16);
    _titleLabel->setFrame(CGRectMake(textX, band + shareUnit(38), std::max<CGFloat>(0, width - shareUnit(146)), shareUnit(44)));
    _detailLabel->setFrame(CGRectMake(textX, CGRectGetMaxY(_titleLabel->frame()) + 1,
                                      std::max<CGFloat>(0, width - shareUnit(146)), shareUnit(40)));
    // From 60 to 100 within the row, so the mark is centred on 80, half of the 160 units.
    _selectButton->setFrame(CGRectMake(width - shareUnit(66) - shareUnit(40), band + shareUnit(60), shareUnit(40), shareUnit(40)));
    _lineView->setFrame(CGRectMake(shareUnit(32), height - shareUnit(1), std::max<CGFloat>(0, width - shareUnit(32)), shareUnit(1)));
}

// The images depend on the row number, so they are chosen again here. A reused cell may have been
// row 0 before.
void SAShareAllowTableCell::setIndexPath(const NSIndexPath& indexPath) {
    _indexPath = indexPath;
    updateSelectImage();
}

// A null row blanks the texts, the icon and the mark, so nothing of an earlier row stays in a
// reused cell. The selection is copied at this moment; a later change to the row shows only after
// the next call.
void SAShareAllowTableCell::setInfoDic(SharePermissionRow::Ptr row) {
    _infoDic = std::move(row);
    _titleLabel->setText(_infoDic ? _infoDic->name : std::string());
    _detailLabel->setText(_infoDic ? _infoDic->detail : std::string());
    _iconImageView->setImage(_infoDic ? UIImage::imageNamed(_infoDic->image) : nullptr);
    _selectButton->setSelected(_infoDic && _infoDic->select);
}

void SAShareAllowTableCell::updateSelectImage() {
    // "view" never switches: its mark looks the same either way.
    const bool fixed = _indexPath.row == 0;
    _selectButton->setImage(UIImage::imageNamed(fixed ? "share_allow_no_change" : "share_allow_noselect"),
                            UIControlStateNormal);
    _selectButton->setImage(UIImage::imageNamed(fixed ? "share_allow_no_change" : "share_allow_select"),
                            UIControlStateSelected);
}

void SAShareAllowTableCell::setIsShowSelect(bool isShowSelect) { _selectButton->setHidden(isShowSelect); }

void SAShareAllowTableCell::setHiddenLine(bool hiddenLine) { _lineView->setHidden(hiddenLine); }

// Despite the name, true shows the band. The layout request is needed because the band moves all
// of the row's other views except the bottom divider.
void SAShareAllowTableCell::setAllButtonHidden(bool show) {
    _allButtonShown = show;
    _allButton->setHidden(!show);
    _allLineView->setHidden(!show);
    setNeedsLayout();
}

void SAShareAllowTableCell::setAllButtonSelect(bool select) { _allButton->setSelected(select); }

// Flips the button before calling the block, so the block receives the new state: an unselected
// button reports true. The local reference holds the button while the block runs, since the block
// may reload the table.
void SAShareAllowTableCell::allButtonClick() {
    auto keep = _allButton;
    keep->setSelected(!keep->isSelected());
    if (_allButtonClickBlock) _allButtonClickBlock(keep->isSelected());
}

// Rounds up to a whole point, so 41.2 becomes 42 and a frame of this width is not a fraction too
// narrow for its text.
CGFloat SAShareAllowTableCell::getStringLengthString(const std::string& text, CGFloat fontSize) {
    return std::ceil(Size::yt_textSizeWithFont(text, UIFont::systemFontOfSize(fontSize), 100000).width);
}
