#pragma once
// The menu of one device of the home tab, for the whole process: it asks the service what the menu needs
// (the privacy-cover state of an own stand-alone covered camera, the channel's unread alarms, the share
// record of a device shared to this account), trims the menu tables to the device, shows them in the
// quick-settings pop-up and opens what the user picks: the playback, settings and alarm pages chosen by
// the device's access protocol, cloud storage, sharing, connection settings, the privacy cover, the
// details of a share and the one-key preview of an NVR. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PlistValue.h"
#include "home/SADeviceBaseModel.h"

class UIViewController;

class SADeviceMoreHelperDelegate {
public:
    virtual ~SADeviceMoreHelperDelegate() = default;
    // Redraw the device list.
    virtual void refreshDevicList() = 0;
};

class SADeviceMoreHelper : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceMoreHelper>;
    using RefreshBlock = std::function<void(const std::string& text)>;
    // The spinner never stays longer than this while the menu is being prepared.
    static constexpr double kProgressSafetySeconds = 30;

    static Ptr shareHelper();

    // Kept from the last caller that set them.
    std::shared_ptr<SADeviceMoreHelperDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<SADeviceMoreHelperDelegate>& delegate) { _delegate = delegate; }
    const RefreshBlock& refreshRequestBlock() const { return _refreshRequestBlock; }
    void setRefreshRequestBlock(RefreshBlock block) { _refreshRequestBlock = std::move(block); }
    const RefreshBlock& refreshVoidBlock() const { return _refreshVoidBlock; }
    void setRefreshVoidBlock(RefreshBlock block) { _refreshVoidBlock = std::move(block); }
    // The share record of the shared device whose menu was opened last.
    const NSDictionary& shareDict() const { return _shareDict; }

    // A card's or a search result's menu: privacy state, unread count, share permissions, then the menu.
    void startShowAlertAction(const SADeviceBaseModel::Ptr& model);
    // Shows these items at once and routes the pick.
    void showDeviceSetAlertWithModel(const SADeviceBaseModel::Ptr& model, const std::vector<NSDictionary>& items);
    void devicePrivateRequest(const SADeviceBaseModel::Ptr& model);
    void getDeviceBadges(const SADeviceBaseModel::Ptr& model);
    void moreActionAfterGetBadge(const SADeviceBaseModel::Ptr& model);
    // Builds the shared-device menu from the share record of exactly this device; a record that is
    // missing, of another device or without a share number shows "home_share_missing" and no menu.
    void getShareDetailWithModel(const SADeviceBaseModel::Ptr& model);
    void jumptoSetWithModel(const SADeviceBaseModel::Ptr& model);
    // Sends the record's (already flipped) privacy flag; put back unless the service takes it.
    void setDevicePrivateRequestWithModel(const SADeviceBaseModel::Ptr& model);
    void dismissProgress();

    // The menu of an own device or channel, trimmed to its protocol, abilities and place.
    static std::vector<NSDictionary> ownDeviceItems(const SADeviceBaseModel& model);
    // The routing of a picked item (the pop-up's callback).
    void selectItem(const SADeviceBaseModel::Ptr& model, const NSDictionary& item);
    // The page a key opens for the record, made and set up but not pushed; nil for keys that push nothing.
    std::shared_ptr<UIViewController> pageForKey(const std::string& key, const SADeviceBaseModel::Ptr& model);

private:
    void pushOnHomeStack(const std::shared_ptr<UIViewController>& page);
    void cancelSafetyDismiss();
    std::shared_ptr<UIViewController> playbackPage(const SADeviceBaseModel::Ptr& model);
    std::shared_ptr<UIViewController> settingsPage(const SADeviceBaseModel::Ptr& model);
    std::shared_ptr<UIViewController> alarmPage(const SADeviceBaseModel::Ptr& model);
    std::shared_ptr<UIViewController> detailsPage(const SADeviceBaseModel::Ptr& model);
    void previewRecorder(const SADeviceBaseModel::Ptr& model);

    std::weak_ptr<SADeviceMoreHelperDelegate> _delegate;
    RefreshBlock _refreshRequestBlock;
    RefreshBlock _refreshVoidBlock;
    NSDictionary _shareDict;
    NSRunLoop::TaskID _safetyDismiss = 0;
};
