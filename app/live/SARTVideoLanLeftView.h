#pragma once
// The landscape live page's left column: the rotation lock (topBtn) and listening (downBtn).

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class VideoLanLeftViewDelegate {
public:
    virtual ~VideoLanLeftViewDelegate() = default;
};

class SARTVideoLanLeftView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoLanLeftView>;

    std::weak_ptr<VideoLanLeftViewDelegate> delegate;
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
