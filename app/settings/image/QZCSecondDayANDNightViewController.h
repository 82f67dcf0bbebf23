#pragma once
// Day/night and light mode of a second-generation channel, through the relay. The opener hands the channel, the
// hardware information (read again only when empty: "bDualLightSupport", "bAlarmLightSupport") and the image
// abilities ("LightModeList"); the page reads "image_get_dncut_param" and writes the edited set back on "save".
// `isServer`: opened from the installer's preview, which lifts the light-linkage lock.

#include <memory>

#include "Foundation/PlistValue.h"
#include "home/SADeviceBaseModel.h"
#include "settings/daynight/SADayNightSections.h"
#include "shell/SABaseViewController.h"

class QZCSecondDayANDNightViewController : public SABaseViewController, public SADayNightPage {
public:
    using Ptr = std::shared_ptr<QZCSecondDayANDNightViewController>;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    void setDeviceInfoDeviceDict(NSDictionary dict) { _sections->setDeviceInfoDeviceDict(std::move(dict)); }
    void setImageAbilityResultDic(NSDictionary dict) { _sections->setImageAbilityResultDic(std::move(dict)); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void getDeviceInfo();
    void hasGetDeviceInfoNes();
    void getCurrentSet();

private:
    void send(const char* method, const NSDictionary& param);
    PlistValue channelid() const;

    SADeviceBaseModel::Ptr _deviceModel;
};
