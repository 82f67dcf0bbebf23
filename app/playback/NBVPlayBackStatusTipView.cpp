/*
 * Draws the strip that explains the playback colours: a swatch and label for normal recordings,
 * another pair for alarm recordings, and an optional picture button at the right. init builds the
 * subviews once through setUI, and layoutSubviews then places them from the current bounds and
 * text sizes. The button starts hidden, setIsShowPicButton reveals it, and a tap reaches the owner
 * through playBackStatusTipViewHandler.
 */
#include "playback/NBVPlayBackStatusTipView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UIScreen.h"
#include "common/tools/ToolBox.h"

namespace {

// Dividing by 255.0 keeps the fraction; with an integer 255, a component of 46 would give 0
// instead of about 0.18.
UIColor::Ptr statusTipRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// Design lengths on a 720-point canvas, by the shorter screen side, so both orientations space alike.
CGFloat statusTipScaled(CGFloat value) {
    // On a 375 by 667 screen, a length of 30 gives 30 * 375 / 720 = 15.625, upright or turned.
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return value * std::min(screen.width, screen.height) / 720;
}

// These sizes are plain points and do not pass through statusTipScaled; only the horizontal gaps
// scale with the screen.
constexpr CGFloat kSwatch = 12, kButtonTop = 2, kTipButtonHeight = 20;

}  // namespace

void NBVPlayBackStatusTipView::init() {
    UIView::init();
    setUI();
}

// Must run only once, since a second run would add another set of subviews on top of the first.
void NBVPlayBackStatusTipView::setUI() {
    const auto swatch = [this](const UIColor::Ptr& colour) {
        auto view = NSNew<UIView>();
        view->setBackgroundColor(colour);
        addSubview(view);
        return view;
    };
    const auto label = [this](const char* key) {
        auto text = NSNew<UILabel>();
        text->setText(NSLocalizedString(key, ""));
        text->setFont(UIFont::systemFontOfSize(11));
        text->setTextColor(statusTipRgb(112, 112, 130));
        addSubview(text);
        return text;
    };
    _normalSwatch = swatch(statusTipRgb(46, 171, 255));
    _normalLabel = label("tvm_normal_record");
    _alarmSwatch = swatch(statusTipRgb(255, 115, 61));
    _alarmLabel = label("tvm_alarm_record");

    picButton = UIButton::buttonWithType(UIButtonTypeCustom);
    // The four spaces on each side serve as padding: sizeThatFits counts them, so the width found
    // in layoutSubviews already has margins.
    picButton->setTitle(NSString::stringWithFormat("    %@    ", NSLocalizedString("second_play_pic_switch", "")),
                        UIControlStateNormal);
    picButton->titleLabel()->setFont(UIFont::systemFontOfSize(11));
    picButton->setTitleColor(statusTipRgb(94, 94, 109), UIControlStateNormal);
    picButton->setBackgroundImage(ToolBox::buttonImageFromColor(UIColor::whiteColor(), CGRectMake(0, 0, 10, 10)),
                                  UIControlStateNormal);
    picButton->setBackgroundImage(ToolBox::buttonImageFromColor(statusTipRgb(242, 243, 245), CGRectMake(0, 0, 10, 10)),
                                  UIControlStateHighlighted);
    // Clipping is needed for the background images to follow the rounded corners. The radius of 10
    // is half of kTipButtonHeight, which makes the ends semicircles, so change both together.
    picButton->layer()->setMasksToBounds(true);
    picButton->layer()->setCornerRadius(10);
    picButton->layer()->setBorderWidth(0.5);
    picButton->layer()->setBorderColor(statusTipRgb(227, 227, 231)->CGColor());
    picButton->setAccessibilityIdentifier("playBackPicButton");
    picButton->setHidden(true);
    // The button belongs to the strip and keeps this action, so a strong pointer here would form a
    // cycle and the strip would never be freed. If the strip is gone, the tap does nothing.
    const std::weak_ptr<NBVPlayBackStatusTipView> weak = self<NBVPlayBackStatusTipView>();
    picButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto strip = weak.lock()) strip->picButtonDidClicked(strip->picButton);
    }, UIControlEventTouchUpInside);
    addSubview(picButton);
}

void NBVPlayBackStatusTipView::setIsShowPicButton(bool show) {
    _isShowPicButton = show;
    picButton->setHidden(!show);
}

// Passes on the button's selected state, which is read but not changed here; a null button counts
// as not selected, and without a handler the tap is ignored.
void NBVPlayBackStatusTipView::picButtonDidClicked(const UIButton::Ptr& button) {
    if (playBackStatusTipViewHandler) playBackStatusTipViewHandler(button && button->isSelected());
}

void NBVPlayBackStatusTipView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    // The button sits at its fixed right edge whether shown or not; a longer title widens it leftwards and
    // the legend, centred on it, keeps its place.
    const CGFloat buttonWidth = picButton->sizeThatFits(CGSizeMake(10000, kTipButtonHeight)).width;
    picButton->setFrame(
        CGRectMake(size.width - statusTipScaled(30) - buttonWidth, kButtonTop, buttonWidth, kTipButtonHeight));
    // The common centre line is 2 + 20 / 2 = 12, so the 12-point swatches start at 6.
    const CGFloat middle = kButtonTop + kTipButtonHeight / 2;
    _normalSwatch->setFrame(CGRectMake(statusTipScaled(30), middle - kSwatch / 2, kSwatch, kSwatch));
    // Returns the label's right edge, so the alarm pair moves right when the translated normal
    // text is longer.
    const auto place = [&](const UILabel::Ptr& label, CGFloat left) {
        const CGSize fitted = label->sizeThatFits(CGSizeMake(10000, 10000));
        label->setFrame(CGRectMake(left, middle - fitted.height / 2, fitted.width, fitted.height));
        return left + fitted.width;
    };
    // With a shorter screen side of 375, the first swatch spans 15.625 to 27.625 and its label
    // starts near 32.8; if that label is 40 wide, the alarm swatch starts 25 further on, near
    // 97.8.
    const CGFloat normalEnd = place(_normalLabel, CGRectGetMaxX(_normalSwatch->frame()) + statusTipScaled(10));
    _alarmSwatch->setFrame(CGRectMake(normalEnd + statusTipScaled(48), middle - kSwatch / 2, kSwatch, kSwatch));
    place(_alarmLabel, CGRectGetMaxX(_alarmSwatch->frame()) + statusTipScaled(10));
}
