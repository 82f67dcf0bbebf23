#include "settings/cloud/SADeviceRecordTypeCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "home/scene/SASceneReply.h"

namespace {

const char* const kRecordKindKey = "recordType";
const char* const kRecordQuickKindKey = "quickRecordSetType";
constexpr CGFloat kRecordChoiceHeight = 44;
constexpr CGFloat kRecordCaptionHeight = 20;

UIColor::Ptr recordTypeHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

UIButton::Ptr recordChoiceButton(NSInteger tag, const std::string& titleKey) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(tag);
    button->setTitle(NSLocalizedString(titleKey, ""), UIControlStateNormal);
    button->setTitleColor(recordTypeHex("#333333"), UIControlStateNormal);
    button->setTitleColor(recordTypeHex("#46B2FF"), UIControlStateSelected);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14 * SASceneReply::fontScale()));
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->layer()->setCornerRadius(4);
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(recordTypeHex("#F1F2F5")->CGColor());
    return button;
}

UIButton::Ptr recordCaptionButton(const std::string& titleKey) {
    auto caption = UIButton::buttonWithType(UIButtonTypeCustom);
    caption->setTitle(NSLocalizedString(titleKey, ""), UIControlStateNormal);
    caption->setTitleColor(recordTypeHex("#999999"), UIControlStateNormal);
    caption->titleLabel()->setFont(UIFont::systemFontOfSize(12 * SASceneReply::fontScale()));
    caption->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    caption->setUserInteractionEnabled(false);
    return caption;
}

}  // namespace

void SADeviceRecordTypeCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    _firstBtn = recordChoiceButton(firstTag, "device_record_kind_allDay");
    _secondBtn = recordChoiceButton(secondTag, "device_record_kind_segment");
    auto weak = NSWeak<SADeviceRecordTypeCell>(this);
    for (const auto& button : {_firstBtn, _secondBtn}) {
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto cell = weak.lock();
            if (auto tapped = std::dynamic_pointer_cast<UIButton>(sender); cell && tapped) cell->btnClick(tapped);
        }, UIControlEventTouchUpInside, "btnClick:");
        contentView()->addSubview(button);
    }
    _allDayLab = recordCaptionButton("device_allDays_record_sub");
    _segmentLab = recordCaptionButton("device_record_selectTime");
    contentView()->addSubview(_allDayLab);
    contentView()->addSubview(_segmentLab);
}

void SADeviceRecordTypeCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    if (!model) return;
    const PlistValue value = model->fact(model->contentKey);
    const bool quick = model->contentKey == kRecordQuickKindKey;
    _allDayLab->setHidden(quick);
    _segmentLab->setHidden(quick);
    if (quick) {
        _firstBtn->setTitle(NSLocalizedString("device_normal_mode", ""), UIControlStateNormal);
        _secondBtn->setTitle(NSLocalizedString("device_workDay_mode", ""), UIControlStateNormal);
        if (value.isNumber() || value.isString()) {
            const long long kind = value.longLongValue();
            if (kind == firstTag) select(_firstBtn);
            else if (kind == secondTag) select(_secondBtn);
        }
    } else if (value.isString()) {
        if (value.stringValue() == "ALL_DAY") select(_firstBtn);
        else if (value.stringValue() == "DAY_PARTING") select(_secondBtn);
    }
    setNeedsLayout();
}

void SADeviceRecordTypeCell::select(const UIButton::Ptr& button) {
    const UIButton::Ptr other = button == _firstBtn ? _secondBtn : _firstBtn;
    button->setSelected(true);
    button->layer()->setBorderColor(recordTypeHex("#46B2FF")->CGColor());
    other->setSelected(false);
    other->layer()->setBorderColor(recordTypeHex("#F1F2F5")->CGColor());
    _selectBtn = button;
}

void SADeviceRecordTypeCell::btnClick(const UIButton::Ptr& button) {
    if (!button || button == _selectBtn.lock()) return;
    // Only the cell's own two choices are choices.
    if (button != _firstBtn && button != _secondBtn) return;
    select(button);
    if (auto row = model()) {
        const NSInteger tag = button->tag();
        if (row->contentKey == kRecordKindKey)
            (*row->dict)[kRecordKindKey] = PlistValue(tag == 0 ? "STOP" : tag == firstTag ? "ALL_DAY" : "DAY_PARTING");
        else if (row->contentKey == kRecordQuickKindKey)
            (*row->dict)[kRecordQuickKindKey] = PlistValue(static_cast<long long>(tag));
    }
    // Held while it runs: the page's reload may hand this cell another row.
    if (const Block block = callBackBlock()) block();
}

void SADeviceRecordTypeCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat width = std::max<CGFloat>(0, (size.width - 45) / 2);
    const bool captions = !_allDayLab->isHidden();
    const CGFloat block = captions ? kRecordChoiceHeight + 6 + kRecordCaptionHeight : kRecordChoiceHeight;
    const CGFloat top = std::max<CGFloat>(0, (size.height - block) / 2);
    _firstBtn->setFrame(CGRectMake(15, top, width, kRecordChoiceHeight));
    _secondBtn->setFrame(CGRectMake(30 + width, top, width, kRecordChoiceHeight));
    _allDayLab->setFrame(CGRectMake(15, top + kRecordChoiceHeight + 6, width, kRecordCaptionHeight));
    _segmentLab->setFrame(CGRectMake(30 + width, top + kRecordChoiceHeight + 6, width, kRecordCaptionHeight));
}
