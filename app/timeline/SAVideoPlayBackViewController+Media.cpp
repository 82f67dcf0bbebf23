// What the playback page does with the video it plays: speed, listening, snapshots, local recordings and the
// download of the record under the play position into the album, with its ring and full-window card. The
// player's record and download events are taken on the main queue; a download's events count only while they
// carry the running download's id.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "home/SAChannelModel.h"
#include "messages/SAArcDownView.h"
#include "network/SABaseModel.h"
#include "network/requests/SAPBVideoRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "playback/SADownProgressView.h"
#include "playback/SAPlaybackDownloadEvents.h"
#include "playback/SAPlaybackRecording.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;
constexpr int kMediaWindow = 1;
// The first is how many seconds a capture pop-up stays up, the second how long a snapshot gets to
// reach the disk before it is read back.
constexpr NSTimeInterval kMediaCaptureShown = 2, kMediaSnapshotWritten = 0.5;

std::string mediaText(const char* key) { return NSLocalizedString(key, ""); }
QZSPlayerSDK::Ptr mediaSdk() { return QZSPlayerSDK::shareInstanceSDK(); }
void mediaToast(const std::string& text) { SAToastHud::shareInstance()->showMessageWithHud(text); }
bool landscapeDefault() { return NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"); }

// The delegate's window is preferred because the key window can change, for instance while an
// alert has a window of its own. The result can still be null, so callers check it.
UIWindow::Ptr mediaMainWindow() {
    auto app = UIApplication::sharedApplication();
    auto window = app->delegate() ? app->delegate()->window() : nullptr;
    return window ? window : app->keyWindow();
}

// The version test comes first because safeAreaInsets exists only from iOS 11. A bottom inset
// above 0 marks a screen with a home indicator, whose status bar of 44 and navigation bar of 44
// make 88; elsewhere it is 20 + 44 = 64.
CGFloat mediaTopBarHeight() {
    if (NSString::intValue(UIDevice::currentDevice()->systemVersion()) < 11) return 64;
    auto window = mediaMainWindow();
    return window && window->safeAreaInsets().bottom > 0 ? 88 : 64;
}

std::string speedEntry(const char* number) {
    return NSString::stringWithFormat(mediaText("tvm_speed"), std::string(number));
}

}  // namespace

// ---- Speed and listening ----

std::vector<SAVideoPlayBackViewController::SpeedChoice> SAVideoPlayBackViewController::speedChoices(bool cloud) {
    // The code is the power of two of the speed: 3 gives 8x, 0 gives 1x, -2 gives 1/4x. The order
    // is part of the contract, since a row's place in the sheet is its index here. The cloud list
    // drops both ends, so index 0 means 8x for a device but 4x for the cloud.
    std::vector<SpeedChoice> all = {{speedEntry("8"), 3, "8x"},         {speedEntry("4"), 2, "4x"},
                                    {speedEntry("2"), 1, "2x"},         {mediaText("tvm_normal_speed"), 0, "1x"},
                                    {speedEntry("1/2"), -1, "1/2x"},    {speedEntry("1/4"), -2, "1/4x"},
                                    {speedEntry("1/8"), -3, "1/8x"}};
    // The cloud plays from 4x to 1/4x.
    if (cloud) return std::vector<SpeedChoice>(all.begin() + 1, all.end() - 1);
    return all;
}

void SAVideoPlayBackViewController::showSpeedSheet() {
    std::vector<std::string> entries;
    for (const auto& choice : speedChoices(currentSourceIsCloud())) entries.push_back(choice.entry);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    showSheetWithTitle("", "", entries, std::nullopt, [weak](NSInteger index, const std::string&) {
        if (auto page = weak.lock()) page->setSpeedIndex(size_t(std::max<NSInteger>(index, 0)));
    }, [] {});
}

