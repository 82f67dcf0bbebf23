#include "messages/video/SAMessageWarnVideoCell.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/list/SAMessageListParts.h"
#include "messages/model/SAMessageTools.h"
#include "messages/model/UIImageView+HSExtension.h"

namespace {

UIColor::Ptr warnVideoHex(const char* text) { return LVColor::lv_colorWithHexString(text); }
bool isEmptyWarnVideoText(const std::string& text) { return text.empty() || text == "(null)"; }
constexpr const char* kPlaceholder = "message_placholder_img";

}  // namespace

void SAMessageWarnVideoCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _iconImageView = UIImageView::imageViewWithImage(nullptr);
    _deviceLab = UILabel::labelWithFrame(CGRectZero);
    _deviceLab->setFont(UIFont::systemFontOfSize(16));
    _deviceLab->setTextColor(warnVideoHex("#4A4B5B"));
    _dateLab = UILabel::labelWithFrame(CGRectZero);
    _dateLab->setFont(UIFont::systemFontOfSize(14));
    _dateLab->setTextColor(warnVideoHex("#999999"));
    _imagecView = UIView::viewWithFrame(CGRectZero);
    _warnImageView = UIImageView::imageViewWithImage(nullptr);
    _warnImageView->layer()->setCornerRadius(4);
    _warnImageView->setClipsToBounds(true);
    _warnImageView->layer()->setBorderWidth(1);
    _warnImageView->layer()->setBorderColor(warnVideoHex("#ffffff")->CGColor());
    _warnImageView->setAccessibilityIdentifier("alarmVideoPicture");
    _blurView = UIView::viewWithFrame(CGRectMake(1, 35, 88, 18));
    _blurView->layer()->setCornerRadius(4);
    _blurView->setClipsToBounds(true);
    _blurView->layer()->addSublayer(SACommonTools::colorGradient(
        _blurView, {UIColor::colorWithWhite(0, 0), UIColor::colorWithWhite(0, 0.5)}, CGPointMake(0.5, 0),
        CGPointMake(0.5, 1), {0, 1}));
    _timeLab = UILabel::labelWithFrame(CGRectZero);
    _timeLab->setFont(UIFont::systemFontOfSize(10));
    _timeLab->setTextColor(warnVideoHex("#ffffff"));
    _timeLab->setHidden(true);
    _redDot = SAMessageListParts::makeUnreadDot();
    _selectBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _selectBtn->setBackgroundColor(UIColor::clearColor());
    _selectBtn->setImage(UIImage::imageNamed("inputbox_normal"), UIControlStateNormal);
    _selectBtn->setImage(UIImage::imageNamed("inputbox_selected"), UIControlStateSelected);
    _selectBtn->setAccessibilityIdentifier("alarmVideoCheck");
    LVButton::setLv_touchAreaInsets(_selectBtn, UIEdgeInsetsMake(-12, -12, -12, -12));
    std::weak_ptr<SAMessageWarnVideoCell> weak = NSWeak<SAMessageWarnVideoCell>(this);
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->selButtonAction();
    }, UIControlEventTouchUpInside);
    _imagecView->addSubview(_warnImageView);
    _imagecView->addSubview(_blurView);
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_iconImageView, _deviceLab, _dateLab, _selectBtn,
                                                                       _imagecView, _redDot, _timeLab})
        addSubview(view);
    LVLine::addBottomLine(self<UIView>());
}

void SAMessageWarnVideoCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat icon = lvAdaptedWidth(50), iconY = (size.height - icon) / 2;
    _iconImageView->setFrame(CGRectMake(lvAdaptedWidth(15), iconY, icon, icon));
    // The check box pins the picture: 15 from the right outside edit mode, 15 + 16 + 14 in it.
    const CGFloat box = _isEdit ? lvAdaptedWidth(16) : 0, gap = _isEdit ? lvAdaptedWidth(14) : 0;
    const CGFloat boxX = size.width - lvAdaptedWidth(15) - box;
    _selectBtn->setFrame(CGRectMake(boxX, (size.height - lvAdaptedWidth(16)) / 2, box, lvAdaptedWidth(16)));
    const CGFloat pictureW = lvAdaptedWidth(90), pictureH = lvAdaptedWidth(54);
    const CGFloat pictureX = boxX - gap - pictureW;
    _imagecView->setFrame(CGRectMake(pictureX, (size.height - pictureH) / 2, pictureW, pictureH));
    _warnImageView->setFrame(_imagecView->bounds());
    const CGFloat textX = CGRectGetMaxX(_iconImageView->frame()) + lvAdaptedWidth(10);
    const CGFloat textW = std::max<CGFloat>(0, pictureX - lvAdaptedWidth(12) - textX);
    const CGFloat nameH = _deviceLab->sizeThatFits(CGSizeMake(textW, 100)).height;
    _deviceLab->setFrame(CGRectMake(textX, iconY + 2, textW, nameH));
    const CGFloat dateH = _dateLab->sizeThatFits(CGSizeMake(textW, 100)).height;
    _dateLab->setFrame(CGRectMake(textX, iconY + icon - 2 - dateH, textW, dateH));
    const CGSize timeSize = _timeLab->sizeThatFits(CGSizeMake(pictureW, pictureH));
    _timeLab->setFrame(CGRectMake(CGRectGetMaxX(_imagecView->frame()) - 2 - timeSize.width,
                                  CGRectGetMaxY(_imagecView->frame()) - 2 - timeSize.height, timeSize.width, timeSize.height));
    const CGFloat dot = lvAdaptedWidth(8);
    _redDot->setFrame(CGRectMake(CGRectGetMaxX(_iconImageView->frame()) - lvAdaptedWidth(4) - dot,
                                 CGRectGetMinY(_iconImageView->frame()) + lvAdaptedWidth(1), dot, dot));
}

void SAMessageWarnVideoCell::setIsEdit(bool isEdit) {
    _isEdit = isEdit;
    setNeedsLayout();
}

void SAMessageWarnVideoCell::setIsSelect(bool isSelect) {
    _isSelect = isSelect;
    _warnImageView->layer()->setBorderColor(warnVideoHex(isSelect ? "#46B2FF" : "#F1F2F5")->CGColor());
}

std::string SAMessageWarnVideoCell::clipLengthText(const SAMessageModel::Ptr& model) {
    if (!model || isEmptyWarnVideoText(model->alarmTime)) return "00:00";
    const auto start = SATimeSliderTools::dateformString(model->alarmTime);
    const auto end = SATimeSliderTools::dateformString(SACommonTools::getStopTimeWithModelModel(model));
    if (!start || !end) return "00:00";
    return SACommonTools::convertTimeToString(NSDateExtension::compareWithOtherDate(*end, start->dateByAddingTimeInterval(-5)));
}

void SAMessageWarnVideoCell::setMsgModel(SAMessageModel::Ptr model) {
    _msgModel = std::move(model);
    if (!_msgModel) return;
    const SAMessageModel& message = *_msgModel;
    const auto placeholder = UIImage::imageNamed(kPlaceholder);
    if (SAMessageTools::isClipCategory(message.alarmCategory)) {
        _timeLab->setHidden(false);
        _timeLab->setText(clipLengthText(_msgModel));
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
        _timeLab->setHidden(true);
        _warnImageView->setImage(placeholder);
    }
    _iconImageView->setImage(UIImage::imageNamed(SAMessageTools::getIconNameWithAlarmCategory(message.alarmCategory)));
    _deviceLab->setText(SAMessageTools::getNameWithAlarmCategory(message.alarmCategory));
    _redDot->setHidden(!message.isUnread());
    _dateLab->setText(SATimeSliderTools::formatTime(message.alarmTime, "yyyy-MM-dd HH:mm:ss", "HH:mm:ss"));
    _selectBtn->setSelected(message.isSelect);
    setNeedsLayout();
}

void SAMessageWarnVideoCell::selButtonAction() {
    _selectBtn->setSelected(!_selectBtn->isSelected());
    if (_msgModel) _msgModel->isSelect = _selectBtn->isSelected();
    if (auto delegate = _deleagete.lock()) delegate->selectItemIndex(_indexPath, _selectBtn->isSelected());
}
