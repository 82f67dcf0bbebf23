#pragma once
// A flag kept on a view controller (an associated value, NO until set). Stored only: nothing reads it
// to hide a bar.

#include "UIKit/UIViewController.h"

namespace NavigationBarHidden {

bool hidesNavigationBarWhenPushed(const UIViewController::Ptr& controller);
void setHidesNavigationBarWhenPushed(const UIViewController::Ptr& controller, bool hides);

}  // namespace NavigationBarHidden
