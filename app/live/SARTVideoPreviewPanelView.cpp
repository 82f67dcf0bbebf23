/*
 * Shows five buttons over a darkening band and turns a tap into a type number and a selected state
 * for the delegate. The getters create the buttons on first use, all through makeButton, which
 * routes every tap to clickItem. initWithFrame calls all the getters, and layoutSubviews and
 * clickItem then rely on the fields being set. The order of the five fields matters twice: it
 * gives the place on screen and the reported type.
 */
#include "live/SARTVideoPreviewPanelView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "common/tools/SACommonTools.h"

namespace {

// Sets an image for each state a tap can pass through. UIKit falls back to the normal image for a
// state without its own, so the selected and highlighted pair is set too; otherwise a selected
// button would flash its unselected image while pressed. A null disabled name leaves that state to
// the fallback.
void setPanelImages(const UIButton::Ptr& button, const char* normal, const char* selected, const char* disabled) {
    button->setImage(UIImage::imageNamed(normal), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(normal), UIControlStateHighlighted);
    button->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
    button->setImage(UIImage::imageNamed(selected), UIControlStateSelected | UIControlStateHighlighted);
    if (disabled) button->setImage(UIImage::imageNamed(disabled), UIControlStateDisabled);
}

}  // namespace

void SARTVideoPreviewPanelView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    auto band = UIView::viewWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(50)));
    // The band is only decoration and must not take touches. It is added before the buttons, so it
    // also lies beneath them.
    band->setUserInteractionEnabled(false);
    // The gradient runs from clear at the top to half-opaque black at the bottom, which keeps the
    // icons readable on bright video.
    _gradient = SACommonTools::colorGradient(
        band, {UIColor::colorWithRed(0, 0, 0, 0), UIColor::colorWithRed(0, 0, 0, 0.5)}, CGPointMake(0.5, 0),
        CGPointMake(0.5, 1), {0, 1});
    band->layer()->addSublayer(_gradient);
    addSubview(band);
    for (const auto& button : {playBtn(), soundBtn(), streamBtn(), split4Btn(), fullBtn()}) addSubview(button);
}

UIButton::Ptr SARTVideoPreviewPanelView::makeButton() {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
    // The panel owns the button and the button owns this action, so the capture is weak to avoid a
    // cycle. A tap arriving after the panel has gone does nothing.
    std::weak_ptr<SARTVideoPreviewPanelView> weak = self<SARTVideoPreviewPanelView>();
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto panel = weak.lock()) panel->clickItem(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "clickItem:");
    return button;
}

const UIButton::Ptr& SARTVideoPreviewPanelView::playBtn() {
    if (!_playBtn) {
        _playBtn = makeButton();
        setPanelImages(_playBtn, "rt_video_pause", "rt_video_play", "rt_video_gray");
    }
    return _playBtn;
}

const UIButton::Ptr& SARTVideoPreviewPanelView::soundBtn() {
    if (!_soundBtn) {
        _soundBtn = makeButton();
        setPanelImages(_soundBtn, "close_voice_icon", "open_voice_icon", "close_voice_gray");
    }
    return _soundBtn;
}

const UIButton::Ptr& SARTVideoPreviewPanelView::streamBtn() {
    if (!_streamBtn) {
        _streamBtn = makeButton();
        const std::string sd = NSLocalizedString("tvm_sd", ""), hd = NSLocalizedString("tvm_hd", "");
        _streamBtn->setTitle(sd, UIControlStateNormal);
        _streamBtn->setTitle(hd, UIControlStateSelected);
        _streamBtn->setTitle(sd, UIControlStateDisabled);
        // Selected and disabled is a state of its own: without this title a greyed HD button would
        // fall back to the normal title and read SD. The grey colour is set for the same pair
        // below.
        _streamBtn->setTitle(hd, UIControlStateSelected | UIControlStateDisabled);
        const auto white = LVColor::lv_colorWithHexString("#ffffff"), grey = LVColor::lv_colorWithHexString("#878787");
        _streamBtn->setTitleColor(white, UIControlStateNormal);
        _streamBtn->setTitleColor(white, UIControlStateSelected);
        _streamBtn->setTitleColor(grey, UIControlStateDisabled);
        _streamBtn->setTitleColor(grey, UIControlStateSelected | UIControlStateDisabled);
        _streamBtn->titleLabel()->setFont(lvSystemFont(15));
    }
    return _streamBtn;
}

const UIButton::Ptr& SARTVideoPreviewPanelView::split4Btn() {
    if (!_split4Btn) {
        _split4Btn = makeButton();
        // Both states share one image, so the toggled selection of this button is not visible.
        setPanelImages(_split4Btn, "screen_split4_icon", "screen_split4_icon", nullptr);
    }
    return _split4Btn;
}

const UIButton::Ptr& SARTVideoPreviewPanelView::fullBtn() {
    if (!_fullBtn) {
        _fullBtn = makeButton();
        _fullBtn->setImage(UIImage::imageNamed("screen_full_icon"), UIControlStateNormal);
        _fullBtn->setImage(UIImage::imageNamed("screen_full_icon"), UIControlStateSelected);
    }
    return _fullBtn;
}

void SARTVideoPreviewPanelView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    // Five equal columns fill the width, for example 75 each at 375, and the row is centred
    // vertically when the panel is not exactly as high as the buttons.
    const CGFloat width = size.width / 5, height = lvAdaptedWidth(50);
    int i = 0;
    for (const auto& button : {_playBtn, _soundBtn, _streamBtn, _split4Btn, _fullBtn})
        button->setFrame(CGRectMake(width * i++, (size.height - height) / 2, width, height));
}

void SARTVideoPreviewPanelView::clickItem(const UIButton::Ptr& sender) {
    if (!sender) return;
    const UIButton::Ptr held = sender;  // an action may take the button away
    // Toggled before the delegate is called, so the reported value is the new state: the first tap
    // on an unselected button reports true.
    held->setSelected(!held->isSelected());
    NSInteger type = 0;
    // The index in this array is the type the delegate receives, for example 3 for _split4Btn, so
    // a reordering here changes what a tap means.
    const UIButton::Ptr buttons[] = {_playBtn, _soundBtn, _streamBtn, _split4Btn, _fullBtn};
    for (NSInteger i = 0; i < 5; ++i)
        if (buttons[i] == held) type = i;
    if (auto delegate = deleagte.lock()) delegate->clickItemWithType(type, held->isSelected());
}
