/*
 * Shows a title with an explanation beneath it, a value at the right and an arrow image, over a
 * bottom line. The views are created once, setModel fills the three labels, and each new model
 * requests a layout because the value's width decides how much room the title has.
 */
#include "settings/general/SASetTitleDetailClickCell.h"

#include <algorithm>

#include "UIKit/UIImageView.h"
#include "settings/general/SASetingCellParts.h"

namespace Parts = SASetingCellParts;

void SASetTitleDetailClickCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SASetingBaseCell::initWithStyle(style, reuseIdentifier);
    creatSubViews();
}

void SASetTitleDetailClickCell::creatSubViews() {
    _titleLabel = Parts::label(15, Parts::rgb(57, 57, 67), NSTextAlignmentLeft, contentView());
    _detailLabel = Parts::label(12, Parts::rgb(164, 164, 177), NSTextAlignmentLeft, contentView());
    _contentLabel = Parts::label(14, Parts::rgb(164, 164, 177), NSTextAlignmentRight, contentView());
    _markImageV = NSNew<UIImageView>();
    _markImageV->setImage(UIImage::imageNamed("home_enter"));
    contentView()->addSubview(_markImageV);
    _lineView = Parts::line(contentView());
}

void SASetTitleDetailClickCell::layoutSubviews() {
    SASetingBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat m = Parts::margin(), w = size.width, h = size.height;
    // At a width of 375 and a margin of 15 the room is 339 - 15 = 324. A value 40 wide leaves the
    // title 324 - 40 - 8 = 276; a very long one is held to 162 and leaves 154. An empty value
    // leaves all 324.
    Parts::layTitleBesideContent(*_titleLabel, 10, h / 2, *_contentLabel, h, m, w - 36);
    // The explanation runs under the title up to the arrow.
    _detailLabel->setFrame(CGRectMake(m, h / 2, std::max<CGFloat>(0, w - 36 - m), h / 2));
    _markImageV->setFrame(CGRectMake(w - 24, (h - 12) / 2, 12, 12));
    _lineView->setFrame(CGRectMake(m, h - 1, w - m, 1));
}

void SASetTitleDetailClickCell::setModel(SASetingBaseModel::Ptr model) {
    SASetingBaseCell::setModel(std::move(model));
    const auto& row = this->model();
    _titleLabel->setText(row ? row->title : "");
    _detailLabel->setText(row ? row->detail : "");
    _contentLabel->setText(row ? row->content : "");
    setNeedsLayout();
}

void SASetTitleDetailClickCell::setIsHiddenLion(bool hidden) {
    SASetingBaseCell::setIsHiddenLion(hidden);
    _lineView->setHidden(hidden);
}
