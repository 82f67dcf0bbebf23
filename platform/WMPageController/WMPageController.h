#pragma once
// A container of pages with a menu bar above them. Its data source gives the number of pages, their titles,
// the page at an index and the frames of the menu bar and the content; each page is made the first time it is
// shown and kept. A selection that differs from the page shown, from the menu, from selectIndex or from a swipe
// (when scrollEnable is on), goes to menuViewDidSelectedIndex with the new and the previous index; the base
// switches the page there, so a subclass that extends it decides whether the switch happens by passing it
// on. Selecting the page shown reports nothing. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIViewController.h"

class WMPageController;
class WMMenuView;

class WMPageControllerDataSource {
public:
    virtual ~WMPageControllerDataSource() = default;
    virtual NSInteger numbersOfChildControllersInPageController(WMPageController& pageController) = 0;
    virtual std::string titleAtIndex(WMPageController& /*pageController*/, NSInteger /*index*/) { return {}; }
    // A new page for the index; asked once for each index.
    virtual UIViewController::Ptr viewControllerAtIndex(WMPageController& pageController, NSInteger index) = 0;
    // In the page controller's view.
    virtual CGRect preferredFrameForMenuView(WMPageController& pageController, WMMenuView& menuView) = 0;
    virtual CGRect preferredFrameForContentView(WMPageController& pageController, UIScrollView& contentView) = 0;
};

class WMPageControllerDelegate {
public:
    virtual ~WMPageControllerDelegate() = default;
    // Before a page is first put on screen, and each time it comes back.
    virtual void willEnterViewController(WMPageController& /*pageController*/, const UIViewController::Ptr& /*page*/,
                                         NSInteger /*index*/) {}
    // After the switch to a page.
    virtual void didEnterViewController(WMPageController& /*pageController*/, const UIViewController::Ptr& /*page*/,
                                        NSInteger /*index*/) {}
};

enum WMMenuViewStyle : NSInteger {
    WMMenuViewStyleDefault,  // titles only
    WMMenuViewStyleLine,     // a progress line under the selected title
};

// How the menu bar looks; set on the page controller before its view loads.
struct WMMenuLook {
    CGFloat titleSizeNormal = 15;
    CGFloat titleSizeSelected = 15;
    UIColor::Ptr titleColorNormal;    // nil: dark grey
    UIColor::Ptr titleColorSelected;  // nil: black
    UIColor::Ptr menuBGColor;         // nil: white
    WMMenuViewStyle menuViewStyle = WMMenuViewStyleDefault;
    UIColor::Ptr progressColor;       // nil: the selected title colour
    CGFloat progressHeight = 2;
    // 0: as wide as the item.
    CGFloat progressWidth = 0;
    // Between the line's bottom and the bar's bottom edge.
    CGFloat progressViewBottomSpace = 0;
};

// The menu bar: one title button a page spread evenly, the selected one in the selected colour. A tap goes to
// the page controller's menuViewDidTapIndex.
class WMMenuView : public UIView {
public:
    using Ptr = std::shared_ptr<WMMenuView>;

    void initWithFrame(CGRect frame) override;
    void setTitles(const std::vector<std::string>& titles);
    const std::vector<UIButton::Ptr>& items() const { return _items; }
    NSInteger selectedIndex() const { return _selectedIndex; }
    // Marks the title of the page shown; reports nothing.
    void markSelected(NSInteger index);
    void setLook(const WMMenuLook& look);
    const WMMenuLook& look() const { return _look; }
    // The line under the selected title; hidden unless the style is WMMenuViewStyleLine.
    const UIView::Ptr& progressView() const { return _progressView; }
    void layoutSubviews() override;

private:
    friend class WMPageController;
    void styleItems();
    std::weak_ptr<WMPageController> _pageController;
    std::vector<UIButton::Ptr> _items;
    UIView::Ptr _progressView;
    WMMenuLook _look;
    NSInteger _selectedIndex = 0;
};

class WMPageController : public UIViewController, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<WMPageController>;

    void init() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    std::shared_ptr<WMPageControllerDataSource> dataSource() const { return _dataSource.lock(); }
    void setDataSource(std::weak_ptr<WMPageControllerDataSource> dataSource) { _dataSource = std::move(dataSource); }
    std::shared_ptr<WMPageControllerDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<WMPageControllerDelegate> delegate) { _delegate = std::move(delegate); }

    // The index of the page shown (before the view loads: the page it opens on).
    NSInteger selectIndex() const { return _selectIndex; }
    // Asks for the page: a different index is reported to menuViewDidSelectedIndex; before the view loads it
    // only sets the page to open on.
    void setSelectIndex(NSInteger index);
    // Whether a swipe over the content switches pages; on by default.
    bool scrollEnable() const { return _scrollEnable; }
    void setScrollEnable(bool enable);

    // The menu bar's look; applied when the view loads and on every later call.
    const WMMenuLook& menuLook() const { return _menuLook; }
    void setMenuLook(const WMMenuLook& look);

    const WMMenuView::Ptr& menuView() const { return _menuView; }
    const UIScrollView::Ptr& scrollView() const { return _scrollView; }
    // The page made for the index, or nil while it has not been shown.
    UIViewController::Ptr cachedViewController(NSInteger index) const;
    // The page shown.
    UIViewController::Ptr currentViewController() const { return cachedViewController(_selectIndex); }
    // Asks the data source again: the pages made so far are dropped and the selected one is made anew.
    void reloadData();

    // A selection that differs from the page shown; the base switches to `index` when it names a page.
    virtual void menuViewDidSelectedIndex(WMMenuView& menu, NSInteger index, NSInteger currentIndex);
    // A tap on a title of the menu bar (also the one shown); the base selects that page.
    virtual void menuViewDidTapIndex(WMMenuView& menu, NSInteger index, NSInteger currentIndex);

    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;

private:
    NSInteger pageCount();
    void layoutPages();
    // Makes the page when needed and puts its view at its place in the content.
    UIViewController::Ptr placePage(NSInteger index);
    void showPage(NSInteger index);
    void keepOnlyShownPage();
    void pageFromOffset();
    void reportSelection(NSInteger index);

    std::weak_ptr<WMPageControllerDataSource> _dataSource;
    std::weak_ptr<WMPageControllerDelegate> _delegate;
    WMMenuView::Ptr _menuView;
    UIScrollView::Ptr _scrollView;
    std::map<NSInteger, UIViewController::Ptr> _pages;
    WMMenuLook _menuLook;
    NSInteger _selectIndex = 0;
    bool _scrollEnable = true;
};
