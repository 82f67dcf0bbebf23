/*
 * Builds the control strip drawn over the alarm video and lays it out by hand. init creates the
 * subviews, and layoutSubviews places them from the current bounds using the members directly, so
 * init has to run first. Taps on the two buttons and in the play box end in report, which passes
 * an action number and a selected flag to the delegate while that is alive. A change of
 * orientation comes in through remakeVideoPreviewHandleViewConstraintsWithLan, which resizes the
 * gradient, hides or shows the buttons and asks for a new layout.
 */
#include "messages/video/SAMessagePanelView.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SACommonTools.h"

namespace {

CGFloat messagePanelScaled(CGFloat value) { return lvAdaptedWidth(value); }

}  // namespace

void SAMessagePanelView::init() {
    UIView::init();
    _blurView = UIView::viewWithFrame(CGRectMake(0, 0, lvScreenHeight(), messagePanelScaled(75)));
    // The gradient runs from clear at the top edge to half-opaque black at the bottom edge, behind
    // the white time labels.
    _blurLayer = SACommonTools::colorGradient(_blurView, {UIColor::colorWithWhite(0, 0), UIColor::colorWithWhite(0, 0.5)},
                                              CGPointMake(0.5, 0), CGPointMake(0.5, 1), {0, 1});
    _blurView->layer()->addSublayer(_blurLayer);
    // The gradient view takes no touches, and it is added before the bars so that they are drawn
    // above it.
    _blurView->setUserInteractionEnabled(false);
    addSubview(_blurView);
    _topView = NSNew<UIView>();
    _bottomView = NSNew<UIView>();
    addSubview(_topView);
    addSubview(_bottomView);
    _topView->addSubview(soundBtn());
    _topView->addSubview(fullBtn());
    _controlView = NSNew<SAPBVideoPlayBoxView>();
    // The panel owns the play box and the play box holds this block, so a strong capture would
    // make a cycle that keeps both alive.
    std::weak_ptr<SAMessagePanelView> weak = self<SAMessagePanelView>();
    _controlView->setPbVideoPlayBoxBlock([weak](NSInteger index, bool selected) {
        // Index 0 stays action 0 and index 1 becomes 7; every other index is reported as 8.
        if (auto panel = weak.lock()) panel->report(index == 0 ? 0 : index == 1 ? 7 : 8, selected);
    });
    _controlView->playBtn()->setAccessibilityIdentifier("alarmVideoPlay");
    _controlView->pre15Btn()->setAccessibilityIdentifier("alarmVideoBackTen");
    _controlView->next15Btn()->setAccessibilityIdentifier("alarmVideoSpeed");
    _topView->addSubview(_controlView);
    _slider = NSNew<SAVideoSlider>();
    _slider->setUserInteractionEnabled(false);
    // Only the lower bound is set in this class; the upper bound and the position are left to the
    // user of slider().
    _slider->setMinimumValue(0);
    _slider->setMinimumTrackTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _slider->setMaximumTrackTintColor(LVColor::lv_colorWithHexString("#979797"));
    _slider->setThumbImage(UIImage::imageNamed("slider_dot_icon"), UIControlStateNormal);
    _slider->setThumbImage(UIImage::imageNamed("slider_dot_icon"), UIControlStateHighlighted);
    _bottomView->addSubview(curtimeLab());
    _bottomView->addSubview(toltimeLab());
    _bottomView->addSubview(_slider);
}

// Fills the slot passed by reference on the first call and returns the existing button afterwards,
// so the images and the tap handler are set up once per slot.
UIButton::Ptr SAMessagePanelView::lazyButton(UIButton::Ptr& slot, const char* normal, const char* selected, const char* identifier) {
    if (slot) return slot;
    slot = UIButton::buttonWithType(UIButtonTypeCustom);
    slot->setImage(UIImage::imageNamed(normal), UIControlStateNormal);
    slot->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
    slot->setAccessibilityIdentifier(identifier);
    LVButton::setLv_touchAreaInsets(slot, UIEdgeInsetsMake(-8, -8, -8, -8));
    std::weak_ptr<SAMessagePanelView> weak = self<SAMessagePanelView>();
    // The handler is held by a button the panel owns, hence the weak capture; a tap does nothing
    // once the panel is gone.
    slot->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        auto panel = weak.lock();
        if (auto button = std::dynamic_pointer_cast<UIButton>(sender); panel && button) panel->btnAction(button);
    }, UIControlEventTouchUpInside);
    return slot;
}

// Creates the button on first use. It returns the member and not lazyButton's result, because that
// is a temporary copy and a reference to it would dangle.
const UIButton::Ptr& SAMessagePanelView::soundBtn() {
    if (!_soundBtn) lazyButton(_soundBtn, "close_voice_icon", "open_voice_icon", "alarmVideoSound");
    return _soundBtn;
}

