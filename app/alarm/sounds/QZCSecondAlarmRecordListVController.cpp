/*
 * Shows the sounds a device can play as its alarm: five built-in prompts first, then the recorded
 * files of the folder for the device's sample rate. Tapping a row plays the sound on the phone and
 * uploads the whole file to the device; the tick moves once the device has accepted it. The list,
 * the ticked row and the upload numbers are shared by the opening read, the uploads and deletion,
 * so replies find their row by entry name and not by position. The sample rate has to be known
 * before the list is built, since it decides both the entry names and the folder. A one-second
 * timer frees the spinner when an upload is not answered in time.
 */
#include "alarm/sounds/QZCSecondAlarmRecordListVController.h"

#include <algorithm>

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/second/SASecondReply.h"

namespace {

constexpr const char* kSoundListCellIdentifier = "QZCSecondAlarmRecordListCell";
// Compared with the rate suffix attached, so the device's answer has to read "Default-8K" or
// "Default-16K" to match.
constexpr const char* kDeviceDefaultSound = "Default";
// The transport waits longer than the page's guard, so a reply that comes late can still be shown.
constexpr NSTimeInterval kSoundUploadTimeout = 60;
constexpr CGFloat kSoundListFooterHeight = 40;

// nameKey and number together make the entry's name; subtitleKey is the explanation shown under
// it.
struct SoundListBuiltIn {
    const char* nameKey;
    const char* number;
    const char* subtitleKey;
};
// The order is the row order: cells take their explanation by row, and row 0 is the prompt the
// device is given when its own sound is deleted. A new prompt also needs kBuiltInCount raised and
// a name in deviceNames.
constexpr SoundListBuiltIn kSoundListBuiltIns[QZCSecondAlarmRecordListVController::kBuiltInCount] = {
    {"voice_police", "1", "default_alarm_sound"},
    {"voice_police", "2", "tick_alarm_sound"},
    {"alarm_tip", "1", "entered_monitoring_area"},
    {"alarm_tip", "2", "danger_area"},
    {"alarm_tip", "3", "welcome"},
};

// Only the mark 8 gives "-8K"; every other value, an unset one included, falls to "-16K".
std::string soundRateSuffix(int mark) { return mark == 8 ? "-8K" : "-16K"; }

// Takes components from 0 to 255; dividing by 255.0 keeps the fraction that an integer division
// would lose.
UIColor::Ptr soundListColour(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// Without a model the commands carry channel 0.
int64_t soundChannelOf(const SADeviceBaseModel::Ptr& model) {
    return model ? int64_t(model->remoteChannel()) : 0;
}

}  // namespace

// The names the device itself uses for the built-in prompts, without rate or extension. They fill
// the list until the rate is known, and readAnswered uses them to recognise a built-in name in the
// reply.
const std::array<const char*, QZCSecondAlarmRecordListVController::kBuiltInCount>&
QZCSecondAlarmRecordListVController::deviceNames() {
    static const std::array<const char*, kBuiltInCount> names = {"警戒音-1", "警戒音-2", "语音提示-1", "语音提示-2",
                                                                 "语音提示-3"};
    return names;
}

// Builds localized name, number, rate and extension in that order: the second prompt at mark 8 is
// its localized name followed by "-2-8K" and the extension. The stem of this entry is also the
// bundle resource that audioPathOf looks up, so a changed translation needs a sound file of the
// same name.
std::vector<std::string> QZCSecondAlarmRecordListVController::builtInEntries(int mark) {
    std::vector<std::string> entries;
    for (const SoundListBuiltIn& builtIn : kSoundListBuiltIns)
        entries.push_back(NSLocalizedString(builtIn.nameKey, "") + "-" + builtIn.number + soundRateSuffix(mark) +
                          SAAlarmSoundFiles::kSoundExtension);
    return entries;
}

QZCSecondAlarmRecordListVController::~QZCSecondAlarmRecordListVController() {
    // The run loop holds a scheduled repeating timer, so dropping the pointer alone would leave it
    // ticking.
    if (_timer) _timer->invalidate();
}

std::string QZCSecondAlarmRecordListVController::recordFolder() const {
    return SAAlarmSoundFiles::secondGenerationFolder(_alarmSoundSampleRate);
}

// Strips what the user need not see: rate and extension from a built-in prompt, the extension
// alone from a recording, whose own name may well end in "-16K". An entry that is nothing but the
// tail is returned whole, so stripping never leaves an empty title.
std::string QZCSecondAlarmRecordListVController::rowTitle(size_t row) const {
    if (row >= _recordListArray.size()) return {};
    const std::string& entry = _recordListArray[row];
    const std::string tail = row < kBuiltInCount ? soundRateSuffix(_alarmSoundSampleRate) + SAAlarmSoundFiles::kSoundExtension
                                                 : std::string(SAAlarmSoundFiles::kSoundExtension);
    if (entry.size() > tail.size() && entry.compare(entry.size() - tail.size(), tail.size(), tail) == 0)
        return entry.substr(0, entry.size() - tail.size());
    return entry;
}

// ---- Opening ----

void QZCSecondAlarmRecordListVController::viewDidLoad() {
    // The device model and the info dictionary have to be set before the view loads, as the rate,
    // the folder and the first read depend on them.
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("devset_dev_alarm_sound", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _selectIndex.reset();
    for (const SoundListBuiltIn& builtIn : kSoundListBuiltIns) _explainArray.push_back(NSLocalizedString(builtIn.subtitleKey, ""));
    // Until the mark is known the list holds the device's names at 16 kHz.
    for (const char* name : deviceNames()) _recordListArray.push_back(std::string(name) + "-16K.aac");
    buildViews();

    const bool behindRecorder = _deviceModel && _deviceModel->isBelongtoNVR;
    // Must come before the next three calls: the entry names, the folder that is listed and the
    // name matched in the device's reply all carry or follow this mark.
    _alarmSoundSampleRate =
        SAAlarmSoundFiles::sampleRateMark(SAAlarmSoundFiles::alarmSoundSampleRate(_deviceInfoDic, behindRecorder));
    _recordListArray = builtInEntries(_alarmSoundSampleRate);
    refreshManagerFileData();
    getAlarmRecord();
}

void QZCSecondAlarmRecordListVController::buildViews() {
    // Needs the page to be owned by a shared_ptr already, so this cannot run from a constructor.
    auto self = std::static_pointer_cast<QZCSecondAlarmRecordListVController>(shared_from_this());
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStylePlain);
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(UIColor::whiteColor());
    _tableView->setRowHeight(kRowHeight);
    // Zero turns height estimation off, so the table works with the fixed row height.
    _tableView->setEstimatedRowHeight(0);
    _tableView->setAccessibilityIdentifier("alarmSoundList");
    view()->addSubview(_tableView);

    _footLabel = NSNew<UILabel>();
    _footLabel->setFrame(CGRectMake(0, 0, view()->bounds().size.width, kSoundListFooterHeight));
    _footLabel->setText(NSLocalizedString("devset_alarm_sound_add_tips", ""));
    _footLabel->setFont(UIFont::systemFontOfSize(12));
    _footLabel->setTextColor(soundListColour(164, 164, 177));
    _footLabel->setTextAlignment(NSTextAlignmentCenter);
    _footLabel->setAccessibilityIdentifier("alarmSoundAddTips");
    // The hint takes part in the table's content and is hidden by tableviewRefresh as soon as one
    // recording is listed.
    _tableView->setTableFooterView(_footLabel);

    _addRecordButton = UIButton::buttonWithType(UIButtonTypeCustom);
    // The title sits on the round image.
    _addRecordButton->setBackgroundImage(UIImage::imageNamed("btn_addRecod_n"), UIControlStateNormal);
    _addRecordButton->setBackgroundImage(UIImage::imageNamed("btn_addRecod_p"), UIControlStateHighlighted);
    _addRecordButton->setTitle(NSLocalizedString("qrAdd", ""), UIControlStateNormal);
    _addRecordButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    _addRecordButton->setAccessibilityIdentifier("alarmSoundAdd");
    // The button is held by the page's view, so a strong capture here would form a cycle and the
    // page would never be freed.
    auto weak = NSWeak(this);
    _addRecordButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->addRecordButtonMethod();
    }, UIControlEventTouchUpInside, "addRecordButtonMethod");
    view()->addSubview(_addRecordButton);
}

