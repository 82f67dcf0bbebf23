/*
 * Shows one choice of the alarm type selector in one of two layouts, picked by the row.
 * setCurIndexPath stores the row, fills in the text and icon and asks for layout; layoutSubviews
 * then reads the stored row to centre the name alone or to put it beside the icon.
 */
#include "messages/video/SAMessageVideoTypeCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "messages/model/SAMessageTools.h"

void SAMessageVideoTypeCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    _iconImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("msg_ststem_icon"));
    _nameLab = UILabel::labelWithFrame(CGRectZero);
    _nameLab->setFont(UIFont::systemFontOfSize(16));
    _nameLab->setNumberOfLines(2);
    _nameLab->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    contentView()->addSubview(_iconImageView);
    contentView()->addSubview(_nameLab);
}

void SAMessageVideoTypeCell::setCurIndexPath(const NSIndexPath& indexPath) {
    _curIndexPath = indexPath;
    if (indexPath.row == 0) {
        _iconImageView->setHidden(true);
        _nameLab->setText(NSLocalizedString("msg_simple_name_0", ""));
    } else {
        // Collection view cells are reused, so a cell that last showed row 0 has to get its icon
        // back.
        _iconImageView->setHidden(false);
        _iconImageView->setImage(UIImage::imageNamed(SAMessageTools::getSimpleIconNameWithIndex(indexPath.row)));
        _nameLab->setText(SAMessageTools::getSimpleNameWithIndex(indexPath.row));
    }
    setNeedsLayout();
}

void SAMessageVideoTypeCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat icon = lvAdaptedWidth(30);
    _iconImageView->setFrame(CGRectMake(lvAdaptedWidth(20), (size.height - icon) / 2, icon, icon));
    if (_curIndexPath.row == 0) {
        const CGSize fit = _nameLab->sizeThatFits(CGSizeMake(size.width, size.height));
        // The name is centred at its fitted width, but never wider than the cell, which keeps x
        // from turning negative.
        const CGFloat width = std::min(fit.width, size.width);
        _nameLab->setFrame(CGRectMake((size.width - width) / 2, (size.height - fit.height) / 2, width, fit.height));
        return;
    }
    const CGFloat left = CGRectGetMaxX(_iconImageView->frame()) + lvAdaptedWidth(16);
    // With a scale of 1 and a cell 170 wide, left is 20 + 30 + 16 = 66 and the name gets 170 - 66
    // - 4 = 100. A cell too narrow for this gives 0.
    const CGFloat width = std::max<CGFloat>(0, size.width - left - lvAdaptedWidth(4));
    // The height is measured at the width the name really gets, so a name that wraps to two lines
    // is still centred vertically.
    const CGFloat height = _nameLab->sizeThatFits(CGSizeMake(width, size.height)).height;
    _nameLab->setFrame(CGRectMake(left, (size.height - height) / 2, width, height));
}
