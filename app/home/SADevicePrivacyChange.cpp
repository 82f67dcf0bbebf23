/*
 * Sends a privacy flag that the caller has already flipped and puts it back when the service
 * refuses or the request is lost. A process-wide set of record keys marks the changes under way:
 * send adds the key, and the finishing step shared by both callbacks removes it. The set relies on
 * everything running on the main thread.
 */
#include "home/SADevicePrivacyChange.h"

#include <set>
#include <string>

#include "Foundation/NSBundle.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAHomeReplies.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

std::set<std::string>& changing() {
    static std::set<std::string> records;
    return records;
}

// The channel is part of the key, so two channels under one serial number can change at the same
// time.
std::string privacyKey(const SADeviceBaseModel& model) {
    return model.deviceSn + "/" + std::to_string(model.remoteChannel());
}

}  // namespace

bool SADevicePrivacyChange::inFlight(const SADeviceBaseModel& model) { return changing().count(privacyKey(model)) > 0; }

void SADevicePrivacyChange::send(const SADeviceBaseModel::Ptr& model, std::function<void(bool accepted)> done) {
    if (!model) return;
    const bool wanted = model->enable;
    if (inFlight(*model)) {
        // Undoes the caller's flip: with true on its way, a second flip to false goes back to
        // true.
        model->enable = !wanted;
        return;
    }
    const std::string key = privacyKey(*model);
    changing().insert(key);
    STProgressHUD::show();
    auto finish = [model, key, wanted, done](bool accepted) {
        // The key goes before done runs, so done may already send the next change of this record.
        changing().erase(key);
        // A flag that no longer holds the value sent was set by something else meanwhile and is
        // left alone.
        if (!accepted && model->enable == wanted) model->enable = !wanted;
        if (done) done(accepted);
    };
    SAHomeModuleRequest::deviceSetPrivateWithParame(
        {{"deviceSn", PlistValue(model->deviceSn)},
         {"channelId", PlistValue(static_cast<long long>(model->remoteChannel()))},
         {"enable", PlistValue(wanted)}},
        [finish, wanted](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const bool accepted = SAHomeReplies::acceptedReply(reply) != nullptr;
            if (accepted)
                STProgressHUD::saas_showWithStatus(NSLocalizedString(wanted ? "home_private_on" : "home_private_off", ""));
            finish(accepted);
        },
        [finish](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            finish(false);
        });
}
