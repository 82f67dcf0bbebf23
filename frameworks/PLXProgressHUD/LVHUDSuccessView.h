#pragma once
// A view that draws a white tick (animation type 1) or cross (2) into itself, stroking it in over
// 0.45 s; other types draw nothing. The mark is a shape layer on top of the view's layer, made anew
// each time a type is set (through either setter); the previous mark goes. Main thread only.

#include <memory>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIView.h"

class LVHUDSuccessView : public UIView {
public:
    using Ptr = std::shared_ptr<LVHUDSuccessView>;
    static constexpr NSInteger LVHUDSuccessTick = 1;
    static constexpr NSInteger LVHUDSuccessCross = 2;
    static constexpr NSTimeInterval strokeDuration = 0.45;

    void initWithFrame(CGRect frame) override;

    NSInteger lv_animationType() const { return _lv_animationType; }
    void setLv_animationType(NSInteger type);
    // The same setter under its older name.
    void setRt_animationType(NSInteger type) { setLv_animationType(type); }

    // The layer of the current mark; nil before a type is set.
    const CAShapeLayer::Ptr& shapeLayer() const { return _shapeLayer; }
    // Draws the mark of the current type (in the view's bounds, for its width) and starts its stroke.
    void drawSuccessErrorLine();

private:
    NSInteger _lv_animationType = 0;
    CAShapeLayer::Ptr _shapeLayer;
};
