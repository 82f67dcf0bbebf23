/*
 * Sets up bar button items from a title, an image, a custom view or a system item, and runs their
 * action on request. Initialisers that take a target pass it through setTarget, which holds it
 * weakly and records whether one was given; performAction relies on both.
 */
#include "UIKit/UIBarButtonItem.h"

#include "UIKit/UIView.h"

void UIBarButtonItem::initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                    const std::shared_ptr<NSObject>& target, Action action) {
    setTitle(title);
    _style = style;
    setTarget(target);
    _action = std::move(action);
}

void UIBarButtonItem::initWithImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                    const std::shared_ptr<NSObject>& target, Action action) {
    setImage(std::move(image));
    _style = style;
    setTarget(target);
    _action = std::move(action);
}

void UIBarButtonItem::initWithCustomView(std::shared_ptr<UIView> view) { _customView = std::move(view); }

void UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem item, const std::shared_ptr<NSObject>& target,
                                                  Action action) {
    _systemItem = item;
    setTarget(target);
    _action = std::move(action);
    static const char* titles[] = {"Done", "Cancel", "Edit", "Save", "+", "", "", "Compose", "Reply", "Share",
                                   "Organize", "Bookmarks", "Search", "Refresh", "Stop", "Camera", "Trash",
                                   "Play", "Pause", "Rewind", "Fast Forward", "Undo", "Redo"};
    // The table is indexed by the enum value, so its order must follow the enum: Add is 4 and gets
    // "+". The range check keeps out UIBarButtonSystemItemCustom, which is -1.
    if (item >= 0 && size_t(item) < sizeof titles / sizeof *titles) setTitle(titles[item]);
    if (item == UIBarButtonSystemItemDone) _style = UIBarButtonItemStyleDone;
}

UIBarButtonItem::Ptr UIBarButtonItem::fixedSpaceWithWidth(CGFloat width) {
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithBarButtonSystemItem(UIBarButtonSystemItemFixedSpace, nullptr, nullptr);
    item->_width = width;
    return item;
}

UIBarButtonItem::Ptr UIBarButtonItem::flexibleSpace() {
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace, nullptr, nullptr);
    return item;
}

bool UIBarButtonItem::isSpace() const {
    return _systemItem == UIBarButtonSystemItemFixedSpace || _systemItem == UIBarButtonSystemItemFlexibleSpace;
}

void UIBarButtonItem::setWidth(CGFloat width) {
    _width = width;
    changed();
}

void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> view) {
    _customView = std::move(view);
    changed();
}

void UIBarButtonItem::setTintColor(UIColor::Ptr color) {
    _tintColor = std::move(color);
    changed();
}

bool UIBarButtonItem::performAction() {
    if (!_action || !isEnabled()) return false;
    std::shared_ptr<NSObject> target = _target.lock();
    // A failed lock alone cannot tell a target that has died from one never given; _hasTarget can.
    // A dead target blocks the action, while an item given a null target still runs it.
    if (_hasTarget && !target) return false;
    // The action may drop the last reference to this item or replace its _action, so the item and
    // a copy of the function are held until the call returns.
    auto keep = self<UIBarButtonItem>();
    auto action = _action;
    action(*this);
    return true;
}
