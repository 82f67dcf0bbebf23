#pragma once
// The home page's tab strip: one title a tab, each as wide as its text, the selected one larger and
// darker over a short gradient line. A tap selects (reported as the user's); the page selects by code
// too (reported as not the user's). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIScrollView.h"

class SAHomeCategoryViewDelegate {
public:
    virtual ~SAHomeCategoryViewDelegate() = default;
    // byUser: a tap or a swipe of the list container, not a selection made by code.
    virtual void categoryViewDidSelectItemAtIndex(NSInteger /*index*/, bool /*byUser*/) {}
};

class SAHomeCategoryView : public UIScrollView {
public:
    using Ptr = std::shared_ptr<SAHomeCategoryView>;

    void initWithFrame(CGRect frame) override;
    std::shared_ptr<SAHomeCategoryViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<SAHomeCategoryViewDelegate>& delegate) { _delegate = delegate; }

    const std::vector<std::string>& titles() const { return _titles; }
    void setTitles(std::vector<std::string> titles) { _titles = std::move(titles); }
    // Rebuilds the title buttons from titles; the selection is kept when it still exists.
    void reloadData();
    NSInteger selectedIndex() const { return _selectedIndex; }
    // Out-of-range indexes are ignored.
    void selectItemAtIndex(NSInteger index, bool byUser = false);
    const std::vector<UIButton::Ptr>& items() const { return _items; }
    const UIView::Ptr& indicator() const { return _indicator; }

private:
    void drawSelection();

    std::weak_ptr<SAHomeCategoryViewDelegate> _delegate;
    std::vector<std::string> _titles;
    std::vector<UIButton::Ptr> _items;
    UIView::Ptr _indicator;
    NSInteger _selectedIndex = 0;
};
