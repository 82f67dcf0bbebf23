#pragma once
// The time-axis playback page of a camera reached over its own hotspot; opened by the hotspot live page with
// the hotspot channel model, which names the camera at its hotspot address. It is the second-generation page
// with these differences: the connect info is built on the phone from the hotspot values and the device
// password (no service request); a camera that cannot play from a point of time is handed to the hotspot
// file playback page; leaving leaves the live windows alone; a seek is always sent; the background is
// handled whether or not the page is on top, and the foreground always reloads the day. Nothing is sent to
// the hotspot address unless the phone is on the camera's own hotspot.

#include <string>

#include "playback/SAVideoPlayBackControllerForTwo.h"

class SAApPlayBackController : public SAVideoPlayBackControllerForTwo {
public:
    using Ptr = std::shared_ptr<SAApPlayBackController>;
    void setDevideSn(std::string serial) { devideSn = std::move(serial); }

    // Asks "dev_get_hwinfo" over the hotspot, only while the phone is on the camera's own hotspot (the device
    // password goes to whatever answers at the hotspot address); otherwise the window shows the failure and
    // nothing is sent.
    void getDeviceInfo() override;
    // Whether the phone is on the camera's own hotspot; otherwise the window shows why.
    bool judgeCurrentWifiName();
    // The hotspot connect info, built once for the page's life: written as the hotspot live page writes it.
    void getVideoUrlNeedReset(bool reset) override;
    void back() override;
    void afterPlayBackStepMethod() override;
    void enterBackGround() override;
    void enterForeground() override;

protected:
    SABaseViewController::Ptr fallbackPage() override;
    // The camera's own channel, the one its list is asked for: the live page's channel number 1 counts from
    // one, the camera's channels from 0, and a camera of one channel refuses channel 1.
    bool mayAskDevice() override { return judgeCurrentWifiName(); }
    int playbackRemoteChannel() const override { return channelModel ? channelModel->remoteChannel() : 0; }
};
