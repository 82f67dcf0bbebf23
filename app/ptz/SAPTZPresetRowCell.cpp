/*
 * Creates a preset row's views once in initWithStyle, fills in the title in setModel and positions
 * everything in layoutSubviews from design sizes scaled by lvAdaptedWidth. The later two use the
 * views without a null check, so initWithStyle has to run first. A derived row calls the base
 * version of each method first and then handles its own extra view.
 */
#include "ptz/SAPTZPresetRowCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

// The divisor is 255.0 because dividing two ints would turn every channel below 255 into 0; 74
// becomes about 0.29.
UIColor::Ptr presetRowRgb(int r, int g, int b, CGFloat alpha = 1) {
    return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, alpha);
}

}  // namespace

void SAPTZPresetRowCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    contentView()->setBackgroundColor(UIColor::whiteColor());
    _defaultImageV = UIImageView::imageViewWithImage(UIImage::imageNamed("picPresetDefault"));
    contentView()->addSubview(_defaultImageV);
    _titleLabel = UILabel::labelWithFrame(CGRectZero);
    _titleLabel->setFont(UIFont::systemFontOfSize(16));
    _titleLabel->setTextColor(presetRowRgb(74, 75, 91));
    contentView()->addSubview(_titleLabel);
    _lineView = UIView::viewWithFrame(CGRectZero);
    _lineView->setBackgroundColor(presetRowRgb(25, 31, 37, 0.08));
    contentView()->addSubview(_lineView);
}

// Preset 3 named "Door" reads "3-Door". A null model empties the title, so a reused row doesn't
// keep the text of the preset it showed before.
void SAPTZPresetRowCell::setModel(SAPresetModel::Ptr model) {
    _model = std::move(model);
    _titleLabel->setText(_model ? std::to_string(_model->presetno) + "-" + _model->name : std::string());
}

void SAPTZPresetRowCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    _defaultImageV->setFrame(CGRectMake(lvAdaptedWidth(16), lvAdaptedWidth(14), lvAdaptedWidth(109), lvAdaptedWidth(62)));
    // The title starts at 16 + 109 + 12 = 137 design units. Its middle, 34 + 11 = 45, is also the
    // picture's, 14 + 31.
    _titleLabel->setFrame(CGRectMake(CGRectGetMaxX(_defaultImageV->frame()) + lvAdaptedWidth(12), lvAdaptedWidth(34),
                                     lvAdaptedWidth(167), lvAdaptedWidth(22)));
    _lineView->setFrame(CGRectMake(lvAdaptedWidth(16), size.height - 1, size.width - lvAdaptedWidth(16), 1));
}
