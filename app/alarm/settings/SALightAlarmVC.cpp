/*
 * Ties the shared light alarm form to a cloud device reached through the row model. Entering the
 * page loads the form and asks the device for its light mode; a change made in the form is wrapped
 * with the device's identifiers, sent from a background queue and answered through the form's
 * callback. The type picks one dictionary of the row model, and both reading the stored state and
 * writing an accepted change go through that same holder.
 */
#include "alarm/settings/SALightAlarmVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/second/SASecondReply.h"

namespace {

using LightTask = std::shared_ptr<NSURLSessionDataTask>;

}  // namespace

void SALightAlarmVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    loadForm(NSLocalizedString("devset_dev_alarm_light", ""), *this);
    getCurrentSet();
}

void SALightAlarmVC::viewWillAppear(bool animated) {
    SADeviceSetBaseVC::viewWillAppear(animated);
    showStoredState();
}

void SALightAlarmVC::viewWillDisappear(bool animated) {
    SADeviceSetBaseVC::viewWillDisappear(animated);
    stopCounter();
}

// The shared pointer starts from the view controller base, so it is first cast down to this class
// and then converts to the form base; a static cast straight across the two bases would not
// compile.
std::shared_ptr<GYLightAlarmForm> SALightAlarmVC::formSelf() {
    return std::static_pointer_cast<SALightAlarmVC>(shared_from_this());
}

// Without a row model both identifiers are still present, but as default values.
NSDictionary SALightAlarmVC::outer(NSDictionary param) const {
    const auto fact = [this](const char* key) { return setModel() ? setModel()->fact(key) : PlistValue(); };
    return {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}, {"param", PlistValue(std::move(param))}};
}

// The row may hold the channel as text or as a number: "3" and 3 both give 3. Text that does not
// start with a number gives 0, as NSString's intValue does.
long long SALightAlarmVC::channelNumber() const {
    const PlistValue channel = setModel() ? setModel()->fact("channelId") : PlistValue();
    return channel.isString() ? NSString::intValue(channel.stringValue()) : channel.longLongValue();
}

// One callback serves both outcomes, with a null reply standing for a failed request. Here only
// that failure dismisses the spinner; a reply goes on to the form.
void SALightAlarmVC::getCurrentSet() {
    STProgressHUD::show();
    auto done = onMain(formSelf(), [](GYLightAlarmForm& form, const PlistValue* reply) {
        if (reply) form.OCTSetDevcieCallBack(SASecondReply::answer(*reply));
        else STProgressHUD::dismiss();
    });
    SADeviceSendCmdRequest::deviceGetDoubleLightContentWithParame(
        outer({{"channelid", channelNumber()}}), [done](const LightTask&, const PlistValue& reply) { done(&reply); },
        [done](const LightTask&, const NSError&) { done(nullptr); });
}

// Returns the shared dictionary itself, not a copy, so that storeAccepted can write through it.
// Callers must check for null.
SADeviceSetModel::Dictionary SALightAlarmVC::holder() const {
    if (!setModel()) return nullptr;
    if (type() == 1) return setModel()->mdetectDict;
    if (type() == 2) return setModel()->perimeterDict;
    return nullptr;
}

// A copy, so the form can alter it without touching the row model; empty when the type has no
// holder.
NSDictionary SALightAlarmVC::selectedDictionary() const {
    auto kept = holder();
    return kept ? *kept : NSDictionary{};
}

// The two commands nest differently. For channel 2, motion sends {"channelid": 2, "md": {the
// change}}, while the perimeter has "channelid" beside the changed keys. It is added before the
// capture below, so the perimeter's answer handler gets it back as part of the change.
void SALightAlarmVC::sendChange(NSDictionary changed) {
    const bool motion = type() == 1;
    if (!motion) changed["channelid"] = PlistValue(channelNumber());
    // Built here, on the main thread, where the row's facts are read.
    const NSDictionary command = motion ? outer({{"channelid", channelNumber()}, {"md", PlistValue(changed)}}) : outer(changed);
    auto answered = onMain(formSelf(), [changed](GYLightAlarmForm& form, const PlistValue* reply) {
        static_cast<SALightAlarmVC&>(form).changeAnswered(changed, reply);
    });
    // The block uses only static methods and its own copies, so building and sending the command
    // reads nothing of the page off the main thread.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [motion, command, answered] {
        if (motion) setDeviceMdetectRequest(command, answered);
        else setDevicePerimeterRequest(command, answered);
    });
}

void SALightAlarmVC::setDeviceMdetectRequest(const NSDictionary& command, Done done) {
    SADeviceSendCmdRequest::deviceSetDeployWithParame(
        command, [done](const LightTask&, const PlistValue& reply) { done(&reply); },
        [done](const LightTask&, const NSError&) { done(nullptr); });
}

void SALightAlarmVC::setDevicePerimeterRequest(const NSDictionary& command, Done done) {
    SADeviceSendCmdRequest::deviceSetPerimeterWithParame(
        command, [done](const LightTask&, const PlistValue& reply) { done(&reply); },
        [done](const LightTask&, const NSError&) { done(nullptr); });
}

// Only "WhiteLight" is taken over; other keys of the change, such as the perimeter's added
// "channelid", stay out of the row's dictionary.
void SALightAlarmVC::storeAccepted(const NSDictionary& changed) {
    auto kept = holder();
    auto light = changed.find("WhiteLight");
    // In place: the deployment page holds the same dictionary and sends it whole with its next change.
    if (kept && light != changed.end()) (*kept)["WhiteLight"] = light->second;
}

void SALightAlarmVC::handBack(const NSDictionary& changed) {
    GYLightAlarmForm::handBack(changed);
    reportRefresh("");
}
