#pragma once
// The progress HUD: a rounded panel (the bezel) over a view, holding an indicator (spinner, round or
// annular progress, bar, or a custom view), a label, a details label and a button, stacked top down.
//
// Life: showHUDAddedTo adds a HUD covering the view and shows it; hideAnimated takes it away (with
// removeFromSuperViewOnHide it then leaves its superview). Showing and hiding animate the bezel and the
// background (fade or zoom, 0.3 s) with the view animations, on the run loop's clock. The grace time,
// the minimum show time and hideAnimated(afterDelay) are timers on the main run loop: a HUD hidden
// before its grace time has passed never shows; a shown HUD stays at least its minimum show time.
// When the hiding ends (after the animation), the completion block runs, then the delegate's
// hudWasHidden.
//
// Layout (layoutSubviews): the bezel is as large as its content plus the margin on each side, at least
// minSize, square when asked; it sits at the HUD's centre moved by offset, kept inside the safe area
// less the margin, so an offset of ±MBProgressMaxOffset pins it to the top or bottom margin. Items
// without content (empty texts, a button without a title, no indicator) take no room; the visible
// ones are 4 points apart. A text change lays the HUD out again in the next update pass. Constraints a
// caller puts on the bezel (translatesAutoresizingMaskIntoConstraints off) decide its size where they
// fix it; those on an item decide its vertical place and height, the HUD still centres it across.
//
// The HUD takes the touches over its whole bounds unless its user interaction is off. Main thread only.

#include <functional>
#include <memory>

#include "UIKit/UIBlurEffect.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

#include "Foundation/Forward.h"
#include "MBProgressHUD/Forward.h"
#include "UIKit/Forward.h"

enum MBProgressHUDMode : NSInteger {
    MBProgressHUDModeIndeterminate = 0,             // a spinner
    MBProgressHUDModeDeterminate = 1,               // a round pie
    MBProgressHUDModeDeterminateHorizontalBar = 2,  // a horizontal bar
    MBProgressHUDModeAnnularDeterminate = 3,        // a ring
    MBProgressHUDModeCustomView = 4,                // customView
    MBProgressHUDModeText = 5,                      // texts only
};

enum MBProgressHUDAnimation : NSInteger {
    MBProgressHUDAnimationFade = 0,
    MBProgressHUDAnimationZoom = 1,     // grows in from half size, shrinks away to half size
    MBProgressHUDAnimationZoomOut = 2,  // comes in from 1.5 times the size, leaves shrinking
    MBProgressHUDAnimationZoomIn = 3,   // comes in from half size, leaves growing
};

enum MBProgressHUDBackgroundStyle : NSInteger {
    MBProgressHUDBackgroundStyleSolidColor = 0,
    MBProgressHUDBackgroundStyleBlur = 1,
};

// An offset this large pins the bezel to the margin on its side.
inline constexpr CGFloat MBProgressMaxOffset = 1000000;

class MBProgressHUDDelegate {
public:
    virtual ~MBProgressHUDDelegate() = default;
    // After the HUD has hidden (and left its superview when it removes itself).
    virtual void hudWasHidden(const std::shared_ptr<MBProgressHUD>& /*hud*/) {}
};

// A background of one colour, or the blurred view behind it with the colour laid over the blur.
// Setting the background colour sets the colour.
class MBBackgroundView : public UIView {
public:
    using Ptr = std::shared_ptr<MBBackgroundView>;
    // Blur style, colour white 0.8 at alpha 0.6, light blur.
    void initWithFrame(CGRect frame) override;

    MBProgressHUDBackgroundStyle style() const { return _style; }
    void setStyle(MBProgressHUDBackgroundStyle style);
    UIColor::Ptr color() const { return _color; }
    void setColor(UIColor::Ptr color);
    void setBackgroundColor(UIColor::Ptr color) override { setColor(std::move(color)); }
    UIBlurEffectStyle blurEffectStyle() const { return _blurEffectStyle; }
    void setBlurEffectStyle(UIBlurEffectStyle style);
    // The blurred view in blur style; nil in solid style.
    const std::shared_ptr<UIVisualEffectView>& effectView() const { return _effectView; }

    void layoutSubviews() override;

private:
    friend class MBProgressHUD;
    void updateLooks();

    MBProgressHUDBackgroundStyle _style = MBProgressHUDBackgroundStyleBlur;
    UIColor::Ptr _color;
    UIBlurEffectStyle _blurEffectStyle = UIBlurEffectStyleLight;
    std::shared_ptr<UIVisualEffectView> _effectView;
    std::function<void()> _layoutObserver;  // the HUD, so that content changes resize the bezel
};

