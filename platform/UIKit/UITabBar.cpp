/*
 * Lays out one button per item over a background and a shadow line, and reports taps through the
 * bar's selection handler. Settings not made on a bar itself come from a shared prototype, copied
 * in when the bar is created and again when it enters a window. Setters store a value and request
 * a layout, directly or through updateBackground; layoutSubviews then resolves the colours and
 * text attributes and hands them to the buttons, which draw their own title and badge.
 */
#include "UIKit/UITabBar.h"

#include <algorithm>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITouch.h"

namespace {
// True only while appearance() builds the prototype. It stops initWithFrame from asking for the
// prototype again before it exists, and markExplicit from recording anything.
bool makingTabBarPrototype = false;
}

// The button.

void UITabBarButton::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setOpaque(false);
    // The title and badge are placed from the bounds, so a change of size has to redraw them
    // rather than stretch the old drawing.
    setContentMode(UIViewContentModeRedraw);
    _imageView = NSAlloc<UIImageView>();
    _imageView->initWithFrame(CGRectZero);
    _imageView->setUserInteractionEnabled(false);
    addSubview(_imageView);
}

// The image is placed from the current bounds, so the frame must be set before this call. In a
// button 80 wide, a 25 point image lands at x 27.5 and y 8.5, which ends it at 33.5, above the
// title at 35.
void UITabBarButton::setItem(UITabBarItem::Ptr item, bool selected, UIColor::Ptr color, const NSAttributes& attributes) {
    _item = std::move(item);
    _selected = selected;
    _color = std::move(color);
    _attributes = attributes;
    if (_item && !_item->accessibilityIdentifier().empty()) setAccessibilityIdentifier(_item->accessibilityIdentifier());
    auto image = _item ? (_selected ? _item->selectedImage() : _item->image()) : nullptr;
    _imageView->setImage(image);
    _imageView->setTintColor(_color);
    CGSize s = image ? image->size() : CGSizeZero;
    _imageView->setFrame(CGRectMake((bounds().size.width - s.width) / 2, 21 - s.height / 2, s.width, s.height));
    setNeedsDisplay();
}

std::string UITabBarButton::textForFinding() const { return _item ? _item->title() : std::string(); }

void UITabBarButton::drawRect(CGRect) {
    if (!_item) return;
    CGRect b = bounds();
    NSAttributes a = _attributes;
    // The font and colour are only filled in where the caller's attributes lack them, so an
    // explicit title colour wins over the tint.
    if (!a.count(NSFontAttributeName)) a[NSFontAttributeName] = UIFont::systemFontOfSize(10, UIFontWeightMedium);
    if (!a.count(NSForegroundColorAttributeName)) a[NSForegroundColorAttributeName] = _color;
    CGSize s = NSStringDrawing::sizeWithAttributes(_item->title(), a);
    UIOffset adjust = _item->titlePositionAdjustment();
    NSStringDrawing::drawInRect(
        _item->title(), CGRectMake((b.size.width - s.width) / 2 + adjust.horizontal, 35 + adjust.vertical, s.width + 1, s.height), a);
    if (auto badge = _item->badgeValue()) {
        auto font = UIFont::systemFontOfSize(13);
        NSAttributes ba{{NSFontAttributeName, font}, {NSForegroundColorAttributeName, UIColor::whiteColor()}};
        CGSize t = NSStringDrawing::sizeWithAttributes(*badge, ba);
        // The height is also the least width, which keeps a short badge round: text 6 wide gives
        // 18 by 18, text 20 wide gives 30 by 18. An empty badge is drawn as a small dot without
        // text, while a badge with no value is not drawn at all.
        CGFloat h = badge->empty() ? 10 : 18, w = std::max(h, t.width + 10);
        CGRect r = CGRectMake(b.size.width / 2 + 6, 2, w, h);
        auto color = _item->badgeColor() ? _item->badgeColor() : UIColor::redColor();
        color->setFill();
        UIBezierPath::bezierPathWithRoundedRect(r, h / 2)->fill();
        if (!badge->empty())
            NSStringDrawing::drawInRect(*badge, CGRectMake(r.origin.x + (w - t.width) / 2, r.origin.y + (h - t.height) / 2, t.width + 1, t.height), ba);
    }
}

void UITabBarButton::touchesEnded(const UITouchSet& touches, UIEvent*) {
    auto touch = UITouchSetAnyObject(touches);
    // A finger lifted outside the button is not a tap.
    if (touch && !CGRectContainsPoint(bounds(), touch->locationInView(self<UIView>()))) return;
    auto keep = self<UITabBarButton>();
    if (_tap) {
        // The handler can cause a layout that replaces _tap or removes the button, so a copy is
        // run and the button is held until it returns.
        auto tap = _tap;
        tap();
    }
}

