/*
 * Lists the alarm sounds a channel can use, plays the one the user taps and sends it with its
 * bytes to the device. Two pieces of state carry the page: _recordListArray, with the
 * kBuiltInCount built-in entries first and the account's recordings after them, and _sourceDic,
 * the device's record, whose "file_name" decides the ticked row. A choice is read and encoded on a
 * background queue, then written to the device, and a refusal puts the old record back. Deleting
 * or renaming the sound in use sends a sound again.
 */
#include "alarm/sounds/SARecordListViewController.h"

#include <algorithm>

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSURL.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "alarm/sounds/SAAddSoundCell.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "alarm/sounds/SACreatSoundVC.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UITableView+SwipeDelete.h"
#include "common/hud/STProgressHUD.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"

namespace {

using RecordListTask = std::shared_ptr<NSURLSessionDataTask>;

constexpr int64_t kRecordListSuccess = 1000;
constexpr int64_t kRecordListOffline = 3004;
constexpr NSInteger kRecordListSureIndex = 1;
constexpr CGFloat kRecordListBandHeight = 48;
constexpr CGFloat kRecordListBandGap = 10;
constexpr CGFloat kRecordListAddSide = 44;

std::string recordListText(const char* key) { return NSLocalizedString(key, ""); }

CGFloat recordListRowHeight() {
    // Taking the shorter side keeps the height the same when the screen turns: a side of 375 gives
    // 375 * 96 / 750 = 48.
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) * 96 / 750;
}

std::string recordListTextOf(const PlistValue& value) {
    return value.isString() ? value.stringValue() : value.isNumber() ? value.description() : std::string();
}

// The reply as the service layer and the device command read it; nil when it carries no code.
std::shared_ptr<SABaseModel> recordListReply(const PlistValue& reply) {
    auto model = SASceneReply::envelope(reply);
    return model ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
}

UILabel::Ptr recordListBandLabel(const std::string& text, CGFloat width) {
    // The label leaves room for the add button whether or not its band has one. At width 375 it is
    // 375 - 32 - 44 = 299 wide and ends at 315, before the button at 323. The lower bound of 0
    // keeps a very narrow table from giving a negative width.
    auto label = UILabel::labelWithFrame(CGRectMake(16, 0, std::max<CGFloat>(0, width - 32 - kRecordListAddSide), kRecordListBandHeight));
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextColor(UIColor::blackColor());
    return label;
}

UIView::Ptr recordListBand(CGFloat y, CGFloat width) {
    auto band = UIView::viewWithFrame(CGRectMake(0, y, width, kRecordListBandHeight));
    band->setBackgroundColor(UIColor::whiteColor());
    return band;
}

}  // namespace

// ---- Facts ----

std::string SARecordListViewController::deviceSn() const {
    return setModel() ? recordListTextOf(setModel()->fact("deviceSn")) : std::string();
}

std::string SARecordListViewController::channelId() const {
    return setModel() ? recordListTextOf(setModel()->fact("channelId")) : std::string();
}

// The commands carry the channel twice: as text in "channelId" and as this number in "channelid"
// within "param".
int64_t SARecordListViewController::channelNumber() const { return PlistValue(channelId()).longLongValue(); }

bool SARecordListViewController::is8kAudio() const { return SAAlarmSoundFiles::is8kAudio(deviceSn(), channelId()); }

// Worked out anew on each call, so a change of the channel's stored audio rate or of the signed-in
// account is followed. Empty when the account id cannot name a folder, which refreshLocalData
// checks for.
std::string SARecordListViewController::getPathName() const { return SAAlarmSoundFiles::cloudFolder(is8kAudio()); }

std::string SARecordListViewController::stemOf(const std::string& entry) { return SAAlarmSoundFiles::stem(entry); }

std::string SARecordListViewController::entryPath(const std::string& entry) const { return getPathName() + "/" + entry; }

