/*
 * Records a short alarm sound while a button is held, lets the user hear or repeat it, and moves
 * it under a chosen name into the folder for its sample rate. A press starts a scratch file, a
 * recorder and a countdown; lifting the finger or running out of time stops the recorder, and once
 * it has finished the result goes either to the naming dialog or back to idle if it was too short.
 * _tempPath and _audioUrl describe the unsaved recording, and one display link at a time feeds the
 * waveform. _saved must be set before the page goes, since leaving or destroying it otherwise
 * discards the recording. _left keeps late gestures and feed changes from starting anything on a
 * page that is going away.
 */
#include "alarm/sounds/QZCSecondAlarmRecordViewController.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <thread>

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "common/categories/NSDate+Extension.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"

namespace {

std::string recorderText(const char* key) { return NSLocalizedString(key, ""); }
UIColor::Ptr recorderColor(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

constexpr const char* kRecorderIdleTime = "00:10";
// Ticks of the countdown: the first comes at once, the one after "00:00" ends the recording.
constexpr int32_t kRecorderCountdownStart = 11;
// Below this the countdown passed at least four ticks: about 3 s of sound.
constexpr int32_t kRecorderLongEnough = 8;
// A weight, not a count of characters: textLength gives ASCII 1 and everything else 2. Seven
// Chinese characters weigh 14 and pass, eight weigh 16 and are refused.
constexpr NSUInteger kRecorderMaxNameWeight = 14;
// The length limit handed to the naming dialog. It works beside the weight limit above: ten ASCII
// characters weigh only 10, but ten Chinese ones weigh 20 and still fail.
constexpr NSInteger kRecorderNameLength = 10;

// Pads by hand: 10 gives "00:10" and 9 gives "00:09". It expects 0 to 99; timeMethod returns
// before passing on -1.
std::string recorderCountdownText(int32_t second) {
    return NSString::stringWithFormat(second > 9 ? "00:%d" : "00:0%d", second);
}

}  // namespace

// ---- Loading and leaving ----

QZCSecondAlarmRecordViewController::~QZCSecondAlarmRecordViewController() {
    // The run loop holds the display link and the timer, so dropping the members alone would leave
    // both firing. Their blocks hold the page weakly and would then find nothing to do.
    if (_displaylink) _displaylink->invalidate();
    if (_timer) _timer->invalidate();
    if (_audioRecorder) _audioRecorder->setDelegate({});
    if (!_saved) discardRecording();
}

void QZCSecondAlarmRecordViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(recorderText("device_add_customAlarm"));
    view()->setBackgroundColor(recorderColor(242, 243, 245));
    buildViews();
    // Comes after buildViews because every feed draws into _secondWaveFormView.
    setFeed(Feed::Idle);
}

