// The list of a home tab: loading it from the service (all devices or a scene), turning the reply into
// sections, the privacy pass, the empty state, the summary line and pull-to-refresh.
#include "home/SAHomeContentVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "home/SADeviceHelper.h"
#include "home/SAHomeReplies.h"
#include "network/SABaseModel.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

// Loads a home tab's list and turns it into sections, an empty view and a summary line.
// refreshDeviceList picks the request; replies go through listAnswered to showList, which rebuilds
// _sources, hands the layout its own copy, redraws, and starts the privacy pass once the pull
// animation has ended. Failed or unreadable replies leave listed cards in place, and
// _serviceUnreachable marks them as last seen. The camera section must stay last in tab 0, since
// the summary counts by position. This constant is the longest a pull may spin, in seconds.
constexpr NSTimeInterval kEndRefreshDelay = 20;

CGSize listScreenSize() { return UIScreen::mainScreen()->bounds().size; }

}  // namespace

// Loads the list again from the service: tab 0 asks for the account's devices, other tabs for
// their scene. With status 0 nothing is sent; the pull and its timer are ended and the user gets a
// message.
void SAHomeContentVC::refreshDeviceList() {
    if (SARequestManager::sharedManager()->status() != 0) {
        if (_index == 0) requestDevices();
        else requestScene();
        return;
    }
    auto weak = NSWeak<SAHomeContentVC>(this);
    dispatch_async(dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        if (!page) return;
        STProgressHUD::dismiss();
        page->endPullAnimation();
        page->cancelEndRefresh();
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("network_error_again", ""));
        // Cards already listed stay when the network is missing. Only an empty grid goes on to the
        // empty view.
        if (!page->_sources.empty()) return;
        page->noNet();
    });
}

// Puts the tab into its empty state without asking the service.
void SAHomeContentVC::noNet() {
    showEmptyView();
    _headerLab->setHidden(false);
    _sources.clear();
    // setSources takes its vector by value, so the layout holds a copy and must be given the list
    // again after each change to _sources, before the grid reloads.
    if (_layout) _layout->setSources(_sources);
    if (_collectionView) _collectionView->reloadData();
    // Only tab 0 lists the whole account, so an empty scene tab must not clear the account-wide
    // flag.
    if (_index == 0) SADeviceHelper::shareHelper()->setIsHaveDevice(false);
    writeSummary();
}

// Redraws from the records in memory and sends no list request. refreshDeviceList, one letter
// longer, is the one that loads.
void SAHomeContentVC::refreshDevicList() {
    if (_collectionView) _collectionView->reloadData();
}

// True when the page on top of the navigation stack is this tab's delegate. It keeps a device load
// in the background from putting a spinner over another page; a missing navigation controller or
// delegate gives false.
bool SAHomeContentVC::hudBelongsHere() const {
    auto navigation = navigationController();
    if (!navigation || !navigation->topViewController()) return false;
    auto home = std::dynamic_pointer_cast<UIViewController>(delegate());
    return home && navigation->topViewController() == home;
}

void SAHomeContentVC::requestDevices() {
    // Decided once and captured, so the reply dismisses the spinner only if this request showed
    // it, even if another page has come to the top since.
    const bool hud = hudBelongsHere();
    if (hud) STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    SAHomeModuleRequest::getDeviceListWithParame(
        {},
        [weak, hud](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->listAnswered(reply, hud, false);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            page->listRequestFailed();
            // A lost connection says nothing about the account's devices: what is listed stays, marked as
            // what was last seen.
            STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("network_error_again", ""));
            if (page->_sources.empty()) page->showList({}, {}, false);
            // Must follow showList: that call may have just created the empty view, and
            // serviceLost replaces its default tip. The other way round, the new view would show
            // the default text again.
            page->serviceLost();
        });
}

// Loads the scene's channels, with the spinner shown in every case. On failure the cards are left
// as they are and serviceLost changes the tip and the summary.
void SAHomeContentVC::requestScene() {
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    SAHomeModuleRequest::getSceneChannelListWithParame(
        {{"sceneId", PlistValue(_model ? _model->sceneId : std::string())}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->listAnswered(reply, true, true);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            page->listRequestFailed();
            page->serviceLost();
        });
}

