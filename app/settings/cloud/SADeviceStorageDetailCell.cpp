#include "settings/cloud/SADeviceStorageDetailCell.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"

namespace {

UILabel::Ptr storageCellLabel(const UIView::Ptr& parent, const char* colour, CGFloat size, NSTextAlignment alignment) {
    auto label = NSNew<UILabel>();
    label->setTextColor(LVColor::lv_colorWithHexString(colour));
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextAlignment(alignment);
    parent->addSubview(label);
    return label;
}

double storageMegabytes(const PlistValue& value) {
    const double number = value.isNumber() || value.isString() ? value.doubleValue() : 0;
    return std::isfinite(number) ? number : 0;
}

}  // namespace

std::string SADeviceStorageDetailCell::sizeText(double megabytes) {
    return megabytes <= 100 ? NSString::stringWithFormat("%.1fM", megabytes)
                            : NSString::stringWithFormat("%.1fG", megabytes / 1024);
}

double SADeviceStorageDetailCell::usedRatio(double used, double size) {
    if (size == 0) return 0;
    const double ratio = used / size;
    return std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0;
}

void SADeviceStorageDetailCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    _titleLab = storageCellLabel(contentView(), "#333333", 15, NSTextAlignmentLeft);
    _titleLab->setText(NSLocalizedString("device_storage_space", ""));
    _proLab = storageCellLabel(contentView(), "#333333", 15, NSTextAlignmentRight);
    _sizeLab = storageCellLabel(contentView(), "#999999", 13, NSTextAlignmentLeft);
    _leftsizeLab = storageCellLabel(contentView(), "#999999", 13, NSTextAlignmentRight);
    _bottomView = NSNew<UIView>();
    _bottomView->setBackgroundColor(LVColor::lv_colorWithHexString("#F1F2F5"));
    _bottomView->layer()->setCornerRadius(3);
    _bottomView->setClipsToBounds(true);
    contentView()->addSubview(_bottomView);
    _progressView = NSNew<UIView>();
    _progressView->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _progressView->layer()->setCornerRadius(3);
    _bottomView->addSubview(_progressView);
}

void SADeviceStorageDetailCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    if (!model) return;
    const PlistValue disks = model->fact("storageArray");
    if (!disks.isArray() || disks.count() == 0) return;
    const PlistValue& disk = disks[size_t(0)];
    const double used = storageMegabytes(disk["usedMB"]), size = storageMegabytes(disk["sizeMB"]);
    const double ratio = usedRatio(used, size);
    const std::string usedText = sizeText(used);
    _proLab->setText(NSString::stringWithFormat("%@/%@G", usedText, NSString::stringWithFormat("%.1f", size / 1024)));
    _sizeLab->setText(NSString::stringWithFormat("%@%@  %.1f%%", NSLocalizedString("device_storaged_used", ""), usedText,
                                                 ratio * 100));
    _leftsizeLab->setText(NSString::stringWithFormat("%@%@", NSLocalizedString("device_storaged_canUsed", ""),
                                                     sizeText(std::max(0.0, size - used))));
    const CGFloat width = ratio * (UIScreen::mainScreen()->bounds().size.width - 30);
    _progressViewWidthCons = width == 0 ? 0.1 : width;
    setNeedsLayout();
}

void SADeviceStorageDetailCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat width = std::max<CGFloat>(0, size.width - 30);
    _titleLab->setFrame(CGRectMake(15, 16, width / 2, 22));
    _proLab->setFrame(CGRectMake(15 + width / 2, 16, width / 2, 22));
    _bottomView->setFrame(CGRectMake(15, 50, width, 6));
    _progressView->setFrame(CGRectMake(0, 0, std::min(width, _progressViewWidthCons), 6));
    _sizeLab->setFrame(CGRectMake(15, 66, width * 0.6, 20));
    _leftsizeLab->setFrame(CGRectMake(15 + width * 0.6, 66, width * 0.4, 20));
}
