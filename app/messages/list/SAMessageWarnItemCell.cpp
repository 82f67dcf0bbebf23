/*
 * Fills one alarm message row on top of the base row, which builds the subviews and works out the
 * text column. Setting a model chooses between two looks, a plain one for device alarms and one
 * with a picture for the rest, then starts the picture load and sets name, dot and check state.
 * For two access protocols the picture is read from a file in the documents folder instead, whose
 * path is derived from the message here.
 */
#include "messages/list/SAMessageWarnItemCell.h"

#include <algorithm>

#include "Foundation/NSFileManager.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SAPathComponent.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/model/SAMessageTools.h"
#include "messages/model/UIImageView+HSExtension.h"

namespace {

UIColor::Ptr warnItemHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

}  // namespace

void SAMessageWarnItemCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    buildRow(contentView(), "alarmPicture");
    _timeLab->setTextAlignment(NSTextAlignmentRight);
    _selectBtn->setAccessibilityIdentifier("alarmCheck");
}

void SAMessageWarnItemCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    // The base places the shared parts and returns the column left for text; the two labels below
    // depend on its values, so this comes first.
    const TextColumn column = placeRow(lvAdaptedWidth(17), lvAdaptedWidth(2));
    RectCorners::setRectCorners(_warnImageView, UIRectCornerAllCorners, 4);
    _deviceLab->setFrame(CGRectMake(column.x, column.iconY + lvAdaptedWidth(6), column.width, lvAdaptedWidth(20)));
    // Measured up from the icon's lower edge: with a scale of 1 and an icon 50 high, the label
    // starts 50 - 4 - 18 = 28 points below the icon's top.
    _dateLab->setFrame(CGRectMake(column.x, column.iconY + column.icon - lvAdaptedWidth(4) - lvAdaptedWidth(18), column.width,
                                  lvAdaptedWidth(18)));
}

void SAMessageWarnItemCell::setMsgModel(SAMessageModel::Ptr model) {
    _msgModel = std::move(model);
    if (!_msgModel) return;
    const SAMessageModel& message = *_msgModel;
    // Rows are reused, so both branches below set font, colour and visibility again; a value set
    // in one branch only would linger from the former message.
    const bool deviceAlarm = message.alarmCategory == "DEVICE_ALARM";
    const std::string time = SATimeSliderTools::formatTime(message.alarmTime, "yyyy-MM-dd HH:mm:ss", "HH:mm:ss");
    _warnImageView->setHidden(deviceAlarm);
    _blurView->setHidden(deviceAlarm);
    if (deviceAlarm) {
        _timeLab->setFont(UIFont::systemFontOfSize(14));
        _timeLab->setTextColor(warnItemHex("#999999"));
        // A device alarm has no picture, so the event type takes the lower text line and the time
        // moves to the other label.
        _dateLab->setText(SAMessageTools::getAlarmTypeString(message.alarmType));
        _timeLab->setText(time);
        _timeLab->setHidden(false);
    } else {
        _timeLab->setFont(UIFont::systemFontOfSize(10));
        _timeLab->setTextColor(warnItemHex("#ffffff"));
        _dateLab->setText(time);
        _timeLab->setHidden(!SAMessageTools::isClipCategory(message.alarmCategory));
    }
    // Comes after the branches, so for a clip category the clip's length is the label's final
    // text.
    if (SAMessageTools::isClipCategory(message.alarmCategory)) _timeLab->setText(clipLengthText(_msgModel));
    const auto placeholder = UIImage::imageNamed("alarm_defaut_icon");
    // The picture names itself once it has come (the placeholder names nothing).
    _warnImageView->setAccessibilityLabel("");
    // The load may finish after the row is gone; the weak pointer then lets the late picture drop.
    std::weak_ptr<UIImageView> picture = _warnImageView;
    const auto landed = [picture](const std::shared_ptr<UIImage>& image) {
        if (auto view = picture.lock()) {
            view->setImage(image);
            view->setAccessibilityLabel("alarm picture");
        }
    };
    // Without a picture address the picture is looked up by the alarm's id; otherwise the address
    // goes along with the key and vector needed to decrypt it.
    if (!message.photoUrl || message.photoUrl->url.empty()) {
        UIImageViewHSExtension::hs_setImageWithAlarmUuid(_warnImageView, message.alarmUuid, placeholder, landed);
    } else {
        UIImageViewHSExtension::hs_setImageWithEncryptURL(_warnImageView, message.photoUrl->url, message.photoUrl->encryptIv,
                                                          message.photoUrl->workingKey, placeholder, landed);
    }
    // These two protocols take the picture from local storage. An empty path or a file that cannot
    // be read leaves the placeholder, and a later reload of the row tries the file again.
    if (message.accessProtocol == "ROROZEDA2" || message.accessProtocol == "REDERIRE1") {
        const std::string path = getRandomPicLocalPath(message.alarmTime, message.alarmUuid, message.deviceSn);
        const auto stored = path.empty() ? nullptr : UIImage::imageWithContentsOfFile(path);
        _warnImageView->setImage(stored ? stored : placeholder);
        // Must follow the branches above, which may have shown the label for a clip category.
        if (!deviceAlarm) _timeLab->setHidden(true);
    }
    _iconImageView->setImage(UIImage::imageNamed(SAMessageTools::getIconNameWithAlarmCategory(message.alarmCategory)));
    const bool unnamed = message.channelName.empty() || message.channelName == "(null)";
    _deviceLab->setText(unnamed ? message.deviceName : message.channelName);
    _redDot->setHidden(!message.isUnread());
    _selectBtn->setSelected(message.isSelect);
    setNeedsLayout();
}

// Whoever stores the picture must use this same path, or the row will not find it. Serial "S1", id
// "A2" and time "2024-05-01 08:30:00" give the name "S1A22024-05-01 08-30-00.jpg".
std::string SAMessageWarnItemCell::getRandomPicLocalPath(const std::string& alarmTime, const std::string& alarmGuid,
                                                         const std::string& deviceSn) {
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (documents.empty()) return {};
    const std::string folder = documents.front() + "/NimbravaAlarmImage";
    NSFileManager::defaultManager()->createDirectoryAtPath(folder, true, {}, nullptr);
    // Service values make the name: only ":" of the name is replaced, and a name that could leave the folder
    // is none.
    std::string name = deviceSn + alarmGuid + alarmTime + ".jpg";
    // Only the name is changed; the folder's path is joined afterwards and stays as the system
    // gave it.
    std::replace(name.begin(), name.end(), ':', '-');
    if (!SAIsSafePathComponent(name)) return {};
    return folder + "/" + name;
}
