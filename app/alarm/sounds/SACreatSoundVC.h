#pragma once
// Records a short alarm tone of a cloud-protocol channel on the phone's microphone (held press, 2 to 5 s, over
// a strip of bars), plays and pauses it, records again and names it; the named sound is moved into the
// account's sound folder and the list is told through reloadLocalDataCallBack.
//
// As on the second-generation recorder the scratch recording is private and never outlives the page unsaved.
// A move that fails keeps the page and the recording ("devset_dev_Fail"); it never replaces a sound.
// Main thread only; the recorder's end is carried to the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAudioRecorder.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "alarm/sounds/SASoundWaveView.h"
#include "common/alerts/SAAlertView.h"
#include "settings/general/SADeviceSetBaseVC.h"

class SACreatSoundVC : public SADeviceSetBaseVC, public AVAudioRecorderDelegate, public AVAudioPlayerDelegate {
public:
    using Ptr = std::shared_ptr<SACreatSoundVC>;

    ~SACreatSoundVC() override;

    const std::function<void()>& reloadLocalDataCallBack() const { return _reloadLocalDataCallBack; }
    void setReloadLocalDataCallBack(std::function<void()> block) { _reloadLocalDataCallBack = std::move(block); }
    // The file names the list shows, each a name followed by ".aac".
    const std::vector<std::string>& recordListArray() const { return _recordListArray; }
    void setRecordListArray(std::vector<std::string> names) { _recordListArray = std::move(names); }

    int64_t recordingRate() const { return _recordingRate; }
    const std::string& tempPath() const { return _tempPath; }
    const std::shared_ptr<NSURL>& audioUrl() const { return _audioUrl; }
    int32_t second() const { return _second; }
    int32_t allCount() const { return _allCount; }
    bool isStopRecord() const { return _isStopRecord; }
    const AVAudioRecorder::Ptr& audioRecorder() const { return _audioRecorder; }
    const AVAudioPlayer::Ptr& audioPlayer() const { return _audioPlayer; }
    const std::shared_ptr<NSTimer>& timer() const { return _timer; }
    const std::shared_ptr<NSTimer>& waveTimer() const { return _waveTimer; }
    const std::shared_ptr<NSTimer>& scrollTimer() const { return _scrollTimer; }
    const UILabel::Ptr& alertLabel() const { return _alertLabel; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UILabel::Ptr& statusLabel() const { return _statusLabel; }
    const SASoundWaveView::Ptr& soundWaveView() const { return _soundWaveView; }
    const UIImageView::Ptr& centerImageView() const { return _centerImageView; }
    const UIButton::Ptr& playButton() const { return _playButton; }
    const UIButton::Ptr& resetRecordButton() const { return _resetRecordButton; }
    const UIButton::Ptr& saveButton() const { return _saveButton; }
    // The alert showing now (naming, the way to the settings), if any.
    SAAlertView::Ptr shownAlert() const { return _alert.lock(); }
    int namingDialogCount() const { return _namingDialogCount; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;
    void back() override;

    // 1 may record, 2 refused (the settings can change it), 0 not asked yet: the prompt is up.
    NSInteger checkMicrophoneAvailability();
    void longTapMethod(UIGestureRecognizer& gesture);
    void starRecord();
    void timeMethod();
    void waveWorkingMethod();
    void testListenButton();
    void testListenMethod();
    void scrollViewAnimation();
    void resetRecordClick();
    void resetRecordMethod();
    void saveButtonClick();
    void clickedButtonAtIndex(NSInteger index, const std::string& name);

    void audioRecorderDidFinishRecording(AVAudioRecorder& recorder, bool successfully) override;
    // The recorder's end on the main queue.
    void recordingFinished();
    void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) override;

private:
    void buildViews();
    void stopRecord();
    void newStrip();
    void redrawStrip();
    void stopPlayback();
    void releaseRecorder();
    void discardRecording();
    void moveToFolder(const std::string& name);
    std::string folder() const;

    std::function<void()> _reloadLocalDataCallBack;
    std::vector<std::string> _recordListArray;

    int64_t _recordingRate = 16000;
    std::string _tempPath, _inputName;
    AVAudioRecorder::Ptr _audioRecorder;
    AVAudioPlayer::Ptr _audioPlayer;
    std::shared_ptr<NSURL> _audioUrl;
    std::shared_ptr<NSTimer> _timer, _waveTimer, _scrollTimer;
    int32_t _second = 0, _allCount = 0;
    bool _isStopRecord = false;
    bool _saved = false;
    UILabel::Ptr _alertLabel, _timeLabel, _statusLabel;
    SASoundWaveView::Ptr _soundWaveView;
    UIImageView::Ptr _centerImageView;
    UIButton::Ptr _playButton, _resetRecordButton, _saveButton;
    std::weak_ptr<SAAlertView> _alert;
    int _namingDialogCount = 0;
};
