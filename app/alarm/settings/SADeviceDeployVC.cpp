/*
 * Shows how a channel is armed (motion, person, perimeter or nothing) and lets the user change it.
 * _type names the form; rebuild turns it into table sections and, for a form just chosen, also
 * writes its defaults. Edits go straight into dictionaries shared with the set model and leave
 * through send as commands. answered counts the replies, and once no write is pending either keep
 * takes a snapshot of the dictionaries and _type or restore returns to the last one.
 */
#include "alarm/settings/SADeviceDeployVC.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "alarm/regions/SADrawAreaGroupViewC.h"
#include "alarm/regions/SADrawRectangleViewC.h"
#include "alarm/schedules/SADeviceDeployTimeVC.h"
#include "alarm/settings/SACloudAlarmReply.h"
#include "alarm/settings/SADeviceDeployTypeCell.h"
#include "alarm/settings/SALightAlarmVC.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

// Indexes that switch rows pass to deviceSetClick; an index with no case there sends the perimeter
// settings.
constexpr NSInteger kDeployMotionSwitch = 6;
constexpr NSInteger kDeployTraceSwitch = 7;
constexpr NSInteger kDeployPersonSwitch = 8;
constexpr NSInteger kDeployPerimeterSwitch = 9;
constexpr NSInteger kDeployMotionSoundSwitch = 11;
constexpr NSInteger kDeployMotionLightSwitch = 13;
constexpr NSInteger kDeployMotionClientSwitch = 15;
// With a shorter table than this rebuild stops before it touches _sources, so the sections shown
// stay as they were.
constexpr size_t kDeployLeastSections = 11;

bool deployTruth(const NSDictionary& dict, const char* key) {
    auto found = dict.find(key);
    return found != dict.end() && found->second.boolValue();
}

// The schedule under the key as a dictionary of its own (an empty one when there is none), armed around the
// clock when asked.
void deploySchedule(NSDictionary& settings, const char* key, bool allTime) {
    // Works on a copy and puts it back whole, so other members survive: {"a": 1} armed around the
    // clock becomes {"a": 1, "bAllTime": true}. A value that is not a dictionary is replaced.
    auto found = settings.find(key);
    NSDictionary schedule = found != settings.end() && found->second.isDictionary() ? found->second.dictionaryValue() : NSDictionary();
    if (allTime) schedule["bAllTime"] = PlistValue(true);
    settings[key] = PlistValue(std::move(schedule));
}

std::string deployText(const std::string& key) { return NSLocalizedString(key, ""); }

}  // namespace

const SADeviceSetTable::PageMakers& SADeviceDeployVC::pageMakers() {
    static const SADeviceSetTable::PageMakers makers = {
        {"SALightAlarmVC", SADeviceSetTable::pageMaker<SALightAlarmVC>()},
        {"SADeviceDeployTimeVC", SADeviceSetTable::pageMaker<SADeviceDeployTimeVC>()},
        {"SADrawRectangleViewC", SADeviceSetTable::pageMaker<SADrawRectangleViewC>()},
        {"SADrawAreaGroupViewC", SADeviceSetTable::pageMaker<SADrawAreaGroupViewC>()},
    };
    return makers;
}

// These give references into the set model's dictionaries, so a write through them is seen by
// everyone who shares the pointers. Both need a set model with its dictionaries in place.
NSDictionary& SADeviceDeployVC::motion() const { return *setModel()->mdetectDict; }
NSDictionary& SADeviceDeployVC::perimeter() const { return *setModel()->perimeterDict; }

bool SADeviceDeployVC::holds(const char* list, const std::string& name) const {
    const PlistValue value = setModel() ? setModel()->fact(list) : PlistValue();
    if (!value.isArray()) return false;
    for (const auto& item : value.arrayValue())
        if (item.isString() && item.stringValue() == name) return true;
    return false;
}

