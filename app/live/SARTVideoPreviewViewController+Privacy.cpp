// The live page's privacy cover and the enabled state of its operation buttons: the encrypted-picture tag,
// the physical lens cover read and switched on the service, the permissions of a shared channel, and which
// buttons a paused, covered, shared or less able window leaves usable.
#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "common/hud/STProgressHUD.h"
#include "live/SARTVideoPreviewViewController.h"
#include "live/SAVideoPrivacyShowView.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAShareRequest.h"

namespace {

CGFloat privacyScaled(CGFloat n) { return lvAdaptedWidth(n); }

// Channels of these two protocols are judged by the window's support flags and not by the ability
// list. A null channel belongs to neither.
bool firstOrSecondGeneration(const SAChannelModel::Ptr& channel) {
    return channel && (channel->accessProtocol == "REDERIRE1" || channel->accessProtocol == "ROROZEDA2");
}

// Looks for an exact match in the ability list; a null channel has no abilities.
bool hasChannelAbility(const SAChannelModel::Ptr& channel, const char* ability) {
    return channel && std::find(channel->channelAbility.begin(), channel->channelAbility.end(), ability) !=
                          channel->channelAbility.end();
}

// Talk and pan-tilt as the channel's kind, abilities and permissions allow, cover aside.
std::pair<bool, bool> talkAndPTZAllowed(const SAVideoView::Ptr& window) {
    if (!window) return {false, false};
    const auto channel = window->channelModel();
    // For other protocols the channel's ability and the window's flag must both be there. A
    // channel listing "talk" and "ptz" whose share permission cleared the window's pan-tilt flag
    // gives {true, false}.
    if (firstOrSecondGeneration(channel)) return {window->isSupportTalk(), window->isSupportCloudPZT()};
    return {hasChannelAbility(channel, "talk") && window->isSupportTalk(),
            hasChannelAbility(channel, "ptz") && window->isSupportCloudPZT()};
}

// A share entry's permission: a dictionary, or its JSON text.
NSDictionary permissionOf(const PlistValue& entry) {
    const PlistValue& given = entry["permission"];
    if (given.isDictionary()) return given.dictionaryValue();
    if (given.isString()) {
        const PlistValue parsed = NSJSONSerialization::JSONObjectWithData(std::string_view(given.stringValue()));
        if (parsed.isDictionary()) return parsed.dictionaryValue();
    }
    // A missing or unreadable permission becomes an empty dictionary, in which flag() finds
    // nothing, so every right is read as refused.
    return {};
}

// A right counts when its value is a number or a boolean that reads true. A missing key or a text,
// even "true", counts as refused.
bool flag(const NSDictionary& permission, const char* key) {
    const auto found = permission.find(key);
    return found != permission.end() && (found->second.isNumber() || found->second.isBool()) && found->second.boolValue();
}

}  // namespace

// ---- The tag and the cover button ----

void SARTVideoPreviewViewController::setUpPrivacyViews() {
    const CGFloat width = view()->bounds().size.width;
    auto tag = NSNew<SAVideoPrivacyShowView>();
    // The tag sits flush with the right edge: at a scale of 1 and a width of 375 it starts at 301
    // and is 74 wide. The width is read once here, so the frame does not follow later size changes
    // by itself.
    tag->setFrame(CGRectMake(width - privacyScaled(74), privacyScaled(16), privacyScaled(74), privacyScaled(18)));
    // The tag and the button start hidden; configVideoPrivacyView decides when they appear.
    tag->setHidden(true);
    privacyView = tag;
    view()->addSubview(privacyView);
    privacyBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    privacyBtn->setImage(UIImage::imageNamed("privacy_mode_close"), UIControlStateNormal);
    // Selected stands for a closed lens cover, the same sense as enable in the channel model.
    privacyBtn->setImage(UIImage::imageNamed("privacy_mode_open"), UIControlStateSelected);
    LVButton::setLv_touchAreaInsets(privacyBtn, UIEdgeInsetsMake(8, 8, 8, 8));
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // The page owns the button and the button keeps this handler, so a strong reference to the
    // page would keep both alive for good.
    privacyBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->privacyBtnAction();
    }, UIControlEventTouchUpInside);
    privacyBtn->setFrame(CGRectMake(privacyScaled(10), privacyScaled(10), privacyScaled(30), privacyScaled(30)));
    privacyBtn->setHidden(true);
    view()->addSubview(privacyBtn);
}

