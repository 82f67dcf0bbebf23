/*
 * Lets a stored rectangle override the platform's placing of the title or the image, each
 * independently of the other; the setters ask for a new layout so that the overrides are consulted
 * again.
 */
#include "common/controls/YLButton.h"

namespace {
// No width or no height counts as unset, so CGRectZero restores the platform's placing.
bool isSet(CGRect rect) { return !CGRectIsEmpty(rect) && !CGRectEqualToRect(rect, CGRectZero); }
}  // namespace

void YLButton::setTitleRect(CGRect rect) {
    _titleRect = rect;
    setNeedsLayout();
}

void YLButton::setImageRect(CGRect rect) {
    _imageRect = rect;
    setNeedsLayout();
}

CGRect YLButton::titleRectForContentRect(CGRect contentRect) const {
    return isSet(_titleRect) ? _titleRect : UIButton::titleRectForContentRect(contentRect);
}

CGRect YLButton::imageRectForContentRect(CGRect contentRect) const {
    return isSet(_imageRect) ? _imageRect : UIButton::imageRectForContentRect(contentRect);
}
