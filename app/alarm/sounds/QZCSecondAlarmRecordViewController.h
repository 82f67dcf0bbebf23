#pragma once
// Records a short alarm tone of a second-generation channel on the phone's microphone (held press, 3 to 11 s,
// over a moving waveform), plays it back, records again and names it; the named sound is moved into the
// channel's sound folder and the list page is told. Nothing is sent to the device from here.
//
// The recording is the user's voice: it is made in a private folder of the home (0700) under an unpredictable
// name, created exclusively, and deleted whenever the page goes without saving it. Main thread only; the
// recorder's end comes on a thread of its own and is carried to the main queue.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAudioRecorder.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSTimer.h"
#include "Foundation/PlistValue.h"
#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UILabel.h"
#include "alarm/sounds/QZCSecondWaveformView.h"
#include "alarm/sounds/SAAlarmRecording.h"
#include "common/alerts/SAAlertView.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

// The list page that pushed the recorder: told once a sound has been stored.
class BackReloadDelegate {
public:
    virtual ~BackReloadDelegate() = default;
    virtual void comeBackReloadDelegateMethod() {}
};

class QZCSecondAlarmRecordViewController : public SABaseViewController,
                                           public AVAudioRecorderDelegate,
                                           public AVAudioPlayerDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmRecordViewController>;

    ~QZCSecondAlarmRecordViewController() override;

    const std::weak_ptr<BackReloadDelegate>& delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<BackReloadDelegate> delegate) { _delegate = std::move(delegate); }
    // The file names already in the folder, each a name followed by ".aac".
    const std::vector<std::string>& nameArray() const { return _nameArray; }
    void setNameArray(std::vector<std::string> names) { _nameArray = std::move(names); }
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    // The channel's features behind an NVR, else the hardware information.
    const NSDictionary& deviceInfoDic() const { return _deviceInfoDic; }
    void setDeviceInfoDic(NSDictionary dic) { _deviceInfoDic = std::move(dic); }

    // 8 or 16: the folder the sound goes to; 16 until a recording starts.
    int32_t alarmSoundSampleRate() const { return _alarmSoundSampleRate; }
    // The rate the last recording was made at.
    int64_t recordingRate() const { return _recordingRate; }
    const std::string& recordName() const { return _recordName; }
    const std::string& tempPath() const { return _tempPath; }
    const std::shared_ptr<NSURL>& audioUrl() const { return _audioUrl; }
    int32_t second() const { return _second; }
    bool isStopRecord() const { return _isStopRecord; }
    const AVAudioRecorder::Ptr& audioRecorder() const { return _audioRecorder; }
    const AVAudioPlayer::Ptr& audioPlayer() const { return _audioPlayer; }
    const std::shared_ptr<NSTimer>& timer() const { return _timer; }
    const CADisplayLink::Ptr& displaylink() const { return _displaylink; }
    const QZCSecondWaveformView::Ptr& secondWaveFormView() const { return _secondWaveFormView; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UILabel::Ptr& tipsLabel() const { return _tipsLabel; }
    const UILabel::Ptr& recordTip() const { return _recordTip; }
    const UIButton::Ptr& recordButton() const { return _recordButton; }
    const UIButton::Ptr& testListionButton() const { return _testListionButton; }
    const UIButton::Ptr& againRecordButton() const { return _againRecordButton; }
    const UIButton::Ptr& rightButton() const { return _rightButton; }
    // The alert showing now (naming, record again, leaving), if any.
    SAAlertView::Ptr shownAlert() const { return _alert.lock(); }
    // Naming dialogs opened since the page came.
    int namingDialogCount() const { return _namingDialogCount; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;
    void back() override;

    void longTapMethod(UIGestureRecognizer& gesture);
    void testListionMethod();
    void againButtonMethod();
    void saveAudioButton();
    void showEditAlertView(const std::string& text);
    void clickedButtonAtIndex(NSInteger index);
    bool checkMicrophoneAvailability();
    void starRecord();
    void timeMethod();
    void testView();
    // Each UTF-16 unit of 128 or above counts 2, every other 1.
    static NSUInteger textLength(const std::string& text);
    // Whether the text holds a character no file name may carry.
    static bool judgeSpecialCharacter(const std::string& text);

    void updateMetersMethod();
    void startUpDateMeters();
    void testListionMeters();

    void audioRecorderDidFinishRecording(AVAudioRecorder& recorder, bool successfully) override;
    // The recorder's end on the main queue: the success flag is not looked at, the file is.
    void recordingFinished();
    void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) override;

private:
    enum class Feed { Idle, Recording, Listening };
    void buildViews();
    void setFeed(Feed feed);
    void stopRecord();
    void showIdle();
    void releasePlayer();
    void releaseRecorder();
    void discardRecording();
    int64_t chooseRate();
    void moveToFolder();

    std::weak_ptr<BackReloadDelegate> _delegate;
    std::vector<std::string> _nameArray;
    SADeviceBaseModel::Ptr _deviceModel;
    NSDictionary _deviceInfoDic;

    int32_t _alarmSoundSampleRate = 16;
    int64_t _recordingRate = 16000;
    std::string _recordName, _tempPath;
    AVAudioRecorder::Ptr _audioRecorder;
    AVAudioPlayer::Ptr _audioPlayer;
    std::shared_ptr<NSURL> _audioUrl;
    std::shared_ptr<NSTimer> _timer;
    int32_t _second = 0;
    bool _isStopRecord = true;
    bool _saved = false;
    bool _left = false;
    Feed _feed = Feed::Idle;
    CADisplayLink::Ptr _displaylink;
    QZCSecondWaveformView::Ptr _secondWaveFormView;
    UILabel::Ptr _timeLabel, _tipsLabel, _recordTip;
    UIButton::Ptr _recordButton, _testListionButton, _againRecordButton, _rightButton;
    std::weak_ptr<SAAlertView> _alert;
    int _namingDialogCount = 0;
};