// Builds both sets of controls at once; testView and showIdle later swap them by hiding. The
// handlers capture the page weakly, because the page owns the buttons and a strong capture would
// form a cycle.
void QZCSecondAlarmRecordViewController::buildViews() {
    auto weak = NSWeak(this);
    _timeLabel = NSNew<UILabel>();
    _timeLabel->setFont(UIFont::boldSystemFontOfSize(40));
    _timeLabel->setTextColor(recorderColor(51, 51, 51));
    _timeLabel->setTextAlignment(NSTextAlignmentCenter);
    _timeLabel->setText(kRecorderIdleTime);
    _timeLabel->setAccessibilityIdentifier("alarmRecordTime");
    view()->addSubview(_timeLabel);

    // Three characters of the tips stand out: where they sit depends on the language.
    const std::string tips = recorderText("devset_alarm_sound_record_tips");
    const std::string language = NSUserDefaults::standardUserDefaults()->stringForKey("languages").value_or("");
    const NSUInteger accent = language == "zh-Hans" || language == "zh-Hant" ? 5 : 17;
    NSMutableAttributedString text(NSAttributedString(tips, {{NSFontAttributeName, UIFont::systemFontOfSize(13)},
                                          {NSForegroundColorAttributeName, recorderColor(153, 153, 153)}}));
    // A range past the end of the text is an error for addAttribute, so a short translation stays
    // in one plain style. With accent 17 the text needs at least 20 units.
    if (text.length() >= accent + 3) {
        text.addAttribute(NSForegroundColorAttributeName, recorderColor(80, 173, 252), NSMakeRange(accent, 3));
        text.addAttribute(NSFontAttributeName, UIFont::boldSystemFontOfSize(16), NSMakeRange(accent, 3));
    }
    _tipsLabel = NSNew<UILabel>();
    _tipsLabel->setNumberOfLines(0);
    _tipsLabel->setTextAlignment(NSTextAlignmentCenter);
    _tipsLabel->setAttributedText(text);
    view()->addSubview(_tipsLabel);

    _secondWaveFormView = QZCSecondWaveformView::viewWithFrame(CGRectMake(0, 0, 335, 150));
    _secondWaveFormView->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(_secondWaveFormView);

    _recordTip = NSNew<UILabel>();
    _recordTip->setFont(UIFont::systemFontOfSize(15));
    _recordTip->setTextColor(recorderColor(102, 102, 102));
    _recordTip->setTextAlignment(NSTextAlignmentCenter);
    _recordTip->setText(recorderText("hold_recording"));
    view()->addSubview(_recordTip);

    _recordButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _recordButton->setImage(UIImage::imageNamed("btn_alarmRecord_n"), UIControlStateNormal);
    _recordButton->setImage(UIImage::imageNamed("btn_alarmRecord_p"), UIControlStateSelected);
    _recordButton->setAccessibilityIdentifier("alarmRecordButton");
    auto press = NSNew<UILongPressGestureRecognizer>();
    press->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
        if (auto page = weak.lock()) page->longTapMethod(gesture);
    }, "longTapMethod:");
    _recordButton->addGestureRecognizer(press);
    view()->addSubview(_recordButton);

    _testListionButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _testListionButton->setImage(UIImage::imageNamed("btn_testListion_n"), UIControlStateNormal);
    _testListionButton->setImage(UIImage::imageNamed("btn_testListion_p"), UIControlStateHighlighted);
    _testListionButton->setTitle(recorderText("devset_alarm_sound_listen"), UIControlStateNormal);
    _testListionButton->setTitleColor(recorderColor(44, 158, 254), UIControlStateNormal);
    _testListionButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    _testListionButton->setBackgroundColor(UIColor::whiteColor());
    _testListionButton->layer()->setCornerRadius(22);
    _testListionButton->setClipsToBounds(true);
    _testListionButton->setAccessibilityIdentifier("alarmRecordListen");
    // Whether this button is hidden also serves as state: back and saveAudioButton read it to tell
    // if a finished recording is waiting for a decision.
    _testListionButton->setHidden(true);
    _testListionButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->testListionMethod();
    }, UIControlEventTouchUpInside, "testListionMethod:");
    view()->addSubview(_testListionButton);

    _againRecordButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _againRecordButton->setTitle(recorderText("devset_alarm_sound_re_record"), UIControlStateNormal);
    _againRecordButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _againRecordButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    _againRecordButton->layer()->setCornerRadius(22);
    _againRecordButton->setClipsToBounds(true);
    _againRecordButton->setAccessibilityIdentifier("alarmRecordAgain");
    _againRecordButton->setHidden(true);
    _againRecordButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->againButtonMethod();
    }, UIControlEventTouchUpInside, "againButtonMethod:");
    view()->addSubview(_againRecordButton);

    _rightButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _rightButton->setTitle(recorderText("save"), UIControlStateNormal);
    _rightButton->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    _rightButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    _rightButton->setFrame(CGRectMake(0, 0, 60, 44));
    _rightButton->setAccessibilityIdentifier("alarmRecordSave");
    _rightButton->setHidden(true);
    _rightButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->saveAudioButton();
    }, UIControlEventTouchUpInside, "saveAudioButton:");
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(_rightButton);
    navigationItem()->setRightBarButtonItem(item);
}