void QZCSecondAlarmRecordListVController::viewDidLayoutSubviews() {
    const CGRect bounds = view()->bounds();
    if (_tableView) _tableView->setFrame(bounds);
    if (_addRecordButton) {
        // Sized from its image, floating over the list's bottom right.
        const auto image = _addRecordButton->backgroundImageForState(UIControlStateNormal);
        const CGSize size = image ? image->size() : CGSizeMake(60, 60);
        // Keeps 20 points from the right edge and 40 from the bottom: in a view of 375 by 600 a
        // 60-point button lands at x 295, y 500.
        _addRecordButton->setFrame(CGRectMake(bounds.size.width - size.width - 20,
                                              bounds.size.height - size.height - 40, size.width, size.height));
    }
}

// Also runs when the recorder page is pushed on top. Sound and guard end here, but an upload under
// way is not cancelled: its reply still reaches setAnswered while the page lives.
void QZCSecondAlarmRecordListVController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    STProgressHUD::dismiss();
    releasePlayer();
    removeTimer();
}

void QZCSecondAlarmRecordListVController::back() {
    STProgressHUD::dismiss();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- The folder ----

void QZCSecondAlarmRecordListVController::refreshManagerFileData() {
    const std::string folder = recordFolder();
    // When the folder cannot be provided, the list stays as it was and the table is not reloaded.
    if (SAAlarmSoundFiles::ensureFolder(folder)) {
        const auto sounds = SAAlarmSoundFiles::listSounds(folder);
        // Cuts back to the built-in prompts before appending, so that repeated refreshes do not
        // list the recordings twice.
        if (_recordListArray.size() > kBuiltInCount) _recordListArray.resize(kBuiltInCount);
        _recordListArray.insert(_recordListArray.end(), sounds.begin(), sounds.end());
        tableviewRefresh();
    }
    // Hidden from ten rows on, which is five built-in prompts and five recordings.
    if (_addRecordButton) _addRecordButton->setHidden(_recordListArray.size() > 9);
}

void QZCSecondAlarmRecordListVController::tableviewRefresh() {
    if (_footLabel) _footLabel->setHidden(_recordListArray.size() > kBuiltInCount);
    if (_tableView) _tableView->reloadData();
}

void QZCSecondAlarmRecordListVController::comeBackReloadDelegateMethod() { refreshManagerFileData(); }

void QZCSecondAlarmRecordListVController::addRecordButtonMethod() {
    auto recorder = NSNew<QZCSecondAlarmRecordViewController>();
    recorder->setDelegate(std::static_pointer_cast<QZCSecondAlarmRecordListVController>(shared_from_this()));
    recorder->setNameArray(_recordListArray);
    recorder->setDeviceModel(_deviceModel);
    recorder->setDeviceInfoDic(_deviceInfoDic);
    if (auto navigation = navigationController()) navigation->pushViewController(recorder, true);
}

// Matches the full entry, rate and extension included, and gives the first row that has it.
// Callers use it after the list may have changed, when a remembered row number could point at
// another sound.
std::optional<size_t> QZCSecondAlarmRecordListVController::rowOfEntry(const std::string& entry) const {
    const auto found = std::find(_recordListArray.begin(), _recordListArray.end(), entry);
    if (found == _recordListArray.end()) return std::nullopt;
    return size_t(found - _recordListArray.begin());
}

// ---- The device's sound ----

void QZCSecondAlarmRecordListVController::getAlarmRecord() {
    auto weak = NSWeak(this);
    const NSDictionary param{{"channelid", PlistValue(soundChannelOf(_deviceModel))}, {"bGetData", PlistValue(false)}};
    // The two callbacks stay distinguishable: a reply of any kind is passed by address, a
    // transport failure as null.
    SASecondReply::send(
        _deviceModel, "alarm_sound_get", param,
        [weak](const PlistValue& reply) {
            if (auto page = weak.lock()) page->readAnswered(&reply);
        },
        [weak] {
            if (auto page = weak.lock()) page->readAnswered(nullptr);
        });
}

// A reply settles the tick, and one that reports failure or an unknown sound clears it and shows
// the error text. Null leaves the tick as it was and shows no text.
void QZCSecondAlarmRecordListVController::readAnswered(const PlistValue* reply) {
    if (reply) {
        std::optional<size_t> row;
        if (SASecondReply::isSuccess(*reply)) {
            const PlistValue result(SASecondReply::result(*reply));
            const PlistValue& reported = result["file_name"];
            const std::string name = reported.isString() ? reported.stringValue() : std::string();
            const auto& names = deviceNames();
            // A built-in name comes without a rate and is given the current one: "警戒音-1" becomes
            // "警戒音-1-16K" plus the extension. Any other name is taken whole, as the stem this page
            // sent as file_name has its rate in it already.
            const bool builtIn = std::find(names.begin(), names.end(), name) != names.end();
            const std::string entry =
                name + (builtIn ? soundRateSuffix(_alarmSoundSampleRate) : std::string()) + SAAlarmSoundFiles::kSoundExtension;
            if (!name.empty()) row = rowOfEntry(entry);
            // The device's own default counts as the first prompt.
            if (!row && name == kDeviceDefaultSound + soundRateSuffix(_alarmSoundSampleRate)) row = 0;
        }
        _selectIndex = row;
    }
    tableviewRefresh();
    // A text replaces the spinner; an upload under way keeps its own.
    if (reply && !_selectIndex) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("get_failed", ""));
    else if (_pendingUpload == 0) STProgressHUD::dismiss();
}

