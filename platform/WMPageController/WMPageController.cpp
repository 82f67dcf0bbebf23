/*
 * Lays pages side by side in a paging scroll view, page i at i times the content width, under a
 * bar of title buttons. Loading the view builds both and ends in reloadData, which fills the bar
 * and shows the selected page directly. Later changes, whether from a tap, setSelectIndex or a
 * finished swipe, meet in reportSelection, which calls the overridable menuViewDidSelectedIndex;
 * the base goes on to showPage. _selectIndex is the shared state: the placing of pages, the scroll
 * offset and the marked title all follow it, so it is set before they are refreshed.
 */
#include "WMPageController/WMPageController.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

// ---- The menu bar ----

void WMMenuView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setClipsToBounds(true);
    setBackgroundColor(UIColor::whiteColor());
    // styleItems and layoutSubviews use this view unchecked, so initWithFrame must run before
    // setLook, setTitles or markSelected.
    _progressView = NSAlloc<UIView>();
    _progressView->initWithFrame(CGRectZero);
    _progressView->setHidden(true);
    addSubview(_progressView);
}

void WMMenuView::setLook(const WMMenuLook& look) {
    _look = look;
    setBackgroundColor(look.menuBGColor ? look.menuBGColor : UIColor::whiteColor());
    styleItems();
    setNeedsLayout();
}

// Colours are set per control state, but the font is one per label, so this has to run again
// whenever the selection moves, not just when the look or the titles change.
void WMMenuView::styleItems() {
    const auto normal = _look.titleColorNormal ? _look.titleColorNormal : UIColor::darkGrayColor();
    const auto selected = _look.titleColorSelected ? _look.titleColorSelected : UIColor::blackColor();
    for (const auto& item : _items) {
        item->setTitleColor(normal, UIControlStateNormal);
        item->setTitleColor(selected, UIControlStateSelected);
        const bool isSelected = item->tag() == _selectedIndex;
        item->titleLabel()->setFont(UIFont::systemFontOfSize(isSelected ? _look.titleSizeSelected : _look.titleSizeNormal));
    }
    _progressView->setBackgroundColor(_look.progressColor ? _look.progressColor : selected);
    _progressView->setHidden(_look.menuViewStyle != WMMenuViewStyleLine || _items.empty());
}

void WMMenuView::setTitles(const std::vector<std::string>& titles) {
    for (const auto& item : _items) item->removeFromSuperview();
    _items.clear();
    // The menu owns its buttons and they hold this action, so capturing the menu strongly would
    // form a cycle and keep it alive.
    auto weak = NSWeak<WMMenuView>(this);
    for (size_t i = 0; i < titles.size(); ++i) {
        auto item = UIButton::buttonWithType(UIButtonTypeCustom);
        item->setTitle(titles[i], UIControlStateNormal);
        // The tag is the page index; the tap action, markSelected and styleItems all read it back.
        item->setTag(NSInteger(i));
        item->setAccessibilityIdentifier(titles[i]);
        item->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto menu = weak.lock();
            auto controller = menu ? menu->_pageController.lock() : nullptr;
            if (controller && sender) controller->menuViewDidTapIndex(*menu, sender->tag(), controller->selectIndex());
        }, UIControlEventTouchUpInside);
        addSubview(item);
        _items.push_back(item);
    }
    // New buttons start unselected and unstyled, so the current selection is applied to them
    // again.
    markSelected(_selectedIndex);
    setNeedsLayout();
}

void WMMenuView::markSelected(NSInteger index) {
    _selectedIndex = index;
    for (const auto& item : _items) item->setSelected(item->tag() == index);
    styleItems();
    setNeedsLayout();
}

