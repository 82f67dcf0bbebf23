#pragma once
// What the two cyclic wheel columns (PLXCycleScrollView, QZCCycleScrollView) share: one column of a
// date-time picker showing five rows of an endless list, the middle row the selection.
//
// The column is its scroll view's delegate. The scroll view fills it, is seven rows high (row = column
// height / 5), shows no indicators and rests one row down, so subviews 1 to 5 are the visible rows and
// subview 3 the selected one. Rows 0 to 6 show pages curPage - 1 to curPage + 5 after wrapping. A
// scroll past two rows moves on one page, one to the top moves back one; any other scroll springs back
// when the drag or deceleration ends. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "UIKit/UIColor.h"
#include "UIKit/UIScrollView.h"

class CycleScrollColumn : public UIView, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<CycleScrollColumn>;
    static constexpr int kVisibleRows = 5;
    static constexpr int kLoadedRows = 7;

    void initWithFrame(CGRect frame) override;

    const UIScrollView::Ptr& scrollView() const { return _scrollView; }
    // The page of the first loaded row plus one (row 1); setting does not reload.
    int64_t curPage() const { return _curPage; }
    void setCurrentSelectPage(int64_t page) { _curPage = page; }
    // The page count of the last reload.
    int64_t totalPages() const { return _totalPages; }
    // The page count before the last reload.
    int64_t oldPage() const { return _oldPage; }

    // Asks the data source for the page count; 0 leaves the rows as they are, else loads them.
    void reloadData();
    // The page index wrapped into the column: negative indices get the count added, count to count + 4
    // become 0 to 4, any other index stays (a data source may serve indices beyond its count: the year
    // column of a picker without a year range numbers its rows by the year). A column of fewer than five
    // pages, whose rows would reach beyond that, wraps every index up to count + 4 into its pages.
    int64_t wrap(int64_t index) const;
    int64_t wrapIndex(int64_t index, int64_t count) const;
    // Restyles the visible rows (subviews 1 to 5 that are labels): 14, 16, 18, 16, 14 points, outer,
    // near and middle colours. Nothing without subviews.
    void setAfterScrollShowView(UIScrollView& scrollView, int64_t currentPage);
    // When the page is the current one, row 1 becomes the view and the rows are added again.
    void setViewContent(const UIView::Ptr& view, int64_t index);

    // UIScrollViewDelegate.
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

    void layoutSubviews() override;

protected:
    // The data source's answers; the delegate's scrollviewDidChangeNumber.
    virtual int64_t numberOfPages() = 0;
    virtual UIView::Ptr pageAtIndex(int64_t index) = 0;
    virtual void didChangeNumber() = 0;
    virtual UIColor::Ptr outerColor() const = 0;
    virtual UIColor::Ptr nearColor() const = 0;

private:
    CGFloat rowHeight() const { return bounds().size.height / kVisibleRows; }
    void loadRows();
    void addRows();
    void settle(UIScrollView& scrollView);

    UIScrollView::Ptr _scrollView;
    std::vector<UIView::Ptr> _rows;
    int64_t _curPage = 0;
    int64_t _totalPages = 0;
    int64_t _oldPage = 0;
};