// The channel may be stored as a number or as text; both "12" and 12 give 12, and a missing one
// gives 0.
PlistValue SADeviceDeployVC::channelNumber() const {
    const PlistValue channel = setModel() ? setModel()->fact("channelId") : PlistValue();
    if (channel.isNumber()) return PlistValue(channel.longLongValue());
    return PlistValue(static_cast<long long>(NSString::intValue(channel.isString() ? channel.stringValue() : "")));
}

NSDictionary SADeviceDeployVC::command(PlistValue param) const {
    NSDictionary parame{{"param", std::move(param)}};
    for (const char* member : {"deviceSn", "channelId"}) {
        const PlistValue value = setModel()->fact(member);
        if (!value.isNull()) parame[member] = value;
    }
    return parame;
}

void SADeviceDeployVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    // Must come before setupView, which reaches through the model without checking it.
    if (!setModel()) setSetModel(NSNew<SADeviceSetModel>());
    setupView();
}

// The snapshot is renewed only while no write awaits its answer; otherwise values the device has
// not yet accepted would become what restore goes back to.
void SADeviceDeployVC::viewWillAppear(bool animated) {
    SADeviceSetBaseVC::viewWillAppear(animated);
    // A page this one opened sends its own changes and leaves only what the device took.
    if (isViewLoaded() && _writesPending == 0) keep();
    reload();
}

void SADeviceDeployVC::setupView() {
    setTitle(deployText("device_intell_deploy"));
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    const bool motionArmed = deployTruth(motion(), "bEnable");
    // Person detection is motion detection with "bEnableSMD" set as well, so it is tested first.
    // Motion goes before the perimeter if both are armed, and with neither armed _type is left
    // alone.
    if (motionArmed && deployTruth(motion(), "bEnableSMD")) _type = personOn;
    else if (motionArmed) _type = motionOn;
    else if (deployTruth(perimeter(), "bEnable")) _type = perimeterOn;
    // Taken after _type is settled, which is part of the snapshot, and before the first command
    // goes out.
    keep();
    if (_type == personOn || _type == motionOn) getDeviceTraceStatusMdetectRequest();
    // False, because this form is already in force: opening the page must not send defaults.
    rebuild(false);
    _tableView = SADeviceSetTable::pageTable(0);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _tableView->registerClass<SADeviceSetDetailCell>("SADeviceSetDetailCell");
    _tableView->registerClass<SADeviceDeployTypeCell>("SADeviceDeployTypeCell");
    auto self = std::static_pointer_cast<SADeviceDeployVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
}

// The way in for a user's change; the caller sets _type first, since rebuild picks the form and
// its defaults by it.
void SADeviceDeployVC::setupData() { rebuild(true); }

