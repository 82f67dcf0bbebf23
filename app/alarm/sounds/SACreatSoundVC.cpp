/*
 * Takes one recording at a time through a cycle: a held press records into a scratch file, the
 * recorder's end keeps it for listening or throws it away, and a name moves it into the account's
 * sound folder. _isStopRecord divides the halves: while it is false the long press may record, and
 * once it is true and _audioUrl is set the tap may play. Three timers drive the clock, the bars
 * and the playback scroll, and they hold the page weakly. Until _saved is set the page owns the
 * file at _tempPath and deletes it on the way out.
 */
#include "alarm/sounds/SACreatSoundVC.h"

#include <algorithm>
#include <cmath>

#include "AVFoundation/AVAudioSession.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UINavigationController.h"
#include "alarm/sounds/SAAlarmRecording.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "live/SALiveScreen.h"

namespace {

std::string cloudText(const char* key) { return NSLocalizedString(key, ""); }

constexpr const char* kStripIdleTime = "00:05";
// The count-up ends the recording at this tick: at most about 5 s.
constexpr int32_t kStripLastTick = 6;
// Above this at the end the recording is kept: three ticks or more, about 2 s.
constexpr int32_t kStripShortest = 2;
// Recording adds a bar per step and playback scrolls a bar per step, 3 points each: 1 / 0.08 =
// 12.5 bars or 37.5 points a second. Both use this constant, so the strip plays back at the speed
// it was recorded.
constexpr NSTimeInterval kStripBarInterval = 0.08;
// The naming dialog takes this as its limit; the error text in clickedButtonAtIndex carries its
// own "10", which has to change along with it.
constexpr NSInteger kSoundNameLength = 10;

CGFloat stripShortSide() { return SALiveScreen::shortSide(); }

}  // namespace

SACreatSoundVC::~SACreatSoundVC() {
    // The run loop keeps a scheduled timer alive after the page is gone, so each one is
    // invalidated here; the weak reference in its block merely makes a late tick do nothing.
    for (auto* timer : {&_timer, &_waveTimer, &_scrollTimer})
        if (*timer) (*timer)->invalidate();
    if (_audioRecorder) _audioRecorder->setDelegate({});
    if (!_saved) AlarmRecording::discard(_tempPath);
}

// ---- Loading and leaving ----

void SACreatSoundVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    setTitle(cloudText("device_add_customAlarm"));
    view()->setBackgroundColor(UIColor::whiteColor());
    buildViews();
}

