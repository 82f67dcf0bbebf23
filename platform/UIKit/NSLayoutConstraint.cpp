/*
 * Builds, checks, activates and describes constraints; solving them is left to the layout engine.
 * constraintWithItem is the gate that both anchors and the visual format pass through, so a
 * constraint made there has a valid pair of attributes. Whether a constraint is active is not
 * stored as a flag but read from the weak pointer to the view it is installed on. Changes to the
 * constant or priority go through markLayout(), which finds the views whose layout pass places the
 * items and marks them.
 */
#include "UIKit/NSLayoutConstraint.h"

#include "Foundation/NSLog.h"
#include "UIKit/NSLayoutEngine.h"
#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIView.h"

namespace {
enum class AxisKind { Horizontal, Vertical, Dimension, None };

// Sorts attributes into the kinds that may be paired. Width and height share one kind, so a height
// can be tied to a width to keep an aspect ratio, whereas left with top, or left with width, fall
// into different kinds.
AxisKind axisKindOf(NSLayoutAttribute attribute) {
    switch (attribute) {
    case NSLayoutAttributeLeft:
    case NSLayoutAttributeRight:
    case NSLayoutAttributeLeading:
    case NSLayoutAttributeTrailing:
    case NSLayoutAttributeCenterX:
    case NSLayoutAttributeLeftMargin:
    case NSLayoutAttributeRightMargin:
    case NSLayoutAttributeLeadingMargin:
    case NSLayoutAttributeTrailingMargin:
    case NSLayoutAttributeCenterXWithinMargins: return AxisKind::Horizontal;
    case NSLayoutAttributeTop:
    case NSLayoutAttributeBottom:
    case NSLayoutAttributeCenterY:
    case NSLayoutAttributeLastBaseline:
    case NSLayoutAttributeFirstBaseline:
    case NSLayoutAttributeTopMargin:
    case NSLayoutAttributeBottomMargin:
    case NSLayoutAttributeCenterYWithinMargins: return AxisKind::Vertical;
    case NSLayoutAttributeWidth:
    case NSLayoutAttributeHeight: return AxisKind::Dimension;
    case NSLayoutAttributeNotAnAttribute: return AxisKind::None;
    }
    // Reached when a number that is no enumerator was cast to the type; it then counts as no
    // attribute.
    return AxisKind::None;
}

const char* nameOf(NSLayoutAttribute attribute) {
    // Indexed by the attribute's value, 0 to 20, so the order must match the enum in
    // NSLayoutAnchor.h.
    static const char* const names[] = {"notAnAttribute", "left", "right", "top", "bottom", "leading", "trailing",
                                        "width", "height", "centerX", "centerY", "lastBaseline", "firstBaseline",
                                        "leftMargin", "rightMargin", "topMargin", "bottomMargin", "leadingMargin",
                                        "trailingMargin", "centerXWithinMargins", "centerYWithinMargins"};
    return attribute >= 0 && attribute <= NSLayoutAttributeCenterYWithinMargins ? names[attribute] : "?";
}

std::string itemName(const std::shared_ptr<NSObject>& item) {
    if (!item) return "nil";
    std::string name = NSStringFromClass(item);
    if (auto view = std::dynamic_pointer_cast<UIView>(item); view && !view->accessibilityIdentifier().empty())
        name += "(" + view->accessibilityIdentifier() + ")";
    if (auto guide = std::dynamic_pointer_cast<UILayoutGuide>(item); guide && !guide->identifier().empty())
        name += "(" + guide->identifier() + ")";
    return name;
}

// Where an activated constraint lives: the items' nearest common ancestor (alive while the items are held).
UIView* installationView(const NSLayoutConstraint::Item& firstItem, const NSLayoutConstraint::Item& secondItem) {
    UIView* first = NSLayoutEngine::viewOfItem(firstItem.get());
    UIView* second = NSLayoutEngine::viewOfItem(secondItem.get());
    if (!first) return nullptr;
    // A constraint without a second item may go on with second null, but a second item that
    // belongs to no view must stop here, or the two cases would look the same to commonAncestor.
    if (secondItem && !second) return nullptr;
    return NSLayoutEngine::commonAncestor(first, second);
}
}  // namespace

