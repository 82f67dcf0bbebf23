#pragma once
// Constraints: firstItem.firstAttribute (relation) secondItem.secondAttribute × multiplier + constant,
// met at the priority (required at 1000, otherwise as far as the higher priorities allow). Items are
// views or layout guides, held weakly; a constraint whose item is gone plays no part.
//
// Activating a constraint installs it on the items' nearest common ancestor (on the item itself when
// there is one item); deactivating removes it, and so does the removal of an item's subtree from below
// that ancestor. Changing the constant, the priority or activity marks the layout for the next pass.
// Required constraints that contradict each other are reported once (one log line with identifiers,
// item classes and accessibility identifiers, never contents) and the one added last is met at 999.
//
// Layout runs in the view layout pass: a view whose frame is its own (it translates its autoresizing
// mask, or it has no superview) places the constrained views below it, up to the next such views. Before
// its layoutSubviews it solves every constraint that involves one of them (installed in its subtree or on
// an ancestor; other items stand where they are), sets their frames on the screen's pixel grid, and
// layoutSubviews continues. An ambiguous layout keeps views where they were as far as it leaves them free.
//
// Main thread only.

#include <map>
#include <string>
#include <vector>

#include "UIKit/NSLayoutAnchor.h"

// Visual-format options: the alignment of the views of one line (the platform's bit values).
using NSLayoutFormatOptions = NSUInteger;
enum : NSUInteger {
    NSLayoutFormatAlignAllLeft = 1 << NSLayoutAttributeLeft,
    NSLayoutFormatAlignAllRight = 1 << NSLayoutAttributeRight,
    NSLayoutFormatAlignAllTop = 1 << NSLayoutAttributeTop,
    NSLayoutFormatAlignAllBottom = 1 << NSLayoutAttributeBottom,
    NSLayoutFormatAlignAllLeading = 1 << NSLayoutAttributeLeading,
    NSLayoutFormatAlignAllTrailing = 1 << NSLayoutAttributeTrailing,
    NSLayoutFormatAlignAllCenterX = 1 << NSLayoutAttributeCenterX,
    NSLayoutFormatAlignAllCenterY = 1 << NSLayoutAttributeCenterY,
    NSLayoutFormatAlignAllLastBaseline = 1 << NSLayoutAttributeLastBaseline,
    NSLayoutFormatAlignAllFirstBaseline = 1 << NSLayoutAttributeFirstBaseline,
    NSLayoutFormatAlignAllBaseline = NSLayoutFormatAlignAllLastBaseline,
};

class NSLayoutConstraint : public NSObject {
public:
    using Ptr = std::shared_ptr<NSLayoutConstraint>;
    using Item = std::shared_ptr<NSObject>;

    // secondItem may be nil with NSLayoutAttributeNotAnAttribute (a constant size). Nil when the
    // attributes do not go together (a position with a size, other axes), after a log line.
    static Ptr constraintWithItem(const Item& view1, NSLayoutAttribute attr1, NSLayoutRelation relation,
                                  const Item& view2, NSLayoutAttribute attr2, CGFloat multiplier, CGFloat constant);

    // The visual format language: "H:|-8-[a(>=40@750)]-[b(==a)]|", "V:[v(==1)]|". Names are views'
    // keys in views, metrics' keys in metrics. A malformed format logs where it fails and gives none.
    static std::vector<Ptr> constraintsWithVisualFormat(const std::string& format, NSLayoutFormatOptions options,
                                                        const std::map<std::string, double>& metrics,
                                                        const std::map<std::string, Item>& views);

    static void activateConstraints(const std::vector<Ptr>& constraints);
    static void deactivateConstraints(const std::vector<Ptr>& constraints);

    Item firstItem() const { return _firstItem.lock(); }
    NSLayoutAttribute firstAttribute() const { return _firstAttribute; }
    NSLayoutRelation relation() const { return _relation; }
    Item secondItem() const { return _secondItem.lock(); }
    NSLayoutAttribute secondAttribute() const { return _secondAttribute; }
    CGFloat multiplier() const { return _multiplier; }
    CGFloat constant() const { return _constant; }
    void setConstant(CGFloat constant);
    // Any value in 1...1000. A required constraint's priority cannot become optional once active (nor
    // the other way), as on the platform: such a change logs and is ignored.
    UILayoutPriority priority() const { return _priority; }
    void setPriority(UILayoutPriority priority);
    bool isActive() const;
    void setActive(bool active);
    const std::string& identifier() const { return _identifier; }
    void setIdentifier(const std::string& identifier) { _identifier = identifier; }
    // Identifier, items' classes and attributes, relation; never the items' contents.
    std::string description() const override;

    // The view the constraint is installed on (nil when inactive).
    std::shared_ptr<class UIView> installedView() const { return _installedView.lock(); }

private:
    friend class UIView;
    friend class NSLayoutEngine;
    void markLayout() const;
    std::weak_ptr<NSObject> _firstItem, _secondItem;
    NSLayoutAttribute _firstAttribute = NSLayoutAttributeNotAnAttribute;
    NSLayoutAttribute _secondAttribute = NSLayoutAttributeNotAnAttribute;
    NSLayoutRelation _relation = NSLayoutRelationEqual;
    CGFloat _multiplier = 1;
    CGFloat _constant = 0;
    UILayoutPriority _priority = UILayoutPriorityRequired;
    std::string _identifier;
    std::weak_ptr<class UIView> _installedView;
    bool _reportedConflict = false;
};
