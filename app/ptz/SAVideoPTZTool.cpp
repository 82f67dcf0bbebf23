/*
 * Turns a press or release into a command for the channel's access protocol and remembers the
 * running action in _upDirection. Relay and service commands wait in _queues as closures, one
 * queue per channel; the reply or failure of the front one removes it and sends the next.
 * Data-channel packets skip the queues. A service start without a token fetches one first and goes
 * on only if _upDirection still names that action, so a press has to end in stopControlVideoView,
 * which clears it.
 */
#include "ptz/SAVideoPTZTool.h"

#include <algorithm>

#include "Foundation/NSString.h"
#include "PLXFoundation/NSString+LVString.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/devicelink/SAVideoView.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SADevicePTZSendCmdRequest.h"

namespace {

// Added to an action's code to make its stop: up 1 stops as 21, focus far 8 as 28.
constexpr int kStopOffset = 20;
constexpr long long kTokenStale = 3012, kTokenUnknown = 3013, kControlTaken = 3040;

std::shared_ptr<SAChannelModel> channelOf(const SAVideoPTZTool::VideoView& view) {
    return view ? view->channelModel() : nullptr;
}

int effectiveSpeed(int speed) { return speed == 0 ? 4 : speed; }

// The first generation numbers down 2 and left 3, the other way round.
int firstGenerationCode(int action) {
    // Stops are mapped first and offset afterwards: down, 3 for the callers, goes out as 2 and its
    // stop as 22. Adding 20 before the mapping would miss both cases.
    if (action == 2) return 3;
    if (action == 3) return 2;
    return action;
}

int firstGenerationSpeed(const SAChannelModel& channel, int speed) {
    return channel.isBelongtoNVR ? 0 : effectiveSpeed(speed);
}

// The motion members of an action at speed s.
void addMotion(NSDictionary& param, int type, long long s) {
    // Writes all three axes each time, the unused ones as zero. The sign carries the direction:
    // right (4) at speed 4 gives panLeft -4, tiltUp 0, zoomIn 0.
    auto move = [&](long long pan, long long tilt, long long zoom) {
        param["panLeft"] = pan;
        param["tiltUp"] = tilt;
        param["zoomIn"] = zoom;
    };
    switch (type) {
    case 1: move(0, s, 0); break;
    case 2: move(s, 0, 0); break;
    case 3: move(0, -s, 0); break;
    case 4: move(-s, 0, 0); break;
    case 10: move(0, 0, s); break;
    case 11: move(0, 0, -s); break;
    case 5:
        param["speed"] = s;
        param["comments"] = "Speed ranges from 0 to 254.";
        break;
    case 8:
    case 9:
        // Near is far with the sign turned: action 9 at speed 4 gives focusFar -4.
        param["focusFar"] = type == 8 ? s : -s;
        param["irisOpen"] = 0LL;
        break;
    // Action 0 ends here. The service stop relies on it to get a body with the token and the
    // address but no motion.
    default: break;
    }
}

// Two windows on the same device and remote channel get the same key and so share one queue. A
// view without a channel gives the empty key.
std::string queueKey(const SAVideoPTZTool::VideoView& view) {
    auto channel = channelOf(view);
    return channel ? channel->deviceSn + "/" + std::to_string(channel->remoteChannel()) : std::string();
}

NSDictionary tokenRequest(const SAChannelModel& channel) {
    return NSDictionary{{"deviceSn", channel.deviceSn}, {"channelId", (long long)channel.remoteChannel()}};
}

// The text known for the code comes first; the reply's own "msg" is shown only when there is none.
void showTokenError(const PlistValue& reply, long long code) {
    std::string text = SAVideoTool::getServeceDetailCode(PlistValue(code));
    if (LVString::lv_checkEmptyWithString(text)) text = reply["msg"].stringValue();
    STProgressHUD::saas_otherShowErrorWithStatus(text);
}

// A token reply's token: only from a 1000 reply whose "data" holds one.
std::optional<std::string> tokenOf(const PlistValue& reply, long long& code) {
    // The code is handed back beside the token so that the caller can tell a refusal from a 1000
    // reply without a token. A reply that gives no model counts as -1.
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    code = model ? model->code() : -1;
    if (!model || code != 1000 || !model->data().isDictionary() || !model->data().contains("controlToken"))
        return std::nullopt;
    return model->data()["controlToken"].stringValue();
}

}  // namespace

