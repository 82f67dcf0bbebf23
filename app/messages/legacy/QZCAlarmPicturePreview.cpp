/*
 * Shows an alarm's picture in an alert and leads from there to its clip page. downloadImageShowTip
 * puts up the alert at once, with the stored picture or a placeholder, and asks the service for
 * the device's connect info where it is needed. The reply starts the player SDK's download, whose
 * final event rebuilds the alert. The round number ties replies to the current preview, and the
 * player id ties events to the current download. Replies and events are moved to the main thread
 * before they touch this state.
 */
#include "messages/legacy/QZCAlarmPicturePreview.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "messages/legacy/QZCSecondAlarmVideoViewController.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "network/requests/SAVideoRequest.h"

namespace {

std::string picturePreviewText(const char* key) { return NSLocalizedString(key, ""); }

// A file that is there but does not decode counts as absent, so a broken picture can be fetched
// again.
bool loads(const std::string& path) { return !path.empty() && UIImage::imageWithContentsOfFile(path) != nullptr; }

void hideSpinner() { QZCAlertHelper::shareAlertHelper()->alertHidenToastOnWindow(); }

std::string picturePathOf(const SAMessageModel& message) {
    return SAMessageWarnItemCell::getRandomPicLocalPath(message.alarmTime, message.alarmUuid, message.deviceSn);
}

}  // namespace

void QZCAlarmPicturePreview::init(const std::shared_ptr<UIViewController>& page, std::function<void()> pictureArrived) {
    NSObject::init();
    // Held weakly, so a preview cannot keep a closed page alive; showAlarmView and alertView check
    // that it still exists.
    _page = page;
    _pictureArrived = std::move(pictureArrived);
}

std::string QZCAlarmPicturePreview::titleOf(const std::string& t) {
    // The parts are cut out by position, so the separators do not matter: "2024-05-01T08:30:00"
    // becomes "2024-05-01 08:30:00". Anything after the seconds is dropped. A shorter text is
    // passed through, since substr throws when it starts beyond the end.
    if (t.size() < 19) return t;
    return NSString::stringWithFormat("%@-%@-%@ %@:%@:%@", t.substr(0, 4), t.substr(5, 2), t.substr(8, 2), t.substr(11, 2),
                                      t.substr(14, 2), t.substr(17, 2));
}

void QZCAlarmPicturePreview::downloadImageShowTip(const SAMessageModel::Ptr& message) {
    if (!message) return;
    // A new preview: whatever the last one still waits for is not this one's.
    ++_round;
    if (_downPlayerId > 0) QZSPlayerSDK::shareInstanceSDK()->playerStopDownLoadPicturePlayerId(_downPlayerId);
    _downPlayerId = 0;
    // Cleared so that the clip page cannot be handed the connect info of the message shown before.
    _jsonString.clear();
    _selected = message;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(!message->videoPath.empty(), "isVideoAddress");
    const std::string path = picturePathOf(*message);
    if (loads(path)) {
        defaults->setBool(false, "isDownLoadAlarmApic");
        showAlarmView(message, path);
        // Comes after showAlarmView, which starts the spinner itself; a stored picture leaves
        // nothing to wait for.
        hideSpinner();
        // Still needed with the picture at hand: the clip page gets its connect text from this
        // reply.
        fetchConnectInfo(message);
    } else if (!message->alarmPicPath.empty() && !path.empty()) {
        defaults->setBool(true, "isDownLoadAlarmApic");
        // Also the sign that a picture is wanted: the connect reply starts a download only while
        // this path is set.
        _currentDownPathFile = path;
        fetchConnectInfo(message);
        showAlarmView(message, "");
    } else {
        defaults->setBool(false, "isDownLoadAlarmApic");
        showAlarmView(message, "");
        hideSpinner();
    }
}

