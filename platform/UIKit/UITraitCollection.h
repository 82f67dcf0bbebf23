#pragma once
// The traits a view or screen presents (appearance, scale, size classes). Immutable and shared.
// Each thread has a current collection, which dynamic colours resolve against; the view layer sets
// it around layout and drawing.

#include <functional>
#include <memory>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum UIUserInterfaceStyle : NSInteger {
    UIUserInterfaceStyleUnspecified,
    UIUserInterfaceStyleLight,
    UIUserInterfaceStyleDark,
};

enum UIUserInterfaceSizeClass : NSInteger {
    UIUserInterfaceSizeClassUnspecified,
    UIUserInterfaceSizeClassCompact,
    UIUserInterfaceSizeClassRegular,
};

enum UIUserInterfaceIdiom : NSInteger {
    UIUserInterfaceIdiomUnspecified = -1,
    UIUserInterfaceIdiomPhone,
    UIUserInterfaceIdiomPad,
};

class UITraitCollection : public NSObject {
public:
    using Ptr = std::shared_ptr<UITraitCollection>;

    // A collection with every trait unspecified; the factories specify one trait each.
    static Ptr traitCollection();
    static Ptr traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyle style);
    static Ptr traitCollectionWithDisplayScale(CGFloat scale);
    static Ptr traitCollectionWithHorizontalSizeClass(UIUserInterfaceSizeClass sizeClass);
    static Ptr traitCollectionWithVerticalSizeClass(UIUserInterfaceSizeClass sizeClass);
    static Ptr traitCollectionWithUserInterfaceIdiom(UIUserInterfaceIdiom idiom);
    // The traits of all, a later collection's specified trait winning over an earlier one's.
    static Ptr traitCollectionWithTraitsFromCollections(const std::vector<Ptr>& collections);

    // The calling thread's current collection; all unspecified until one is set. nullptr resets it.
    static Ptr currentTraitCollection();
    static void setCurrentTraitCollection(const Ptr& collection);
    // Runs the block with this collection current, then puts the previous one back.
    void performAsCurrentTraitCollection(const std::function<void()>& actions);

    UIUserInterfaceStyle userInterfaceStyle() const { return _style; }
    CGFloat displayScale() const { return _scale; }  // 0 when unspecified
    UIUserInterfaceSizeClass horizontalSizeClass() const { return _horizontal; }
    UIUserInterfaceSizeClass verticalSizeClass() const { return _vertical; }
    UIUserInterfaceIdiom userInterfaceIdiom() const { return _idiom; }

    // Every trait the other specifies has the same value here.
    bool containsTraitsInCollection(const Ptr& other) const;
    // Whether colours may resolve differently: the appearance differs (nullptr counts as unspecified).
    bool hasDifferentColorAppearanceComparedToTraitCollection(const Ptr& other) const;

    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;
    std::string description() const override;

private:
    UIUserInterfaceStyle _style = UIUserInterfaceStyleUnspecified;
    CGFloat _scale = 0;
    UIUserInterfaceSizeClass _horizontal = UIUserInterfaceSizeClassUnspecified;
    UIUserInterfaceSizeClass _vertical = UIUserInterfaceSizeClassUnspecified;
    UIUserInterfaceIdiom _idiom = UIUserInterfaceIdiomUnspecified;
};
