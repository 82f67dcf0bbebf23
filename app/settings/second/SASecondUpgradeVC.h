#pragma once
// The firmware upgrade of a second-generation device, in the look of the cloud upgrade page, talking to the
// device itself over the relay: the versions are asked again when the opener's do not begin with a digit; the
// start ("dev_update") is followed by a progress query every second ("dev_update_get_progress"): "download"
// fills 0 to 50, "write" 49 to 99, "backwrite" shows 99 and ends the asking; the device then restarts into the
// new firmware, which the page waits to see in "dev_get_hwinfo" (a bounded wait, told as restarting) before it
// reports success. A negative progress is the device's error code: -1 to -7 have their texts.

#include <memory>

#include "Foundation/NSTimer.h"
#include "home/SADeviceBaseModel.h"
#include "settings/general/SADeviceUpgradeVC.h"

class SASecondUpgradeVC : public SADeviceUpgradeVC {
public:
    using Ptr = std::shared_ptr<SASecondUpgradeVC>;
    // Seconds from the write-back to the end.
    static constexpr double successDelay = 5;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void getDeviceInfo();
    void checkDeviceUpdate();
    void deviceUpgradeRequest() override;
    void deviceUpgradeStatusRequest() override;
    // The end after the write-back: the pop-up full, then the device's restart into the new firmware awaited.
    void performUpdateSuccess();
    bool isSuccessPending() const { return _successTimer != nullptr; }
    bool isConfirming() const { return _confirming; }

    // The version a text reads as: its leading digits ("V1.2" is 0, "1.2" is 1).
    static long long versionNumber(const std::string& text);
    // The shown progress for a phase and the device's progress.
    static double shownValue(const std::string& phase, double progress);

private:
    void versionQuery(const char* method, const NSDictionary& param, const char* resultKey, const char* dictKey);
    void cancelSuccess();
    void confirmRestart();
    void succeed();

    SADeviceBaseModel::Ptr _deviceModel;
    std::shared_ptr<NSTimer> _successTimer;
    bool _confirming = false;
};
