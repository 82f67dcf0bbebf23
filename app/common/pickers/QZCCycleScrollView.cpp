/*
 * Passes the column's row requests and scroll reports on to a weakly held data source and
 * delegate.
 */
#include "common/pickers/QZCCycleScrollView.h"

void QZCCycleScrollView::setDataource(std::weak_ptr<QZCCycleScrollViewDatasource> datasource) {
    // Must be stored before the reload, which reads its rows through it.
    _datasource = std::move(datasource);
    reloadData();
}

int64_t QZCCycleScrollView::numberOfPages() {
    auto datasource = _datasource.lock();
    return datasource ? datasource->numberOfPages(*this) : 0;
}

UIView::Ptr QZCCycleScrollView::pageAtIndex(int64_t index) {
    auto datasource = _datasource.lock();
    return datasource ? datasource->pageAtIndex(index, *this) : nullptr;
}

void QZCCycleScrollView::didChangeNumber() {
    if (auto delegate = _delegate.lock()) delegate->scrollviewDidChangeNumber();
}