void SAVideoPlayBackViewController::setSpeedIndex(size_t index) {
    // The list is rebuilt from the source in use now, so an index has meaning only for the source
    // whose sheet it was picked from. One past the end is ignored.
    const auto choices = speedChoices(currentSourceIsCloud());
    if (index >= choices.size()) return;
    const SpeedChoice choice = choices[index];
    // A running recording is closed before the speed changes, so one file does not span two
    // speeds.
    if (_previewView->isRecordingVideo()) {
        _previewView->setIsRecordingVideo(false);
        recordVideoMethodOpen(false);
    }
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    // The player call runs off the main queue so that it cannot hold up the interface. The labels
    // are UIKit work, so they go back to the main queue, and change only once the call has
    // returned.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, choice] {
        mediaSdk()->playBackSetSpeedChannel(kMediaWindow, choice.code);
        dispatch_async(dispatch_get_main_queue(), [weak, choice] {
            auto page = weak.lock();
            if (!page) return;
            page->videoPanlView->controlView()->rateLab()->setText(choice.label);
            page->videoLanPanlView->controlView()->rateLab()->setText(choice.label);
            page->modifySpeedGrayStatus();
        });
    });
}

// The flag and the player's sound must change together: releaseRecordAndAudio looks at the flag
// alone to decide whether there is sound to turn off.
void SAVideoPlayBackViewController::listenOperationisOpen(bool on) {
    _previewView->setIsAudioing(on);
    mediaSdk()->playerControlSoundChannel(kMediaWindow, on);
}

// ---- Snapshots and their pop-ups ----

namespace {

// Both layouts share this one set-up. The page owns the view through slot and the view owns the
// block, hence the weak pointer. Action 1 opens the album page, and any other action offers the
// file or picture in the share sheet.
template <class View> void makePlaybackCaptureView(std::shared_ptr<View>& slot,
                                                   std::weak_ptr<SAVideoPlayBackViewController> weak, bool landscape) {
    slot = NSAlloc<View>();
    slot->initWithFrame(CGRectZero);
    slot->setScreenCaptureBlock([weak, landscape](int action, bool isVideo, const UIImage::Ptr& image, const std::string& path) {
        auto page = weak.lock();
        if (!page) return;
        if (action == 1) {
            if (landscape) page->setDeviceOrientation(1);
            page->captureShowType(1, isVideo, image, path);
            return;
        }
        // The pop-up's own file: the page may have started another recording since.
        if (auto sheet = SAVideoTool::shareMethodPath(isVideo ? path : std::string(), isVideo ? nullptr : image))
            page->presentViewController(sheet, true);
    });
}

}  // namespace

// Built on first use and then kept. hideCaptureViewMethod reads the fields instead of these
// getters, so hiding never creates a view just to remove it.
const SARTScreenCaptureView::Ptr& SAVideoPlayBackViewController::screenCaptureView() {
    if (!_screenCaptureView)
        makePlaybackCaptureView(_screenCaptureView, weakAs<SAVideoPlayBackViewController>(), false);
    return _screenCaptureView;
}

const SARTLandScreenCaptureView::Ptr& SAVideoPlayBackViewController::landScreenCaptureView() {
    if (!_landScreenCaptureView)
        makePlaybackCaptureView(_landScreenCaptureView, weakAs<SAVideoPlayBackViewController>(), true);
    return _landScreenCaptureView;
}

// The pending hide is cancelled as well, so a timer left from this pop-up cannot take down the
// next one early.
void SAVideoPlayBackViewController::hideCaptureViewMethod() {
    if (_hideCaptureTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideCaptureTask);
    _hideCaptureTask = 0;
    if (_screenCaptureView) _screenCaptureView->removeFromSuperview();
    if (_landScreenCaptureView) _landScreenCaptureView->removeFromSuperview();
}

// Each call starts the two seconds again: with captures at 0 s and 1.5 s, the pop-up goes at 3.5 s
// and not at 2 s.
void SAVideoPlayBackViewController::scheduleCaptureHide() {
    if (_hideCaptureTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideCaptureTask);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    _hideCaptureTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kMediaCaptureShown, [weak] {
        auto page = weak.lock();
        if (!page) return;
        // This block has already fired, so its id is dropped first; otherwise
        // hideCaptureViewMethod would try to cancel it.
        page->_hideCaptureTask = 0;
        page->hideCaptureViewMethod();
    });
}

