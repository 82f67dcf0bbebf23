#pragma once
// The layout engine (internal): turns the constraints of a subtree into a solver's system, solves it
// and places the views. Each root keeps its engine, and the engine its system, between passes: a pass
// turns what changed into edits of the tableau, and one with nothing changed solves nothing.

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/NSLayoutAnchor.h"

#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

class NSLayoutEngine {
public:
    NSLayoutEngine();
    ~NSLayoutEngine();

    // Whether the view's frame is its own (it translates its autoresizing mask or has no superview):
    // such a view solves the constraints of its subtree.
    static bool isRoot(const UIView& view);
    // The view that solves constraints placing view: the nearest root at or above it.
    static std::shared_ptr<UIView> rootFor(const std::shared_ptr<UIView>& view);
    // The view an item stands in: the view, or a guide's owning view.
    static std::shared_ptr<UIView> viewOfItem(const std::shared_ptr<NSObject>& item);
    // The same without taking counts, for an item the caller holds.
    static UIView* viewOfItem(const NSObject* item);
    // rootFor without taking counts.
    static UIView* rootOf(UIView* view);
    // The nearest common ancestor (or self) of two views; nil when in different trees.
    static std::shared_ptr<UIView> commonAncestor(const std::shared_ptr<UIView>& a, const std::shared_ptr<UIView>& b);
    static UIView* commonAncestor(UIView* a, UIView* b);

    // Runs updateConstraints where asked, solves and sets frames under root.
    static void layoutSubtree(UIView& root);
    static CGSize fittingSize(const UIView& view, CGSize target, UILayoutPriority horizontal,
                              UILayoutPriority vertical);

    static void setGuideFrame(UILayoutGuide& guide, CGRect frame);
    // True the first time a constraint is found in conflict (it is reported once).
    static bool firstConflictOf(NSLayoutConstraint& constraint);
    // How many systems layout passes have built from nothing (the rest were brought up to date).
    static size_t systemsBuilt();

private:
    class System;
    std::unique_ptr<System> _system;  // the root's, kept between passes
    bool _inPass = false;
};
