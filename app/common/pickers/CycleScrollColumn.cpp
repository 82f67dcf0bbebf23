/*
 * Makes a wheel seem endless with seven row views. When the offset passes two rows or reaches the
 * top, the current page moves by one, the rows are fetched again from the subclass and the offset
 * returns to one row. reloadData must run first, since nothing loads while the page count is 0.
 * didChangeNumber comes after the rows have moved, so the subclass can read the new middle row
 * there.
 */
#include "common/pickers/CycleScrollColumn.h"

#include <cmath>

#include "UIKit/UILabel.h"

void CycleScrollColumn::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _scrollView = NSNew<UIScrollView>();
    _scrollView->setFrame(bounds());
    _scrollView->setShowsVerticalScrollIndicator(false);
    _scrollView->setShowsHorizontalScrollIndicator(false);
    // Weak because the column owns the scroll view; a strong delegate would be a cycle.
    _scrollView->setDelegate(std::weak_ptr<UIScrollViewDelegate>(self<CycleScrollColumn>()));
    _scrollView->setContentSize(CGSizeMake(bounds().size.width, rowHeight() * kLoadedRows));
    addSubview(_scrollView);
    // The delegate is already set, so this can reach didChangeNumber while no rows exist.
    _scrollView->setContentOffset(CGPointMake(0, rowHeight()));
}

void CycleScrollColumn::layoutSubviews() {
    UIView::layoutSubviews();
    if (_scrollView->frame().size == bounds().size) return;
    _scrollView->setFrame(bounds());
    _scrollView->setContentSize(CGSizeMake(bounds().size.width, rowHeight() * kLoadedRows));
}

int64_t CycleScrollColumn::wrapIndex(int64_t index, int64_t count) const {
    if (count <= 0) return index;
    // A short column keeps its near rows among its pages; far indices still pass as they are.
    if (count < kVisibleRows && index <= count + 4) return ((index % count) + count) % count;
    // With 12 pages, -1 becomes 11, 12 becomes 0, 15 becomes 3, and 17 stays 17.
    if (index < 0) index += count;
    if (index == count) return 0;
    if (index > count && index <= count + 4) return index - count;
    return index;
}

int64_t CycleScrollColumn::wrap(int64_t index) const { return wrapIndex(index, _totalPages); }

void CycleScrollColumn::reloadData() {
    const int64_t count = numberOfPages();
    _oldPage = _totalPages;
    _totalPages = count;
    if (count == 0) return;
    loadRows();
}

void CycleScrollColumn::loadRows() {
    if (_totalPages == 0) return;
    // Keeps the column alive while the subclass's page source runs.
    auto keep = self<CycleScrollColumn>();
    std::vector<UIView::Ptr> rows;
    for (int k = 0; k < kLoadedRows; ++k) rows.push_back(pageAtIndex(wrap(_curPage - 1 + k)));
    _rows = std::move(rows);
    for (int k = 0; k < kLoadedRows; ++k) {
        if (!_rows[k]) continue;
        CGRect frame = _rows[k]->frame();
        // The offset is added to the row's own y, so pageAtIndex must give a view at y 0 each
        // time: at height 40, row 3 lands at 120, and a reused view would drift further down.
        frame.origin.y += frame.size.height * k;
        _rows[k]->setFrame(frame);
    }
    addRows();
}

void CycleScrollColumn::addRows() {
    // Loops over a copy, because removing a view changes the list of subviews.
    for (const auto& subview : std::vector<UIView::Ptr>(_scrollView->subviews())) subview->removeFromSuperview();
    for (const auto& row : _rows) {
        if (row) _scrollView->addSubview(row);
    }
    // At one row down neither limit in scrollViewDidScroll is met, so a callback from this line
    // does not load again.
    _scrollView->setContentOffset(CGPointMake(0, rowHeight()));
}

void CycleScrollColumn::setViewContent(const UIView::Ptr& view, int64_t index) {
    // addRows does not place the view, so its frame must already be one row down.
    if (index != _curPage || _rows.size() < 2) return;
    _rows[1] = view;
    addRows();
}

void CycleScrollColumn::setAfterScrollShowView(UIScrollView& scrollView, int64_t /*currentPage*/) {
    const auto subviews = scrollView.subviews();
    if (subviews.empty()) return;
    static const CGFloat sizes[] = {14, 16, 18, 16, 14};
    // Subview positions match rows only if no page was null, since addRows leaves null rows out.
    for (int i = 1; i <= kVisibleRows && size_t(i) < subviews.size(); ++i) {
        auto label = std::dynamic_pointer_cast<UILabel>(subviews[i]);
        if (!label) continue;
        label->setFont(UIFont::systemFontOfSize(sizes[i - 1]));
        label->setTextColor(i == 3 ? UIColor::blackColor() : (i == 2 || i == 4) ? nearColor() : outerColor());
    }
}

void CycleScrollColumn::scrollViewDidScroll(UIScrollView& scrollView) {
    auto keep = self<CycleScrollColumn>();
    const CGFloat row = rowHeight();
    if (row <= 0) return;
    const CGFloat y = scrollView.contentOffset().y;
    const int64_t yi = int64_t(y);
    const int64_t rowsScrolled = int64_t(y / row);
    // With rows of 40 points, 80 stays and 81 moves on a page; anything below 1 moves back.
    if (yi > int64_t(2 * row)) {
        _curPage = wrap(_curPage + 1);
        loadRows();
    }
    if (yi <= 0) {
        _curPage = wrap(_curPage - 1);
        loadRows();
    }
    // rowsScrolled comes from the offset before any reload, so after a page change it is not 1 and
    // the new, unstyled labels get their fonts and colours.
    if (rowsScrolled != 1) setAfterScrollShowView(scrollView, 1);
    didChangeNumber();
}

void CycleScrollColumn::scrollViewWillBeginDragging(UIScrollView& scrollView) { setAfterScrollShowView(scrollView, 1); }

void CycleScrollColumn::scrollViewWillBeginDecelerating(UIScrollView& scrollView) {
    setAfterScrollShowView(scrollView, 1);
}

void CycleScrollColumn::scrollViewDidEndDragging(UIScrollView& scrollView, bool) { settle(scrollView); }

void CycleScrollColumn::scrollViewDidEndDecelerating(UIScrollView& scrollView) { settle(scrollView); }

void CycleScrollColumn::settle(UIScrollView& scrollView) {
    auto keep = self<CycleScrollColumn>();
    scrollView.setContentOffset(CGPointMake(0, rowHeight()), true);
    setAfterScrollShowView(scrollView, 1);
    didChangeNumber();
}
