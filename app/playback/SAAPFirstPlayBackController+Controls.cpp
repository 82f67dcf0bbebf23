// The hotspot file page's controls: play and pause, listening, the nine speeds, snapshot, recording with its
// minimum length, the result pop-ups and which controls are greyed out. Portrait and landscape buttons lead to
// the same operations and mirror each other's selection.
#include <array>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/SAToastHud.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SARecordingFileTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "live/SALiveScreen.h"
#include "playback/SAAPFirstPlayBackController.h"

namespace {

// Runs the page's operations for both orientations. A tap first has to pass
// judgeCurrentVideoConnectStatus, then in most cases a check for pause, before it reaches the
// player SDK. The selected state of playBtn and landPlayBtn is the page's pause flag, so code that
// changes one sets the other too. Greying is worked out from that flag and from the text of the
// rate label, so both must be up to date before a greying method is called. Recording goes through
// a helper that recording() builds from the page's fields on each call.
std::string apControlText(const char* key) { return NSLocalizedString(key, ""); }

// Both in seconds: how long a result pop-up stays, and the wait handed over for the snapshot file
// to be written.
constexpr NSTimeInterval kApCaptureShown = 2, kApSnapshotWritten = 0.5;

// One row serves three users: the SDK takes code, the rate labels show text, and the speed sheet
// builds its line from title.
struct Speed {
    // The power of two of the speed: 3 is 2^3 = 8x, 0 is 1x, -2 is 1/4x.
    int code;
    // modifySpeedGrayStatus compares the label with the literal "1x", so the row with code 0 must
    // keep exactly that text or snapshot and record stay greyed at normal speed.
    const char* text;
    const char* title;  // nullptr: the normal speed's own text
};
// The row order is the order of the lines in the speed sheet, and the index tapped there is used
// directly as the index here: 1 gives code 3 and "8x", 4 gives normal speed.
constexpr std::array<Speed, 9> kSpeeds{{{4, "16x", "16"},
                                        {3, "8x", "8"},
                                        {2, "4x", "4"},
                                        {1, "2x", "2"},
                                        {0, "1x", nullptr},
                                        {-1, "1/2x", "1/2"},
                                        {-2, "1/4x", "1/4"},
                                        {-3, "1/8x", "1/8"},
                                        {-4, "1/16x", "1/16"}}};

UIColor::Ptr apGreyText() { return UIColor::colorWithRed(135 / 255.0, 135 / 255.0, 135 / 255.0, 1); }

}  // namespace

// Gives null until setUI has created videoControlView, and also when the view with that tag is not
// a button.
UIButton::Ptr SAAPFirstPlayBackController::toolBarButton(NSInteger tag) const {
    return videoControlView ? std::dynamic_pointer_cast<UIButton>(videoControlView->viewWithTag(tag)) : nullptr;
}

// ---- The gate ----

bool SAAPFirstPlayBackController::judgeCurrentVideoConnectStatus() {
    // Status 3 is the only one that lets an operation through. Otherwise the user is asked to
    // wait, but only if there are recordings; without any the tap is dropped silently.
    if (previewView->videoStatus() == 3) return true;
    if (hasRecord) STProgressHUD::saas_otherShowErrorWithStatus(apControlText("tvm_please_wait_operation"));
    return false;
}

namespace {
// Returns its argument so that callers can chain it after the connection check with ||. The second
// check is skipped when the first has refused, so a tap brings up one message at most.
bool apRefusePaused(bool paused) {
    if (paused) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_video_pause_no_use", ""));
    return paused;
}
}  // namespace

// ---- Taps ----

void SAAPFirstPlayBackController::clickPBPanlItemWithType(NSInteger type, bool) {
    // Selected means paused: the button then shows the play picture.
    const bool paused = playBtn->isSelected();
    switch (type) {
    case 0:
        if (!judgeCurrentVideoConnectStatus() || apRefusePaused(paused)) return;
        // The button is flipped first and its new state is what gets passed on, so picture and
        // sound can't disagree.
        videoPanlView->soundBtn()->setSelected(!videoPanlView->soundBtn()->isSelected());
        listenOperationisOpen(videoPanlView->soundBtn()->isSelected());
        return;
    case 1: landscapeButtonDidClick(); return;
    case 2: playButtonDidClicked(); return;
    case 4:
        if (!judgeCurrentVideoConnectStatus() || apRefusePaused(paused)) return;
        clickPBLanPanlItemToSetSpeed();
        return;
    default: return;  // no step back on this page
    }
}

