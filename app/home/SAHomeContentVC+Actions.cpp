// What the cards, the section headers and the empty state do: live view, the privacy switch, the upgrade and
// offline-help pages, the menus, removing a device or giving a shared one back, and the scene pages.
#include "home/SAHomeContentVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "adddevice/SALanAddDeviceBeginController.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "cloud/SACloudStorageController.h"
#include "common/alerts/SAAlertManager.h"
#include "common/alerts/SAAlertView.h"
#include "home/SADevicePrivacyChange.h"
#include "home/SAHomeDeviceConfig.h"
#include "home/SAHomeReplies.h"
#include "home/SALiveOpening.h"
#include "settings/general/SADeviceOfflineHelpVC.h"
#include "settings/general/SADeviceUpgradeVC.h"
#include "home/scene/SASceneManagerVC.h"
#include "home/search/SASearchDeviceVC.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "common/tools/SAVideoTool.h"

// Carries out what a tap on a card, a section header or the empty view asks for. Click codes are
// switched to a page push, a menu or a request. Removal branches on the tab in _index: a scene tab
// rewrites the scene's device list and saves it, while tab 0 deletes the device or cancels its
// share, the latter in two requests joined by _shareDict. Callbacks hold the page weakly, so a
// late reply does not keep it alive. Afterwards the grid is redrawn (refreshDevicList) or the list
// is loaded again (refreshDeviceList).
bool SAHomeContentVC::privacyChangeInFlight(const SADeviceBaseModel& model) const {
    return SADevicePrivacyChange::inFlight(model);
}

// Sends the state already written to the model, so the caller flips enable first. The outcome flag
// is ignored: the grid is redrawn either way and shows whatever the record holds by then.
void SAHomeContentVC::setDevicePrivateRequestWithModel(const SADeviceBaseModel::Ptr& model) {
    auto weak = NSWeak<SAHomeContentVC>(this);
    SADevicePrivacyChange::send(model, [weak](bool) {
        if (auto page = weak.lock()) page->refreshDevicList();
    });
}

void SAHomeContentVC::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) {
    openLiveWithSection(path.section, path.item());
}

// Opens live view for one card. Section and item are checked against _sources before use, and an
// index outside it or a null channel ends the call without a message.
void SAHomeContentVC::openLiveWithSection(NSInteger section, NSInteger item) {
    if (section < 0 || size_t(section) >= _sources.size()) return;
    const auto& channels = _sources[size_t(section)]->channelList;
    if (item < 0 || size_t(item) >= channels.size() || !channels[size_t(item)]) return;
    auto record = channels[size_t(item)];
    // The live page may outlive this one, so the reload block holds the page weakly and does
    // nothing once it is gone.
    auto weak = NSWeak<SAHomeContentVC>(this);
    auto reload = [weak] {
        if (auto page = weak.lock()) page->refreshDevicList();
    };
    // A camera, or a card in a scene tab, opens alone. The _index test matters because
    // buildSceneSection can set isBelongtoNVR too, and there the neighbouring cards need not
    // belong to the same recorder.
    if (!record->isBelongtoNVR || _index != 0) {
        SALiveOpening::open(navigationController(), {record}, record, 0, reload);
        return;
    }
    // In tab 0 a recorder's channel opens with its siblings: tapping the third of eight channels
    // passes all eight, with the third as the chosen record. Null entries are left out of the
    // list.
    std::vector<SAChannelModel::Ptr> all;
    for (const auto& channel : channels)
        if (channel) all.push_back(channel);
    SALiveOpening::open(navigationController(), all, record, 2, reload);
}

// Opens the non-null channels of one recorder, starting at the first. A null model and a model
// without channels end the same way, with the "no channel" message, which also keeps all.front()
// from being called on an empty vector.
void SAHomeContentVC::previewAllChannelsOf(const SADeviceModel::Ptr& model) {
    std::vector<SAChannelModel::Ptr> all;
    if (model)
        for (const auto& channel : model->channelList)
            if (channel) all.push_back(channel);
    if (all.empty()) {
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("device_noChannel_preview", ""));
        return;
    }
    auto weak = NSWeak<SAHomeContentVC>(this);
    SALiveOpening::open(navigationController(), all, all.front(), 1, [weak] {
        if (auto page = weak.lock()) page->refreshDevicList();
    });
}

