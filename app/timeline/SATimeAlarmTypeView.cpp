/*
 * Builds a two-row legend with a coloured square beside a localised caption in each row.
 * initWithFrame creates the four views once and layoutSubviews places them from the current
 * bounds, so it needs them to exist before the first layout.
 */
#include "timeline/SATimeAlarmTypeView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

namespace {

UIView::Ptr swatch(const char* colour) {
    auto view = NSNew<UIView>();
    view->setBackgroundColor(LVColor::lv_colorWithHexString(colour));
    return view;
}

UILabel::Ptr alarmTypeCaption(const char* key) {
    auto label = NSNew<UILabel>();
    label->setText(NSLocalizedString(key, ""));
    label->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    label->setFont(UIFont::systemFontOfSize(10));
    return label;
}

}  // namespace

void SATimeAlarmTypeView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _imgView = swatch("#46B2FF");
    _titleLab = alarmTypeCaption("tvm_normal_record");
    _imgView1 = swatch("#FF733D");
    _titleLab1 = alarmTypeCaption("tvm_alarm_record");
    for (const auto& view : {std::static_pointer_cast<UIView>(_imgView), std::static_pointer_cast<UIView>(_titleLab),
                             std::static_pointer_cast<UIView>(_imgView1), std::static_pointer_cast<UIView>(_titleLab1)})
        addSubview(view);
}

void SATimeAlarmTypeView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    _imgView->setFrame(CGRectMake(0, 0, 9, 9));
    _imgView1->setFrame(CGRectMake(0, size.height - 9, 9, 9));
    const CGFloat left = 9 + lvAdaptedWidth(4);
    // Each caption takes the size of its own text and is centred on its square, so the squares
    // have to be placed first. A caption 12 high beside the upper square, whose middle is at 4.5,
    // starts at y -1.5.
    for (auto [label, swatchView] : {std::pair{_titleLab, _imgView}, std::pair{_titleLab1, _imgView1}}) {
        const CGSize fit = label->sizeThatFits(CGSizeMake(1000, 1000));
        label->setFrame(CGRectMake(left, CGRectGetMidY(swatchView->frame()) - fit.height / 2, fit.width, fit.height));
    }
}
