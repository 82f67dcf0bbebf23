#pragma once
// The one object through which direction pads, zoom and focus controls move a pan-tilt head. A press calls
// controlYZT when it starts and stopControlVideoView with the same action when it ends; the tool sends the
// window's channel the command of its generation: a relay command ("ROROZEDA2"), a four-byte packet on the
// window's data channel ("REDERIRE1"), or a device-service request with the control token (any other, the
// cloud protocol), fetching a token first when none is held and a new one after 3012 or 3013. Main thread.
//
// Actions: 1 up, 2 left, 3 down, 4 right, 5 auto scan, 8/9 focus far/near, 10/11 zoom in/out. Speed 0 means 4;
// first-generation channels of a recorder always get 0.
//
// Relay and service commands go one at a time per channel: the next waits for the reply to the one on its way,
// since two in flight may arrive swapped and a stop overtaken by its start leaves the head turning. A press
// that ends while its start still waits sends neither.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAVideoView;

class SAVideoPTZTool : public NSObject {
public:
    using VideoView = std::shared_ptr<SAVideoView>;

    // The single instance, made once on first use from any thread.
    static std::shared_ptr<SAVideoPTZTool> shareInstance();

    // The action running on the head (0: none).
    int upDirection() const { return _upDirection; }
    void setUpDirection(int direction) { _upDirection = direction; }
    // The process-wide control token (SADevicePTZSendCmdRequest's), empty when none is held.
    std::string controlToken() const;
    void setControlToken(const std::string& token);

    // Starts the action; `block` runs when the service refuses control (3040), before its text shows.
    void controlYZT(int action, const VideoView& withVideoView, int withSpeed, std::function<void()> with);
    // Stops the action the caller started with this code.
    void stopControlVideoView(const VideoView& videoView, int withSpeed, int YZT);
    // Gives up control of the window's channel: the token emptied (and released at the service for the cloud
    // protocol); second-generation commands on their way are left to arrive (a stop must not be lost).
    void releaseTokenVideoView(const VideoView& videoView);

    // Whether a relay or service command of the window's channel is on its way or waiting for one that is.
    bool hasCommandOnItsWay(const VideoView& videoView) const;

    // One second-generation command: a start code 1 to 11, or its stop (start + 20).
    void secondCloudParam(const VideoView& videoView, int type, int speed);
    // {"controlToken", "deviceSn", "channelId"} and the action's motion members with the speed (0 → 4).
    NSDictionary configParamType(int type, const VideoView& withVideoView, int withSpeed) const;

    SAVideoPTZTool(const SAVideoPTZTool&) = delete;
    SAVideoPTZTool& operator=(const SAVideoPTZTool&) = delete;
    SAVideoPTZTool() = default;

private:
    void cloudStart(int action, const VideoView& videoView, int speed, std::function<void()> lost);
    using Sender = std::function<void(SARequestSuccess, SARequestFail)>;
    struct Pending {
        bool start;
        Sender send;
        SARequestSuccess onReply;
    };
    void enqueue(const VideoView& videoView, bool start, Sender send, SARequestSuccess onReply = nullptr);
    void sendNext(const std::string& channel);
    // Takes back the newest command when it is a start that has not gone out; whether it did.
    bool dropWaitingStart(const VideoView& videoView);
    // Per channel, the command on its way first, then those waiting.
    std::map<std::string, std::deque<Pending>> _queues;
    void fetchToken(const VideoView& videoView, std::function<void()> then);
    int _upDirection = 0;
};
