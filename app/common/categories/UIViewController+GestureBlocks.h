#pragma once
// Three gesture blocks kept on a view controller (associated values, absent until set). Stored only:
// nothing calls them.

#include <functional>

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIViewController.h"

namespace GestureBlocks {

using GestureBlock = std::function<void(UIGestureRecognizer& recognizer)>;

GestureBlock gestureBeganBlock(const UIViewController::Ptr& controller);
void setGestureBeganBlock(const UIViewController::Ptr& controller, GestureBlock block);
GestureBlock gestureChangedBlock(const UIViewController::Ptr& controller);
void setGestureChangedBlock(const UIViewController::Ptr& controller, GestureBlock block);
GestureBlock gestureEndedBlock(const UIViewController::Ptr& controller);
void setGestureEndedBlock(const UIViewController::Ptr& controller, GestureBlock block);

}  // namespace GestureBlocks