// Ties fresh rows to the current dictionaries, copies the sections that _type calls for into
// _sources and then drops rows the device has no ability for. Rows are dropped from those copies,
// so _allData stays complete.
void SADeviceDeployVC::rebuild(bool enterForm) {
    _allData = SADeviceSetTable::readTable("Deployment");
    for (auto& section : _allData)
        for (auto& row : section) {
            row->dict = setModel()->dict;
            row->mdetectDict = setModel()->mdetectDict;
            row->perimeterDict = setModel()->perimeterDict;
            row->traceDict = _traceDict;
            row->soundDict = _soundDict;
        }
    // Trace commands read the model's pointer while answers are merged into _traceDict, so both
    // must name one dictionary. Set before the size check, so it holds for a short table too.
    setModel()->traceDict = _traceDict;
    if (_allData.size() < kDeployLeastSections) return;
    _sources.clear();
    // An index past the end gives an empty section: with exactly 11 sections, 0 to 10, the
    // perimeter form still opens and its section 11 is empty.
    const auto section = [&](size_t index) {
        return index < _allData.size() ? _allData[index] : std::vector<SADeviceSetModel::Ptr>();
    };
    const auto show = [&](std::initializer_list<size_t> indexes) {
        for (size_t index : indexes) _sources.push_back(section(index));
    };
    // The form for a switch turned off: section 0 and the first two rows of the given one, or
    // section 0 alone if that has fewer than three rows.
    const auto firstTwoOf = [&](size_t index) {
        show({0});
        if (section(index).size() >= 3) _sources.push_back({section(index)[0], section(index)[1]});
    };
    // Motion and person differ only in "bEnableSMD". The trace command leaves at once from here,
    // while the motion settings are only written; the caller sends them after setupData returns.
    const auto armMotion = [&](bool person) {
        motion()["bEnable"] = PlistValue(true);
        motion()["bEnableSMD"] = PlistValue(person);
        motion()["bUseGrids"] = PlistValue(false);
        deploySchedule(motion(), "task", false);
        setDefaultTrace(true);
    };
    // A chosen form and its "On" twin show the same sections, but only the chosen one writes
    // defaults, and only when enterForm is true. This lets restore show a form again without
    // sending anything.
    switch (_type) {
    case nothingArmed: show({0, 1}); break;
    case motionChosen:
        show({0, 2, 3, 8, 10});
        if (enterForm) armMotion(false);
        break;
    case motionOn: show({0, 2, 3, 8, 10}); break;
    case motionOff: firstTwoOf(2); break;
    case personChosen:
        show({0, 4, 5, 8, 10});
        if (enterForm) armMotion(true);
        break;
    case personOn: show({0, 4, 5, 8, 10}); break;
    case personOff: firstTwoOf(4); break;
    case perimeterChosen:
        show({0, 6, 7, 9, 11});
        if (enterForm) {
            // Here the schedule is armed around the clock and auto trace is switched off, where
            // the motion forms keep the schedule's hours and switch it on.
            perimeter()["bEnable"] = PlistValue(true);
            // The perimeter keeps its schedule under "pTask" (as the schedule page and the device read it).
            deploySchedule(perimeter(), "pTask", true);
            setDefaultTrace(false);
        }
        break;
    case perimeterOn: show({0, 6, 7, 9, 11}); break;
    case perimeterOff: show({0, 6}); break;
    default: break;
    }
    if (_type == nothingArmed) return;
    // Positions count in _sources, not in the table: for motion, {0, 2, 3, 8, 10}, position 1 is
    // table section 2, position 3 is section 8 and position 4 is section 10. The size checks spare
    // the shorter "Off" forms, which have no sections at 3 and 4.
    if (!holds("channelAbility", "ptzautotrace") && _sources.size() >= 2)
        safeRemoveData(deployText("device_deploy_trace"), _sources[1]);
    if (!holds("ability", "lightEffect") && _sources.size() >= 5)
        safeRemoveData(deployText("device_light_alarm"), _sources[4]);
    if (!holds("ability", "alarmsound") && _sources.size() >= 4)
        safeRemoveData(deployText("device_alarm_sound"), _sources[3]);
}

// Finds the row by its localised title, so the text passed in must be localised as well. Only the
// first match goes; with no match the rows stay as they are.
void SADeviceDeployVC::safeRemoveData(const std::string& text, std::vector<SADeviceSetModel::Ptr>& rows) {
    auto found = std::find_if(rows.begin(), rows.end(), [&](const SADeviceSetModel::Ptr& row) {
        return row && deployText(row->title) == text;
    });
    if (found != rows.end()) rows.erase(found);
}

void SADeviceDeployVC::setDefaultTrace(bool on) {
    // The request below reads through this pointer, so it must not be null.
    if (!setModel()->traceDict) setModel()->traceDict = std::make_shared<NSDictionary>();
    (*setModel()->traceDict)["autoEnable"] = PlistValue(on);
    setDeviceTraceStatusMdetectRequest();
}

std::vector<std::string> SADeviceDeployVC::choiceKeys() const {
    std::vector<std::string> keys;
    if (holds("channelAbility", "motiondetect")) keys.push_back("device_deploy_move");
    if (holds("channelAbility", "peopledetect")) keys.push_back("device_body_check");
    if (holds("channelAbility", "intelligent")) keys.push_back("device_round_set");
    // The entry that disarms is offered only beside a real choice: a channel with none of the
    // three abilities gets an empty list, one with "intelligent" alone gets two entries.
    if (!keys.empty()) keys.push_back("device_notSet_deploy");
    return keys;
}