// Works from fixed margins at the top and bottom and gives the waveform what is left. The record
// button and the listen and again pair share the bottom strip, since only one set is visible at a
// time.
void QZCSecondAlarmRecordViewController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    // A layout pass before buildViews has run would find no views to place.
    if (!_timeLabel) return;
    const CGRect bounds = view()->bounds();
    const CGFloat width = bounds.size.width, height = bounds.size.height;
    _timeLabel->setFrame(CGRectMake(0, 40, width, 48));
    const CGSize tips = _tipsLabel->sizeThatFits(CGSizeMake(width - 40, 200));
    _tipsLabel->setFrame(CGRectMake(20, 100, width - 40, tips.height));
    const CGFloat buttonSide = 90;
    const CGFloat buttonTop = height - 60 - buttonSide;
    _recordButton->setFrame(CGRectMake((width - buttonSide) / 2, buttonTop, buttonSide, buttonSide));
    _recordTip->setFrame(CGRectMake(0, buttonTop - 40, width, 22));
    // The waveform fills the room between the tips and the record tip, at most 150 high, centred in it.
    const CGFloat roomTop = CGRectGetMaxY(_tipsLabel->frame()) + 10, roomBottom = _recordTip->frame().origin.y - 10;
    // On a 375 x 667 view with tips 32 high, the room runs from 142 to 467, so it is 325; the
    // waveform gets 150 and starts at 142 + 87.5 = 229.5. The lower bound of 0 keeps the height
    // from going negative when the tips and the controls meet.
    const CGFloat room = std::max<CGFloat>(0, roomBottom - roomTop), waveHeight = std::min<CGFloat>(150, room);
    _secondWaveFormView->setFrame(CGRectMake(20, roomTop + (room - waveHeight) / 2, width - 40, waveHeight));
    // Margins of 20 on both sides and a gap of 20 take 60. At width 375 each button is 157.5 wide
    // and the second starts at 197.5, ending at 355.
    const CGFloat rowWidth = (width - 60) / 2, rowTop = height - 60 - 44;
    _testListionButton->setFrame(CGRectMake(20, rowTop, rowWidth, 44));
    _againRecordButton->setFrame(CGRectMake(40 + rowWidth, rowTop, rowWidth, 44));
    // The gradients are drawn to the button's size, so they are made again on each layout, after
    // its frame is set.
    const CGRect again = _againRecordButton->bounds();
    _againRecordButton->setBackgroundImage(
        QZCCreatImage::creatImageFromColors({recorderColor(44, 158, 254), recorderColor(80, 173, 252)}, 1, again), UIControlStateNormal);
    _againRecordButton->setBackgroundImage(
        QZCCreatImage::creatImageFromColors({recorderColor(5, 140, 254), recorderColor(44, 158, 254)}, 1, again), UIControlStateHighlighted);
}

void QZCSecondAlarmRecordViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Set first, so that nothing called below or arriving later can start a new feed or recording.
    _left = true;
    _isStopRecord = true;
    if (_displaylink) _displaylink->invalidate();
    _displaylink.reset();
    if (_timer) _timer->invalidate();
    _timer.reset();
    // The recorder is stopped before discardRecording below gives up the file it writes to. The
    // display link is already gone, so releasePlayer doesn't ask for the idle feed again.
    releaseRecorder();
    releasePlayer();
    STProgressHUD::dismiss();
    // The page's question or naming dialog would stay over the next page, answering to a page that is gone.
    if (auto alert = _alert.lock()) alert->removeFromSuperview();
    // An unsaved recording is the user's voice: it does not outlive the page.
    if (!_saved) discardRecording();
}

// Leaves at once unless a finished recording is on show; then playback stops and the user is asked
// first. Cancel keeps the recording and the page as they are.
void QZCSecondAlarmRecordViewController::back() {
    if (_testListionButton->isHidden()) {
        SABaseViewController::back();
        return;
    }
    releasePlayer();
    auto weak = NSWeak(this);
    _alert = SAAlertView::showWithTitle(recorderText("sure_delete_recording"), "", {recorderText("cancel"), recorderText("sure")},
                                        [weak](NSInteger index) {
                                            auto page = weak.lock();
                                            if (!page || index != 1) return;
                                            page->discardRecording();
                                            // Calls the base method directly: the listen button is
                                            // still visible here, so this class's back would ask
                                            // the same question again.
                                            page->SABaseViewController::back();
                                        });
}

// ---- Recording ----