void SARTVideoPreviewViewController::configVideoPrivacyView() {
    // Callers may come before setUpPrivacyViews has run; there is nothing to update then.
    if (!privacyView || !privacyBtn) return;
    // The conditional yields a temporary copy of the array, and binding it to a const reference
    // keeps it alive to the end of the method.
    const auto& windows = allConnectViewCManager ? allConnectViewCManager->videosArray : std::vector<SAVideoView::Ptr>{};
    if (windows.empty()) {
        privacyView->setHidden(true);
        privacyBtn->setHidden(true);
        return;
    }
    const int selected = allConnectViewCManager->selectedChannel;
    // selectedChannel counts from 1: with four windows, 4 reads index 3, while 0 or 5 returns and
    // leaves both views as they were.
    if (selected < 1 || size_t(selected) > windows.size()) return;
    const auto& shown = windows[size_t(selected - 1)];
    // The portrait or the landscape panel is enough, so the tag and the button come and go with
    // whichever panel is in use.
    const bool panelShown = !panelView()->isHidden() || (panelLanView && !panelLanView->isHidden());
    const bool visible = !isSpilt4 && shown && shown->videoStatus() == 3 && panelShown;
    // Both views share the same conditions for being visible; isOpenPrivacy then decides on the
    // tag and isSupportCover on the button.
    privacyView->setHidden(!(visible && isOpenPrivacy));
    privacyBtn->setHidden(!(visible && isSupportCover));
}

void SARTVideoPreviewViewController::getDevidePrivateState() {
    // The cover is offered on the user's own channels that list "physicalcover" and do not belong
    // to an NVR. For the rest, the selection and the support flag are reset so nothing carries
    // over from the previous channel.
    if (!channelModel || isShared(channelModel) || channelModel->isBelongtoNVR ||
        !hasChannelAbility(channelModel, "physicalcover")) {
        if (privacyBtn) privacyBtn->setSelected(false);
        isSupportCover = false;
        configVideoPrivacyView();
        return;
    }
    // Must be set before configVideoPrivacyView, which reads it. The button can therefore appear
    // before the service answers, still in its previous state.
    isSupportCover = true;
    configVideoPrivacyView();
    devicePrivateRequest(channelModel);
}

