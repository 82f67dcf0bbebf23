#pragma once
// A window: the root view of a tree on a screen. Windows are made hidden; makeKeyAndVisible shows one
// and makes it the key window (the one that takes the keyboard and events not aimed at a point). The
// application lists every living window (it does not keep them alive: whoever made a window holds it).
//
// Rendering: render... lays the tree out (the update pass), draws what needs drawing and composes the
// layers, here into a bitmap or a PNG file (the desktop host composes onto its own window).
//
// The update pass: setNeedsLayout / setNeedsDisplay anywhere in a visible tree ask for one pass, run on
// the main queue after the current run-loop turn; it updates safe areas and lays out every window.
// Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIView.h"

class NSObject;
class UIScreen;
class UIImage;

using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
public:
    using Ptr = std::shared_ptr<UIWindow>;

    // Registers the window with the application; the window starts hidden.
    void initWithFrame(CGRect frame) override;
    // A window covering the main screen.
    static Ptr windowWithScreenBounds();
    ~UIWindow() override;

    std::shared_ptr<UIScreen> screen() const;
    void setScreen(std::shared_ptr<UIScreen> screen) { _screen = std::move(screen); }
    UIWindowLevel windowLevel() const { return _windowLevel; }
    void setWindowLevel(UIWindowLevel level) { _windowLevel = level; }

    // The controller whose view fills the window. Held as an object until view controllers exist;
    // the controllers' layer changes this to its controller type and adds the controller's view.
    const std::shared_ptr<NSObject>& rootViewController() const { return _rootViewController; }
    void setRootViewController(std::shared_ptr<NSObject> controller) { _rootViewController = std::move(controller); }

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

    // Rendering. Scale 0 = the screen's scale. The bitmap is the window's bounds at that scale.
    std::shared_ptr<CGContext> snapshotBitmap(CGFloat scale = 0);
    // Writes the window's picture as a PNG file; false (with nothing written) on failure.
    bool renderToPNG(const std::string& path, CGFloat scale = 0);
    // Lays out, displays and draws the window's tree at the context's current transform (window
    // coordinates in points).
    void renderInContext(CGContextRef context);

    // The update pass: safe areas and layout of every window, now. setNeedsUpdatePass asks for one on
    // the main queue (at most one waits at a time).
    static void updateAllWindows();
    static void setNeedsUpdatePass();
    // Draws a layer and its sublayers in the layer's own bounds coordinates (not its superlayer's).
    static void renderLayerTree(CALayer& layer, CGContextRef context);

private:
    void updatePass();
    std::shared_ptr<UIScreen> _screen;
    UIWindowLevel _windowLevel = UIWindowLevelNormal;
    std::shared_ptr<NSObject> _rootViewController;
};
