// UIView: constraint-based layout (the engine is NSLayoutEngine).
#include <algorithm>

#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/NSLayoutEngine.h"
#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIView.h"

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool value) {
    if (value == _translatesAutoresizingMask) return;
    // An equal value has already returned, so no layout pass is requested for a call that changes
    // nothing.
    _translatesAutoresizingMask = value;
    if (auto root = NSLayoutEngine::rootFor(self<UIView>())) root->setNeedsLayout();
}

void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    if (!constraint) return;
    // A constraint sits in the list of at most one view, with _installedView as its back link.
    // Adding it twice to the same view does nothing; adding it to another view takes it out of the
    // first.
    if (auto old = constraint->installedView()) {
        if (old.get() == this) return;
        old->removeConstraint(constraint);
    }
    if (_constraints.empty()) _constraints.reserve(8);  // a view that holds one mostly holds several
    _constraints.push_back(constraint);
    constraint->_installedView = self<UIView>();
    constraint->markLayout();
}

void UIView::addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (auto& c : constraints) addConstraint(c);
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    auto it = std::find(_constraints.begin(), _constraints.end(), constraint);
    if (it == _constraints.end()) return;
    // markLayout() runs while _installedView is still set, just as addConstraint() calls it after
    // setting the link. The erase comes last because the argument may refer to the very element
    // being erased.
    constraint->markLayout();
    constraint->_installedView.reset();
    _constraints.erase(it);
}

void UIView::removeConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    // Works on a copy: a caller may pass this view's own _constraints, which removeConstraint()
    // shrinks during the loop.
    for (auto& c : std::vector<std::shared_ptr<NSLayoutConstraint>>(constraints)) removeConstraint(c);
}

UILayoutPriority UIView::contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const {
    // The comparison serves as the index: the vertical axis reads slot 1, any other value slot 0.
    // The setters below use the same rule.
    return _hugging[axis == UILayoutConstraintAxisVertical];
}

void UIView::setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis) {
    _hugging[axis == UILayoutConstraintAxisVertical] = priority;
    invalidateIntrinsicContentSize();
}

UILayoutPriority UIView::contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis axis) const {
    return _compression[axis == UILayoutConstraintAxisVertical];
}

void UIView::setContentCompressionResistancePriority(UILayoutPriority priority, UILayoutConstraintAxis axis) {
    _compression[axis == UILayoutConstraintAxisVertical] = priority;
    invalidateIntrinsicContentSize();
}

void UIView::setNeedsUpdateConstraints() {
    _needsUpdateConstraints = true;
    if (auto root = NSLayoutEngine::rootFor(self<UIView>())) root->setNeedsLayout();
}

void UIView::updateConstraintsIfNeeded() {
    if (!_needsUpdateConstraints) return;
    // Cleared before the call, so an updateConstraints() that asks for another update leaves the
    // flag set for the next round.
    _needsUpdateConstraints = false;
    updateConstraints();
}

CGSize UIView::systemLayoutSizeFittingSize(CGSize targetSize) const {
    return systemLayoutSizeFittingSize(targetSize, UILayoutPriorityFittingSizeLevel, UILayoutPriorityFittingSizeLevel);
}

CGSize UIView::systemLayoutSizeFittingSize(CGSize targetSize, UILayoutPriority horizontalFittingPriority,
                                           UILayoutPriority verticalFittingPriority) const {
    return NSLayoutEngine::fittingSize(*this, targetSize, horizontalFittingPriority, verticalFittingPriority);
}

std::shared_ptr<UILayoutGuide> UIView::safeAreaLayoutGuide() {
    // Built on first use and then shared by later calls. It is kept out of _layoutGuides, and
    // addLayoutGuide() and removeLayoutGuide() leave it alone.
    if (!_safeAreaGuide) {
        _safeAreaGuide = NSNew<UILayoutGuide>();
        _safeAreaGuide->_owningView = self<UIView>();
        _safeAreaGuide->_safeArea = true;
        _safeAreaGuide->_identifier = "UIViewSafeAreaLayoutGuide";
    }
    return _safeAreaGuide;
}

void UIView::addLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide) {
    if (!guide || guide->_safeArea) return;
    // A guide has one owner. Adding it again to the same view removes it first, so it moves to the
    // end of the list instead of appearing twice.
    if (auto owner = guide->owningView()) owner->removeLayoutGuide(guide);
    guide->_owningView = self<UIView>();
    _layoutGuides.push_back(guide);
}

void UIView::removeLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide) {
    auto it = std::find(_layoutGuides.begin(), _layoutGuides.end(), guide);
    if (it == _layoutGuides.end()) return;
    guide->_owningView.reset();
    _layoutGuides.erase(it);
}

// Drops the constraints held by the old ancestors that touch this view's subtree. One held by the
// old superview between this view and a sibling goes; one held by this view between two of its
// subviews stays, because the walk starts above it.
void UIView::removeConstraintsCrossingFrom(const Ptr& oldSuperview) {
    auto self = this->self<UIView>();
    auto inside = [&](const std::shared_ptr<NSObject>& item) {
        auto view = NSLayoutEngine::viewOfItem(item);
        return view && view->isDescendantOfView(self);
    };
    // Climbs to the top of the old hierarchy, since any ancestor may hold such a constraint. Each
    // list is copied because removeConstraint() erases from the original.
    for (auto view = oldSuperview; view; view = view->superview())
        for (auto& c : std::vector<std::shared_ptr<NSLayoutConstraint>>(view->_constraints))
            if (inside(c->firstItem()) || inside(c->secondItem())) view->removeConstraint(c);
}
