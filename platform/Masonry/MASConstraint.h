#pragma once
// One statement of the builder: one or more attributes of a view (make.left().top(), make.edges())
// related to a view, an attribute of one, a guide or a value, with offset, insets, multiplier and
// priority. Each attribute becomes one NSLayoutConstraint when installed.
//
// A value relates the attribute to the superview's same attribute (make.left().equalTo(10) is 10 from
// the superview's left), except for width and height, where it is the length. Changing offset, insets
// or the priority of an installed statement changes its layout constraints (and the layout).
//
// Keep a statement to change it later: std::shared_ptr<MASConstraint> top = make.top().equalTo(v);
// Main thread only.

#include <memory>
#include <vector>

#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIGeometry.h"

#include "UIKit/Forward.h"

// An attribute of a view or guide: mas_left(view), mas_safeAreaLayoutGuideTop(view).
struct MASViewAttribute {
    std::weak_ptr<NSObject> item;
    NSLayoutAttribute attribute = NSLayoutAttributeNotAnAttribute;
};

class MASConstraint : public NSObject {
public:
    using Ptr = std::shared_ptr<MASConstraint>;

    // Adds attributes to the statement (before its relation).
    MASConstraint& left() { return attribute(NSLayoutAttributeLeft); }
    MASConstraint& right() { return attribute(NSLayoutAttributeRight); }
    MASConstraint& top() { return attribute(NSLayoutAttributeTop); }
    MASConstraint& bottom() { return attribute(NSLayoutAttributeBottom); }
    MASConstraint& leading() { return attribute(NSLayoutAttributeLeading); }
    MASConstraint& trailing() { return attribute(NSLayoutAttributeTrailing); }
    MASConstraint& width() { return attribute(NSLayoutAttributeWidth); }
    MASConstraint& height() { return attribute(NSLayoutAttributeHeight); }
    MASConstraint& centerX() { return attribute(NSLayoutAttributeCenterX); }
    MASConstraint& centerY() { return attribute(NSLayoutAttributeCenterY); }
    MASConstraint& baseline() { return attribute(NSLayoutAttributeLastBaseline); }
    MASConstraint& with() { return *this; }
    MASConstraint& attribute(NSLayoutAttribute attribute);

    MASConstraint& equalTo(const std::shared_ptr<UIView>& view) { return relateTo(NSLayoutRelationEqual, view); }
    MASConstraint& equalTo(const std::shared_ptr<UILayoutGuide>& guide);
    MASConstraint& equalTo(const MASViewAttribute& attribute) { return relateTo(NSLayoutRelationEqual, attribute); }
    MASConstraint& equalTo(CGFloat value) { return relateTo(NSLayoutRelationEqual, value); }
    MASConstraint& equalTo(CGSize size) { return relateTo(NSLayoutRelationEqual, size); }
    MASConstraint& equalTo(CGPoint point) { return relateTo(NSLayoutRelationEqual, point); }
    MASConstraint& equalTo(UIEdgeInsets insets) { return relateTo(NSLayoutRelationEqual, insets); }
    MASConstraint& greaterThanOrEqualTo(const std::shared_ptr<UIView>& view) {
        return relateTo(NSLayoutRelationGreaterThanOrEqual, view);
    }
    MASConstraint& greaterThanOrEqualTo(const MASViewAttribute& attribute) {
        return relateTo(NSLayoutRelationGreaterThanOrEqual, attribute);
    }
    MASConstraint& greaterThanOrEqualTo(CGFloat value) { return relateTo(NSLayoutRelationGreaterThanOrEqual, value); }
    MASConstraint& lessThanOrEqualTo(const std::shared_ptr<UIView>& view) {
        return relateTo(NSLayoutRelationLessThanOrEqual, view);
    }
    MASConstraint& lessThanOrEqualTo(const MASViewAttribute& attribute) {
        return relateTo(NSLayoutRelationLessThanOrEqual, attribute);
    }
    MASConstraint& lessThanOrEqualTo(CGFloat value) { return relateTo(NSLayoutRelationLessThanOrEqual, value); }

    // The same constant on every attribute.
    MASConstraint& offset(CGFloat offset);
    // Inward from the edges: added on left/leading/top, taken on right/trailing/bottom; lengths untouched.
    MASConstraint& inset(CGFloat inset) { return insets({inset, inset, inset, inset}); }
    MASConstraint& insets(UIEdgeInsets insets);
    MASConstraint& sizeOffset(CGSize offset);
    MASConstraint& centerOffset(CGPoint offset);
    MASConstraint& multipliedBy(CGFloat multiplier);
    MASConstraint& dividedBy(CGFloat divider) { return multipliedBy(divider == 0 ? 1 : 1 / divider); }
    MASConstraint& priority(UILayoutPriority priority);
    MASConstraint& priorityLow() { return priority(UILayoutPriorityDefaultLow); }
    MASConstraint& priorityMedium() { return priority(500); }
    MASConstraint& priorityHigh() { return priority(UILayoutPriorityDefaultHigh); }
    MASConstraint& key(const std::string& identifier);

    // For keeping the statement: std::shared_ptr<MASConstraint> c = make.top().equalTo(v);
    operator Ptr() { return self<MASConstraint>(); }

    void install();
    void uninstall();
    void activate() { install(); }
    void deactivate() { uninstall(); }
    // The layout constraints made by install (empty before).
    std::vector<NSLayoutConstraint::Ptr> layoutConstraints() const;

    // Made by MASConstraintMaker.
    void initWithView(const std::shared_ptr<UIView>& view, NSLayoutAttribute attribute);
    std::shared_ptr<UIView> view() const { return _view.lock(); }
    // The statements installed for a view (kept by the view).
    static std::vector<Ptr>& installedOn(UIView& view);

private:
    friend class MASConstraintMaker;
    struct Part {
        NSLayoutAttribute attribute;
        std::weak_ptr<NSObject> secondItem;
        NSLayoutAttribute secondAttribute = NSLayoutAttributeNotAnAttribute;
        bool hasSecond = false;
        CGFloat constant = 0;
        NSLayoutConstraint::Ptr made;
        bool toSuperview = false;  // a value: relative to the view's superview at install time
    };
    MASConstraint& relateTo(NSLayoutRelation relation, const std::shared_ptr<UIView>& view);
    MASConstraint& relateTo(NSLayoutRelation relation, const MASViewAttribute& attribute);
    MASConstraint& relateTo(NSLayoutRelation relation, CGFloat value);
    MASConstraint& relateTo(NSLayoutRelation relation, CGSize size);
    MASConstraint& relateTo(NSLayoutRelation relation, CGPoint point);
    MASConstraint& relateTo(NSLayoutRelation relation, UIEdgeInsets insets);
    void relateToItem(NSLayoutRelation relation, const std::shared_ptr<NSObject>& item,
                      NSLayoutAttribute attributeOrNone);
    void setConstant(Part& part, CGFloat constant);
    NSLayoutConstraint::Ptr makeLayoutConstraint(const Part& part) const;
    static bool similar(const NSLayoutConstraint& a, const NSLayoutConstraint& b);

    std::weak_ptr<UIView> _view;
    std::vector<Part> _parts;
    NSLayoutRelation _relation = NSLayoutRelationEqual;
    CGFloat _multiplier = 1;
    UILayoutPriority _priority = UILayoutPriorityRequired;
    std::string _key;
    bool _updateExisting = false;
    bool _hasRelation = false;
};
