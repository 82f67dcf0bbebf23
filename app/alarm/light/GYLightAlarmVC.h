#pragma once
// The light alarm page of a second-generation channel: what the alarm page hands it and the handler it calls
// with the mode's parameters once the device has accepted a new "WhiteLight". The page's own controls are not
// here yet.

#include <cstdint>
#include <functional>
#include <memory>

#include "Foundation/PlistValue.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class GYLightAlarmVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<GYLightAlarmVC>;
    using Handler = std::function<void(NSDictionary paramDic)>;

    const Handler& lightAlarmVCHandler() const { return _lightAlarmVCHandler; }
    void setLightAlarmVCHandler(Handler handler) { _lightAlarmVCHandler = std::move(handler); }
    const NSDictionary& resultMuDic() const { return _resultMuDic; }
    void setResultMuDic(NSDictionary dic) { _resultMuDic = std::move(dic); }
    const NSDictionary& faceResultDic() const { return _faceResultDic; }
    void setFaceResultDic(NSDictionary dic) { _faceResultDic = std::move(dic); }
    const NSDictionary& areaLionResultDic() const { return _areaLionResultDic; }
    void setAreaLionResultDic(NSDictionary dic) { _areaLionResultDic = std::move(dic); }
    const NSDictionary& hideResultDic() const { return _hideResultDic; }
    void setHideResultDic(NSDictionary dic) { _hideResultDic = std::move(dic); }
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    // 0 motion, 1 cover, 2 face, 3 region intrusion.
    int32_t type() const { return _type; }
    void setType(int32_t type) { _type = type; }

private:
    Handler _lightAlarmVCHandler;
    NSDictionary _resultMuDic, _faceResultDic, _areaLionResultDic, _hideResultDic;
    SADeviceBaseModel::Ptr _deviceModel;
    int32_t _type = 0;
};
