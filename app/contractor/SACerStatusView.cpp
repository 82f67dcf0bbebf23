/*
 * Shows one of four certification states with a picture, two texts and up to two buttons at the
 * bottom. configWithState looks the state up in a table, fills the parts and stores the button
 * margins, which layoutSubviews then turns into frames. Taps on the buttons go to a weakly held
 * delegate. The private members own the parts, and the public weak pointers refer to the same
 * objects.
 */
#include "contractor/SACerStatusView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/tools/QZCCreatImage.h"

namespace {

constexpr CGFloat kCerStatusPictureTop = 60;
constexpr CGFloat kCerStatusButtonSide = 35;

// How one state looks: title, description and button are localisation keys, picture is an image
// name. margin is the main button's distance from the bottom without a safe-area inset, lifted the
// distance with one.
struct SACerStateLook {
    const char* title;
    const char* picture;
    const char* description;
    const char* button;  // nullptr: no main button
    bool switchShown;
    CGFloat margin, lifted;
};

// The state number is the index, so the order must stay: 0 certified, 1 under review, 2 failed, 3
// frozen. The certified row has larger margins because the switch button sits below the main one:
// 94 - 30 - 44 leaves a gap of 20, and with an inset 128 - 64 - 44 gives the same.
const SACerStateLook kCerStateLooks[] = {
    {"mine_companyCer_success", "cer_success", "mine_companyCer_sucDes", "mine_companyCer_checkInfo", true, 94, 128},
    {"mine_companyCer_cerLoading", "cer_load", "mine_companyCer_loadDes", "mine_companyCer_reCer", false, 30, 64},
    {"mine_companyCer_fail", "cer_fail", "mine_companyCer_faiDes", "mine_companyCer_reCer", false, 30, 64},
    {"mine_companyCer_freeze", "cer_freeze", "mine_companyCer_freDes", nullptr, false, 30, 64},
};

}  // namespace

bool SACerStatusView::hasBottomInset() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // The version is tested first, since safe-area insets exist only from iOS 11 on and the short
    // circuit keeps older systems away from the call. Having no key window counts as having no
    // inset.
    return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
           window->safeAreaInsets().bottom > 0;
}

UIImage::Ptr SACerStatusView::buttonGradient() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The smaller side gives the same picture in portrait and landscape. For 375 points it is 375
    // * 132 / 750 = 66 wide and 28 high.
    const CGFloat M = std::min(screen.width, screen.height);
    return QZCCreatImage::creatImageFromColors(
        {UIColor::colorWithRed(0, 149 / 255.0, 1, 1), UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)}, 1,
        CGRectMake(0, 0, M * 132 / 750, M * 56 / 750));
}

void SACerStatusView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    _stateImage = NSNew<UIImageView>();
    _stateImage->setContentMode(UIViewContentModeScaleAspectFit);
    _stateLabel = NSNew<UILabel>();
    _stateLabel->setFont(UIFont::systemFontOfSize(18, UIFontWeightMedium));
    _stateLabel->setTextColor(LVColor::lv_colorWithHexString("191f25"));
    _stateLabel->setTextAlignment(NSTextAlignmentCenter);
    _stateLabel->setAccessibilityIdentifier("cerStateTitle");
    _desLabel = NSNew<UILabel>();
    _desLabel->setFont(UIFont::systemFontOfSize(14));
    _desLabel->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _desLabel->setTextAlignment(NSTextAlignmentCenter);
    // Zero means no limit on lines, so the description can wrap; layoutSubviews measures the
    // height it needs.
    _desLabel->setNumberOfLines(0);
    _desLabel->setAccessibilityIdentifier("cerStateDetail");

    _stateBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _stateBtn->setBackgroundImage(buttonGradient(), UIControlStateNormal);
    _stateBtn->setTitle(NSLocalizedString("mine_companyCer_reCer", ""), UIControlStateNormal);
    _stateBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _stateBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Half of the height of 44 gives a radius of 22 and so round ends. The mask is needed because
    // the background picture would otherwise paint over the corners.
    _stateBtn->layer()->setCornerRadius(kButtonHeight / 2);
    _stateBtn->layer()->setMasksToBounds(true);
    _stateBtn->setAccessibilityIdentifier("cerStateMain");
    _switchTeminalBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _switchTeminalBtn->setBackgroundColor(UIColor::whiteColor());
    _switchTeminalBtn->layer()->setBorderColor(LVColor::lv_colorWithHexString("#46B2FF")->CGColor());
    _switchTeminalBtn->layer()->setBorderWidth(1);
    _switchTeminalBtn->layer()->setCornerRadius(kButtonHeight / 2);
    _switchTeminalBtn->setTitleColor(LVColor::lv_colorWithHexString("#0095FF"), UIControlStateNormal);
    _switchTeminalBtn->setTitle(NSLocalizedString("mine_cerSwitchTeminal", ""), UIControlStateNormal);
    _switchTeminalBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Stays hidden until configWithState gets a state whose row shows it, which is state 0 alone.
    _switchTeminalBtn->setHidden(true);
    _switchTeminalBtn->setAccessibilityIdentifier("cerStateSwitch");

    // Both actions are kept by buttons this view owns, so a strong capture would make a cycle.
    auto weak = NSWeak<SACerStatusView>(this);
    _stateBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto view = weak.lock()) view->cerAction();
        },
        UIControlEventTouchUpInside, "cerAction:");
    _switchTeminalBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto view = weak.lock()) view->switchCerTerminal();
        },
        UIControlEventTouchUpInside, "switchCerTerminal:");
    for (const UIView::Ptr& part : std::initializer_list<UIView::Ptr>{_stateImage, _stateLabel, _desLabel, _stateBtn, _switchTeminalBtn})
        addSubview(part);
    stateLabel = _stateLabel;
    stateImage = _stateImage;
    desLabel = _desLabel;
    stateBtn = _stateBtn;
    switchTeminalBtn = _switchTeminalBtn;
}

