/*
 * Prepares and shows the menu of actions for a device or channel, then carries out the chosen one.
 * startShowAlertAction may query the privacy cover, then asks for the unread count; each step goes
 * on after success or failure. The menu comes from the record itself or, for a shared one, from a
 * further share request. The choice returns through selectItem, which sends a privacy change,
 * opens a preview or pushes a page. The shared instance keeps the last usable share in _shareDict,
 * so it must be stored before a page that reads it is built.
 */
#include "home/SADeviceMoreHelper.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "messages/legacy/QZCSecondAlarmViewController.h"
#include "cloud/SACloudStorageController.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/SADeviceModel.h"
#include "home/SADevicePrivacyChange.h"
#include "home/SAHomeDeviceConfig.h"
#include "home/SAHomeReplies.h"
#include "home/SALiveOpening.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMessageRequest.h"
#include "network/requests/SAShareRequest.h"
#include "playback/SAFirstPlayBackController.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "settings/SADeviceSetVC.h"
#include "settings/SALinkSettingController.h"
#include "settings/SANimbravaOneSetController.h"
#include "settings/SANimbravaSecondSetController.h"
#include "settings/general/SAEditDeviceNameVC.h"
#include "share/SAShareAllowViewController.h"
#include "share/SASharePersonsViewController.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

constexpr auto moreHasAbility = &SADeviceBaseModel::hasAbility;

bool hasStorage(const SADeviceBaseModel& model) {
    return moreHasAbility(model.ability, "localstorage") || moreHasAbility(model.ability, "cloudstorage");
}

void removeAt(std::vector<NSDictionary>& items, size_t position) {
    // A position past the end is ignored, so a short menu list loses nothing instead of being
    // erased out of range.
    if (position < items.size()) items.erase(items.begin() + long(position));
}

std::string moreItemKey(const NSDictionary& item) {
    auto found = item.find("key");
    // An item without a key gives an empty text, which matches no case in selectItem or
    // pageForKey, so choosing it does nothing.
    return found == item.end() ? std::string() : found->second.stringValue();
}

bool permits(const NSDictionary& share, const char* what) {
    auto permission = share.find("permission");
    // A share without a permission dictionary grants nothing.
    if (permission == share.end() || !permission->second.isDictionary()) return false;
    return permission->second[what].boolValue();
}

// The navigation stack of the home tab: the first tab of the root tab bar.
std::shared_ptr<UINavigationController> homeStack() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // The cast gives null when there is no window or its root is not a tab bar controller;
    // pushOnHomeStack then leaves the screen as it is.
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(window ? window->rootViewController() : nullptr);
    if (!tabs || tabs->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().front());
}

}  // namespace

SADeviceMoreHelper::Ptr SADeviceMoreHelper::shareHelper() {
    static Ptr helper = NSNew<SADeviceMoreHelper>();
    return helper;
}

void SADeviceMoreHelper::cancelSafetyDismiss() {
    // Zero means that no timer is pending. The id is cleared after cancelling, so a second call
    // has nothing to cancel.
    if (_safetyDismiss) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_safetyDismiss);
    _safetyDismiss = 0;
}

void SADeviceMoreHelper::dismissProgress() {
    // The timer calls this itself, so its id is only forgotten, not cancelled. The requests keep
    // running, and their menu can still appear after the spinner has gone.
    _safetyDismiss = 0;
    STProgressHUD::dismiss();
}

void SADeviceMoreHelper::startShowAlertAction(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    // A timer left from an earlier start would otherwise hide the spinner of this one too early.
    cancelSafetyDismiss();
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    // Limits how long the spinner stays up if the requests are slow to answer; getDeviceBadges
    // cancels the timer once the count request ends.
    _safetyDismiss = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kProgressSafetySeconds, [weak] {
        if (auto helper = weak.lock()) helper->dismissProgress();
    });
    STProgressHUD::show();
    dispatch_async(dispatch_get_main_queue(), [weak, model] {
        auto helper = weak.lock();
        if (!helper) return;
        // The cover is asked for only on the account's own record that is no recorder channel and
        // has the ability. A channel of a recorder, for example, goes straight to the unread
        // count.
        if (!model->isBelongtoNVR && model->shareType != "SHARED" && moreHasAbility(model->ability, "physicalcover"))
            helper->devicePrivateRequest(model);
        else
            helper->getDeviceBadges(model);
    });
}