bool QZCSecondAlarmRecordViewController::checkMicrophoneAvailability() {
    // Decided, the answer comes at once on this thread. Undecided, the prompt's answer comes later on another
    // one and only counts for the next press: taking it here would depend on which thread ran first.
    struct Answer {
        // Two tests cover two cases: open turns away an answer that comes after the call has
        // returned, even on the same thread, and caller turns away one from another thread while
        // the call is still running.
        std::atomic<bool> open{true}, granted{false};
        std::thread::id caller = std::this_thread::get_id();
    };
    // Shared with the block, because an undecided prompt may answer long after this method's
    // locals are gone.
    auto answer = std::make_shared<Answer>();
    AVAudioSession::sharedInstance()->requestRecordPermission([answer](bool granted) {
        if (answer->open && std::this_thread::get_id() == answer->caller) answer->granted = granted;
    });
    answer->open = false;
    return answer->granted;
}

void QZCSecondAlarmRecordViewController::longTapMethod(UIGestureRecognizer& gesture) {
    // A finger still down while the page goes starts nothing anew.
    if (_left || !checkMicrophoneAvailability()) return;
    // Other states, such as a finger moving while held, pass through without effect. The
    // _isStopRecord test matters when the countdown has already ended the recording: lifting the
    // finger afterwards must not stop it a second time.
    if (gesture.state() == UIGestureRecognizerStateBegan) {
        starRecord();
    } else if (gesture.state() == UIGestureRecognizerStateEnded && !_isStopRecord) {
        stopRecord();
    }
}

// Returns the rate in Hz for the recorder and stores its mark in _alarmSoundSampleRate, which
// moveToFolder later uses to pick the folder. Both must come from the same call, or a sound could
// land among those of another rate. With no usable rate the pair is 16000 and 16.
int64_t QZCSecondAlarmRecordViewController::chooseRate() {
    const int64_t rate = SAAlarmSoundFiles::alarmSoundSampleRate(_deviceInfoDic, _deviceModel && _deviceModel->isBelongtoNVR);
    _alarmSoundSampleRate = rate > 0 ? SAAlarmSoundFiles::sampleRateMark(rate) : 16;
    return rate > 0 ? rate : 16000;
}

// Starts a recording from scratch: old file out, new scratch file and rate, new recorder, then the
// feed, the labels and the countdown. The labels and the feed change only once the recorder has
// started.
void QZCSecondAlarmRecordViewController::starRecord() {
    _isStopRecord = false;
    _timeLabel->setText(kRecorderIdleTime);
    // A recording not kept is replaced, never left behind.
    discardRecording();
    _tempPath = AlarmRecording::createScratchFile();
    _recordingRate = chooseRate();
    // Takes the delegate off an earlier recorder before stopping it, so its end is not reported to
    // this page as the end of the new recording.
    releaseRecorder();
    _audioRecorder = AlarmRecording::startRecorder(
        _tempPath, _recordingRate, std::weak_ptr<AVAudioRecorderDelegate>(self<QZCSecondAlarmRecordViewController>()));
    // Puts everything back to idle when recording can't start. _isStopRecord must be true again,
    // or lifting the finger would go on to stopRecord.
    if (!_audioRecorder) {
        discardRecording();
        _isStopRecord = true;
        _recordButton->setSelected(false);
        _recordTip->setText(recorderText("hold_recording"));
        return;
    }
    setFeed(Feed::Recording);
    _recordButton->setSelected(true);
    _recordTip->setText(recorderText("release_saving"));
    if (_timer) _timer->invalidate();
    auto weak = NSWeak(this);
    _timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->timeMethod();
    });
    // A date in the past makes the timer due at once, on the next pass of the run loop. By then
    // _second has been set below, and the first tick turns 11 into 10.
    _timer->setFireDate(NSDate::distantPast());
    _second = kRecorderCountdownStart;
}

void QZCSecondAlarmRecordViewController::timeMethod() {
    _second -= 1;
    // Reached on the twelfth tick, after 10 down to 0 have been shown. The value stays at -1,
    // which recordingFinished counts as long enough.
    if (_second == -1) {
        if (_timer) _timer->invalidate();
        if (!_isStopRecord) stopRecord();
        return;
    }
    _timeLabel->setText(recorderCountdownText(_second));
}

