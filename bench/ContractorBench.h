#pragma once
// What the installer's benchmarks share: the application's main window (375 x 667 points at scale 2) with a
// navigation controller on a plain root page, made once for the process, onto which the pages are pushed.

#include "BenchWindow.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace ContractorBench {

struct Screen {
    BenchSupport::ShownMainWindow main;
    UINavigationController::Ptr navigation;

    Screen() {
        navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(NSNew<UIViewController>());
        navigation->navigationBar()->setTranslucent(false);
        main.window()->setRootViewController(navigation);
        main.window()->layoutIfNeeded();
        main.window()->render();
    }
    const UIWindow::Ptr& window() const { return main.window(); }
};

inline Screen& screen() {
    static Screen made;
    return made;
}

}  // namespace ContractorBench