// Builds a settings record from the list's own data and pushes the upgrade page with it, so no
// request is needed here.
void SAHomeContentVC::jumpToUpdateWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    // An upgrade is flagged when the current version is known and differs from the latest: "1.0"
    // against "1.1" gives "1", equal strings give "0", and an empty current version gives "0". The
    // strings are compared for equality, not ordered.
    const bool upgrade = !model->currentVersion.empty() && model->currentVersion != model->latestVersion;
    auto settings = NSNew<SADeviceSetModel>();
    // The upgrade page sends the serial with each of its requests.
    settings->setDict({{"deviceSn", model->deviceSn},
                       {"deviceName", model->deviceName},
                       {"currentVersion", model->currentVersion},
                       {"latestVersion", model->latestVersion},
                       {"isNeedUpgrade", upgrade ? "1" : "0"}});
    auto upgradePage = NSNew<SADeviceUpgradeVC>();
    upgradePage->setSetModel(settings);
    if (auto navigation = navigationController()) navigation->pushViewController(upgradePage, true);
}

// Accepts either a whole device or a single channel and fills the same dictionary keys from
// whichever it is, so the help page gets one form of input.
void SAHomeContentVC::jumpToOfflineHelpWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    NSDictionary values{{"onlineState", "OFFLINE"}};
    // Empty values are left out, so the dictionary has no entry for a field the record does not
    // know.
    auto put = [&values](const char* key, const std::string& value) {
        if (!value.empty()) values[key] = value;
    };
    put("deviceSn", model->deviceSn);
    put("channelId", model->channelId);
    // The cast tells a device record from a channel record. A device takes its offline time from
    // its first channel, if there is one; a channel supplies its own time and passes its
    // channelName under the deviceName key.
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(model)) {
        put("deviceName", device->deviceName);
        if (!device->channelList.empty() && device->channelList.front())
            put("offlineTime", device->channelList.front()->offlineTime);
    } else {
        put("deviceName", model->channelName);
        put("offlineTime", model->offlineTime);
    }
    auto settings = NSNew<SADeviceSetModel>();
    settings->setDict(std::move(values));
    auto help = NSNew<SADeviceOfflineHelpVC>();
    help->setSetModel(settings);
    if (auto navigation = navigationController()) navigation->pushViewController(help, true);
}

// Entry point for the buttons of a card. A null model is refused once here, which is why the cases
// below can dereference it; unknown codes do nothing.
void SAHomeContentVC::homeCollectionCellDidClick(NSInteger code, const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    switch (code) {
        case 0:
            jumpToUpdateWithModel(model);
            break;
        case 1: {
            auto cloudPage = NSNew<SACloudStorageController>();
            cloudPage->setChannelModel(model);
            if (auto navigation = navigationController()) navigation->pushViewController(cloudPage, true);
            break;
        }
        case 2: {
            // The menu is not opened while the request manager reports status 0, the same value
            // that refreshDeviceList treats as having no network.
            if (SARequestManager::sharedManager()->status() == 0) {
                dispatch_async(dispatch_get_main_queue(), [] {
                    STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("network_error_again", ""));
                });
                break;
            }
            auto helper = SADeviceMoreHelper::shareHelper();
            auto weak = NSWeak<SAHomeContentVC>(this);
            // The helper is reached through a shared accessor, so its delegate and both blocks are
            // set again on each opening, before the alert starts. Otherwise it could still answer
            // to the page that used it last.
            helper->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
            // The two blocks differ by one letter in what they call: this one only redraws the
            // grid from the records in memory, the next one loads the list from the service.
            helper->setRefreshVoidBlock([weak](const std::string&) {
                if (auto page = weak.lock()) page->refreshDevicList();
            });
            helper->setRefreshRequestBlock([weak](const std::string&) {
                if (auto page = weak.lock()) page->refreshDeviceList();
            });
            helper->startShowAlertAction(model);
            break;
        }
        case 3:
            jumpToOfflineHelpWithModel(model);
            break;
        case 4:
            // The check has to come before the flip. With enable true, a first tap makes it false
            // and sends it; a second tap during that request would turn it back to true while
            // false is still on its way.
            if (privacyChangeInFlight(*model)) break;
            // The record is changed before the service has answered, because
            // setDevicePrivateRequestWithModel takes the wanted state from the model itself.
            model->enable = !model->enable;
            setDevicePrivateRequestWithModel(model);
            break;
        case 5:
            removeDeviceWithModel(model);
            break;
        default:
            break;
    }
}

// Entry point for the buttons of a section header. There is no common null check here: case 0 does
// not use the model, case 2 checks it itself, and the methods called by the other cases return or
// show a message on null.
void SAHomeContentVC::homeSectionHeaderViewDidClick(NSInteger code, const SADeviceModel::Ptr& model) {
    switch (code) {
        case 0:
            if (_collectionView) _collectionView->reloadData();
            break;
        case 1:
            jumpToUpdateWithModel(model);
            break;
        case 2: {
            if (!model) break;
            auto helper = SADeviceMoreHelper::shareHelper();
            helper->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
            // The first channel decides whether the recorder counts as shared, and with it which
            // menu is built: type 2 for a shared one, type 1 otherwise. A recorder without
            // channels gets type 1.
            const bool shared = !model->channelList.empty() && model->channelList.front() &&
                                model->channelList.front()->shareType == "SHARED";
            helper->showDeviceSetAlertWithModel(model, SAHomeDeviceConfig::getNVRConfigWithType(shared ? 2 : 1));
            break;
        }
        case 3:
            removeDeviceWithModel(model);
            break;
        case 4:
            previewAllChannelsOf(model);
            break;
        default:
            break;
    }
}

