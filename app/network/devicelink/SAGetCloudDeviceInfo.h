#pragma once
// The hardware-information query of second-generation devices ("dev_get_hwinfo" over the relay) and the talk
// type the video window and the talk controls take from its "RemoteChatAudioMode". Blocks run on the main queue.

#include <cstdint>
#include <functional>
#include <memory>

#include "Foundation/PlistValue.h"

class SAChannelModel;
class SAVideoView;

class SAGetCloudDeviceInfo {
public:
    // succeeded NO (with an empty object) when no answer came: offline, a transport failure, a reply that does
    // not read, or the relay could not reach the device. YES with the answer's "result", null when the answer
    // has none (a device without the command answers an error instead). Either way the callers' talk type
    // falls back to two-way through supportChatTypeWitDict.
    using InfoBlock = std::function<void(bool succeeded, const PlistValue& result)>;
    static void getSecondInfoVideoWithModel(const std::shared_ptr<SAChannelModel>& model, InfoBlock successBack);
    // Sets the window's supportChatType when the device answers without error, then calls the block with the
    // window; after a failure, or once the window is gone, nothing happens.
    static void getSecondInfoVideo(const std::shared_ptr<SAVideoView>& videoView,
                                   std::function<void(const std::shared_ptr<SAVideoView>&)> successBack);
    // "ONE_WAY" 2, "BOTH_MODE" 1, anything else (also "TWO_WAY", a missing or non-text mode, no object) 3.
    static int64_t supportChatTypeWitDict(const PlistValue& dict);
};
