#pragma once
// The navigation bar's item spacing fix: the first leading bar item sits sx_defaultFixSpace points from
// the edge instead of the platform's margin (UINavigationConfig).
//
// install() (once, from NimbravaRunLoadHooks), on system version 11 and later: every bar asks, in each
// layout, the leading margin of its items; while the fix is on and the active controller is one of the
// application's pages (SABaseViewController), the bar's leading constraint takes the fix value, so the
// items start at sx_systemSpace + fix value; otherwise the bar keeps its own margin. Systems before 11
// put a negative fixed space in front of the items through the sx_ setters below instead; this platform
// has no point to install them into item setters, so there they are called directly. Main thread only.

#include <vector>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIViewController.h"

namespace SXFixSpace {

void install();

// A new fixed-space item of the width.
UIBarButtonItem::Ptr fixedSpaceWithWidth(CGFloat width);

// The item setters of systems before 11: with the fix on, a single item goes through the array setter;
// an array whose first item is not already a space of the fix value's width gets one at index 0. With
// the fix off, a nil item or an empty array the platform's setter gets what was given.
void sx_setLeftBarButtonItem(const UINavigationItem::Ptr& navigationItem, const UIBarButtonItem::Ptr& leftBarButtonItem,
                             bool animated = false);
void sx_setLeftBarButtonItems(const UINavigationItem::Ptr& navigationItem,
                              const std::vector<UIBarButtonItem::Ptr>& leftBarButtonItems, bool animated = false);
void sx_setRightBarButtonItem(const UINavigationItem::Ptr& navigationItem,
                              const UIBarButtonItem::Ptr& rightBarButtonItem, bool animated = false);
void sx_setRightBarButtonItems(const UINavigationItem::Ptr& navigationItem,
                               const std::vector<UIBarButtonItem::Ptr>& rightBarButtonItems, bool animated = false);

// The active controller: from the root of the application delegate's window (or, when that window's
// level is not the normal one, of the first normal-level window), a navigation controller leads to its
// visible controller, a tab bar controller to its selected one, any other controller to the one it
// presents, until none applies; the last controller reached. nil without a window or root.
UIViewController::Ptr currentActiveController();
// The leading margin the bar's items get with the fix in force; nullopt when the fix does not act.
std::optional<CGFloat> sx_adjustLeadingBarConstraints();

}  // namespace SXFixSpace