void SACreatSoundVC::buildViews() {
    auto weak = NSWeak(this);
    _alertLabel = NSNew<UILabel>();
    _alertLabel->setFont(UIFont::systemFontOfSize(14));
    _alertLabel->setTextColor(LVColor::lv_colorWithHexString("#666666"));
    _alertLabel->setTextAlignment(NSTextAlignmentCenter);
    _alertLabel->setNumberOfLines(0);
    _alertLabel->setText(cloudText("device_customAlarm_tips"));
    view()->addSubview(_alertLabel);

    _timeLabel = NSNew<UILabel>();
    _timeLabel->setFont(UIFont::boldSystemFontOfSize(32));
    _timeLabel->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    _timeLabel->setTextAlignment(NSTextAlignmentCenter);
    _timeLabel->setText(kStripIdleTime);
    _timeLabel->setAccessibilityIdentifier("creatSoundTime");
    view()->addSubview(_timeLabel);

    // The marker does not exist yet, so newStrip appends the strip and the marker then goes on top
    // of it. Later calls find the marker and slide the new strip in under it.
    newStrip();
    _centerImageView = NSNew<UIImageView>();
    _centerImageView->setImage(UIImage::imageNamed("record_play_center_icon"));
    view()->addSubview(_centerImageView);

    _statusLabel = NSNew<UILabel>();
    _statusLabel->setFont(UIFont::systemFontOfSize(15));
    _statusLabel->setTextColor(LVColor::lv_colorWithHexString("#0095FF"));
    _statusLabel->setTextAlignment(NSTextAlignmentCenter);
    _statusLabel->setText(cloudText("device_press_record"));
    view()->addSubview(_statusLabel);

    _playButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _playButton->setImage(UIImage::imageNamed("record_sound_btn"), UIControlStateNormal);
    _playButton->setImage(UIImage::imageNamed("record_sound_btn"), UIControlStateHighlighted);
    _playButton->setAccessibilityIdentifier("creatSoundPlay");
    auto press = NSNew<UILongPressGestureRecognizer>();
    press->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
        if (auto page = weak.lock()) page->longTapMethod(gesture);
    }, "longTapMethod:");
    // The button has two handlers that take turns: the long press records while _isStopRecord is
    // false, the tap plays once it is true and _audioUrl is set. A tap before the first recording
    // does nothing, and a hold over a finished recording cannot overwrite it.
    _playButton->addGestureRecognizer(press);
    _playButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->testListenButton();
    }, UIControlEventTouchUpInside, "testListenButton:");
    view()->addSubview(_playButton);

    auto rowButton = [&](const char* title, const char* identifier, bool filled) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle(cloudText(title), UIControlStateNormal);
        button->setTitleColor(filled ? UIColor::whiteColor() : LVColor::lv_colorWithHexString("#46B2FF"),
                              UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        button->setBackgroundColor(filled ? LVColor::lv_colorWithHexString("#46B2FF") : UIColor::whiteColor());
        button->layer()->setBorderColor(LVColor::lv_colorWithHexString("#46B2FF")->CGColor());
        button->layer()->setBorderWidth(1);
        button->layer()->setCornerRadius(20);
        button->setAccessibilityIdentifier(identifier);
        button->setHidden(true);
        view()->addSubview(button);
        return button;
    };
    _resetRecordButton = rowButton("device_set_reRcord", "creatSoundReRecord", false);
    _resetRecordButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->resetRecordClick();
    }, UIControlEventTouchUpInside, "resetRecordClick:");
    _saveButton = rowButton("save", "creatSoundSave", true);
    _saveButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->saveButtonClick();
    }, UIControlEventTouchUpInside, "saveButtonClick:");
}

void SACreatSoundVC::viewWillLayoutSubviews() {
    SADeviceSetBaseVC::viewWillLayoutSubviews();
    if (!_timeLabel) return;
    // The marker is placed in 750ths of the screen's shorter side, not of the view's width. At 375
    // its frame starts at 153 and is 13 wide, so its middle falls at 159.5.
    const CGFloat width = view()->bounds().size.width, s = stripShortSide();
    _alertLabel->setFrame(CGRectMake(20, 30, width - 40, 40));
    _timeLabel->setFrame(CGRectMake(0, 90, width, 40));
    _soundWaveView->setFrame(CGRectMake(0, 160, width, 100));
    // Its middle on the line where the strip draws its newest bar.
    _centerImageView->setFrame(CGRectMake(306 * s / 750, 150, 26 * s / 750, 120));
    _statusLabel->setFrame(CGRectMake(0, 290, width, 22));
    const CGFloat side = 90;
    _playButton->setFrame(CGRectMake((width - side) / 2, 330, side, side));
    const CGFloat rowWidth = (width - 60) / 2;
    _resetRecordButton->setFrame(CGRectMake(20, 450, rowWidth, 40));
    _saveButton->setFrame(CGRectMake(40 + rowWidth, 450, rowWidth, 40));
}

void SACreatSoundVC::viewWillDisappear(bool animated) {
    SADeviceSetBaseVC::viewWillDisappear(animated);
    // A finger still down while the page goes starts nothing anew.
    _isStopRecord = true;
    for (auto* timer : {&_timer, &_scrollTimer, &_waveTimer})
        if (*timer) (*timer)->invalidate();
    if (_audioPlayer) {
        _audioPlayer->setDelegate({});
        _audioPlayer->stop();
        _audioPlayer.reset();
    }
    // The recorder has to stop before its file is deleted, or it could still write to it. Its
    // delegate is cleared too, and a finish already queued for the main queue finds no recorder in
    // recordingFinished and returns.
    releaseRecorder();
    if (!_saved) discardRecording();
    // The page's naming dialog or question would stay over the next page, answering to a page that is gone.
    if (auto alert = _alert.lock()) alert->removeFromSuperview();
}

