#include "messages/list/SAMessageWarnItemCell.h"

#include <algorithm>

#include "Foundation/NSFileManager.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAPathComponent.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/list/SAMessageListParts.h"
#include "common/categories/NSDate+Extension.h"
#include "messages/model/SAMessageTools.h"
#include "messages/model/UIImageView+HSExtension.h"

namespace {

UIColor::Ptr warnItemHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

bool isEmptyWarnItemText(const std::string& text) { return text.empty() || text == "(null)"; }

}  // namespace

void SAMessageWarnItemCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _iconImageView = UIImageView::imageViewWithImage(nullptr);
    _deviceLab = UILabel::labelWithFrame(CGRectZero);
    _deviceLab->setFont(UIFont::systemFontOfSize(16));
    _deviceLab->setTextColor(warnItemHex("#4A4B5B"));
    _dateLab = UILabel::labelWithFrame(CGRectZero);
    _dateLab->setFont(UIFont::systemFontOfSize(14));
    _dateLab->setTextColor(warnItemHex("#999999"));
    _imagecView = UIView::viewWithFrame(CGRectZero);
    _warnImageView = UIImageView::imageViewWithImage(nullptr);
    _warnImageView->setClipsToBounds(true);
    _warnImageView->setAccessibilityIdentifier("alarmPicture");
    _blurView = UIView::viewWithFrame(CGRectMake(1, 35, 88, 18));
    _blurView->layer()->setCornerRadius(4);
    _blurView->setClipsToBounds(true);
    _blurView->layer()->addSublayer(SACommonTools::colorGradient(
        _blurView, {UIColor::colorWithWhite(0, 0), UIColor::colorWithWhite(0, 0.5)}, CGPointMake(0.5, 0),
        CGPointMake(0.5, 1), {0, 1}));
    _timeLab = UILabel::labelWithFrame(CGRectZero);
    _timeLab->setFont(UIFont::systemFontOfSize(10));
    _timeLab->setTextColor(warnItemHex("#ffffff"));
    _timeLab->setTextAlignment(NSTextAlignmentRight);
    _timeLab->setHidden(true);
    _selectBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _selectBtn->setBackgroundColor(UIColor::clearColor());
    _selectBtn->setImage(UIImage::imageNamed("inputbox_normal"), UIControlStateNormal);
    _selectBtn->setImage(UIImage::imageNamed("inputbox_selected"), UIControlStateSelected);
    LVButton::setLv_touchAreaInsets(_selectBtn, UIEdgeInsetsMake(-12, -12, -12, -12));
    std::weak_ptr<SAMessageWarnItemCell> weak = NSWeak<SAMessageWarnItemCell>(this);
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto self = weak.lock()) self->selButtonAction();
    }, UIControlEventTouchUpInside);
    _redDot = SAMessageListParts::makeUnreadDot();
    _imagecView->addSubview(_warnImageView);
    _imagecView->addSubview(_blurView);
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_iconImageView, _deviceLab, _dateLab, _selectBtn,
                                                                       _imagecView, _redDot, _timeLab})
        contentView()->addSubview(view);
    LVLine::addBottomLine(self<UIView>());
}

void SAMessageWarnItemCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat icon = lvAdaptedWidth(50), iconY = (size.height - icon) / 2;
    _iconImageView->setFrame(CGRectMake(lvAdaptedWidth(15), iconY, icon, icon));
    const CGFloat box = _isEdit ? lvAdaptedWidth(16) : 0;
    const CGFloat boxX = size.width - lvAdaptedWidth(15) - box;
    _selectBtn->setFrame(CGRectMake(boxX, (size.height - lvAdaptedWidth(16)) / 2, box, lvAdaptedWidth(16)));
    const CGFloat pictureW = lvAdaptedWidth(90), pictureH = lvAdaptedWidth(54);
    const CGFloat pictureX = boxX - (_isEdit ? lvAdaptedWidth(14) : 0) - pictureW;
    _imagecView->setFrame(CGRectMake(pictureX, (size.height - pictureH) / 2, pictureW, pictureH));
    _warnImageView->setFrame(_imagecView->bounds());
    RectCorners::setRectCorners(_warnImageView, UIRectCornerAllCorners, 4);
    const CGFloat textX = CGRectGetMaxX(_iconImageView->frame()) + lvAdaptedWidth(17);
    const CGFloat textW = std::max<CGFloat>(0, pictureX - lvAdaptedWidth(12) - textX);
    _deviceLab->setFrame(CGRectMake(textX, iconY + lvAdaptedWidth(6), textW, lvAdaptedWidth(20)));
    _dateLab->setFrame(CGRectMake(textX, iconY + icon - lvAdaptedWidth(4) - lvAdaptedWidth(18), textW, lvAdaptedWidth(18)));
    const CGSize timeSize = _timeLab->sizeThatFits(CGSizeMake(pictureW, pictureH));
    _timeLab->setFrame(CGRectMake(CGRectGetMaxX(_imagecView->frame()) - lvAdaptedWidth(2) - timeSize.width,
                                  CGRectGetMaxY(_imagecView->frame()) - lvAdaptedWidth(2) - timeSize.height, timeSize.width,
                                  timeSize.height));
    const CGFloat dot = lvAdaptedWidth(8);
    _redDot->setFrame(CGRectMake(CGRectGetMaxX(_iconImageView->frame()) - lvAdaptedWidth(4) - dot,
                                 CGRectGetMinY(_iconImageView->frame()) + lvAdaptedWidth(1), dot, dot));
}