SACaptureResultView::Ptr SAVideoPlayBackViewController::placeCaptureView() {
    SACaptureResultView::Ptr view;
    // The stored GYLand setting chooses the layout here, not the page's _isLand.
    if (landscapeDefault()) {
        view = landScreenCaptureView();
        view->setFrame(CGRectMake(lvScreenHeight() - lvAdaptedWidth(246), lvAdaptedWidth(56), lvAdaptedWidth(145),
                                  lvAdaptedWidth(168)));
    } else {
        view = screenCaptureView();
        const CGFloat height = _previewView->frame().size.height;
        // The pop-up's lower edge meets the bar height plus the preview height. With a bar of 64,
        // a preview 210 high and lvAdaptedWidth(84) giving 84, it starts at 190 and ends at 274,
        // which is 64 + 210.
        view->setFrame(
            CGRectMake(0, mediaTopBarHeight() + height - lvAdaptedWidth(84), lvAdaptedWidth(290), lvAdaptedWidth(84)));
    }
    // It goes on the window and not on the page's view, so it does not leave with the page:
    // hideCaptureViewMethod has to remove it.
    if (auto window = mediaMainWindow()) window->addSubview(view);
    return view;
}

void SAVideoPlayBackViewController::captureVideoView() {
    const std::string path = SAVideoTool::getCapturePath();
    if (path.empty()) return;
    mediaSdk()->playSnapshotChannel(kMediaWindow, path, 0);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    // The snapshot call's result is not looked at here. The file gets half a second, and whether
    // it then loads as a picture decides between the pop-up and the failure message.
    NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kMediaSnapshotWritten, [weak, path] {
        auto page = weak.lock();
        if (!page) return;
        // Restarting the timer before the checks also clears an older pop-up in time when this
        // capture ends up showing nothing.
        page->scheduleCaptureHide();
        if (!std::dynamic_pointer_cast<SAVideoPlayBackViewController>(ToolBox::instance()->findCurrentViewController())) return;
        // A picture the player could not write gives a word, not an empty pop-up.
        auto image = UIImage::imageWithContentsOfFile(path);
        if (!image) return mediaToast(mediaText("tvm_capture_fail"));
        SACaptureResultView::Ptr shown = page->placeCaptureView();
        shown->setCoverImage(image);
        shown->setLocalPath(path);
        shown->setIsVideo(false);
    });
}

// Only the path is used; the other arguments are there for the callers' sake. Both the pop-ups and
// a tap on an already downloaded record come through here. Status 5 is set after the release,
// which needs status 3 to do anything.
void SAVideoPlayBackViewController::captureShowType(int, bool, const UIImage::Ptr&, const std::string& path) {
    rememberPosition();
    releaseRecordAndAudio();
    disconnectWindow();
    _previewView->setVideoStatus(5);
    if (auto navigation = navigationController())
        navigation->pushViewController(SACaptureResultView::albumPageWithLocalPath(path), false);
}

// ---- Local recording ----

const SARTRecordVideoTimerView::Ptr& SAVideoPlayBackViewController::recordTimerView() {
    if (!_recordTimerView) {
        _recordTimerView = NSAlloc<SARTRecordVideoTimerView>();
        _recordTimerView->initWithFrame(CGRectZero);
    }
    return _recordTimerView;
}

// Portrait comes first when it exists. Without it the landscape button moves to place 0, so a
// place in this list does not tell which layout a button belongs to.
const std::vector<UIButton::Ptr> SAVideoPlayBackViewController::recordButtons() {
    std::vector<UIButton::Ptr> buttons;
    if (auto portrait = portraitButton(SAPBVideoControlView::kRecordTag)) buttons.push_back(portrait);
    if (lanRightView) buttons.push_back(lanRightView->centerBtn());
    return buttons;
}

void SAVideoPlayBackViewController::recordVideoMethodOpen(bool start) { recording().open(start); }

void SAVideoPlayBackViewController::RecordVideoEventCallBackChannel(int channel, int state, const NSDictionary& info) {
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    // The arguments are captured by value because the player's call has returned by the time the
    // block runs. Events of windows other than kMediaWindow are dropped.
    dispatch_async(dispatch_get_main_queue(), [weak, channel, state, info] {
        auto page = weak.lock();
        if (!page || channel != kMediaWindow) return;
        // Every file the page did not restart finishes, whoever stopped it.
        page->recording().event(state, info, [](NSInteger) { return true; });
    });
}

void SAVideoPlayBackViewController::recordVideoFinsh() { recording().finish(); }

