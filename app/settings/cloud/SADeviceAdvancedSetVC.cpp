/*
 * Shows a device's advanced settings, reads their state from the device and writes changes back,
 * undoing on the page what the device refuses. setupData picks the rows by device kind and
 * abilities, and asyncRequest starts the reads under one dispatch group, so the table is reloaded
 * once when the last one ends. The dictionary of setModel() holds what the switches show, while
 * _confirmed holds the last values known to be the device's. A switch write sends the dictionary's
 * value, then either confirms it or restores the old one. The page must run on a model, which
 * viewDidLoad supplies if the opener gave none.
 */
#include "settings/cloud/SADeviceAdvancedSetVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/daynight/SADayANDNightViewController.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

// The code on which a read's value is accepted and a write counts as done.
constexpr int64_t kAdvancedSuccess = 1000;
// The code that makes the page report refresh "3" to its opener, besides telling the person that
// the device is offline.
constexpr int64_t kAdvancedOffline = 3004;
// One name for both registration and dequeue; the two have to agree for the table to find the cell
// class.
const char* const kAdvancedDetailCell = "SADeviceSetDetailCell";

std::string advancedLocalized(const char* key) { return NSLocalizedString(key, ""); }

// The reply's envelope, a relayed one in the service's terms; nil when the reply carries no code.
std::shared_ptr<SABaseModel> advancedEnvelope(const PlistValue& reply, bool relayed) {
    // A missing envelope passes through as null and is not translated, so callers test the model
    // before they read its code.
    auto model = SASceneReply::envelope(reply);
    return model && relayed ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
}

// Data that is not a dictionary gives null, so callers need no type test of their own. The result
// may refer into the model and should be used while the model is held.
const PlistValue& advancedMember(const SABaseModel& model, const char* key) {
    return model.data().isDictionary() ? model.data()[key] : PlistValue::null();
}

}  // namespace

// ---- Facts ----

NSDictionary& SADeviceAdvancedSetVC::dict() const { return *setModel()->dict; }

// Reads through setModel() without a null check, as dict() does; both are usable only once a model
// is set.
PlistValue SADeviceAdvancedSetVC::fact(const char* key) const { return setModel()->fact(key); }

// A missing deviceType, or one that is not a string, counts as no recorder, and the camera's rules
// then apply in setupData.
bool SADeviceAdvancedSetVC::isRecorder() const {
    const PlistValue type = fact("deviceType");
    return type.isString() && (type.stringValue() == "NVR" || type.stringValue() == "DVR");
}

bool SADeviceAdvancedSetVC::belongsToRecorder() const { return fact("isBelongtoNVR").boolValue(); }

bool SADeviceAdvancedSetVC::hasAbility(const char* name) const {
    // Kept in a local so that the array lives through the whole loop; calling arrayValue() on the
    // temporary could leave the loop with a dead reference.
    const PlistValue abilities = fact("ability");
    for (const auto& item : abilities.arrayValue())
        if (item.isString() && item.stringValue() == name) return true;
    return false;
}

// ---- Rows ----

void SADeviceAdvancedSetVC::safeRemoveData(const std::string& titleKey, std::vector<SADeviceSetModel::Ptr>& section) {
    // Rows are matched by their title key, and only the first match goes. The method returns right
    // after erase, which invalidates the iterator. A title that is not there is no error, so the
    // rules in setupData may overlap.
    for (auto it = section.begin(); it != section.end(); ++it)
        if (*it && (*it)->title == titleKey) {
            section.erase(it);
            return;
        }
}

