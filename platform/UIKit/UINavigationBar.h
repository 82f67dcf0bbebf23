#pragma once
// The bar at the top of a navigation controller: the top item's title (or title view), its left and
// right bar button items and, below the first item, a back button titled by the item below (its back
// item's title, else its title, else "Back").
//
// Its look comes from the newer appearance (standardAppearance, scrollEdgeAppearance) when one is set,
// else from the older settings: the background image for the default metrics, else barTintColor, else
// the light translucent default (dark for the black bar style); the shadow image (an empty image: no
// line), else a hairline. The background reaches up under the status bar by backgroundExtension.
//
// appearance() is the process-wide prototype the application sets up: a bar takes the prototype's
// settings when made and again each time it enters a window, except those set on the bar itself (as
// the platform's appearance proxy applied them).
//
// The views inside are plainly named and findable: the background view, a UINavigationBarContentView
// holding UIBarButtonItemView (back button and items), custom item views and a UIBarLabel title.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIBarAppearance.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

enum UIBarStyle : NSInteger { UIBarStyleDefault = 0, UIBarStyleBlack = 1 };
enum UIBarMetrics : NSInteger {
    UIBarMetricsDefault,
    UIBarMetricsCompact,
    UIBarMetricsDefaultPrompt = 101,
    UIBarMetricsCompactPrompt,
};

// The container of a navigation bar's items; a plain view of its own class so code can find it.
class UINavigationBarContentView : public UIView {};

class UINavigationBar : public UIView {
public:
    using Ptr = std::shared_ptr<UINavigationBar>;
    static constexpr CGFloat height = 44;
    // The process-wide rule for the distance of the leading items (back button, left items) from the
    // bar's leading edge, asked in every layout; nullopt keeps the bar's own margin (the application's
    // bar-item spacing fix, installed once at start-up).
    using LeadingMarginHook = std::function<std::optional<CGFloat>(UINavigationBar& bar, CGFloat margin)>;
    static void setLeadingMarginHook(LeadingMarginHook hook);

    // Copies the appearance prototype's settings.
    void initWithFrame(CGRect frame) override;
    static Ptr appearance();

    // Items, bottom to top.
    const std::vector<UINavigationItem::Ptr>& items() const { return _items; }
    void setItems(std::vector<UINavigationItem::Ptr> items, bool animated = false);
    void pushNavigationItem(const UINavigationItem::Ptr& item, bool animated = false);
    UINavigationItem::Ptr popNavigationItemAnimated(bool animated = false);
    UINavigationItem::Ptr topItem() const { return _items.empty() ? nullptr : _items.back(); }
    UINavigationItem::Ptr backItem() const { return _items.size() < 2 ? nullptr : _items[_items.size() - 2]; }
    // What a tap on the back button does (the navigation controller pops).
    void setBackAction(std::function<void()> action) { _backAction = std::move(action); }

    // The older settings.
    UIBarStyle barStyle() const { return _barStyle; }
    void setBarStyle(UIBarStyle style);
    bool isTranslucent() const { return _translucent; }
    void setTranslucent(bool translucent);
    UIColor::Ptr barTintColor() const { return _barTintColor; }
    void setBarTintColor(UIColor::Ptr color);
    const NSAttributes& titleTextAttributes() const { return _titleTextAttributes; }
    void setTitleTextAttributes(const NSAttributes& attributes);
    std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics);
    std::shared_ptr<UIImage> shadowImage() const { return _shadowImage; }
    void setShadowImage(std::shared_ptr<UIImage> image);
    // Hides the view's setter to remember the colour for bars copying the prototype.
    void setTintColor(UIColor::Ptr color) {
        _ownTint = color;
        markExplicit(Tint);
        UIView::setTintColor(std::move(color));
    }
    bool prefersLargeTitles() const { return _prefersLargeTitles; }
    void setPrefersLargeTitles(bool value) { _prefersLargeTitles = value; }

    // The newer appearances; nil: the older settings apply.
    UINavigationBarAppearance::Ptr standardAppearance() const { return _standardAppearance; }
    void setStandardAppearance(UINavigationBarAppearance::Ptr appearance);
    UINavigationBarAppearance::Ptr scrollEdgeAppearance() const { return _scrollEdgeAppearance; }
    void setScrollEdgeAppearance(UINavigationBarAppearance::Ptr appearance);
    UINavigationBarAppearance::Ptr compactAppearance() const { return _compactAppearance; }
    void setCompactAppearance(UINavigationBarAppearance::Ptr appearance) { _compactAppearance = std::move(appearance); }

    // How far the background reaches up above the bar (the status bar's height under a navigation
    // controller at the top of the screen).
    CGFloat backgroundExtension() const { return _backgroundExtension; }
    void setBackgroundExtension(CGFloat extension);

    // The views inside.
    const UIView::Ptr& backgroundView() const { return _backgroundView; }
    const std::shared_ptr<UINavigationBarContentView>& contentView() const { return _contentView; }
    std::shared_ptr<UIBarButtonItemView> backButtonView() const { return _backButton; }
    std::shared_ptr<UIBarLabel> titleLabel() const { return _titleLabel; }

    CGSize sizeThatFits(CGSize size) const override { return {size.width, height}; }
    void willMoveToWindow(const std::shared_ptr<UIWindow>& window) override;
    void layoutSubviews() override;
    void tintColorDidChange() override { setNeedsLayout(); }

private:
    enum Setting : unsigned {
        BarStyle = 1 << 0, Translucent = 1 << 1, BarTint = 1 << 2, TitleAttributes = 1 << 3,
        BackgroundImage = 1 << 4, ShadowImage = 1 << 5, Appearances = 1 << 6, Tint = 1 << 7,
    };
    void markExplicit(Setting setting);
    void copySettings(const UINavigationBar& from);
    void updateBackground();
    NSAttributes effectiveTitleAttributes() const;
    std::vector<UINavigationItem::Ptr> _items;
    UIColor::Ptr _ownTint;
    unsigned _explicitSettings = 0;  // set on the bar itself: the prototype does not override them
    std::function<void()> _backAction;
    UIBarStyle _barStyle = UIBarStyleDefault;
    bool _translucent = true;
    UIColor::Ptr _barTintColor;
    NSAttributes _titleTextAttributes;
    std::map<UIBarMetrics, std::shared_ptr<UIImage>> _backgroundImages;
    std::shared_ptr<UIImage> _shadowImage;
    bool _prefersLargeTitles = false;
    UINavigationBarAppearance::Ptr _standardAppearance, _scrollEdgeAppearance, _compactAppearance;
    CGFloat _backgroundExtension = 0;
    UIView::Ptr _backgroundView;
    UIView::Ptr _shadowView;
    std::shared_ptr<UINavigationBarContentView> _contentView;
    std::shared_ptr<UIBarButtonItemView> _backButton;
    std::shared_ptr<UIBarLabel> _titleLabel;
    std::vector<std::pair<UIBarButtonItem::Ptr, std::shared_ptr<UIBarButtonItemView>>> _itemViews;
};
