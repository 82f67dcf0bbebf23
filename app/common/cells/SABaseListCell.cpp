/*
 * Sets up a plain white cell whose labels, arrow and separator are built by their getters, so a
 * subclass creates just the ones it asks for. loadItem stores whether the row is the last one, and
 * layoutSubviews later reads that flag to place the line.
 */
#include "common/cells/SABaseListCell.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

void SABaseListCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setClipsToBounds(true);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
}

std::shared_ptr<UILabel> SABaseListCell::titleLabel() {
    if (!_titleLabel) {
        _titleLabel = NSNew<UILabel>();
        _titleLabel->setTextColor(UIColor::blackColor());
        _titleLabel->setFont(UIFont::systemFontOfSize(16));
        _titleLabel->setText("title");
    }
    return _titleLabel;
}

std::shared_ptr<UILabel> SABaseListCell::rightLabel() {
    if (!_rightLabel) {
        _rightLabel = NSNew<UILabel>();
        _rightLabel->setTextColor(LVColor::lv_colorWithHexString("#999999"));
        _rightLabel->setFont(UIFont::systemFontOfSize(14));
        _rightLabel->setTextAlignment(NSTextAlignmentRight);
    }
    return _rightLabel;
}

std::shared_ptr<UIImageView> SABaseListCell::arrowImageView() {
    if (!_arrowImageView) {
        _arrowImageView = NSAlloc<UIImageView>();
        _arrowImageView->initWithImage(UIImage::imageNamed("home_enter"));
        _arrowImageView->setClipsToBounds(true);
    }
    return _arrowImageView;
}

UIView::Ptr SABaseListCell::line() {
    if (!_line) {
        _line = NSNew<UIView>();
        // The divisors are doubles because 238 / 255 in integers would give 0.
        _line->setBackgroundColor(UIColor::colorWithRed(238 / 255.0, 236 / 255.0, 240 / 255.0, 1));
    }
    return _line;
}

void SABaseListCell::loadItem(const SAListBaseItem::Ptr&, bool isLast) {
    _isLast = isLast;
    line()->setHidden(isLast);
}

void SABaseListCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = bounds().size;
    // The width is not reduced by the inset. In a 375 x 48 cell the line starts at x 15, y 47.3
    // and runs to 390; the clipping set in initWithStyle cuts off the last 15.
    line()->setFrame(CGRectMake(_isLast ? 0 : 15, size.height - 0.7, size.width, 0.7));
}
