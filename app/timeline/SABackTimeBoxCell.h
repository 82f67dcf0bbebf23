#pragma once
// A row of the record box's list: one picture box, A(8) below the row's top and ending at its bottom; a tap
// on it reports the record to the box.

#include <memory>

#include "UIKit/UITableViewCell.h"
#include "playback/SAVideoRecordFileModel.h"
#include "timeline/SATimeSliderItemView.h"

class TimeBoxDelegate {
public:
    virtual ~TimeBoxDelegate() = default;
    virtual void timeBoxClickCallBackModel(const SAVideoRecordFileModel::Ptr&) {}
};

class SABackTimeBoxCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SABackTimeBoxCell>;
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const SATimeSliderItemView::Ptr& videoBox() const { return _videoBox; }
    const SAVideoRecordFileModel::Ptr& fileModel() const { return _fileModel; }
    void setFileModel(SAVideoRecordFileModel::Ptr model);
    std::weak_ptr<TimeBoxDelegate> timeBoxDelegate;
    void oneTap();

private:
    SATimeSliderItemView::Ptr _videoBox;
    SAVideoRecordFileModel::Ptr _fileModel;
};
