#pragma once
// Bar appearances (systems 13 and later): background colour or image, shadow colour or image, and
// the title's text attributes, for navigation and tab bars.

#include <memory>

#include "Foundation/NSObject.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIColor.h"

class UIImage;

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

// Tab bars: the item title attributes of the normal and selected states and the icon colours.
class UITabBarAppearance : public UIBarAppearance {
public:
    using Ptr = std::shared_ptr<UITabBarAppearance>;
    const NSAttributes& normalTitleTextAttributes() const { return _normalTitle; }
    void setNormalTitleTextAttributes(const NSAttributes& attributes) { _normalTitle = attributes; }
    const NSAttributes& selectedTitleTextAttributes() const { return _selectedTitle; }
    void setSelectedTitleTextAttributes(const NSAttributes& attributes) { _selectedTitle = attributes; }
    UIColor::Ptr normalIconColor() const { return _normalIcon; }
    void setNormalIconColor(UIColor::Ptr color) { _normalIcon = std::move(color); }
    UIColor::Ptr selectedIconColor() const { return _selectedIcon; }
    void setSelectedIconColor(UIColor::Ptr color) { _selectedIcon = std::move(color); }

private:
    NSAttributes _normalTitle, _selectedTitle;
    UIColor::Ptr _normalIcon, _selectedIcon;
};
