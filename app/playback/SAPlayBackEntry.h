#pragma once
// What an opener sets on every playback page before pushing it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"

#include "home/SADeviceBaseModel.h"
#include "playback/SAVideoRecordFileModel.h"

struct SAPlayBackEntry {
    std::string devideSn;
    int64_t channelId = 0;
    bool isFromHome = false;
    int32_t nlocalChannel = 0;
    int32_t selectLocalChannel = 0;
    SADeviceBaseModel::Ptr channelModel;
    bool isCloud = false;  // starts on cloud storage
    bool isSupportCloudBack = false;
    bool isSupportLocalBack = false;
    // What the live page's recording strip hands over: the day's list in the order the service sent it,
    // the month's record mask and the day.
    std::vector<SAVideoRecordFileModel::Ptr> dataSource;
    std::string timeBitmap;
    std::optional<NSDate> currentDate;

    // What the live page hands over of its selected window's channel and shown day: `shown` is the strip's
    // list as shown (last received first).
    void takeLiveDay(const SADeviceBaseModel::Ptr& channel, const std::vector<SAVideoRecordFileModel::Ptr>& shown,
                     const std::string& bitmap, int32_t window, const std::optional<NSDate>& day) {
        devideSn = channel->deviceSn;
        dataSource.assign(shown.rbegin(), shown.rend());
        timeBitmap = bitmap;
        channelId = channel->remoteChannel();
        selectLocalChannel = window;
        isFromHome = false;
        channelModel = channel;
        currentDate = day;
    }
};
