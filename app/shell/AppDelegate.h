#pragma once
// The application's delegate: it makes the main window at launch and answers which orientations the
// window may take. Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIApplication.h"
#include "UIKit/UIResponder.h"

#include "UIKit/Forward.h"

class AppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    // The main window, made at launch before the first root is chosen.
    std::shared_ptr<UIWindow> window() const override { return _window; }
    void setWindow(std::shared_ptr<UIWindow> window) { _window = std::move(window); }
    // The orientation the video pages hold on system version 16 and later: 0 none, 1 landscape left,
    // 2 landscape right, 3 portrait (the live page only).
    NSInteger lockType() const { return _lockType; }
    void setLockType(NSInteger lockType) { _lockType = lockType; }
    // Lets the pages outside the rotating groups take landscape right instead of portrait.
    bool allowRotation() const { return _allowRotation; }
    void setAllowRotation(bool allowRotation) { _allowRotation = allowRotation; }

    bool didFinishLaunchingWithOptions(UIApplication& application, const NSDictionary& launchOptions) override;
    // Decided by the visible page (SAVideoTool::getCurrentViewController) and lockType.
    UIInterfaceOrientationMask supportedInterfaceOrientationsForWindow(UIApplication& application,
                                                                        const std::shared_ptr<UIWindow>& window) override;
    // Asks the device service to stop push messages to this phone (the session is ending); the reply and a
    // failure are ignored.
    void stopPush();
    // With a session, uploads the push token with the user information unless this token was uploaded for
    // the current session already; the upload counts as done only when the service accepted it.
    void uploadDeviceToken(const std::string& pushToken);
    // The mask of the current status-bar orientation, so that an alert keeps the orientation it came in.
    UIInterfaceOrientationMask getCurrentScreen() const;

private:
    std::shared_ptr<UIWindow> _window;
    NSInteger _lockType = 0;
    bool _allowRotation = false;
};
