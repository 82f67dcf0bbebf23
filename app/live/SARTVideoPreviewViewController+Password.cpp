// The live page's device password prompts: a refused password asked for again and stored on the service,
// and the change prompt that sets a new password on the device (first-generation packet or second-generation
// command) before storing it. Entries stay in secure fields and are never logged.
#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAVideoTool.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/devicelink/SATransparentModel.h"

namespace {

// Given to both prompts for their entry field. It equals the 15 in devicePwdIsStrong, so the two
// numbers have to change together.
constexpr NSInteger kPasswordLength = 15;
constexpr int64_t kChangeTimeOut = 15;

std::string passwordText(const char* key) { return NSLocalizedString(key, ""); }

}  // namespace

bool SARTVideoPreviewViewController::devicePwdIsStrong(const std::string& password) {
    return SACommonTools::checkStrongPassword(password, 8, 15, 2);
}

void SARTVideoPreviewViewController::showCoverImgeView(bool show) {
    const auto& cover = coverImageView();
    // Hidden or shown, the cover first moves above its siblings; without a superview there is no
    // order to change.
    if (cover->superview()) cover->superview()->bringSubviewToFront(cover);
    cover->setHidden(!show);
    if (!show) return;
    // Stays null without a channel, a stored path or a readable file. Setting it then clears the
    // previous picture, so the scene of another channel is not left on the cover. Hiding returns
    // earlier and keeps the picture.
    UIImage::Ptr scene;
    if (channelModel)
        if (const auto path = SAVideoTool::getScenePathDeviceSn(channelModel->deviceSn, channelModel->channelId, false))
            scene = UIImage::imageWithContentsOfFile(*path);
    cover->setImage(scene);
}

// ---- A refused password ----

void SARTVideoPreviewViewController::pwdErrorToChangeAlert() {
    // Nothing is asked before the window manager exists or while its moreVideoView is showing.
    if (!allConnectViewCManager || !allConnectViewCManager->moreVideoView()->isHidden()) return;
    // Both password prompts share alertView, so an earlier one is taken down before the next
    // appears. This also happens for a shared channel, which then gets no new prompt.
    if (alertView) alertView->removeFromSuperview();
    alertView = nullptr;
    if (isShared(channelModel)) return;
    // The flag tells the reply in deviceUpdataSeverPwd which flow it belongs to: true reconnects
    // on success and asks again here on failure, false means a password was being changed.
    isCheckingPwd = true;
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    alertView = SAAlertView::showWithTitleDesContentText(
        passwordText("Verify_The_Password"), "", channelModel ? channelModel->deviceUser() : "admin",
        passwordText("Login_Input_Pwd"), kPasswordLength, {passwordText("cancel"), passwordText("sure")}, nullptr,
        [weak](NSInteger index, const SAAlertView::Text&, const SAAlertView::Text& entry) {
            auto page = weak.lock();
            if (!page) return;
            // Cleared before the next step, because reConnectVideoWithNewPwd may open a new prompt
            // and store it here; clearing afterwards would lose that one.
            page->alertView = nullptr;
            // The index follows the title list: 0 is cancel, 1 is sure. A missing entry becomes an
            // empty password, which reConnectVideoWithNewPwd turns away.
            if (index == 1)
                page->reConnectVideoWithNewPwd(entry.value_or(""));
            else
                page->isCheckingPwd = false;  // nothing is being checked any more
        });
}

void SARTVideoPreviewViewController::reConnectVideoWithNewPwd(const std::string& password) {
    // An empty password would lock every later connection out: asked again, nothing sent.
    if (password.empty()) {
        pwdErrorToChangeAlert();
        STProgressHUD::saas_otherShowErrorWithStatus(passwordText("Login_Input_Pwd"));
        return;
    }
    // Set again although the prompt has set it: after a failed store, deviceUpdataSeverPwd reopens
    // the prompt and then clears the flag at the end of its reply.
    isCheckingPwd = true;
    oneNewPwd = password;
    // The selected window decides which channel gets the password; the page's own channel is used
    // when no window is selected.
    const auto window = selectedWindow();
    currentOneModel = window ? window->channelModel() : channelModel;
    deviceUpdataSeverPwd();
}

// ---- Storing on the service ----

void SARTVideoPreviewViewController::deviceUpdataSeverPwd() {
    STProgressHUD::show();
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(weakAs<NimbravaSendDataDelegate>());
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // Channel and password are copied before sending. The page's fields can be overwritten by a
    // newer entry while the request is out, and the reply has to work with the pair it was sent
    // with.
    const auto model = currentOneModel;
    const std::string password = oneNewPwd;
    SAOneSendData::changeSeverPwd(password, model, [weak, model, password](bool ok, long long) {
        STProgressHUD::dismiss();
        auto page = weak.lock();
        if (!page) return;
        if (ok) {
            if (const auto window = page->selectedWindow(); window && window->channelModel())
                window->channelModel()->devicePwd = password;
            // A re-entered password needs a new connection, since the old one was refused; after a
            // change on the device it is enough to report success and lift the cover.
            if (page->isCheckingPwd) {
                page->resetConnectMethod();
            } else {
                STProgressHUD::saas_showWithStatus(passwordText("tvm_modify_success"));
                page->showCoverImgeView(false);
            }
            // Only the channels of this device take its password; a split may show other devices.
            if (page->allConnectViewCManager && model)
                for (const auto& each : page->allConnectViewCManager->deviceInfoModelArray)
                    if (each && each->deviceSn == model->deviceSn) each->devicePwd = password;
            NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationAddDeviceComplete");
        } else if (page->isCheckingPwd) {
            page->pwdErrorToChangeAlert();
        } else {
            page->toChangePwdAlert(model);
            STProgressHUD::saas_otherShowErrorWithStatus(passwordText("tvm_modify_fail"));
        }
        // Cleared last, since the branches above read it to choose their flow.
        page->isCheckingPwd = false;
    });
}

