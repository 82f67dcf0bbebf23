#pragma once
// The window's root decisions (UIWindow(Extension)). So far the one the service clients need when the
// session ends. Main thread only.

#include <memory>

#include "UIKit/Forward.h"

namespace UIWindowExtension {

// Makes the login page the root: posts "loginStatusChange", hides the HUDs, sets "SA_AppLoginWithPWD" and
// the message-push tip flag; unless the login page is root already, posts "releasePTZTokenTimer" and puts a
// new SALoginViewController in a new SANavigationController at the root. The session is the caller's.
void logout(const std::shared_ptr<UIWindow>& window);

}  // namespace UIWindowExtension
