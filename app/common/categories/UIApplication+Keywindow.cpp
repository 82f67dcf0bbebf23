/*
 * Both ways in, the process-wide hook and the direct call, end in fallBack, which prefers the
 * system's key window.
 */
#include "common/categories/UIApplication+Keywindow.h"

#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

namespace {

std::shared_ptr<UIWindow> fallBack(const UIApplication& application, std::shared_ptr<UIWindow> systemKeyWindow) {
    if (systemKeyWindow) return systemKeyWindow;
    auto delegate = application.delegate();
    return delegate ? delegate->window() : nullptr;
}

}  // namespace

namespace Keywindow {

void install() {
    // Works from the window it is handed; reading keyWindow in here would enter the hook again.
    UIApplication::setKeyWindowHook([](std::shared_ptr<UIWindow> systemKeyWindow) {
        return fallBack(*UIApplication::sharedApplication(), std::move(systemKeyWindow));
    });
}

std::shared_ptr<UIWindow> tvm_keyWindow(const UIApplication& application) {
    return fallBack(application, application.keyWindow());
}

}  // namespace Keywindow
