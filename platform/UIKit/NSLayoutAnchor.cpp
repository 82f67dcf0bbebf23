/*
 * Turns calls on an anchor into constraints. The nine public methods differ in the relation, the
 * other anchor and the multiplier they pass, and all of them go through make(), which locks the
 * weak items and hands the values to NSLayoutConstraint::constraintWithItem. That function decides
 * whether the two attributes fit together, so no axis is checked here. The result is null or a
 * constraint that still has to be activated.
 */
#include "UIKit/NSLayoutAnchor.h"

#include "UIKit/NSLayoutConstraint.h"

NSLayoutConstraint::Ptr NSLayoutAnchor::make(NSLayoutRelation relation, const NSLayoutAnchor* anchor,
                                             CGFloat multiplier, CGFloat constant) const {
    // Keeps the item alive for the whole call, so it cannot go away between the check and the
    // building of the constraint.
    auto first = item();
    if (!first) return nullptr;
    // No other anchor means a constant length. constraintWithItem takes this pairing only for a
    // width or height, so a leading anchor with constant 40 ends in null.
    if (!anchor)
        return NSLayoutConstraint::constraintWithItem(first, _attribute, relation, nullptr,
                                                      NSLayoutAttributeNotAnAttribute, 1, constant);
    auto second = anchor->item();
    if (!second) return nullptr;
    return NSLayoutConstraint::constraintWithItem(first, _attribute, relation, second, anchor->attribute(), multiplier,
                                                  constant);
}

NSLayoutConstraint::Ptr NSLayoutAnchor::constraintEqualToAnchor(const NSLayoutAnchor& anchor, CGFloat constant) const {
    return make(NSLayoutRelationEqual, &anchor, 1, constant);
}
NSLayoutConstraint::Ptr NSLayoutAnchor::constraintGreaterThanOrEqualToAnchor(const NSLayoutAnchor& anchor,
                                                                            CGFloat constant) const {
    return make(NSLayoutRelationGreaterThanOrEqual, &anchor, 1, constant);
}
NSLayoutConstraint::Ptr NSLayoutAnchor::constraintLessThanOrEqualToAnchor(const NSLayoutAnchor& anchor,
                                                                         CGFloat constant) const {
    return make(NSLayoutRelationLessThanOrEqual, &anchor, 1, constant);
}
NSLayoutConstraint::Ptr NSLayoutAnchor::constraintEqualToConstant(CGFloat constant) const {
    return make(NSLayoutRelationEqual, nullptr, 1, constant);
}
NSLayoutConstraint::Ptr NSLayoutAnchor::constraintGreaterThanOrEqualToConstant(CGFloat constant) const {
    return make(NSLayoutRelationGreaterThanOrEqual, nullptr, 1, constant);
}
NSLayoutConstraint::Ptr NSLayoutAnchor::constraintLessThanOrEqualToConstant(CGFloat constant) const {
    return make(NSLayoutRelationLessThanOrEqual, nullptr, 1, constant);
}
// The other anchor's value is scaled before the constant is added: multiplier 0.5 and constant 10
// against a width of 200 ask for 110.
NSLayoutConstraint::Ptr NSLayoutAnchor::constraintEqualToAnchor(const NSLayoutAnchor& anchor, CGFloat multiplier,
                                                                CGFloat constant) const {
    return make(NSLayoutRelationEqual, &anchor, multiplier, constant);
}
NSLayoutConstraint::Ptr NSLayoutAnchor::constraintGreaterThanOrEqualToAnchor(const NSLayoutAnchor& anchor,
                                                                            CGFloat multiplier, CGFloat constant) const {
    return make(NSLayoutRelationGreaterThanOrEqual, &anchor, multiplier, constant);
}
NSLayoutConstraint::Ptr NSLayoutAnchor::constraintLessThanOrEqualToAnchor(const NSLayoutAnchor& anchor,
                                                                         CGFloat multiplier, CGFloat constant) const {
    return make(NSLayoutRelationLessThanOrEqual, &anchor, multiplier, constant);
}
