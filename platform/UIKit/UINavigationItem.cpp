/*
 * Holds what a bar shows for one controller and tells that bar when it changes. The setters here
 * store their value and call changed(), which asks the bar for a new layout. The bar is known only
 * after setOwningBar() and is held weakly, so without one a change is just stored.
 */
#include "UIKit/UINavigationItem.h"

#include "UIKit/UIView.h"

void UINavigationItem::setTitle(const std::string& title) {
    _title = title;
    changed();
}

void UINavigationItem::setTitleView(std::shared_ptr<UIView> view) {
    _titleView = std::move(view);
    changed();
}

void UINavigationItem::setLeftBarButtonItem(UIBarButtonItem::Ptr item, bool animated) {
    // Null gives an empty list, not a list with a null in it, which setOwningBar() would call
    // through.
    setLeftBarButtonItems(item ? Items{item} : Items{}, animated);
}

void UINavigationItem::setLeftBarButtonItems(Items items, bool) {
    _left = std::move(items);
    changed();
}

void UINavigationItem::setRightBarButtonItem(UIBarButtonItem::Ptr item, bool animated) {
    setRightBarButtonItems(item ? Items{item} : Items{}, animated);
}

void UINavigationItem::setRightBarButtonItems(Items items, bool) {
    _right = std::move(items);
    changed();
}

void UINavigationItem::setBackBarButtonItem(UIBarButtonItem::Ptr item) {
    _back = std::move(item);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool) {
    _hidesBackButton = hides;
    changed();
}

void UINavigationItem::setLeftItemsSupplementBackButton(bool value) {
    _leftItemsSupplementBackButton = value;
    changed();
}

std::string UINavigationItem::backButtonTitle() const {
    if (_back) return _back->title();
    return _title.empty() ? "Back" : _title;
}

void UINavigationItem::setOwningBar(const std::shared_ptr<UIView>& bar) {
    _bar = bar;
    for (auto* list : {&_left, &_right})
        for (auto& item : *list) item->setOwningBar(bar);
    if (_back) _back->setOwningBar(bar);
}

void UINavigationItem::changed() {
    if (auto bar = _bar.lock()) {
        // Button items set since the last call don't know the bar yet.
        setOwningBar(bar);
        bar->setNeedsLayout();
    }
}
