#pragma once
// A spinner: twelve spokes fading round a circle, turning one spoke every twelfth of a second while
// animating (a discrete key-frame rotation on the animation clock, so it follows the run loop's clock).
//
// Styles set the size (large: 37 x 37, the others 20 x 20) and the colour (white styles white, the
// others grey) until a colour is set. hidesWhenStopped (default YES) hides the view while it is
// stopped, so a new spinner shows nothing until startAnimating. Main thread only.

#include <vector>

#include "QuartzCore/CALayer.h"
#include "UIKit/UIView.h"

enum UIActivityIndicatorViewStyle : NSInteger {
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
    UIActivityIndicatorViewStyleMedium = 100,
    UIActivityIndicatorViewStyleLarge = 101,
};

class UIActivityIndicatorView : public UIView {
public:
    using Ptr = std::shared_ptr<UIActivityIndicatorView>;
    static constexpr int spokeCount = 12;
    static constexpr double period = 1.0;  // seconds a turn

    // The medium style, at the frame's origin with its size.
    void initWithFrame(CGRect frame) override;
    void initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle style);
    static Ptr activityIndicatorWithStyle(UIActivityIndicatorViewStyle style);
    ~UIActivityIndicatorView() override;

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return _style; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    // The spokes' colour; nil: the style's.
    UIColor::Ptr color() const;
    void setColor(UIColor::Ptr color);
    bool hidesWhenStopped() const { return _hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return _animating; }

    // The spokes' container, which turns (for tests: its presented rotation).
    const CALayer::Ptr& spinnerLayer() const { return _spinner; }
    // The presented turn of the spokes in radians, 0 while stopped.
    CGFloat presentedRotation() const;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override { return sizeThatFits(CGSizeZero); }
    void didMoveToWindow() override;

private:
    static CGFloat sideForStyle(UIActivityIndicatorViewStyle style);
    void buildSpokes();
    void addSpin();

    UIActivityIndicatorViewStyle _style = UIActivityIndicatorViewStyleMedium;
    UIColor::Ptr _color;
    bool _hidesWhenStopped = true;
    bool _animating = false;
    CALayer::Ptr _spinner;
    std::vector<CALayer::Ptr> _spokes;
};
