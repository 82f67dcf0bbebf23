#pragma once
// One trail's row: "trail-N" (the device's number plus one), whether it was recorded, its run switch and
// its record button; both buttons only tell the list.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "ptz/SAPTZSetBaseCell.h"
#include "ptz/SATrailModel.h"

class TrailCellClickDelegate {
public:
    virtual ~TrailCellClickDelegate() = default;
    // 1: the switch, 2: the record button.
    virtual void trailCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) = 0;
};

class SATrailTableCell : public SAPTZSetBaseCell {
public:
    using Ptr = std::shared_ptr<SATrailTableCell>;

    const SATrailModel::Ptr& model() const { return _model; }
    void setModel(SATrailModel::Ptr model);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    void setTrailCellDelegate(std::weak_ptr<TrailCellClickDelegate> delegate) { _trailCellDelegate = std::move(delegate); }

    void openButtonClick() override;
    void setButtonClick() override;

private:
    void tell(NSInteger type);

    SATrailModel::Ptr _model;
    NSIndexPath _indexPath;
    std::weak_ptr<TrailCellClickDelegate> _trailCellDelegate;
};