void SADeviceAdvancedSetVC::setupData() {
    // Emptied first, so that a table with too few sections leaves an empty page rather than the
    // former rows.
    _sources.clear();
    // The values the opener brought count as the device's until a read says otherwise, which gives
    // restore something to go back to before the first answer.
    for (const char* key : {"audioEnable", "ledEnable", "mediaEnable"}) confirm(key);
    Sections sections = SADeviceSetTable::readTable(tableName());
    // The rules below index sections 0 to 2 directly, so a shorter table must stop here.
    if (sections.size() < 3) return;
    // The rows get the page's own dictionary, so a value stored through dict() shows in its row
    // after a reload, with no copying between the two.
    SADeviceSetTable::shareDict(sections, setModel()->dict);
    if (isRecorder()) {
        safeRemoveData("device_video_transform", sections[0]);
        safeRemoveData("device_audio_tips", sections[1]);
        safeRemoveData("device_led_tip", sections[1]);
        safeRemoveData("device_media_encrypt", sections[1]);
        safeRemoveData("device_device_reset", sections[2]);
        safeRemoveData("second_set_light_night_change", sections[0]);
    } else {
        // The audio switch is read for a camera but never offered here.
        safeRemoveData("device_audio_tips", sections[1]);
        // A recorder's channel keeps the camera's other rows but loses the status light and the
        // factory reset, whatever its abilities say.
        if (belongsToRecorder()) {
            safeRemoveData("device_led_tip", sections[1]);
            safeRemoveData("device_device_reset", sections[2]);
        }
        // These two rows depend on the device naming the ability; without an ability list both are
        // removed.
        if (!hasAbility("mediaencryption")) safeRemoveData("device_media_encrypt", sections[1]);
        if (!hasAbility("statuslight")) safeRemoveData("device_led_tip", sections[1]);
    }
    // Assigned only when the rules have run, so _sources never holds a half-filtered table.
    _sources = std::move(sections);
}

// Returns the first row with this key, or null if the rules removed it. The row is shared with
// _sources, so a change to it shows after a reload.
SADeviceSetModel::Ptr SADeviceAdvancedSetVC::rowForKey(const std::string& contentKey) const {
    for (const auto& section : _sources)
        for (const auto& row : section)
            if (row && row->contentKey == contentKey) return row;
    return nullptr;
}

// ---- The page ----

void SADeviceAdvancedSetVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    // Has to come before setupData(), which reaches through the model for the dictionary.
    if (!setModel()) setSetModel(NSNew<SADeviceSetModel>());
    setupData();
    setupView();
    // Comes last because the reads end in a table reload and store into the dictionary that
    // setupData has snapshotted and shared with the rows.
    asyncRequest();
}

void SADeviceAdvancedSetVC::setupView() {
    setTitle(advancedLocalized("device_high_set"));
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    view()->addSubview(tableView());
}

const UITableView::Ptr& SADeviceAdvancedSetVC::tableView() {
    // Built on first use and then reused, so setupView and the end of a load can both call this
    // without making a second table.
    if (_tableView) return _tableView;
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, screen.width, screen.height), UITableViewStylePlain);
    auto self = std::static_pointer_cast<SADeviceAdvancedSetVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _tableView->setSectionHeaderTopPadding(0);
    _tableView->registerClass<SADeviceSetDetailCell>(kAdvancedDetailCell);
    _tableView->setTableFooterView(_footView);
    return _tableView;
}

NSInteger SADeviceAdvancedSetVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::rowCount(_sources, section);
}

UITableViewCell::Ptr SADeviceAdvancedSetVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(
        tableView.dequeueReusableCellWithIdentifier(kAdvancedDetailCell, indexPath));
    // A cell of another class makes the cast fail; null is then returned before anything is set on
    // it.
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setModel(SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row));
    // The delegate is handed over on each configuration, since a reused cell may have served
    // another row before.
    cell->setDelegate(std::static_pointer_cast<SADeviceAdvancedSetVC>(shared_from_this()));
    return cell;
}

CGFloat SADeviceAdvancedSetVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceAdvancedSetVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}

UIView::Ptr SADeviceAdvancedSetVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    // The strip takes its height from the same function as heightForHeaderInSection, so the view
    // and the space reserved for it agree.
    return SADeviceSetTable::headerStrip(SADeviceSetTable::headerHeight(_sources, section), "", false);
}

void SADeviceAdvancedSetVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    didSelectRow(SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row));
}