void SADeviceMoreHelper::devicePrivateRequest(const SADeviceBaseModel::Ptr& model) {
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    // Both outcomes of the request share this step, so a failed cover query delays the menu but
    // does not prevent it.
    auto next = [weak, model] {
        if (auto helper = weak.lock()) helper->getDeviceBadges(model);
    };
    SAHomeModuleRequest::getDevicePrivateStatusWithParame(
        {{"deviceSn", PlistValue(model->deviceSn)},
         {"channelId", PlistValue(static_cast<long long>(model->remoteChannel()))}},
        [model, next](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The cover state changes only on code 1000 with a numeric "enable"; any other reply
            // leaves the record's former value.
            auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000 && answer->data().isDictionary() &&
                answer->data()["enable"].isNumber())
                model->enable = answer->data()["enable"].boolValue();
            // Runs after the record is written, so the menu gets the new cover state.
            next();
        },
        [next](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { next(); });
}

void SADeviceMoreHelper::getDeviceBadges(const SADeviceBaseModel::Ptr& model) {
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    auto next = [weak, model] {
        auto helper = weak.lock();
        if (!helper) return;
        // The timer must go before the menu step: for a shared record that step shows a spinner
        // again, which a leftover timer would hide in the middle of the share request.
        helper->cancelSafetyDismiss();
        STProgressHUD::dismiss();
        helper->moreActionAfterGetBadge(model);
    };
    SAMessageRequest::getSingleMsgWarnRedDotCountWithParame(
        {{"deviceSn", PlistValue(model->deviceSn)},
         {"channelId", PlistValue(static_cast<long long>(model->remoteChannel()))}},
        [model, next](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000 && answer->data().isDictionary() &&
                answer->data()["unreadCount"].isNumber())
                model->unreadCount = std::max<int64_t>(0, answer->data()["unreadCount"].integerValue());
            next();
        },
        [next](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { next(); });
}

void SADeviceMoreHelper::moreActionAfterGetBadge(const SADeviceBaseModel::Ptr& model) {
    // For a device with channels, the first channel's share type replaces the device's own. A
    // device marked "INIT" whose first channel is "SHARED" therefore gets the menu of a share. A
    // channel record fails the cast and uses its own value.
    std::string shareType = model->shareType;
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(model); device && !device->channelList.empty() &&
                                                                        device->channelList.front())
        shareType = device->channelList.front()->shareType;
    if (shareType == "SHARED") {
        getShareDetailWithModel(model);
        return;
    }
    showDeviceSetAlertWithModel(model, ownDeviceItems(*model));
}

std::vector<NSDictionary> SADeviceMoreHelper::ownDeviceItems(const SADeviceBaseModel& model) {
    // The removals below go by position, so they depend on the order in which
    // getDeviceDefaultConfig lists its entries; a change there must be matched here. For example,
    // a PUBLICCLOUD recorder channel with storage loses the last entry, then positions 2 and 0,
    // while a ROROZEDA2 camera with a physical cover loses only position 1.
    auto items = SAHomeDeviceConfig::getDeviceDefaultConfig();
    const bool nvrChannel = model.isBelongtoNVR;
    const std::string& protocol = model.accessProtocol;
    // From the highest position down, so the positions of the rest stay valid.
    if (!(moreHasAbility(model.ability, "physicalcover") && !nvrChannel) && !items.empty()) items.pop_back();
    if (protocol == "REDERIRE1" && !nvrChannel) removeAt(items, 4);
    if (!hasStorage(model) && protocol == "PUBLICCLOUD") removeAt(items, 3);
    if (nvrChannel) removeAt(items, 2);
    if (protocol != "PUBLICCLOUD") removeAt(items, 1);
    if (nvrChannel || protocol == "PUBLICCLOUD") removeAt(items, 0);
    return items;
}

