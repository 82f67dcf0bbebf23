#pragma once
// The portrait panel over the lower band of the live video: play/pause, sound, stream (HD/SD), split and full
// screen side by side. A tap toggles the button's selected state, then reports its type and new state.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class RTVideoPreviewPanelDelegate {
public:
    virtual ~RTVideoPreviewPanelDelegate() = default;
    // type: 0 play, 1 sound, 2 stream, 3 split, 4 full screen; select: the state after the tap.
    virtual void clickItemWithType(NSInteger /*type*/, bool /*select*/) {}
};

class SARTVideoPreviewPanelView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewPanelView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    std::weak_ptr<RTVideoPreviewPanelDelegate> deleagte;

    const UIButton::Ptr& playBtn();
    const UIButton::Ptr& soundBtn();
    const UIButton::Ptr& streamBtn();
    const UIButton::Ptr& split4Btn();
    const UIButton::Ptr& fullBtn();

    void layoutSubviews() override;
    void clickItem(const UIButton::Ptr& sender);

private:
    UIButton::Ptr makeButton();
    UIButton::Ptr _playBtn, _soundBtn, _streamBtn, _split4Btn, _fullBtn;
    std::shared_ptr<CALayer> _gradient;
};
