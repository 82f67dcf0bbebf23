/*
 * Builds, merges and compares sets of traits in which each field has an unspecified value meaning
 * "no opinion". The factories start from a blank collection and fill in one field before handing
 * it out. Merging and the containment test skip unspecified fields, while equality compares them
 * like any other value. The current collection sits in a per-thread slot, so setting it on one
 * thread leaves the others unaffected.
 */
#include "UIKit/UITraitCollection.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
// Null means none is set; the getter then answers with the shared blank collection, so callers
// never receive null.
thread_local UITraitCollection::Ptr currentCollection;

UITraitCollection::Ptr unspecified() {
    // Made once on first use and shared by all threads, so it must never be modified.
    static const UITraitCollection::Ptr collection = NSAlloc<UITraitCollection>();
    return collection;
}
}  // namespace

UITraitCollection::Ptr UITraitCollection::traitCollection() { return NSAlloc<UITraitCollection>(); }

UITraitCollection::Ptr UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyle style) {
    auto t = traitCollection();
    t->_style = style;
    return t;
}

UITraitCollection::Ptr UITraitCollection::traitCollectionWithDisplayScale(CGFloat scale) {
    auto t = traitCollection();
    // Zero and negative scales are stored as 0, the unspecified value that merging and containment
    // test for.
    t->_scale = scale > 0 ? scale : 0;
    return t;
}

UITraitCollection::Ptr UITraitCollection::traitCollectionWithHorizontalSizeClass(UIUserInterfaceSizeClass sizeClass) {
    auto t = traitCollection();
    t->_horizontal = sizeClass;
    return t;
}

UITraitCollection::Ptr UITraitCollection::traitCollectionWithVerticalSizeClass(UIUserInterfaceSizeClass sizeClass) {
    auto t = traitCollection();
    t->_vertical = sizeClass;
    return t;
}

UITraitCollection::Ptr UITraitCollection::traitCollectionWithUserInterfaceIdiom(UIUserInterfaceIdiom idiom) {
    auto t = traitCollection();
    t->_idiom = idiom;
    return t;
}

// Merging {Light, scale 2} with {Dark} gives Dark at scale 2: the second has no scale, so the
// first one's stays. Null entries are skipped, and an empty list gives a blank collection.
UITraitCollection::Ptr UITraitCollection::traitCollectionWithTraitsFromCollections(const std::vector<Ptr>& collections) {
    auto t = traitCollection();
    for (const auto& c : collections) {
        if (!c) continue;
        if (c->_style != UIUserInterfaceStyleUnspecified) t->_style = c->_style;
        if (c->_scale > 0) t->_scale = c->_scale;
        if (c->_horizontal != UIUserInterfaceSizeClassUnspecified) t->_horizontal = c->_horizontal;
        if (c->_vertical != UIUserInterfaceSizeClassUnspecified) t->_vertical = c->_vertical;
        if (c->_idiom != UIUserInterfaceIdiomUnspecified) t->_idiom = c->_idiom;
    }
    return t;
}

UITraitCollection::Ptr UITraitCollection::currentTraitCollection() { return currentCollection ? currentCollection : unspecified(); }

void UITraitCollection::setCurrentTraitCollection(const Ptr& collection) { currentCollection = collection; }

void UITraitCollection::performAsCurrentTraitCollection(const std::function<void()>& actions) {
    Ptr& current = currentCollection;  // the thread's slot, looked up once
    // The slot owns this collection while the block runs. The raw slot value is saved, null
    // included, so nested calls unwind to exactly what was there before.
    Ptr previous = std::exchange(current, self<UITraitCollection>());
    if (actions) actions();
    current = std::move(previous);
}

// Not symmetric: {Dark, scale 2} contains {Dark}, but {Dark} does not contain {Dark, scale 2}. A
// null or blank collection is contained in every other.
bool UITraitCollection::containsTraitsInCollection(const Ptr& other) const {
    if (!other) return true;
    return (other->_style == UIUserInterfaceStyleUnspecified || other->_style == _style) &&
           (other->_scale <= 0 || other->_scale == _scale) &&
           (other->_horizontal == UIUserInterfaceSizeClassUnspecified || other->_horizontal == _horizontal) &&
           (other->_vertical == UIUserInterfaceSizeClassUnspecified || other->_vertical == _vertical) &&
           (other->_idiom == UIUserInterfaceIdiomUnspecified || other->_idiom == _idiom);
}

bool UITraitCollection::hasDifferentColorAppearanceComparedToTraitCollection(const Ptr& other) const {
    return _style != (other ? other->_style : UIUserInterfaceStyleUnspecified);
}

bool UITraitCollection::isEqual(const std::shared_ptr<const NSObject>& other) const {
    // The cast gives null for a null or differently typed object, which then compares unequal.
    auto t = std::dynamic_pointer_cast<const UITraitCollection>(other);
    return t && t->_style == _style && t->_scale == _scale && t->_horizontal == _horizontal && t->_vertical == _vertical &&
           t->_idiom == _idiom;
}

std::string UITraitCollection::description() const {
    static const char* styles[] = {"Unspecified", "Light", "Dark"};
    static const char* classes[] = {"Unspecified", "Compact", "Regular"};
    char text[200];
    // The styles and size classes index the name tables, so they are clamped to 0..2 to keep an
    // out-of-range enum value inside them.
    std::snprintf(text, sizeof text,
                  "<UITraitCollection: UserInterfaceStyle = %s, DisplayScale = %g, HorizontalSizeClass = %s, "
                  "VerticalSizeClass = %s>",
                  styles[std::clamp<NSInteger>(_style, 0, 2)], _scale, classes[std::clamp<NSInteger>(_horizontal, 0, 2)],
                  classes[std::clamp<NSInteger>(_vertical, 0, 2)]);
    return text;
}
