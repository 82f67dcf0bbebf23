#pragma once
// The endless wheel column of HcdDateTimePickerView (see CycleScrollColumn for rows, wrapping and
// scrolling). Outer rows RGB 186, near rows RGB 113.

#include <cstdint>
#include <memory>

#include "common/pickers/CycleScrollColumn.h"

class QZCCycleScrollView;

class QZCCycleScrollViewDatasource {
public:
    virtual ~QZCCycleScrollViewDatasource() = default;
    virtual int64_t numberOfPages(QZCCycleScrollView& scrollView) = 0;
    // The row view of the page: origin (0, 0), the row's height.
    virtual UIView::Ptr pageAtIndex(int64_t index, QZCCycleScrollView& scrollView) = 0;
};

class QZCCycleScrollViewDelegate {
public:
    virtual ~QZCCycleScrollViewDelegate() = default;
    virtual void didClickPage(QZCCycleScrollView& /*scrollView*/, int64_t /*index*/) {}
    // After every scroll step and when a drag or deceleration ends.
    virtual void scrollviewDidChangeNumber() {}
};

class QZCCycleScrollView : public CycleScrollColumn {
public:
    using Ptr = std::shared_ptr<QZCCycleScrollView>;

    // The first visible row's page; setting does not reload.
    void setCurPage(int64_t page) { setCurrentSelectPage(page); }
    // Stored only; the column does not use it.
    int64_t currentPage() const { return _currentPage; }
    void setCurrentPage(int64_t page) { _currentPage = page; }
    std::weak_ptr<QZCCycleScrollViewDatasource> datasource() const { return _datasource; }
    // Stores the data source (not retained) and reloads at once.
    void setDataource(std::weak_ptr<QZCCycleScrollViewDatasource> datasource);
    std::weak_ptr<QZCCycleScrollViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<QZCCycleScrollViewDelegate> delegate) { _delegate = std::move(delegate); }

protected:
    int64_t numberOfPages() override;
    UIView::Ptr pageAtIndex(int64_t index) override;
    void didChangeNumber() override;
    UIColor::Ptr outerColor() const override { return UIColor::colorWithRed(186 / 255.0, 186 / 255.0, 186 / 255.0, 1); }
    UIColor::Ptr nearColor() const override { return UIColor::colorWithRed(113 / 255.0, 113 / 255.0, 113 / 255.0, 1); }

private:
    std::weak_ptr<QZCCycleScrollViewDatasource> _datasource;
    std::weak_ptr<QZCCycleScrollViewDelegate> _delegate;
    int64_t _currentPage = 0;
};