void SACreatSoundVC::back() {
    discardRecording();
    SADeviceSetBaseVC::back();
}

// ---- Recording ----

NSInteger SACreatSoundVC::checkMicrophoneAvailability() {
    switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio)) {
        case AVAuthorizationStatusAuthorized: return 1;
        case AVAuthorizationStatusDenied:
        case AVAuthorizationStatusRestricted: return 2;
        default:
            // The prompt's answer comes on another queue: this press waits for nothing, the next one reads
            // the decided status.
            AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, [](bool) {});
            return 0;
    }
}

void SACreatSoundVC::longTapMethod(UIGestureRecognizer& gesture) {
    // The sixth tick sets this while the finger may still be down, so the release that follows
    // must not stop a second time. It stays set while a kept recording waits: a new hold needs
    // resetRecordMethod first.
    if (_isStopRecord) return;
    const NSInteger allowed = checkMicrophoneAvailability();
    if (allowed == 0) return;
    if (allowed == 2) {
        // A held gesture reports several states; asking on the first one alone keeps one hold from
        // stacking up alerts.
        if (gesture.state() != UIGestureRecognizerStateBegan) return;
        _alert = SAAlertView::showWithTitle(cloudText("device_set_microphone"), "", {cloudText("NO"), cloudText("YES")}, [](NSInteger index) {
            if (index != 1) return;
            auto url = NSURL::URLWithString(UIApplicationOpenSettingsURLString);
            auto application = UIApplication::sharedApplication();
            if (url && application->canOpenURL(url)) application->openURL(url, {}, nullptr);
        });
        return;
    }
    if (gesture.state() == UIGestureRecognizerStateBegan) {
        starRecord();
    } else if (gesture.state() == UIGestureRecognizerStateEnded && !_isStopRecord && _second != 0) {
        stopRecord();
    }
}

std::string SACreatSoundVC::folder() const {
    const std::string sn = setModel() ? setModel()->fact("deviceSn").stringValue() : "";
    const std::string channel = setModel() ? setModel()->fact("channelId").stringValue() : "";
    // The folder follows the same is8kAudio answer that starRecord uses for the sampling rate, so
    // an 8000 Hz recording lands in the 8 kHz folder. It is "" when the account id cannot name a
    // folder, and moveToFolder then tries no move.
    return SAAlarmSoundFiles::cloudFolder(SAAlarmSoundFiles::is8kAudio(sn, channel));
}

void SACreatSoundVC::starRecord() {
    _playButton->setAlpha(0.5);
    _timeLabel->setText("00:00");
    discardRecording();
    _tempPath = AlarmRecording::createScratchFile();
    const std::string sn = setModel() ? setModel()->fact("deviceSn").stringValue() : "";
    const std::string channel = setModel() ? setModel()->fact("channelId").stringValue() : "";
    _recordingRate = SAAlarmSoundFiles::is8kAudio(sn, channel) ? 8000 : 16000;
    releaseRecorder();
    _audioRecorder = AlarmRecording::startRecorder(_tempPath, _recordingRate,
                                                   std::weak_ptr<AVAudioRecorderDelegate>(self<SACreatSoundVC>()));
    if (!_audioRecorder) {
        discardRecording();
        return;
    }
    _second = 0;
    auto weak = NSWeak(this);
    if (_timer) _timer->invalidate();
    _timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->timeMethod();
    });
    // A fire date in the past brings the first tick at once instead of after a second. So _second
    // is 1 at about 0 s, 3 at about 2 s and 6 at about 5 s, which is what kStripShortest and
    // kStripLastTick count on.
    _timer->setFireDate(NSDate::distantPast());
    if (_waveTimer) _waveTimer->invalidate();
    _waveTimer = NSTimer::scheduledTimerWithTimeInterval(kStripBarInterval, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->waveWorkingMethod();
    });
    _waveTimer->setFireDate(NSDate::distantPast());
    _statusLabel->setText(cloudText("device_push_record"));
}

