#pragma once
// Bar appearances (systems 13 and later): background colour or image, shadow colour or image, and
// the title's text attributes, for navigation and tab bars.

#include <memory>

#include "Foundation/NSObject.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGeometry.h"

#include "UIKit/Forward.h"

class UIBarAppearance : public NSObject {
public:
    using Ptr = std::shared_ptr<UIBarAppearance>;

    void init() { configureWithDefaultBackground(); }
    // Translucent light background with a hairline shadow.
    void configureWithDefaultBackground();
    // Opaque system background with a hairline shadow.
    void configureWithOpaqueBackground();
    // No background, no shadow.
    void configureWithTransparentBackground();

    UIColor::Ptr backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(UIColor::Ptr color) { _backgroundColor = std::move(color); }
    std::shared_ptr<UIImage> backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(std::shared_ptr<UIImage> image) { _backgroundImage = std::move(image); }
    // nil: no shadow line.
    UIColor::Ptr shadowColor() const { return _shadowColor; }
    void setShadowColor(UIColor::Ptr color) { _shadowColor = std::move(color); }
    std::shared_ptr<UIImage> shadowImage() const { return _shadowImage; }
    void setShadowImage(std::shared_ptr<UIImage> image) { _shadowImage = std::move(image); }
    const NSAttributes& titleTextAttributes() const { return _titleTextAttributes; }
    void setTitleTextAttributes(const NSAttributes& attributes) { _titleTextAttributes = attributes; }

    // A copy (appearances are values on the platform: bars keep their own).
    template <class T> std::shared_ptr<T> copyAs() const {
        auto copy = NSAlloc<T>();
        copy->copyFrom(*this);
        return copy;
    }
    void copyFrom(const UIBarAppearance& other);

private:
    UIColor::Ptr _backgroundColor;
    std::shared_ptr<UIImage> _backgroundImage;
    UIColor::Ptr _shadowColor;
    std::shared_ptr<UIImage> _shadowImage;
    NSAttributes _titleTextAttributes;
};

class UINavigationBarAppearance : public UIBarAppearance {
public:
    using Ptr = std::shared_ptr<UINavigationBarAppearance>;
    const NSAttributes& largeTitleTextAttributes() const { return _largeTitleTextAttributes; }
    void setLargeTitleTextAttributes(const NSAttributes& attributes) { _largeTitleTextAttributes = attributes; }

private:
    NSAttributes _largeTitleTextAttributes;
};

// How tab items look in one state (normal, selected ...).
class UITabBarItemStateAppearance : public NSObject {
public:
    using Ptr = std::shared_ptr<UITabBarItemStateAppearance>;
    const NSAttributes& titleTextAttributes() const { return _titleTextAttributes; }
    void setTitleTextAttributes(const NSAttributes& attributes) { _titleTextAttributes = attributes; }
    UIColor::Ptr iconColor() const { return _iconColor; }
    void setIconColor(UIColor::Ptr color) { _iconColor = std::move(color); }
    UIColor::Ptr badgeBackgroundColor() const { return _badgeBackgroundColor; }
    void setBadgeBackgroundColor(UIColor::Ptr color) { _badgeBackgroundColor = std::move(color); }
    UIOffset titlePositionAdjustment() const { return _titlePositionAdjustment; }
    void setTitlePositionAdjustment(UIOffset offset) { _titlePositionAdjustment = offset; }
    void copyFrom(const UITabBarItemStateAppearance& other) {
        _titleTextAttributes = other._titleTextAttributes;
        _iconColor = other._iconColor;
        _badgeBackgroundColor = other._badgeBackgroundColor;
        _titlePositionAdjustment = other._titlePositionAdjustment;
    }

private:
    NSAttributes _titleTextAttributes;
    UIColor::Ptr _iconColor, _badgeBackgroundColor;
    UIOffset _titlePositionAdjustment{};
};

// How tab items look in each state, for one layout.
class UITabBarItemAppearance : public NSObject {
public:
    using Ptr = std::shared_ptr<UITabBarItemAppearance>;
    UITabBarItemAppearance()
        : _normal(NSNew<UITabBarItemStateAppearance>()), _selected(NSNew<UITabBarItemStateAppearance>()),
          _disabled(NSNew<UITabBarItemStateAppearance>()) {}
    const UITabBarItemStateAppearance::Ptr& normal() const { return _normal; }
    const UITabBarItemStateAppearance::Ptr& selected() const { return _selected; }
    const UITabBarItemStateAppearance::Ptr& disabled() const { return _disabled; }
    void copyFrom(const UITabBarItemAppearance& other) {
        _normal->copyFrom(*other._normal);
        _selected->copyFrom(*other._selected);
        _disabled->copyFrom(*other._disabled);
    }

private:
    UITabBarItemStateAppearance::Ptr _normal, _selected, _disabled;
};

// Tab bars (systems 13 and later): the bar's background and shadow, and the items' look per layout (the
// phone in portrait uses the stacked layout).
class UITabBarAppearance : public UIBarAppearance {
public:
    using Ptr = std::shared_ptr<UITabBarAppearance>;
    UITabBarAppearance()
        : _stacked(NSNew<UITabBarItemAppearance>()), _inline(NSNew<UITabBarItemAppearance>()),
          _compactInline(NSNew<UITabBarItemAppearance>()) {}
    const UITabBarItemAppearance::Ptr& stackedLayoutAppearance() const { return _stacked; }
    const UITabBarItemAppearance::Ptr& inlineLayoutAppearance() const { return _inline; }
    const UITabBarItemAppearance::Ptr& compactInlineLayoutAppearance() const { return _compactInline; }
    // A copy with the items' looks.
    Ptr copy() const {
        auto c = copyAs<UITabBarAppearance>();
        c->_stacked->copyFrom(*_stacked);
        c->_inline->copyFrom(*_inline);
        c->_compactInline->copyFrom(*_compactInline);
        return c;
    }

private:
    UITabBarItemAppearance::Ptr _stacked, _inline, _compactInline;
};