void SAAPFirstPlayBackController::toolBarItem(NSInteger type, bool) {
    // The file list is opened ahead of the gate, so it can be reached while the video is paused or
    // not connected.
    if (type == 2) return showFileList();
    if (!judgeCurrentVideoConnectStatus() || apRefusePaused(playBtn->isSelected())) return;
    if (type == 0) return captureVideoView();
    // A true answer refuses the recording with the low-memory message, so read it as "too little
    // left", not as permission. It is asked before the button is flipped, which leaves the
    // selection unchanged on refusal.
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(apControlText("tvm_memory_little"));
        return;
    }
    auto record = toolBarButton(SAPBVideoControlView::kRecordTag);
    record->setSelected(!record->isSelected());
    recordVideoMethodOpen(record->isSelected());
}

// Index 1 is the rotation lock and needs no video, so it is handled before the gate; select true
// means locked and therefore turns _autoLand off. Any other index is treated as the sound button.
void SAAPFirstPlayBackController::clickLeftViewIndex(int index, bool select) {
    if (index == 1) {
        _autoLand = !select;
        Property::setDelegateLockScreenTurn(*this, !select);
        return;
    }
    if (!judgeCurrentVideoConnectStatus()) {
        // The sound was not opened, so the button must not go on showing it as on.
        lanLeftView->downBtn()->setSelected(false);
        return;
    }
    if (landPlayBtn->isSelected()) {
        lanLeftView->downBtn()->setSelected(false);
        STProgressHUD::saas_otherShowErrorWithStatus(apControlText("tvm_video_pause_no_use"));
        return;
    }
    listenOperationisOpen(select);
}

void SAAPFirstPlayBackController::clickPBRightViewIndex(int index, bool) {
    // Reads landPlayBtn where the portrait handlers read playBtn; the two agree because the play
    // methods set both.
    if (!judgeCurrentVideoConnectStatus() || apRefusePaused(landPlayBtn->isSelected())) return;
    if (index == 1) return captureVideoView();
    if (index == 3) return clickPBLanPanlItemToSetSpeed();
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(apControlText("tvm_iphone_memory_little"));
        return;
    }
    // Only the landscape button is flipped here. The portrait one gets its state through
    // recording(), which is given both, or through carrySelection on the next turn.
    auto record = lanRightView->centerBtn();
    record->setSelected(!record->isSelected());
    recordVideoMethodOpen(record->isSelected());
}

// ---- Play and pause ----

void SAAPFirstPlayBackController::playButtonDidClicked() {
    if (!judgeCurrentVideoConnectStatus()) {
        // With no live connection there is nothing to pause. If the recording had played to its
        // end, the tap starts it again by reconnecting.
        if (isRecordOver) resetConnectPlayBackVideo();
        return;
    }
    // The state being asked for, not the present one: an unselected button (playing) gives true
    // and pauses, a selected one gives false and resumes.
    const bool pause = !playBtn->isSelected();
    playBtn->setSelected(pause);
    landPlayBtn->setSelected(pause);
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(kLocalChannel, pause);
    // Recording and listening end with a pause and are not taken up again on resume; the user has
    // to switch them on anew.
    if (pause) releaseRecordAndAudio();
    // Must come after both setSelected calls, because the greying reads playBtn.
    modifyAllButtonGrayStatus();
}

// The same steps as playButtonDidClicked, led by the landscape button. playBtn has to follow even
// while hidden, since the greying methods look at it in both orientations.
void SAAPFirstPlayBackController::landPlayButtonDidClicked() {
    if (!judgeCurrentVideoConnectStatus()) {
        if (isRecordOver) resetConnectPlayBackVideo();
        return;
    }
    const bool pause = !landPlayBtn->isSelected();
    landPlayBtn->setSelected(pause);
    playBtn->setSelected(pause);
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(kLocalChannel, pause);
    if (pause) releaseRecordAndAudio();
    modifyAllButtonGrayStatus();
}