void QZCAlarmPicturePreview::fetchConnectInfo(const SAMessageModel::Ptr& message) {
    // The service client is the main thread's: the request goes out from here.
    NSDictionary body{{"deviceChannels", NSArray{NSDictionary{{"deviceSn", message->deviceSn},
                                                               {"channelId", static_cast<long long>(message->channelId)}}}}};
    auto weak = NSWeak<QZCAlarmPicturePreview>(this);
    // Copied now and compared when the answer comes. If message A's request is round 1 and message
    // B is opened meanwhile, _round is 2 and A's late answer, good or bad, is dropped.
    const uint64_t round = _round;
    SAVideoRequest::getCloudDeviceRealtimeWithParame(
        body,
        [weak, round, message](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, round, message, reply] {
                if (auto preview = weak.lock()) preview->connectVideoViewResponseObject(round, reply, message);
            });
        },
        [weak, round](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [weak, round] {
                auto preview = weak.lock();
                if (preview && round == preview->_round) preview->fail(picturePreviewText("tvm_connect_fail"));
            });
        });
}

void QZCAlarmPicturePreview::fail(const std::string& text) {
    NSUserDefaults::standardUserDefaults()->setBool(false, "isDownLoadAlarmApic");
    hideSpinner();
    STProgressHUD::saas_otherShowErrorWithStatus(text);
}

void QZCAlarmPicturePreview::connectVideoViewResponseObject(uint64_t round, const PlistValue& reply, const SAMessageModel::Ptr& message) {
    if (round != _round) return;  // an earlier preview's reply
    const PlistValue data = reply.isDictionary() ? reply["data"] : PlistValue();
    if (!data.isArray() || data.count() == 0) return fail(picturePreviewText("tvm_connect_fail"));
    // The first entry with code 1000 ends the loop. Entries before it only show their error, so
    // with codes 1001 and 1000 the second one is still used.
    for (const PlistValue& entry : data.arrayValue()) {
        if (!entry.isDictionary() || entry["code"].integerValue() != 1000) {
            fail(SAVideoTool::getServeceDetailCode(entry.isDictionary() ? entry["code"] : PlistValue()));
            continue;
        }
        // Nothing escaped and nothing stripped: a password keeps its "\" and '"'.
        _jsonString = SAAllConnectViewController::connectTextOf(entry);
        const std::string path = picturePathOf(*message);
        // Cancel empties the path, so a reply that comes after it leaves its connect text but
        // starts no download.
        if (loads(path) || _currentDownPathFile.empty()) return hideSpinner();
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        // Set before the start, so that the new download's events come to this preview.
        sdk->setPlayerBackDownFileDelegate(std::weak_ptr<DownFileDelegate>(self<QZCAlarmPicturePreview>()));
        // Written under a temporary name: the cache file appears only once whole.
        _downPlayerId = sdk->playerStartDownloadPictureInfo(_jsonString, message->alarmPicPath, _currentDownPathFile);
        if (_downPlayerId < 0) {
            _downPlayerId = 0;
            fail(SAVideoTool::getConnectDetailCode(PlistValue()));
        }
        return;
    }
}

void QZCAlarmPicturePreview::downFilePlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) {
    auto weak = NSWeak<QZCAlarmPicturePreview>(this);
    // Queued even if the SDK reports from within the start call, so handlePictureEvent runs after
    // _downPlayerId has been set and can recognise its own download.
    dispatch_async(dispatch_get_main_queue(), [weak, playerId, withEventState, reply = PlistValue(withJsonData)] {
        if (auto preview = weak.lock()) preview->handlePictureEvent(playerId, withEventState, reply);
    });
}

void QZCAlarmPicturePreview::handlePictureEvent(int playerId, int state, const PlistValue& reply) {
    // An id of 0 stands for no download. The final states below set it back to 0, so a late event
    // of a finished or replaced download ends here.
    if (playerId <= 0 || playerId != _downPlayerId || !_selected) return;
    NSUserDefaults::standardUserDefaults()->setBool(false, "isDownLoadAlarmApic");
    if (state == 5) {
        _downPlayerId = 0;
        hideSpinner();
        // Copied out first, because the member is cleared before showAlarmView needs the path.
        const std::string path = _currentDownPathFile;
        _currentDownPathFile.clear();
        if (path.empty()) return STProgressHUD::saas_otherShowErrorWithStatus(picturePreviewText("picture_not_exist"));
        // Replaces the placeholder alert by a new one. When another page is already in front no
        // alert comes up, but the block below still runs, so the owner learns of the new file.
        showAlarmView(_selected, path);
        hideSpinner();
        if (_pictureArrived) _pictureArrived();
    } else if (state == 2 || state == 3 || state == 6) {
        // 6, the source breaking off, fails as 2 and 3 do.
        _downPlayerId = 0;
        _currentDownPathFile.clear();
        // The alert comes back with the placeholder, so its buttons stay usable without the
        // picture.
        showAlarmView(_selected, "");
        hideSpinner();
        STProgressHUD::saas_otherShowErrorWithStatus(SAVideoTool::getConnectDetailCode(reply["code"]));
    }
}

