#pragma once
// The application's one-at-a-time text toast: a short text on the application delegate's window for
// 1.5 s, 40 points above the centre. A new toast takes the place of the one showing at once (no
// animation); the user cannot dismiss it. Main thread only.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MBProgressHUD/MBProgressHUD.h"

class SAToastHud : public NSObject {
public:
    using Ptr = std::shared_ptr<SAToastHud>;

    // Made on the first call (once, from any thread), then kept for the process.
    static Ptr shareInstance();

    // The HUD showing now or shown last; nil before the first toast.
    const MBProgressHUD::Ptr& hud() const { return _hud; }
    void setHud(MBProgressHUD::Ptr hud) { _hud = std::move(hud); }

    // Nothing is shown while there is no window (the delegate's, else the key window).
    void showMessageWithHud(const std::string& message);

    static constexpr NSTimeInterval displayDuration = 1.5;

private:
    MBProgressHUD::Ptr _hud;
};