// Records that the service could not be reached and shows it in two places: the tip of the empty
// view, if there is one, and the summary line, which turns into a warning while cards are listed.
void SAHomeContentVC::serviceLost() {
    _serviceUnreachable = true;
    if (auto empty = _emptyView.lock()) {
        empty->tipsLab()->setText(NSLocalizedString("home_service_unreachable_list", ""));
        empty->setNeedsLayout();
    }
    writeSummary();
}

// Undoes serviceLost. The early return spares the redraw on ordinary replies, when the flag was
// not set.
void SAHomeContentVC::serviceAnswered() {
    if (!_serviceUnreachable) return;
    _serviceUnreachable = false;
    if (auto empty = _emptyView.lock()) {
        empty->tipsLab()->setText(NSLocalizedString("device_has_no", ""));
        empty->setNeedsLayout();
    }
    writeSummary();
}

void SAHomeContentVC::listAnswered(const PlistValue& reply, bool hud, bool fromScene) {
    ++_loadsAnswered;
    // Runs before the reply is judged, because even a refused reply shows that the service can be
    // reached.
    serviceAnswered();
    if (hud) STProgressHUD::dismiss();
    cancelEndRefresh();
    // A refused reply ends the pull and changes nothing else, so the cards and the summary keep
    // their last contents.
    auto model = SAHomeReplies::acceptedReply(reply);
    if (!model) {
        endPullAnimation();
        return;
    }
    const PlistValue list = model->data()[fromScene ? "channelList" : "deviceList"];
    // Has to be checked before showList, which clears _sources. A missing or malformed list would
    // otherwise look like an account without devices.
    if (!showsReadableList(list)) return;
    if (fromScene)
        showList({}, mj_objectArrayWithKeyValuesArray<SAChannelModel>(list), true);
    else
        showList(mj_objectArrayWithKeyValuesArray<SADeviceModel>(list), {}, false);
}

bool SAHomeContentVC::showsReadableList(const PlistValue& list) {
    if (list.isArray()) return true;
    // A success whose list does not read says nothing of the account's devices: what is shown stays.
    endPullAnimation();
    STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("network_error_again", ""));
    return false;
}

// Common end of both list requests on failure. It counts as an answered load too, and it dismisses
// the spinner first so that a message shown by the caller afterwards is not taken away.
void SAHomeContentVC::listRequestFailed() {
    ++_loadsAnswered;
    STProgressHUD::dismiss();
    endPullAnimation();
    cancelEndRefresh();
}

// Replaces the tab's contents. Only one of the two vectors is used, chosen by fromScene, and an
// empty one leads to the empty view.
void SAHomeContentVC::showList(const std::vector<SADeviceModel::Ptr>& devices,
                               const std::vector<SAChannelModel::Ptr>& channels, bool fromScene) {
    removeEmptyView();
    const bool empty = fromScene ? channels.empty() : devices.empty();
    _headerLab->setHidden(false);
    _sources.clear();
    if (!empty) {
        SADeviceHelper::shareHelper()->setIsHaveDevice(true);
        if (fromScene) buildSceneSection(channels);
        else buildDeviceSections(devices);
        // The layout has received the new sections by now, from whichever build method ran, so the
        // reload does not lay out cards against the old ones.
        collectionView()->reloadData();
        auto weak = NSWeak<SAHomeContentVC>(this);
        // The privacy pass ends with another reload, so it waits until the pull animation is over.
        // Without a refresh header endPullAnimation runs this block at once.
        endPullAnimation([weak] {
            if (auto page = weak.lock()) page->startPrivacyPass();
        });
    } else {
        showEmptyView();
        if (_layout) _layout->setSources(_sources);
        collectionView()->reloadData();
        endPullAnimation();
        if (_index == 0) SADeviceHelper::shareHelper()->setIsHaveDevice(false);
    }
    // Comes last because the counts are read from the rebuilt _sources.
    writeSummary();
}