void SADeviceMoreHelper::getShareDetailWithModel(const SADeviceBaseModel::Ptr& model) {
    // The safety timer is already cancelled at this point, so both callbacks of this request hide
    // the spinner themselves.
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    SAShareRequest::getshareToMeWithParame(
        {{"deviceSn", PlistValue(model->deviceSn)}},
        [weak, model](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto helper = weak.lock();
            // Comes before the early returns, so a refused reply cannot leave the spinner on
            // screen.
            STProgressHUD::dismiss();
            auto answer = SAHomeReplies::acceptedReply(reply);
            if (!answer || !helper) return;
            // Only the share of this very device, with a number to address it, gives its menu.
            NSDictionary record = SAHomeReplies::shareRecordOf(*answer, model->deviceSn);
            if (SAHomeReplies::shareNumberOf(record).empty()) {
                STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("home_share_missing", ""));
                return;
            }
            // Stored before the menu opens, because playbackPage and detailsPage read the
            // permissions and the share number from here once an entry is chosen. A reply without
            // a share number returns above and leaves the former value.
            helper->_shareDict = record;
            // A missing or malformed permission becomes an empty dictionary, so the menu is still
            // built, with no permission stated.
            auto found = record.find("permission");
            NSDictionary permission =
                found != record.end() && found->second.isDictionary() ? found->second.dictionaryValue() : NSDictionary{};
            auto items = SAHomeDeviceConfig::getSharedDeviceConfigWithString(permission, model->isBelongtoNVR);
            // The list depends on the permissions, so its positions are not fixed and the entry is
            // found by key. The condition is the one that removes position 3 in ownDeviceItems.
            if (!hasStorage(*model) && model->accessProtocol == "PUBLICCLOUD")
                items.erase(std::remove_if(items.begin(), items.end(),
                                           [](const NSDictionary& item) { return moreItemKey(item) == "PlayBack"; }),
                            items.end());
            helper->showDeviceSetAlertWithModel(model, items);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SADeviceMoreHelper::showDeviceSetAlertWithModel(const SADeviceBaseModel::Ptr& model,
                                                     const std::vector<NSDictionary>& items) {
    if (!model) return;
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    // The menu stays open for as long as the user likes, so the callback holds the helper weakly
    // and works on the record the menu hands back.
    SAAlertManager::showHomeSetAlertWithContent(items, model,
                                                [weak](const SADeviceBaseModel::Ptr& picked, const NSDictionary& item) {
        if (auto helper = weak.lock()) helper->selectItem(picked, item);
    });
}

void SADeviceMoreHelper::pushOnHomeStack(const std::shared_ptr<UIViewController>& page) {
    // Null is an ordinary result of pageForKey, for an unknown key or a share without a number,
    // and pushes nothing.
    if (!page) return;
    if (auto stack = homeStack()) stack->pushViewController(page, true);
}

void SADeviceMoreHelper::selectItem(const SADeviceBaseModel::Ptr& model, const NSDictionary& item) {
    if (!model) return;
    const std::string key = moreItemKey(item);
    // This key and the next act at once and have no page of their own, so they are handled before
    // pageForKey.
    if (key == "PrivatePattern") {
        setDevicePrivateRequestWithModel(model);
        return;
    }
    if (key == "NVRPreview") {
        previewRecorder(model);
        return;
    }
    pushOnHomeStack(pageForKey(key, model));
}

std::shared_ptr<UIViewController> SADeviceMoreHelper::pageForKey(const std::string& key,
                                                                 const SADeviceBaseModel::Ptr& model) {
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    if (key == "CloudStorage") {
        auto page = NSNew<SACloudStorageController>();
        page->setChannelModel(model);
        return page;
    }
    if (key == "DeviceShare" || key == "NVRShare") {
        auto page = NSNew<SASharePersonsViewController>();
        page->devideSn = model->deviceSn;
        // The two keys name the page differently: "DeviceShare" passes the channel name even if it
        // is empty, while "NVRShare" falls back from the device name to the serial.
        page->deviceName = key == "DeviceShare" ? model->channelName
                                                : (model->deviceName.empty() ? model->deviceSn : model->deviceName);
        page->accessProtocol = model->accessProtocol;
        return page;
    }
    if (key == "PlayBack") return playbackPage(model);
    if (key == "DeviceSet") return settingsPage(model);
    if (key == "DeviceDetail") return detailsPage(model);
    if (key == "AlarmMessage") return alarmPage(model);
    if (key == "ShareDetail") {
        auto page = NSNew<SAShareAllowViewController>();
        page->isCloudDevice = model->accessProtocol != "PUBLICCLOUD";
        page->devideSn = model->deviceSn;
        page->channelId = model->remoteChannel();
        page->isOnlyShow = true;
        page->deviceName = model->deviceName;
        return page;
    }
    if (key == "LinkSet") {
        auto page = NSNew<SALinkSettingController>();
        page->setDeviceModel(model);
        // Link settings report to the delegate and drop the text, unlike the pages of
        // settingsPage, which report through the stored blocks.
        page->setRefreshRequestBlock([weak](const std::string&) {
            auto helper = weak.lock();
            if (auto delegate = helper ? helper->delegate() : nullptr) delegate->refreshDevicList();
        });
        return page;
    }
    return nullptr;
}

std::shared_ptr<UIViewController> SADeviceMoreHelper::playbackPage(const SADeviceBaseModel::Ptr& model) {
    // Sets what the three playback pages have in common through their SAPlayBackEntry part. The
    // lambda refers to the parameter, so it must not be kept beyond this call; the page gets the
    // record itself.
    auto fill = [&model](SAPlayBackEntry& entry) {
        entry.devideSn = model->deviceSn;
        entry.channelId = model->remoteChannel();
        entry.isFromHome = true;
        entry.nlocalChannel = 1;
        entry.selectLocalChannel = 1;
        entry.channelModel = model;
    };
    if (model->accessProtocol == "ROROZEDA2") {
        auto page = NSNew<SAVideoPlayBackControllerForTwo>();
        fill(*page);
        return page;
    }
    if (model->accessProtocol == "PUBLICCLOUD") {
        auto page = NSNew<SAVideoPlayBackViewController>();
        fill(*page);
        page->isCloud = true;
        // A shared record is limited by the permissions in _shareDict. With "cloudRecord" refused
        // and "localRecord" granted, the page gets isCloud false and local playback only.
        if (model->shareType == "SHARED") {
            page->isSupportCloudBack = permits(_shareDict, "cloudRecord");
            page->isSupportLocalBack = permits(_shareDict, "localRecord");
            page->isCloud = page->isSupportCloudBack;
        } else {
            page->isSupportCloudBack = true;
            page->isSupportLocalBack = true;
        }
        return page;
    }
    // Reached by "REDERIRE1" and by any protocol not named above, an empty one included; these get
    // local playback only.
    auto page = NSNew<SAFirstPlayBackController>();
    fill(*page);
    page->isCloud = false;
    page->isSupportCloudBack = false;
    page->isSupportLocalBack = true;
    return page;
}

void SADeviceMoreHelper::jumptoSetWithModel(const SADeviceBaseModel::Ptr& model) {
    // Goes straight to the settings without the menu. The record must not be null, since
    // settingsPage reads its protocol unchecked.
    pushOnHomeStack(settingsPage(model));
}

std::shared_ptr<UIViewController> SADeviceMoreHelper::settingsPage(const SADeviceBaseModel::Ptr& model) {
    // Marks the shared record itself, and the mark remains after the page closes. From then on
    // mName() uses the device name or serial, even if isBelongtoNVR is set. A channel record fails
    // the cast and stays unmarked.
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(model)) device->isNVR = true;
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    // The stored block is looked up when the page reports, not now, so one set or replaced while
    // the page is open is the one that runs.
    auto forwardRequest = [weak](const std::string& text) {
        auto helper = weak.lock();
        if (helper && helper->_refreshRequestBlock) helper->_refreshRequestBlock(text);
    };
    if (model->accessProtocol == "ROROZEDA2") {
        auto page = NSNew<SANimbravaSecondSetController>();
        page->setChannelModel(model);
        page->setRefreshRequestBlock(forwardRequest);
        return page;
    }
    if (model->accessProtocol == "REDERIRE1") {
        auto page = NSNew<SANimbravaOneSetController>();
        page->setChannelModel(model);
        page->setRefreshRequestBlock(forwardRequest);
        return page;
    }
    // The page for the remaining protocols, and the only one of the three that also reports
    // through _refreshVoidBlock.
    auto page = NSNew<SADeviceSetVC>();
    page->setChannelModel(model);
    page->setRefreshRequestBlock(forwardRequest);
    page->setRefreshVoidBlock([weak](const std::string& text) {
        auto helper = weak.lock();
        if (helper && helper->_refreshVoidBlock) helper->_refreshVoidBlock(text);
    });
    return page;
}

std::shared_ptr<UIViewController> SADeviceMoreHelper::alarmPage(const SADeviceBaseModel::Ptr& model) {
    // The message page takes separate fields, with the channel number as the original text; the
    // page for the other two protocols takes the whole record. A protocol outside these three
    // gives null, so nothing opens.
    if (model->accessProtocol == "PUBLICCLOUD") {
        auto page = NSNew<SAMessageVideoViewController>();
        page->isFromDevice = true;
        page->deviceSn = model->deviceSn;
        page->channelId = model->channelId;
        page->deviceName = model->channelName;
        return page;
    }
    if (model->accessProtocol == "ROROZEDA2" || model->accessProtocol == "REDERIRE1") {
        auto page = NSNew<QZCSecondAlarmViewController>();
        page->setDeviceModel(model);
        return page;
    }
    return nullptr;
}

std::shared_ptr<UIViewController> SADeviceMoreHelper::detailsPage(const SADeviceBaseModel::Ptr& model) {
    // The details of a share need its number; without one there is nothing to show or give back.
    const std::string shareNumber = SAHomeReplies::shareNumberOf(_shareDict);
    if (shareNumber.empty()) {
        // The message explains why no page opens, as pushOnHomeStack passes over the null
        // silently.
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("home_share_missing", ""));
        return nullptr;
    }
    auto settings = NSNew<SADeviceSetModel>();
    // The values are all text: the recorder flag goes in as "1" or "0", and the channel number
    // unconverted.
    settings->setDict({{"deviceDetail", "1"},
                       {"shareNumber", shareNumber},
                       {"deviceName", model->channelName},
                       {"deviceSn", model->deviceSn},
                       {"channelId", model->channelId},
                       {"onlineState", "ONLINE"},
                       {"isBelongtoNVR", model->isBelongtoNVR ? "1" : "0"},
                       {"accessProtocol", model->accessProtocol}});
    auto page = NSNew<SAEditDeviceNameVC>();
    page->setSetModel(settings);
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    // Whatever text the page reports, the stored block receives an empty one.
    page->setRefreshRequestBlock([weak](const std::string&) {
        auto helper = weak.lock();
        if (helper && helper->_refreshRequestBlock) helper->_refreshRequestBlock("");
    });
    return page;
}