void SAAPFirstPlayBackController::playVideoActionWithState(bool pause) {
    // Sets a given state instead of toggling. It shows no message when the video is not playing,
    // and leaves recording, listening and greying as they are.
    if (previewView->videoStatus() != 3) return;
    playBtn->setSelected(pause);
    landPlayBtn->setSelected(pause);
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(kLocalChannel, pause);
}

// Changes the buttons and the greying only; the SDK is not told, so this suits states the player
// is already in.
void SAAPFirstPlayBackController::playBtnStatus(bool selected) {
    playBtn->setSelected(selected);
    landPlayBtn->setSelected(selected);
    modifyAllButtonGrayStatus();
}

void SAAPFirstPlayBackController::listenOperationisOpen(bool open) {
    // releaseRecordAndAudio looks at this flag to decide whether there is sound to switch off, so
    // it has to be set along with the SDK call.
    previewView->setIsAudioing(open);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kLocalChannel, open);
}

// ---- Speeds ----

int SAAPFirstPlayBackController::speedCode(NSInteger index) {
    // An index outside the table means normal speed: 8 gives -4, but 9 or -1 gives 0. speedText
    // falls back to "1x" in the same cases, which keeps code and label matched.
    return index >= 0 && size_t(index) < kSpeeds.size() ? kSpeeds[size_t(index)].code : 0;
}

std::string SAAPFirstPlayBackController::speedText(NSInteger index) {
    return index >= 0 && size_t(index) < kSpeeds.size() ? kSpeeds[size_t(index)].text : "1x";
}

std::string SAAPFirstPlayBackController::setSpeed(const std::string& text) {
    // Only builds the sheet's line for a speed; the playing speed is changed in setSpeedIndex.
    return NSString::stringWithFormat(apControlText("tvm_speed"), text);
}

void SAAPFirstPlayBackController::clickPBLanPanlItemToSetSpeed() {
    std::vector<std::string> titles;
    for (const auto& speed : kSpeeds)
        titles.push_back(speed.title ? setSpeed(speed.title) : apControlText("tvm_normal_speed"));
    // The sheet's handler may run after the page has gone, so it holds the page weakly.
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    showSheetWithTitle("", "", titles, std::nullopt, [weak](NSInteger index, const std::string&) {
        if (auto page = weak.lock()) page->setSpeedIndex(index);
    }, nullptr);
}

void SAAPFirstPlayBackController::setSpeedIndex(NSInteger index) {
    if (index < 0 || size_t(index) >= kSpeeds.size()) return;
    const int code = speedCode(index);
    const std::string text = speedText(index);
    rateString = text;
    // Recording is allowed at normal speed only, so any other choice ends it before the speed
    // changes. Choosing 1x (code 0) lets a running recording go on.
    if (code != 0 && previewView->isRecordingVideo()) {
        previewView->setIsRecordingVideo(false);
        recordVideoMethodOpen(false);
    }
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    // The SDK call runs on a background queue so that it can't hold up the interface. The labels
    // are changed back on the main queue, where UIKit must be used, and only once the call has
    // returned.
    dispatch_async(dispatch_get_global_queue(0, 0), [sdk, code, text, weak] {
        sdk->playBackSetSpeedChannel(kLocalChannel, code);
        dispatch_async(dispatch_get_main_queue(), [weak, text] {
            auto page = weak.lock();
            if (!page) return;
            page->vRateLabel->setText(text);
            page->videoPanlView->controlView()->rateLab()->setText(text);
            // Last, because it reads the rate label set just above: after "8x" it greys snapshot
            // and record.
            page->modifySpeedGrayStatus();
        });
    });
}

void SAAPFirstPlayBackController::speedTextsNormal() {
    // Resets the texts without telling the SDK. The null checks let it run before the views are
    // built.
    if (vRateLabel) vRateLabel->setText("1x");
    if (videoPanlView) videoPanlView->controlView()->rateLab()->setText("1x");
    modifySpeedGrayStatus();
}

// ---- Greying ----