// Chooses between three removals: out of the scene, giving back a share, or deleting the device.
// The order of the tests matters, since a scene tab must not reach the two that act on the
// account.
void SAHomeContentVC::removeDeviceWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    auto weak = NSWeak<SAHomeContentVC>(this);
    if (_index != 0) {
        SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("home_remove_fromeScene", ""),
                                                    [weak, model](const std::string&, NSInteger type) {
            auto page = weak.lock();
            // Besides the confirming answer (type 1), the page and its scene model must still
            // exist, as both may have gone while the alert was open.
            if (type != 1 || !page || !page->_model) return;
            auto& working = page->_model->devices();
            // devices() is taken by reference, so this rebuilds the scene's own list from the
            // cards on screen, without the removed one. Serial and channel must both match: with
            // A/1, A/2 and B/0 shown, removing A/1 leaves A/2 and B/0.
            working.clear();
            for (const auto& section : page->_sources)
                for (const auto& channel : section->channelList)
                    if (channel && !(channel->deviceSn == model->deviceSn &&
                                     channel->remoteChannel() == model->remoteChannel()))
                        working.push_back(channel);
            page->updateSceneRequest();
        });
        return;
    }
    if (model->isBelongtoNVR) return;  // an NVR's channels go only with the NVR
    // One shared channel is enough to treat a whole device as shared. Such a device is given back
    // through its share record and does not go to the delete request.
    bool shared = model->shareType == "SHARED";
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(model))
        for (const auto& channel : device->channelList)
            if (channel && channel->shareType == "SHARED") shared = true;
    if (shared) {
        SAAlertView::showWithTitle(NSLocalizedString("home_sure_remove", ""), "",
                                   {NSLocalizedString("msg_filter_cancel_btn", ""),
                                    NSLocalizedString("msg_filter_submit_btn", "")},
                                   [weak, model](NSInteger index) {
            // The index follows the button titles given above: 0 is cancel, 1 is submit.
            if (index != 1) return;
            if (auto page = weak.lock()) page->getShareDetailWithModel(model);
        });
        return;
    }
    // Recorders get a different confirmation alert from cameras; the request sent after it is the
    // same for both.
    const bool recorder = isRecorder(*model);
    SAAlertManager::showDeviceDeleteWithType(recorder ? 1 : 0, [weak, model](const std::string&, NSInteger type) {
        if (type != 1) return;
        if (auto page = weak.lock()) page->deviceDeleteRequestWithModel(model);
    });
}

