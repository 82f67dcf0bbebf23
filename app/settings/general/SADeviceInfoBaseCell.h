#pragma once
// The base cell of the device settings tables: it holds its row; subclasses draw it.

#include <functional>
#include <memory>

#include "UIKit/UITableViewCell.h"
#include "settings/general/SADeviceSetModel.h"

class SADeviceSetProtocol {
public:
    virtual ~SADeviceSetProtocol() = default;
    // The switch of the given index changed.
    virtual void deviceSetClick(NSInteger /*index*/) {}
};

class SADeviceInfoBaseCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SADeviceInfoBaseCell>;
    using Block = std::function<void()>;

    const SADeviceSetModel::Ptr& model() const { return _model; }
    // Only stores the row; subclasses draw it.
    virtual void setModel(SADeviceSetModel::Ptr model) { _model = std::move(model); }
    std::shared_ptr<SADeviceSetProtocol> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<SADeviceSetProtocol> delegate) { _delegate = std::move(delegate); }
    const Block& callBackBlock() const { return _callBackBlock; }
    void setCallBackBlock(Block block) { _callBackBlock = std::move(block); }

private:
    SADeviceSetModel::Ptr _model;
    std::weak_ptr<SADeviceSetProtocol> _delegate;
    Block _callBackBlock;
};
