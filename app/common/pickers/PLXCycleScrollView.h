#pragma once
// The endless wheel column of SAHDateTimePickerView (see CycleScrollColumn for rows, wrapping and
// scrolling). Outer and near rows in the system light grey.

#include <cstdint>
#include <memory>

#include "common/pickers/CycleScrollColumn.h"

#include "UIKit/Forward.h"

class PLXCycleScrollView;

class PLXCycleScrollViewDatasource {
public:
    virtual ~PLXCycleScrollViewDatasource() = default;
    virtual int64_t numberOfPages(PLXCycleScrollView& scrollView) = 0;
    // The row view of the page: origin (0, 0), the row's height.
    virtual UIView::Ptr pageAtIndex(int64_t index, PLXCycleScrollView& scrollView) = 0;
};

class PLXCycleScrollViewDelegate {
public:
    virtual ~PLXCycleScrollViewDelegate() = default;
    virtual void didClickPage(PLXCycleScrollView& /*scrollView*/, int64_t /*index*/) {}
    // After every scroll step and when a drag or deceleration ends.
    virtual void scrollviewDidChangeNumber() {}
};

class PLXCycleScrollView : public CycleScrollColumn {
public:
    using Ptr = std::shared_ptr<PLXCycleScrollView>;

    int64_t currentPage() const { return curPage(); }
    std::weak_ptr<PLXCycleScrollViewDatasource> datasource() const { return _datasource; }
    // Stores the data source (not retained) and reloads at once.
    void setDataource(std::weak_ptr<PLXCycleScrollViewDatasource> datasource);
    std::weak_ptr<PLXCycleScrollViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<PLXCycleScrollViewDelegate> delegate) { _delegate = std::move(delegate); }

    // Tells the delegate's didClickPage with the current page. No recognizer calls it.
    void handleTap(UITapGestureRecognizer* tap);

protected:
    int64_t numberOfPages() override;
    UIView::Ptr pageAtIndex(int64_t index) override;
    void didChangeNumber() override;
    UIColor::Ptr outerColor() const override { return UIColor::lightGrayColor(); }
    UIColor::Ptr nearColor() const override { return UIColor::lightGrayColor(); }

private:
    std::weak_ptr<PLXCycleScrollViewDatasource> _datasource;
    std::weak_ptr<PLXCycleScrollViewDelegate> _delegate;
};
