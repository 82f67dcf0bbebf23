#pragma once
// For tab roots that draw their own header under the status bar: the navigation bar hidden while the page is
// on top and shown for every page pushed over it. The page is its navigation controller's delegate only while
// it is on top or about to be; pageWillAppear takes the delegate back.

#include <memory>

#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"

namespace SANavigationBarHiding {

// From the page's viewWillAppear (and viewDidLoad): the page becomes the delegate, and the bar goes when the
// page is on top (a transition the page did not see as delegate). Answers the navigation controller, if any.
UINavigationController::Ptr pageWillAppear(UIViewController& page,
                                           const std::shared_ptr<UINavigationControllerDelegate>& delegate,
                                           bool animated);
// From the page's willShowViewController.
void willShow(const UIViewController& page, const UINavigationControllerDelegate& delegate,
              UINavigationController& navigationController, const UIViewController::Ptr& shown, bool animated);

}  // namespace SANavigationBarHiding
