#pragma once
// The window's root decisions (UIWindow(Extension)): the login page when the session ends, and the root
// chosen after a sign-in or a sign-out. Main thread only.

#include <memory>

#include "UIKit/Forward.h"

namespace UIWindowExtension {

// Makes the login page the root: posts "loginStatusChange", hides the HUDs, sets "SA_AppLoginWithPWD" and
// the message-push tip flag; unless the login page is root already, posts "releasePTZTokenTimer" and puts a
// new SALoginViewController in a new SANavigationController at the root. The session is the caller's.
void logout(const std::shared_ptr<UIWindow>& window);

// Without a stored session the login page (logout); with one, the stored session is loaded when its token
// is not, and a new tab bar becomes the root.
void switchRootViewController(const std::shared_ptr<UIWindow>& window);

}  // namespace UIWindowExtension
