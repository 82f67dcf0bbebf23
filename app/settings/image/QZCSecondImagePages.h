#pragma once
// The image, time and snapshot pages of a second-generation channel that the advanced settings open. Until their
// own subsystem fills them they are titled pages that keep what the opener hands them.

#include "Foundation/PlistValue.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

// What the three pages share: the channel, and the title they show.
class QZCSecondChannelPage : public SABaseViewController {
public:
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    void viewDidLoad() override;

protected:
    explicit QZCSecondChannelPage(const char* titleKey) : _titleKey(titleKey) {}

private:
    const char* _titleKey;
    SADeviceBaseModel::Ptr _deviceModel;
};

// Day and night: the hardware information (when not empty the page asks the device no more for it, and reads
// "bDualLightSupport" and "bAlarmLightSupport" from it) and the image abilities ("LightModeList").
class QZCSecondDayANDNightViewController : public QZCSecondChannelPage {
public:
    using Ptr = std::shared_ptr<QZCSecondDayANDNightViewController>;
    QZCSecondDayANDNightViewController() : QZCSecondChannelPage("second_set_light_night_change") {}
    const NSDictionary& deviceInfoDeviceDict() const { return _deviceInfoDeviceDict; }
    void setDeviceInfoDeviceDict(NSDictionary dict) { _deviceInfoDeviceDict = std::move(dict); }
    const NSDictionary& imageAbilityResultDic() const { return _imageAbilityResultDic; }
    void setImageAbilityResultDic(NSDictionary dict) { _imageAbilityResultDic = std::move(dict); }

private:
    NSDictionary _deviceInfoDeviceDict, _imageAbilityResultDic;
};

// Date and time.
class QZCSecondTimingViewController : public QZCSecondChannelPage {
public:
    using Ptr = std::shared_ptr<QZCSecondTimingViewController>;
    QZCSecondTimingViewController() : QZCSecondChannelPage("device_video_timing") {}
};

// Timed snapshots.
class QZCSecondPlaybackPicSettingViewController : public QZCSecondChannelPage {
public:
    using Ptr = std::shared_ptr<QZCSecondPlaybackPicSettingViewController>;
    QZCSecondPlaybackPicSettingViewController() : QZCSecondChannelPage("second_setting_playback_pic") {}
};
