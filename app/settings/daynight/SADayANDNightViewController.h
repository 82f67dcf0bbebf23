#pragma once
// Day/night and light mode of a cloud-protocol camera or recorder channel, its commands relayed by the device
// service ("trans_cmd"). Opened with a settings row whose `dict` holds "deviceSn", "channelId" and
// "isBelongtoNVR"; it reads the hardware information and the image abilities under one spinner, builds the
// fill-light section only for a channel with light, then reads "image_get_dncut_param". The same screen as the
// second-generation page. `isServer`: opened from the installer's preview, which lifts the light-linkage lock.

#include <memory>

#include "settings/daynight/SADayNightSections.h"
#include "settings/general/SADeviceSetBaseVC.h"

class SADayANDNightViewController : public SADeviceSetBaseVC, public SADayNightPage {
public:
    using Ptr = std::shared_ptr<SADayANDNightViewController>;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void getDeviceInfo();
    void getDeviceCar();
    void hasGetDeviceInfoNes();
    void getCurrentSet();
    // A mutable copy of the device's "result" when it said 0, else empty.
    static NSDictionary handleCallBackData(const PlistValue& reply);

private:
    // The row's member as held (null when absent).
    PlistValue fact(const char* key) const;
    NSDictionary outer(NSDictionary param) const;
};
