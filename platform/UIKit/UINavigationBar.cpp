/*
 * Turns a bar's settings and items into views. Look setters note that the value belongs to this
 * bar, store it, then refresh the background or ask for a layout; item changes ask for a layout,
 * in which layoutSubviews places the back button, items and title, reusing earlier views where it
 * can. Settings not made on the bar come from a shared prototype, copied at initialisation and on
 * entering a window, so a later change to the prototype reaches an existing bar only when it next
 * enters one.
 */
#include "UIKit/UINavigationBar.h"

#include <algorithm>

#include "UIKit/UIBarButtonItemView.h"
#include "UIKit/UIBarLabel.h"
#include "UIKit/UIImage.h"

namespace {
// True while the prototype is being built. Its initWithFrame must then not call appearance(),
// which would re-enter the initialisation of the same static, and its settings are not marked
// explicit.
bool makingNavigationBarPrototype = false;
constexpr CGFloat itemMargin = 8;
constexpr CGFloat itemSpacing = 8;

// Null is not empty here: null means no image was given, while an image without size or bitmap is
// a deliberate request to draw nothing.
bool isEmptyImage(const std::shared_ptr<UIImage>& image) {
    return image && (image->size().width <= 0 || image->size().height <= 0 || !image->CGImage());
}
}  // namespace

// The prototype is built on the first call and lives until the process ends. The flag is up only
// around its initialisation.
UINavigationBar::Ptr UINavigationBar::appearance() {
    static Ptr prototype = [] {
        makingNavigationBarPrototype = true;
        auto bar = NSAlloc<UINavigationBar>();
        bar->initWithFrame(CGRectMake(0, 0, 320, height));
        makingNavigationBarPrototype = false;
        return bar;
    }();
    return prototype;
}

void UINavigationBar::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _backgroundView = UIView::viewWithFrame(CGRectZero);
    _backgroundView->setUserInteractionEnabled(false);
    _backgroundView->setAccessibilityIdentifier("UINavigationBar.background");
    _shadowView = UIView::viewWithFrame(CGRectZero);
    _shadowView->setUserInteractionEnabled(false);
    _backgroundView->addSubview(_shadowView);
    _contentView = NSAlloc<UINavigationBarContentView>();
    _contentView->initWithFrame(bounds());
    addSubview(_backgroundView);
    addSubview(_contentView);
    // The subviews must exist by now, as copySettings ends in updateBackground, which writes to
    // the background and shadow views.
    if (!makingNavigationBarPrototype) copySettings(*appearance());
    updateBackground();
}

// Takes over each setting whose bit is not in _explicitSettings. Fields are written directly, not
// through the setters, so a copied value is not marked explicit and a later copy can replace it.
void UINavigationBar::copySettings(const UINavigationBar& from) {
    auto take = [&](Setting setting) { return !(_explicitSettings & setting); };
    if (take(BarStyle)) _barStyle = from._barStyle;
    if (take(Translucent)) _translucent = from._translucent;
    if (take(BarTint)) _barTintColor = from._barTintColor;
    if (take(TitleAttributes)) _titleTextAttributes = from._titleTextAttributes;
    if (take(BackgroundImage)) _backgroundImages = from._backgroundImages;
    if (take(ShadowImage)) _shadowImage = from._shadowImage;
    // Each bar gets its own copy of an appearance object, so changing it on one bar leaves the
    // prototype and other bars alone.
    auto copy = [](const UINavigationBarAppearance::Ptr& a) {
        return a ? a->copyAs<UINavigationBarAppearance>() : nullptr;
    };
    // One bit covers all three appearances: a bar with its own standard appearance takes none of
    // the prototype's.
    if (take(Appearances)) {
        _standardAppearance = copy(from._standardAppearance);
        _scrollEdgeAppearance = copy(from._scrollEdgeAppearance);
        _compactAppearance = copy(from._compactAppearance);
    }
    // The base class setter is called to get round this class's own, which would mark the tint as
    // explicit. Without a prototype tint the bar's present one stays.
    if (take(Tint) && from._ownTint) UIView::setTintColor(from._ownTint);
    updateBackground();
}

void UINavigationBar::willMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    UIView::willMoveToWindow(window);
    // A null window means the bar is leaving its window, and the prototype must not copy from
    // itself.
    if (window && this != appearance().get()) copySettings(*appearance());
}