void SACerStatusView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    // Without a picture a space of 120 by 120 is kept, and the title then starts at 60 + 120 + 20
    // = 200.
    const CGSize picture = _stateImage->image() ? _stateImage->image()->size() : CGSizeMake(120, 120);
    _stateImage->setFrame(CGRectMake((size.width - picture.width) / 2, kCerStatusPictureTop, picture.width, picture.height));
    const CGFloat textWidth = std::max<CGFloat>(0, size.width - 60);
    _stateLabel->setFrame(CGRectMake(30, CGRectGetMaxY(_stateImage->frame()) + 20, textWidth, 25));
    // The height follows the wrapped text at the given width, up to 1000 points; a view 375 wide
    // leaves 315 for the text.
    const CGSize detail = _desLabel->sizeThatFits(CGSizeMake(textWidth, 1000));
    _desLabel->setFrame(CGRectMake(30, CGRectGetMaxY(_stateLabel->frame()) + 10, textWidth, detail.height));
    const CGFloat buttonWidth = std::max<CGFloat>(0, size.width - 2 * kCerStatusButtonSide);
    // Both buttons are placed from the bottom up. In a view 700 high with margins 94 and 30, the
    // main button runs from 562 to 606 and the switch button starts at 626.
    _stateBtn->setFrame(CGRectMake(kCerStatusButtonSide, size.height - btnBottomMargin - kButtonHeight, buttonWidth, kButtonHeight));
    _switchTeminalBtn->setFrame(
        CGRectMake(kCerStatusButtonSide, size.height - switchButtonBottomMargin - kButtonHeight, buttonWidth, kButtonHeight));
}

void SACerStatusView::configWithState(unsigned state) {
    // Asked anew on each call, so the margins follow the key window of that moment.
    const bool lifted = hasBottomInset();
    switchButtonBottomMargin = lifted ? 64 : 30;
    // The table has four rows, so 4 or more would read past its end; a negative number turned into
    // unsigned is caught here too. The texts, the picture and the main button's visibility stay as
    // they were, while the switch button is hidden and the main button takes the low margin.
    if (state >= std::size(kCerStateLooks)) {
        _switchTeminalBtn->setHidden(true);
        btnBottomMargin = lifted ? 64 : 30;
        setNeedsLayout();
        return;
    }
    const SACerStateLook& look = kCerStateLooks[state];
    _stateLabel->setText(NSLocalizedString(look.title, ""));
    _stateImage->setImage(UIImage::imageNamed(look.picture));
    _desLabel->setText(NSLocalizedString(look.description, ""));
    // Set in both directions, because the view may have shown the frozen state, which has no
    // button, before this one.
    _stateBtn->setHidden(!look.button);
    if (look.button) _stateBtn->setTitle(NSLocalizedString(look.button, ""), UIControlStateNormal);
    _switchTeminalBtn->setHidden(!look.switchShown);
    btnBottomMargin = lifted ? look.lifted : look.margin;
    // The margins take effect only in layoutSubviews, so a changed state has to ask for a layout
    // pass.
    setNeedsLayout();
}

// The delegate is locked for the length of the call; once it has gone, a tap does nothing. The
// same holds for switchCerTerminal.
void SACerStatusView::cerAction() {
    if (auto listener = delegate.lock()) listener->reStartCerAction();
}

void SACerStatusView::switchCerTerminal() {
    if (auto listener = delegate.lock()) listener->switchCerTeminalAction();
}
