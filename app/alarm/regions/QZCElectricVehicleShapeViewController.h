#pragma once
// The editor of a second-generation channel's e-bike detection regions. It keeps the opener's e-bike
// parameters as the same holder and, once the device has accepted saved regions, sets "regions" there: a
// refused or failed save leaves the holder as it was, so the opener's next write never sends regions the
// device did not take.

#include <cstdint>
#include <memory>

#include "Foundation/PlistValue.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCElectricVehicleShapeViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<QZCElectricVehicleShapeViewController>;

    // Most regions (0 means 4) and most points a region.
    int64_t maxCount() const { return _maxCount; }
    void setMaxCount(int64_t count) { _maxCount = count; }
    int64_t maxPointShape() const { return _maxPointShape; }
    void setMaxPointShape(int64_t count) { _maxPointShape = count; }
    const std::shared_ptr<NSDictionary>& paramDic() const { return _paramDic; }
    void setParamDic(std::shared_ptr<NSDictionary> holder) { _paramDic = std::move(holder); }
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

    // The device accepted these regions.
    void regionsAccepted(const NSArray& regions) {
        if (_paramDic) (*_paramDic)["regions"] = regions;
    }

private:
    int64_t _maxCount = 0, _maxPointShape = 0;
    std::shared_ptr<NSDictionary> _paramDic;
    SADeviceBaseModel::Ptr _deviceModel;
};