// A round progress indicator, 37 x 37: a pie filling clockwise from the top inside a circle outline,
// or (annular) a ring over a faint full ring. Drawn in drawRect.
class MBRoundProgressView : public UIView {
public:
    using Ptr = std::shared_ptr<MBRoundProgressView>;
    void initWithFrame(CGRect frame) override;  // CGRectZero gives 37 x 37

    float progress() const { return _progress; }
    void setProgress(float progress);  // clamped to 0...1
    UIColor::Ptr progressTintColor() const { return _progressTintColor; }
    void setProgressTintColor(UIColor::Ptr color);
    UIColor::Ptr backgroundTintColor() const { return _backgroundTintColor; }
    void setBackgroundTintColor(UIColor::Ptr color);
    bool isAnnular() const { return _annular; }
    void setAnnular(bool annular);

    CGSize intrinsicContentSize() const override { return {37, 37}; }
    void drawRect(CGRect rect) override;

private:
    float _progress = 0;
    UIColor::Ptr _progressTintColor;
    UIColor::Ptr _backgroundTintColor;
    bool _annular = false;
};

// A horizontal bar, 120 x 20: a rounded outline with the part done filled from the left.
class MBBarProgressView : public UIView {
public:
    using Ptr = std::shared_ptr<MBBarProgressView>;
    void initWithFrame(CGRect frame) override;  // CGRectZero gives 120 x 20

    float progress() const { return _progress; }
    void setProgress(float progress);  // clamped to 0...1
    UIColor::Ptr lineColor() const { return _lineColor; }
    void setLineColor(UIColor::Ptr color);
    UIColor::Ptr progressRemainingColor() const { return _progressRemainingColor; }
    void setProgressRemainingColor(UIColor::Ptr color);
    UIColor::Ptr progressColor() const { return _progressColor; }
    void setProgressColor(UIColor::Ptr color);

    CGSize intrinsicContentSize() const override { return {120, 20}; }
    void drawRect(CGRect rect) override;

private:
    float _progress = 0;
    UIColor::Ptr _lineColor;
    UIColor::Ptr _progressRemainingColor;
    UIColor::Ptr _progressColor;
};

// The HUD's button: a rounded outline in its title colour; no size while it has no title.
class MBProgressHUDRoundedButton : public UIButton {
public:
    using Ptr = std::shared_ptr<MBProgressHUDRoundedButton>;
    void initWithFrame(CGRect frame) override;
    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;

protected:
    void stateDidChange() override;
};

class MBProgressHUD : public UIView {
public:
    using Ptr = std::shared_ptr<MBProgressHUD>;
    using CompletionBlock = std::function<void()>;

    // A HUD of class HUD covering the view, added on top of its subviews and shown; it removes itself
    // from the view when hidden. Nil for a nil view. Subclasses answer their own class through their
    // own showHUDAddedTo (MBProgressHUD::showHUDAddedTo<Subclass>).
    template <class HUD = MBProgressHUD>
    static std::shared_ptr<HUD> showHUDAddedTo(const UIView::Ptr& view, bool animated) {
        if (!view) return nullptr;
        auto hud = NSAlloc<HUD>();
        hud->initWithView(view);
        hud->setRemoveFromSuperViewOnHide(true);
        view->addSubview(hud);
        hud->showAnimated(animated);
        return hud;
    }
    // Hides the view's topmost HUD that is not hiding already (removing it when hidden); false when
    // there is none.
    static bool hideHUDForView(const UIView::Ptr& view, bool animated);
    // The view's topmost direct subview that is a HUD and not hiding already; nil when none.
    static Ptr HUDForView(const UIView::Ptr& view);

    // Covers the view's bounds (not added to it). A nil view gives an empty frame.
    void initWithView(const UIView::Ptr& view);
    void initWithFrame(CGRect frame) override;
    ~MBProgressHUD() override;

    // Showing and hiding.
    void showAnimated(bool animated);
    void hideAnimated(bool animated);
    void hideAnimated(bool animated, NSTimeInterval delay);
    // True from a hide request until the next show.
    bool hasFinished() const { return _finished; }

