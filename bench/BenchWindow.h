#pragma once
// The application's main window for a benchmark's pages: a window of the screen's bounds, key and shown, that the
// application's delegate names (where HUDs and pop-ups place themselves) while the object lives.

#include <memory>

#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

namespace BenchSupport {

class MainWindow : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return shown; }
    std::shared_ptr<UIWindow> shown;
};

class ShownMainWindow {
public:
    ShownMainWindow() {
        _delegate->shown = UIWindow::windowWithScreenBounds();
        _delegate->shown->makeKeyAndVisible();
        UIApplication::sharedApplication()->setDelegate(_delegate);
    }
    ~ShownMainWindow() {
        _delegate->shown->setHidden(true);
        UIApplication::sharedApplication()->setDelegate(nullptr);
    }
    ShownMainWindow(const ShownMainWindow&) = delete;
    ShownMainWindow& operator=(const ShownMainWindow&) = delete;

    const UIWindow::Ptr& window() const { return _delegate->shown; }

private:
    std::shared_ptr<MainWindow> _delegate = std::make_shared<MainWindow>();
};

}  // namespace BenchSupport