std::shared_ptr<SAVideoPTZTool> SAVideoPTZTool::shareInstance() {
    // The queued closures and reply blocks capture a plain this; the static pointer keeps the
    // shared instance alive for them until the program ends.
    static const std::shared_ptr<SAVideoPTZTool> instance = NSNew<SAVideoPTZTool>();
    return instance;
}

std::string SAVideoPTZTool::controlToken() const { return SADevicePTZSendCmdRequest::ptzToken().value_or(""); }

void SAVideoPTZTool::setControlToken(const std::string& token) { SADevicePTZSendCmdRequest::setPtzToken(token); }

NSDictionary SAVideoPTZTool::configParamType(int type, const VideoView& withVideoView, int withSpeed) const {
    NSDictionary param;
    param["controlToken"] = controlToken();
    if (auto channel = channelOf(withVideoView)) {
        param["deviceSn"] = channel->deviceSn;
        param["channelId"] = (long long)channel->remoteChannel();
    }
    addMotion(param, type, effectiveSpeed(withSpeed));
    return param;
}

void SAVideoPTZTool::controlYZT(int action, const VideoView& withVideoView, int withSpeed, std::function<void()> with) {
    auto channel = channelOf(withVideoView);
    if (!channel) return;
    if (channel->accessProtocol == "ROROZEDA2") {
        const int speed = effectiveSpeed(withSpeed);
        // A new action over a running one ends the old one first: up pressed while left runs
        // queues 22 and then 1. If left's start was still waiting, it is taken back instead and
        // only 1 is queued.
        if (_upDirection != 0) stopControlVideoView(withVideoView, speed, _upDirection);
        secondCloudParam(withVideoView, action, speed);
        // Set after the stop above, which resets it to 0.
        _upDirection = action;
    } else if (channel->accessProtocol == "REDERIRE1") {
        const int speed = firstGenerationSpeed(*channel, withSpeed);
        // The speed is worked out again inside the stop, which changes nothing: 0 stays 0 for a
        // recorder's channel, and 4 stays 4 otherwise.
        if (_upDirection != 0) stopControlVideoView(withVideoView, speed, _upDirection);
        SAOneSendData::sendCloudOperationChannel(withVideoView->nLocalChannelNumber(), firstGenerationCode(action),
                                                 speed);
        _upDirection = action;
    } else {
        // Has to be set before the token is fetched, because the callback compares it with its own
        // action to see whether the press still lasts.
        _upDirection = action;
        if (!controlToken().empty()) {
            cloudStart(action, withVideoView, withSpeed, std::move(with));
            return;
        }
        fetchToken(withVideoView, [this, action, withVideoView, withSpeed, with = std::move(with)] {
            // A press that ended while the token was on its way moves nothing: its stop was never sent.
            if (_upDirection == action) cloudStart(action, withVideoView, withSpeed, with);
        });
    }
}

// Every start's reply is read, the one sent right after fetching a token too, so a head another user holds
// (3040) is told at the first press as well.
void SAVideoPTZTool::cloudStart(int action, const VideoView& videoView, int speed, std::function<void()> lost) {
    SARequestSuccess onReply = [this, videoView, lost, viaCommand = action == 5 || action == 8 || action == 9](
                      const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            long long code = reply["code"].longLongValue();
            if (viaCommand) {
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                // An unreadable reply becomes -1, which matches none of the codes below, so
                // nothing is shown for it.
                code = model ? model->code() : -1;
            }
            if (code == kTokenStale || code == kTokenUnknown) {
                // Without a follow-up the new token is only stored: the refused start is not
                // repeated, and the next command uses the token.
                fetchToken(videoView, nullptr);
            } else if (code == kControlTaken) {
                if (lost) lost();
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("servece_code_3040", ""));
            }
        };
    // The body is made when it goes out, with the token held then.
    enqueue(videoView, true, [this, action, videoView, speed](SARequestSuccess success, SARequestFail fail) {
        NSDictionary param = configParamType(action, videoView, speed);
        const PlistValue channelId = param["channelId"];
        if (action == 8 || action == 9) {
            // Focus and auto scan carry their motion in a nested "param", with the channel spelled
            // "channelid" there and "channelId" outside. The nested object is filled before the
            // outer members are erased, since it reads them.
            param["param"] = NSDictionary{{"channelid", channelId}, {"focusFar", param["focusFar"]},
                                          {"irisOpen", param["irisOpen"]}};
            param.erase("focusFar");
            param.erase("irisOpen");
            SADevicePTZSendCmdRequest::devicePTZFiStartWithParame(param, std::move(success), std::move(fail));
        } else if (action == 5) {
            param["param"] = NSDictionary{{"channelid", channelId}, {"speed", param["speed"]}};
            param.erase("speed");
            SADevicePTZSendCmdRequest::devicePTZAutoWithParame(param, std::move(success), std::move(fail));
        } else {
            SAVideoRequest::getStartControlMoveWithParame(param, std::move(success), std::move(fail));
        }
    }, std::move(onReply));
}

