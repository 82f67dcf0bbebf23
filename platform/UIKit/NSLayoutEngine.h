#pragma once
// The layout engine (internal): turns the constraints of a subtree into a solver's system, solves it
// and places the views. Each root keeps its engine, and the engine its system, between passes: a pass
// turns what changed into edits of the tableau, and one with nothing changed solves nothing.
//
// A view that translates its autoresizing mask (or has no superview) is a root; in its layout pass, before
// layoutSubviews, it solves the constraints that involve the views it places (the constrained views below it up
// to the next roots), found in its subtree and on its ancestors; everything else in them stands where it is. A
// pass compares the constraints and views with what the system holds: new constraints go in, gone ones come out
// through their markers, a changed priority is a removal and an addition, and changed constants, natural sizes,
// the root's size, margins, safe-area insets and the rectangles of items placed elsewhere are edits of
// constants. Faint stays keep ambiguous layouts where they were; their constants follow the frames after each
// pass and frames set from outside. A change of shape (an item gone, moved to another parent or root), any
// change while a required constraint is met at 999, and removing a required constraint while another is implied
// by the rest build the system again, in a fresh system's order, so frames equal a solve from scratch. Frames
// are set on the pixel grid; a wrapping label's height follows its new width in a second round; a scroll view's
// subviews pinned to its edges place the content and set its content size. A system's maps and lists take their
// nodes from an arena of its own, and views and guides are told from other items by a cast worked out once per
// class. Cost: bench/bench_layout.cpp (one system of 150 chained views built and solved in about 3 ms, laid out
// again unchanged in 1 to 2% of that).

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
