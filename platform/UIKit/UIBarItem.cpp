/*
 * Stores what a bar shows for an item and, through changed(), asks the owning bar for a layout
 * pass. The bar is held weakly, so an item without a living bar changes silently.
 */
#include "UIKit/UIBarItem.h"

#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

void UIBarItem::setTitle(const std::string& title) {
    _title = title;
    changed();
}

void UIBarItem::setImage(std::shared_ptr<UIImage> image) {
    _image = std::move(image);
    changed();
}

void UIBarItem::setEnabled(bool enabled) {
    _enabled = enabled;
    changed();
}

void UIBarItem::setTitleTextAttributes(const NSAttributes& attributes, UIControlState state) {
    _titleTextAttributes[state] = attributes;
    changed();
}

NSAttributes UIBarItem::titleTextAttributesForState(UIControlState state) const {
    auto it = _titleTextAttributes.find(state);
    // A state's own entry replaces the normal one whole; the two are not merged.
    if (it != _titleTextAttributes.end()) return it->second;
    it = _titleTextAttributes.find(0);
    return it == _titleTextAttributes.end() ? NSAttributes{} : it->second;
}

void UIBarItem::changed() {
    if (auto bar = _bar.lock()) bar->setNeedsLayout();
}
