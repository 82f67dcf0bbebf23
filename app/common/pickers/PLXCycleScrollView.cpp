/*
 * Connects the wheel column to a weakly held data source and delegate; once the data source is
 * gone the column has no rows.
 */
#include "common/pickers/PLXCycleScrollView.h"

void PLXCycleScrollView::setDataource(std::weak_ptr<PLXCycleScrollViewDatasource> datasource) {
    // Stored first, because reloadData asks for rows through this member.
    _datasource = std::move(datasource);
    reloadData();
}

void PLXCycleScrollView::handleTap(UITapGestureRecognizer*) {
    if (auto delegate = _delegate.lock()) delegate->didClickPage(*this, currentPage());
}

int64_t PLXCycleScrollView::numberOfPages() {
    auto datasource = _datasource.lock();
    return datasource ? datasource->numberOfPages(*this) : 0;
}

UIView::Ptr PLXCycleScrollView::pageAtIndex(int64_t index) {
    auto datasource = _datasource.lock();
    return datasource ? datasource->pageAtIndex(index, *this) : nullptr;
}

void PLXCycleScrollView::didChangeNumber() {
    if (auto delegate = _delegate.lock()) delegate->scrollviewDidChangeNumber();
}