void SACreatSoundVC::timeMethod() {
    _second += 1;
    if (_second >= kStripLastTick) {
        if (!_isStopRecord) stopRecord();
        if (_timer) _timer->invalidate();
        return;
    }
    _timeLabel->setText(NSString::stringWithFormat("00:0%d", _second));
}

void SACreatSoundVC::stopRecord() {
    // Both timers end first, so no tick counts on or draws a bar after the stop. The page is not
    // updated here: the stop leads through audioRecorderDidFinishRecording to recordingFinished,
    // which judges _second.
    if (_timer) _timer->invalidate();
    if (_waveTimer) _waveTimer->invalidate();
    _isStopRecord = true;
    if (_audioRecorder) _audioRecorder->stop();
}

void SACreatSoundVC::waveWorkingMethod() {
    if (!_audioRecorder) return;
    _audioRecorder->updateMeters();
    // The meter reads in decibels below full scale: 10^(dB / 20) turns 0 dB into 1 and -20 dB into
    // 0.1. With a short side of 375 full scale is 285 / 750 * 375 = 142.5 points high, and -20 dB
    // gives 14.25. Without updateMeters just before, the reading would be an old one.
    const double level = std::pow(10.0, _audioRecorder->averagePowerForChannel(0) / 20.0);
    _soundWaveView->setAllCount(_soundWaveView->allCount() + 1);
    _soundWaveView->setSoundHeight(float(level * 285 / 750 * stripShortSide()));
    redrawStrip();
    _soundWaveView->setContentOffset(CGPointMake(3 * CGFloat(_soundWaveView->allCount()), 0));
}

void SACreatSoundVC::audioRecorderDidFinishRecording(AVAudioRecorder& recorder, bool) {
    AlarmRecording::finishOnMainQueue(NSWeak(this), recorder);
}

void SACreatSoundVC::recordingFinished() {
    auto recorder = _audioRecorder;
    if (!recorder) return;
    auto url = recorder->url();
    recorder->setDelegate({});
    _audioRecorder.reset();
    _playButton->setAlpha(1);
    // A release 1.5 s into the hold has seen the ticks at about 0 and 1 s: _second is 2 and the
    // recording is thrown away. At 2.5 s it is 3 and the recording is kept. _isStopRecord stays
    // true in the kept branch, which turns the button from recording to playing.
    if (_second > kStripShortest) {
        _audioUrl = url;
        _playButton->setImage(UIImage::imageNamed("play_record_btn"), UIControlStateNormal);
        _playButton->setImage(UIImage::imageNamed("play_record_btn"), UIControlStateHighlighted);
        // Selected means playing. UIKit falls back to the normal image for a state without one, so
        // the pause icon is also set for selected and highlighted together; otherwise the play
        // icon would flash up under the finger.
        _playButton->setImage(UIImage::imageNamed("record_pause_icon"), UIControlStateSelected);
        _playButton->setImage(UIImage::imageNamed("record_pause_icon"), UIControlState(UIControlStateSelected | UIControlStateHighlighted));
        _resetRecordButton->setHidden(false);
        _saveButton->setHidden(false);
        _statusLabel->setText(cloudText("device_listen_audio"));
        _alertLabel->setText(cloudText("device_already_record"));
        // The strip returns to its start in mode 2, a finished recording at rest; newStrip sets 1
        // for recording and testListenMethod 3 for playing. The count goes back to 0 because
        // playback counts the bars again.
        _soundWaveView->setContentOffset(CGPointZero);
        _soundWaveView->setAllCount(0);
        _soundWaveView->setIsRecord(2);
        redrawStrip();
        return;
    }
    _isStopRecord = false;
    _timeLabel->setText(kStripIdleTime);
    discardRecording();
    STProgressHUD::saas_otherShowErrorWithStatus(cloudText("device_rocord_gtTwoSecond"));
    newStrip();
    _statusLabel->setText(cloudText("device_press_record"));
}

// ---- The strip ----

