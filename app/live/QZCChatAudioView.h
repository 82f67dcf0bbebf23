#pragma once
// The voice mark of the talk panel's pages: five rounded bars in its colour.

#include "UIKit/UIView.h"

class QZCChatAudioView : public UIView {
public:
    using Ptr = std::shared_ptr<QZCChatAudioView>;
    using UIView::init;

    void initWithFrame(CGRect frame) override;
    const UIColor::Ptr& color() const { return _color; }
    void setColor(UIColor::Ptr color);
    void setFrame(CGRect frame) override;

private:
    void layoutBars();
    std::vector<UIView::Ptr> _bars;
    UIColor::Ptr _color;
};