// ---- Choosing ----

std::string QZCSecondAlarmRecordListVController::audioPathOf(size_t row) const {
    if (row >= _recordListArray.size()) return {};
    const std::string stem = SAAlarmSoundFiles::stem(_recordListArray[row]);
    if (stem.empty()) return {};
    if (row >= kBuiltInCount) return recordFolder() + "/" + _recordListArray[row];
    return NSBundle::mainBundle()->pathForResource(stem, "aac");
}

void QZCSecondAlarmRecordListVController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0) chooseRow(size_t(indexPath.row));
}

// Plays first and uploads second: a file that the player cannot open or start is not sent to the
// device. The tick does not move here; that waits for setAnswered.
void QZCSecondAlarmRecordListVController::chooseRow(size_t row) {
    if (row >= _recordListArray.size()) return;
    _selectIndexPath = row;
    // The 0 is only a placeholder, as send gives the upload its real number.
    Upload upload{0, _recordListArray[row], SAAlarmSoundFiles::stem(_recordListArray[row]), audioPathOf(row)};
    if (upload.path.empty() || upload.stem.empty()) return;
    STProgressHUD::show();
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayback);
    // Stops the sound of an earlier tap, so two sounds do not overlap.
    releasePlayer();
    auto player = NSNew<AVAudioPlayer>();
    if (!player->initWithContentsOfURL(NSURL::fileURLWithPath(upload.path))) return;  // the HUD times out
    player->setDelegate(std::static_pointer_cast<QZCSecondAlarmRecordListVController>(shared_from_this()));
    // The page has to hold the player, since playback ends when its last reference goes.
    _audioPlayer = player;
    if (!player->play()) return;
    // send does not start the guard itself; each caller does so just before it.
    setTimer();
    send(std::move(upload));
}

