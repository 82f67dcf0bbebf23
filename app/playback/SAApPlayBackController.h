#pragma once
// The time-axis playback page of a camera reached over its own hotspot; opened by the hotspot live page
// with the hotspot channel model, which names the camera at its hotspot address. At load it asks the camera
// for its hardware information; a camera that cannot play from a point of time is handed to the hotspot file
// playback page, which takes this page's place in the stack. The time-axis road itself is still to come:
// a camera that reports time-point playback stays on this page.

#include <string>

#include "Foundation/PlistValue.h"
#include "network/devicelink/SAVideoView.h"
#include "playback/SAPlayBackEntry.h"
#include "shell/SABaseViewController.h"

class SAApPlayBackController : public SABaseViewController, public SAPlayBackEntry {
public:
    using Ptr = std::shared_ptr<SAApPlayBackController>;
    void setDevideSn(std::string serial) { devideSn = std::move(serial); }
    // The hotspot connect info, built once for the page's life.
    std::string connectJsonString;
    SAVideoView::Ptr previewView;

    void viewDidLoad() override;

    // Asks "dev_get_hwinfo" over the hotspot, only while the phone is on the camera's own hotspot (the device
    // password goes to whatever answers at the hotspot address); otherwise the window shows the failure and
    // nothing is sent.
    void getDeviceInfo();
    // Whether the hardware information says the camera plays from a point of time ("bSupportTimePointPlay"
    // true); NO for anything else.
    static bool isAccurateWithDict(const PlistValue& dict);
    void judgeToWhereVCWithDict(const PlistValue& dict);

    // Times the page asked the camera for its hardware information.
    int deviceInfoRequests() const { return _deviceInfoRequests; }

private:
    int _deviceInfoRequests = 0;
};
