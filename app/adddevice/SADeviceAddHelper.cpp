/*
 * Takes one device through being added to the account, in two requests that share this object's
 * fields. The first looks the serial up, stores what the server knows of it and turns reply code,
 * protocol and state into the next step for the page. The second sends an add body built from
 * those stored fields, so the lookup has to come before it. The object is shared and outlives each
 * flow, which is why startFlow() has to reset the credentials before another device is handled.
 */
#include "adddevice/SADeviceAddHelper.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValueObject.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAAddDeviceRequest.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

void showMessage(const std::string& key) {
    if (!key.empty()) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, ""));
}

std::string addHelperTextMember(const PlistValue& data, const char* key) {
    const PlistValue& value = data[key];
    return value.isString() ? value.stringValue() : std::string();
}

}  // namespace

SADeviceAddHelper::Ptr SADeviceAddHelper::shareHelper() {
    static Ptr helper = NSNew<SADeviceAddHelper>();
    return helper;
}

void SADeviceAddHelper::startFlow() {
    _deviceUser = "admin";
    _devicePassword.clear();
    // With both flags down, addBody() falls back to "admin" and an empty password, so credentials
    // entered for an earlier device are not sent for the next.
    _userSet = _passwordSet = false;
}

// Depends on its arguments alone. Protocol and state count only under code 1000; messageFirst, the
// last member, says whether the message precedes the callback.
SADeviceAddHelper::Decision SADeviceAddHelper::decide(int addType, int64_t code, const std::string& protocol,
                                                      const std::string& state) {
    const bool manual = addType == 1;
    switch (code) {
    case 1000:
        // Tested before the state, so it wins even for a reachable device: addType 1 with "GB" and
        // "ONLINE" stops here, while another addType with the same values gives SADeviceAddOnline.
        if (manual && (protocol == "PUBLICCLOUD" || protocol == "GB")) return {true, SADeviceAddStop, "scan_QT_add_please", true};
        if (state == "ONLINE") return {true, SADeviceAddOnline, "", false};
        if (state == "OFFLINE")
            return manual ? Decision{true, SADeviceAddStop, "sure_device_online", false} : Decision{true, SADeviceAddOffline, "", false};
        if (state == "UNREGISTERED") return {true, SADeviceAddStop, "no_use_QT", !manual};
        // A state the flow does not know: the scanner would stay paused with nothing said; it stops and says
        // the code is not one it can add, so the page can go on.
        return {true, SADeviceAddStop, "device_code_error_tips", false};
    case 3002: return {true, SADeviceAddStop, "device_has_binded", true};
    case 3048: return {true, SADeviceAddStop, "device_binded_byother", true};
    // A serial the server does not know ends a manual entry, but otherwise goes on silently as an
    // offline device.
    case 3003: return manual ? Decision{true, SADeviceAddStop, "device_not_exits", true} : Decision{true, SADeviceAddOffline, "", false};
    case 1001: return {true, SADeviceAddStop, "no_use_QT", false};
    default: return {true, SADeviceAddStop, "", false};
    }
}

void SADeviceAddHelper::getDeviceInfoProtocolAddType(int addType, Back back) {
    STProgressHUD::show();
    auto weak = NSWeak(this);
    // Both blocks need the callback, which can be moved only once, so they share a single copy.
    auto answer = std::make_shared<Back>(std::move(back));
    SAAddDeviceRequest::getDeviceInfoProtocolWithParame(
        NSDictionary{{"deviceSn", deviceSn}},
        [weak, addType, answer](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Taken down before anything else, so that it cannot remove a message shown further
            // on.
            STProgressHUD::dismiss();
            auto helper = weak.lock();
            if (!helper) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply that does not parse becomes -1, which decide() turns into a stop without a
            // message.
            const int64_t code = base ? base->code() : -1;
            // Runs before decide(), which reads the fields filled here. Under other codes they may
            // still describe an earlier device, but decide() then ignores them.
            if (code == 1000) helper->takeProtocol(base->data());
            const Decision decision = decide(addType, code, helper->accessProtocol, helper->deviceState);
            if (decision.messageFirst) showMessage(decision.message);
            if (decision.hasResult && *answer) (*answer)(decision.result);
            if (!decision.messageFirst) showMessage(decision.message);
        },
        [answer](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (*answer) (*answer)(SADeviceAddStop);
        });
}