void SAMessageWarnItemCell::setIsEdit(bool isEdit) {
    _isEdit = isEdit;
    setNeedsLayout();
}

void SAMessageWarnItemCell::setMsgModel(SAMessageModel::Ptr model) {
    _msgModel = std::move(model);
    if (!_msgModel) return;
    const SAMessageModel& message = *_msgModel;
    const bool deviceAlarm = message.alarmCategory == "DEVICE_ALARM";
    const std::string time = SATimeSliderTools::formatTime(message.alarmTime, "yyyy-MM-dd HH:mm:ss", "HH:mm:ss");
    _warnImageView->setHidden(deviceAlarm);
    _blurView->setHidden(deviceAlarm);
    if (deviceAlarm) {
        _timeLab->setFont(UIFont::systemFontOfSize(14));
        _timeLab->setTextColor(warnItemHex("#999999"));
        _dateLab->setText(SAMessageTools::getAlarmTypeString(message.alarmType));
        _timeLab->setText(time);
        _timeLab->setHidden(false);
    } else {
        _timeLab->setFont(UIFont::systemFontOfSize(10));
        _timeLab->setTextColor(warnItemHex("#ffffff"));
        _dateLab->setText(time);
        _timeLab->setHidden(!SAMessageTools::isClipCategory(message.alarmCategory));
    }
    if (SAMessageTools::isClipCategory(message.alarmCategory)) {
        std::string length = "00:00";
        const auto start = isEmptyWarnItemText(message.alarmTime)
                               ? std::nullopt
                               : SATimeSliderTools::dateformString(message.alarmTime);
        const auto end = SATimeSliderTools::dateformString(SACommonTools::getStopTimeWithModelModel(_msgModel));
        if (start && end)
            length = SACommonTools::convertTimeToString(
                NSDateExtension::compareWithOtherDate(*end, start->dateByAddingTimeInterval(-5)));
        _timeLab->setText(length);
    }
    const auto placeholder = UIImage::imageNamed("alarm_defaut_icon");
    // The picture names itself once it has come (the placeholder names nothing).
    _warnImageView->setAccessibilityLabel("");
    std::weak_ptr<UIImageView> picture = _warnImageView;
    const auto landed = [picture](const std::shared_ptr<UIImage>& image) {
        if (auto view = picture.lock()) {
            view->setImage(image);
            view->setAccessibilityLabel("alarm picture");
        }
    };
    if (!message.photoUrl || message.photoUrl->url.empty()) {
        UIImageViewHSExtension::hs_setImageWithAlarmUuid(_warnImageView, message.alarmUuid, placeholder, landed);
    } else {
        UIImageViewHSExtension::hs_setImageWithEncryptURL(_warnImageView, message.photoUrl->url, message.photoUrl->encryptIv,
                                                          message.photoUrl->workingKey, placeholder, landed);
    }
    if (message.accessProtocol == "ROROZEDA2" || message.accessProtocol == "REDERIRE1") {
        const std::string path = getRandomPicLocalPath(message.alarmTime, message.alarmUuid, message.deviceSn);
        const auto stored = path.empty() ? nullptr : UIImage::imageWithContentsOfFile(path);
        _warnImageView->setImage(stored ? stored : placeholder);
        if (!deviceAlarm) _timeLab->setHidden(true);
    }
    _iconImageView->setImage(UIImage::imageNamed(SAMessageTools::getIconNameWithAlarmCategory(message.alarmCategory)));
    _deviceLab->setText(isEmptyWarnItemText(message.channelName) ? message.deviceName : message.channelName);
    _redDot->setHidden(!message.isUnread());
    _selectBtn->setSelected(message.isSelect);
    setNeedsLayout();
}

void SAMessageWarnItemCell::selButtonAction() {
    _selectBtn->setSelected(!_selectBtn->isSelected());
    if (_msgModel) _msgModel->isSelect = _selectBtn->isSelected();
    if (auto delegate = _deleagete.lock()) delegate->selectItemIndex(_indexPath, _selectBtn->isSelected());
}

std::string SAMessageWarnItemCell::getRandomPicLocalPath(const std::string& alarmTime, const std::string& alarmGuid,
                                                         const std::string& deviceSn) {
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (documents.empty()) return {};
    const std::string folder = documents.front() + "/NimbravaAlarmImage";
    NSFileManager::defaultManager()->createDirectoryAtPath(folder, true, {}, nullptr);
    // Service values make the name: only ":" of the name is replaced, and a name that could leave the folder
    // is none.
    std::string name = deviceSn + alarmGuid + alarmTime + ".jpg";
    std::replace(name.begin(), name.end(), ':', '-');
    if (!SAIsSafePathComponent(name)) return {};
    return folder + "/" + name;
}
