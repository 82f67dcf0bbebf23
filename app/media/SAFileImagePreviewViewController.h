#pragma once
// The local album's picture pager.

#include <memory>
#include <optional>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIViewController.h"
#include "media/SAFileMediaSectionModel.h"

class SAFileImagePreviewViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<SAFileImagePreviewViewController>;

    // The days whose pictures the pager shows.
    const std::vector<SAFileMediaSectionModel::Ptr>& dataSource() const { return _dataSource; }
    void setDataSource(std::vector<SAFileMediaSectionModel::Ptr> dataSource) { _dataSource = std::move(dataSource); }
    // The picture shown first: row = index within the day, section = day.
    const std::optional<NSIndexPath>& currentIndex() const { return _currentIndex; }
    void setCurrentIndex(std::optional<NSIndexPath> index) { _currentIndex = index; }

private:
    std::vector<SAFileMediaSectionModel::Ptr> _dataSource;
    std::optional<NSIndexPath> _currentIndex;
};
