/*
 * Shows a title, a value and an arrow image over a bottom line. Unlike a fixed split, the title's
 * width follows the length of the value, so filling in a model and laying out the row belong
 * together.
 */
#include "settings/general/SASetTitleContentClickCell.h"

#include "UIKit/UIImageView.h"
#include "settings/general/SASetingCellParts.h"

namespace Parts = SASetingCellParts;

void SASetTitleContentClickCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SASetingBaseCell::initWithStyle(style, reuseIdentifier);
    creatSubViews();
}

void SASetTitleContentClickCell::creatSubViews() {
    _titleLabel = Parts::label(16, Parts::rgb(25, 31, 37), NSTextAlignmentLeft, contentView());
    _contentLabel = Parts::label(14, Parts::rgb(153, 153, 153), NSTextAlignmentRight, contentView());
    _markImageV = NSNew<UIImageView>();
    _markImageV->setImage(UIImage::imageNamed("home_enter"));
    contentView()->addSubview(_markImageV);
    _lineView = Parts::line(contentView());
}

void SASetTitleContentClickCell::layoutSubviews() {
    SASetingBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat m = Parts::margin(), W = size.width, H = size.height;
    // The right bound W - 36 keeps the content 12 points clear of the arrow: at a width of 375 the
    // content ends at 339 and the arrow covers 351 to 363.
    Parts::layTitleBesideContent(*_titleLabel, 0, H, *_contentLabel, H, m, W - 36);
    _markImageV->setFrame(CGRectMake(W - 24, (H - 12) / 2, 12, 12));
    _lineView->setFrame(CGRectMake(m, H - 1, W - m, 1));
}

void SASetTitleContentClickCell::setModel(SASetingBaseModel::Ptr model) {
    SASetingBaseCell::setModel(std::move(model));
    const auto& row = this->model();
    _titleLabel->setText(row ? row->title : "");
    _contentLabel->setText(row ? row->content : "");
    // The title's width was worked out from the former content text, so a new text needs another
    // layout pass.
    setNeedsLayout();
}

void SASetTitleContentClickCell::setIsHiddenLion(bool hidden) {
    SASetingBaseCell::setIsHiddenLion(hidden);
    _lineView->setHidden(hidden);
}