void SADeviceMoreHelper::previewRecorder(const SADeviceBaseModel::Ptr& model) {
    // A record that is not a device gives null here and ends in the same message as a recorder
    // without channels.
    auto device = std::dynamic_pointer_cast<SADeviceModel>(model);
    std::vector<SAChannelModel::Ptr> channels;
    if (device)
        for (const auto& channel : device->channelList)
            if (channel) channels.push_back(channel);
    // Null entries were left out above, so past this check front() is a real channel.
    if (channels.empty()) {
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("device_noChannel_preview", ""));
        return;
    }
    auto current = SAVideoTool::getCurrentViewController();
    auto navigation = current ? current->navigationController() : nullptr;
    // The visible controller may itself be the navigation controller and then has none above it;
    // in that case it is used directly.
    if (!navigation) navigation = std::dynamic_pointer_cast<UINavigationController>(current);
    auto weak = NSWeak<SADeviceMoreHelper>(this);
    SALiveOpening::open(navigation, channels, channels.front(), 1, [weak] {
        auto helper = weak.lock();
        if (auto delegate = helper ? helper->delegate() : nullptr) delegate->refreshDevicList();
    });
}

void SADeviceMoreHelper::setDevicePrivateRequestWithModel(const SADeviceBaseModel::Ptr& model) {
    // The callback captures nothing, so it does not depend on the helper. A refused change posts
    // no notification.
    SADevicePrivacyChange::send(model, [](bool accepted) {
        if (!accepted) return;
        // Waits one second after the change is accepted, then posts on the main queue, where
        // observers can touch the interface.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [] {
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationAddDeviceComplete);
        });
    });
}