void SADeviceAdvancedSetVC::didSelectRow(const SADeviceSetModel::Ptr& row) {
    // The row comes from a lookup by index, so null is turned away here and the branches below can
    // use it freely.
    if (!row) return;
    const std::string& key = row->contentKey;
    auto weak = NSWeak<SADeviceAdvancedSetVC>(this);
    // Reboot and factory reset are sent only from the alert's block. It holds the page weakly: if
    // the page has gone by then, nothing is sent.
    if (key == "reboot") {
        SAAlertManager::showDeviceTipsAlertWithText(advancedLocalized("device_reStart_tips"), [weak](const std::string&, NSInteger) {
            if (auto page = weak.lock()) page->deviceRebootRequest();
        });
    } else if (key == "resetFactory") {
        SAAlertManager::showDeviceTipsAlertWithText(advancedLocalized("device_reSet_tips"), [weak](const std::string&, NSInteger) {
            if (auto page = weak.lock()) page->deviceResetFactoryRequest();
        });
    } else if (key == "screen_overturn") {
        // Flipping an unread state would send both flags false and might undo the device's flip.
        if (!_turnModel) return STProgressHUD::saas_otherShowErrorWithStatus(advancedLocalized("devset_dev_Fail"));
        // Both flags are flipped on the page before the send, because setScreenOverturnRequest
        // reads them from the model. With both false the request carries true and true, and a
        // refusal sets them back to false.
        _turnModel->overTurn = !_turnModel->overTurn;
        _turnModel->rotation = !_turnModel->rotation;
        setScreenOverturnRequest();
    } else if (key == "dayNightChange") {
        auto page = NSNew<SADayANDNightViewController>();
        // The day and night page receives the tapped row, not this page's model, and both refresh
        // blocks, so what it reports goes straight to this page's opener.
        page->setSetModel(row);
        page->setRefreshVoidBlock(refreshVoidBlock());
        page->setRefreshRequestBlock(refreshRequestBlock());
        if (auto navigation = navigationController()) navigation->pushViewController(page, true);
    }
}

// ---- The start-up reads ----

void SADeviceAdvancedSetVC::asyncRequest() {
    _group = dispatch_group_create();
    // Reset with each load, so an offline answer of an earlier one is not reported again.
    _offlineSeen = false;
    // The end block needs this load's own group for its comparison, as _group may by then belong
    // to another load.
    auto group = _group;
    STProgressHUD::show();
    const PlistValue type = fact("deviceType");
    // Audio, status light and picture flip are read only for an "IPC" device; the encryption state
    // is asked for every type.
    if (type.isString() && type.stringValue() == "IPC") {
        // Each read enters the group before it returns. The notify block therefore has to be
        // registered after all of them, or it could find an empty group and run at once.
        getDeviceAudioRequest();
        getDeviceLedStatusRequest();
        getScreenOverturnRequest();
    }
    getDeviceEncryptRequest();
    auto weak = NSWeak<SADeviceAdvancedSetVC>(this);
    dispatch_group_notify(group, dispatch_get_main_queue(), [weak, group] {
        auto page = weak.lock();
        if (!page) return;
        // The network error is tested first, so it takes the place of the offline text, though the
        // opener is still told about an offline device below.
        const NSInteger status = SARequestManager::sharedManager()->status();
        // However many reads found the device offline, the person and the opener are told once.
        if (status == -1 || status == 0) STProgressHUD::saas_otherShowErrorWithStatus(advancedLocalized("network_error"));
        else if (page->_offlineSeen) STProgressHUD::saas_otherShowErrorWithStatus(advancedLocalized("device_not_online"));
        else STProgressHUD::dismiss();
        // The rows are redrawn once for all reads, including those that failed and left their old
        // values.
        page->tableView()->reloadData();
        // A load started since keeps its own group.
        if (page->_group == group) page->_group = nullptr;
        // The opener is told at the very end, when the page's own state is settled.
        if (page->_offlineSeen) page->reportRefresh("3");
    });
}

