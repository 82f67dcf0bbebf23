#pragma once
// The window's root decisions (UIWindow(Extension)). The window has one root at a time and it changes only
// through these and SASwitchAccountTypeManager::changeRootViewController. Main thread only, except that the
// tracking-permission answer may arrive elsewhere and is carried to the main queue.

#include <memory>

#include "UIKit/Forward.h"

namespace UIWindowExtension {

// The normal root: the new-feature pages on the first run ("SA_AppIsInstalled" then set), else the login
// page without a stored session, else the tab bar (the stored session loaded first when it is not in
// memory).
void switchRootViewController(const std::shared_ptr<UIWindow>& window);
// The root of a launch with splash advertising: the new-feature pages on the first run (and the
// advertising networks started), else the splash page after the networks were started.
void switchADRootViewController(const std::shared_ptr<UIWindow>& window);
// Makes the login page the root: posts "loginStatusChange", hides the HUDs, sets "SA_AppLoginWithPWD" and
// the message-push tip flag; unless the login page is root already, posts "releasePTZTokenTimer" and puts a
// new SALoginViewController in a new SANavigationController at the root. The session is the caller's.
void logout(const std::shared_ptr<UIWindow>& window);
// Systems 14 and later ask for the tracking permission first; the networks start whatever the answer.
void initializeAd(const std::shared_ptr<UIWindow>& window);
// The three advertising networks started directly get their app ids (settings).
void initADSDK(const std::shared_ptr<UIWindow>& window);
// Loads the stored session when one exists and is not in memory yet (the root choice does, before its root).
void loadStoredSessionIfNeeded();
// Presents the biometric login page full screen over the key window's root.
void gotoTouchIDLoginVC(const std::shared_ptr<UIWindow>& window);

}  // namespace UIWindowExtension
