#pragma once
// A window: the root view of a tree on a screen. Windows are made hidden; makeKeyAndVisible shows one
// and makes it the key window (the one that takes the keyboard and events not aimed at a point). The
// application lists every living window (it does not keep them alive: whoever made a window holds it).
//
// Rendering: each window keeps a renderer (CARenderer) at its screen's scale, with the layers' backing
// stores and the damage since the last frame. render() runs the update pass, displays what needs it
// and recomposes the damaged part; the PNG, bitmap and image snapshots come from that picture (the
// desktop host draws the renderer's target onto its own window).
//
// The update pass: setNeedsLayout / setNeedsDisplay anywhere in a visible tree ask for one pass, run on
// the main queue after the current run-loop turn; it updates safe areas and lays out every window.
// Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIView.h"

#include "Foundation/Forward.h"
#include "QuartzCore/Forward.h"
#include "UIKit/Forward.h"

using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
public:
    using Ptr = std::shared_ptr<UIWindow>;

    UIWindow() { _isWindow = true; }

    // Registers the window with the application; the window starts hidden.
    void initWithFrame(CGRect frame) override;
    // A window covering the main screen.
    static Ptr windowWithScreenBounds();
    ~UIWindow() override;

    std::shared_ptr<UIScreen> screen() const;
    void setScreen(std::shared_ptr<UIScreen> screen) { _screen = std::move(screen); }
    UIWindowLevel windowLevel() const { return _windowLevel; }
    void setWindowLevel(UIWindowLevel level) { _windowLevel = level; }

    // The controller whose view fills the window (resized with it). Setting one replaces the old root's
    // view by the new one's; while the window shows, the old disappears and the new appears. What the
    // old root presents is dismissed first. A window shown later makes its root appear then.
    const std::shared_ptr<UIViewController>& rootViewController() const { return _rootViewController; }
    void setRootViewController(std::shared_ptr<UIViewController> controller);
    // The scene the window belongs to (one for the process).
    std::shared_ptr<UIWindowScene> windowScene() const;

    bool isKeyWindow() const;
    void makeKeyWindow();
    void makeKeyAndVisible();
    // Called when the window gains or loses the key status.
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

    // Delivers an event: touches to the gesture recognizers of their views first, then to the views,
    // by the platform's rules (see UIEvent.h). UIApplication::sendEvent calls it.
    virtual void sendEvent(const std::shared_ptr<UIEvent>& event);

    // Window and screen coordinates; nil window = the screen.
    CGPoint convertPointToWindow(CGPoint point, const Ptr& window) const;
    CGPoint convertPointFromWindow(CGPoint point, const Ptr& window) const;
    CGRect convertRectToWindow(CGRect rect, const Ptr& window) const;
    CGRect convertRectFromWindow(CGRect rect, const Ptr& window) const;

    // The unsafe edges of the window's bounds: the screen's insets for the orientation, with the top at
    // least the status bar's height while it shows, where the window covers them.
    UIEdgeInsets windowSafeAreaInsets() const;

    // One frame of the window's renderer (made on first use, resized with the window and the scale).
    void render();
    const std::shared_ptr<CARenderer>& renderer();
    // Scale 0 = the screen's scale. The bitmap is a copy of the window's bounds at that scale.
    std::shared_ptr<CGContext> snapshotBitmap(CGFloat scale = 0);
    std::shared_ptr<UIImage> snapshotImage(CGFloat scale = 0);
    // Writes the window's picture as a PNG file; false on failure.
    bool renderToPNG(const std::string& path, CGFloat scale = 0);
    // Lays out and draws the window's tree at the context's current transform (window coordinates in
    // points), without the renderer.
    void renderInContext(CGContextRef context);

    // The update pass: safe areas and layout of every window, now. setNeedsUpdatePass asks for one on
    // the main queue (at most one waits at a time).
    static void updateAllWindows();
    static void setNeedsUpdatePass();

private:
    friend class UIView;
    static bool isUpdatePassRequested();
    void updatePass();
    std::shared_ptr<UIScreen> _screen;
    std::shared_ptr<CARenderer> _renderer;
    UIWindowLevel _windowLevel = UIWindowLevelNormal;
    std::shared_ptr<UIViewController> _rootViewController;
};
