/*
 * Defines the attribute, relation and priority values that the constraint code is built on, and
 * the small copyable type that makes constraints from them. An anchor does not keep its item
 * alive: it locks the item when a constraint is made, and a null result means the constraint could
 * not be built. The return types are spelled out as shared_ptr because NSLayoutConstraint.h
 * includes this header, so the class and its Ptr alias are not complete here.
 */
#pragma once
// Layout anchors: an item (a view or a layout guide) and one of its attributes, the shorter way of
// making constraints (view->leadingAnchor().constraintEqualToAnchor(other->leadingAnchor(), 8)).
// The anchor holds its item weakly. Anchors of different axes do not mix: such a call logs and
// answers nil, as does an anchor whose item is gone.

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

// The platform's values.
enum NSLayoutAttribute : NSInteger {
    // The numbers matter beyond this enum: nameOf() in NSLayoutConstraint.cpp indexes its table by
    // them, and the NSLayoutFormatAlignAll options are 1 shifted left by them, so Top = 3 gives
    // the bit 8. A new or moved value must be followed in both.
    NSLayoutAttributeLeft = 1,
    NSLayoutAttributeRight,
    NSLayoutAttributeTop,
    NSLayoutAttributeBottom,
    NSLayoutAttributeLeading,
    NSLayoutAttributeTrailing,
    NSLayoutAttributeWidth,
    NSLayoutAttributeHeight,
    NSLayoutAttributeCenterX,
    NSLayoutAttributeCenterY,
    NSLayoutAttributeLastBaseline,
    NSLayoutAttributeFirstBaseline,
    NSLayoutAttributeLeftMargin,
    NSLayoutAttributeRightMargin,
    NSLayoutAttributeTopMargin,
    NSLayoutAttributeBottomMargin,
    NSLayoutAttributeLeadingMargin,
    NSLayoutAttributeTrailingMargin,
    NSLayoutAttributeCenterXWithinMargins,
    NSLayoutAttributeCenterYWithinMargins,
    // Stands for "no second attribute". constraintWithItem accepts it as the second attribute of a
    // width or height, and rejects it as the first.
    NSLayoutAttributeNotAnAttribute = 0,
    // Shares the value of LastBaseline, so a switch over attributes must not list both.
    NSLayoutAttributeBaseline = NSLayoutAttributeLastBaseline,
};

enum NSLayoutRelation : NSInteger {
    NSLayoutRelationLessThanOrEqual = -1,
    NSLayoutRelationEqual = 0,
    NSLayoutRelationGreaterThanOrEqual = 1,
};

enum UILayoutConstraintAxis : NSInteger {
    UILayoutConstraintAxisHorizontal = 0,
    UILayoutConstraintAxisVertical = 1,
};

using UILayoutPriority = float;
// Also the upper bound in setPriority and the line between required and optional: 999 is already
// optional.
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
inline constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
inline constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;
inline constexpr UILayoutPriority UILayoutPriorityFittingSizeLevel = 50;

class NSLayoutAnchor {
public:
    NSLayoutAnchor() = default;
    NSLayoutAnchor(std::weak_ptr<NSObject> item, NSLayoutAttribute attribute)
        : _item(std::move(item)), _attribute(attribute) {}

    // Null once the item is gone. Otherwise the caller shares ownership for as long as it keeps
    // the result.
    std::shared_ptr<NSObject> item() const { return _item.lock(); }
    NSLayoutAttribute attribute() const { return _attribute; }

    // New constraints, not yet active (set active, or activateConstraints).
    std::shared_ptr<NSLayoutConstraint> constraintEqualToAnchor(const NSLayoutAnchor& anchor, CGFloat constant = 0) const;
    std::shared_ptr<NSLayoutConstraint> constraintGreaterThanOrEqualToAnchor(const NSLayoutAnchor& anchor,
                                                                             CGFloat constant = 0) const;
    std::shared_ptr<NSLayoutConstraint> constraintLessThanOrEqualToAnchor(const NSLayoutAnchor& anchor,
                                                                          CGFloat constant = 0) const;
    // Dimension anchors (width, height) only.
    std::shared_ptr<NSLayoutConstraint> constraintEqualToConstant(CGFloat constant) const;
    std::shared_ptr<NSLayoutConstraint> constraintGreaterThanOrEqualToConstant(CGFloat constant) const;
    std::shared_ptr<NSLayoutConstraint> constraintLessThanOrEqualToConstant(CGFloat constant) const;
    // The argument count picks the overload: with two arguments the number is the constant, so
    // (anchor, 2) means 2 points more, while (anchor, 2, 0) means twice the size.
    std::shared_ptr<NSLayoutConstraint> constraintEqualToAnchor(const NSLayoutAnchor& anchor, CGFloat multiplier,
                                                                CGFloat constant) const;
    std::shared_ptr<NSLayoutConstraint> constraintGreaterThanOrEqualToAnchor(const NSLayoutAnchor& anchor,
                                                                             CGFloat multiplier, CGFloat constant) const;
    std::shared_ptr<NSLayoutConstraint> constraintLessThanOrEqualToAnchor(const NSLayoutAnchor& anchor,
                                                                          CGFloat multiplier, CGFloat constant) const;

private:
    // The other anchor is a pointer so that null can mean a comparison with the constant alone.
    std::shared_ptr<NSLayoutConstraint> make(NSLayoutRelation relation, const NSLayoutAnchor* anchor,
                                             CGFloat multiplier, CGFloat constant) const;
    std::weak_ptr<NSObject> _item;
    // A default-made anchor has this attribute and an empty item, so make() gives null for it.
    NSLayoutAttribute _attribute = NSLayoutAttributeNotAnAttribute;
};
