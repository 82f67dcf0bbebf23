/*
 * Builds and lays out one row of a sound list. initWithStyle creates the subviews that the setters
 * and layoutSubviews use without a null check, so it has to run first. The setters change only
 * content and visibility, while frames are worked out again on each layout pass.
 */
#include "alarm/sounds/SAAddSoundCell.h"

#include <algorithm>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UITableView+SwipeDelete.h"

namespace {

constexpr CGFloat kAddSoundCellInset = 16;
constexpr CGFloat kAddSoundMarkSide = 22;
constexpr CGFloat kAddSoundLineHeight = 1;

}  // namespace

void SAAddSoundCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    _nameLabel = UILabel::labelWithFrame(CGRectZero);
    _nameLabel->setFont(UIFont::systemFontOfSize(15));
    _nameLabel->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    contentView()->addSubview(_nameLabel);
    _selectButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _selectButton->setImage(UIImage::imageNamed("set_alarm_sound"), UIControlStateNormal);
    // The mark is only an indicator: without interaction, a touch on it is left to the row.
    _selectButton->setUserInteractionEnabled(false);
    _selectButton->setHidden(true);
    contentView()->addSubview(_selectButton);
    _lineView = UIView::viewWithFrame(CGRectZero);
    _lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    contentView()->addSubview(_lineView);
}

void SAAddSoundCell::setFileName(const std::string& fileName) {
    // The full name is kept for callers; only the label loses its last four bytes, which are not
    // compared with the extension: "rain.aac" shows as "rain".
    _fileName = fileName;
    // Entries are file names ending ".aac"; a shorter text shows as it is.
    _nameLabel->setText(fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : fileName);
}

void SAAddSoundCell::setIsSelect(bool isSelect) {
    _isSelect = isSelect;
    _selectButton->setHidden(!isSelect);
}

void SAAddSoundCell::setHiddenLine(bool hidden) { _lineView->setHidden(hidden); }

void SAAddSoundCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    const CGFloat width = bounds.size.width, height = bounds.size.height;
    _selectButton->setFrame(CGRectMake(width - kAddSoundCellInset - kAddSoundMarkSide, (height - kAddSoundMarkSide) / 2,
                                       kAddSoundMarkSide, kAddSoundMarkSide));
    // Three insets are the left margin, the gap before the mark and the right margin: at width 375
    // the name spans 16 to 321 and the mark starts at 337. The clamp avoids a negative width in a
    // very narrow cell.
    _nameLabel->setFrame(CGRectMake(kAddSoundCellInset, 0, std::max<CGFloat>(0, width - 3 * kAddSoundCellInset - kAddSoundMarkSide), height));
    _lineView->setFrame(CGRectMake(kAddSoundCellInset, height - kAddSoundLineHeight, std::max<CGFloat>(0, width - kAddSoundCellInset),
                                   kAddSoundLineHeight));
    // shared_from_this needs the cell to be owned by a shared_ptr by the time it is laid out.
    UITableViewCellSwipeDelete::adjustEditViewFrame(std::static_pointer_cast<UITableViewCell>(shared_from_this()),
                                                    CGRectMake(0, 0, width, height));
}
