#pragma once
// The landscape live page's right column: snapshot (topBtn) and recording (downBtn).

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class VideoLanRightViewDelegate {
public:
    virtual ~VideoLanRightViewDelegate() = default;
};

class SARTVideoLanRightView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoLanRightView>;

    std::weak_ptr<VideoLanRightViewDelegate> delegate;
    const UIButton::Ptr& topBtn() {
        if (!_topBtn) _topBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        return _topBtn;
    }
    const UIButton::Ptr& downBtn() {
        if (!_downBtn) _downBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        return _downBtn;
    }

private:
    UIButton::Ptr _topBtn, _downBtn;
};
