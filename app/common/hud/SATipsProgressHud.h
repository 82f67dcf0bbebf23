#pragma once
// Tips and spinners over the view-attached HUD on the application delegate's window. A tip is a short
// text in a black box 40 points above the screen's centre, in front of the window's other layers,
// hidden with its animation after 1.6 s; a new tip first hides the window's HUD. Main thread only.

#include <string>

#include "MBProgressHUD/MBProgressHUD.h"

class SATipsProgressHud {
public:
    static constexpr NSTimeInterval tipsTime = 1.6;

    static void showHUDWithTips(const std::string& tips);
    static void dismissHUD();
    // A 61 x 61 black spinner box on the view, staying until removed.
    static void showOnView(const UIView::Ptr& view);
    static void showHUD();
    static void removeHUDOnView(const UIView::Ptr& view);
};
