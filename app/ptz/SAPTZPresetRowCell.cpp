#include "ptz/SAPTZPresetRowCell.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

UIColor::Ptr rgb(int r, int g, int b, CGFloat alpha = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, alpha); }

}  // namespace

void SAPTZPresetRowCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    contentView()->setBackgroundColor(UIColor::whiteColor());
    _defaultImageV = UIImageView::imageViewWithImage(UIImage::imageNamed("picPresetDefault"));
    contentView()->addSubview(_defaultImageV);
    _titleLabel = UILabel::labelWithFrame(CGRectZero);
    _titleLabel->setFont(UIFont::systemFontOfSize(16));
    _titleLabel->setTextColor(rgb(74, 75, 91));
    contentView()->addSubview(_titleLabel);
    _lineView = UIView::viewWithFrame(CGRectZero);
    _lineView->setBackgroundColor(rgb(25, 31, 37, 0.08));
    contentView()->addSubview(_lineView);
}

void SAPTZPresetRowCell::setModel(SAPresetModel::Ptr model) {
    _model = std::move(model);
    _titleLabel->setText(_model ? std::to_string(_model->presetno) + "-" + _model->name : std::string());
}

void SAPTZPresetRowCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    _defaultImageV->setFrame(CGRectMake(lvAdaptedWidth(16), lvAdaptedWidth(14), lvAdaptedWidth(109), lvAdaptedWidth(62)));
    _titleLabel->setFrame(CGRectMake(CGRectGetMaxX(_defaultImageV->frame()) + lvAdaptedWidth(12), lvAdaptedWidth(34),
                                     lvAdaptedWidth(167), lvAdaptedWidth(22)));
    _lineView->setFrame(CGRectMake(lvAdaptedWidth(16), size.height - 1, size.width - lvAdaptedWidth(16), 1));
}

void SAPatrolNodeTableCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SAPTZPresetRowCell::initWithStyle(style, reuseIdentifier);
    _timeLabel = UILabel::labelWithFrame(CGRectZero);
    _timeLabel->setFont(UIFont::systemFontOfSize(14));
    _timeLabel->setTextColor(rgb(153, 153, 153));
    _timeLabel->setTextAlignment(NSTextAlignmentRight);
    contentView()->addSubview(_timeLabel);
}

void SAPatrolNodeTableCell::setModel(SAPresetModel::Ptr model) {
    SAPTZPresetRowCell::setModel(std::move(model));
    _timeLabel->setText(_model ? std::to_string(_model->staySeconds) + NSLocalizedString("second", "") : std::string());
}

void SAPatrolNodeTableCell::layoutSubviews() {
    SAPTZPresetRowCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    _timeLabel->setFrame(CGRectMake(width - lvAdaptedWidth(96), lvAdaptedWidth(35), lvAdaptedWidth(80), lvAdaptedWidth(20)));
}

void SAPatrolAddNodeTableCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SAPTZPresetRowCell::initWithStyle(style, reuseIdentifier);
    _markImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("inputbox_normal"));
    contentView()->addSubview(_markImageView);
}

void SAPatrolAddNodeTableCell::setModel(SAPresetModel::Ptr model) {
    SAPTZPresetRowCell::setModel(std::move(model));
    _markImageView->setImage(UIImage::imageNamed(_model && _model->isAddNode ? "inputbox_selected" : "inputbox_normal"));
}

void SAPatrolAddNodeTableCell::layoutSubviews() {
    SAPTZPresetRowCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    _markImageView->setFrame(CGRectMake(width - lvAdaptedWidth(32), lvAdaptedWidth(37), lvAdaptedWidth(16), lvAdaptedWidth(16)));
}

namespace SAPTZPatrolBar {

bool tallBottom() { return lvTabbarSafeBottomMargin() > 0; }

UIView::Ptr make(CGFloat y, CGFloat width, const std::string& title, UIButton::Ptr& button) {
    auto bar = UIView::viewWithFrame(CGRectMake(0, y, width, tallBottom() ? 74 : 44));
    bar->setBackgroundColor(UIColor::whiteColor());
    bar->layer()->setShadowColor(UIColor::blackColor()->CGColor());
    bar->layer()->setShadowOffset(CGSizeMake(0, -0.3));
    bar->layer()->setShadowOpacity(0.1);
    button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, width, 44));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(rgb(0, 149, 255), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    bar->addSubview(button);
    return bar;
}

}  // namespace SAPTZPatrolBar