// A new object is built from the page's fields at every call. Its blocks hold a bare this, so it
// must be used at once and not stored or handed to later work, where it could outlive the page.
SAPlaybackRecording SAVideoPlayBackViewController::recording() {
    const auto buttons = recordButtons();
    // Missing buttons are filled up with null, so there are two entries whatever recordButtons
    // found.
    return {_previewView, kMediaWindow, recordVideoPath, stopRecordType, _recordStartPath, recordTimerView(),
            {buttons.size() > 0 ? buttons[0] : nullptr, buttons.size() > 1 ? buttons[1] : nullptr},
            [this] { showRecordView(); },
            [this] { return SAVideoTool::getCurrentViewController().get() == this; }, "cloud playback"};
}

// recordVideoPath is read at the moment of showing, and the pop-up keeps that path for its own
// actions. The hide timer starts last, so the full two seconds follow the placing.
void SAVideoPlayBackViewController::showRecordView() {
    SACaptureResultView::Ptr shown = placeCaptureView();
    shown->setCoverImage(SAVideoTool::getRecordVideoThumImagePath(recordVideoPath));
    shown->setLocalPath(recordVideoPath);
    shown->setIsVideo(true);
    scheduleCaptureHide();
}

// Unlike otherRemoveTimeView, this also stops the timer; the other only takes the view off the
// screen and leaves the count alone.
void SAVideoPlayBackViewController::removeTimeView() {
    const auto& timer = recordTimerView();
    timer->setFrame(CGRectZero);
    timer->stopNoNeedSetTimerZero();
    timer->removeFromSuperview();
}

void SAVideoPlayBackViewController::otherRemoveTimeView() {
    const auto& timer = recordTimerView();
    timer->setFrame(CGRectZero);
    timer->removeFromSuperview();
}

// Nothing happens unless the status is 3, so callers that go on to set another status must call
// this first. The recording is released whether or not sound is on.
void SAVideoPlayBackViewController::releaseRecordAndAudio() {
    if (_previewView->videoStatus() != 3) return;
    recording().release();
    if (_previewView->isAudioing()) {
        // The sound buttons of both layouts are cleared, so a later turn of the screen does not
        // show listening as still on.
        videoPanlView->soundBtn()->setSelected(false);
        lanLeftView->downBtn()->setSelected(false);
        _previewView->setIsAudioing(false);
        mediaSdk()->playerControlSoundChannel(kMediaWindow, false);
    }
}

// ---- Download ----

SAVideoRecordFileModel::Ptr SAVideoPlayBackViewController::judgeCurrentTimePage() const {
    // A time written like yyyy-MM-dd HH:mm:ss has 19 characters and leaves 14 digits once its
    // separators are dropped. Anything shorter, or with another number of digits, finds no record.
    if (scrollViewTimeString.size() < 19) return nullptr;
    std::string t;
    for (char c : scrollViewTimeString)
        if (c >= '0' && c <= '9') t += c;
    if (t.size() != 14) return nullptr;
    // Times of equal length compare as text in the order of time, so no dates are parsed. Both
    // ends count as inside: at a second where one record ends and the next begins, the one earlier
    // in dataSource wins.
    for (const auto& record : dataSource)
        if (record && record->startTime <= t && record->endTime >= t) return record;
    return nullptr;
}

void SAVideoPlayBackViewController::downloadTapped(bool landscape) {
    if (dataSource.empty()) return;
    // A true result is the refusing case here, despite the name: it shows the message and stops.
    if (SAVideoTool::availableMemory())
        return STProgressHUD::saas_showWithStatus(
            mediaText(landscape ? "tvm_iphone_memory_little" : "tvm_memory_little"));
    const auto button = landscape ? lanRightView->downBtn() : portraitButton(SAPBVideoControlView::kDownloadTag);
    // A selected button means the record is already in the album. judgeCurrentDownStatus selects
    // it just after getDownStatus has filled downedPath, so the two belong together.
    if (button && button->isSelected()) return captureShowType(1, true, nullptr, downedPath);
    // A second tap during a download opens its card and starts no second one.
    if (isLoading) return downPogressViewShow();
    downBackPlayVideoUrl();
}

void SAVideoPlayBackViewController::recordTapped(bool landscape) {
    if (SAVideoTool::availableMemory())
        return STProgressHUD::saas_showWithStatus(
            mediaText(landscape ? "tvm_iphone_memory_little" : "tvm_memory_little"));
    const auto button = landscape ? lanRightView->centerBtn() : portraitButton(SAPBVideoControlView::kRecordTag);
    if (!button) return;
    // The button is flipped first and its new state is the command: selected starts a recording,
    // unselected ends it.
    button->setSelected(!button->isSelected());
    recordVideoMethodOpen(button->isSelected());
}

