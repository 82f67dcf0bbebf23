/*
 * Builds a help row from three labels: a bold title at the top left, the offline time at the top
 * right and a multi-line help text below. The labels are made in initWithStyle, which therefore
 * has to run before setModel or layoutSubviews touches them. Title and help text are fixed there;
 * a model only changes the time. The measured height covers the help text alone, without the title
 * band above it.
 */
#include "settings/general/SAOfflineHelpCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"

namespace {

// The help style: 16 points scaled, "#4A4B5B", 10 between lines.
NSAttributedString helpText(const std::string& key) {
    auto style = std::make_shared<NSMutableParagraphStyle>();
    style->setLineSpacing(10);
    style->setLineBreakMode(NSLineBreakByTruncatingTail);
    NSAttributes attributes = NSPlainTextAttributes(UIFont::systemFontOfSize(16 * SASceneReply::fontScale()),
                                                    LVColor::lv_colorWithHexString("#4A4B5B"), NSTextAlignmentNatural);
    attributes[NSParagraphStyleAttributeName] = std::shared_ptr<NSParagraphStyle>(style);
    return NSAttributedString(NSLocalizedString(key, ""), attributes);
}

}  // namespace

void SAOfflineHelpCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(UIFont::boldSystemFontOfSize(16 * SASceneReply::fontScale()));
    _titleLabel->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    _titleLabel->setText(NSLocalizedString("connect_code_1006", ""));
    _offLineTimeLab = NSNew<UILabel>();
    _offLineTimeLab->setFont(UIFont::systemFontOfSize(13 * SASceneReply::fontScale()));
    _offLineTimeLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _offLineTimeLab->setTextAlignment(NSTextAlignmentRight);
    _tipsLab = NSNew<UILabel>();
    _tipsLab->setNumberOfLines(0);
    _tipsLab->setAttributedText(helpText("device_offLine_help1"));
    for (const auto& label : {_titleLabel, _offLineTimeLab, _tipsLab}) contentView()->addSubview(label);
}

void SAOfflineHelpCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    // Without a model, or with a value that is neither string nor number, the label is set to
    // empty text, so a reused cell does not keep the time of its former row.
    const PlistValue time = model ? model->fact("offlineTime") : PlistValue();
    _offLineTimeLab->setText(time.isString() || time.isNumber() ? time.stringValue() : std::string());
    setNeedsLayout();
}

void SAOfflineHelpCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // On a 375-point row the title runs from 15 to 187.5 and the time from 187.5 to 360. The
    // clamps keep widths from going negative while the bounds are still zero.
    _titleLabel->setFrame(CGRectMake(15, 15, std::max<CGFloat>(0, size.width / 2 - 15), 24));
    _offLineTimeLab->setFrame(CGRectMake(size.width / 2, 15, std::max<CGFloat>(0, size.width / 2 - 15), 24));
    const CGFloat width = std::max<CGFloat>(0, size.width - 30);
    // The text starts 50 down and leaves 10 below, so a row has to be 60 higher than the measured
    // text: 200 points of text need a 260-point row.
    _tipsLab->setFrame(CGRectMake(15, 50, width, std::max<CGFloat>(0, size.height - 60)));
}

CGFloat SAOfflineHelpCell::getAttrbutedHeight() const {
    auto label = NSNew<UILabel>();
    label->setNumberOfLines(0);
    // Measured from the text the row shows, so that all of it fits.
    if (_tipsLab) label->setAttributedText(_tipsLab->attributedText());
    // This equals the width layoutSubviews gives the help text only while the content view is as
    // wide as the screen; change both insets together.
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width - 30;
    return label->sizeThatFits(CGSizeMake(width, 0)).height;
}