std::string SARecordListViewController::builtInUploadPath(const std::string& stem) const {
    // An 8 kHz channel gets the file named by the stem, any other the one with a "2" after it:
    // "bell" gives bell.aac or bell2.aac. The preview in didSelectRowAtIndexPath plays the plain
    // one in both cases.
    return NSBundle::mainBundle()->pathForResource(is8kAudio() ? stem : stem + "2", "aac");
}

bool SARecordListViewController::listsStem(const std::string& stem) const {
    return std::any_of(_recordListArray.begin(), _recordListArray.end(),
                       [&](const std::string& entry) { return stemOf(entry) == stem; });
}

// ---- Page ----

void SARecordListViewController::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    if (!setModel()) setSetModel(NSNew<SADeviceSetModel>());
    setTitle(recordListText("device_Alarm_set"));
    _sourceDic = NSDictionary{};
    setupView();
    // The table has to exist before the local list is loaded into it, and the list shows before
    // the device answers. Until getData succeeds _sourceDic stays empty and no row is ticked.
    refreshLocalData();
    getData();
}

void SARecordListViewController::setupView() {
    _myTableView = NSAlloc<UITableView>();
    _myTableView->initWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _myTableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _myTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _myTableView->registerClass<SAAddSoundCell>(SAAddSoundCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<SARecordListViewController>(shared_from_this());
    _myTableView->setDataSource(self);
    _myTableView->setDelegate(self);
    view()->addSubview(_myTableView);
}

void SARecordListViewController::viewWillDisappear(bool animated) {
    SADeviceSetBaseVC::viewWillDisappear(animated);
    if (_audioPlayer) {
        _audioPlayer->stop();
        _audioPlayer->setDelegate({});
        _audioPlayer.reset();
    }
}

void SARecordListViewController::audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool) {
    if (_audioPlayer.get() == &player) _audioPlayer.reset();
}

void SARecordListViewController::refreshLocalData() {
    std::vector<std::string> entries;
    // These texts are more than titles: stemOf turns them into the names of the bundled files to
    // play and upload, so a translation has to keep naming an existing sound file.
    for (size_t index = 1; index <= kBuiltInCount; ++index)
        entries.push_back(recordListText(("device_Alarm_sound" + std::to_string(index)).c_str()));
    const std::string folder = getPathName();
    // A folder just made holds nothing: the recordings listed stay as they are.
    if (!folder.empty() && SAAlarmSoundFiles::ensureFolder(folder)) {
        for (auto& entry : SAAlarmSoundFiles::listSounds(folder)) entries.push_back(std::move(entry));
    } else if (_recordListArray.size() > kBuiltInCount) {
        // The size test makes sure that begin() + kBuiltInCount lies inside the old list, which is
        // still empty on the first call.
        entries.insert(entries.end(), _recordListArray.begin() + NSInteger(kBuiltInCount), _recordListArray.end());
    }
    _recordListArray = std::move(entries);
    if (_myTableView) _myTableView->reloadData();
}

void SARecordListViewController::showReplyText(int64_t code, const std::string& msg) const {
    // Offline has a text of its own. For other codes the app's message comes first, and the
    // reply's msg fills in when the app has none.
    if (code == kRecordListOffline) {
        STProgressHUD::saas_showWithStatus(recordListText("device_offline"));
        return;
    }
    const std::string text = SAMessageTools::getCodeMessageWithCode(code);
    STProgressHUD::saas_showWithStatus(text.empty() ? msg : text);
}

// ---- Device ----