void SACreatSoundVC::newStrip() {
    CGRect frame = CGRectMake(0, 160, view()->bounds().size.width, 100);
    if (_soundWaveView) {
        frame = _soundWaveView->frame();
        _soundWaveView->removeFromSuperview();
    }
    _soundWaveView = SASoundWaveView::viewWithFrame(frame);
    _soundWaveView->setContentSize(CGSizeMake(10000, 100));
    _soundWaveView->setAllCount(0);
    _soundWaveView->setIsRecord(1);
    _soundWaveView->setAccessibilityIdentifier("creatSoundStrip");
    // Under the centre marker.
    if (_centerImageView) view()->insertSubviewBelow(_soundWaveView, _centerImageView);
    else view()->addSubview(_soundWaveView);
}

void SACreatSoundVC::redrawStrip() {
    _soundWaveView->setNeedsDisplay();
    _soundWaveView->layoutIfNeeded();
}

// ---- Listening ----

void SACreatSoundVC::testListenButton() {
    // Both tests are needed: between the stop and recordingFinished _isStopRecord is already true
    // while there is no URL yet.
    if (!_isStopRecord || !_audioUrl) return;
    _playButton->setSelected(!_playButton->isSelected());
    if (_playButton->isSelected()) {
        if (!_audioPlayer) {
            testListenMethod();
        } else {
            _audioPlayer->play();
            if (_scrollTimer) _scrollTimer->setFireDate(NSDate::distantPast());
        }
        return;
    }
    if (_audioPlayer) _audioPlayer->pause();
    // The timer is parked, not invalidated: an invalidated one cannot be started again, and
    // resuming wakes this same timer with a fire date in the past.
    if (_scrollTimer) _scrollTimer->setFireDate(NSDate::distantFuture());
}

void SACreatSoundVC::testListenMethod() {
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayback);
    _soundWaveView->setIsRecord(3);
    _audioPlayer = NSNew<AVAudioPlayer>();
    if (!_audioPlayer->initWithContentsOfURL(_audioUrl)) {
        _audioPlayer.reset();
        return;
    }
    _audioPlayer->setDelegate(std::weak_ptr<AVAudioPlayerDelegate>(self<SACreatSoundVC>()));
    if (!_audioPlayer->play()) return;
    auto weak = NSWeak(this);
    if (_scrollTimer) _scrollTimer->invalidate();
    _scrollTimer = NSTimer::scheduledTimerWithTimeInterval(kStripBarInterval, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->scrollViewAnimation();
    });
    _scrollTimer->setFireDate(NSDate::distantPast());
}

void SACreatSoundVC::scrollViewAnimation() {
    // _allCount is the scroll position in bars, kept apart from the strip's own count. Both start
    // from 0 and grow by one a tick, so they are reset together in stopPlayback.
    _allCount += 1;
    _soundWaveView->setContentOffset(CGPointMake(3 * CGFloat(_allCount), 0));
    redrawStrip();
    _soundWaveView->setAllCount(_soundWaveView->allCount() + 1);
}

void SACreatSoundVC::audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool) {
    if (_audioPlayer.get() != &player) return;
    stopPlayback();
    _soundWaveView->setIsRecord(2);
    redrawStrip();
}

void SACreatSoundVC::stopPlayback() {
    // Works without a timer or a player too, since resetRecordMethod calls it whether or not
    // anything was played. Emptying _audioPlayer sends the next tap through testListenMethod, so
    // it starts from the beginning instead of resuming.
    if (_scrollTimer) {
        _scrollTimer->setFireDate(NSDate::distantFuture());
        _scrollTimer->invalidate();
    }
    _soundWaveView->setContentOffset(CGPointZero);
    if (_audioPlayer) {
        _audioPlayer->setDelegate({});
        _audioPlayer->stop();
        _audioPlayer.reset();
    }
    _playButton->setSelected(false);
    _allCount = 0;
    _soundWaveView->setAllCount(0);
}

// ---- Recording again and naming ----

void SACreatSoundVC::resetRecordClick() { resetRecordMethod(); }

