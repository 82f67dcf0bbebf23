/*
 * Builds the picture, text and button once in initWithFrame and places them in layoutSubviews from
 * the current bounds and text. A tap runs through btnClick, which hands the button's tag to the
 * delegate. The subview list keeps the button alive while the member refers to it weakly, so code
 * that uses the button checks it first.
 */
#include "home/SADeviceEmptyView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

namespace {

constexpr CGFloat kLabelGap = 12, kButtonGap = 20, kButtonWidth = 180, kEmptyButtonHeight = 40;

CGFloat emptyFontScale() {
    // The shorter side keeps the scale the same in both orientations: 375 points give 1, and 414
    // give about 1.1, so a 14-point font becomes about 15.5.
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 375;
}

}  // namespace

void SADeviceEmptyView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _imgView = NSNew<UIImageView>();
    _imgView->setImage(UIImage::imageNamed("device_has_no"));
    addSubview(_imgView);

    _tipsLab = NSNew<UILabel>();
    _tipsLab->setText(NSLocalizedString("device_has_no", ""));
    _tipsLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _tipsLab->setFont(UIFont::systemFontOfSize(emptyFontScale() * 14, UIFontWeightRegular));
    _tipsLab->setTextAlignment(NSTextAlignmentCenter);
    // A longer state (no service) takes the lines it needs; the layout sizes the label to its text.
    _tipsLab->setNumberOfLines(0);
    addSubview(_tipsLab);

    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(0);
    button->setBackgroundImage(UIImage::imageNamed("btn_press_normal"), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("home_device_add"), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(emptyFontScale() * 17, UIFontWeightRegular));
    button->setTitleColor(LVColor::lv_colorWithHexString("#ffffff"), UIControlStateNormal);
    // Half of kEmptyButtonHeight, which rounds the ends fully; change the two together.
    button->layer()->setCornerRadius(20);
    button->layer()->setMasksToBounds(true);
    // The view holds the button and the button holds this action, so a strong capture would keep
    // the view alive for good.
    auto weak = NSWeak(this);
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto view = weak.lock()) view->btnClick(std::static_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "btnClick:");
    addSubview(button);
    _addDeviceBtn = button;
}

void SADeviceEmptyView::setButtonTitle(const std::string& title) {
    auto button = addDeviceBtn();
    if (!button) return;
    button->setTitle(title, UIControlStateNormal);
    button->setHidden(title.empty());
}

void SADeviceEmptyView::btnClick(const UIButton::Ptr& button) {
    if (!button) return;
    // The delegate may drop the view while it handles the tap; this reference keeps it alive until
    // the call returns.
    auto keep = shared_from_this();
    if (auto target = delegate()) target->deviceEmptyViewClick(button->tag());
}

void SADeviceEmptyView::layoutSubviews() {
    UIView::layoutSubviews();
    CGSize size = bounds().size;
    CGSize image = _imgView->image() ? _imgView->image()->size() : CGSizeZero;
    CGFloat labelHeight = _tipsLab->sizeThatFits(CGSizeMake(size.width, 1000)).height;
    // The picture, text and button stand as one block a little below the middle.
    CGFloat buttonBottom = image.height + kLabelGap + labelHeight + kButtonGap + kEmptyButtonHeight;
    // With a height of 600, a picture of 100 and a label of 20, the block is 192 high and starts
    // at 204 + 35 = 239.
    CGFloat top = (size.height - buttonBottom) / 2 + 35;
    _imgView->setFrame(CGRectMake((size.width - image.width) / 2, top, image.width, image.height));
    CGFloat labelY = top + image.height + kLabelGap;
    _tipsLab->setFrame(CGRectMake(0, labelY, size.width, labelHeight));
    if (auto button = addDeviceBtn()) {
        button->setFrame(CGRectMake((size.width - kButtonWidth) / 2, labelY + labelHeight + kButtonGap, kButtonWidth,
                                    kEmptyButtonHeight));
    }
}
