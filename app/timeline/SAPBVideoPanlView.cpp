/*
 * Assembles a control bar from a gradient backdrop, two icon buttons and a play box, and turns
 * their taps into one typed delegate call. The button handlers and the play box's block all end in
 * report, which passes on a type and a selected state. init has to run before the first layout,
 * because layoutSubviews uses the buttons and the box without creating them. The handlers hold the
 * bar weakly, since the bar owns the views that own them.
 */
#include "timeline/SAPBVideoPanlView.h"

#include "PLXMacros/LVCGCommon.h"
#include "QuartzCore/CAGradientLayer.h"
#include "common/tools/SACommonTools.h"
#include "timeline/SAPlaybackButton.h"

namespace {
CGFloat videoPanelScaled(CGFloat value) { return lvAdaptedWidth(value); }
}  // namespace

void SAPBVideoPanlView::init() {
    UIView::init();
    _backgroundView = NSAlloc<UIView>();
    // As wide as the screen is high, and set once: layoutSubviews doesn't resize the backdrop with
    // the bar.
    _backgroundView->initWithFrame(CGRectMake(0, 0, lvScreenHeight(), lvAdaptedWidth(50)));
    _backgroundView->setUserInteractionEnabled(false);
    _backgroundView->layer()->addSublayer(SACommonTools::colorGradient(
        _backgroundView, {UIColor::colorWithRed(0, 0, 0, 0), UIColor::colorWithRed(0, 0, 0, 0.5)}, CGPointMake(0.5, 0),
        CGPointMake(0.5, 1), {0, 1}));
    addSubview(_backgroundView);
    addSubview(soundBtn());
    addSubview(fullBtn());
    _controlView = NSNew<SAPBVideoPlayBoxView>();
    std::weak_ptr<SAPBVideoPanlView> weak = self<SAPBVideoPanlView>();
    _controlView->setPbVideoPlayBoxBlock([weak](NSInteger type, bool selected) {
        // The box counts its taps from 0, but 0 and 1 are taken by the two buttons here, so box
        // type 0 becomes 2, 1 becomes 3 and 2 becomes 4.
        if (auto bar = weak.lock()) bar->report(type == 0 ? 2 : type == 1 ? 3 : 4, selected);
    });
    addSubview(_controlView);
}

void SAPBVideoPanlView::report(NSInteger type, bool select) {
    // The delegate is held weakly; once it is gone, taps are dropped.
    if (auto receiver = delegate.lock()) receiver->clickPBPanlItemWithType(type, select);
}

const UIButton::Ptr& SAPBVideoPanlView::soundBtn() {
    if (!_soundBtn) {
        std::weak_ptr<SAPBVideoPanlView> weak = self<SAPBVideoPanlView>();
        _soundBtn = SAPlaybackButton::make({{UIControlStateNormal, "close_voice_icon"},
                                            {UIControlStateSelected, "open_voice_icon"},
                                            {UIControlStateDisabled, "close_voice_gray"}},
                                           8, [weak](const UIButton::Ptr& button) {
                                               if (auto bar = weak.lock()) bar->report(0, button->isSelected());
                                           });
    }
    return _soundBtn;
}

const UIButton::Ptr& SAPBVideoPanlView::fullBtn() {
    if (!_fullBtn) {
        std::weak_ptr<SAPBVideoPanlView> weak = self<SAPBVideoPanlView>();
        _fullBtn = SAPlaybackButton::make({{UIControlStateNormal, "screen_full_icon"},
                                           {UIControlStateSelected, "screen_split_icon"}},
                                          8, [weak](const UIButton::Ptr& button) {
                                              auto bar = weak.lock();
                                              if (!bar) return;
                                              bar->report(1, button->isSelected());
                                              // Cleared after the report, so the delegate still
                                              // gets the state at the tap while the button returns
                                              // to its normal icon.
                                              button->setSelected(false);
                                          });
    }
    return _fullBtn;
}

void SAPBVideoPanlView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat middle = size.height / 2;
    _soundBtn->setFrame(
        CGRectMake(videoPanelScaled(14), middle - videoPanelScaled(12), videoPanelScaled(24), videoPanelScaled(24)));
    _fullBtn->setFrame(CGRectMake(size.width - videoPanelScaled(14) - videoPanelScaled(24),
                                  middle - videoPanelScaled(12), videoPanelScaled(24), videoPanelScaled(24)));
    _controlView->setFrame(CGRectMake((size.width - videoPanelScaled(146)) / 2, middle - videoPanelScaled(22),
                                      videoPanelScaled(146), videoPanelScaled(44)));
}
