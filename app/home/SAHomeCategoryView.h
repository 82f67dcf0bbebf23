#pragma once
// The home page's tab strip: one title a tab, each as wide as its text, the selected one larger and
// darker over a short gradient line. A tap selects (reported as the user's); the page selects by code
// too (reported as not the user's). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "CategoryView/CategoryTitleView.h"

class SAHomeCategoryViewDelegate {
public:
    virtual ~SAHomeCategoryViewDelegate() = default;
    // byUser: a tap or a swipe of the list container, not a selection made by code.
    virtual void categoryViewDidSelectItemAtIndex(NSInteger /*index*/, bool /*byUser*/) {}
};

class SAHomeCategoryView : public CategoryTitleView {
public:
    using Ptr = std::shared_ptr<SAHomeCategoryView>;

    void initWithFrame(CGRect frame) override;
    std::shared_ptr<SAHomeCategoryViewDelegate> delegate() const { return _homeDelegate.lock(); }
    void setDelegate(const std::shared_ptr<SAHomeCategoryViewDelegate>& delegate) { _homeDelegate = delegate; }

    using CategoryTitleView::selectItemAtIndex;
    // Out-of-range indexes are ignored.
    void selectItemAtIndex(NSInteger index, bool byUser) { selectIndex(index, byUser); }
    UIView::Ptr indicator() const { return indicators().empty() ? nullptr : indicators().front(); }

protected:
    void reportSelection(NSInteger index, bool byUser) override;

private:
    std::weak_ptr<SAHomeCategoryViewDelegate> _homeDelegate;
};
