/*
 * Fills a table from bundled rows that all point at one shared sound dictionary, so what a request
 * sends is also what the rows show. Loading builds the rows, then the table, then asks the device
 * for its settings; the answer is merged into that dictionary, copied to _kept and cached in the
 * user defaults. Each later change sends the whole dictionary, and its answer either moves _kept
 * forward or puts the dictionary back to it.
 */
#include "alarm/settings/SADeviceAlarmOutputSetVC.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "alarm/settings/SACloudAlarmReply.h"
#include "alarm/sounds/SARecordListViewController.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

constexpr NSInteger kOutputSoundSwitch = 10;

// A value that is not an array, null included, holds nothing, and items that are not strings are
// skipped.
bool outputHolds(const PlistValue& list, const std::string& name) {
    if (!list.isArray()) return false;
    for (const auto& item : list.arrayValue())
        if (item.isString() && item.stringValue() == name) return true;
    return false;
}

}  // namespace

// Serial "A1" and channel "0" give "A1_sound_0".
std::string SADeviceAlarmOutputSetVC::cacheKey(const std::string& serial, const std::string& channel) {
    return serial + "_sound_" + channel;
}

const SADeviceSetTable::PageMakers& SADeviceAlarmOutputSetVC::pageMakers() {
    static const SADeviceSetTable::PageMakers makers = {
        {"SARecordListViewController", SADeviceSetTable::pageMaker<SARecordListViewController>()},
    };
    return makers;
}

// Gives a fact as text however it is stored: the number 3 becomes "3", and a missing model or a
// value of another kind becomes an empty string.
std::string SADeviceAlarmOutputSetVC::fact(const char* key) const {
    if (!setModel()) return {};
    const PlistValue value = setModel()->fact(key);
    if (value.isString()) return value.stringValue();
    return value.isNumber() ? std::to_string(value.longLongValue()) : std::string();
}

void SADeviceAlarmOutputSetVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    setupData();
    setupView();
    getDeviceSoundRequest();
}

void SADeviceAlarmOutputSetVC::setupData() {
    _sources = SADeviceSetTable::readTable("AlarmSound");
    // Without a set model the rows still get a dictionary, an empty one, in place of a null
    // pointer.
    const auto dict = setModel() ? setModel()->dict : std::make_shared<NSDictionary>();
    for (auto& section : _sources)
        for (auto& row : section) {
            row->dict = dict;
            // The rows share the pointer, not a copy, so the dictionary's contents may change but
            // the object must stay the same one.
            row->soundDict = _soundDict;
        }
    if (_sources.size() < 2) return;
    auto& second = _sources[1];
    // Index 1 goes before index 0, since removing the first row would shift the others. From rows
    // A, B, C a channel without the ability keeps only C; one with it loses just A and keeps B and
    // C.
    if (!outputHolds(setModel() ? setModel()->fact("channelAbility") : PlistValue(), "alarmvolumecontrol") && second.size() > 1)
        second.erase(second.begin() + 1);
    if (!second.empty()) second.erase(second.begin());
}

void SADeviceAlarmOutputSetVC::setupView() {
    setTitle(NSLocalizedString("device_alarm_outputSet", ""));
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    _tableView = SADeviceSetTable::pageTable(0);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _tableView->registerClass<SADeviceSetDetailCell>("SADeviceSetDetailCell");
    auto self = std::static_pointer_cast<SADeviceAlarmOutputSetVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
}

// Puts the param beside the serial and channel facts as the model holds them; a null fact is left
// out, and without a model the param goes alone.
NSDictionary SADeviceAlarmOutputSetVC::command(PlistValue param) const {
    NSDictionary parame{{"param", std::move(param)}};
    if (!setModel()) return parame;
    for (const char* member : {"deviceSn", "channelId"}) {
        const PlistValue value = setModel()->fact(member);
        if (!value.isNull()) parame[member] = value;
    }
    return parame;
}

std::shared_ptr<SABaseModel> SADeviceAlarmOutputSetVC::acceptedReply(const PlistValue& reply) const {
    const auto outcome = SACloudAlarmReply::read(reply);
    // read has already shown the refusal's text by now; the opener is told as well only for the
    // offline code.
    if (outcome.code == SACloudAlarmReply::offline) reportRefresh("3");
    return outcome.model;
}

// Assigns into the existing dictionary so that the rows, which hold its pointer, see the kept
// values on the reload.
void SADeviceAlarmOutputSetVC::restore() {
    *_soundDict = _kept;
    if (_tableView) _tableView->reloadData();
}

