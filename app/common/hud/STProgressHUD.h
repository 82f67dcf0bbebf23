#pragma once
// The application's modal HUD over the class-wide progress HUD: one fixed look (white content on black
// at 65 %, a clear mask that keeps the screen visible and takes its touches) on the application
// delegate's window, the spinner while a request or command runs and the short texts that report its
// result. A spinner shown by `show` hides by itself 30 s after the last `show` (the safety dismissal),
// so a request that never answers does not lock the screen. Texts hide by themselves after their
// display duration (0.5 s + 0.06 s a character, at least 2 s). Main thread only.

#include <string>

#include "SVProgressHUD/SVProgressHUD.h"

class STProgressHUD : public SVProgressHUD {
public:
    static constexpr NSTimeInterval afterDismissDelay = 30;
    static constexpr NSTimeInterval minimumTextTime = 2;
    static constexpr CGFloat failedImageSide = 24.705882352941178;

    // Sets the minimum display time of texts once; every operation below runs it first.
    static void initialize();

    // The spinner; hides any HUD first; (re)schedules the safety dismissal in 30 s.
    static void show();
    // The text alone; cancels the safety dismissal.
    static void saas_otherShowErrorWithStatus(const std::string& status);
    static void saas_showWithStatus(const std::string& status);
    // The success mark or the image "hud_failed" with the text; cancel the safety dismissal.
    static void saas_showSuccessWithStatus(const std::string& status);
    static void saas_showErrorWithStatus(const std::string& status);
    // Hides the HUD and cancels the safety dismissal.
    static void dismiss();
    // The safety dismissal's action: hides the HUD.
    static void afterDismiss();
    static void cancelAfterDismiss();
    static bool hasPendingAfterDismiss();
    // The spinner, hidden 30 s later unless another HUD was shown in between.
    static void showTimeOutDisappear();

private:
    static void setLook(bool nativeSpinner);
};

// A clear full-screen view with one shared instance; kept for callers of the design, used by none.
class HUdBackView : public UIView {
public:
    static std::shared_ptr<HUdBackView> sharedInstance();
};
