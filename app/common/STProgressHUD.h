#pragma once
// The application's modal HUD. This part gives its text form: a short result or error text over the
// whole main window (touches below are blocked while it shows) that hides by itself. Every show replaces
// the HUD that is up, so one HUD is on screen at most. Main thread only.

#include <memory>
#include <string>

#include "Foundation/NSDate.h"
#include "MBProgressHUD/MBProgressHUD.h"

class STProgressHUD : public MBProgressHUD {
public:
    using Ptr = std::shared_ptr<STProgressHUD>;

    // The text alone (no image) on the application delegate's window (the key window when the
    // delegate has none); it hides after displayDurationForString. Cancels a pending safety dismissal.
    // Nothing is shown when there is no window.
    static void saas_otherShowErrorWithStatus(const std::string& status);

    // How long a text stays: 0.5 s and 0.06 s a character (UTF-16 units), at least minimumDismissTime.
    static NSTimeInterval displayDurationForString(const std::string& text);
    static constexpr NSTimeInterval minimumDismissTime = 2;

    // The HUD on screen now (not yet hiding), or nil.
    static Ptr currentHUD();

private:
    static void cancelAfterDismiss();
    static void replaceCurrentHUD(const Ptr& hud);
};