// Shared by the lifted finger and the countdown. Invalidating the timer freezes _second, which
// recordingFinished needs to judge the length, and _audioRecorder is kept because the URL is still
// to be read from it.
void QZCSecondAlarmRecordViewController::stopRecord() {
    if (_timer) _timer->invalidate();
    _isStopRecord = true;
    setFeed(Feed::Idle);
    _recordButton->setSelected(false);
    _recordTip->setText(recorderText("hold_recording"));
    if (_audioRecorder) _audioRecorder->stop();
}

void QZCSecondAlarmRecordViewController::audioRecorderDidFinishRecording(AVAudioRecorder& recorder, bool) {
    // Hands over a weak reference, so a page closed in the meantime is not kept alive by the
    // pending finish.
    AlarmRecording::finishOnMainQueue(NSWeak(this), recorder);
}

// Turns a stopped recorder into something that can be played and named, or throws it away if it
// was too short.
void QZCSecondAlarmRecordViewController::recordingFinished() {
    auto recorder = _audioRecorder;
    // Nothing to take over once releaseRecorder has run, or when the end of this recording was
    // already handled.
    if (!recorder) return;
    _audioUrl = recorder->url();
    recorder->setDelegate({});
    _audioRecorder.reset();
    // The lower _second is, the longer the recording. Four ticks take 11 to 7 and open the naming
    // dialog; three leave it at 8, which is refused.
    if (_second < kRecorderLongEnough) {
        showEditAlertView(AlarmRecording::defaultName(recorderText("self_define")));
        return;
    }
    showIdle();
    discardRecording();
    STProgressHUD::saas_otherShowErrorWithStatus(recorderText("record_min_time"));
}

// ---- The level feed ----

void QZCSecondAlarmRecordViewController::setFeed(Feed feed) {
    // The feed is compared only while a link exists, so the first call from viewDidLoad creates
    // one whatever _feed held before.
    if (_left || (_displaylink && _feed == feed)) return;
    _feed = feed;
    if (_displaylink) _displaylink->invalidate();
    auto weak = NSWeak(this);
    // Each link is bound to one feed for its lifetime, so a change of feed means a new link, with
    // the old one invalidated first to keep two from drawing at once.
    _displaylink = CADisplayLink::displayLinkWithTarget(nullptr, [weak, feed](CADisplayLink&) {
        auto page = weak.lock();
        if (!page) return;
        switch (feed) {
            case Feed::Recording: page->updateMetersMethod(); break;
            case Feed::Listening: page->testListionMeters(); break;
            case Feed::Idle: page->startUpDateMeters(); break;
        }
    });
    // The common modes keep the waveform moving while the run loop is tracking a touch, which is
    // the normal case during a held recording.
    _displaylink->addToRunLoop(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
}

void QZCSecondAlarmRecordViewController::updateMetersMethod() {
    if (!_audioRecorder) return;
    _audioRecorder->updateMeters();
    // Converts decibels to a linear level: 0 dB gives 1, -20 dB gives 0.1 and -40 dB gives 0.01.
    const float level = std::pow(10.0f, _audioRecorder->peakPowerForChannel(0) / 20.0f);
    _secondWaveFormView->setPhaseShift(-0.26);
    _secondWaveFormView->updateWithLevel(level);
}

// Keeps the wave nearly flat but moving while nothing is recorded or played.
void QZCSecondAlarmRecordViewController::startUpDateMeters() {
    _secondWaveFormView->setPhaseShift(-0.26);
    _secondWaveFormView->updateWithLevel(0.0001);
}

// Draws a constant level, not the player's: the wave shows that playback is running, not how loud
// it is.
void QZCSecondAlarmRecordViewController::testListionMeters() {
    _secondWaveFormView->setPhaseShift(-0.15);
    _secondWaveFormView->updateWithLevel(0.4);
}

// ---- Listening, recording again, saving ----

void QZCSecondAlarmRecordViewController::testListionMethod() {
    // Set by recordingFinished and cleared by discardRecording, so there is nothing to play
    // outside that span.
    if (!_audioUrl) return;
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayback);
    // A second tap starts the sound over: the old player is stopped first so the two don't
    // overlap. This also brings back the idle feed, which stays if playback fails to start.
    releasePlayer();
    _audioPlayer = NSNew<AVAudioPlayer>();
    if (!_audioPlayer->initWithContentsOfURL(_audioUrl)) {
        _audioPlayer.reset();
        return;
    }
    _audioPlayer->setDelegate(std::weak_ptr<AVAudioPlayerDelegate>(self<QZCSecondAlarmRecordViewController>()));
    if (_audioPlayer->play()) setFeed(Feed::Listening);
}