void SACreatSoundVC::resetRecordMethod() {
    _saveButton->setHidden(true);
    discardRecording();
    _timeLabel->setText(kStripIdleTime);
    _isStopRecord = false;
    _resetRecordButton->setHidden(true);
    _alertLabel->setText(cloudText("device_customAlarm_tips"));
    _statusLabel->setText(cloudText("device_press_record"));
    _playButton->setImage(UIImage::imageNamed("record_sound_btn"), UIControlStateNormal);
    _playButton->setImage(UIImage::imageNamed("record_sound_btn"), UIControlStateHighlighted);
    newStrip();
    _centerImageView->setImage(UIImage::imageNamed("record_play_center_icon"));
    // Comes after newStrip because it resets the offset and count of the current strip. It also
    // deselects the button, which would otherwise stay in its playing state.
    stopPlayback();
}

void SACreatSoundVC::saveButtonClick() {
    // The field reports its text through the first block below; without this, pressing sure on an
    // untouched field could reuse the name from an earlier dialog.
    _inputName.clear();
    ++_namingDialogCount;
    auto weak = NSWeak(this);
    _alert = SAAlertView::showWithTitleInputTitle(
        cloudText("device_alarm_name"), cloudText("device_set_reName_tips"), kSoundNameLength, {cloudText("device_set_reRcord"), cloudText("sure")},
        [weak](const std::string& input) {
            if (auto page = weak.lock()) page->_inputName = input;
        },
        [weak](NSInteger index) {
            if (auto page = weak.lock()) page->clickedButtonAtIndex(index, page->_inputName);
        });
    if (auto field = _alert.lock() ? _alert.lock()->inputTextField() : nullptr) field->setAccessibilityIdentifier("creatSoundName");
}

void SACreatSoundVC::clickedButtonAtIndex(NSInteger index, const std::string& name) {
    if (index == 0) {
        resetRecordMethod();
        return;
    }
    if (name.empty()) return;
    if (!Replace::matchAction(name) || name.find('/') != std::string::npos) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSString::stringWithFormat(cloudText("device_inputlimits"), "10"));
        return;
    }
    const std::string file = name + ".aac";
    // The whole file name is compared, so "bell" is looked up as "bell.aac". The parameter name
    // refers to _inputName, which saveButtonClick clears: it must not be read after that call.
    if (std::find(_recordListArray.begin(), _recordListArray.end(), file) != _recordListArray.end()) {
        STProgressHUD::saas_otherShowErrorWithStatus(cloudText("device_alarm_exists"));
        saveButtonClick();
        return;
    }
    moveToFolder(name);
}

void SACreatSoundVC::moveToFolder(const std::string& name) {
    const std::string target = folder();
    NSError error;
    const bool moved = !_tempPath.empty() && !target.empty() &&
                       NSFileManager::defaultManager()->moveItemAtPath(_tempPath, target + "/" + name + ".aac", &error);
    if (!moved) {
        // A sound of that name came after the list was read: it stays, and the name is taken.
        if (error.code == NSFileWriteFileExistsError) {
            // Remembered so that the next dialog refuses the name at once. This has to come before
            // saveButtonClick, which clears the text that name refers to.
            _recordListArray.push_back(name + ".aac");
            STProgressHUD::saas_otherShowErrorWithStatus(cloudText("device_alarm_exists"));
            saveButtonClick();
            return;
        }
        // The recording stays with the page, to be saved again.
        STProgressHUD::saas_otherShowErrorWithStatus(cloudText("devset_dev_Fail"));
        return;
    }
    // From here the file belongs to the folder. _saved has to be set and _tempPath emptied before
    // the pop, since viewWillDisappear discards what is unsaved. The list is told first, so it
    // already holds the sound when it shows again.
    _saved = true;
    _tempPath.clear();
    if (_reloadLocalDataCallBack) _reloadLocalDataCallBack();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SACreatSoundVC::releaseRecorder() {
    if (!_audioRecorder) return;
    // stop ends the file before it returns: a discard after it leaves nothing behind.
    _audioRecorder->setDelegate({});
    _audioRecorder->stop();
    _audioRecorder.reset();
}

void SACreatSoundVC::discardRecording() {
    AlarmRecording::discard(_tempPath);
    _tempPath.clear();
    _audioUrl.reset();
}