void SAVideoPlayBackViewController::downloadFailed(const std::string& text) {
    // The text is shown and the buttons come back at once: a stopped download's later events are dropped.
    STProgressHUD::saas_showWithStatus(text);
    endDownload();
}

// Success, failure and cancelling all end here. It clears downPath and downPlayId, so the player
// must be stopped and partial files removed before the call; afterwards there is nothing left to
// find them by.
void SAVideoPlayBackViewController::endDownload() {
    isLoading = false;
    downProgress = 0;
    downPlayId = -1;
    downPath.clear();
    if (downAnimalView) downAnimalView->removeFromSuperview();
    downAnimalView.reset();
    if (downProgressView) downProgressView->hide();
    downProgressView.reset();
    if (const auto portrait = portraitButton(SAPBVideoControlView::kDownloadTag)) portrait->setHidden(false);
    if (lanRightView) lanRightView->downBtn()->setHidden(false);
    // This has to come last: it reads isLoading and downAnimalView, and only with both cleared
    // does it give the buttons their plain download pictures back.
    judgeCurrentDownStatus();
}

void SAVideoPlayBackViewController::placeDownRing() {
    if (!downAnimalView) return;
    // Off the other layout's button first: a turn moves the ring.
    downAnimalView->removeFromSuperview();
    // Both buttons are shown again before one is hidden, or the layout just left would keep its
    // button hidden.
    if (const auto portrait = portraitButton(SAPBVideoControlView::kDownloadTag)) portrait->setHidden(false);
    lanRightView->downBtn()->setHidden(false);
    const UIButton::Ptr anchor = landscapeDefault() ? lanRightView->downBtn() : portraitButton(SAPBVideoControlView::kDownloadTag);
    // With no button in a view to stand on, the ring stays off the screen and the buttons stay
    // visible until the next call.
    if (!anchor || !anchor->superview()) return;
    anchor->setHidden(true);
    // center is measured in the button's superview, so the ring has to be added to that same view
    // to cover the button's place.
    downAnimalView->setCenter(anchor->center());
    anchor->superview()->addSubview(downAnimalView);
}