void QZCSecondAlarmRecordViewController::audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool) {
    // An end reported by a player that has since been replaced must not stop the current one.
    if (_audioPlayer.get() != &player) return;
    releasePlayer();
}

// Asks before throwing the recording away; after "sure" the page is idle and waits for a new
// press, without starting to record by itself.
void QZCSecondAlarmRecordViewController::againButtonMethod() {
    releasePlayer();
    auto weak = NSWeak(this);
    _alert = SAAlertView::showWithTitle(recorderText("devset_alarm_sound_sure_to_record"), "",
                                        {recorderText("cancel"), recorderText("sure")}, [weak](NSInteger index) {
                                            auto page = weak.lock();
                                            if (!page || index != 1) return;
                                            page->showIdle();
                                            page->discardRecording();
                                        });
}

void QZCSecondAlarmRecordViewController::saveAudioButton() {
    if (_testListionButton->isHidden()) return;
    releasePlayer();
    showEditAlertView(AlarmRecording::defaultName(recorderText("self_define")));
}

void QZCSecondAlarmRecordViewController::showEditAlertView(const std::string& text) {
    // Stored before the dialog opens, so a suggested name confirmed without typing is already in
    // place. Typing replaces it with the trimmed input.
    _recordName = text;
    ++_namingDialogCount;
    auto weak = NSWeak(this);
    auto alert = SAAlertView::showWithTitleInputText(
        recorderText("devset_alarm_sound_rename"), text, recorderText("device_set_reName_tips"), kRecorderNameLength,
        {recorderText("cancel"), recorderText("sure")},
        [weak](const std::string& input) {
            if (auto page = weak.lock()) page->_recordName = NSString::stringByTrimmingCharactersInSet(input, NSCharacterSet::whitespaceCharacterSet());
        },
        [weak](NSInteger index) {
            if (auto page = weak.lock()) page->clickedButtonAtIndex(index);
        });
    // A pre-filled name may be taken as it stands.
    if (alert && alert->sureButton() && !text.empty()) alert->sureButton()->setEnabled(true);
    if (auto field = alert ? alert->inputTextField() : nullptr) field->setAccessibilityIdentifier("alarmRecordName");
    // Held weakly and overwritten by each new dialog; viewWillDisappear uses it to take down the
    // one still open.
    _alert = alert;
}

// Checks the name step by step and moves the file only if all checks pass. A refusal keeps the
// recording: most reopen the dialog, while cancel and a failed matchAction return to the listen,
// again and save buttons.
void QZCSecondAlarmRecordViewController::clickedButtonAtIndex(NSInteger index) {
    if (index == 0) {
        testView();
        return;
    }
    // Spaces inside the name are dropped for the next two checks only; the later checks and the
    // file name use _recordName with them.
    std::string compact = _recordName;
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    if (compact.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(recorderText("empty_sure_to_tips"));
        showEditAlertView("");
        return;
    }
    if (!Replace::matchAction(compact)) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSString::stringWithFormat(recorderText("device_inputlimits"), "10"));
        testView();
        return;
    }
    if (textLength(_recordName) > kRecorderMaxNameWeight) {
        STProgressHUD::saas_otherShowErrorWithStatus(recorderText("name_max_length"));
        showEditAlertView(_recordName);
        return;
    }
    // The list holds file names with their extension, so "door" is compared as "door.aac". The
    // comparison is exact, including upper and lower case.
    if (std::find(_nameArray.begin(), _nameArray.end(), _recordName + ".aac") != _nameArray.end()) {
        STProgressHUD::saas_otherShowErrorWithStatus(recorderText("recordName_used"));
        showEditAlertView(_recordName);
        return;
    }
    if (judgeSpecialCharacter(_recordName)) {
        STProgressHUD::saas_otherShowErrorWithStatus(recorderText("name_max_length"));
        showEditAlertView(_recordName);
        return;
    }
    moveToFolder();
}

