#pragma once
// The alarm sound of a second-generation channel: five built-in prompts and the phone's own recordings of the
// channel's rate (the folder every device of that rate shares). A tap previews the sound and, once playback has
// started, uploads the whole file as the device's alarm sound; a swipe deletes a recording; the add button opens
// the recorder. On opening the page asks the device which sound it plays and ticks that row.
//
// Main thread only. The upload's file is read and encoded on a global queue (files above
// SAAlarmSoundFiles::kMaxSoundFileBytes are refused there); its reply comes back on the main queue. A send is
// guarded for 20 s; a success arriving after that still moves the tick.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioPlayer.h"
#include "Foundation/NSTimer.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "alarm/sounds/QZCSecondAlarmRecordViewController.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCSecondAlarmRecordListVController : public SABaseViewController,
                                            public UITableViewDataSource,
                                            public UITableViewDelegate,
                                            public BackReloadDelegate,
                                            public AVAudioPlayerDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmRecordListVController>;
    static constexpr size_t kBuiltInCount = 5;
    static constexpr int32_t kGuardSeconds = 20;
    // The device's names of the built-in prompts, row by row.
    static const std::array<const char*, kBuiltInCount>& deviceNames();
    // The built-in entries of a mark ("警戒音-1-8K.aac" ...).
    static std::vector<std::string> builtInEntries(int mark);

    ~QZCSecondAlarmRecordListVController() override;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    // The device's abilities: the channel's features behind an NVR, else the hardware information.
    const NSDictionary& deviceInfoDic() const { return _deviceInfoDic; }
    void setDeviceInfoDic(NSDictionary dic) { _deviceInfoDic = std::move(dic); }

    // 8 or 16.
    int alarmSoundSampleRate() const { return _alarmSoundSampleRate; }
    const std::vector<std::string>& recordListArray() const { return _recordListArray; }
    const std::vector<std::string>& explainArray() const { return _explainArray; }
    // The row of the device's sound; none when it is unknown or not listed.
    std::optional<size_t> selectIndex() const { return _selectIndex; }
    // The row whose sound is being sent.
    std::optional<size_t> selectIndexPath() const { return _selectIndexPath; }
    // The folder of this page's recordings.
    std::string recordFolder() const;
    // What a row shows as its title.
    std::string rowTitle(size_t row) const;
    const AVAudioPlayer::Ptr& audioPlayer() const { return _audioPlayer; }
    const std::shared_ptr<NSTimer>& timer() const { return _timer; }
    int32_t second() const { return _second; }
    const UILabel::Ptr& footLabel() const { return _footLabel; }
    const UIButton::Ptr& addRecordButton() const { return _addRecordButton; }
    const UITableView::Ptr& tableView() const { return _tableView; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;
    void back() override;

    void refreshManagerFileData();
    void tableviewRefresh();
    void getAlarmRecord();
    void addRecordButtonMethod();
    // After "sure" on the delete question for the row.
    void deleteclickedButtonAtIndex(size_t row);
    void setTimer();
    void secondCountTimer();
    void removeTimer();

    void comeBackReloadDelegateMethod() override;
    void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(AVAudioPlayer&, const NSError&) override {}

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_recordListArray.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style, const NSIndexPath& indexPath) override;

    static constexpr CGFloat kRowHeight = 60;

private:
    struct Upload {
        uint64_t id = 0;
        std::string entry;  // the list entry sent, "x.aac"
        std::string stem;
        std::string path;
    };
    std::string audioPathOf(size_t row) const;
    void chooseRow(size_t row);
    void send(Upload upload);
    void setAnswered(const Upload& upload, bool success);
    void readAnswered(const PlistValue* reply);
    std::optional<size_t> rowOfEntry(const std::string& entry) const;
    void releasePlayer();
    void buildViews();

    SADeviceBaseModel::Ptr _deviceModel;
    NSDictionary _deviceInfoDic;

    int _alarmSoundSampleRate = 16;
    std::vector<std::string> _recordListArray;
    std::vector<std::string> _explainArray;
    std::optional<size_t> _selectIndex;
    std::optional<size_t> _selectIndexPath;
    AVAudioPlayer::Ptr _audioPlayer;
    std::shared_ptr<NSTimer> _timer;
    int32_t _second = 0;
    // The upload under way (0: none) and the newest one whose success has been shown.
    uint64_t _nextUpload = 1, _pendingUpload = 0, _appliedUpload = 0;
    UILabel::Ptr _footLabel;
    UIButton::Ptr _addRecordButton;
    UITableView::Ptr _tableView;
};
