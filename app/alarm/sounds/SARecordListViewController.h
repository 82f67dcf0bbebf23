#pragma once
// The alarm sound list of a cloud-protocol channel: three built-in sounds and up to ten of the account's
// recordings. A tap previews the sound and, once playing, uploads the whole file as the device's sound over
// the service's command channel; recordings are deleted and renamed by swiping. The row model's `dict` gives
// "deviceSn", "channelId" (text) and "deviceName".

#include <memory>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioPlayer.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "settings/general/SADeviceSetBaseVC.h"

class SARecordListViewController : public SADeviceSetBaseVC,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public AVAudioPlayerDelegate {
public:
    using Ptr = std::shared_ptr<SARecordListViewController>;
    static constexpr size_t kBuiltInCount = 3;
    // The add button works while the list holds at most this many entries (three built-ins, ten recordings).
    static constexpr size_t kMaxEntriesToAdd = 12;

    // The built-ins' file names, then the folder's recordings, oldest first.
    const std::vector<std::string>& recordListArray() const { return _recordListArray; }
    // The device's sound record as last read; "file_name" is the stem that is ticked.
    const NSDictionary& sourceDic() const { return _sourceDic; }
    const UITableView::Ptr& myTableView() const { return _myTableView; }
    const AVAudioPlayer::Ptr& audioPlayer() const { return _audioPlayer; }
    // The add button of the recordings' header, made with the header.
    const UIButton::Ptr& addButton() const { return _addButton; }

    bool is8kAudio() const;
    // The account's recordings folder at this device's rate.
    std::string getPathName() const;
    // An entry without ".aac".
    static std::string stemOf(const std::string& entry);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // Reloads the list from the folder (made when missing).
    void refreshLocalData();
    void getData();
    // Sends the record with the name and the sound file's Base64 text.
    void setAlarmSoundMethodFileName(const std::string& name, const std::string& base64);
    void addButtonClick();
    // The two swipe actions' work on a recordings row.
    void deleteRowAsked(NSInteger row);
    void renameRowAsked(NSInteger row);

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 2; }
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override { return indexPath.section == 1; }
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::vector<UITableViewRowAction::Ptr> editActionsForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    void willBeginEditingRowAtIndexPath(UITableView&, const NSIndexPath&) override;

    void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool successfully) override;

private:
    void setupView();
    std::string deviceSn() const;
    std::string channelId() const;
    int64_t channelNumber() const;
    std::string entryPath(const std::string& entry) const;
    // The upload file of a built-in stem at this device's rate.
    std::string builtInUploadPath(const std::string& stem) const;
    // Reads and encodes the file off the main thread, then sets the sound under the name; a file that cannot
    // be sent shows the failure and changes nothing.
    void uploadFile(const std::string& name, const std::string& path);
    void setDefaultSound();
    void showReplyText(int64_t code, const std::string& msg) const;
    bool listsStem(const std::string& stem) const;

    std::vector<std::string> _recordListArray;
    NSDictionary _sourceDic;
    UITableView::Ptr _myTableView;
    AVAudioPlayer::Ptr _audioPlayer;
    UIButton::Ptr _addButton;
    std::string _renameText;
};