void WMMenuView::layoutSubviews() {
    UIView::layoutSubviews();
    if (_items.empty()) return;
    const CGSize size = bounds().size;
    // For example, a bar 320 wide with four titles gives items of 80; with a progressWidth of 20
    // and index 2 the line starts at 160 + (80 - 20) / 2 = 190.
    const CGFloat width = size.width / CGFloat(_items.size());
    for (size_t i = 0; i < _items.size(); ++i)
        _items[i]->setFrame(CGRectMake(width * CGFloat(i), 0, width, size.height));
    const CGFloat lineWidth = _look.progressWidth > 0 ? std::min(_look.progressWidth, width) : width;
    // A selection without a title still gets a line position at the nearest item. The return for
    // no items above is needed, as std::clamp requires an upper bound not below the lower.
    const NSInteger shown = std::clamp<NSInteger>(_selectedIndex, 0, NSInteger(_items.size()) - 1);
    _progressView->setFrame(CGRectMake(width * CGFloat(shown) + (width - lineWidth) / 2,
                                       size.height - _look.progressViewBottomSpace - _look.progressHeight, lineWidth,
                                       _look.progressHeight));
    // The buttons are added after the line and would otherwise lie over it.
    bringSubviewToFront(_progressView);
}

// ---- The page controller ----

void WMPageController::init() { UIViewController::init(); }

void WMPageController::viewDidLoad() {
    UIViewController::viewDidLoad();
    _scrollView = NSAlloc<UIScrollView>();
    _scrollView->initWithFrame(view()->bounds());
    _scrollView->setPagingEnabled(true);
    _scrollView->setScrollEnabled(_scrollEnable);
    _scrollView->setBounces(false);
    _scrollView->setShowsHorizontalScrollIndicator(false);
    _scrollView->setShowsVerticalScrollIndicator(false);
    _scrollView->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    // shared_from_this needs the controller to be owned by a shared_ptr by the time its view
    // loads.
    _scrollView->setDelegate(std::static_pointer_cast<WMPageController>(shared_from_this()));
    view()->addSubview(_scrollView);
    _menuView = NSAlloc<WMMenuView>();
    _menuView->initWithFrame(CGRectZero);
    _menuView->_pageController = std::static_pointer_cast<WMPageController>(shared_from_this());
    _menuView->setLook(_menuLook);
    view()->addSubview(_menuView);
    // Comes last because reloadData does nothing but drop pages while there is no menu bar.
    reloadData();
}

void WMPageController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    layoutPages();
}

// Asked afresh on each call; a missing data source or a negative answer counts as no pages.
NSInteger WMPageController::pageCount() {
    auto source = dataSource();
    return source ? std::max<NSInteger>(0, source->numbersOfChildControllersInPageController(*this)) : 0;
}

// Detaches and forgets the cached pages, then rebuilds titles and content. A selection past the
// new end falls back to the first page: index 4 with three pages left becomes 0.
void WMPageController::reloadData() {
    for (const auto& [index, page] : _pages) {
        if (page->isViewLoaded()) page->view()->removeFromSuperview();
        page->removeFromParentViewController();
    }
    _pages.clear();
    if (!_menuView) return;
    const NSInteger count = pageCount();
    std::vector<std::string> titles;
    if (auto source = dataSource())
        for (NSInteger i = 0; i < count; ++i) titles.push_back(source->titleAtIndex(*this, i));
    _menuView->setTitles(titles);
    if (_selectIndex >= count) _selectIndex = 0;
    // The frames come first, since placePage takes a page's size and position from the scroll
    // view's bounds.
    layoutPages();
    if (count > 0) showPage(_selectIndex);
}

void WMPageController::layoutPages() {
    if (!_scrollView || !_menuView) return;
    auto source = dataSource();
    if (!source) return;
    _menuView->setFrame(source->preferredFrameForMenuView(*this, *_menuView));
    _scrollView->setFrame(source->preferredFrameForContentView(*this, *_scrollView));
    const CGSize size = _scrollView->bounds().size;
    _scrollView->setContentSize(CGSizeMake(size.width * CGFloat(pageCount()), size.height));
    for (const auto& [index, page] : _pages)
        if (page->isViewLoaded()) page->view()->setFrame(CGRectMake(size.width * CGFloat(index), 0, size.width, size.height));
    // While a finger or its momentum moves the content, setting the offset here would pull it back
    // to the selected page.
    if (!_scrollView->isDragging() && !_scrollView->isDecelerating())
        _scrollView->setContentOffset(CGPointMake(size.width * CGFloat(_selectIndex), 0));
}

UIViewController::Ptr WMPageController::cachedViewController(NSInteger index) const {
    auto found = _pages.find(index);
    return found == _pages.end() ? nullptr : found->second;
}