void SARecordListViewController::getData() {
    // Both handlers dismiss this before they look for the page; otherwise it would stay up when
    // the page has gone before the answer comes.
    STProgressHUD::show();
    auto weak = NSWeak<SARecordListViewController>(this);
    NSDictionary outer{{"deviceSn", PlistValue(deviceSn())},
                       {"channelId", PlistValue(channelId())},
                       {"param", NSDictionary{{"channelid", PlistValue(static_cast<long long>(channelNumber()))},
                                              {"bGetData", PlistValue(false)}}}};
    SADeviceSendCmdRequest::deviceGetAlarmSoundWithParame(
        outer,
        [weak](const RecordListTask&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = recordListReply(reply);
            if (!model) {
                STProgressHUD::saas_showWithStatus(SASceneReply::refusalText(reply));
                return;
            }
            if (model->code() != kRecordListSuccess) {
                page->showReplyText(model->code(), model->msg());
                return;
            }
            if (!model->data().isDictionary()) {
                STProgressHUD::saas_showWithStatus(recordListText("get_failed"));
                return;
            }
            page->_sourceDic = model->data().dictionaryValue();
            // A sound the phone does not list (another phone's or account's) stays on the device untouched and
            // unticked: only the user's choice writes.
            page->_myTableView->reloadData();
        },
        [](const RecordListTask&, const NSError&) { STProgressHUD::dismiss(); });
}

void SARecordListViewController::setAlarmSoundMethodFileName(const std::string& name, const std::string& base64) {
    // A full copy taken before the first change, so that both failure paths can put back what the
    // device had, its old name and type included.
    const NSDictionary kept = _sourceDic;
    _sourceDic["file_name"] = PlistValue(name);
    _sourceDic["file_data"] = PlistValue(base64);
    const auto type = _sourceDic.find("file_type");
    if (type == _sourceDic.end() || recordListTextOf(type->second).empty()) _sourceDic["file_type"] = PlistValue("aac");
    _sourceDic["channelid"] = PlistValue(static_cast<long long>(channelNumber()));
    // Built while "file_data" is still in the record, since this is what the device receives; the
    // erase has to come after it.
    NSDictionary outer{{"deviceSn", PlistValue(deviceSn())}, {"channelId", PlistValue(channelId())}, {"param", PlistValue(_sourceDic)}};
    // The sound's bytes go once; the record keeps what identifies the choice.
    _sourceDic.erase("file_data");
    if (_myTableView) _myTableView->reloadData();
    STProgressHUD::show();
    auto weak = NSWeak<SARecordListViewController>(this);
    SADeviceSendCmdRequest::deviceSetAlarmSoundWithParame(
        outer,
        [weak, kept](const RecordListTask&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = recordListReply(reply);
            if (model && model->code() == kRecordListSuccess) {
                STProgressHUD::saas_showWithStatus(recordListText("device_set_success"));
            } else {
                // The device took nothing, offline or not: the tick goes back to what it plays.
                page->_sourceDic = kept;
                if (model) page->showReplyText(model->code(), model->msg());
                else STProgressHUD::saas_showWithStatus(SASceneReply::refusalText(reply));
            }
            page->_myTableView->reloadData();
        },
        [weak, kept](const RecordListTask&, const NSError&) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            page->_sourceDic = kept;
            page->_myTableView->reloadData();
        });
}

void SARecordListViewController::uploadFile(const std::string& name, const std::string& path) {
    // name and path are copied into the block, as the caller's strings may be gone by the time it
    // runs. The result returns to the main queue because _sourceDic, the table and the progress
    // display are used there.
    auto weak = NSWeak<SARecordListViewController>(this);
    // A sound file may be large: it is read and encoded away from the main thread.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, name, path] {
        std::optional<std::string> base64 = SAAlarmSoundFiles::base64ForUpload(path);
        dispatch_async(dispatch_get_main_queue(), [weak, name, base64] {
            auto page = weak.lock();
            if (!page) return;
            // An unreadable or oversized file ends here, before _sourceDic is touched, so the tick
            // stays where it was. The limit is 256 * 1024 = 262144 bytes; Base64 makes 4
            // characters of each 3 bytes, so a file of that size becomes 349528 characters.
            if (!base64) {
                STProgressHUD::saas_showWithStatus(recordListText("devset_dev_Fail"));
                return;
            }
            page->setAlarmSoundMethodFileName(name, *base64);
        });
    });
}

void SARecordListViewController::setDefaultSound() {
    const std::string stem = recordListText("tvm_alarm_sound_one");
    uploadFile(stem, builtInUploadPath(stem));
}

