#pragma once
// The landscape live page's bottom panel: the buttons the portrait page keeps in step with its own (play,
// stream, split and the pan-tilt panel). The landscape layout fills it in.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class RTVideoPreviewLanPanelDelegate {
public:
    virtual ~RTVideoPreviewLanPanelDelegate() = default;
};

class SARTVideoPreviewLanPanelView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewLanPanelView>;

    std::weak_ptr<RTVideoPreviewLanPanelDelegate> deleagte;
    const UIButton::Ptr& playBtn() { return button(_playBtn); }
    const UIButton::Ptr& streamBtn() { return button(_streamBtn); }
    const UIButton::Ptr& split4Btn() { return button(_split4Btn); }
    const UIButton::Ptr& fullBtn() { return button(_fullBtn); }
    // Two-way talk.
    const UIButton::Ptr& soundBtn() { return button(_soundBtn); }

private:
    static const UIButton::Ptr& button(UIButton::Ptr& slot) {
        if (!slot) slot = UIButton::buttonWithType(UIButtonTypeCustom);
        return slot;
    }
    UIButton::Ptr _playBtn, _streamBtn, _split4Btn, _fullBtn, _soundBtn;
};
