#pragma once
// The loading indicator of a video window: a black cover over the window's whole area with, in its
// centre, a 20-point-high black box holding a turning gradient ring and one line of white status text
// to its right. The text size follows how many windows share the screen (4, 9, 16; any other number
// is a single window). Callers use the class operations only: each finds the indicator among the
// view's direct subviews. Main thread only.

#include <memory>
#include <string>

#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class LSProgressHUD : public UIView {
public:
    using Ptr = std::shared_ptr<LSProgressHUD>;
    using UIView::initWithFrame;

    // Adds a new indicator to the view and lays it out over it for the message; nil for a nil view.
    static Ptr showToView(const UIView::Ptr& view, const std::string& message, NSInteger windowNumber);
    static Ptr createViewToView(const UIView::Ptr& view, const std::string& message, NSInteger windowNumber);
    // The same on the key window.
    static Ptr showWithMessage(const std::string& message, NSInteger windowNumber);
    static Ptr show();
    // Remove the view's topmost indicator (the last direct subview that is one); nothing when none.
    static void hideForView(const UIView::Ptr& view);
    static void hideFromView(const UIView::Ptr& view);
    static void hide();
    // Direct subviews only.
    static bool existFromView(const UIView::Ptr& view);
    // Lays the view's topmost indicator out again for a new text measured by the caller (textSize)
    // in the system font of fontSize, with a new ring of the text's height.
    static void modifyFrameView(const UIView::Ptr& view, CGSize textSize, NSInteger fontSize,
                                const std::string& content);
    // Every indicator of the view: the box in contentColor, the cover in coverColor.
    static void modifyContentColor(const UIColor::Ptr& contentColor, const UIColor::Ptr& coverColor,
                                   const UIView::Ptr& view);
    // As modifyFrameView with the current text, leaving the indicator without a ring.
    static void changeFrameView(const UIView::Ptr& view, CGSize textSize, NSInteger fontSize);

    // The label's system font size for a window number: 4 → 12, 9 → 10, 16 → 9, others 14.
    static CGFloat fontSizeForWindowNumber(NSInteger windowNumber);
    // How the video windows measure a line of status text: its width on one line (at most 20 high), then
    // its height at that width.
    static CGSize measureText(const std::string& text, const std::shared_ptr<UIFont>& font);
    // The gradient ring (white at 0.3 to white, line width 2) with the bounds and position. The one
    // place the ring is made, and the test of what is one.
    static CALayer::Ptr makeCircleLayer(CGRect bounds, CGPoint position);
    static bool isCircleLayer(const CALayer::Ptr& layer);

    void initWithFrame(CGRect frame, NSInteger windowNumber);
    void setupViewsWindowNumber(NSInteger windowNumber);
    // Covers the view, shows the message and starts the ring turning; answers the indicator.
    Ptr setViewsMessageAndFrame(const std::string& message, const UIView::Ptr& view);
    // Turns the ring a further π/6.
    void updateProgress();

    // The view tree owns these; the indicator refers to them weakly.
    UILabel::Ptr messageLabel() const { return _messageLabel.lock(); }
    CALayer::Ptr circleLayer() const { return _circleLayer.lock(); }
    UIView::Ptr contentView() const { return _contentView.lock(); }
    UIView::Ptr bgView() const { return _bgView.lock(); }
    const CABasicAnimation::Ptr& otherRotationAnimation() const { return _otherRotationAnimation; }
    void setOtherRotationAnimation(CABasicAnimation::Ptr animation) { _otherRotationAnimation = std::move(animation); }

    static constexpr CGFloat boxHeight = 20;
    static constexpr CGFloat emptyBoxWidth = 49;
    static constexpr CGFloat spacing = 5;

private:
    static Ptr topmostIndicator(const UIView::Ptr& view);
    void relayout(const UIView::Ptr& view, CGSize textSize, NSInteger fontSize, const std::string& content,
                  bool withRing);

    std::weak_ptr<UILabel> _messageLabel;
    std::weak_ptr<CALayer> _circleLayer;
    std::weak_ptr<UIView> _contentView;
    std::weak_ptr<UIView> _bgView;
    CABasicAnimation::Ptr _otherRotationAnimation;
};