void SADeviceAddHelper::takeProtocol(const PlistValue& data) {
    // A member that is missing or not text becomes empty, so no value of the previous device
    // survives.
    deviceSn = addHelperTextMember(data, "deviceSn");
    deviceState = addHelperTextMember(data, "deviceState");
    accessProtocol = addHelperTextMember(data, "accessProtocol");
    deviceType = addHelperTextMember(data, "deviceType");
    const PlistValue& count = data["channelCount"];
    // A boolean is refused explicitly, so true does not pass for one channel; whatever is not a
    // plain number counts as 0.
    channelCount = count.isNumber() && !count.isBool() ? count.intValue() : 0;
}

NSDictionary SADeviceAddHelper::addBody() const {
    NSDictionary body{{"deviceSn", deviceSn}, {"accessProtocol", accessProtocol}};
    // The two kinds of device send different keys: cloud devices the code fields, the rest a user
    // and password. Empty code fields are left out entirely.
    if (accessProtocol == "PUBLICCLOUD") {
        // Sent as a number: "8" becomes 8, and text that does not start with a number becomes 0.
        if (!ctString.empty()) body["ct"] = static_cast<long long>(std::atoll(ctString.c_str()));
        if (!validateCode.empty()) body["validateCode"] = validateCode;
    } else {
        body["deviceUser"] = _userSet ? _deviceUser : std::string("admin");
        body["devicePassword"] = _passwordSet ? _devicePassword : std::string();
    }
    return body;
}

// Returns text ready to show, whereas decide() returns a key still to be localized. An empty
// result, as for 3004, means the caller shows nothing but still reports a stop.
std::string SADeviceAddHelper::addMessage(int64_t code, const std::string& msg) {
    switch (code) {
    case 1001: return NSLocalizedString("message_code_1001", "");
    case 3001: return NSLocalizedString("device_has_added", "");
    case 3002: return NSLocalizedString("device_has_binded", "");
    case 3048: return NSLocalizedString("device_binded_byother", "");
    case 3003: return NSLocalizedString("device_not_exits", "");
    case 3004: return {};
    case 3005: return NSLocalizedString("device_code_error", "");
    case 3053: return SAVideoTool::getServeceDetailCode(PlistValue(static_cast<long long>(code)));
    default: return msg;
    }
}

void SADeviceAddHelper::deviceAddRequestWithFail(Back back) {
    auto weak = NSWeak(this);
    auto answer = std::make_shared<Back>(std::move(back));
    SAHomeModuleRequest::deviceAddWithParame(
        addBody(),
        [weak, answer](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto helper = weak.lock();
            if (!helper) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            const int64_t code = base ? base->code() : -1;
            if (code == 1000) {
                helper->startPlayAudio();
                // Posting is synchronous, so observers have handled the new device before the
                // page's callback receives SADeviceAddAdded.
                NSNotificationCenter::defaultCenter()->postNotificationName(
                    SANotificationAddDeviceComplete, NSValueObject::withValue(NSDictionary{{"deviceSn", helper->deviceSn}}));
                if (*answer) (*answer)(SADeviceAddAdded);
                return;
            }
            const std::string message = addMessage(code, base ? base->msg() : std::string());
            if (!message.empty()) STProgressHUD::saas_otherShowErrorWithStatus(message);
            if (*answer) (*answer)(SADeviceAddStop);
        },
        [answer](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (*answer) (*answer)(SADeviceAddStop);
        });
}

void SADeviceAddHelper::startPlayAudio() {
    // A player that is still sounding is reused, and its play() then does nothing, so two quick
    // successes do not overlap.
    if (!_player) {
        auto weak = NSWeak(this);
        _player = SAAudioPlayer::initWithContentsOfFile("addDevice_success", false, [weak](bool finished) {
            auto helper = weak.lock();
            if (!helper || !finished) return;
            if (helper->_player) helper->_player->stop();
            // Dropped once played to the end, because stop() has detached its delegate; the next
            // success loads a new player.
            helper->_player = nullptr;
        });
    }
    // Still null when the sound is missing or unreadable; the add then succeeds without a prompt.
    if (_player) _player->play();
}