void QZCSecondAlarmRecordListVController::send(Upload upload) {
    // Numbers rise with each upload, which lets setAnswered tell a newer one from an older one. In
    // _pendingUpload the value 0 means that none is waited for.
    upload.id = _nextUpload++;
    _pendingUpload = upload.id;
    auto weak = NSWeak(this);
    // Model and channel are copied here on the main thread, so the background block never touches
    // the page. The model is held strongly, and the upload therefore goes out even if the page is
    // closed meanwhile.
    const auto model = _deviceModel;
    const int64_t channel = soundChannelOf(_deviceModel);
    // The whole file goes into the command: read and encoded away from the screen's thread.
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, model, channel, upload] {
        auto data = SAAlarmSoundFiles::base64ForUpload(upload.path);
        // An unreadable file counts as a failed upload, reported on the main queue because
        // setAnswered changes views.
        if (!data) {
            dispatch_async(dispatch_get_main_queue(), [weak, upload] {
                if (auto page = weak.lock()) page->setAnswered(upload, false);
            });
            return;
        }
        NSDictionary command{{"method", PlistValue("alarm_sound_set")},
                             {"param", PlistValue(NSDictionary{{"channelid", PlistValue(channel)},
                                                               {"file_name", PlistValue(upload.stem)},
                                                               {"file_type", PlistValue("aac")},
                                                               {"file_data", PlistValue(std::move(*data))}})}};
        // The command holds the whole encoded file, so it is moved into the block and not copied.
        dispatch_async(dispatch_get_main_queue(), [weak, model, upload, command = std::move(command)] {
            const auto answered = [weak, upload](bool success) {
                if (auto page = weak.lock()) page->setAnswered(upload, success);
            };
            if (!model) {
                answered(false);
                return;
            }
            NSDictionary envelope = SASecondVideoTRequest::envelopeWithModel(*model, command);
            envelope["satimeoutInterval"] = PlistValue(kSoundUploadTimeout);
            SASecondVideoTRequest::setSecondDataWithParame(
                envelope,
                [answered](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                    answered(SASecondReply::isSuccess(reply));
                },
                [answered](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { answered(false); },
                command);
        });
    });
}