void UINavigationBar::markExplicit(Setting setting) {
    if (!makingNavigationBarPrototype) _explicitSettings |= setting;
}

void UINavigationBar::setItems(std::vector<UINavigationItem::Ptr> items, bool) {
    _items = std::move(items);
    // Each item is told its bar, so it has an owner even before the first layout.
    for (auto& item : _items) item->setOwningBar(self<UIView>());
    setNeedsLayout();
}

void UINavigationBar::pushNavigationItem(const UINavigationItem::Ptr& item, bool) {
    if (!item) return;
    _items.push_back(item);
    item->setOwningBar(self<UIView>());
    setNeedsLayout();
}

// Returns the removed top item, or null for an empty bar. The item below becomes the top one at
// the next layout.
UINavigationItem::Ptr UINavigationBar::popNavigationItemAnimated(bool) {
    if (_items.empty()) return nullptr;
    auto item = _items.back();
    _items.pop_back();
    setNeedsLayout();
    return item;
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
    markExplicit(BarStyle);
    _barStyle = style;
    updateBackground();
}

void UINavigationBar::setTranslucent(bool translucent) {
    markExplicit(Translucent);
    _translucent = translucent;
    updateBackground();
}

void UINavigationBar::setBarTintColor(UIColor::Ptr color) {
    markExplicit(BarTint);
    _barTintColor = std::move(color);
    updateBackground();
}

void UINavigationBar::setTitleTextAttributes(const NSAttributes& attributes) {
    markExplicit(TitleAttributes);
    _titleTextAttributes = attributes;
    // The background does not depend on these; the title label picks them up in layoutSubviews.
    setNeedsLayout();
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    auto it = _backgroundImages.find(metrics);
    return it == _backgroundImages.end() ? nullptr : it->second;
}

void UINavigationBar::setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
    markExplicit(BackgroundImage);
    // Null removes the entry, so the lookup finds nothing and the bar tint or style colour applies
    // again.
    if (image) _backgroundImages[metrics] = std::move(image);
    else _backgroundImages.erase(metrics);
    updateBackground();
}

void UINavigationBar::setShadowImage(std::shared_ptr<UIImage> image) {
    markExplicit(ShadowImage);
    _shadowImage = std::move(image);
    updateBackground();
}

void UINavigationBar::setStandardAppearance(UINavigationBarAppearance::Ptr appearance) {
    markExplicit(Appearances);
    _standardAppearance = std::move(appearance);
    updateBackground();
    setNeedsLayout();
}

void UINavigationBar::setScrollEdgeAppearance(UINavigationBarAppearance::Ptr appearance) {
    markExplicit(Appearances);
    _scrollEdgeAppearance = std::move(appearance);
    updateBackground();
}

void UINavigationBar::setBackgroundExtension(CGFloat extension) {
    // The container sets it on each of its layouts.
    if (extension == _backgroundExtension) return;
    _backgroundExtension = extension;
    setNeedsLayout();
}

// Works out colour, image and shadow from one source, either the appearance or the older settings,
// never a mix, and then writes them to the views. It does nothing until initWithFrame has made the
// background view.
void UINavigationBar::updateBackground() {
    if (!_backgroundView) return;
    UIColor::Ptr color;
    std::shared_ptr<UIImage> image;
    UIColor::Ptr shadow = UIColor::colorWithWhite(0, 0.3);
    std::shared_ptr<UIImage> shadowImage;
    // The scroll-edge appearance applies with content at its top, which is where it starts.
    auto appearance = _scrollEdgeAppearance ? _scrollEdgeAppearance : _standardAppearance;
    if (appearance) {
        color = appearance->backgroundColor();
        image = appearance->backgroundImage();
        shadow = appearance->shadowColor();
        shadowImage = appearance->shadowImage();
    } else {
        image = backgroundImageForBarMetrics(UIBarMetricsDefault);
        if (_barTintColor) color = _barTintColor;
        else if (_barStyle == UIBarStyleBlack) color = UIColor::colorWithWhite(0.1, _translucent ? 0.9 : 1);
        else color = UIColor::colorWithWhite(0.97, _translucent ? 0.94 : 1);
        // An older-style image replaces the colour even when it is empty, which leaves the bar
        // clear. With an appearance, colour and image are both kept.
        if (image) color = nullptr;
        if (_shadowImage) {
            shadowImage = _shadowImage;
            shadow = nullptr;
        }
    }
    _backgroundView->setBackgroundColor(color);
    // Null contents clear an image left from an earlier setting.
    _backgroundView->layer()->setContents(image && !isEmptyImage(image) ? image->CGImage() : nullptr);
    if (shadowImage && !isEmptyImage(shadowImage)) {
        _shadowView->layer()->setContents(shadowImage->CGImage());
        _shadowView->setBackgroundColor(nullptr);
        _shadowView->setHidden(false);
    } else {
        _shadowView->layer()->setContents(nullptr);
        _shadowView->setBackgroundColor(shadow);
        // A shadow image that reaches this branch is an empty one, so it hides the line, as does a
        // missing shadow colour.
        _shadowView->setHidden(!shadow || shadowImage);
    }
    setNeedsLayout();
}

