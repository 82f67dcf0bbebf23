/*
 * Turns a lock request into a number for the application delegate, then makes the visible page's
 * navigation controller ask again for its orientations.
 */
#include "common/categories/NSObject+Property.h"

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "common/tools/SAVideoTool.h"
#include "live/SARTVideoPreviewViewController.h"
#include "shell/AppDelegate.h"

namespace Property {

void setDelegateLockScreenTurn(const NSObject&, bool flag) {
    if (!NSProcessInfo::systemVersionAtLeast("16.0")) return;
    auto application = UIApplication::sharedApplication();
    auto page = SAVideoTool::getCurrentViewController();
    // 0 is the value that lifts the lock; a true flag skips the switch and passes it on.
    NSInteger lock = 0;
    if (!flag) {
        switch (application->statusBarOrientation()) {
            case UIInterfaceOrientationLandscapeLeft: lock = 1; break;
            case UIInterfaceOrientationLandscapeRight: lock = 2; break;
            // Neither landscape side is up: the preview page gets 3, other pages or no page get 2,
            // as for landscape right.
            default: lock = page && page->isKindOfClass<SARTVideoPreviewViewController>() ? 3 : 2; break;
        }
    }
    // Stored before the update below, so that the update finds the new lock.
    if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(application->delegate())) delegate->setLockType(lock);
    if (page)
        if (auto navigation = page->navigationController()) navigation->setNeedsUpdateOfSupportedInterfaceOrientations();
}

}  // namespace Property