void SAVideoPlayBackViewController::downBackPlayVideoUrl() {
    const auto record = judgeCurrentTimePage();
    if (!record) {
        STProgressHUD::dismiss();
        STProgressHUD::saas_showWithStatus(mediaText("back_play_no_file"));
        return;
    }
    STProgressHUD::show();
    // Set before the request goes out, so a tap during the wait opens the card. It is also what
    // the replies check: cancelling clears it, and a late answer then starts nothing.
    isLoading = true;
    // Fixed at the tap and captured with the record, so the reply is read in the form that was
    // asked for even if the page changes its source meanwhile.
    const bool cloud = currentSourceIsCloud();
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    auto answered = [weak, record, cloud](const Task&, const PlistValue& reply) {
        auto page = weak.lock();
        if (!page || !page->isLoading) return;
        STProgressHUD::dismiss();
        const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
        // Only code 1000 goes on. Other codes show the text found for them, or the general failure
        // text when there is none.
        if (!base || base->code() != 1000) {
            std::string text = base ? SAVideoTool::getServeceDetailCode(PlistValue(base->code())) : "";
            return page->downloadFailed(text.empty() ? mediaText("tvm_down_fail") : text);
        }
        const std::string serial = page->channelModel ? page->channelModel->deviceSn : page->devideSn;
        const std::string channel = page->channelModel ? page->channelModel->channelId : std::to_string(page->channelId);
        const NSArray place = SAVideoTool::getSaveDownPathStartTime(record->startTime, record->endTime, serial, channel);
        // Both the folder and the name are needed to save the file, so a shorter answer counts as
        // a failure.
        if (place.size() < 2) return page->downloadFailed(mediaText("tvm_down_fail"));
        const std::string folder = place[0].stringValue(), name = place[1].stringValue();
        std::string connect;
        if (cloud) {
            connect = base->data()["url"].stringValue();
            // The cloud address is checked against the player's cloud host before it is handed
            // over; one that does not pass ends the download.
            if (!isPlayableCloudURL(connect, mediaSdk()->cloudRecordHost()))
                return page->downloadFailed(mediaText("tvm_down_fail"));
        } else {
            // The device's connect info as it came: nothing stripped (a password may hold a backslash), no
            // escaped slashes, never logged.
            const PlistValue first = base->data().isArray() && base->data().count() > 0 ? base->data()[0] : PlistValue();
            if (!first.isDictionary()) return page->downloadFailed(mediaText("tvm_down_fail"));
            connect = NSJSONSerialization::stringWithJSONObject(
                          first, NSJSONWritingPrettyPrinted | NSJSONWritingWithoutEscapingSlashes)
                          .value_or(std::string());
            if (connect.empty()) return page->downloadFailed(mediaText("tvm_down_fail"));
        }
        page->downProgress = 0;
        // The side is 60/750 of the shorter screen edge, so turning the device does not change it:
        // an edge of 375 gives a ring of 30.
        page->downAnimalView = SAArcDownView::viewWithFrame(
            CGRectMake(0, 0, std::min(lvScreenWidth(), lvScreenHeight()) * 60 / 750,
                       std::min(lvScreenWidth(), lvScreenHeight()) * 60 / 750),
            0.0000001f);
        page->downAnimalView->setBackgroundColor(UIColor::clearColor());
        page->downAnimalView->setAccessibilityIdentifier("playbackDownloadRing");
        page->downAnimalView->setCallBackBlock([weak] {
            if (auto again = weak.lock()) again->downPogressViewShow();
        });
        page->placeDownRing();
        // downPath is kept without the .mp4 that the player is given, and finished and removeFiles
        // both receive it in that form.
        page->downPath = folder + name;
        // The delegate is in place before the start, so the first event already has somewhere to
        // go.
        mediaSdk()->setPlayerBackDownDelegate(page->weakAs<DownDelegate>());
        const int remote = page->channelModel ? page->channelModel->remoteChannel() : int(page->channelId);
        // The cloud is asked by time range and the device by the record's file name. The id
        // returned is the one a later stop uses.
        page->downPlayId = cloud ? mediaSdk()->playerDownloadForTimeStart(connect, remote, 0, record->startTime,
                                                                          record->endTime, 0, folder, name + ".mp4")
                                 : mediaSdk()->playerDownloadForFileStart(connect, record->fileName, "", "",
                                                                          std::nullopt, folder, name + ".mp4");
        // A negative id means the player did not start. The file is removed first because
        // downloadFailed ends by clearing downPath.
        if (page->downPlayId < 0) {
            page->deleteFailFile();
            page->downloadFailed(mediaText("tvm_down_fail"));
        }
    };
    auto failed = [weak](const Task&, const NSError&) {
        auto page = weak.lock();
        if (!page || !page->isLoading) return;
        STProgressHUD::dismiss();
        page->downloadFailed(mediaText("tvm_down_fail"));
    };
    // The two requests share their handlers but answer differently: the cloud's data is a
    // dictionary with a url, the device's an array whose first entry is the connect info.
    if (cloud) {
        SAPBVideoRequest::getDeviceVideUrlWithDateParame(NSDictionary{{"deviceSn", devideSn},
                                                                      {"channelId", channelId},
                                                                      {"startTime", record->startTime},
                                                                      {"endTime", record->endTime}},
                                                         true, answered, failed);
    } else {
        NSArray channels{PlistValue(NSDictionary{{"deviceSn", channelModel ? channelModel->deviceSn : devideSn},
                                                 {"channelId", channelModel ? channelModel->remoteChannel() : int(channelId)},
                                                 {"streamId", 1}})};
        SAVideoRequest::getDeviceRealtimeWithParame(NSDictionary{{"deviceChannels", PlistValue(channels)}}, answered, failed);
    }
}

void SAVideoPlayBackViewController::downPlayerId(int playerId, int state, const NSDictionary& json) {
    SAPlaybackDownloadEvents::post(weakAs<SAVideoPlayBackViewController>(), playerId, state, json,
                                   &SAVideoPlayBackViewController::handleDownEvent);
}

