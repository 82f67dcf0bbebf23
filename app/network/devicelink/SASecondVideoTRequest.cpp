/*
 * Puts a device's address, its login and a command into one dictionary and hands that to
 * SASecondTransmission. A window is resolved to its channel's model, the model becomes the
 * envelope, and the envelope is posted with the plain command beside it. The window and model
 * calls move to the main queue first; the last step and the cancelling run on the thread that
 * calls them.
 */
#include "network/devicelink/SASecondVideoTRequest.h"

#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "home/SAChannelModel.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SAVideoView.h"

NSDictionary SASecondVideoTRequest::envelopeWithModel(const SADeviceBaseModel& model, const NSDictionary& parame) {
    NSDictionary envelope;
    if (!model.deviceIp.empty()) {
        envelope["ip"] = model.deviceIp;
        // The stored port is text: "8080" goes out as the number 8080 over the hotspot and as the
        // text "8080" otherwise.
        if (model.isApwifi) envelope["port"] = NSString::integerValue(model.devicePort);
        else envelope["port"] = model.devicePort;
    }
    if (!model.isApwifi) envelope["sn"] = model.deviceSn;
    envelope["user"] = model.deviceUser();
    envelope["password"] = model.devicePwd;
    envelope["protocol"] = "ROROZEDA2";
    // The command travels as text inside the envelope, not as a nested dictionary. One that cannot
    // be serialised goes out as "{}".
    envelope["data"] = NSJSONSerialization::stringWithJSONObject(PlistValue(parame), NSJSONWritingPrettyPrinted)
                           .value_or("{}");
    return envelope;
}

void SASecondVideoTRequest::secondSendDataWithModel(const std::shared_ptr<SADeviceBaseModel>& model,
                                                    const NSDictionary& parame, SARequestSuccess success,
                                                    SARequestFail fail,
                                                    const std::shared_ptr<SASecondRequestSet>& requests) {
    if (!NSThread::isMainThread()) {
        // The lambda keeps its own copies of the pointer, command and blocks, as the caller's may
        // be gone when it runs.
        dispatch_async(dispatch_get_main_queue(), [model, parame, success, fail, requests] {
            secondSendDataWithModel(model, parame, success, fail, requests);
        });
        return;
    }
    if (!model) {
        // Nothing is posted here, so the failure block is the caller's answer.
        SASecondTransmission::failOnMain(
            fail, NSError::errorWithDomain(SASecondTransmissionErrorDomain, SASecondTransmissionErrorNoDevice,
                                           {{NSLocalizedDescriptionKey, "No device to send the command to."}}));
        return;
    }
    setSecondDataWithParame(envelopeWithModel(*model, parame), std::move(success), std::move(fail), parame, requests);
}

void SASecondVideoTRequest::secondSendDataVideoView(const std::shared_ptr<SAVideoView>& videoView,
                                                    const NSDictionary& parame, SARequestSuccess success,
                                                    SARequestFail fail) {
    if (!NSThread::isMainThread()) {
        dispatch_async(dispatch_get_main_queue(), [videoView, parame, success, fail] {
            secondSendDataVideoView(videoView, parame, success, fail);
        });
        return;
    }
    // A null window becomes a null model and ends in the same no-device failure. No request set is
    // passed.
    secondSendDataWithModel(videoView ? videoView->channelModel() : nullptr, parame, std::move(success),
                            std::move(fail));
}

void SASecondVideoTRequest::setSecondDataWithParame(const NSDictionary& envelope, SARequestSuccess success,
                                                    SARequestFail fail, const NSDictionary& oldParame,
                                                    const std::shared_ptr<SASecondRequestSet>& requests) {
    SASecondTransmission::POST("", envelope, std::move(success), std::move(fail), oldParame, requests);
}

void SASecondVideoTRequest::cancelRequest() { SASecondTransmission::cancelRequest(); }
