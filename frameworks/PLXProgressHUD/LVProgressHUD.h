#pragma once
// One-call heads-up displays: class operations that put a progress HUD on a view, or on the
// application delegate's window when the view is nil, with this library's fonts, colours, modes,
// positions, icons and durations. Every HUD made here is an LVProgressHUD; every show returns at once,
// those with a HUD result return the HUD (nil when there is no view to show on).
//
// Common look: the text in the main label (any number of lines), bold 16-point details, white content
// on a black blurred panel, zoom animation, removed from its view when hidden. Self-hiding HUDs hide
// 1.2 s after they are shown (then the hide animation, 0.3 s).
//
// Positions are integers: 0 top, 1 centre, any other value bottom. Content styles: 0 dark on light,
// 1 white on black, 2 translucent white on translucent black. Progress styles: 0 round, 1 bar,
// 2 ring (the show operations take only these three). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "MBProgressHUD/MBProgressHUD.h"
#include "PLXProgressHUD/MBProgressHUD+LVExtension.h"
#include "UIKit/UIImage.h"

class LVProgressHUD : public MBProgressHUD {
public:
    using Ptr = std::shared_ptr<LVProgressHUD>;
    using ConfigBlock = std::function<void(const Ptr& hud)>;
    static constexpr NSTimeInterval hideDelay = 1.2;

    // The platform's operations, answering this class.
    static Ptr showHUDAddedTo(const UIView::Ptr& view, bool animated) {
        return MBProgressHUD::showHUDAddedTo<LVProgressHUD>(view, animated);
    }
    using MBProgressHUD::hideHUDForView;

    // The view, or the application delegate's window when the view is nil (nil when there is none).
    static UIView::Ptr getMainView(const UIView::Ptr& view);

    // Texts (mode 5), hiding after 1.2 s unless said otherwise.
    static void showMessage(const std::string& message);
    static void showMessage(const std::string& message, const UIView::Ptr& view);
    static void showMessagePostion(const std::string& message, NSInteger postion, const UIView::Ptr& view);
    // Hides after `afterDelay` seconds; the content style is applied last.
    static void showMessage(const std::string& message, NSInteger contentStyle, NSTimeInterval afterDelay,
                            const UIView::Ptr& view);
    // Stays until hidden; the content style is applied last.
    static Ptr showMessageContentStyle(const std::string& message, NSInteger contentStyle, const UIView::Ptr& view);
    static void showDetailMessage(const std::string& message, const std::string& detail);
    static void showDetailMessage(const std::string& message, const std::string& detail, const UIView::Ptr& view);
    static void showDetailMessage(const std::string& message, NSInteger postion, const std::string& detail,
                                  const UIView::Ptr& view);

    // Icons (mode 4, custom view), hiding after 1.2 s.
    static void showInfoMsg(const std::string& message);
    static void showInfoMsg(const std::string& message, const UIView::Ptr& view);
    static void showWarningMsg(const std::string& message);  // square panel
    static void showWarningMsg(const std::string& message, const UIView::Ptr& view);
    static void showSuccess(const std::string& message);  // a tick
    static void showSuccess(const std::string& message, const UIView::Ptr& view);
    static void showFailure(const std::string& message);  // a cross, square panel
    static void showFailure(const std::string& message, const UIView::Ptr& view);
    // The image drawn in the tint; square panel.
    static void showCustomView(const UIImage::Ptr& image, const std::string& text, const UIView::Ptr& view);

    // Spinners (mode 0) in a square panel that stay until hidden; showLoading() has no text.
    static void showLoading();
    static void showLoading(const std::string& message);
    static void showLoading(const std::string& message, const UIView::Ptr& view);

    // Progress HUDs that stay until hidden; the caller drives them through progress. Progress styles
    // 0, 1, 2 pick the mode; other values keep the spinner. The progress block is called with the HUD.
    static Ptr showDown(const std::string& message, NSInteger progressStyle, const ConfigBlock& progress,
                        const UIView::Ptr& view);
    // With a cancel button titled cancelText (the localised "Cancel" when empty) that calls cancelation
    // with the HUD, without hiding it.
    static Ptr showDown(const std::string& message, const std::string& cancelText, NSInteger progressStyle,
                        const ConfigBlock& progress, const UIView::Ptr& view,
                        const LVExtension::Cancelation& cancelation);
    // A spinner; the progress object is not attached (configHud is where a caller does so).
    static Ptr showDownNSProgress(const std::string& message, const std::shared_ptr<NSObject>& progress,
                                  const UIView::Ptr& view, const ConfigBlock& configHud);

    // Spinners in other colours that stay until hidden.
    static Ptr showMessageBackgroundColor(const std::string& message, const UIColor::Ptr& backgroundColor,
                                          const UIView::Ptr& view);
    static Ptr showMessageContentColor(const std::string& message, const UIColor::Ptr& contentColor,
                                       const UIView::Ptr& view);
    static Ptr showMessage(const std::string& message, const UIColor::Ptr& contentColor,
                           const UIColor::Ptr& backgroundColor, const UIView::Ptr& view);
    static Ptr showMessage(const std::string& message, const UIColor::Ptr& textColor,
                           const UIColor::Ptr& bezelViewColor, const UIColor::Ptr& backgroundColor,
                           const UIView::Ptr& view);
    // A spinner that hides after 1.2 s; configHud is called with it.
    static Ptr createHud(const std::string& message, const UIView::Ptr& view, const ConfigBlock& configHud);

    // Hides the topmost HUD of the view (of the window when nil), animated; any HUD of the platform's
    // class counts. Nothing when there is none.
    static void hideHUDForView(const UIView::Ptr& view);
    static void hideHUD();

    // The cancel button's action: calls the cancelation block, when set, with the HUD. Does not hide.
    void didClickCancelButton();

private:
    // Steps shared by every show: the HUD on the view with the common look; nil without a view.
    static Ptr createHUD(const std::string& message, const UIView::Ptr& view);
    static void showText(const std::string& message, const std::string& detail, NSInteger postion, bool positioned,
                         const UIView::Ptr& view);
    static void showCustom(const std::string& message, const UIView::Ptr& customView, bool square,
                           const UIView::Ptr& view);
};
