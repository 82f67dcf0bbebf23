#pragma once
// The rotation answers of every controller class that keeps the platform's (UIViewController(Landscape)):
// containers answer for what they show, other controllers rotate to all but upside down only when they are
// the system's full-screen video players or ask for it (bl_shouldAutoLandscape), else portrait. Installed
// once by the load hooks; classes with their own answers (every SABaseViewController) keep them.

#include "UIKit/UIViewController.h"

namespace Landscape {

void install();

bool bl_shouldAutorotate(const UIViewController& controller);
UIInterfaceOrientationMask bl_supportedInterfaceOrientations(const UIViewController& controller);
// NO when never set.
bool bl_shouldAutoLandscape(const UIViewController& controller);
void setBl_shouldAutoLandscape(UIViewController& controller, bool value);
// Whether the controller is one of the system's full-screen video players of the running system version.
bool checkSelfNeedLandscape(const UIViewController& controller);

}  // namespace Landscape
