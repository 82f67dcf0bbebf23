/*
 * Shows one alarm category as a table row. The subviews are created once in the initialiser and
 * filled each time a model is set, which then asks for a new layout, because the date's measured
 * width decides how much room the name has. Colours, icon and category texts come from shared
 * helpers, so the row itself only chooses which text goes where.
 */
#include "messages/list/SAMessageWarnCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/list/SAMessageListParts.h"
#include "messages/model/SAMessageTools.h"

namespace {

UILabel::Ptr warnCellLabel(CGFloat size, const char* colour) {
    auto made = UILabel::labelWithFrame(CGRectZero);
    made->setFont(UIFont::systemFontOfSize(size));
    made->setTextColor(LVColor::lv_colorWithHexString(colour));
    return made;
}

// The literal text "(null)" counts as missing too, so it is never shown as a name.
bool isEmptyWarnText(const std::string& text) { return text.empty() || text == "(null)"; }

}  // namespace

void SAMessageWarnCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _iconImageView = UIImageView::imageViewWithImage(nullptr);
    _nameLab = warnCellLabel(16, "#4A4B5B");
    _deviceLab = warnCellLabel(14, "#999999");
    _dateLab = warnCellLabel(12, "#999999");
    _dateLab->setTextAlignment(NSTextAlignmentRight);
    _redDot = SAMessageListParts::makeUnreadDot();
    // The dot comes last so that it is drawn over the icon it overlaps.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_iconImageView, _nameLab, _deviceLab, _dateLab, _redDot})
        contentView()->addSubview(view);
    LVLine::addBottomLine(self<UIView>());
}

void SAMessageWarnCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat icon = lvAdaptedWidth(50), iconY = (size.height - icon) / 2;
    _iconImageView->setFrame(CGRectMake(lvAdaptedWidth(15), iconY, icon, icon));
    const CGFloat textX = CGRectGetMaxX(_iconImageView->frame()) + lvAdaptedWidth(16);
    // The date is measured first because the name takes what is left. With a scale of 1, a
    // 375-point row and a date 70 wide, the date starts at 290, the text at 81, and the name gets
    // 290 - 8 - 81 = 201.
    const CGSize dateSize = _dateLab->sizeThatFits(CGSizeMake(size.width, 20));
    const CGFloat dateX = size.width - lvAdaptedWidth(15) - dateSize.width;
    _dateLab->setFrame(CGRectMake(dateX, iconY + lvAdaptedWidth(4.5), dateSize.width, dateSize.height));
    _nameLab->setFrame(CGRectMake(textX, iconY + lvAdaptedWidth(4), std::max<CGFloat>(0, dateX - 8 - textX), lvAdaptedWidth(20)));
    _deviceLab->setFrame(CGRectMake(textX, iconY + icon - lvAdaptedWidth(4) - lvAdaptedWidth(18),
                                    std::max<CGFloat>(0, size.width - lvAdaptedWidth(15) - textX), lvAdaptedWidth(18)));
    const CGFloat dot = lvAdaptedWidth(8);
    // The dot sits inside the icon's top right corner: with a scale of 1 the icon spans 15 to 65
    // and the dot 53 to 61.
    _redDot->setFrame(CGRectMake(CGRectGetMaxX(_iconImageView->frame()) - lvAdaptedWidth(4) - dot,
                                 CGRectGetMinY(_iconImageView->frame()) + lvAdaptedWidth(1), dot, dot));
}

void SAMessageWarnCell::setMsgModel(SAMessageModel::Ptr model) {
    _msgModel = std::move(model);
    // A null model is stored, but the labels keep what they showed before.
    if (!_msgModel) return;
    const SAMessageModel& item = *_msgModel;
    _iconImageView->setImage(UIImage::imageNamed(SAMessageTools::getIconNameWithAlarmCategory(item.alarmCategory)));
    _nameLab->setText(SAMessageTools::getNameWithAlarmCategory(item.alarmCategory));
    // The channel's name wins, then the device's name; the serial is the last resort and is shown
    // even when empty.
    _deviceLab->setText(!isEmptyWarnText(item.channelName) ? item.channelName
                        : !isEmptyWarnText(item.deviceName) ? item.deviceName
                                                        : item.deviceSn);
    _redDot->setHidden(!item.isUnread());
    _dateLab->setText(SATimeSliderTools::formatTime(item.alarmTime, "yyyy-MM-dd HH:mm:ss", "MM/dd HH:mm"));
    setNeedsLayout();
}