void SAAPFirstPlayBackController::modifyAllButtonGrayStatus(bool) {
    // The greying can be asked for before setUI has made these views.
    if (!videoPanlView || !lanRightView) return;
    const bool paused = playBtn->isSelected();
    const auto& box = videoPanlView->controlView();
    videoPanlView->soundBtn()->setEnabled(!paused);
    lanLeftView->downBtn()->setEnabled(!paused);
    box->pre15Btn()->setEnabled(false);
    box->seconsLab()->setTextColor(paused ? apGreyText() : UIColor::whiteColor());
    box->next15Btn()->setEnabled(!paused);
    box->rateLab()->setTextColor(paused ? apGreyText() : UIColor::whiteColor());
    vRateLabel->setTextColor(LVColor::lv_colorWithHexString(paused ? "#878787" : "#ffffff"));
    for (NSInteger tag : {SAPBVideoControlView::kSnapshotTag, SAPBVideoControlView::kRecordTag})
        if (auto button = toolBarButton(tag)) button->setEnabled(!paused);
    lanRightView->topBtn()->setEnabled(!paused);
    lanRightView->centerBtn()->setEnabled(!paused);
    lanRightView->downBtn()->setEnabled(!paused);
    // Depends on there being recordings, not on the pause, just as the list tap passes no gate.
    if (listBtn) listBtn->setEnabled(hasRecord);
    // Narrows the result above: while playing at 4x, snapshot and record were just enabled for not
    // being paused and are disabled here for the speed.
    modifySpeedGrayStatus();
}

void SAAPFirstPlayBackController::modifySpeedGrayStatus() {
    if (!videoPanlView || !lanRightView) return;
    const bool paused = playBtn->isSelected();
    const bool normalRate = videoPanlView->controlView()->rateLab()->text() == "1x";
    // Snapshot and record need both conditions; paused at 1x and playing at 2x are each enough to
    // grey them.
    const bool normal = !paused && normalRate;
    for (NSInteger tag : {SAPBVideoControlView::kSnapshotTag, SAPBVideoControlView::kRecordTag})
        if (auto button = toolBarButton(tag)) button->setEnabled(normal);
    lanRightView->topBtn()->setEnabled(normal);
    lanRightView->centerBtn()->setEnabled(normal);
    videoPanlView->soundBtn()->setEnabled(normalRate);
    // While paused the button is left as modifyAllButtonGrayStatus set it.
    if (!paused) lanLeftView->downBtn()->setEnabled(normalRate);
}

// ---- Pop-ups ----

const SARTRecordVideoTimerView::Ptr& SAAPFirstPlayBackController::recordTimerView() {
    // Made on first use. removeTimeView and otherRemoveTimeView test the field directly, so taking
    // the timer away never creates one.
    if (!_recordTimerView) {
        _recordTimerView = NSAlloc<SARTRecordVideoTimerView>();
        _recordTimerView->initWithFrame(CGRectZero);
    }
    return _recordTimerView;
}

const SAPlaybackCapturePopups::Ptr& SAAPFirstPlayBackController::capturePopups() {
    // The page owns the pop-ups, so they are handed a weak pointer back to it.
    if (!_capturePopups) _capturePopups = SAPlaybackCapturePopups::makeForPage(weakSelf());
    return _capturePopups;
}

const SARTScreenCaptureView::Ptr& SAAPFirstPlayBackController::screenCaptureView() { return capturePopups()->portrait(); }

const SARTLandScreenCaptureView::Ptr& SAAPFirstPlayBackController::landScreenCaptureView() { return capturePopups()->landscape(); }

void SAAPFirstPlayBackController::hideCaptureViewMethod() {
    // Uses the field, not the accessor: each turn of the screen calls this, and it shouldn't build
    // pop-ups just to hide them.
    if (_capturePopups) _capturePopups->hide();
}

void SAAPFirstPlayBackController::scheduleCaptureHide() { capturePopups()->hideAfter(kApCaptureShown); }

void SAAPFirstPlayBackController::captureVideoView() {
    const std::string path = SAVideoTool::getCapturePath();
    // A refused user id gives no folder: nothing is written anywhere else.
    if (path.empty()) return;
    // The same path goes to the SDK as the file to write and to the pop-up as the file to show.
    QZSPlayerSDK::shareInstanceSDK()->playSnapshotChannel(kLocalChannel, path, 0);
    const auto weak = weakSelf();
    capturePopups()->showSnapshotWhenWritten(
        path, kApSnapshotWritten, kApCaptureShown,
        [] { return bool(std::dynamic_pointer_cast<SAAPFirstPlayBackController>(ToolBox::instance()->findCurrentViewController())); },
        [weak] {
            // The height is read when the pop-up asks for it, not at the tap, so a turn in between
            // is taken into account. A page that has gone gives 0.
            auto page = weak.lock();
            return page ? page->previewView->frame().size.height : CGFloat(0);
        });
}