void QZCSecondAlarmRecordListVController::setAnswered(const Upload& upload, bool success) {
    // A newer upload under way owns the HUD and the guard; an older success may still move the tick.
    const bool current = _pendingUpload == upload.id || _pendingUpload == 0;
    // An older success arriving late must not take the tick back: if upload 2 was applied first, a
    // success of upload 1 fails this test. If upload 1 succeeds while 2 is still under way, it
    // gets the tick until 2 is answered.
    if (success && upload.id > _appliedUpload) {
        _appliedUpload = upload.id;
        // Looked up afresh because rows may have shifted during the upload; if the entry has been
        // deleted since, no row is ticked.
        _selectIndex = rowOfEntry(upload.entry);
        tableviewRefresh();
    }
    // A superseded upload stops here, before it could end the guard or replace the spinner of the
    // newer one. After the guard has run out the pending number is 0, so a late answer passes and
    // its text is shown.
    if (!current) return;
    _pendingUpload = 0;
    removeTimer();
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(success ? "setSuccess" : "devset_dev_Fail", ""));
}

void QZCSecondAlarmRecordListVController::audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool) {
    // A finish call from a player that has since been replaced must not stop the one now playing.
    if (_audioPlayer.get() == &player) releasePlayer();
}

void QZCSecondAlarmRecordListVController::releasePlayer() {
    if (!_audioPlayer) return;
    _audioPlayer->stop();
    // Cleared before the pointer is dropped, so the old player has no way to call back into the
    // page.
    _audioPlayer->setDelegate({});
    _audioPlayer.reset();
}

// ---- The guard ----