// ---- Choices ----

void SARecordListViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Rows count from 0 in each section while the list is one array, so row 2 of the recordings is
    // entry kBuiltInCount + 2.
    const size_t index = size_t(indexPath.row) + (indexPath.section == 1 ? kBuiltInCount : 0);
    // The upper bound alone is not enough: row -1 in section 1 would wrap round to entry
    // kBuiltInCount - 1, which is a built-in sound.
    if (indexPath.row < 0 || index >= _recordListArray.size()) return;
    const std::string entry = _recordListArray[index];
    const std::string stem = stemOf(entry);
    std::string previewPath, uploadPath;
    if (indexPath.section == 1) {
        previewPath = uploadPath = entryPath(entry);
    } else {
        previewPath = NSBundle::mainBundle()->pathForResource(stem, "aac");
        uploadPath = builtInUploadPath(stem);
    }
    if (previewPath.empty()) return;
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayback);
    if (_audioPlayer) _audioPlayer->setDelegate({});
    _audioPlayer = NSAlloc<AVAudioPlayer>();
    if (!_audioPlayer->initWithContentsOfURL(NSURL::fileURLWithPath(previewPath))) {
        _audioPlayer.reset();
        return;
    }
    _audioPlayer->setDelegate(std::static_pointer_cast<SARecordListViewController>(shared_from_this()));
    // Playing doubles as a test of the file: a sound the phone cannot start is not sent to the
    // device.
    if (_audioPlayer->play()) uploadFile(stem, uploadPath);
}

void SARecordListViewController::addButtonClick() {
    // Counts the whole list, built-in entries included, and a list of exactly kMaxEntriesToAdd may
    // still grow by one. The header disables its button by the same test, but the button shows the
    // state from when its header was built, so the test is repeated here.
    if (_recordListArray.size() > kMaxEntriesToAdd) return;
    auto recorder = NSNew<SACreatSoundVC>();
    recorder->setSetModel(setModel());
    auto weak = NSWeak<SARecordListViewController>(this);
    recorder->setReloadLocalDataCallBack([weak] {
        if (auto page = weak.lock()) page->refreshLocalData();
    });
    // Lets the recorder refuse names already taken. A file that appears later is caught by the
    // move itself, which fails on an existing target.
    recorder->setRecordListArray(_recordListArray);
    if (auto navigation = navigationController()) navigation->pushViewController(recorder, true);
}

void SARecordListViewController::deleteRowAsked(NSInteger row) {
    auto weak = NSWeak<SARecordListViewController>(this);
    SAAlertView::showWithTitle(recordListText("device_delete_tips"), "", {recordListText("cancel"), recordListText("sure")},
                               [weak, row](NSInteger index) {
        auto page = weak.lock();
        if (!page || index != kRecordListSureIndex) return;
        // The entry is looked up when the answer comes, not when the question is asked, and
        // checked against the list as it is then, which may have become shorter.
        const size_t entryIndex = size_t(row) + kBuiltInCount;
        if (row < 0 || entryIndex >= page->_recordListArray.size()) return;
        const std::string entry = page->_recordListArray[entryIndex];
        const std::string path = page->entryPath(entry);
        auto files = NSFileManager::defaultManager();
        if (files->fileExistsAtPath(path)) files->removeItemAtPath(path);
        // When the deleted sound is the one the device uses, the default sound is uploaded in its
        // place, and the outcome of that upload is shown instead of the delete message.
        const auto current = page->_sourceDic.find("file_name");
        if (current != page->_sourceDic.end() && recordListTextOf(current->second) == stemOf(entry)) page->setDefaultSound();
        else STProgressHUD::saas_showWithStatus(recordListText("device_delete_success"));
        page->_recordListArray.erase(page->_recordListArray.begin() + NSInteger(entryIndex));
        page->_myTableView->reloadData();
    });
}