// The bar.

UITabBar::Ptr UITabBar::appearance() {
    static Ptr prototype = [] {
        makingTabBarPrototype = true;
        auto bar = NSAlloc<UITabBar>();
        bar->initWithFrame(CGRectMake(0, 0, 320, height));
        makingTabBarPrototype = false;
        return bar;
    }();
    return prototype;
}

void UITabBar::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _backgroundView = UIView::viewWithFrame(CGRectZero);
    _backgroundView->setUserInteractionEnabled(false);
    _shadowView = UIView::viewWithFrame(CGRectZero);
    _shadowView->setUserInteractionEnabled(false);
    addSubview(_backgroundView);
    addSubview(_shadowView);
    // The prototype skips this: calling appearance() here would re-enter the initializer of its
    // own static.
    if (!makingTabBarPrototype) copySettings(*appearance());
    updateBackground();
}

// Copies each setting the receiving bar has not marked as its own. The appearance objects are
// duplicated, so changing one bar's copy does not alter the prototype's. A prototype without its
// own tint leaves the bar's tint untouched.
void UITabBar::copySettings(const UITabBar& from) {
    auto take = [&](Setting setting) { return !(_explicitSettings & setting); };
    if (take(Tint) && from._ownTint) UIView::setTintColor(from._ownTint);
    if (take(UnselectedTint)) _unselectedItemTintColor = from._unselectedItemTintColor;
    if (take(BarTint)) _barTintColor = from._barTintColor;
    if (take(BackgroundImage)) _backgroundImage = from._backgroundImage;
    if (take(ShadowImage)) _shadowImage = from._shadowImage;
    if (take(Translucent)) _translucent = from._translucent;
    if (take(Appearances)) {
        _standardAppearance = from._standardAppearance ? from._standardAppearance->copy() : nullptr;
        _scrollEdgeAppearance = from._scrollEdgeAppearance ? from._scrollEdgeAppearance->copy() : nullptr;
    }
    updateBackground();
}

void UITabBar::willMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    UIView::willMoveToWindow(window);
    // Picks up prototype changes made since the bar was created. The prototype itself is excluded,
    // as it would only copy from itself.
    if (window && this != appearance().get()) copySettings(*appearance());
}

void UITabBar::markExplicit(Setting setting) {
    if (!makingTabBarPrototype) _explicitSettings |= setting;
}

void UITabBar::setItems(std::vector<UITabBarItem::Ptr> items, bool) {
    _items = std::move(items);
    for (auto& item : _items) item->setOwningBar(self<UIView>());
    // A selection that is no longer among the items is dropped, so the bar does not hold on to an
    // item it cannot show.
    if (_selectedItem && std::find(_items.begin(), _items.end(), _selectedItem) == _items.end()) _selectedItem = nullptr;
    setNeedsLayout();
}

// Selecting from code only changes the looks; the selection handler runs for taps on the buttons.
void UITabBar::setSelectedItem(UITabBarItem::Ptr item) {
    _selectedItem = std::move(item);
    setNeedsLayout();
}

void UITabBar::setUnselectedItemTintColor(UIColor::Ptr color) {
    markExplicit(UnselectedTint);
    _unselectedItemTintColor = std::move(color);
    setNeedsLayout();
}

void UITabBar::setBarTintColor(UIColor::Ptr color) {
    markExplicit(BarTint);
    _barTintColor = std::move(color);
    updateBackground();
}

void UITabBar::setBackgroundImage(std::shared_ptr<UIImage> image) {
    markExplicit(BackgroundImage);
    _backgroundImage = std::move(image);
    updateBackground();
}

void UITabBar::setShadowImage(std::shared_ptr<UIImage> image) {
    markExplicit(ShadowImage);
    _shadowImage = std::move(image);
    updateBackground();
}

void UITabBar::setTranslucent(bool translucent) {
    markExplicit(Translucent);
    _translucent = translucent;
    updateBackground();
}

void UITabBar::setStandardAppearance(UITabBarAppearance::Ptr appearance) {
    markExplicit(Appearances);
    _standardAppearance = std::move(appearance);
    updateBackground();
}

void UITabBar::setScrollEdgeAppearance(UITabBarAppearance::Ptr appearance) {
    markExplicit(Appearances);
    _scrollEdgeAppearance = std::move(appearance);
    updateBackground();
}