void SARTVideoPreviewViewController::devicePrivateRequest(const SAChannelModel::Ptr& model) {
    if (!model) return;
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    SAHomeModuleRequest::getDevicePrivateStatusWithParame(
        {{"deviceSn", model->deviceSn}, {"channelId", (long long)model->remoteChannel()}},
        [weak, model](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // A failed or malformed reply is dropped without a message: the model and the button
            // keep their last known state.
            if (!page || !base || base->code() != 1000 || !base->data().isDictionary()) return;
            model->enable = base->data()["enable"].boolValue();
            // A reply for a channel no longer selected only updates that channel.
            if (model != page->channelModel) return;
            // The operation buttons and the cover button are updated together, as
            // modifyAllButtonGrayStatus later takes the covered state from the button's selection.
            page->setContolBoxWithPrivate(model->enable);
            page->privacyBtn->setSelected(model->enable);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

void SARTVideoPreviewViewController::privacyBtnAction() { setDevicePrivateRequestWithModel(channelModel); }

void SARTVideoPreviewViewController::setDevicePrivateRequestWithModel(const SAChannelModel::Ptr& model) {
    if (!model) return;
    // A selected play button means the picture is paused; the cover is not switched then and the
    // user is told why.
    if (panelView()->playBtn()->isSelected()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_pause_no_use", ""));
        return;
    }
    const auto window = selectedWindow();
    if (!window) return;
    if (window->isRecordingVideo() && !model->enable) {
        // The cover hides the picture: the recording ends before the lens closes.
        if (lanRightView) lanRightView->downBtn()->setSelected(false);
        // Tag 1 is the record button; its landscape twin is downBtn of the right-hand view,
        // deselected just above, so both layouts show the recording as ended.
        if (auto record = controlBox->getControlBtnWithTag(1)) record->setSelected(false);
        window->setIsRecordingVideo(false);
        // Set before the SDK is told to stop, so the value is already in place should the stop be
        // reported during that call.
        stopRecordType = 2;
        QZSPlayerSDK::shareInstanceSDK()->playRecordChannel(window->nLocalChannelNumber(), "", "", false);
        removeTimeView();
    }
    STProgressHUD::show();
    // Kept from before the request, so the reply acts on what was sent even if a status reply
    // changes the model in between. With enable false, 1 is sent, and success stores true and
    // shows "tvm_open_privacy".
    const bool wasClosed = model->enable;
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    SAHomeModuleRequest::deviceSetPrivateWithParame(
        {{"deviceSn", model->deviceSn}, {"channelId", (long long)model->remoteChannel()}, {"enable", wasClosed ? 0 : 1}},
        [weak, model, wasClosed](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply that can't be read gets -1 and takes the error path like any code other than
            // 1000.
            const long long code = base ? base->code() : -1;
            if (code != 1000) {
                // The app's own text for the code comes first; the service's message is used when
                // there is none.
                std::string text = SAMessageTools::getCodeMessageWithCode(code);
                if (text.empty() && base) text = base->msg();
                STProgressHUD::saas_otherShowErrorWithStatus(text);
                return;
            }
            // Changed after the service has accepted, so a refusal or a network error leaves both
            // model and button as they were.
            model->enable = !wasClosed;
            if (model == page->channelModel) page->privacyBtn->setSelected(model->enable);
            STProgressHUD::saas_showWithStatus(NSLocalizedString(wasClosed ? "tvm_close_privacy" : "tvm_open_privacy", ""));
            page->setContolBoxWithPrivate(model->enable);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SARTVideoPreviewViewController::setContolBoxWithPrivate(bool closed) {
    // While paused, modifyAllButtonGrayStatus has disabled the operation buttons; enabling them
    // here would undo that.
    if (panelView()->playBtn()->isSelected()) return;
    const bool open = !closed;
    // Tags 0 and 1 are snapshot and record. They follow the cover alone, without regard to
    // abilities or permissions.
    for (NSInteger type : {0, 1})
        if (auto button = controlBox->getControlBtnWithTag(type)) button->setEnabled(open);
    panelView()->soundBtn()->setEnabled(open);
    lanRightView->topBtn()->setEnabled(open);
    lanRightView->downBtn()->setEnabled(open);
    lanLeftView->downBtn()->setEnabled(open);
    // Opening the cover gives talk and pan-tilt back only as far as the channel allows them.
    const auto [talk, ptz] = talkAndPTZAllowed(selectedWindow());
    // Tag 2 is talk and tag 3 pan-tilt. Their landscape twins are the soundBtn and fullBtn of
    // panelLanView, despite those names. With the cover open and pan-tilt refused, talk may come
    // back while both pan-tilt buttons stay disabled.
    if (auto button = controlBox->getControlBtnWithTag(2)) button->setEnabled(open && talk);
    if (auto button = controlBox->getControlBtnWithTag(3)) button->setEnabled(open && ptz);
    panelLanView->soundBtn()->setEnabled(open && talk);
    panelLanView->fullBtn()->setEnabled(open && ptz);
}

// ---- Permissions of a shared channel ----

void SARTVideoPreviewViewController::getPermissionChannelModel(const SAVideoView::Ptr& window) {
    const auto channel = window ? window->channelModel() : nullptr;
    if (!channel) return;
    STProgressHUD::show();
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // The window is held weakly because it can go away during the request; the channel is held
    // strongly, as each ending still needs its protocol.
    std::weak_ptr<SAVideoView> weakWindow = window;
    // Common ending for a network error and a refused reply. The window keeps the support flags it
    // had, and just the strip below is reset or emptied.
    const auto failed = [weak, weakWindow, channel] {
        STProgressHUD::dismiss();
        auto page = weak.lock();
        if (!page) return;
        if (channel->accessProtocol == "PUBLICCLOUD")
            page->resetBottomViewFrame();
        else
            page->emptyBottomArea(channel, true);
    };
    SAShareRequest::getshareToMeWithParame(
        {{"deviceSn", channel->deviceSn}},
        [weak, weakWindow, channel, failed](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            auto shown = weakWindow.lock();
            if (!page || !shown) return STProgressHUD::dismiss();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!base || base->code() != 1000) return failed();
            // Applies when no share entry has been accepted: every right read below is refused.
            NSDictionary permission{{"view", true}, {"cloudRecord", false}, {"localRecord", false},
                                    {"ptz", false},  {"voice", false},       {"alarmMsg", false}};
            if (base->data().isArray())
                for (const auto& entry : base->data().arrayValue())
                    if (entry["shareStatus"].isString() && entry["shareStatus"].stringValue() == "ACCEPT") {
                        // The first accepted entry replaces the defaults as a whole and is not
                        // merged with them. Keys it lacks are then read as refused: {"ptz": 1}
                        // allows pan-tilt but not talk, local playback or cloud playback.
                        permission = permissionOf(entry);
                        break;
                    }
            // The four flags have to be on the window before changePermisionStatusVideo, which
            // works out talk, pan-tilt and the footer from them.
            shown->setIsSupportTalk(flag(permission, "voice"));
            shown->setIsSupportLocalBack(flag(permission, "localRecord"));
            shown->setIsSupportCloudPZT(flag(permission, "ptz"));
            shown->setIsSupportCloudBack(flag(permission, "cloudRecord"));
            // A reply for a window no longer selected keeps its permissions but leaves the buttons and strip alone.
            if (page->selectedWindow() != shown) return STProgressHUD::dismiss();
            page->changePermisionStatusVideo(shown);
            if (channel->accessProtocol != "PUBLICCLOUD") {
                STProgressHUD::dismiss();
                page->emptyBottomArea(channel, true);
                return;
            }
            page->seebackBtn()->setHidden(false);
            page->seebackBtnView->setHidden(false);
            page->layOutBannerAboveFooter(true);
            // Each kind of playback needs both the granted permission and the channel's own
            // ability. With "cloudRecord" granted but no "cloudstorage" ability, cloud stays
            // false.
            const bool cloud = shown->isSupportCloudBack() && hasAbility(channel, "cloudstorage");
            const bool local = shown->isSupportLocalBack() && hasAbility(channel, "localstorage");
            // One source alone takes the whole switch; with both, the view starts on cloud and
            // gets its two-button layout back. With neither, the switch is left alone and the area
            // is emptied below.
            if (cloud && !local) {
                page->historyView->setCloudCloseLocal();
                page->historyView->changeBtnFrameOnlyCloud(true);
            } else if (local && !cloud) {
                page->historyView->setLocalCloseCloud();
                page->historyView->changeBtnFrameOnlyCloud(false);
            } else if (cloud && local) {
                page->historyView->setCloudCloseLocal();
                page->historyView->recoveryBtnFrame();
            }
            STProgressHUD::dismiss();
            if (cloud || local)
                page->getVideoRecordListWithDate(NSDate::date(), 1);
            else
                page->emptyBottomArea(channel, true);
        },
        [failed](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { failed(); });
}

void SARTVideoPreviewViewController::layOutBannerAboveFooter(bool aboveFooter) {
    if (aboveFooter)
        bannerAboveFooter();
    else
        bannerAtFooter();
}

// ---- Enabled states ----

void SARTVideoPreviewViewController::changePermisionStatusVideo(const SAVideoView::Ptr& window) {
    if (!window || !controlBox) return;
    const auto channel = window->channelModel();
    const bool generations = firstOrSecondGeneration(channel);
    // The playback footer exists for a window with local playback, and the banner moves above it
    // or down into its place. It is used for the two generation protocols;
    // getPermissionChannelModel lays out the public cloud footer itself.
    const auto footer = [&] {
        seebackBtn()->setHidden(!window->isSupportLocalBack());
        seebackBtnView->setHidden(!window->isSupportLocalBack());
        layOutBannerAboveFooter(window->isSupportLocalBack());
    };
    // Pausing leaves the enabled states untouched, but the footer is a matter of layout and is
    // still brought up to date.
    if (window->isVideoPause()) {
        if (generations) footer();
        return;
    }
    const auto [talk, ptz] = talkAndPTZAllowed(window);
    auto talkBtn = controlBox->getControlBtnWithTag(2), ptzBtn = controlBox->getControlBtnWithTag(3);
    if (ptzBtn) ptzBtn->setEnabled(ptz);
    if (talkBtn) talkBtn->setEnabled(talk);
    if (generations) footer();
    // The landscape twins of talk and pan-tilt, kept equal to the control box buttons set above.
    panelLanView->soundBtn()->setEnabled(talk);
    panelLanView->fullBtn()->setEnabled(ptz);
}

void SARTVideoPreviewViewController::modifyAllButtonGrayStatus(const SAVideoView::Ptr& window) {
    // The control box and all three landscape views are used without further checks below, so
    // nothing is changed until they all exist.
    if (!controlBox || !panelLanView || !lanLeftView || !lanRightView) return;
    // Each group pairs a portrait button with its landscape twin, so turning the device does not
    // change what is usable.
    const std::vector<UIButton::Ptr> listen{panelView()->soundBtn(), lanLeftView->downBtn()};
    const std::vector<UIButton::Ptr> stream{panelView()->streamBtn(), panelLanView->streamBtn()};
    const std::vector<UIButton::Ptr> snapshot{controlBox->getControlBtnWithTag(0), lanRightView->topBtn()};
    const std::vector<UIButton::Ptr> record{controlBox->getControlBtnWithTag(1), lanRightView->downBtn()};
    const std::vector<UIButton::Ptr> talk{controlBox->getControlBtnWithTag(2), panelLanView->soundBtn()};
    const std::vector<UIButton::Ptr> ptz{controlBox->getControlBtnWithTag(3), panelLanView->fullBtn()};
    // Skips null entries, since the control box may have no button for a tag.
    const auto set = [](const std::vector<UIButton::Ptr>& buttons, bool enabled) {
        for (const auto& button : buttons)
            if (button) button->setEnabled(enabled);
    };
    // Paused: all six groups are disabled. The play buttons belong to no group and are left alone,
    // so this leaves the way to resume as it was.
    if (panelView()->playBtn()->isSelected()) {
        for (const auto* group : {&listen, &stream, &snapshot, &record, &talk, &ptz}) set(*group, false);
        return;
    }
    // Taken from the button's selection and not from the model, so the selection has to be up to
    // date before this method runs.
    const bool covered = privacyBtn && privacyBtn->isSelected();
    panelView()->playBtn()->setEnabled(true);
    panelLanView->playBtn()->setEnabled(true);
    set(stream, true);
    // Listening, snapshot and recording depend on the cover alone; talk and pan-tilt must also be
    // allowed for the window. Play and stream choice stay usable under a closed cover. Uncovered
    // with pan-tilt refused, everything but the pan-tilt pair can be enabled.
    for (const auto* group : {&listen, &snapshot, &record}) set(*group, !covered);
    const auto [talkAllowed, ptzAllowed] = talkAndPTZAllowed(window);
    set(talk, !covered && talkAllowed);
    set(ptz, !covered && ptzAllowed);
}