// Saves the scene with whatever _model->devices() holds now. The whole list is sent, not a
// difference, so callers must finish changing it first; an emptied list is sent as an empty array.
void SAHomeContentVC::updateSceneRequest() {
    if (!_model) return;
    PlistValue::Array entries;
    for (const auto& channel : _model->devices())
        if (channel)
            entries.push_back(PlistValue::dictionary({{"deviceSn", channel->deviceSn},
                                                      {"channelId", static_cast<long long>(channel->remoteChannel())}}));
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    SAHomeModuleRequest::sceneWithParame(
        {{"sceneId", PlistValue(_model->sceneId)}, {"devices", PlistValue(std::move(entries))}}, 1,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The spinner goes before the reply is judged, so it also ends when the reply is
            // refused. The scene is loaded again only after an accepted reply.
            STProgressHUD::dismiss();
            if (!SAHomeReplies::acceptedReply(reply)) return;
            STProgressHUD::saas_showWithStatus(NSLocalizedString("home_add_success", ""));
            if (auto page = weak.lock()) page->requestScene();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SAHomeContentVC::deviceEmptyViewClick(NSInteger) {
    if (_index != 0) {
        // In a scene tab the choice starts from an empty device list. This changes the model in
        // memory; the service hears of it when the search page's block runs updateSceneRequest.
        if (_model) _model->devices().clear();
        openSceneDeviceSearch();
        return;
    }
    auto weak = NSWeak<SAHomeContentVC>(this);
    showSheetWithTitle("", "",
                       {NSLocalizedString("home_add_device2", ""), NSLocalizedString("home_scene_manager", ""),
                        NSLocalizedString("home_add_device3", "")},
                       std::nullopt, [weak](NSInteger index, const std::string&) {
        auto page = weak.lock();
        if (!page) return;
        auto navigation = page->navigationController();
        // The indexes follow the order of the titles above. The middle entry needs no navigation
        // check here because openSceneManager makes its own.
        if (index == 0 && navigation) navigation->pushViewController(NSNew<SAQRScanCodeVC>(), true);
        else if (index == 1) page->openSceneManager();
        else if (index == 2 && navigation) navigation->pushViewController(NSNew<SALanAddDeviceBeginController>(), true);
    },
                       {});
}

void SAHomeContentVC::addSceneClick() { openSceneManager(); }

void SAHomeContentVC::openSceneManager() {
    if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SASceneManagerVC>(), true);
}

// Channels for this tab's scene, chosen from the search page; the scene is saved with them.
void SAHomeContentVC::openSceneDeviceSearch() {
    if (!_model) return;
    auto search = NSNew<SASearchDeviceVC>();
    search->setType(1);
    // The search page works on this same model object, so a change it makes to the device list is
    // what updateSceneRequest sends when the block below runs.
    search->setModel(_model);
    auto weak = NSWeak<SAHomeContentVC>(this);
    search->setBlock([weak] {
        if (auto page = weak.lock()) page->updateSceneRequest();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(search, true);
}

// Deletes by serial, so the whole device goes and not a single channel. Without a serial nothing
// is sent.
void SAHomeContentVC::deviceDeleteRequestWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model || model->deviceSn.empty()) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    // The serial is copied so that the reply clears the preconnection of the device that was asked
    // for, whatever happens to the record meanwhile.
    const std::string serial = model->deviceSn;
    SAHomeModuleRequest::deviceDeleteWithParame(
        {{"devices", PlistValue::array({PlistValue::dictionary({{"deviceSn", serial}})})}},
        [weak, serial](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (!SAHomeReplies::acceptedReply(reply)) return;
            SAPreConnect::deletePreconnectModel(serial);
            STProgressHUD::saas_showSuccessWithStatus(NSLocalizedString("device_delete_success", ""));
            // Cleanup and the notification come before the page is looked up, so other listeners
            // learn of the deletion even if this page has gone.
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationDeleteDeviceComplete);
            auto page = weak.lock();
            if (!page) return;
            page->refreshDeviceList();
            // Returning to the root waits one second (NSEC_PER_SEC nanoseconds). The page is
            // looked up again afterwards, since it may be released in that time.
            dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
                auto later = weak.lock();
                if (auto navigation = later ? later->navigationController() : nullptr)
                    navigation->popToRootViewControllerAnimated(true);
            });
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// First half of giving back a share: it finds the share record for this device, which the second
// half needs for its number.
void SAHomeContentVC::getShareDetailWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model || model->deviceSn.empty()) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    SAShareRequest::getshareToMeWithParame(
        {{"deviceSn", PlistValue(model->deviceSn)}},
        [weak, model](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto answer = SAHomeReplies::acceptedReply(reply);
            if (!answer) return;
            auto page = weak.lock();
            if (!page) return;
            // The share of this device, not merely the first record of the reply.
            page->_shareDict = SAHomeReplies::shareRecordOf(*answer, model->deviceSn);
            // _shareDict must be filled before this call, because removeSharedDeviceRequest reads
            // the share number from it and not from an argument.
            page->removeSharedDeviceRequest(model);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// Second half: cancels the share named by _shareDict. Without a number there is nothing to cancel,
// so the user gets a message and no request is sent.
void SAHomeContentVC::removeSharedDeviceRequest(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    const std::string shareNumber = SAHomeReplies::shareNumberOf(_shareDict);
    if (shareNumber.empty()) {
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("home_share_missing", ""));
        return;
    }
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    const std::string serial = model->deviceSn;
    SAShareRequest::modifyShareStatusWithParame(
        {{"shareNumber", PlistValue(shareNumber)}, {"shareStatus", PlistValue("SHARED_CANCEL")}},
        [weak, serial](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            // Code 1000 is the success value. A reply that parses but has another code shows the
            // text for that code; one that does not parse shows the network message.
            if (!answer || answer->code() != 1000) {
                STProgressHUD::saas_showWithStatus(answer ? SAVideoTool::getServeceDetailCode(reply["code"])
                                                          : NSLocalizedString("network_error_again", ""));
                return;
            }
            SAPreConnect::deletePreconnectModel(serial);
            STProgressHUD::saas_showSuccessWithStatus(NSLocalizedString("home_remove_success", ""));
            auto page = weak.lock();
            if (!page) return;
            page->refreshDeviceList();
            if (auto navigation = page->navigationController()) navigation->popToRootViewControllerAnimated(true);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}
