/*
 * Stores one bool per view controller as an associated value; getter and setter share a single
 * key.
 */
#include "common/categories/UIViewController+NavigationBarHidden.h"

namespace NavigationBarHidden {

namespace {
const std::string kKey = "NavigationBarHidden.hidesNavigationBarWhenPushed";
}  // namespace

bool hidesNavigationBarWhenPushed(const UIViewController::Ptr& controller) {
    const bool* value = controller ? controller->associatedValueAs<bool>(kKey) : nullptr;
    // A nil controller, a value never set and a stored false all read as false.
    return value && *value;
}

void setHidesNavigationBarWhenPushed(const UIViewController::Ptr& controller, bool hides) {
    if (controller) controller->setAssociatedValue(kKey, hides);
}

}  // namespace NavigationBarHidden
