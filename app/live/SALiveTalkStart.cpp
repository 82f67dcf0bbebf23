/*
 * Supplies the separate steps a talk press chains together. requestConnectInfo asks the service
 * and hands the answer to reply, or ends in stopped; connectText then turns that answer into text,
 * and sendChatMode sets the device's mode on its own. The functions share no state, so the order
 * is the caller's to keep.
 */
#include "live/SALiveTalkStart.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "UIKit/UIDevice.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/requests/SAVideoRequest.h"

namespace SALiveTalkStart {

// UIKit counts begin calls, so a single end may not switch the notifications off; the loop repeats
// until the device reports them off.
void stopOrientationNotifications() {
    auto device = UIDevice::currentDevice();
    while (device->isGeneratingDeviceOrientationNotifications()) device->endGeneratingDeviceOrientationNotifications();
}

void startOrientationNotifications() {
    auto device = UIDevice::currentDevice();
    // The test keeps repeated calls from raising that count.
    if (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
}

void requestConnectInfo(const std::shared_ptr<SAChannelModel>& channel, std::function<void(const PlistValue&)> reply,
                        std::function<void()> stopped) {
    if (!channel) {
        // Without a channel nothing is requested: stopped runs before this function returns, and
        // no HUD is shown.
        if (stopped) stopped();
        return;
    }
    NSDictionary entry{{"deviceSn", channel->deviceSn}, {"channelId", (long long)channel->remoteChannel()}};
    auto failed = [stopped](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_talking_fail_reset", ""));
        if (stopped) stopped();
    };
    // Go by this test, not by the request names: getCloudDeviceRealtime serves the protocols other
    // than PUBLICCLOUD. Its answer is passed on whatever code it carries.
    if (channel->accessProtocol != "PUBLICCLOUD") {
        SAVideoRequest::getCloudDeviceRealtimeWithParame(
            {{"deviceChannels", NSArray{PlistValue(entry)}}},
            [reply](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& answer) {
                if (reply) reply(answer);
            },
            failed);
        return;
    }
    // Added after the other branch has returned, so only the PUBLICCLOUD request carries a stream
    // id.
    entry["streamId"] = 1LL;
    SAVideoRequest::getDeviceRealtimeWithParame(
        {{"deviceChannels", NSArray{PlistValue(entry)}}},
        [reply, stopped](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& answer) {
            auto model = mj_objectWithKeyValues<SABaseModel>(answer);
            const PlistValue& data = answer["data"];
            // The service can accept the request as a whole and still refuse the channel: outer
            // code 1000 with an entry code other than 1000 ends in stopped. The count is tested
            // before data[0] is read. Other answers, an empty list included, go to reply, where
            // connectText finds out whether there is an entry.
            if (model && model->code() == 1000 && data.isArray() && data.count() > 0 && data[0].contains("code") &&
                data[0]["code"].integerValue() != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(SAVideoTool::getServeceDetailCode(data[0]["code"]));
                if (stopped) stopped();
                return;
            }
            if (reply) reply(answer);
        },
        failed);
}

std::optional<std::string> connectText(const PlistValue& reply) {
    const PlistValue& data = reply["data"];
    // A reply without an entry to talk to reads like one without data.
    const PlistValue entry = data.isArray() ? (data.count() > 0 ? data[0] : PlistValue()) : data;
    // "data" may be a list or a single object. An empty list has become a null value by now and so
    // gives no text, as does a list whose first element is not a dictionary.
    if (!entry.isDictionary()) return std::nullopt;
    // Written as the windows' connect text is, so a password keeps its backslashes and quotes.
    return SAAllConnectViewController::connectTextOf(entry);
}

void sendChatMode(const std::shared_ptr<SAChannelModel>& channel, bool oneWay) {
    if (!channel) return;
    const long long remote = channel->remoteChannel();
    const NSDictionary param{{"chartAttr", NSDictionary{{"chatMode", oneWay ? "ONE_WAY" : "TWO_WAY"}}},
                             {"channelid", remote}};
    // Both routes carry the same param and pass no callbacks, so a failure is not reported here.
    // Channels of other protocols are sent nothing.
    if (channel->accessProtocol == "PUBLICCLOUD") {
        SADeviceSendCmdRequest::deviceSetChatWithParame(
            {{"deviceSn", channel->deviceSn}, {"channelId", remote}, {"param", param}}, nullptr, nullptr);
    } else if (channel->accessProtocol == "ROROZEDA2") {
        SASecondVideoTRequest::secondSendDataWithModel(channel, {{"method", "chat_set_param"}, {"param", param}},
                                                       nullptr, nullptr);
    }
}

}  // namespace SALiveTalkStart