void QZCSecondAlarmRecordListVController::setTimer() {
    // Ends an earlier guard first; otherwise two timers would count the same seconds down twice as
    // fast.
    removeTimer();
    _second = kGuardSeconds;
    auto weak = NSWeak(this);
    _timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->secondCountTimer();
    });
    // Firing at once makes the first count at second 0. With a guard of 3 the calls at 0, 1 and 2
    // seconds bring the count to 0, and the call at 3 seconds reports the failure.
    _timer->fire();
}

void QZCSecondAlarmRecordListVController::secondCountTimer() {
    // Tested before counting down, so the failure comes one call after the count has reached 0.
    if (_second == 0) {
        removeTimer();
        // The upload may still be answered; it no longer holds the HUD.
        _pendingUpload = 0;
        // The text takes the spinner's place.
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("devset_dev_Fail", ""));
    }
    --_second;
}

// Does nothing without a timer, so callers need not check whether a guard is running.
void QZCSecondAlarmRecordListVController::removeTimer() {
    if (!_timer) return;
    _timer->setFireDate(NSDate::distantFuture());
    _timer->invalidate();
    _timer.reset();
}

// ---- Deleting ----

bool QZCSecondAlarmRecordListVController::canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // The lower bound is tested first, so a negative row never reaches the cast to size_t, where
    // it would turn into a huge number.
    return indexPath.row >= NSInteger(kBuiltInCount) && size_t(indexPath.row) < _recordListArray.size();
}

UITableViewCellEditingStyle QZCSecondAlarmRecordListVController::editingStyleForRowAtIndexPath(UITableView&,
                                                                                               const NSIndexPath& indexPath) {
    return indexPath.row >= NSInteger(kBuiltInCount) ? UITableViewCellEditingStyleDelete : UITableViewCellEditingStyleNone;
}

std::string QZCSecondAlarmRecordListVController::titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&,
                                                                                                   const NSIndexPath&) {
    return NSLocalizedString("delete", "");
}

