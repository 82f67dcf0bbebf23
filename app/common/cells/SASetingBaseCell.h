#pragma once
// The base of the setting cells: the row model, its index path, the click delegate and whether the
// separator line is hidden. Subclasses override setModel to fill their labels and setIsHiddenLion to
// hide their own line; pages set the selection style, indexPath, model, isHiddenLion (the section's
// last row) and clickDelegate, in that order.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UITableViewCell.h"
#include "common/cells/SASetingBaseModel.h"

class CellButtonClickDelegate {
public:
    virtual ~CellButtonClickDelegate() = default;
    virtual void cellButtonClickCallBackIndexPath(const NSIndexPath& indexPath, bool btnStatus) = 0;
};

class SASetingBaseCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SASetingBaseCell>;

    std::weak_ptr<CellButtonClickDelegate> clickDelegate() const { return _clickDelegate; }
    void setClickDelegate(std::weak_ptr<CellButtonClickDelegate> delegate) { _clickDelegate = std::move(delegate); }
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    const SASetingBaseModel::Ptr& model() const { return _model; }
    virtual void setModel(SASetingBaseModel::Ptr model) { _model = std::move(model); }
    bool isHiddenLion() const { return _isHiddenLion; }
    virtual void setIsHiddenLion(bool hidden) { _isHiddenLion = hidden; }

private:
    std::weak_ptr<CellButtonClickDelegate> _clickDelegate;
    NSIndexPath _indexPath;
    SASetingBaseModel::Ptr _model;
    bool _isHiddenLion = false;
};
