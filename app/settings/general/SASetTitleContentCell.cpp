/*
 * Shows a title and a value side by side over a thin bottom line. initWithStyle creates the views,
 * setModel fills them and layoutSubviews splits the row at its middle.
 */
#include "settings/general/SASetTitleContentCell.h"

#include "settings/general/SASetingCellParts.h"

namespace Parts = SASetingCellParts;

void SASetTitleContentCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SASetingBaseCell::initWithStyle(style, reuseIdentifier);
    creatSubViews();
}

void SASetTitleContentCell::creatSubViews() {
    _titleLabel = Parts::label(15, Parts::rgb(57, 57, 67), NSTextAlignmentLeft, contentView());
    _contentLabel = Parts::label(14, Parts::rgb(164, 164, 177), NSTextAlignmentRight, contentView());
    _lineView = Parts::line(contentView());
}

void SASetTitleContentCell::layoutSubviews() {
    SASetingBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat m = Parts::margin(), W = size.width, H = size.height;
    // With a width of 375 and a margin of 15, the title gets 15 to 187.5 and the content 187.5 to
    // 363. The split ignores the texts, so a new model needs no new layout.
    _titleLabel->setFrame(CGRectMake(m, 0, W / 2 - m, H));
    _contentLabel->setFrame(CGRectMake(W / 2, 0, W / 2 - 12, H));
    _lineView->setFrame(CGRectMake(m, H - 1, W - m, 1));
}

void SASetTitleContentCell::setModel(SASetingBaseModel::Ptr model) {
    SASetingBaseCell::setModel(std::move(model));
    // The parameter was moved from above and hides the accessor, hence this-> to read the stored
    // row.
    const auto& row = this->model();
    _titleLabel->setText(row ? row->title : "");
    _contentLabel->setText(row ? row->content : "");
}

void SASetTitleContentCell::setIsHiddenLion(bool hidden) {
    SASetingBaseCell::setIsHiddenLion(hidden);
    _lineView->setHidden(hidden);
}