void QZCSecondAlarmRecordListVController::commitEditingStyle(UITableView&, UITableViewCellEditingStyle style,
                                                             const NSIndexPath& indexPath) {
    // The built-in prompts are refused here as well, whatever the editing style allowed.
    if (style != UITableViewCellEditingStyleDelete || indexPath.row < NSInteger(kBuiltInCount)) return;
    const size_t row = size_t(indexPath.row);
    // The question may outlive a refresh: the answer acts on the entry asked about, wherever it then is.
    const std::string entry = row < _recordListArray.size() ? _recordListArray[row] : std::string();
    auto weak = NSWeak(this);
    SAAlertView::showWithTitle(NSLocalizedString("devset_alarm_sound_sure_to_delete", ""), "",
                               {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
                               [weak, entry](NSInteger index) {
                                   auto page = weak.lock();
                                   // Index 1 is the second button, the confirming one; the page
                                   // may also have closed while the question was open.
                                   if (!page || index != 1) return;
                                   // Looked up again at the moment of the answer: a recording
                                   // asked about in row 7 that has moved to row 6 is deleted from
                                   // row 6, and one that is gone is left alone.
                                   if (auto now = page->rowOfEntry(entry); now && *now >= kBuiltInCount)
                                       page->deleteclickedButtonAtIndex(*now);
                               });
}

// The file goes first and then the row. If the file no longer exists, the list and the tick stay
// untouched.
void QZCSecondAlarmRecordListVController::deleteclickedButtonAtIndex(size_t row) {
    if (row < kBuiltInCount || row >= _recordListArray.size()) return;
    const std::string entry = _recordListArray[row];
    const std::string path = recordFolder() + "/" + entry;
    auto manager = NSFileManager::defaultManager();
    if (!manager->fileExistsAtPath(path)) return;
    // The player may have this very file open, so it is released before the file is removed.
    releasePlayer();
    manager->removeItemAtPath(path);

    // Never true while no row is ticked, since an empty optional equals no row number.
    if (_selectIndex == row) {
        // The device played the deleted sound: it goes back to the first prompt.
        STProgressHUD::show();
        _selectIndexPath = 0;
        // Row 0 is a built-in prompt and so never the row erased below. Unlike a tap, this uploads
        // the prompt without playing it.
        Upload upload{0, _recordListArray[0], SAAlarmSoundFiles::stem(_recordListArray[0]), audioPathOf(0)};
        _recordListArray.erase(_recordListArray.begin() + std::ptrdiff_t(row));
        // Until the device answers no row holds its sound.
        _selectIndex.reset();
        tableviewRefresh();
        if (_addRecordButton) _addRecordButton->setHidden(_recordListArray.size() > 9);
        setTimer();
        send(std::move(upload));
        return;
    }
    // Remembers the ticked sound by name because the rows behind the deleted one move up: with row
    // 8 ticked and row 6 deleted, the tick belongs on row 7.
    const std::optional<std::string> ticked =
        _selectIndex && *_selectIndex < _recordListArray.size() ? std::optional(_recordListArray[*_selectIndex]) : std::nullopt;
    _recordListArray.erase(_recordListArray.begin() + std::ptrdiff_t(row));
    // Set before the refresh, which reloads the table and would otherwise draw the tick on the
    // wrong row.
    if (ticked) _selectIndex = rowOfEntry(*ticked);
    refreshManagerFileData();
    // Repeated because the refresh lists the folder anew and may place the recordings in another
    // order.
    if (ticked) _selectIndex = rowOfEntry(*ticked);
}

// ---- Rows ----

UITableViewCell::Ptr QZCSecondAlarmRecordListVController::cellForRowAtIndexPath(UITableView& tableView,
                                                                               const NSIndexPath& indexPath) {
    // Cells are reused, so whatever can differ between rows, the tick and the line's frame
    // included, has to be set on every pass.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kSoundListCellIdentifier);
    if (!cell) cell = UITableViewCell::cellWithStyle(UITableViewCellStyleSubtitle, kSoundListCellIdentifier);
    const size_t row = size_t(std::max<NSInteger>(indexPath.row, 0));
    cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
    cell->textLabel()->setTextColor(soundListColour(57, 57, 67));
    cell->textLabel()->setText(rowTitle(row));
    cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(12));
    cell->detailTextLabel()->setTextColor(soundListColour(164, 164, 177));
    // Each built-in prompt has its own explanation; all recordings share one text.
    cell->detailTextLabel()->setText(row < kBuiltInCount && row < _explainArray.size()
                                         ? _explainArray[row]
                                         : NSLocalizedString("devset_alarm_sound_title", ""));
    if (_selectIndex == row) {
        auto tick = UIImageView::imageViewWithImage(UIImage::imageNamed("icon_timeZoneChose"));
        tick->setAccessibilityIdentifier("alarmSoundTick");
        cell->setAccessoryView(tick);
    } else {
        // Without this a reused cell would keep the tick of the row it showed before.
        cell->setAccessoryView(nullptr);
    }
    // The row's bottom line, inset on the left but on the last row.
    constexpr int kLineTag = 0x501;
    // Found by its tag, so a reused cell gets its line moved and not a second one added.
    UIView::Ptr line = cell->contentView()->viewWithTag(kLineTag);
    if (!line) {
        line = NSNew<UIView>();
        line->setTag(kLineTag);
        line->setBackgroundColor(soundListColour(237, 237, 238));
        cell->contentView()->addSubview(line);
    }
    const bool last = row + 1 == _recordListArray.size();
    const CGFloat inset = last ? 0 : 15;
    // In a table 375 points wide the line starts at 15 and is 360 long; on the last row it spans
    // the full 375.
    line->setFrame(CGRectMake(inset, kRowHeight - 1, tableView.bounds().size.width - inset, 1));
    return cell;
}