void SADeviceAdvancedSetVC::read(Operation operation, const NSDictionary& parame, Read accepted, bool relayed,
                                 bool ownSpinner) {
    // During a load a read joins its group; outside one _group is null and the read stands alone.
    // The blocks below capture the group as it is now, so each leave matches this enter even if
    // _group changes meanwhile.
    if (_group) dispatch_group_enter(_group);
    if (ownSpinner) STProgressHUD::show();
    auto weak = NSWeak<SADeviceAdvancedSetVC>(this);
    operation(
        parame,
        [weak, group = _group, accepted = std::move(accepted), relayed, ownSpinner](const Task&, const PlistValue& reply) {
            if (ownSpinner) STProgressHUD::dismiss();
            if (auto page = weak.lock()) {
                auto model = advancedEnvelope(reply, relayed);
                // The handler runs only for a success code and a living page; other codes leave
                // the shown and the confirmed values as they were.
                if (model && model->code() == kAdvancedSuccess) accepted(*page, *model);
                if (model && model->code() == kAdvancedOffline) {
                    page->_offlineSeen = true;
                    // A read outside a load has no end to wait for.
                    if (!group) {
                        STProgressHUD::saas_otherShowErrorWithStatus(advancedLocalized("device_not_online"));
                        page->reportRefresh("3");
                    }
                }
            }
            // Outside the page test on purpose: the count has to go down even when the page is
            // gone, or the group would never end.
            if (group) dispatch_group_leave(group);
        },
        [group = _group, ownSpinner](const Task&, const NSError&) {
            // A transport failure shows nothing itself and only gives back the spinner and the
            // group; the load's end block decides which text appears.
            if (ownSpinner) STProgressHUD::dismiss();
            if (group) dispatch_group_leave(group);
        });
}

// The reply's "enable" as the switch's value, when it tells one.
SADeviceAdvancedSetVC::Read SADeviceAdvancedSetVC::storeEnable(const char* key) {
    // Builds the handler that audio and encryption share. The block keeps the key's pointer, not a
    // copy, so the key must outlive the request, as a string literal does.
    return [key](SADeviceAdvancedSetVC& page, const SABaseModel& model) {
        const PlistValue& enable = advancedMember(model, "enable");
        if (enable.isNull()) return;
        // Stored first and confirmed after, since confirm copies what the dictionary holds at that
        // moment.
        page.dict()[key] = enable;
        page.confirm(key);
    };
}

void SADeviceAdvancedSetVC::getDeviceAudioRequest() {
    read(SAHomeModuleRequest::deviceGetAudioWithParame, {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}},
         storeEnable("audioEnable"));
}

void SADeviceAdvancedSetVC::getDeviceLedStatusRequest() {
    read(SADeviceSendCmdRequest::deviceGetLedStatusWithParame,
         {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}, {"param", NSDictionary{}}},
         [](SADeviceAdvancedSetVC& page, const SABaseModel& model) {
             // Only "mode" 2 is off; a device that tells no mode has its light on.
             page.dict()["ledEnable"] = PlistValue(advancedMember(model, "mode").integerValue() != 2 ? 1LL : 0LL);
             // The value is already translated from the device's mode to the switch's 1 or 0, so
             // restore works in the same terms as the row.
             page.confirm("ledEnable");
         },
         true);
}

void SADeviceAdvancedSetVC::getDeviceEncryptRequest() {
    // Asked with the serial number alone, without a channel, although the write in
    // setDeviceEncryptRequest also names the channel.
    read(SAHomeModuleRequest::getDeviceEncryptWithParame, {{"deviceSn", fact("deviceSn")}}, storeEnable("mediaEnable"));
}

void SADeviceAdvancedSetVC::getScreenOverturnRequest() {
    read(SAHomeModuleRequest::getScreenOverturnWithParame, {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}},
         [](SADeviceAdvancedSetVC& page, const SABaseModel& model) {
             // Data that is not a dictionary leaves _turnModel as it was; if it was never filled,
             // a tap on the flip row is refused rather than sent.
             if (model.data().isDictionary()) page._turnModel = mj_objectWithKeyValues<SADeviceOverTurnModel>(model.data());
         },
         false, true);
}

// ---- Writes ----

void SADeviceAdvancedSetVC::confirm(const std::string& key) {
    // Records the dictionary's present value as the device's. An absent key is kept as null, which
    // restore later reads as "was not there".
    auto found = dict().find(key);
    _confirmed[key] = found == dict().end() ? PlistValue() : found->second;
}

