#pragma once
// What the second-generation region editors share with the alarm page that opens them: the channel and the
// block the editor calls with its parameters once the device has accepted a save. Each editor reads its own
// parameters; the drawing itself is not here yet.

#include <functional>
#include <memory>

#include "Foundation/PlistValue.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SASecondRegionEditorVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SASecondRegionEditorVC>;
    using SuccessBlock = std::function<void(NSDictionary paramDic)>;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    const SuccessBlock& setSuccessBlock() const { return _setSuccessBlock; }
    void setSetSuccessBlock(SuccessBlock block) { _setSuccessBlock = std::move(block); }

private:
    SADeviceBaseModel::Ptr _deviceModel;
    SuccessBlock _setSuccessBlock;
};