// Gives each recorder its own section in reply order and gathers the cameras in one closing
// section. Recorder A, camera B, recorder C, camera D become A, C and [B, D].
void SAHomeContentVC::buildDeviceSections(const std::vector<SADeviceModel::Ptr>& devices) {
    const bool userPower = NSUserDefaults::standardUserDefaults()->boolForKey("UserPower");
    // The developer option marks this account's channels as shared out; a channel shared to the account
    // keeps its mark, so its menus stay those of a shared device.
    auto applyUserPower = [userPower](SAChannelModel& channel) {
        if (userPower && channel.shareType != "SHARED") channel.shareType = "SHARING";
    };
    // Copies the device's serial, ability and login onto the channel, because cards, live view and
    // requests are handed the channel record without its device.
    auto takeFrom = [](SAChannelModel& channel, const SADeviceModel& device) {
        channel.deviceSn = device.deviceSn;
        channel.ability = device.ability;
        channel.setDeviceUser(device.deviceUser());
        channel.devicePwd = device.devicePwd;
    };
    std::vector<SAChannelModel::Ptr> cameras;
    for (const auto& device : devices) {
        if (!device) continue;
        if (isRecorder(*device)) {
            device->isShowIPC = false;
            device->isIPC = false;
            // Reset before counting, as the loop only adds. Four channels of which three are
            // "ONLINE" give 3.
            device->onlineNum = 0;
            for (const auto& channel : device->channelList) {
                if (!channel) continue;
                applyUserPower(*channel);
                takeFrom(*channel, *device);
                // Other methods depend on this mark: openLiveWithSection opens the siblings too,
                // removeDeviceWithModel refuses a single channel, and startPrivacyPass leaves it
                // out.
                channel->isBelongtoNVR = true;
                if (channel->channelState == "ONLINE") ++device->onlineNum;
            }
            _sources.push_back(device);
        } else {
            // A camera is represented by its first channel; further channels are not listed.
            auto first = device->channelList.empty() ? nullptr : device->channelList.front();
            if (!first) continue;  // nothing to show or connect to
            first->deviceName = device->deviceName;
            applyUserPower(*first);
            takeFrom(*first, *device);
            // Set after takeFrom and before the privacy pass, whose request sends this channelId.
            if (first->deviceType == "IPC") first->channelId = "0";
            cameras.push_back(first);
        }
        // Reached by recorders and by cameras that have a channel; a camera without one has left
        // the loop above. Devices on "PUBLICCLOUD" are not registered for preconnection.
        if (device->accessProtocol != "PUBLICCLOUD") SAPreConnect::addPreconnectModel(device);
    }
    // This section stands for no real device. isIPC tells it from a recorder although its
    // deviceType is "NVR", and it is added even without cameras, because writeSummary takes the
    // last section as the camera section.
    auto section = NSNew<SADeviceModel>();
    section->deviceType = "NVR";
    section->isIPC = true;
    section->isShowIPC = true;
    section->channelList = std::move(cameras);
    _sources.push_back(section);
    _layout->setSources(_sources);
}

// A scene is one section holding its channels in reply order, with null entries dropped.
void SAHomeContentVC::buildSceneSection(const std::vector<SAChannelModel::Ptr>& channels) {
    auto section = NSNew<SADeviceModel>();
    section->deviceType = "NVR";
    section->isIPC = true;
    section->isShowIPC = true;
    for (const auto& channel : channels) {
        if (!channel) continue;
        // Keeps these channels out of the privacy pass. It does not affect opening live view,
        // which tests the tab as well.
        if (isRecorder(*channel)) channel->isBelongtoNVR = true;
        section->channelList.push_back(channel);
    }
    _sources.push_back(section);
    _layout->setSources(_sources);
}

