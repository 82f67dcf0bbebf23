/*
 * Fills and lays out one alarm row on top of the shared row base. The subviews are set up once in
 * initWithStyle; setMsgModel then writes a message into them and asks for a layout pass, in which
 * layoutSubviews measures the new texts. Two selections are kept apart: setIsSelect touches only
 * the picture's border, while the check button follows the model.
 */
#include "messages/video/SAMessageWarnVideoCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/model/SAMessageTools.h"
#include "messages/model/UIImageView+HSExtension.h"

namespace {

UIColor::Ptr warnVideoHex(const char* text) { return LVColor::lv_colorWithHexString(text); }
constexpr const char* kPlaceholder = "message_placholder_img";

}  // namespace

void SAMessageWarnVideoCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    buildRow(self<UIView>(), "alarmVideoPicture");
    _warnImageView->layer()->setCornerRadius(4);
    _warnImageView->layer()->setBorderWidth(1);
    // White is only the starting colour; the first setIsSelect call replaces it with blue or light
    // grey.
    _warnImageView->layer()->setBorderColor(warnVideoHex("#ffffff")->CGColor());
    _selectBtn->setAccessibilityIdentifier("alarmVideoCheck");
}

void SAMessageWarnVideoCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const TextColumn column = placeRow(lvAdaptedWidth(10), 2);
    const CGFloat nameH = _deviceLab->sizeThatFits(CGSizeMake(column.width, 100)).height;
    _deviceLab->setFrame(CGRectMake(column.x, column.iconY + 2, column.width, nameH));
    // Measured first because the date is placed from the bottom up: with iconY 10, icon 40 and
    // dateH 14 it starts at 34 and ends at 48, 2 points short of the icon's end.
    const CGFloat dateH = _dateLab->sizeThatFits(CGSizeMake(column.width, 100)).height;
    _dateLab->setFrame(CGRectMake(column.x, column.iconY + column.icon - 2 - dateH, column.width, dateH));
}

void SAMessageWarnVideoCell::setIsSelect(bool isSelect) {
    _isSelect = isSelect;
    _warnImageView->layer()->setBorderColor(warnVideoHex(isSelect ? "#46B2FF" : "#F1F2F5")->CGColor());
}

void SAMessageWarnVideoCell::setMsgModel(SAMessageModel::Ptr model) {
    _msgModel = std::move(model);
    // A null model is stored, but the views keep what the previous model put in them.
    if (!_msgModel) return;
    const SAMessageModel& message = *_msgModel;
    const auto placeholder = UIImage::imageNamed(kPlaceholder);
    if (SAMessageTools::isClipCategory(message.alarmCategory)) {
        _timeLab->setHidden(false);
        _timeLab->setText(clipLengthText(_msgModel));
        // Held weakly so that a slow download neither keeps the picture view alive nor writes to
        // one that is gone.
        std::weak_ptr<UIImageView> picture = _warnImageView;
        if (!message.photoUrl || message.photoUrl->url.empty()) {
            UIImageViewHSExtension::hs_setImageWithAlarmUuid(_warnImageView, message.alarmUuid, placeholder,
                                                             [](const std::shared_ptr<UIImage>&) {});
        } else {
            UIImageViewHSExtension::hs_setImageWithEncryptURL(
                _warnImageView, message.photoUrl->url, message.photoUrl->encryptIv, message.photoUrl->workingKey, placeholder,
                [picture](const std::shared_ptr<UIImage>& image) {
                    if (auto view = picture.lock(); view && image) view->setImage(image);
                });
        }
    } else {
        // A reused cell may have shown a clip before, so both the length label and the old picture
        // have to be reset here.
        _timeLab->setHidden(true);
        _warnImageView->setImage(placeholder);
    }
    _iconImageView->setImage(UIImage::imageNamed(SAMessageTools::getIconNameWithAlarmCategory(message.alarmCategory)));
    _deviceLab->setText(SAMessageTools::getNameWithAlarmCategory(message.alarmCategory));
    _redDot->setHidden(!message.isUnread());
    _dateLab->setText(SATimeSliderTools::formatTime(message.alarmTime, "yyyy-MM-dd HH:mm:ss", "HH:mm:ss"));
    _selectBtn->setSelected(message.isSelect);
    // The name and date frames depend on the texts just set.
    setNeedsLayout();
}