void QZCAlarmPicturePreview::close() {
    if (_alertview) {
        // Detached first, so taking the old alert down cannot reach alertView as a button press.
        _alertview->setDelegate({});
        _alertview->hide();
        _alertview->removeAlertView();
    }
    _alertview.reset();
    _alertImageView.reset();
}

void QZCAlarmPicturePreview::showAlarmView(const SAMessageModel::Ptr& message, const std::string& picture) {
    // The old alert goes even when a check below keeps a new one from showing.
    close();
    auto page = _page.lock();
    if (!page || SAVideoTool::getCurrentViewController() != page) return;
    if (message->alarmType == "TEMPERATURE_DETECTION" || message->alarmType == "MATERIAL_TEMPERATURE_DETECTION") return;
    const bool checkOnly = message->alarmType == "EBIKE_DETECTION_ALARM" && message->videoPath.empty();
    auto content = UIView::viewWithFrame(CGRectMake(0, 0, 280, 180));
    _alertImageView = UIImageView::imageViewWithImage(nullptr);
    // Leaves margins of 25 at the sides (25 + 230 + 25 = 280) and of 20 above and below (20 + 140
    // + 20 = 180).
    _alertImageView->setFrame(CGRectMake(25, 20, 230, 140));
    const auto image = picture.empty() ? nullptr : UIImage::imageWithContentsOfFile(picture);
    // The placeholder covers both an empty path and a file that does not decode.
    _alertImageView->setImage(image ? image : UIImage::imageNamed("pic_alarmmsg"));
    _alertImageView->setAccessibilityIdentifier("legacyAlarmAlertPicture");
    content->addSubview(_alertImageView);
    _alertview = NSAlloc<QZAlertView>();
    _alertview->initWithCustomStyle(
        4, 7, titleOf(message->alarmTime), content, std::weak_ptr<QZAlertViewDelegate>(self<QZCAlarmPicturePreview>()),
        picturePreviewText("cancel"), picturePreviewText(checkOnly ? "check_pic" : "watchVideo"));
    _alertview->show(page);
    // Started for every alert shown, so a caller with nothing to wait for has to hide it
    // afterwards.
    QZCAlertHelper::shareAlertHelper()->alertToastWithController(_alertview->contentView());
}

void QZCAlarmPicturePreview::alertView(QZAlertView&, NSInteger buttonIndex) {
    _alertview.reset();
    _alertImageView.reset();
    hideSpinner();
    if (buttonIndex == 0) {
        // The SDK drops the unfinished file with the stop; a finished one has reset both already.
        if (_downPlayerId > 0) QZSPlayerSDK::shareInstanceSDK()->playerStopDownLoadPicturePlayerId(_downPlayerId);
        _downPlayerId = 0;
        _currentDownPathFile.clear();
        return;
    }
    // The second button does not stop a running download, so its picture can still arrive.
    const auto message = _selected;
    auto page = _page.lock();
    if (!message || !page) return;
    // "check_pic" only closes the alert.
    if (message->alarmType == "EBIKE_DETECTION_ALARM" && message->videoPath.empty()) return;
    auto navigation = page->navigationController();
    if (!navigation) return;
    // The connect text handed over below is empty when its reply has not come yet or has failed.
    auto clip = NSNew<QZCSecondAlarmVideoViewController>();
    clip->alarmTime = message->alarmTime;
    clip->deviceSn = message->deviceSn;
    clip->fileName = message->videoPath;
    clip->channelId = NSInteger(message->channelId);
    clip->deviceType = message->deviceType;
    clip->channelName = message->channelName;
    // This preview's connect info, of this message's device only.
    clip->jsonString = _jsonString;
    navigation->pushViewController(clip, true);
}
