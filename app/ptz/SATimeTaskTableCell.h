#pragma once
// One timed task's row: "task-N" (the device's number plus one), the name of the task it runs or "not
// set", its switch and its set button; both buttons only tell the list.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "ptz/SAPTZSetBaseCell.h"
#include "ptz/SATimeTaskModel.h"

class TimeTaskCellClickDelegate {
public:
    virtual ~TimeTaskCellClickDelegate() = default;
    // 1: the switch, 2: the set button.
    virtual void timeTaskCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) = 0;
};

class SATimeTaskTableCell : public SAPTZSetBaseCell {
public:
    using Ptr = std::shared_ptr<SATimeTaskTableCell>;

    const SATimeTaskModel::Ptr& model() const { return _model; }
    void setModel(SATimeTaskModel::Ptr model);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    void setTimeTaskCellDelegate(std::weak_ptr<TimeTaskCellClickDelegate> delegate) {
        _timeTaskCellDelegate = std::move(delegate);
    }

    void openButtonClick() override;
    void setButtonClick() override;

private:
    void tell(NSInteger type);

    SATimeTaskModel::Ptr _model;
    NSIndexPath _indexPath;
    std::weak_ptr<TimeTaskCellClickDelegate> _timeTaskCellDelegate;
};