void SAAPFirstPlayBackController::showRecordView() {
    capturePopups()->showFile(previewView->frame().size.height, SAVideoTool::getRecordVideoThumImagePath(recordVideoPath),
                              recordVideoPath, true, kApCaptureShown);
}

void SAAPFirstPlayBackController::captureShowType(int type, bool withVideo, const UIImage::Ptr& image,
                                                  const std::string& videoPath) {
    if (type == 1) {
        // Must be saved before turning to portrait, because the turn itself overwrites isLand.
        isLandWhenToOtherView = isLand;
        if (isLand) setDeviceOrientation(1);
        // Recording and sound are ended while the channel is still connected; disconnecting comes
        // after.
        releaseRecordAndAudio();
        QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
        previewView->setVideoStatus(5);
        if (auto navigation = navigationController())
            navigation->pushViewController(SACaptureResultView::albumPageWithLocalPath(videoPath), false);
        return;
    }
    // The pop-up's own file: recordVideoPath may already name a later recording.
    if (auto sheet = SACaptureResultView::shareSheet(withVideo, image, videoPath)) presentViewController(sheet, true);
}

UIImage::Ptr SAAPFirstPlayBackController::getImageFromView(const UIView::Ptr& view) {
    if (!view) return nullptr;
    auto renderer = NSAlloc<UIGraphicsImageRenderer>();
    renderer->initWithSize(view->bounds().size);
    // Capturing by reference is fine here, as the renderer runs the block before imageWithActions
    // returns.
    return renderer->imageWithActions([&](UIGraphicsImageRendererContext& context) { view->layer()->renderInContext(context.CGContext()); });
}

// ---- Recording ----

void SAAPFirstPlayBackController::recordVideoMethodOpen(bool open) { recording().open(open); }

void SAAPFirstPlayBackController::RecordVideoEventCallBackChannel(int, int state, const NSDictionary& recordInfo) {
    const auto weak = weakSelf();
    // Moves the SDK's event to the main queue, since handling it touches views. The values are
    // captured because the callback has returned by the time the block runs.
    dispatch_async(dispatch_get_main_queue(), [weak, state, recordInfo] {
        auto page = weak.lock();
        if (!page) return;
        // The test passed in answers false for stop type 3 and true for every other one.
        page->recording().event(state, recordInfo, [](NSInteger stopType) { return stopType != 3; });
    });
}

void SAAPFirstPlayBackController::recordVideoFinsh() { recording().finish(); }

// Built anew for each call, so whatever must last from one call to the next has to live in the
// page's fields. It needs setUI to have run, as it reads lanRightView. The callbacks hold a bare
// this, so don't keep the object beyond the page's life.
SAPlaybackRecording SAAPFirstPlayBackController::recording() {
    return {previewView, kLocalChannel, recordVideoPath, stopRecordType, _recordStartPath, recordTimerView(),
            {toolBarButton(SAPBVideoControlView::kRecordTag), lanRightView->centerBtn()},
            [this] { showRecordView(); }, [this] { return isVisiblePage(); }, "hotspot playback"};
}

void SAAPFirstPlayBackController::removeTimeView() {
    if (_recordTimerView) _recordTimerView->takeOffView(false);
}

void SAAPFirstPlayBackController::otherRemoveTimeView() {
    if (_recordTimerView) _recordTimerView->takeOffView(true);
}

void SAAPFirstPlayBackController::releaseRecordAndAudio() {
    // In any window status: a page left while a file reconnects must not leave its recording running.
    if (!previewView) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    recording().release();
    if (previewView->isAudioing()) {
        // Both orientations' sound buttons are cleared, whichever one switched the sound on;
        // otherwise the hidden one would still show it after a turn.
        lanLeftView->downBtn()->setSelected(false);
        videoPanlView->soundBtn()->setSelected(false);
        previewView->setIsAudioing(false);
        sdk->playerControlSoundChannel(kLocalChannel, false);
    }
}