void SAVideoPTZTool::enqueue(const VideoView& videoView, bool start, Sender send, SARequestSuccess onReply) {
    const std::string key = queueKey(videoView);
    auto& queue = _queues[key];
    queue.push_back(Pending{start, std::move(send), std::move(onReply)});
    // A size of 1 means nothing was on its way, so the command goes out now. Otherwise it waits: a
    // stop queued behind its start makes 2 and is sent by the start's reply.
    if (queue.size() == 1) sendNext(key);
}

void SAVideoPTZTool::sendNext(const std::string& key) {
    auto found = _queues.find(key);
    if (found == _queues.end()) return;
    // An emptied queue leaves the map, so only channels with a command on its way keep an entry.
    if (found->second.empty()) {
        _queues.erase(found);
        return;
    }
    // A fail block may run at once (offline), so nothing of the queue is held across the call.
    auto finished = std::make_shared<bool>(false);
    // Runs after a reply or a failure, and the flag lets it count once per command; a second run
    // would pop a command whose reply has not come. The queue is looked up again because it may
    // have changed since the send.
    auto next = [this, key, finished] {
        if (*finished) return;
        *finished = true;
        auto queue = _queues.find(key);
        if (queue == _queues.end() || queue->second.empty()) return;
        queue->second.pop_front();
        sendNext(key);
    };
    // Copied out of the queue: if the send fails at once, next pops this entry, and it may erase
    // the whole queue while the closure is still running.
    const Sender send = found->second.front().send;
    SARequestSuccess onReply = found->second.front().onReply;
    send(
        [onReply, next](const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& reply) {
            // The command stays at the front while its reply is read, so anything queued meanwhile
            // lines up behind it and hasCommandOnItsWay still counts it.
            if (onReply) onReply(task, reply);
            next();
        },
        [next](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { next(); });
}

bool SAVideoPTZTool::hasCommandOnItsWay(const VideoView& videoView) const {
    const auto found = _queues.find(queueKey(videoView));
    return found != _queues.end() && !found->second.empty();
}

bool SAVideoPTZTool::dropWaitingStart(const VideoView& videoView) {
    auto found = _queues.find(queueKey(videoView));
    // A single entry has already gone out and cannot be taken back. With a start on its way and a
    // second one waiting, the second is dropped; when the newest entry is a stop, nothing is.
    if (found == _queues.end() || found->second.size() < 2 || !found->second.back().start) return false;
    found->second.pop_back();
    return true;
}

void SAVideoPTZTool::fetchToken(const VideoView& videoView, std::function<void()> then) {
    auto channel = channelOf(videoView);
    // Without a channel the follow-up never runs, just as after a refused or tokenless reply.
    if (!channel) return;
    SAVideoRequest::getControlTokenWithParame(
        tokenRequest(*channel),
        [then = std::move(then)](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            long long code = 0;
            auto token = tokenOf(reply, code);
            if (code != 1000) {
                showTokenError(reply, code);
                return;
            }
            if (!token) return;
            // Stored before the follow-up runs, because cloudStart may build its body at once and
            // reads the token from there.
            SADevicePTZSendCmdRequest::setPtzToken(*token);
            if (then) then();
        },
        nullptr);
}

void SAVideoPTZTool::stopControlVideoView(const VideoView& videoView, int withSpeed, int YZT) {
    auto channel = channelOf(videoView);
    // First-generation packets never enter a queue, so there is no waiting start to take back for
    // them.
    if (channel && channel->accessProtocol != "REDERIRE1" && dropWaitingStart(videoView)) {
        // Its start never went out: the head is still.
    } else if (channel && channel->accessProtocol == "ROROZEDA2") {
        secondCloudParam(videoView, YZT + kStopOffset, withSpeed);
    } else if (channel && channel->accessProtocol == "REDERIRE1") {
        SAOneSendData::sendCloudOperationChannel(videoView->nLocalChannelNumber(),
                                                 firstGenerationCode(YZT) + kStopOffset,
                                                 firstGenerationSpeed(*channel, withSpeed));
    } else if (channel && !controlToken().empty()) {
        // Read now and captured, since _upDirection is already 0 when a stop that had to wait is
        // finally built.
        const bool focus = _upDirection == 8 || _upDirection == 9;
        enqueue(videoView, false, [this, videoView, withSpeed, focus](SARequestSuccess success, SARequestFail fail) {
            NSDictionary param = configParamType(0, videoView, withSpeed);
            if (focus) {
                param["param"] = NSDictionary{{"channelid", param["channelId"]}};
                SADevicePTZSendCmdRequest::devicePTZFiStopWithParame(param, std::move(success), std::move(fail));
            } else {
                SAVideoRequest::getStopControlMoveWithParame(param, std::move(success), std::move(fail));
            }
        });
    }
    // Cleared in every branch, even when nothing was sent. This also cancels a start whose token
    // is still being fetched.
    _upDirection = 0;
}

void SAVideoPTZTool::secondCloudParam(const VideoView& videoView, int type, int speed) {
    auto channel = channelOf(videoView);
    if (!channel) return;
    const long long channelid = channel->remoteChannel();
    NSDictionary command;
    // Codes up to 20 are starts and those from 21 on are stops.
    if (type < kStopOffset + 1) {
        NSDictionary param;
        addMotion(param, type, effectiveSpeed(speed));
        param["channelid"] = channelid;
        const char* method = type == 8 || type == 9 ? "ptz_fi_start" : type == 5 ? "ptz_auto" : "ptz_move_start";
        command = NSDictionary{{"method", method}, {"param", param}};
    } else {
        // Only the two focus stops, 28 and 29, have a method of their own; auto scan's 25 ends
        // with the move stop like the directions and zoom.
        const char* method = type == 28 || type == 29 ? "ptz_fi_stop" : "ptz_move_stop";
        command = NSDictionary{{"method", method}, {"param", NSDictionary{{"channelid", channelid}}}};
    }
    // The relay command holds no token, so it can be built before it is queued, unlike the service
    // bodies. The start flag is what lets dropWaitingStart and releaseTokenVideoView take it back.
    enqueue(videoView, type < kStopOffset + 1, [videoView, command](SARequestSuccess success, SARequestFail fail) {
        SASecondVideoTRequest::secondSendDataVideoView(videoView, command, std::move(success), std::move(fail));
    });
}

void SAVideoPTZTool::releaseTokenVideoView(const VideoView& videoView) {
    // Emptied before the channel is looked at, so the token is given up even for a window without
    // one.
    setControlToken("");
    auto channel = channelOf(videoView);
    if (!channel) return;
    // Starts still waiting are dropped; the command on its way and every stop go out.
    if (auto found = _queues.find(queueKey(videoView)); found != _queues.end() && found->second.size() > 1) {
        auto& queue = found->second;
        // The search begins behind the front entry: that one is on its way, and its reply will pop
        // whatever stands first.
        queue.erase(std::remove_if(queue.begin() + 1, queue.end(), [](const Pending& item) { return item.start; }),
                    queue.end());
    }
    if (channel->accessProtocol == "PUBLICCLOUD") {
        SAVideoRequest::getReleaseControlTokenWithParame(tokenRequest(*channel), nullptr, nullptr);
    }
    // No relay request is cancelled: one on its way may have reached the device already, and cancelling the
    // stop just sent (or a page's own commands) would leave the head turning.
}
