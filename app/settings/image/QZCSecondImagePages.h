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

#include "settings/image/QZCSecondDayANDNightViewController.h"

#include "settings/image/QZCSecondTimingViewController.h"

#include "settings/image/QZCSecondPlaybackPicSettingViewController.h"