NSLayoutConstraint::Ptr NSLayoutConstraint::constraintWithItem(const Item& view1, NSLayoutAttribute attr1,
                                                               NSLayoutRelation relation, const Item& view2,
                                                               NSLayoutAttribute attr2, CGFloat multiplier,
                                                               CGFloat constant) {
    AxisKind k1 = axisKindOf(attr1), k2 = axisKindOf(attr2);
    bool valid = view1 && k1 != AxisKind::None;
    // Without a second attribute only a size makes sense: width with nothing passes, left with
    // nothing fails. With one, the second item must exist and the kinds must match, so left with
    // centerX passes and left with top fails.
    if (valid && k2 == AxisKind::None) valid = k1 == AxisKind::Dimension;  // a constant length
    else if (valid) valid = view2 && k1 == k2;
    if (!valid) {
        NSLogMessage(std::string("NSLayoutConstraint: invalid pairing of ") + nameOf(attr1) + " and " + nameOf(attr2));
        return nullptr;
    }
    auto c = NSNew<NSLayoutConstraint>();
    c->_firstItem = view1;
    c->_firstAttribute = attr1;
    c->_relation = relation;
    // An item passed along with NotAnAttribute is dropped, so it has no say in where the
    // constraint is installed or which views are marked.
    if (k2 != AxisKind::None) c->_secondItem = view2;
    c->_secondAttribute = attr2;
    c->_multiplier = multiplier;
    c->_constant = constant;
    return c;
}

void NSLayoutConstraint::activateConstraints(const std::vector<Ptr>& constraints) {
    for (auto& c : constraints)
        if (c) c->setActive(true);
}

void NSLayoutConstraint::deactivateConstraints(const std::vector<Ptr>& constraints) {
    for (auto& c : constraints)
        if (c) c->setActive(false);
}

void NSLayoutConstraint::markLayout() const {
    // An inactive constraint affects no layout; its new values are simply there when it is
    // activated.
    if (_installedView.expired()) return;
    // The views that place the items; both items of most constraints have the same one, marked once.
    // Raw pointers: the items are held here and marking calls nothing back, and every view's count
    // taken and dropped was most of the cost of activating a page's constraints.
    auto placing = [](const NSObject* item) -> UIView* {
        UIView* view = NSLayoutEngine::viewOfItem(item);
        if (!view) return nullptr;
        // An item that is not its own view is a guide.
        if (!NSLayoutEngine::isRoot(*view) || view != item) return NSLayoutEngine::rootOf(view);
        // A root's frame is not placed by its own pass, so the pass to mark is that of the root
        // above its superview. A root without a superview stands for itself.
        if (auto super = view->superview()) return NSLayoutEngine::rootOf(super.get());
        return view;
    };
    const Item firstHeld = firstItem(), secondHeld = secondItem();
    UIView* first = placing(firstHeld.get());
    if (first) first->setNeedsLayout();
    if (UIView* second = placing(secondHeld.get()); second && second != first) second->setNeedsLayout();
}

void NSLayoutConstraint::setConstant(CGFloat constant) {
    // Setting the same value again costs no layout pass.
    if (constant == _constant) return;
    _constant = constant;
    markLayout();
}

void NSLayoutConstraint::setPriority(UILayoutPriority priority) {
    // Clamped before the comparison, so 1200 on a required constraint becomes 1000 and counts as
    // no change, and 0 becomes 1.
    priority = std::clamp<UILayoutPriority>(priority, 1, UILayoutPriorityRequired);
    if (priority == _priority) return;
    // While active, 750 to 999 is accepted but 750 to 1000 is refused and the old priority stays.
    // To cross the line, deactivate first, set the priority, then activate again.
    if (isActive() && ((priority >= UILayoutPriorityRequired) != (_priority >= UILayoutPriorityRequired))) {
        NSLogMessage("NSLayoutConstraint: an active constraint cannot change between required and optional: " +
                     description());
        return;
    }
    _priority = priority;
    markLayout();
}

// The weak pointer also expires when the view holding the constraint is destroyed, so the
// constraint turns inactive without a call to setActive.
bool NSLayoutConstraint::isActive() const { return !_installedView.expired(); }

void NSLayoutConstraint::setActive(bool active) {
    if (active == isActive()) return;
    if (!active) {
        if (auto view = installedView()) view->removeConstraint(self<NSLayoutConstraint>());
        return;
    }
    // Held until the end, since installationView returns a raw pointer that is good only while the
    // items live.
    const Item first = firstItem(), second = secondItem();
    UIView* view = installationView(first, second);
    if (!view) {
        // Failure is told only by the log line and by isActive() staying false, so both items must
        // be in one view tree before activation.
        NSLogMessage("NSLayoutConstraint: cannot activate " + description() + ": its items have no common ancestor");
        return;
    }
    view->addConstraint(self<NSLayoutConstraint>());
}

std::string NSLayoutConstraint::description() const {
    std::string text = "<NSLayoutConstraint";
    if (!_identifier.empty()) text += " '" + _identifier + "'";
    text += " " + itemName(firstItem()) + "." + nameOf(_firstAttribute);
    text += _relation == NSLayoutRelationEqual ? " == " : _relation == NSLayoutRelationLessThanOrEqual ? " <= " : " >= ";
    if (_secondAttribute != NSLayoutAttributeNotAnAttribute) text += itemName(secondItem()) + "." + nameOf(_secondAttribute);
    else text += "constant";
    return text + ">";
}
