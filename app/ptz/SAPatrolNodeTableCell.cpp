/*
 * Adds a grey, right-aligned dwell time to the preset row. Each override runs the base version
 * first, and in setModel that order matters: the argument is moved into the base call, so the text
 * must be read from _model afterwards.
 */
#include "ptz/SAPatrolNodeTableCell.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

UIColor::Ptr nodeCellRgb(int r, int g, int b, CGFloat alpha = 1) {
    return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, alpha);
}

}  // namespace

void SAPatrolNodeTableCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SAPTZPresetRowCell::initWithStyle(style, reuseIdentifier);
    _timeLabel = UILabel::labelWithFrame(CGRectZero);
    _timeLabel->setFont(UIFont::systemFontOfSize(14));
    _timeLabel->setTextColor(nodeCellRgb(153, 153, 153));
    _timeLabel->setTextAlignment(NSTextAlignmentRight);
    contentView()->addSubview(_timeLabel);
}

void SAPatrolNodeTableCell::setModel(SAPresetModel::Ptr model) {
    SAPTZPresetRowCell::setModel(std::move(model));
    // A null model clears the text, so a reused cell drops the previous node's time.
    _timeLabel->setText(_model ? std::to_string(_model->staySeconds) + NSLocalizedString("second", "") : std::string());
}

void SAPatrolNodeTableCell::layoutSubviews() {
    SAPTZPresetRowCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    // Starting 96 from the right edge with a width of 80 leaves a margin of 16.
    _timeLabel->setFrame(CGRectMake(width - lvAdaptedWidth(96), lvAdaptedWidth(35), lvAdaptedWidth(80), lvAdaptedWidth(20)));
}
