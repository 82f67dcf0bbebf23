// Adding channels of the account's other devices to the live page's windows: the add slot asks for the device
// list, the picker offers its channels, and the chosen ones join the window manager's list.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/SAToastHud.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAHomeReplies.h"
#include "live/SAAddChannelBackView.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

// A window's record of a chosen leaf: the fields the windows and their connections read.
SAChannelModel::Ptr windowRecordOf(const SADeviceModel& leaf) {
    // The manager's list gets a new record with copied fields rather than the picker's own model.
    auto record = NSNew<SAChannelModel>();
    SASelectAddChannelView::copyRecordFields(leaf, *record);
    return record;
}

}  // namespace

void SARTVideoPreviewViewController::pushDevicesListViewController() { otherGetDeviceListRequest(); }

void SARTVideoPreviewViewController::otherGetDeviceListRequest() {
    STProgressHUD::show();
    // The reply can arrive after the page has been left, so the request does not keep the page
    // alive.
    auto weak = weakAs<SARTVideoPreviewViewController>();
    SAHomeModuleRequest::getDeviceListWithParame(
        {},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto model = SAHomeReplies::acceptedReply(reply);
            if (!model) return;
            auto devices = mj_objectArrayWithKeyValuesArray<SADeviceModel>(model->data()["deviceList"]);
            // Null entries go first, so that the empty check below counts real devices only.
            devices.erase(std::remove(devices.begin(), devices.end(), nullptr), devices.end());
            auto page = weak.lock();
            // The picker opens only if the page still exists, is the top live page and has at
            // least one device to offer.
            if (page && !devices.empty() && page->isTopLivePage()) {
                page->addDeviceSourceArray(devices);
                return;
            }
            // No picker follows: the spinner goes now rather than by its 30-s time-out.
            STProgressHUD::dismiss();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SARTVideoPreviewViewController::addDeviceSourceArray(const std::vector<SADeviceModel::Ptr>& devices) {
    // A picker from an earlier request is ended before its pointer is replaced below.
    if (selectBackView) selectBackView->endSelectChannelIsLand(true);
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    // The longer and shorter sides are sorted out because the screen bounds may not match the
    // page's orientation: in landscape, bounds of 390 by 844 still give a picker of 844 by 390.
    const CGFloat L = std::max(size.width, size.height), S = std::min(size.width, size.height);
    const bool land = NSUserDefaults::standardUserDefaults()->boolForKey("GYLand");
    selectBackView = NSAlloc<SAAddChannelBackView>();
    selectBackView->initWithFrame(land ? CGRectMake(0, 0, L, S) : CGRectMake(0, 0, size.width, size.height));
    selectBackView->setAlpha(0);
    selectBackView->setBackgroundColor(UIColor::blackColor());
    auto app = UIApplication::sharedApplication();
    auto window = app->delegate() ? app->delegate()->window() : nullptr;
    // The key window stands in when the app delegate is missing or has no window.
    if (!window) window = app->keyWindow();
    if (window) window->addSubview(selectBackView);
    // The picker also receives the channels already in windows, or an empty list when there is no
    // manager.
    selectBackView->creatUIAllDeviceSourceArray(devices, allConnectViewCManager ? allConnectViewCManager->deviceInfoModelArray
                                                                               : std::vector<SAChannelModel::Ptr>{});
    selectBackView->setHidden(true);
    // The page holds the picker and the picker holds this callback, so a strong capture would form
    // a cycle.
    auto weak = weakAs<SARTVideoPreviewViewController>();
    selectBackView->AddDevicesCallBack = [weak](const std::vector<SADeviceModel::Ptr>& chosen) {
        if (auto page = weak.lock()) page->addChannelsToWindows(chosen);
    };
}

void SARTVideoPreviewViewController::addChannelsToWindows(const std::vector<SADeviceModel::Ptr>& chosen) {
    auto manager = allConnectViewCManager;
    if (!manager || chosen.empty()) return;
    // The player has sixteen window channels: more windows would share one, and a second connection on a
    // channel drops the first.
    const size_t have = manager->deviceInfoModelArray.size();
    // The comparison comes before the subtraction because the sizes are unsigned: a list already
    // over the limit would otherwise wrap round to a huge room.
    const size_t room = have < kMaxLiveWindows ? kMaxLiveWindows - have : 0;
    // Too large a choice is cut, not refused. With 14 windows and 5 chosen channels, room is 2:
    // the message appears and the first two are still added.
    if (chosen.size() > room)
        SAToastHud::shareInstance()->showMessageWithHud(
            NSString::stringWithFormat(NSLocalizedString("tvm_add_channel_limit", ""), int(kMaxLiveWindows)));
    if (room == 0) return;
    // A null entry is skipped but still uses up one of the places counted by i, so the list can
    // never pass the limit.
    for (size_t i = 0; i < chosen.size() && i < room; ++i)
        if (chosen[i]) manager->deviceInfoModelArray.push_back(windowRecordOf(*chosen[i]));
    // Channels are counted from 1 here, so N is also the number of the last window.
    const int N = int(manager->deviceInfoModelArray.size());
    if (!manager->moreVideoView() || manager->moreVideoView()->isHidden()) {
        // With the multi-window view absent or hidden, the last channel in the list becomes the
        // one shown.
        manager->setSingleVideoViewSelectChannel(N);
        return;
    }
    const int P = manager->moreVideoCurrentPage, n = manager->currentWindowNumber;
    // If windows remain beyond the current page, its first window is selected, otherwise the last
    // window of all. With 4 per page and 6 windows, page 1 gives 4 < 6 and selects 1; page 2 gives
    // 8 < 6, which fails, and selects 6.
    manager->selectedChannel = P * n < N ? (P - 1) * n + 1 : N;
    manager->setMoreVideoViewCurrentNumberWithSlide(false);
}