void SADeviceDeployVC::showSelectAlert() {
    const std::vector<std::string> keys = choiceKeys();
    std::vector<std::string> titles;
    for (const auto& key : keys) titles.push_back(deployText(key));
    auto weak = NSWeak<SADeviceDeployVC>(this);
    // The handler keeps its own copy of the keys, in the order of the titles, so the index picks
    // the entry the user saw; an index outside the list changes nothing.
    SAActionSheetView::showWithButtonTitles(titles, [weak, keys](NSInteger index) {
        auto page = weak.lock();
        if (page && index >= 0 && size_t(index) < keys.size()) page->choose(keys[size_t(index)]);
    });
}

// The other kind is disarmed and sent first, then setupData writes the new form's defaults, and
// last the new kind is sent with them. Choosing motion thus sends perimeter off, trace on and
// motion on: three writes that answered settles together while they overlap.
void SADeviceDeployVC::choose(const std::string& key) {
    if (key == "device_deploy_move" || key == "device_body_check") {
        perimeter()["bEnable"] = PlistValue(false);
        setDevicePerimeterRequest();
        _type = key == "device_deploy_move" ? motionChosen : personChosen;
        setupData();
        setDeviceMdetectRequest();
    } else if (key == "device_round_set") {
        motion()["bEnableSMD"] = PlistValue(false);
        motion()["bEnable"] = PlistValue(false);
        setDeviceMdetectRequest();
        _type = perimeterChosen;
        setupData();
        setDevicePerimeterRequest();
    } else if (key == "device_notSet_deploy") {
        // This form has no defaults to write, so just two commands go out, motion off and
        // perimeter off.
        motion()["bEnableSMD"] = PlistValue(false);
        motion()["bEnable"] = PlistValue(false);
        setDeviceMdetectRequest();
        perimeter()["bEnable"] = PlistValue(false);
        _type = nothingArmed;
        setupData();
        setDevicePerimeterRequest();
    }
}

// The new state is read from the dictionaries, so a switch must have stored its value there before
// it calls this.
void SADeviceDeployVC::deviceSetClick(NSInteger index) {
    switch (index) {
    case kDeployMotionSwitch:
        _type = deployTruth(motion(), "bEnable") ? motionChosen : motionOff;
        setupData();
        // Sent after setupData, so that the command carries the defaults a chosen form has just
        // written.
        setDeviceMdetectRequest();
        break;
    case kDeployTraceSwitch: setDeviceTraceStatusMdetectRequest(); break;
    case kDeployPersonSwitch:
        _type = deployTruth(motion(), "bEnableSMD") ? personChosen : personOff;
        setupData();
        setDeviceMdetectRequest();
        break;
    case kDeployPerimeterSwitch:
        _type = deployTruth(perimeter(), "bEnable") ? perimeterChosen : perimeterOff;
        setupData();
        setDevicePerimeterRequest();
        break;
    case kDeployMotionSoundSwitch:
    case kDeployMotionLightSwitch:
    case kDeployMotionClientSwitch: setDeviceMdetectRequest(); break;
    default: setDevicePerimeterRequest(); break;
    }
}

void SADeviceDeployVC::sensitivityChosen(const std::string& key, double value) {
    // NaN and infinity cannot become an integer and are dropped; 45.8 is stored as 45. The key
    // also picks the dictionary: "sensitivity" belongs to motion, any other key to the perimeter.
    if (!std::isfinite(value)) return;
    const bool motionKey = key == "sensitivity";
    (motionKey ? motion() : perimeter())[key] = PlistValue(static_cast<long long>(std::trunc(value)));
    if (motionKey) setDeviceMdetectRequest();
    else setDevicePerimeterRequest();
    if (_tableView && _tableView->numberOfSections() > 2) _tableView->reloadSections({2}, UITableViewRowAnimationAutomatic);
}

