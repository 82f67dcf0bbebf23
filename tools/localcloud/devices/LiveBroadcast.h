#pragma once
// A channel's live video as the simulated device sends it: one encoder per channel and stream, on one thread of
// its own, shared by every connection watching it. A picture is drawn and encoded only when some viewer can take
// it; each viewer is sent the same access units (held once, never copied), with its own frame headers whose clock
// starts at its first frame.
//
// A viewer never gets a picture without the one it refers to: a joiner's first frame is a keyframe (the next
// picture is forced to one for it), and a viewer that falls more than kPicturesBehind pictures behind skips the
// pictures it cannot take and goes on at the next keyframe (the encoder's own, every two seconds, or a forced one
// when no viewer in step would take the picture). A viewer's socket takes bytes without blocking, at its
// script's pace; one that takes nothing for kStallLimit while bytes wait is dropped with a reset.
//
// The thread ends, and the encoder goes with it, when the last viewer has gone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "H264Encoder.h"
#include "TestPicture.h"

namespace LocalCloud {

// How long a device scripted to stop sending holds a connection its client keeps open.
inline constexpr auto kSilentHold = std::chrono::seconds(60);

// What a viewer's device is scripted to do on its stream, counted in the video frames that viewer was sent.
struct LiveScript {
    bool encrypted = false;  // {"event": "encrypted"} before the first frame
    bool basicInfo = false;  // {"event": "basic_info"} before the first frame
    std::optional<int> reconnectAfterFrames{};  // then {"event": "reconnect"} and close
    std::optional<int> endAfterFrames{};        // then {"event": "end"} and close
    std::optional<int> dropAfterFrames{};       // then close (a broken stream)
    std::optional<int> stallAfterFrames{};      // then silence, the connection held open for kSilentHold
    std::optional<int> slowBytesPerSecond{};    // the most written a second
};

// One connection watching a channel's stream, past its handshake.
struct LiveViewer {
    int socket = -1;
    LiveScript script;
    // A frame the client sent (a data packet, talk audio): what goes back, or nothing. Runs on the broadcast's
    // thread, in order with the video.
    std::function<std::optional<std::vector<uint8_t>>(const DeviceStream::StreamFrame&)> answer;
    // How many video frames this viewer is sent before that answer goes (none or 0: at once), as a device that
    // takes its time. Same thread.
    std::function<int(const DeviceStream::StreamFrame&)> answerAfterFrames;
    // Asked once a second: false ends the stream (a share that no longer grants it, a restarted device).
    std::function<bool()> stillWatching;
    // Once, when the viewer is gone; the socket is the callee's to close.
    std::function<void()> left;
};

// What a channel's pictures are: `draw(index)` is called on the broadcast's thread for each picture encoded,
// `index` counting them from 0.
struct LiveSource {
    uint8_t channel = 1;
    DeviceStream::StreamKind stream = DeviceStream::StreamKind::Sub;
    std::function<TestPictureFrame(uint64_t index)> draw;
};

class LiveBroadcasts {
public:
    static constexpr int kFramesPerSecond = 25;
    // A viewer this many pictures behind takes no more until it catches up (a second of video): a hiccup of its
    // link or of a busy machine costs nothing, a longer one skips to the next keyframe instead of piling up late
    // video.
    static constexpr size_t kPicturesBehind = 25;
    // A viewer whose socket takes nothing for this long while bytes wait is gone.
    static constexpr auto kStallLimit = std::chrono::seconds(5);
    // Replies queued for a viewer that does not read: past this its requests are not read until it catches up.
    static constexpr size_t kBacklogLimit = 1024 * 1024;
    // The largest frame a viewer sends: a setting packet of the data channel.
    static constexpr size_t kPayloadLimit = 256 * 1024;

    LiveBroadcasts() = default;
    LiveBroadcasts(const LiveBroadcasts&) = delete;
    LiveBroadcasts& operator=(const LiveBroadcasts&) = delete;

    // Adds the viewer to the broadcast of `key` (a channel and stream, and what its picture shows), starting one
    // of `source` when none runs. Returns at once; from here on the viewer's socket is the broadcast's until it
    // calls `left` (at once, when no thread can be started).
    void watch(const std::string& key, LiveSource source, LiveViewer viewer);

private:
    class Broadcast;
    std::mutex _mutex;  // the map and every broadcast's joiners
    std::map<std::string, std::shared_ptr<Broadcast>> _broadcasts;
};

}  // namespace LocalCloud
