#include "messagecenter/SAMessageSystemCell.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

void SAMessageSystemCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _iconImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("msg_ststem_icon"));
    _nameLab = UILabel::labelWithFrame(CGRectZero);
    _nameLab->setFont(UIFont::systemFontOfSize(16));
    _nameLab->setNumberOfLines(2);
    _nameLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _dateLab = UILabel::labelWithFrame(CGRectZero);
    _dateLab->setFont(UIFont::systemFontOfSize(12));
    _dateLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_iconImageView, _nameLab, _dateLab})
        contentView()->addSubview(view);
    LVLine::addBottomLine(self<UIView>());
}

void SAMessageSystemCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat icon = lvAdaptedWidth(50);
    _iconImageView->setFrame(CGRectMake(lvAdaptedWidth(15), (size.height - icon) / 2, icon, icon));
    const CGFloat textX = CGRectGetMaxX(_iconImageView->frame()) + lvAdaptedWidth(10);
    const CGFloat textWidth = std::max<CGFloat>(0, size.width - lvAdaptedWidth(15) - textX);
    const CGFloat nameHeight = _nameLab->sizeThatFits(CGSizeMake(textWidth, 1e4)).height;
    _nameLab->setFrame(CGRectMake(textX, CGRectGetMinY(_iconImageView->frame()), textWidth, nameHeight));
    const CGSize date = _dateLab->sizeThatFits(CGSizeMake(textWidth, 1e4));
    _dateLab->setFrame(CGRectMake(textX, CGRectGetMaxY(_nameLab->frame()) + lvAdaptedWidth(6), date.width, date.height));
}