void SARecordListViewController::renameRowAsked(NSInteger row) {
    // The dialog hands over its text through the first block below; starting from empty keeps the
    // text of an earlier rename from being used when nothing is typed.
    _renameText.clear();
    auto weak = NSWeak<SARecordListViewController>(this);
    SAAlertView::showWithTitleInputTitle(
        recordListText("device_set_reName"), recordListText("device_set_reName_tips"), SAAlertView::defaultInputLength,
        {recordListText("cancel"), recordListText("sure")},
        [weak](const std::string& text) {
            if (auto page = weak.lock()) page->_renameText = text;
        },
        [weak, row](NSInteger index) {
            auto page = weak.lock();
            if (!page || index != kRecordListSureIndex) return;
            const std::string name = page->_renameText;
            const size_t entryIndex = size_t(row) + kBuiltInCount;
            if (name.empty() || name.find('/') != std::string::npos) return;
            if (row < 0 || entryIndex >= page->_recordListArray.size()) return;
            // A copy, not a reference: refreshLocalData replaces the list, and the old name is
            // still compared with the device's record after that.
            const std::string entry = page->_recordListArray[entryIndex];
            const std::string target = name + ".aac";
            // Another sound of that name is never replaced nor uploaded in its place.
            if (page->listsStem(name)) {
                // The entry's own stem is in the list too, so confirming an unchanged name arrives
                // here and ends quietly. A name held by another entry, built-in ones included,
                // gets the message.
                if (target != entry) STProgressHUD::saas_showWithStatus(recordListText("device_sound_name_used"));
                return;
            }
            const std::string folder = page->getPathName();
            const bool moved = NSFileManager::defaultManager()->moveItemAtPath(folder + "/" + entry, folder + "/" + target);
            // Runs whether or not the move worked, so the list shows what the folder really holds.
            page->refreshLocalData();
            if (!moved) {
                STProgressHUD::saas_showWithStatus(recordListText("devset_dev_Fail"));
                return;
            }
            // The device still knows the sound by its old name. Sending it again under the new one
            // keeps the tick on its row; a sound the device does not use needs no upload.
            const auto current = page->_sourceDic.find("file_name");
            if (current != page->_sourceDic.end() && recordListTextOf(current->second) == stemOf(entry))
                page->uploadFile(name, folder + "/" + target);
        });
}

// ---- Table ----

NSInteger SARecordListViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    // Taking the smaller number keeps the subtraction below from wrapping round while the list is
    // shorter than kBuiltInCount, as it is before the first refresh.
    const size_t builtIns = std::min(_recordListArray.size(), kBuiltInCount);
    return section == 0 ? NSInteger(builtIns) : NSInteger(_recordListArray.size() - builtIns);
}

UITableViewCell::Ptr SARecordListViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAAddSoundCell>(
        tableView.dequeueReusableCellWithIdentifier(SAAddSoundCell::kReuseIdentifier, indexPath));
    const size_t index = size_t(indexPath.row) + (indexPath.section == 1 ? kBuiltInCount : 0);
    if (!cell || indexPath.row < 0 || index >= _recordListArray.size()) return cell;
    const std::string& entry = _recordListArray[index];
    cell->setFileName(entry);
    cell->setIndexPath(indexPath);
    // The record holds the name without ".aac", so it is compared with the entry's stem. Without a
    // "file_name" no row is ticked.
    const auto current = _sourceDic.find("file_name");
    cell->setIsSelect(current != _sourceDic.end() && current->second.isString() &&
                      current->second.stringValue() == stemOf(entry));
    cell->setHiddenLine(indexPath.row == numberOfRowsInSection(tableView, indexPath.section) - 1);
    return cell;
}

CGFloat SARecordListViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return recordListRowHeight(); }

CGFloat SARecordListViewController::heightForHeaderInSection(UITableView&, NSInteger section) {
    // Each band has a gap above it: 2 * 48 + 2 * 10 = 116 for the two bands of the first section,
    // 48 + 10 = 58 for the other. viewForHeaderInSection places its bands by the same sums, the
    // second one at 2 * 10 + 48 = 68.
    return section == 0 ? 2 * kRecordListBandHeight + 2 * kRecordListBandGap : kRecordListBandHeight + kRecordListBandGap;
}

