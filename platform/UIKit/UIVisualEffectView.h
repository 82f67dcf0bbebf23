#pragma once
// A view that shows what lies behind it blurred (UIBlurEffect), under its contentView.
//
// The backdrop is taken when the view displays: the window's content below the view (every layer drawn
// before it: its ancestors' backgrounds and the subtrees in front of which it stands) is drawn into a
// bitmap at half the screen's resolution, blurred with the box blur (CGBlur.h) and tinted by the
// style. It is taken again when the view's size changes and after setNeedsDisplay; changes behind the
// view do not reach it until then. Add content to contentView, not to the view. Main thread only.

#include <memory>

#include "UIKit/UIBlurEffect.h"
#include "UIKit/UIView.h"

class UIVisualEffectView : public UIView {
public:
    using Ptr = std::shared_ptr<UIVisualEffectView>;

    void initWithFrame(CGRect frame) override;
    void initWithEffect(UIVisualEffect::Ptr effect);
    static Ptr viewWithEffect(UIVisualEffect::Ptr effect);
    ~UIVisualEffectView() override;

    const UIVisualEffect::Ptr& effect() const { return _effect; }
    void setEffect(UIVisualEffect::Ptr effect);
    // Fills the view; made with it.
    const UIView::Ptr& contentView() const { return _contentView; }

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    void didMoveToWindow() override { setNeedsDisplay(); }

private:
    UIVisualEffect::Ptr _effect;
    UIView::Ptr _contentView;
};
