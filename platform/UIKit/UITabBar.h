#pragma once
// The bar of tabs at the bottom of a tab bar controller: one UITabBarButton per item, the selected one
// in the tint colour, the others in unselectedItemTintColor (grey unless set). A tap on a button asks
// the selection handler (the tab bar controller), which decides. appearance() is the prototype bars
// take their settings from when made and when entering a window, except those set on the bar itself,
// as for navigation bars.

#include <functional>
#include <memory>
#include <vector>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIBarAppearance.h"
#include "UIKit/UITabBarItem.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

// One tab's view: its image (an image view, the first subview) over its title, with the badge. Tests
// find it by the title.
class UITabBarButton : public UIView {
public:
    using Ptr = std::shared_ptr<UITabBarButton>;
    void initWithFrame(CGRect frame) override;
    UITabBarItem::Ptr item() const { return _item; }
    void setItem(UITabBarItem::Ptr item, bool selected, UIColor::Ptr color, const NSAttributes& attributes);
    bool isSelected() const { return _selected; }
    const std::shared_ptr<UIImageView>& imageView() const { return _imageView; }
    void setTapHandler(std::function<void()> handler) { _tap = std::move(handler); }
    std::string textForFinding() const override;
    void drawRect(CGRect rect) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

private:
    UITabBarItem::Ptr _item;
    std::shared_ptr<UIImageView> _imageView;
    bool _selected = false;
    UIColor::Ptr _color;
    NSAttributes _attributes;
    std::function<void()> _tap;
};

class UITabBar : public UIView {
public:
    using Ptr = std::shared_ptr<UITabBar>;
    static constexpr CGFloat height = 49;  // plus the bottom safe area

    void initWithFrame(CGRect frame) override;
    static Ptr appearance();

    const std::vector<UITabBarItem::Ptr>& items() const { return _items; }
    void setItems(std::vector<UITabBarItem::Ptr> items, bool animated = false);
    UITabBarItem::Ptr selectedItem() const { return _selectedItem; }
    void setSelectedItem(UITabBarItem::Ptr item);
    // A tap on an item's button.
    void setSelectionHandler(std::function<void(const UITabBarItem::Ptr&)> handler) { _selection = std::move(handler); }

    void setTintColor(UIColor::Ptr color) {
        _ownTint = color;
        markExplicit(Tint);
        UIView::setTintColor(std::move(color));
    }
    UIColor::Ptr unselectedItemTintColor() const { return _unselectedItemTintColor; }
    void setUnselectedItemTintColor(UIColor::Ptr color);
    UIColor::Ptr barTintColor() const { return _barTintColor; }
    void setBarTintColor(UIColor::Ptr color);
    std::shared_ptr<UIImage> backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(std::shared_ptr<UIImage> image);
    std::shared_ptr<UIImage> shadowImage() const { return _shadowImage; }
    void setShadowImage(std::shared_ptr<UIImage> image);
    bool isTranslucent() const { return _translucent; }
    void setTranslucent(bool translucent);
    UITabBarAppearance::Ptr standardAppearance() const { return _standardAppearance; }
    void setStandardAppearance(UITabBarAppearance::Ptr appearance);
    UITabBarAppearance::Ptr scrollEdgeAppearance() const { return _scrollEdgeAppearance; }
    void setScrollEdgeAppearance(UITabBarAppearance::Ptr appearance);

    std::vector<UITabBarButton::Ptr> buttons() const;
    const UIView::Ptr& backgroundView() const { return _backgroundView; }
    void layoutSubviews() override;
    void tintColorDidChange() override { setNeedsLayout(); }
    void willMoveToWindow(const std::shared_ptr<UIWindow>& window) override;

private:
    enum Setting : unsigned {
        Tint = 1 << 0, UnselectedTint = 1 << 1, BarTint = 1 << 2, BackgroundImage = 1 << 3,
        ShadowImage = 1 << 4, Translucent = 1 << 5, Appearances = 1 << 6,
    };
    void markExplicit(Setting setting);
    void copySettings(const UITabBar& from);
    void updateBackground();
    std::vector<UITabBarItem::Ptr> _items;
    UITabBarItem::Ptr _selectedItem;
    std::function<void(const UITabBarItem::Ptr&)> _selection;
    UIColor::Ptr _ownTint, _unselectedItemTintColor, _barTintColor;
    unsigned _explicitSettings = 0;
    std::shared_ptr<UIImage> _backgroundImage, _shadowImage;
    bool _translucent = true;
    UITabBarAppearance::Ptr _standardAppearance, _scrollEdgeAppearance;
    UIView::Ptr _backgroundView, _shadowView;
};