void SADeviceDeployVC::setDeviceMdetectRequest() {
    send(Command::motionSet, SADeviceSendCmdRequest::deviceSetDeployWithParame,
         command(PlistValue::dictionary({{"channelid", channelNumber()}, {"md", PlistValue(motion())}})));
}

void SADeviceDeployVC::setDevicePerimeterRequest() {
    // Perimeter members lie beside "channelid" in the param, where motion's are nested under "md".
    // The copy keeps "channelid" out of the shared dictionary.
    NSDictionary param = perimeter();
    param["channelid"] = channelNumber();
    send(Command::perimeterSet, SADeviceSendCmdRequest::deviceSetPerimeterWithParame, command(PlistValue(std::move(param))));
}

void SADeviceDeployVC::getDeviceTraceStatusMdetectRequest() {
    send(Command::traceGet, SADeviceSendCmdRequest::deviceGetTraceStatusWithParame,
         command(PlistValue::dictionary({{"channelid", channelNumber()}})));
}

void SADeviceDeployVC::setDeviceTraceStatusMdetectRequest() {
    // "sens" is written into the shared trace dictionary and stays there, while "channelid" goes
    // only into the copy that is sent. Needs the model's traceDict, which rebuild and
    // setDefaultTrace see to.
    NSDictionary& trace = *setModel()->traceDict;
    trace["sens"] = PlistValue(100LL);
    NSDictionary param = trace;
    param["channelid"] = channelNumber();
    send(Command::traceSet, SADeviceSendCmdRequest::deviceSetTraceStatusWithParame, command(PlistValue(std::move(param))));
}

void SADeviceDeployVC::send(Command kind, Write write, NSDictionary parame) {
    // Both counts rise before the command leaves, so an answer that comes at once still finds
    // itself counted. _pending decides when the spinner goes, _writesPending when the snapshot is
    // renewed or restored; reading the trace status counts only for the first.
    ++_pending;
    if (kind != Command::traceGet) ++_writesPending;
    STProgressHUD::show();
    // The reply is handled even after the user left: a failed change must still be taken back in the
    // opener's dictionaries.
    auto self = std::static_pointer_cast<SADeviceDeployVC>(shared_from_this());
    write(
        parame, [self, kind](const auto&, const PlistValue& reply) { self->answered(kind, &reply); },
        [self, kind](const auto&, const NSError&) { self->answered(kind, nullptr); });
}

// Handles one answer of either kind; a null reply stands for a command that failed on the way. It
// then leaves an empty outcome, which counts as a failure without words or code.
void SADeviceDeployVC::answered(Command kind, const PlistValue* reply) {
    --_pending;
    const bool write = kind != Command::traceGet;
    if (write) --_writesPending;
    SACloudAlarmReply::Outcome outcome;
    // examine shows nothing, so several refusals in one change do not each raise a HUD.
    if (reply) outcome = SACloudAlarmReply::examine(*reply);
    if (outcome.model) {
        // The device's trace status goes into the snapshot as well, because it may arrive while
        // writes are pending; a later restore would otherwise wipe it.
        if (kind == Command::traceGet && outcome.model->data().isDictionary())
            for (const auto& [key, value] : outcome.model->data().dictionaryValue()) {
                (*_traceDict)[key] = value;
                _kept.trace[key] = value;
            }
        reload();
        if (kind == Command::motionSet || kind == Command::perimeterSet) reportRefresh("");
    } else {
        // A failed trace read takes nothing back, as it changed nothing.
        if (write) _writeFailed = true;
        // The first refusal's words win; later ones are dropped.
        if (reply && _refusal.empty()) _refusal = outcome.text;
        if (outcome.code == SACloudAlarmReply::offline) _offline = true;
    }
    // Overlapping writes are settled as one: with three out and the second refused, nothing is
    // taken back until the third answer brings the count to 0, and then restore runs for all.
    if (_writesPending == 0) {
        if (_writeFailed) restore();
        else keep();
        _writeFailed = false;
    }
    if (_pending > 0) return;
    // One spinner for every command of a change: it goes with the last answer, and a refusal's words then.
    STProgressHUD::dismiss();
    if (!_refusal.empty()) STProgressHUD::saas_otherShowErrorWithStatus(_refusal);
    if (_offline) reportRefresh("3");
    // Cleared only with the last answer, since restore also looks at _offline above.
    _refusal.clear();
    _offline = false;
}

