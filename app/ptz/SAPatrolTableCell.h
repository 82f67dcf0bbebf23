#pragma once
// One patrol row of the cruise tab: "line n", its node count and the run switch and set button of the base row.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "ptz/SAPTZSetBaseCell.h"
#include "ptz/SAPatrolModel.h"

class PatrolCellClickDelegate {
public:
    virtual ~PatrolCellClickDelegate() = default;
    virtual void patrolCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) = 0;
};

class SAPatrolTableCell : public SAPTZSetBaseCell {
public:
    using Ptr = std::shared_ptr<SAPatrolTableCell>;

    const SAPatrolModel::Ptr& model() const { return _model; }
    void setModel(SAPatrolModel::Ptr model);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    void setPatrolCellDelegate(std::weak_ptr<PatrolCellClickDelegate> delegate) { _patrolCellDelegate = std::move(delegate); }

    void openButtonClick() override;
    void setButtonClick() override;

private:
    void raise(NSInteger type);

    SAPatrolModel::Ptr _model;
    NSIndexPath _indexPath;
    std::weak_ptr<PatrolCellClickDelegate> _patrolCellDelegate;
};