NSAttributes UINavigationBar::effectiveTitleAttributes() const {
    NSAttributes a = _titleTextAttributes;
    auto appearance = _scrollEdgeAppearance ? _scrollEdgeAppearance : _standardAppearance;
    // A non-empty set from the appearance replaces the older attributes as a whole; the two are
    // not merged.
    if (appearance && !appearance->titleTextAttributes().empty()) a = appearance->titleTextAttributes();
    // White is only a fallback for the black style: a foreground colour already in the set wins.
    if (!a.count(NSForegroundColorAttributeName) && _barStyle == UIBarStyleBlack)
        a[NSForegroundColorAttributeName] = UIColor::whiteColor();
    return a;
}

namespace {
// A static inside a function is made on first use, so the hook can be installed before any bar
// exists, whatever the order of static initialisation.
UINavigationBar::LeadingMarginHook& leadingMarginHook() {
    static UINavigationBar::LeadingMarginHook hook;
    return hook;
}
}  // namespace

void UINavigationBar::setLeadingMarginHook(LeadingMarginHook hook) { leadingMarginHook() = std::move(hook); }

// Works from both edges inwards: back button and left items move left up, right items move right
// down, and the title gets what lies between. Each view used is noted in placed, and the rest are
// removed at the end.
void UINavigationBar::layoutSubviews() {
    CGRect b = bounds();
    // The shadow view is a child of the background, so its position counts from the extended top.
    // With a 44-point bar and an extension of 20, the background runs from -20 to 44 and the line
    // sits at 64 in it, just under the bar.
    _backgroundView->setFrame(CGRectMake(0, -_backgroundExtension, b.size.width, b.size.height + _backgroundExtension));
    _shadowView->setFrame(CGRectMake(0, _backgroundExtension + b.size.height, b.size.width, 0.5));
    _contentView->setFrame(b);

    // Views are kept from one layout to the next for the same items, so a touch stays on its view.
    auto previousItemViews = std::move(_itemViews);
    _itemViews.clear();
    std::vector<UIView::Ptr> placed;
    auto top = topItem();
    auto me = self<UIView>();
    // Gives the view for an item: its custom view, measured only if it has no size yet, or the
    // button view kept for the same item object, or a new one. Button views take the full bar
    // height.
    auto viewFor = [&](const UIBarButtonItem::Ptr& item) -> UIView::Ptr {
        item->setOwningBar(me);
        if (item->customView()) {
            auto custom = item->customView();
            CGRect f = custom->frame();
            if (f.size.width <= 0 || f.size.height <= 0) custom->sizeToFit();
            return custom;
        }
        std::shared_ptr<UIBarButtonItemView> view;
        for (auto& [known, v] : previousItemViews)
            if (known == item) view = v;
        if (!view) {
            view = NSAlloc<UIBarButtonItemView>();
            view->initWithFrame(CGRectZero);
        }
        _itemViews.emplace_back(item, view);
        view->setItem(item);
        CGSize s = view->sizeThatFits(b.size);
        view->setFrame(CGRectMake(0, 0, s.width, b.size.height));
        return view;
    };
    // Centres the view vertically, so one 30 points high in a 44-point bar lands at y = 7. It is
    // added only if not already there, which leaves a reused view in place.
    auto place = [&](const UIView::Ptr& view, CGFloat x) {
        CGRect f = view->frame();
        f.origin = {x, (b.size.height - f.size.height) / 2};
        view->setFrame(f);
        if (view->superview() != _contentView) _contentView->addSubview(view);
        placed.push_back(view);
    };
    auto removeOthers = [&] {
        // The list is copied first because removing a view changes the subviews being walked.
        for (auto& view : std::vector<UIView::Ptr>(_contentView->subviews()))
            if (std::find(placed.begin(), placed.end(), view) == placed.end()) view->removeFromSuperview();
    };
    if (!top) {
        _backButton = nullptr;
        _titleLabel = nullptr;
        removeOthers();
        return;
    }

    CGFloat left = itemMargin;
    // The hook's margin replaces the usual 8 points for whatever comes first on the left; no hook
    // or an empty answer keeps them.
    if (const auto& hook = leadingMarginHook())
        if (auto margin = hook(*this, itemMargin)) left = *margin;
    // Left items take the back button's place unless the top item says they supplement it.
    bool showBack = backItem() && !top->hidesBackButton() &&
                    (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    // Letting go of the view keeps it out of placed, so removeOthers takes it off the bar.
    if (!showBack) _backButton = nullptr;
    if (showBack) {
        if (!_backButton) {
            _backButton = NSAlloc<UIBarButtonItemView>();
            _backButton->initWithFrame(CGRectZero);
        }
        _backButton->setBackButton(true);
        _backButton->setTitle(backItem()->backButtonTitle());
        _backButton->setAccessibilityIdentifier("UINavigationBar.back");
        // The tap handler holds its own copy of the action, so a back action set later takes
        // effect from the next layout.
        auto action = _backAction;
        _backButton->setTapHandler([action] {
            if (action) action();
        });
        CGSize s = _backButton->sizeThatFits(b.size);
        _backButton->setFrame(CGRectMake(0, 0, s.width, b.size.height));
        place(_backButton, left);
        left += s.width + itemSpacing;
    }
    if (!showBack || top->leftItemsSupplementBackButton()) {
        for (auto& item : top->leftBarButtonItems()) {
            if (item->isSpace()) {
                // A space adds just its own width, without the spacing that follows a real item.
                left += item->width();
                continue;
            }
            auto view = viewFor(item);
            place(view, left);
            left += view->frame().size.width + itemSpacing;
        }
    }
    // The first right item is the outermost. On a 320-point bar a 40-point item sits at 272, and
    // the next one ends at 264.
    CGFloat right = b.size.width - itemMargin;
    for (auto& item : top->rightBarButtonItems()) {
        if (item->isSpace()) {
            right -= item->width();
            continue;
        }
        auto view = viewFor(item);
        right -= view->frame().size.width;
        place(view, right);
        right -= itemSpacing;
    }
    // The title centred on the bar where it fits between the items, else in the room left.
    UIView::Ptr title = top->titleView();
    // A title view takes over from the label, which is then removed with the other unplaced views.
    if (title) _titleLabel = nullptr;
    if (!title) {
        if (!_titleLabel) {
            _titleLabel = NSAlloc<UIBarLabel>();
            _titleLabel->initWithFrame(CGRectZero);
        }
        _titleLabel->setText(top->title());
        _titleLabel->setAttributes(effectiveTitleAttributes());
        _titleLabel->setAccessibilityIdentifier("UINavigationBar.title");
        CGSize s = _titleLabel->sizeThatFits(b.size);
        _titleLabel->setFrame(CGRectMake(0, 0, s.width, b.size.height));
        title = _titleLabel;
    }
    // On a 320-point bar with left at 76 and right at 312, a 200-point title keeps its width;
    // centred it would start at 60, so it moves to 76. If the items leave no room, the width
    // becomes 0, not negative.
    CGFloat width = std::min(title->frame().size.width, std::max<CGFloat>(0, right - left));
    CGFloat x = (b.size.width - width) / 2;
    if (x < left) x = left;
    if (x + width > right) x = right - width;
    CGRect f = title->frame();
    title->setFrame(CGRectMake(x, (b.size.height - f.size.height) / 2, width, f.size.height));
    if (title->superview() != _contentView) _contentView->addSubview(title);
    placed.push_back(title);
    removeOthers();
}
