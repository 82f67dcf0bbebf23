#pragma once
// What an opener sets on every playback page before pushing it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/PlistValue.h"

#include "home/SADeviceBaseModel.h"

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
    // The day the opener showed and its records, newest last, and the day's recording map.
    std::vector<PlistValue> dataSource;
    std::string timeBitmap;
    std::optional<NSDate> currentDate;
};
