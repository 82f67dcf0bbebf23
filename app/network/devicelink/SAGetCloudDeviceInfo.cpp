/*
 * Asks a device for its hardware information through SASecondVideoTRequest and turns the reply
 * into a result for the caller or a talk type for a video window. Both queries send the same
 * command and pass the reply through answerOf, where a refusal by the relay ends as null. They
 * differ afterwards: the model query reports failure through its block, the window query stays
 * silent. No state is kept here between calls.
 */
#include "network/devicelink/SAGetCloudDeviceInfo.h"

#include "Foundation/NSDispatch.h"
#include "home/SAChannelModel.h"
#include "network/SAServiceRequestManager.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/devicelink/SAVideoView.h"

namespace {

NSDictionary query() { return NSDictionary{{"method", "dev_get_hwinfo"}, {"param", NSDictionary{}}}; }

// The device's answer when the relay delivered one; null for the relay's own refusal.
PlistValue answerOf(const PlistValue& reply) {
    std::optional<long long> code = SAServiceRequestManager::replyCode(reply);
    // Both 0 and 1000 count as delivered; a reply without a readable code is treated like a
    // refusal.
    if (!code || (*code != 0 && *code != 1000)) return {};
    return SASecondTransmission::deviceAnswer(reply);
}

// A missing "error" passes. One that is present must be a dictionary whose errorcode reads as 0;
// the value is wrapped again under "code" so that replyCode can parse it.
bool answeredWithoutError(const PlistValue& answer) {
    const PlistValue& error = answer["error"];
    if (error.isNull()) return true;
    if (!error.isDictionary()) return false;
    std::optional<long long> code = SAServiceRequestManager::replyCode(NSDictionary{{"code", error["errorcode"]}});
    return code && *code == 0;
}

}  // namespace

int64_t SAGetCloudDeviceInfo::supportChatTypeWitDict(const PlistValue& dict) {
    if (!dict.isDictionary() || !dict["RemoteChatAudioMode"].isString()) return 3;
    const std::string& mode = dict["RemoteChatAudioMode"].stringValue();
    if (mode == "ONE_WAY") return 2;
    if (mode == "TWO_WAY") return 3;
    if (mode == "BOTH_MODE") return 1;
    return 3;
}

void SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(const std::shared_ptr<SAChannelModel>& model,
                                                       InfoBlock successBack) {
    auto failed = [successBack] {
        if (successBack) successBack(false, NSDictionary{});
    };
    SASecondVideoTRequest::secondSendDataWithModel(
        model, query(),
        [successBack, failed](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            PlistValue answer = answerOf(reply);
            if (answer.isNull()) return failed();
            // Only a null answer is a failure here, so an answer that carries an error still
            // reports true, with a null result if it has none.
            if (successBack) successBack(true, answer["result"]);
        },
        [failed](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { failed(); });
}

void SAGetCloudDeviceInfo::getSecondInfoVideo(const std::shared_ptr<SAVideoView>& videoView,
                                              std::function<void(const std::shared_ptr<SAVideoView>&)> successBack) {
    // Held weakly so that a pending request does not keep the window alive.
    std::weak_ptr<SAVideoView> weakView = videoView;
    auto send = [weakView, successBack] {
        SASecondVideoTRequest::secondSendDataVideoView(
            weakView.lock(), query(),
            [weakView, successBack](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                auto view = weakView.lock();
                PlistValue answer = answerOf(reply);
                if (!view || answer.isNull()) return;
                // An error answer leaves the earlier talk type in place, yet the block below still
                // runs.
                if (answeredWithoutError(answer)) view->setSupportChatType(supportChatTypeWitDict(answer["result"]));
                if (successBack) successBack(view);
            },
            [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
    };
    // Started from a global queue as the live screen does; the window is read and the command sent on the main
    // queue, so the window never changes hands off the main thread.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [send] { dispatch_async(dispatch_get_main_queue(), send); });
}