void UITabBar::updateBackground() {
    // A setter called before initWithFrame has made the views stops here. Its value is stored and
    // marked explicit, so it survives the copy from the prototype and is applied at the end of
    // initWithFrame.
    if (!_backgroundView) return;
    UIColor::Ptr color, shadow = UIColor::colorWithWhite(0, 0.3);
    std::shared_ptr<UIImage> image, shadowImage;
    // The scroll-edge appearance applies with content at its edge, which is where it starts.
    if (auto appearance = _scrollEdgeAppearance ? _scrollEdgeAppearance : _standardAppearance) {
        color = appearance->backgroundColor();
        image = appearance->backgroundImage();
        shadow = appearance->shadowColor();
        shadowImage = appearance->shadowImage();
    } else {
        // Translucency affects only this default colour. A bar tint is used as given, and a
        // background image removes the colour altogether.
        color = _barTintColor ? _barTintColor : UIColor::colorWithWhite(0.97, _translucent ? 0.94 : 1);
        image = _backgroundImage;
        if (image) color = nullptr;
        shadowImage = _shadowImage;
        if (shadowImage) shadow = nullptr;
    }
    _backgroundView->setBackgroundColor(color);
    _backgroundView->layer()->setContents(image ? image->CGImage() : nullptr);
    _shadowView->setBackgroundColor(shadow);
    _shadowView->layer()->setContents(shadowImage ? shadowImage->CGImage() : nullptr);
    // A shadow image also clears the default shadow colour, so setting an image of zero height
    // hides the line.
    _shadowView->setHidden(!shadow && !(shadowImage && shadowImage->size().height > 0));
    setNeedsLayout();
}

// Layout matches buttons to items by index, so this relies on the buttons staying in the order
// they were added.
std::vector<UITabBarButton::Ptr> UITabBar::buttons() const {
    std::vector<UITabBarButton::Ptr> result;
    for (auto& v : subviews())
        if (auto b = std::dynamic_pointer_cast<UITabBarButton>(v)) result.push_back(b);
    return result;
}

void UITabBar::layoutSubviews() {
    CGRect b = bounds();
    _backgroundView->setFrame(b);
    // The half-point line lies just above the bar's top edge, outside its bounds.
    _shadowView->setFrame(CGRectMake(0, -0.5, b.size.width, 0.5));
    // Buttons are kept across layouts (a touch stays on its view); extra ones go.
    auto existing = buttons();
    for (size_t i = _items.size(); i < existing.size(); ++i) existing[i]->removeFromSuperview();
    // Returning here, after the old buttons are removed, also avoids dividing the width by zero
    // items.
    if (_items.empty()) return;
    CGFloat w = b.size.width / CGFloat(_items.size());
    UIColor::Ptr selected = tintColor(), normal = _unselectedItemTintColor ? _unselectedItemTintColor : UIColor::grayColor();
    auto appearance = _scrollEdgeAppearance ? _scrollEdgeAppearance : _standardAppearance;
    auto items = appearance ? appearance->stackedLayoutAppearance() : nullptr;
    if (items) {
        // Colours from an appearance object override the bar's own tints, but only where they are
        // set.
        if (items->selected()->iconColor()) selected = items->selected()->iconColor();
        if (items->normal()->iconColor()) normal = items->normal()->iconColor();
    }
    auto weak = NSWeak(this);
    for (size_t i = 0; i < _items.size(); ++i) {
        auto& item = _items[i];
        bool isSelected = item == _selectedItem;
        NSAttributes attributes = item->titleTextAttributesForState(isSelected ? 1 << 2 : 0);
        if (items) {
            auto& extra = (isSelected ? items->selected() : items->normal())->titleTextAttributes();
            // The item's own attributes win; the appearance fills in only the keys they lack.
            for (auto& [k, v] : extra)
                if (!attributes.count(k)) attributes[k] = v;
        }
        UITabBarButton::Ptr button = i < existing.size() ? existing[i] : nullptr;
        if (!button) {
            button = NSAlloc<UITabBarButton>();
            button->initWithFrame(CGRectZero);
            addSubview(button);
        }
        // The frame comes first because setItem centres the image in it. Four items on a bar 320
        // wide get 80 points each, the third starting at 160.
        button->setFrame(CGRectMake(w * CGFloat(i), 0, w, height));
        button->setItem(item, isSelected, isSelected ? selected : normal, attributes);
        // Set anew on each layout, because a reused button may now show a different item. The item
        // is captured by value, and the bar weakly, since the bar owns the button that stores this
        // handler and a strong reference would form a cycle.
        button->setTapHandler([weak, item] {
            auto me = weak.lock();
            if (me && me->_selection) me->_selection(item);
        });
    }
}
