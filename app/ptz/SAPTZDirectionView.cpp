/*
 * Sizes and builds the pad that the PTZ page embeds, adding a settings button to the shared
 * layout. The factory's order matters: the container comes first, then initWithFrame builds the
 * subviews, and the channel key comes after that because loading its speed needs the slider.
 */
#include "ptz/SAPTZDirectionView.h"

#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"

SAPTZDirectionView::Ptr SAPTZDirectionView::showVideoDirectionViewBlock(DirectionBlock block, CancelBlock cancel,
                                                                        const std::string& withDeviceSNChannel,
                                                                        bool withPZTSet) {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    const bool indicator = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
                           window->safeAreaInsets().bottom > 0;
    const CGFloat navigation = indicator ? 88 : 64;
    const CGFloat width = lvScreenWidth();
    // On a 375 by 667 screen without a bottom inset and with s() as 1:1: 375 * 9 / 16 = 210.9,
    // plus 64, 56 and 20 makes 350.9, so 667 - 350.9 - 10 leaves 306, under 385 and therefore
    // compact.
    const CGFloat height = lvScreenHeight() - (width * 9 / 16 + navigation + s(56) + s(20)) - s(10);
    const bool compact = height < s(385) + lvTabbarSafeBottomMargin();

    auto pad = NSAlloc<SAPTZDirectionView>();
    // Set before initWithFrame, since createUI keeps a container it finds and would otherwise make
    // one with no height.
    pad->_containerView = UIView::viewWithFrame(CGRectMake(0, 0, width, height));
    pad->_containerView->setBackgroundColor(UIColor::whiteColor());
    pad->initWithFrame(CGRectMake(0, 0, width, height), compact, withPZTSet);
    pad->setVideoDirectionControlBlock(std::move(block));
    // Kept, never called: the page has no close button here.
    pad->setVideoDirectionControlCancel(std::move(cancel));
    pad->setDeviceSN_Channel(withDeviceSNChannel);
    return pad;
}

// createUI subtracts the same compact s(30) when it works out the pad's room, so change both
// together.
CGFloat SAPTZDirectionView::padTopGap() const { return _needFixUI ? s(30) : s(20); }

// Runs before the round pad is added, so the pad lies above this button where their frames
// overlap.
void SAPTZDirectionView::createOwnButtons() {
    _setBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _setBtn->setFrame(CGRectMake(s(15), s(6), s(100), s(40)));
    _setBtn->setTitle(NSLocalizedString("ptz_set_title", ""), UIControlStateNormal);
    _setBtn->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    _setBtn->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    _setBtn->setHidden(!_isSupportPTZSet);
    auto weak = NSWeak<SAPTZDirectionView>(this);
    _setBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto pad = weak.lock()) pad->setButtonAction();
    }, UIControlEventTouchUpInside, "setButtonAction:");
    _containerView->addSubview(_setBtn);
}

// The block is looked up at the tap, so it may be set after the pad is built.
void SAPTZDirectionView::setButtonAction() {
    if (_PTZSetClickBlock) _PTZSetClickBlock();
}
