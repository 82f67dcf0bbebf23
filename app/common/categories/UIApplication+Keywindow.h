#pragma once
// The application's key window falls back to its delegate's main window, so code that reads the key
// window while none is key (at launch, or while a system sheet holds the key status) still gets the
// main window. Installed for the whole process at start-up.

#include <memory>

#include "UIKit/Forward.h"

namespace Keywindow {

// Makes every read of UIApplication::keyWindow go through tvm_keyWindow.
void install();
// The system's key window, else the delegate's window (nil when there is neither).
std::shared_ptr<UIWindow> tvm_keyWindow(const UIApplication& application);

}  // namespace Keywindow