void QZCSecondAlarmRecordViewController::moveToFolder() {
    const std::string folder = SAAlarmSoundFiles::secondGenerationFolder(_alarmSoundSampleRate);
    // The move never replaces: a sound of that name that came after the page opened stays as it is, and
    // the name counts as taken.
    NSError error;
    // An empty path means no recording is at hand; error then keeps its initial state and the page
    // falls through to testView.
    if (_tempPath.empty() ||
        !NSFileManager::defaultManager()->moveItemAtPath(_tempPath, folder + "/" + _recordName + ".aac", &error)) {
        if (error.code == NSFileWriteFileExistsError) {
            // Remembers the clash, so trying the same name again is refused by
            // clickedButtonAtIndex before another move.
            _nameArray.push_back(_recordName + ".aac");
            STProgressHUD::saas_otherShowErrorWithStatus(recorderText("recordName_used"));
            showEditAlertView(_recordName);
            return;
        }
        // The recording stays, ready to be saved again.
        testView();
        return;
    }
    // Must be set before the pop below, because viewWillDisappear discards whatever is not saved.
    // The path is cleared as well, since the scratch file now lives under its new name.
    _saved = true;
    _tempPath.clear();
    // The delegate hears of the new sound before the pop, when the file is already in its folder.
    if (auto delegate = _delegate.lock()) delegate->comeBackReloadDelegateMethod();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- States ----

void QZCSecondAlarmRecordViewController::testView() {
    // Shows the state with a finished recording: listen, again and save replace the record button
    // and its tip. It touches neither the file nor _audioUrl.
    _testListionButton->setHidden(false);
    _againRecordButton->setHidden(false);
    _rightButton->setHidden(false);
    _recordTip->setHidden(true);
    _recordButton->setHidden(true);
    _timeLabel->setText(kRecorderIdleTime);
}

// The counterpart of testView. It changes only the controls, so callers that give up a recording
// also call discardRecording.
void QZCSecondAlarmRecordViewController::showIdle() {
    _testListionButton->setHidden(true);
    _againRecordButton->setHidden(true);
    _rightButton->setHidden(true);
    _recordTip->setHidden(false);
    _recordButton->setHidden(false);
    _recordButton->setSelected(false);
    _recordTip->setText(recorderText("hold_recording"));
    _timeLabel->setText(kRecorderIdleTime);
}

void QZCSecondAlarmRecordViewController::releasePlayer() {
    if (!_audioPlayer) return;
    // Cleared before the stop, so that nothing more is reported to the page about a player it has
    // given up.
    _audioPlayer->setDelegate({});
    _audioPlayer->stop();
    _audioPlayer.reset();
    // Without a link the page has not loaded or is leaving, and no feed should begin.
    if (_displaylink) setFeed(Feed::Idle);
}

void QZCSecondAlarmRecordViewController::releaseRecorder() {
    if (!_audioRecorder) return;
    _audioRecorder->setDelegate({});
    _audioRecorder->stop();
    _audioRecorder.reset();
}

// Forgets the unsaved recording, file and URL together, so the listen button can't play what is
// gone. It also runs when there is none, for example before the first recording, and then passes
// an empty path on.
void QZCSecondAlarmRecordViewController::discardRecording() {
    AlarmRecording::discard(_tempPath);
    _tempPath.clear();
    _audioUrl.reset();
}

// ---- Name checks ----

NSUInteger QZCSecondAlarmRecordViewController::textLength(const std::string& text) {
    NSUInteger length = 0;
    // Counts UTF-16 units, so a character outside the basic plane, such as most emoji, is two
    // units and weighs 4. "ab" weighs 2, and three such emoji weigh 12.
    for (char16_t unit : NSString::utf16(text)) length += unit >= 128 ? 2 : 1;
    return length;
}

bool QZCSecondAlarmRecordViewController::judgeSpecialCharacter(const std::string& text) {
    // The name becomes part of a path, where a slash would point into another folder. The marks
    // are strings, not single chars, because the full-width ones take several bytes in UTF-8; find
    // compares the whole sequence.
    static const char* const forbidden[] = {"/", "\\", "\"", "\u201D", ":", "\uFF1A", "|", "*", "?", "\uFF1F", "<", ">"};
    return std::any_of(std::begin(forbidden), std::end(forbidden),
                       [&](const char* mark) { return text.find(mark) != std::string::npos; });
}
