#pragma once
// The class-wide progress HUD: one HUD for the whole process, shown and dismissed through class
// operations, styled by class-wide settings that every later show uses.
//
// The HUD is one view (SVProgressHUD::sharedView, an SVProgressHUDView) covering its container: the container view when one is set, else
// the key window. It holds a rounded box (hudView) with a spinner, a progress ring or an image above
// a status label. A show adds the view to the container (or brings it to the front), lays it out and
// fades it in (fadeInAnimationDuration); a dismissal fades it out (fadeOutAnimationDuration) and then
// takes it off the container. A show while the HUD fades out takes it back at once. Only one HUD is on
// screen at any time: every show replaces what the HUD showed before.
//
// Timers are on the main run loop: an image form (success, error, info, showImage) dismisses itself
// displayDurationForString(status) after it is shown; dismissWithDelay waits its delay; the grace time
// delays the first appearance of a HUD that is not visible. Every show cancels a pending self-dismissal
// and a pending delayed dismissal.
//
// Masks: None lets touches through to what is below (the view takes no touches); the other types take
// every touch over the container and colour the space around the box (Black: black at 50 %, Gradient:
// black at 40 %, Custom: backgroundLayerColor, Clear: nothing).
//
// Notifications (default centre, object nil, user info {"SVProgressHUDStatusUserInfoKey": status}):
// SVProgressHUDWillAppearNotification, ...DidAppear..., ...WillDisappear..., ...DidDisappear....
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSDate.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

#include "Foundation/Forward.h"
#include "QuartzCore/Forward.h"
#include "UIKit/Forward.h"

enum SVProgressHUDStyle : NSInteger {
    SVProgressHUDStyleLight,   // white box, black content
    SVProgressHUDStyleDark,    // black box, white content
    SVProgressHUDStyleCustom,  // backgroundColor and foregroundColor
};

enum SVProgressHUDMaskType : NSUInteger {
    SVProgressHUDMaskTypeNone = 1,
    SVProgressHUDMaskTypeClear,
    SVProgressHUDMaskTypeBlack,
    SVProgressHUDMaskTypeGradient,
    SVProgressHUDMaskTypeCustom,
};

enum SVProgressHUDAnimationType : NSUInteger {
    SVProgressHUDAnimationTypeFlat,    // a turning ring
    SVProgressHUDAnimationTypeNative,  // the platform's activity indicator
};

inline const std::string SVProgressHUDWillAppearNotification = "SVProgressHUDWillAppearNotification";
inline const std::string SVProgressHUDDidAppearNotification = "SVProgressHUDDidAppearNotification";
inline const std::string SVProgressHUDWillDisappearNotification = "SVProgressHUDWillDisappearNotification";
inline const std::string SVProgressHUDDidDisappearNotification = "SVProgressHUDDidDisappearNotification";
inline const std::string SVProgressHUDStatusUserInfoKey = "SVProgressHUDStatusUserInfoKey";

class SVProgressHUDView;

class SVProgressHUD : public NSObject {
public:
    using Completion = std::function<void()>;

    // Class-wide look; a change applies from the next show (or at once to what the HUD shows now).
    static SVProgressHUDStyle defaultStyle();
    static void setDefaultStyle(SVProgressHUDStyle style);
    static SVProgressHUDMaskType defaultMaskType();
    static void setDefaultMaskType(SVProgressHUDMaskType maskType);
    static SVProgressHUDAnimationType defaultAnimationType();
    static void setDefaultAnimationType(SVProgressHUDAnimationType type);
    // nil: the key window at each show.
    static void setContainerView(const UIView::Ptr& containerView);
    static void setMinimumSize(CGSize size);                 // of the box; zero by default
    static void setRingThickness(CGFloat thickness);         // 2
    static void setRingRadius(CGFloat radius);               // 18, with a status
    static void setRingNoTextRadius(CGFloat radius);         // 24, without
    static void setCornerRadius(CGFloat radius);             // 14
    static void setBorderColor(UIColor::Ptr color);
    static void setBorderWidth(CGFloat width);
    static void setFont(UIFont::Ptr font);                   // system font of 15
    static void setForegroundColor(UIColor::Ptr color);      // content in the custom style
    static void setBackgroundColor(UIColor::Ptr color);      // the box in the custom style
    static void setBackgroundLayerColor(UIColor::Ptr color); // the custom mask
    static void setImageViewSize(CGSize size);               // 28 x 28
    static void setShouldTintImages(bool tint);              // true: images drawn in the foreground colour
    static void setInfoImage(UIImage::Ptr image);
    static void setSuccessImage(UIImage::Ptr image);
    static void setErrorImage(UIImage::Ptr image);
    static void setGraceTimeInterval(NSTimeInterval interval);        // 0
    static void setMinimumDismissTimeInterval(NSTimeInterval interval);  // 5
    static void setMaximumDismissTimeInterval(NSTimeInterval interval);  // no limit
    static void setFadeInAnimationDuration(NSTimeInterval duration);     // 0.15
    static void setFadeOutAnimationDuration(NSTimeInterval duration);    // 0.15
    // The box's centre moved from the container's centre.
    static void setOffsetFromCenter(UIOffset offset);
    static void resetOffsetFromCenter();