// ---- Changing on the device ----

void SARTVideoPreviewViewController::toChangePwdAlert(const SAChannelModel::Ptr& model) {
    if (alertView) alertView->removeFromSuperview();
    alertView = nullptr;
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // deviceUser() reads "admin" for a model without a user.
    alertView = SAAlertView::showWithTitleDesContentText(
        passwordText("mine_account_item0"), passwordText("device_new_pwd_rule"), model ? model->deviceUser() : "admin",
        passwordText("mine_pwd_input_pla"), kPasswordLength, {"exit", passwordText("sure")}, nullptr,
        [weak, model](NSInteger index, const SAAlertView::Text&, const SAAlertView::Text& entry) {
            auto page = weak.lock();
            if (!page) return;
            page->alertView = nullptr;
            // Index 1 is sure. Leaving the prompt hands the channel to weakPwdChangeWithModel
            // instead of ending silently.
            if (index == 1)
                page->toChangePwdNet(model, entry.value_or(""));
            else
                page->weakPwdChangeWithModel(model);
        });
}

void SARTVideoPreviewViewController::toChangePwdNet(const SAChannelModel::Ptr& model, const std::string& password) {
    if (!model) return;
    // A weak entry reopens the prompt for the same channel and nothing is sent. An empty entry
    // takes this same check, as there is no separate test for it.
    if (!devicePwdIsStrong(password)) {
        toChangePwdAlert(model);
        STProgressHUD::saas_showWithStatus(passwordText("device_pwd_rule"));
        return;
    }
    // deviceUpdataSeverPwd takes no arguments and reads these two fields, so they must be set
    // before a device can confirm the change.
    currentOneModel = model;
    oneNewPwd = password;
    STProgressHUD::show();
    const auto window = selectedWindow();
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // Common ending for a refused second-generation reply, a network error and a device that can't
    // be changed from here: the wait ends, then the prompt comes back with the error. It holds the
    // page weakly, so a late reply does nothing once the page is gone.
    const auto failed = [weak, model] {
        auto page = weak.lock();
        if (!page) return;
        STProgressHUD::dismiss();
        page->toChangePwdAlert(model);
        STProgressHUD::saas_otherShowErrorWithStatus(passwordText("tvm_modify_fail"));
    };
    const NSInteger kind = eventType(model);
    // First generation: the packet call takes no reply callback, so the page registers as the
    // SDK's send-data delegate before sending, and a timer bounds the wait. Without a selected
    // window, kinds 2, 4 and 5 all skip their branches and end in failed().
    if (kind == 2 && window) {
        QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(weakAs<NimbravaSendDataDelegate>());
        SAOneSendData::sendChangePwdChannel(window->nLocalChannelNumber(), model->deviceUser(), password, "");
        NBVTimeOutTools::sharedInstance()->fireWithInfo(PlistValue(NSDictionary{}), kChangeTimeOut,
                                                        [weak](const PlistValue&) {
            auto page = weak.lock();
            if (!page) return;
            STProgressHUD::dismiss();
            // Reads the page's current channel when the timer fires, not the one this call was
            // started with.
            page->toChangePwdAlert(page->currentOneModel);
            STProgressHUD::saas_otherShowErrorWithStatus(passwordText("tvm_modify_fail"));
        });
        return;
    }
    // Second generation: a JSON command that sets the password of the channel's user. Its reply
    // comes back through the callbacks below, so no timer is started here.
    if ((kind == 4 || kind == 5) && window) {
        const NSDictionary command{
            {"method", "account_modify_user"},
            {"level", "Administrator"},
            {"param", NSDictionary{{"name", model->deviceUser()}, {"passwd", password}, {"description", "This is Adiministrator"}}}};
        SASecondVideoTRequest::secondSendDataVideoView(
            window, command,
            [weak, failed](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                auto page = weak.lock();
                if (!page) return;
                // The reply has two layers: the service's own envelope, and inside its data a JSON
                // text with the device's answer. Data of another type leaves answer null, which
                // counts as a failure.
                const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
                std::shared_ptr<SATransparentModel> answer;
                if (base && base->data().isString())
                    answer = mj_objectWithKeyValues<SATransparentModel>(
                        NSJSONSerialization::JSONObjectWithData(std::string_view(base->data().stringValue())));
                // Both layers must agree. The outer code is the number 1000, the inner errorcode
                // the text "1000", and the method must name this command. An outer 1000 with an
                // inner error means the request got through but the device did not change its
                // password.
                if (base && base->code() == 1000 && answer && answer->method == "account_modify_user" && answer->error &&
                    answer->error->errorcode() == "1000") {
                    STProgressHUD::dismiss();
                    // The service is told after the device has confirmed; storing earlier could
                    // leave the service with a password the device does not accept.
                    page->deviceUpdataSeverPwd();
                    return;
                }
                failed();
            },
            [failed](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { failed(); });
        return;
    }
    // No way to change this kind of device from here: the wait ends at once.
    failed();
}