    std::weak_ptr<MBProgressHUDDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<MBProgressHUDDelegate> delegate) { _delegate = std::move(delegate); }
    const CompletionBlock& completionBlock() const { return _completionBlock; }
    void setCompletionBlock(CompletionBlock block) { _completionBlock = std::move(block); }
    // Seconds a show waits before the HUD appears (0: at once).
    NSTimeInterval graceTime() const { return _graceTime; }
    void setGraceTime(NSTimeInterval seconds) { _graceTime = seconds; }
    // Seconds a shown HUD stays at least.
    NSTimeInterval minShowTime() const { return _minShowTime; }
    void setMinShowTime(NSTimeInterval seconds) { _minShowTime = seconds; }
    bool removeFromSuperViewOnHide() const { return _removeFromSuperViewOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { _removeFromSuperViewOnHide = remove; }

    // Appearance.
    MBProgressHUDMode mode() const { return _mode; }
    void setMode(MBProgressHUDMode mode);
    // The colour of the texts, the indicator and the button (black at alpha 0.7 unless set); a text
    // colour set afterwards stays through mode changes.
    UIColor::Ptr contentColor() const { return _contentColor; }
    void setContentColor(UIColor::Ptr color);
    MBProgressHUDAnimation animationType() const { return _animationType; }
    void setAnimationType(MBProgressHUDAnimation type) { _animationType = type; }
    // From the centre; see the top of the file.
    CGPoint offset() const { return _offset; }
    void setOffset(CGPoint offset);
    // Inside the bezel around its content and between the bezel and the HUD's edges (20).
    CGFloat margin() const { return _margin; }
    void setMargin(CGFloat margin);
    CGSize minSize() const { return _minSize; }
    void setMinSize(CGSize size);
    bool isSquare() const { return _square; }
    void setSquare(bool square);
    // 0...1, given to the progress indicator.
    float progress() const { return _progress; }
    void setProgress(float progress);

    // The parts.
    const MBBackgroundView::Ptr& bezelView() const { return _bezelView; }
    // Fills the HUD (solid style, clear, unless set).
    const MBBackgroundView::Ptr& backgroundView() const { return _backgroundView; }
    // Shown in the custom-view mode, at its intrinsic size (its frame's size when it has none).
    const UIView::Ptr& customView() const { return _customView; }
    void setCustomView(UIView::Ptr view);
    // Bold system font of 16, one line unless set.
    const UILabel::Ptr& label() const { return _label; }
    // Bold system font of 12, any number of lines.
    const UILabel::Ptr& detailsLabel() const { return _detailsLabel; }
    // Shown when it has a title.
    const MBProgressHUDRoundedButton::Ptr& button() const { return _button; }
    // The indicator shown now: a UIActivityIndicatorView, MBRoundProgressView, MBBarProgressView, the
    // custom view, or nil.
    const UIView::Ptr& indicator() const { return _indicator; }

    void layoutSubviews() override;

private:
    void setUpViews();
    void updateIndicators();
    void updateViewsForColor(const UIColor::Ptr& color);
    void updateIndicatorForColor(const UIColor::Ptr& color);
    void layoutContent();
    void showUsingAnimation(bool animated);
    void hideUsingAnimation(bool animated);
    void animateIn(bool animatingIn, MBProgressHUDAnimation type, std::function<void()> completion);
    void done();
    void invalidate(std::shared_ptr<NSTimer>& timer);

    MBBackgroundView::Ptr _backgroundView;
    MBBackgroundView::Ptr _bezelView;
    UILabel::Ptr _label;
    UILabel::Ptr _detailsLabel;
    MBProgressHUDRoundedButton::Ptr _button;
    UIView::Ptr _indicator;
    UIView::Ptr _customView;

    MBProgressHUDMode _mode = MBProgressHUDModeIndeterminate;
    UIColor::Ptr _contentColor;
    MBProgressHUDAnimation _animationType = MBProgressHUDAnimationFade;
    CGPoint _offset{0, 0};
    CGFloat _margin = 20;
    CGSize _minSize{0, 0};
    bool _square = false;
    float _progress = 0;
    CGSize _lastConstrainedBezelSize{-1, -1};

    std::weak_ptr<MBProgressHUDDelegate> _delegate;
    CompletionBlock _completionBlock;
    NSTimeInterval _graceTime = 0;
    NSTimeInterval _minShowTime = 0;
    bool _removeFromSuperViewOnHide = false;
    bool _useAnimation = true;
    bool _finished = false;
    bool _shown = false;        // visible or on its way in (the platform's show-started date)
    double _showStarted = 0;    // uptime of the show
    std::shared_ptr<NSTimer> _graceTimer;
    std::shared_ptr<NSTimer> _minShowTimer;
    std::shared_ptr<NSTimer> _hideDelayTimer;
};
