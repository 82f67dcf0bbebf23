#include "settings/general/SADeviceUpgradeDetailCell.h"

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

std::string versionText(const SADeviceSetModel& model, const char* key) {
    const PlistValue value = model.fact(key);
    return value.isString() ? value.stringValue() : std::string();
}

bool due(const SADeviceSetModel& model) {
    const PlistValue value = model.fact("isNeedUpgrade");
    return value.isString() ? value.stringValue() == "1" || value.stringValue() == "true" : value.boolValue();
}

}  // namespace

void SADeviceUpgradeDetailCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _imgView = NSNew<UIImageView>();
    _imgView->setImage(UIImage::imageNamed("device_new_version"));
    contentView()->addSubview(_imgView);
    for (auto* label : {&_currentLab, &_latestLab, &_noteLab}) {
        *label = NSNew<UILabel>();
        (*label)->setTextColor(LVColor::lv_colorWithHexString("#333333"));
        (*label)->setFont(UIFont::systemFontOfSize(15));
        (*label)->setTextAlignment(NSTextAlignmentCenter);
        contentView()->addSubview(*label);
    }
    _noteLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _noteLab->setFont(UIFont::systemFontOfSize(13));
    _noteLab->setNumberOfLines(0);
}

void SADeviceUpgradeDetailCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    if (!model) return;
    _currentLab->setText(NSLocalizedString("device_current_version", "") + "：" + versionText(*model, "currentVersion"));
    _latestLab->setText(NSLocalizedString("device_new_version", "") + "：" + versionText(*model, "latestVersion"));
    _noteLab->setText(NSLocalizedString(due(*model) ? "device_update_note_new" : "device_update_note_latest", ""));
    setNeedsLayout();
}

void SADeviceUpgradeDetailCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat top = std::max<CGFloat>(20, size.height - 156);
    _imgView->setFrame(CGRectMake(15, 10, std::max<CGFloat>(0, size.width - 30), std::max<CGFloat>(0, top - 10)));
    _currentLab->setFrame(CGRectMake(15, top + 10, size.width - 30, 24));
    _latestLab->setFrame(CGRectMake(15, top + 40, size.width - 30, 24));
    _noteLab->setFrame(CGRectMake(15, top + 76, size.width - 30, 60));
}