const UIButton::Ptr& SAMessagePanelView::fullBtn() {
    if (!_fullBtn) lazyButton(_fullBtn, "screen_full_icon", "screen_split_icon", "alarmVideoFull");
    return _fullBtn;
}

UILabel::Ptr SAMessagePanelView::lazyLabel(UILabel::Ptr& slot) {
    if (slot) return slot;
    slot = UILabel::labelWithFrame(CGRectZero);
    slot->setFont(UIFont::boldSystemFontOfSize(12));
    slot->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    // The starting text gives the label a width to measure in layoutSubviews before a real time is
    // set.
    slot->setText("00:00");
    return slot;
}

const UILabel::Ptr& SAMessagePanelView::curtimeLab() {
    if (!_curtimeLab) lazyLabel(_curtimeLab);
    return _curtimeLab;
}

const UILabel::Ptr& SAMessagePanelView::toltimeLab() {
    if (!_toltimeLab) lazyLabel(_toltimeLab);
    return _toltimeLab;
}

// Reports the selected state as it stands at the tap and does not toggle it, so the receiver has
// to update the sound button. The full screen button is deselected after the report, which
// overrides a selection the receiver makes on it during the call.
void SAMessagePanelView::btnAction(const UIButton::Ptr& button) {
    if (button == _soundBtn) {
        report(1, button->isSelected());
    } else if (button == _fullBtn) {
        report(4, button->isSelected());
        button->setSelected(false);
    }
}

void SAMessagePanelView::remakeVideoPreviewHandleViewConstraintsWithLan(bool landscape) {
    _landscape = landscape;
    _blurView->setFrame(landscape ? CGRectMake(0, 0, lvScreenHeight(), messagePanelScaled(128))
                                  : CGRectMake(0, 0, lvScreenWidth(), messagePanelScaled(75)));
    // A sublayer does not follow its view's frame, so it is sized by hand; it gets the landscape
    // size in both orientations.
    _blurLayer->setFrame(CGRectMake(0, 0, lvScreenHeight(), messagePanelScaled(128)));
    soundBtn()->setHidden(landscape);
    fullBtn()->setHidden(landscape);
    setNeedsLayout();
}

// With a scale of 1 and a panel 128 high, top is 53: the upper bar covers 53 to 103 and the lower
// bar 103 to 128. A panel lower than 75 clamps top to 0, and the bars then reach past its bottom
// edge.
void SAMessagePanelView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    // The bars sit at the panel's bottom so that the taller landscape panel keeps its gradient above them.
    const CGFloat top = std::max<CGFloat>(0, size.height - messagePanelScaled(75));
    _topView->setFrame(CGRectMake(0, top, size.width, messagePanelScaled(50)));
    _bottomView->setFrame(CGRectMake(0, top + messagePanelScaled(50), size.width, messagePanelScaled(25)));
    const CGFloat button = messagePanelScaled(24);
    _soundBtn->setFrame(CGRectMake(messagePanelScaled(14), (messagePanelScaled(50) - button) / 2, button, button));
    _fullBtn->setFrame(CGRectMake(size.width - messagePanelScaled(14) - button, (messagePanelScaled(50) - button) / 2,
                                  button, button));
    _controlView->setFrame(CGRectMake((size.width - messagePanelScaled(146)) / 2,
                                      (messagePanelScaled(50) - messagePanelScaled(44)) / 2, messagePanelScaled(146),
                                      messagePanelScaled(44)));
    // The labels are measured from their present text, so a time that grows longer needs another
    // layout pass before the labels and the slider fit it.
    const CGSize cur = _curtimeLab->sizeThatFits(CGSizeMake(200, 100)), tol = _toltimeLab->sizeThatFits(CGSizeMake(200, 100));
    const CGFloat middle = messagePanelScaled(25) / 2;
    _curtimeLab->setFrame(CGRectMake(messagePanelScaled(12), middle - cur.height / 2, cur.width, cur.height));
    _toltimeLab->setFrame(
        CGRectMake(size.width - messagePanelScaled(12) - tol.width, middle - tol.height / 2, tol.width, tol.height));
    // The slider fills the gap between the labels. With a scale of 1, a width of 375 and labels 36
    // wide, left is 12 + 36 + 14 = 62 and right is 375 - 12 - 36 - 14 = 313, which leaves 251. On
    // a very narrow panel the width stops at 0 and does not turn negative.
    const CGFloat left = CGRectGetMaxX(_curtimeLab->frame()) + messagePanelScaled(14),
                  right = CGRectGetMinX(_toltimeLab->frame()) - messagePanelScaled(14);
    _slider->setFrame(
        CGRectMake(left, middle - messagePanelScaled(10), std::max<CGFloat>(0, right - left), messagePanelScaled(20)));
}