void SADeviceAlarmOutputSetVC::getDeviceSoundRequest() {
    // Inside the param the key is "channelid" and its value a number, apart from the "channelId"
    // fact that command adds outside it; "2" is sent as 2, and no channel as 0.
    const PlistValue channel(static_cast<long long>(NSString::intValue(fact("channelId"))));
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceAlarmOutputSetVC>(this);
    SADeviceSendCmdRequest::deviceGetSoundWithParame(
        command(PlistValue::dictionary({{"channelid", channel}})),
        [weak](const auto&, const PlistValue& reply) {
            // Dismissed before the page is looked up, so the spinner goes away even when the user
            // has left and the weak pointer is empty.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = page->acceptedReply(reply);
            if (!model) return;
            // Merged key by key: a key the answer lacks keeps its present value, and data that is
            // not a dictionary changes nothing.
            if (model->data().isDictionary())
                for (const auto& [key, value] : model->data().dictionaryValue()) (*page->_soundDict)[key] = value;
            page->_kept = *page->_soundDict;
            if (page->_tableView) page->_tableView->reloadData();
            auto defaults = NSUserDefaults::standardUserDefaults();
            defaults->setObject(PlistValue(*page->_soundDict), cacheKey(page->fact("deviceSn"), page->fact("channelId")));
            defaults->synchronize();
        },
        [](const auto&, const NSError&) { STProgressHUD::dismiss(); });
}

void SADeviceAlarmOutputSetVC::setDeviceSoundRequest() {
    const PlistValue channel(static_cast<long long>(NSString::intValue(fact("channelId"))));
    // A copy of what goes out, so that edits made while the answer is awaited do not slip into
    // _kept as if the device had taken them.
    const NSDictionary sent = *_soundDict;
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceAlarmOutputSetVC>(this);
    SADeviceSendCmdRequest::deviceSetSoundWithParame(
        command(PlistValue::dictionary({{"channelid", channel}, {"audioAttr", PlistValue(sent)}})),
        [weak, sent](const auto&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            if (page->acceptedReply(reply)) page->_kept = sent;
            else page->restore();
        },
        [weak](const auto&, const NSError&) {
            STProgressHUD::dismiss();
            // A lost request is treated like a refusal: the rows go back to _kept.
            if (auto page = weak.lock()) page->restore();
        });
}

void SADeviceAlarmOutputSetVC::volumeChosen(double value) {
    // NaN and infinity have no integer value, so they are dropped before the conversion; 42.9 is
    // stored and sent as 42.
    if (!std::isfinite(value)) return;
    (*_soundDict)["aoGain"] = PlistValue(static_cast<long long>(std::trunc(value)));
    setDeviceSoundRequest();
    // The section at index 1 is reloaded alone, and only if the table has it.
    if (_tableView && _tableView->numberOfSections() > 1) _tableView->reloadSections({1}, UITableViewRowAnimationAutomatic);
}

void SADeviceAlarmOutputSetVC::deviceSetClick(NSInteger index) {
    if (index == kOutputSoundSwitch) setDeviceSoundRequest();
}

NSInteger SADeviceAlarmOutputSetVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::rowCount(_sources, section);
}

UITableViewCell::Ptr SADeviceAlarmOutputSetVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = SADeviceSetTable::rowCell(tableView, _sources, indexPath);
    if (auto settings = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(cell))
        settings->setDelegate(std::static_pointer_cast<SADeviceAlarmOutputSetVC>(shared_from_this()));
    return cell;
}

CGFloat SADeviceAlarmOutputSetVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceAlarmOutputSetVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}

UIView::Ptr SADeviceAlarmOutputSetVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerStrip(SADeviceSetTable::headerHeight(_sources, section), "", false);
}

void SADeviceAlarmOutputSetVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto row = SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row);
    if (!row) return;
    if (row->contentKey == "alarmVolume") {
        auto found = _soundDict->find("aoGain");
        const int64_t gain = found == _soundDict->end() ? 0 : found->second.longLongValue();
        auto weak = NSWeak<SADeviceAlarmOutputSetVC>(this);
        // The stored gain is held within 0 to 100 just for the alert's starting point: 130 opens
        // at 100 and a missing gain at 0, while the dictionary stays as it is until a value is
        // picked.
        SAAlertManager::showDeviceSensitivitySetAlertWithTitle(
            NSLocalizedString("device_set_AlarmSound", ""), std::clamp<int64_t>(gain, 0, 100), 100, 0,
            [weak](float value, NSInteger) {
                if (auto page = weak.lock()) page->volumeChosen(value);
            });
        return;
    }
    auto page = SADeviceSetTable::makePage(pageMakers(), row->vc);
    if (!page || !navigationController()) return;
    // The row serves as the next page's model, which hands that page the same shared dictionaries.
    page->setSetModel(row);
    navigationController()->pushViewController(page, true);
}
