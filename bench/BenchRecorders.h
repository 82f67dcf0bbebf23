// The device list of the tree benchmarks: 200 second-generation recorders of 16 channels each, every third
// channel offline; made once per program.
#pragma once

#include <string>
#include <vector>

#include "home/SAChannelModel.h"
#include "home/SADeviceModel.h"

namespace BenchSupport {

// Together they give 200 x 16 = 3200 channels for a tree to hold.
inline constexpr int kRecorders = 200, kRecorderChannels = 16;

// The first call runs the lambda and later calls return the same vector. The const covers the
// list, not the models behind its pointers, so a change a benchmark makes to a model stays for the
// cases after it.
inline const std::vector<SADeviceModel::Ptr>& recorders() {
    static const std::vector<SADeviceModel::Ptr> made = [] {
        std::vector<SADeviceModel::Ptr> list;
        for (int d = 0; d < kRecorders; ++d) {
            auto device = NSNew<SADeviceModel>();
            device->deviceSn = "BENCHNVR" + std::to_string(d);
            device->deviceName = "Recorder " + std::to_string(d);
            device->deviceType = "NVR";
            // Written from the constant that bounds the channel loop, so the count agrees with the
            // list's length.
            device->channelCnt = std::to_string(kRecorderChannels);
            device->accessProtocol = "ROROZEDA2";
            device->devicePwd = "benchpass";
            device->ability = {"talk", "ptz"};
            for (int c = 0; c < kRecorderChannels; ++c) {
                auto channel = NSNew<SAChannelModel>();
                channel->channelId = std::to_string(c);
                channel->channelName = "Channel " + std::to_string(c + 1);
                // Channels 0, 3, 6, 9, 12 and 15 are offline, 6 of 16.
                channel->channelState = c % 3 ? "ONLINE" : "OFFLINE";
                channel->channelType = "IPC";
                channel->shareType = "INIT";
                channel->channelAbility = {"talk"};
                device->channelList.push_back(channel);
            }
            list.push_back(device);
        }
        return list;
    }();
    return made;
}

}  // namespace BenchSupport