void SADeviceAdvancedSetVC::restore(const std::string& key) {
    // Puts back the last confirmed value. A key that was absent, or never confirmed, is erased
    // again instead of being left with a null entry.
    const PlistValue kept = _confirmed[key];
    if (kept.isNull()) dict().erase(key);
    else dict()[key] = kept;
    // The switch on screen still shows the refused value until its cell is loaded again. The
    // member is tested directly, because tableView() would create the table.
    if (_tableView) _tableView->reloadData();
}

void SADeviceAdvancedSetVC::showWriteError(const SABaseModel& model) {
    // The text is chosen in steps: the app's own message for the code, then the reply's message,
    // then a general one, so the person never gets an empty notice.
    std::string text = SAMessageTools::getCodeMessageWithCode(model.code());
    if (text.empty()) text = model.msg();
    if (text.empty()) text = advancedLocalized("network_error_again");
    STProgressHUD::saas_otherShowErrorWithStatus(text);
    // Only a write that found the device offline makes the opener refresh; other errors stay on
    // this page.
    if (model.code() == kAdvancedOffline) reportRefresh("3");
}

void SADeviceAdvancedSetVC::sendWrite(Operation operation, const NSDictionary& parame, const std::string& successKey,
                                      std::function<void(SADeviceAdvancedSetVC*)> done,
                                      std::function<void(SADeviceAdvancedSetVC&)> undo, bool relayed) {
    // Common path of all writes: spinner, request, then done on success or undo on failure. The
    // callers change the page's state beforehand, so undo has to bring back what was shown before
    // the tap.
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceAdvancedSetVC>(this);
    operation(
        parame,
        [weak, successKey, done, undo, relayed](const Task&, const PlistValue& reply) {
            // The spinner goes before any text is shown, as a dismiss afterwards would take the
            // text away with it.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            auto model = advancedEnvelope(reply, relayed);
            if (model && model->code() == kAdvancedSuccess) {
                STProgressHUD::saas_showWithStatus(NSLocalizedString(successKey, ""));
                // Receives null when the page has gone, so done must test its argument; what
                // concerns other pages can still happen then.
                if (done) done(page.get());
                return;
            }
            // With the page gone there is no shown state to undo and nobody on it to read the
            // error.
            if (!page) return;
            // Undone before the error is shown, since showWriteError may call the opener's refresh
            // block.
            if (undo) undo(*page);
            if (model) page->showWriteError(*model);
            else STProgressHUD::saas_otherShowErrorWithStatus(advancedLocalized("network_error_again"));
        },
        [weak, undo](const Task&, const NSError&) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            // A transport failure takes the change back without a text of its own.
            if (page && undo) undo(*page);
        });
}

// Maps a switch's index to its write; other numbers do nothing. Each write takes its value from
// the dictionary, so the new position must be stored there before this is called.
void SADeviceAdvancedSetVC::deviceSetClick(NSInteger index) {
    if (index == 1) setDeviceEncryptRequest();
    else if (index == 2) setDeviceAudioRequest();
    else if (index == 3) setDeviceLedStatusRequest();
}

void SADeviceAdvancedSetVC::setDeviceAudioRequest() {
    // Copied at the send, so that success confirms exactly what was sent even if the switch has
    // moved since. Switching from a confirmed 1 to 0 sends 0; if refused, restore brings the 1
    // back.
    const PlistValue wanted = fact("audioEnable");
    sendWrite(SAHomeModuleRequest::deviceSetAudioWithParame,
              {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}, {"enable", wanted}}, "device_set_success",
              [wanted](SADeviceAdvancedSetVC* page) {
                  if (page) page->_confirmed["audioEnable"] = wanted;
              },
              [](SADeviceAdvancedSetVC& page) { page.restore("audioEnable"); });
}