void SADeviceDeployVC::keep() {
    // Copies the contents, not the pointers, so later edits leave the snapshot untouched.
    _kept = {motion(), perimeter(), *_traceDict, _type};
}

void SADeviceDeployVC::restore() {
    // Assigned into the existing dictionaries: the rows and the set model hold pointers to them
    // and would miss a replacement.
    motion() = _kept.motion;
    perimeter() = _kept.perimeter;
    *_traceDict = _kept.trace;
    // The form the device keeps, without writing a just-chosen form's defaults again.
    switch (_kept.type) {
    case motionChosen: _type = motionOn; break;
    case personChosen: _type = personOn; break;
    case perimeterChosen: _type = perimeterOn; break;
    default: _type = _kept.type; break;
    }
    rebuild(false);
    reload();
    // When the device is offline, answered reports "3" after the last answer, so the plain refresh
    // is left out here.
    if (!_offline) reportRefresh("");
}

void SADeviceDeployVC::reload() {
    // The trace status is requested in setupView before the table is made, so an early answer may
    // find none.
    if (_tableView) _tableView->reloadData();
}

NSInteger SADeviceDeployVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::rowCount(_sources, section);
}

UITableViewCell::Ptr SADeviceDeployVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = SADeviceSetTable::rowCell(tableView, _sources, indexPath);
    if (auto settings = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(cell))
        settings->setDelegate(std::static_pointer_cast<SADeviceDeployVC>(shared_from_this()));
    return cell;
}

CGFloat SADeviceDeployVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceDeployVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}

UIView::Ptr SADeviceDeployVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::sectionHeader(_sources, section, true);
}

void SADeviceDeployVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto row = SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row);
    if (!row) return;
    const std::string& key = row->contentKey;
    if (key == "deployType" || key == "moveChcek" || key == "bodyCheck" || key == "perimeterCheck") {
        showSelectAlert();
        return;
    }
    if (key == "sensitivity" || key == "nSen") {
        // The same key is handed on to sensitivityChosen, which picks the same dictionary by it.
        const NSDictionary& settings = key == "sensitivity" ? motion() : perimeter();
        auto found = settings.find(key);
        const int64_t stored = found == settings.end() ? 0 : found->second.longLongValue();
        auto weak = NSWeak<SADeviceDeployVC>(this);
        // The starting value is held within 1 to 100, so a missing one, read as 0, opens at 1. key
        // refers into the row, and the handler captures a copy that outlasts the row if rebuild
        // replaces it meanwhile.
        SAAlertManager::showDeviceSensitivitySetAlertWithTitle(
            deployText("device_setCheck_sensitivity"), std::clamp<int64_t>(stored, 1, 100), 100, 1,
            [weak, key](float value, NSInteger) {
                if (auto page = weak.lock()) page->sensitivityChosen(key, value);
            });
        return;
    }
    auto page = SADeviceSetTable::makePage(pageMakers(), row->vc);
    if (!page || !navigationController()) return;
    // Two kinds of row may lead to the light page, so it is told which one before it is shown: 1
    // for "m_lightAlarm", 2 for any other key.
    if (auto light = std::dynamic_pointer_cast<SALightAlarmVC>(page)) light->setType(key == "m_lightAlarm" ? 1 : 2);
    page->setSetModel(row);
    auto weak = NSWeak<SADeviceDeployVC>(this);
    // The opened page works on this row's shared dictionaries, so a reload is enough to show its
    // changes. The weak pointer keeps the block from holding this page alive.
    page->setRefreshVoidBlock([weak](const std::string&) {
        if (auto self = weak.lock()) self->reload();
    });
    navigationController()->pushViewController(page, true);
}