// Gives null for an index outside the pages or when the data source has no page; null is not
// cached, so the next call asks again. A page already in the content is returned untouched,
// without another willEnterViewController. Neighbours placed for a drag get that call too, even if
// the swipe never reaches them.
UIViewController::Ptr WMPageController::placePage(NSInteger index) {
    if (index < 0 || index >= pageCount()) return nullptr;
    auto page = cachedViewController(index);
    if (!page) {
        auto source = dataSource();
        page = source ? source->viewControllerAtIndex(*this, index) : nullptr;
        if (!page) return nullptr;
        _pages[index] = page;
        addChildViewController(page);
    }
    if (page->view()->superview() != _scrollView) {
        if (auto listener = delegate()) listener->willEnterViewController(*this, page, index);
        const CGSize size = _scrollView->bounds().size;
        page->view()->setFrame(CGRectMake(size.width * CGFloat(index), 0, size.width, size.height));
        _scrollView->addSubview(page->view());
        page->didMoveToParentViewController(self<UIViewController>());
    }
    return page;
}

void WMPageController::showPage(NSInteger index) {
    auto page = placePage(index);
    if (!page) return;
    // Set before keepOnlyShownPage, which removes the views of all other indices. When no page
    // could be made, the old selection stands.
    _selectIndex = index;
    _menuView->markSelected(index);
    keepOnlyShownPage();
    if (auto listener = delegate()) listener->didEnterViewController(*this, page, index);
}

void WMPageController::keepOnlyShownPage() {
    // Only the page shown stays in the content, so only it appears.
    for (const auto& [index, page] : _pages)
        if (index != _selectIndex && page->isViewLoaded() && page->view()->superview()) page->view()->removeFromSuperview();
    const CGSize size = _scrollView->bounds().size;
    _scrollView->setContentOffset(CGPointMake(size.width * CGFloat(_selectIndex), 0));
}

void WMPageController::setSelectIndex(NSInteger index) {
    if (!isViewLoaded()) {
        _selectIndex = index;
        return;
    }
    // The range is not checked here: an override of menuViewDidSelectedIndex may receive an index
    // that names no page, and the base ignores it.
    if (index == _selectIndex) return;
    reportSelection(index);
}

void WMPageController::reportSelection(NSInteger index) {
    // Holds the controller through the overridable call, which could release its last owner,
    // because members are still used afterwards.
    auto keep = self<WMPageController>();
    menuViewDidSelectedIndex(*_menuView, index, _selectIndex);
    // A switch the subclass held back leaves the content on the page shown.
    keepOnlyShownPage();
}

void WMPageController::setMenuLook(const WMMenuLook& look) {
    _menuLook = look;
    if (_menuView) _menuView->setLook(look);
}

void WMPageController::menuViewDidTapIndex(WMMenuView&, NSInteger index, NSInteger) { setSelectIndex(index); }

void WMPageController::menuViewDidSelectedIndex(WMMenuView&, NSInteger index, NSInteger) {
    if (index < 0 || index >= pageCount()) return;
    showPage(index);
}

void WMPageController::setScrollEnable(bool enable) {
    _scrollEnable = enable;
    if (_scrollView) _scrollView->setScrollEnabled(enable);
}

// At the first or last page one of these indices is out of range, and placePage turns it away.
void WMPageController::scrollViewWillBeginDragging(UIScrollView&) {
    // The neighbours come into the content while a finger moves it.
    placePage(_selectIndex - 1);
    placePage(_selectIndex + 1);
}

// Without momentum the content has already stopped, so the page is settled now; otherwise
// scrollViewDidEndDecelerating does it.
void WMPageController::scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) {
    if (!willDecelerate) pageFromOffset();
}

void WMPageController::scrollViewDidEndDecelerating(UIScrollView&) { pageFromOffset(); }

void WMPageController::pageFromOffset() {
    const CGFloat width = _scrollView->bounds().size.width;
    if (width <= 0) return;
    // Rounds to the nearest page: at width 320 an offset of 500 is 1.56 and gives page 2, while
    // 470 is 1.47 and gives page 1.
    const auto index = NSInteger(std::lround(_scrollView->contentOffset().x / width));
    if (index != _selectIndex && index >= 0 && index < pageCount()) reportSelection(index);
    else keepOnlyShownPage();
}
