#pragma once
// What an opener sets on every playback page before pushing it.

#include <cstdint>
#include <string>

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
};