void SAVideoPlayBackViewController::handleDownEvent(const SAPlaybackDownloadEvents::Event& event) {
    using Kind = SAPlaybackDownloadEvents::Event::Kind;
    switch (event.kind) {
    case Kind::Failed:
        // The order is fixed: stopping needs downPlayId, deleting needs downPath, and
        // downloadFailed then clears both.
        downErrorString(event.failure);
        deleteFailFile();
        downloadFailed(event.failure);
        return;
    case Kind::Finished:
        // downPath is handed on here, before endDownload empties it. No stop is sent, as the
        // player has already ended.
        SAPlaybackDownloadEvents::finished(isLoading, downPath);
        endDownload();
        return;
    case Kind::Progress:
        // The percentage becomes a fraction for the ring, 50 giving 0.5. A report of 0 is skipped,
        // so the ring does not fall back.
        if (event.percent != 0 && downAnimalView) downAnimalView->setProgress(float(event.percent / 100));
        // The value is kept on the page as well, so a card opened later starts at the present
        // progress and not at zero.
        downProgress = SAPlaybackDownloadEvents::progressOf(event, isLoading);
        if (downProgressView) downProgressView->setProgress(downProgress);
        return;
    case Kind::Ignored: return;
    }
}

// The text is ignored. This only clears isLoading and stops the player; the id and the path stay
// set for the clean-up that its callers do next.
void SAVideoPlayBackViewController::downErrorString(const std::string&) {
    isLoading = false;
    if (downPlayId >= 0) mediaSdk()->playerDownloadStop(downPlayId);
}

// It works from downPath, so it must run before endDownload.
void SAVideoPlayBackViewController::deleteFailFile() { SAPlaybackDownloadEvents::removeFiles(downPath); }

void SAVideoPlayBackViewController::downPogressViewShow() {
    // The back button, the ring and a repeated download tap all open the card this way.
    downProgressView = SADownProgressView::showProgressView();
    if (!downProgressView) return;
    downProgressView->changeViewFrameLand(_isLand);
    downProgressView->setProgress(downProgress);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    downProgressView->setCallBackBlock([weak] {
        if (auto page = weak.lock()) page->cancelDownload();
    });
}

// Cancelling while the address is still awaited has no id to stop, but clearing isLoading makes
// the reply return without starting the player.
void SAVideoPlayBackViewController::cancelDownload() {
    // Any unfinished download stops, even one that reported its whole before its end.
    downErrorString("");
    deleteFailFile();
    endDownload();
}

bool SAVideoPlayBackViewController::getDownStatus() {
    const auto record = judgeCurrentTimePage();
    if (!record) return false;
    const std::string serial = channelModel ? channelModel->deviceSn : devideSn;
    const std::string channel = channelModel ? channelModel->channelId : std::to_string(channelId);
    const NSArray found = SAVideoTool::judgeDownPathExistStartTime(record->startTime, record->endTime, serial, channel);
    const bool exists = !found.empty() && found[0].boolValue();
    // downedPath changes only on a hit and otherwise keeps the path of an earlier record, so read
    // it only after a true result.
    if (exists && found.size() > 1) downedPath = found[1].stringValue();
    return exists;
}

void SAVideoPlayBackViewController::judgeCurrentDownStatus() {
    const auto portrait = portraitButton(SAPBVideoControlView::kDownloadTag);
    // Both layouts must exist, since their buttons are always changed together.
    if (!portrait || !lanRightView) return;
    const bool downloaded = getDownStatus();
    lanRightView->setIsDownloade(downloaded);
    portrait->setSelected(downloaded);
    // A record already in the album shows as selected even while another one downloads, so the
    // ring is left as it is.
    if (downloaded) return;
    // While a download runs the ring stands in for the button, so both buttons stay hidden when
    // the play position moves to another record.
    if (isLoading && downAnimalView) {
        portrait->setHidden(true);
        lanRightView->downBtn()->setHidden(true);
        downAnimalView->setHidden(false);
        return;
    }
    portrait->setImage(UIImage::imageNamed("pb_video_download"), UIControlStateNormal);
    lanRightView->downBtn()->setImage(UIImage::imageNamed("pb_video_play_download"), UIControlStateNormal);
}

void SAVideoPlayBackViewController::setDownButtonStatus() {
    const auto portrait = portraitButton(SAPBVideoControlView::kDownloadTag);
    // The portrait button follows the pause state alone, while the landscape side is also given
    // true when the source is not the cloud.
    if (portrait) portrait->setEnabled(!isPaused);
    if (lanRightView) lanRightView->setDisDownloade(isPaused || !currentSourceIsCloud());
}