// Asks the service for the privacy state of each record that supports it, then redraws once after
// the last answer instead of once per answer.
void SAHomeContentVC::startPrivacyPass() {
    if (_privacyRunning) return;  // one pass at a time; the running one reloads the grid when it ends
    std::vector<SADeviceBaseModel::Ptr> queried;
    for (const auto& section : _sources) {
        // A recorder is judged by its own ability, a camera by its channelAbility. Channels shared
        // to the account and channels of a recorder are not asked about.
        if (!section->isIPC && SADeviceBaseModel::hasAbility(section->ability, "physicalcover")) queried.push_back(section);
        for (const auto& channel : section->channelList) {
            if (channel && !channel->isBelongtoNVR && channel->shareType != "SHARED" &&
                SADeviceBaseModel::hasAbility(channel->channelAbility, "physicalcover"))
                queried.push_back(channel);
        }
    }
    _privacyRunning = true;
    // The count is complete before the first request goes out. Counting up while sending could let
    // an early answer reach zero and end the pass too soon.
    _privacyOpen = int(queried.size());
    if (queried.empty()) {
        auto weak = NSWeak<SAHomeContentVC>(this);
        // With nothing to ask, the pass still ends through finishPrivacyPass, but on a later turn
        // of the main queue, so the running flag is cleared in the same way.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->finishPrivacyPass();
        });
        return;
    }
    auto weak = NSWeak<SAHomeContentVC>(this);
    for (const auto& record : queried) {
        // Called on success and on failure alike, once per request. With three records the count
        // goes 3, 2, 1, 0 and the third answer ends the pass; a failure that skipped it would
        // leave _privacyRunning set.
        auto leave = [weak] {
            auto page = weak.lock();
            if (!page) return;
            STProgressHUD::dismiss();
            if (--page->_privacyOpen == 0) page->finishPrivacyPass();
        };
        SAHomeModuleRequest::getDevicePrivateStatusWithParame(
            {{"deviceSn", PlistValue(record->deviceSn)}, {"channelId", PlistValue(record->channelId)}},
            [record, leave](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                // enable changes only on code 1000 with a dictionary as data. Otherwise the record
                // keeps its earlier value.
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                if (model && model->code() == 1000 && model->data().isDictionary())
                    record->enable = model->data()["enable"].boolValue();
                leave();
            },
            [leave](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { leave(); });
    }
}

void SAHomeContentVC::finishPrivacyPass() {
    _privacyRunning = false;
    _privacyOpen = 0;
    STProgressHUD::dismiss();
    if (_collectionView) _collectionView->reloadData();
}

// Takes away an earlier view first, so two cannot lie on top of each other. The new one covers the
// grid at its current size.
void SAHomeContentVC::showEmptyView() {
    removeEmptyView();
    auto grid = collectionView();
    auto empty = NSAlloc<SADeviceEmptyView>();
    empty->initWithFrame(CGRectMake(0, 0, grid->bounds().size.width, grid->bounds().size.height));
    empty->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
    // The title stays empty in a scene tab when the account is not known to have devices, as there
    // would be nothing to choose from for the scene.
    std::string title;
    if (_index == 0) title = NSLocalizedString("device_add_newDevice", "");
    else if (SADeviceHelper::shareHelper()->isHaveDevice()) title = NSLocalizedString("device_trans_device", "");
    empty->setButtonTitle(title);
    grid->addSubview(empty);
    // Kept as a weak reference: the grid owns the view once it is added, and removing it there
    // lets it go.
    _emptyView = empty;
}

void SAHomeContentVC::removeEmptyView() {
    if (auto empty = _emptyView.lock()) empty->removeFromSuperview();
    _emptyView.reset();
}