void SADeviceAdvancedSetVC::setDeviceLedStatusRequest() {
    const PlistValue wanted = fact("ledEnable");
    // The device is sent status 1 for on and 2 for off, in line with the read, where mode 2 is
    // off. The value that gets confirmed is the switch's own, not this status.
    sendWrite(SAHomeModuleRequest::deviceSetLedStatusWithParame,
              {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}, {"status", wanted.boolValue() ? 1LL : 2LL}},
              "device_set_success", [wanted](SADeviceAdvancedSetVC* page) {
                  if (page) page->_confirmed["ledEnable"] = wanted;
              },
              [](SADeviceAdvancedSetVC& page) { page.restore("ledEnable"); });
}

void SADeviceAdvancedSetVC::setDeviceEncryptRequest() {
    const PlistValue wanted = fact("mediaEnable");
    // The flag travels as the text "true" or "false", while the page goes on keeping it in the
    // form the switch uses.
    sendWrite(SAHomeModuleRequest::setDeviceEncryptWithParame,
              {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}, {"enable", wanted.boolValue() ? "true" : "false"}},
              "device_set_success",
              [wanted](SADeviceAdvancedSetVC* page) {
                  if (page) page->_confirmed["mediaEnable"] = wanted;
                  // The live page reconnects with the new encryption.
                  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC / 5)), dispatch_get_main_queue(), [] {
                      // Posted 0.2 seconds after the success, as NSEC_PER_SEC / 5 is 200,000,000
                      // nanoseconds. The block captures nothing of the page, so the notice goes
                      // out even if the page has been closed.
                      NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationResetConnectVideo);
                  });
              },
              [](SADeviceAdvancedSetVC& page) { page.restore("mediaEnable"); });
}

void SADeviceAdvancedSetVC::setScreenOverturnRequest() {
    if (!_turnModel) return;
    // Taken before the send, so undo works from the values that were sent and not from whatever
    // the model holds later: a refused true goes back to false.
    const bool overTurn = _turnModel->overTurn, rotation = _turnModel->rotation;
    sendWrite(SAHomeModuleRequest::setScreenOverturnWithParame,
              {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}, {"overTurn", overTurn}, {"rotation", rotation}},
              "device_trans_success", nullptr, [overTurn, rotation](SADeviceAdvancedSetVC& page) {
                  // Back to the state the device keeps, so the next tap flips it.
                  if (!page._turnModel) return;
                  // The model is set from the sent values rather than flipped again, so running
                  // this on an already restored model changes nothing.
                  page._turnModel->overTurn = !overTurn;
                  page._turnModel->rotation = !rotation;
              });
}

// The settings flow ends a second after the text, also when the page has gone meanwhile.
std::function<void(SADeviceAdvancedSetVC*)> SADeviceAdvancedSetVC::popToRootLater() {
    // Looked up when the write is built, while the page is still on the stack; a page that has
    // been popped could no longer find it. Held weakly so that the wait does not keep the stack
    // alive.
    std::weak_ptr<UINavigationController> navigation = navigationController();
    return [navigation](SADeviceAdvancedSetVC*) {
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [navigation] {
            // The block ignores the page it is given, which is why the flow also ends after a
            // success that outlives the page.
            if (auto stack = navigation.lock()) stack->popToRootViewControllerAnimated(true);
        });
    };
}

void SADeviceAdvancedSetVC::deviceRebootRequest() {
    // Decides three things at once: the flag sent as "1" or "0", whether a channelId goes along,
    // and whether the reply is read as a relayed one.
    const bool channel = belongsToRecorder();
    NSDictionary parame{{"deviceSn", fact("deviceSn")}, {"isBelongtoNVR", channel ? "1" : "0"}};
    if (channel) parame["channelId"] = fact("channelId");
    // A channel's reboot is relayed to its recorder: the recorder's own answer decides, not the relay's.
    sendWrite(SAHomeModuleRequest::deviceRebootWithParame, parame, "device_restart_success",
              popToRootLater(), nullptr, channel);
}

void SADeviceAdvancedSetVC::deviceResetFactoryRequest() {
    // Addresses the whole device by serial number. There is no undo, because the tap changed
    // nothing on the page; a refusal only shows its text, and success ends the settings flow as a
    // reboot does.
    sendWrite(SAHomeModuleRequest::deviceResetFactoryWithParame, {{"deviceSn", fact("deviceSn")}}, "device_reset_success",
              popToRootLater(), nullptr);
}