// A grouped table takes 0 as a request for its default footer height, so a tiny value is used to
// get almost none.
CGFloat SARecordListViewController::heightForFooterInSection(UITableView&, NSInteger) { return 0.01; }

UIView::Ptr SARecordListViewController::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    const CGFloat width = tableView.bounds().size.width;
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, heightForHeaderInSection(tableView, section)));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    if (section == 0) {
        auto name = recordListBand(kRecordListBandGap, width);
        name->addSubview(recordListBandLabel(setModel() ? recordListTextOf(setModel()->fact("deviceName")) : std::string(), width));
        header->addSubview(name);
        auto recommended = recordListBand(2 * kRecordListBandGap + kRecordListBandHeight, width);
        recommended->addSubview(recordListBandLabel(recordListText("device_recommand_alarm"), width));
        header->addSubview(recommended);
        return header;
    }
    auto custom = recordListBand(kRecordListBandGap, width);
    custom->addSubview(recordListBandLabel(recordListText("device_Alarm_sound_custom"), width));
    // Made anew with each header, so _addButton is the latest one and shows whether the list had
    // room at that moment; reloading the table is what brings it up to date.
    _addButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _addButton->setAccessibilityIdentifier("sound_add_button");
    _addButton->setFrame(CGRectMake(width - 8 - kRecordListAddSide, (kRecordListBandHeight - kRecordListAddSide) / 2, kRecordListAddSide, kRecordListAddSide));
    const bool canAdd = _recordListArray.size() <= kMaxEntriesToAdd;
    _addButton->setEnabled(canAdd);
    _addButton->setImage(UIImage::imageNamed(canAdd ? "sound_add_high_icon" : "sound_add_icon"), UIControlStateNormal);
    _addButton->setImage(UIImage::imageNamed("sound_add_icon"), UIControlStateHighlighted);
    auto weak = NSWeak<SARecordListViewController>(this);
    _addButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->addButtonClick();
    }, UIControlEventTouchUpInside, "addButtonClick:");
    custom->addSubview(_addButton);
    header->addSubview(custom);
    return header;
}

std::vector<UITableViewRowAction::Ptr> SARecordListViewController::editActionsForRowAtIndexPath(UITableView&,
                                                                                               const NSIndexPath& indexPath) {
    // Built-in entries get no actions. The rows passed on below therefore belong to section 1, and
    // deleteRowAsked and renameRowAsked add kBuiltInCount on that understanding.
    if (indexPath.section != 1) return {};
    auto weak = NSWeak<SARecordListViewController>(this);
    auto remove = UITableViewRowAction::rowActionWithStyle(
        UITableViewRowActionStyleNormal, recordListText("delete"), [weak](UITableViewRowAction&, const NSIndexPath& path) {
            if (auto page = weak.lock()) page->deleteRowAsked(path.row);
        });
    remove->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    auto rename = UITableViewRowAction::rowActionWithStyle(
        UITableViewRowActionStyleNormal, recordListText("device_set_reName"), [weak](UITableViewRowAction&, const NSIndexPath& path) {
            if (auto page = weak.lock()) page->renameRowAsked(path.row);
        });
    rename->setBackgroundColor(UIColor::colorWithRed(234 / 255.0, 234 / 255.0, 234 / 255.0, 1));
    return {remove, rename};
}

void SARecordListViewController::willBeginEditingRowAtIndexPath(UITableView&, const NSIndexPath&) {
    if (!_myTableView) return;
    // Uses the same height as heightForRowAtIndexPath, so the two have to change together.
    UITableViewSwipeDelete::adjustEditViewFrame(_myTableView, CGRectMake(0, 0, _myTableView->bounds().size.width, recordListRowHeight()));
}