// Rebuilds the line above the grid from _sources, so it has to be called after each change to them
// or to _serviceUnreachable.
void SAHomeContentVC::writeSummary() {
    // The warning replaces the counts only while cards are listed. With an empty grid the tip of
    // the empty view carries the message.
    if (_serviceUnreachable && !_sources.empty()) {
        CGSize screen = listScreenSize();
        _headerLab->setAttributedText(NSMutableAttributedString(
            NSLocalizedString("home_service_unreachable", ""),
            {{NSFontAttributeName, UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * 13, UIFontWeightRegular)},
             {NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("#FF5A5A")}}));
        return;
    }
    struct Part {
        std::string text, number;
    };
    std::vector<Part> parts;
    const std::string count = NSLocalizedString("count", "");
    const std::string channelsWord = NSLocalizedString("home_tips_left", "");
    // Relies on the order made by buildDeviceSections. Two recorders with 4 and 8 channels and a
    // last section of 3 cameras give cameras 3, NVR 2 (three sections less one) and channels 15.
    if (_index == 0) {
        size_t cameras = _sources.empty() ? 0 : _sources.back()->channelList.size();
        size_t channels = 0;
        for (const auto& section : _sources) channels += section->channelList.size();
        std::string camerasText = NSString::stringWithFormat("%zd", cameras);
        std::string recordersText = _sources.empty() ? "0" : NSString::stringWithFormat("%ld", long(_sources.size() - 1));
        std::string channelsText = NSString::stringWithFormat("%zd", channels);
        parts.push_back({NSString::stringWithFormat("%@:%@%@", NSLocalizedString("home_video_camera", ""), camerasText,
                                                    count),
                         camerasText});
        parts.push_back({NSString::stringWithFormat("  NVR:%@%@", recordersText, count), recordersText});
        parts.push_back({NSString::stringWithFormat("  (%@%@%@)", channelsWord, channelsText, count), channelsText});
    } else {
        size_t cards = 0;
        for (const auto& section : _sources) cards += section->channelList.size();
        std::string cardsText = NSString::stringWithFormat("%zd", cards);
        parts.push_back({NSString::stringWithFormat("%@%@%@", channelsWord, cardsText, count), cardsText});
    }
    CGSize screen = listScreenSize();
    // 13 pt on a screen 375 pt wide, scaled by the shorter side so that rotation does not change
    // it: 414 pt gives about 14.35.
    auto font = UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * 13, UIFontWeightRegular);
    auto blue = LVColor::lv_colorWithHexString("#46B2FF");
    NSMutableAttributedString line;
    for (const auto& part : parts) {
        NSMutableAttributedString segment(part.text, {{NSFontAttributeName, font},
                                                    {NSForegroundColorAttributeName,
                                                     LVColor::lv_colorWithHexString("#4A4B5B")}});
        auto at = part.text.find(part.number);
        if (at != std::string::npos) {
            // find returns a byte offset, while attribute ranges count NSString units, so the text
            // before the number is measured again. For "  NVR:2" the range starts at 6 with length
            // 1; after non-ASCII words the two would differ.
            NSRange range{NSString::length(part.text.substr(0, at)), NSString::length(part.number)};
            segment.addAttribute(NSForegroundColorAttributeName, blue, range);
        }
        line.appendAttributedString(segment);
    }
    _headerLab->setAttributedText(line);
}

void SAHomeContentVC::pullToRefresh() {
    // Every pull ends: with the reply, or at the latest after the safety time, also when the home page
    // does the reloading.
    cancelEndRefresh();
    auto weak = NSWeak<SAHomeContentVC>(this);
    // Runs once. A reply cancels it through cancelEndRefresh; if none comes, endRefresh stops the
    // spinner after 20 seconds.
    _endRefreshTimer = NSTimer::scheduledTimerWithTimeInterval(kEndRefreshDelay, false, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->endRefresh();
    });
    auto target = delegate();
    // With a scene count of 1 and a delegate that supports it, the delegate reloads in place of
    // this tab. The timer set above keeps running for that case.
    if (_sceneCount == 1 && target && target->respondsToNoSceneReload()) {
        target->noSceneReload();
        return;
    }
    refreshDeviceList();
}

bool SAHomeContentVC::isPullRefreshing() {
    auto header = _collectionView ? MJRefresh::mj_header(*_collectionView) : nullptr;
    return header && header->isRefreshing();
}

// Called by the safety timer when it fires. As the timer does not repeat, dropping the reference
// is enough and no invalidate is needed.
void SAHomeContentVC::endRefresh() {
    _endRefreshTimer.reset();
    endPullAnimation();
    STProgressHUD::dismiss();
}

// A scheduled timer is also held by the run loop, so it must be invalidated; dropping the
// reference alone would let it fire and cut a later pull short.
void SAHomeContentVC::cancelEndRefresh() {
    if (_endRefreshTimer) _endRefreshTimer->invalidate();
    _endRefreshTimer.reset();
}

// Stops the pull animation and then runs the completion. When there is no grid or header the
// completion runs at once, so work that waits for it, such as the privacy pass, is not lost.
void SAHomeContentVC::endPullAnimation(std::function<void()> completion) {
    auto header = _collectionView ? MJRefresh::mj_header(*_collectionView) : nullptr;
    if (!header) {
        if (completion) completion();
        return;
    }
    if (completion) header->endRefreshingWithCompletionBlock(std::move(completion));
    else header->endRefreshing();
}