    // Showing. A spinner or a progress ring stays until dismissed or replaced.
    static void show();
    static void showWithStatus(const std::string& status);
    static void showProgress(float progress);  // 0...1
    static void showProgress(float progress, const std::string& status);
    // Changes the status of the HUD that shows, without showing it.
    static void setStatus(const std::string& status);
    // An image with the status, dismissed by itself; a nil image shows the status alone.
    static void showInfoWithStatus(const std::string& status);
    static void showSuccessWithStatus(const std::string& status);
    static void showErrorWithStatus(const std::string& status);
    static void showImage(const UIImage::Ptr& image, const std::string& status);

    // Dismissing; the completion runs once the HUD has left (at once when nothing shows).
    static void dismiss();
    static void dismissWithCompletion(Completion completion);
    static void dismissWithDelay(NSTimeInterval delay);
    static void dismissWithDelay(NSTimeInterval delay, Completion completion);

    // Shown and not fading out.
    static bool isVisible();
    // How long an image form stays: 0.5 s plus 0.06 s a character (UTF-16 units), kept within the
    // minimum and maximum dismiss intervals.
    static NSTimeInterval displayDurationForString(const std::string& text);

    // The one HUD view, made on first use.
    static std::shared_ptr<SVProgressHUDView> sharedView();

    // Every class-wide setting back to its default and the HUD gone at once, nothing pending. Tests.
    static void resetForTesting();
};

// The HUD's view: the mask over the container and the box with its parts.
class SVProgressHUDView : public UIView {
public:
    using Ptr = std::shared_ptr<SVProgressHUDView>;
    using Completion = SVProgressHUD::Completion;

    // The parts (for tests and subclasses).
    const UIView::Ptr& hudView() const { return _hudView; }
    const std::shared_ptr<UILabel>& statusLabel() const { return _statusLabel; }
    const std::shared_ptr<UIImageView>& imageView() const { return _imageView; }
    // The spinner in the native animation type; nil while none shows.
    const std::shared_ptr<UIActivityIndicatorView>& activityIndicator() const { return _activityIndicator; }
    // The ring of the flat spinner and of progress; hidden while neither shows.
    const UIView::Ptr& ringView() const { return _ringView; }
    float progress() const { return _progress; }

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    friend class SVProgressHUD;
    enum class Phase { Hidden, Waiting, Shown, FadingOut };
    void showContent(const UIImage::Ptr& image, bool spinner, float progress, const std::string& status,
                     bool dismissesItself);
    void applyLook();
    void attach();
    void fadeIn();
    void fadeOut(Completion completion);
    void finishDismissal(Completion completion);
    void scheduleDismissal(NSTimeInterval delay, Completion completion);
    void cancelTimers();
    void updateRing();
    void post(const std::string& name);

    UIView::Ptr _hudView;
    std::shared_ptr<UILabel> _statusLabel;
    std::shared_ptr<UIImageView> _imageView;
    std::shared_ptr<UIActivityIndicatorView> _activityIndicator;
    UIView::Ptr _ringView;
    std::shared_ptr<CAShapeLayer> _ringLayer;
    std::shared_ptr<CAShapeLayer> _ringBackgroundLayer;

    Phase _phase = Phase::Hidden;
    bool _spinning = false;     // a spinner shows (not progress, not an image)
    bool _showsRing = false;    // flat spinner or progress ring
    float _progress = -1;       // -1: no progress ring
    bool _hasImage = false;
    uint64_t _generation = 0;   // bumped by every fade and dismissal; stale completions check it
    std::shared_ptr<NSTimer> _fadeOutTimer;  // the self-dismissal or the delayed dismissal
    std::shared_ptr<NSTimer> _graceTimer;
};
