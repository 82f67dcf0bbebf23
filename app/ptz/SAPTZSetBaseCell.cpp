/*
 * Builds the common row in creatSubView and turns taps on its two buttons into calls of the
 * virtual setButtonClick and openButtonClick, so a derived row reacts by overriding those instead
 * of adding targets. Titles and the switch state are not set here; whoever fills the row does that
 * through the accessors. layoutSubviews works from the right edge for the buttons and from the top
 * for the labels, and some frames are computed from frames set just before them.
 */
#include "ptz/SAPTZSetBaseCell.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

// creatSubView assigns the members that layoutSubviews and the accessors rely on, so nothing may
// use them before this has run. It adds new views on each call and is therefore called once per
// row.
void SAPTZSetBaseCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    creatSubView();
}

void SAPTZSetBaseCell::creatSubView() {
    auto content = contentView();
    _titleLabel = UILabel::labelWithFrame(CGRectZero);
    _titleLabel->setFont(UIFont::systemFontOfSize(16));
    _titleLabel->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    content->addSubview(_titleLabel);
    _subTitleLabel = UILabel::labelWithFrame(CGRectZero);
    _subTitleLabel->setFont(UIFont::systemFontOfSize(14));
    _subTitleLabel->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    content->addSubview(_subTitleLabel);

    // The row owns its buttons and the buttons keep these handlers, so capturing the row strongly
    // would form a cycle and it would never be freed. If the row is already gone, lock() gives
    // null and the tap is ignored.
    auto weak = NSWeak<SAPTZSetBaseCell>(this);
    _setButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _setButton->setTitle(NSLocalizedString("Setting", ""), UIControlStateNormal);
    _setButton->setTitleColor(LVColor::lv_colorWithHexString("#4A4B5B"), UIControlStateNormal);
    _setButton->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    _setButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->setButtonClick();
    }, UIControlEventTouchUpInside, "setButtonClick:");
    content->addSubview(_setButton);

    // The picture follows the button's selected state. A tap doesn't change that state here, it
    // only calls openButtonClick, so the switch shows "on" once other code selects it.
    _openButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _openButton->setImage(UIImage::imageNamed("device_off"), UIControlStateNormal);
    _openButton->setImage(UIImage::imageNamed("device_on"), UIControlStateSelected);
    _openButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->openButtonClick();
    }, UIControlEventTouchUpInside, "openButtonClick:");
    content->addSubview(_openButton);

    _lineView = UIView::viewWithFrame(CGRectZero);
    _lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#191F25")->colorWithAlphaComponent(0.08));
    content->addSubview(_lineView);
}

// shownNumber widens to long long before adding 1, so even 2147483647 becomes 2147483648 without
// overflow. The %lld has to stay matched to that type.
std::string SAPTZSetBaseCell::numberedTitle(const char* titleKey, int deviceNumber) {
    return NSString::stringWithFormat("%@-%lld", NSLocalizedString(titleKey, ""), shownNumber(deviceNumber));
}

void SAPTZSetBaseCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // The title's frame is set before the sub-title's, which takes its left edge, width and top
    // from it: 14 + 22 + 3 = 39 design units down.
    _titleLabel->setFrame(CGRectMake(lvAdaptedWidth(16), lvAdaptedWidth(14), size.width, lvAdaptedWidth(22)));
    const CGRect title = _titleLabel->frame();
    _subTitleLabel->setFrame(CGRectMake(title.origin.x, CGRectGetMaxY(title) + lvAdaptedWidth(3), title.size.width,
                                        lvAdaptedWidth(20)));
    // The set button has to be placed first because the switch ends where it begins. With a scale
    // of 1 and a width of 375, the set button covers 321 to 369 and the switch 261 to 321. Both
    // are as high as the row, which gives them a larger touch area than their text or picture.
    _setButton->setFrame(CGRectMake(size.width - lvAdaptedWidth(54), 0, lvAdaptedWidth(48), size.height));
    _openButton->setFrame(CGRectMake(_setButton->frame().origin.x - lvAdaptedWidth(60), 0, lvAdaptedWidth(60), size.height));
    _lineView->setFrame(CGRectMake(lvAdaptedWidth(16), size.height - lvAdaptedWidth(1), size.width - lvAdaptedWidth(16),
                                   lvAdaptedWidth(1)));
}
