/*
 * Runs the alarm settings page: it reads a channel's parameters from the device, derives the armed
 * mode, shows the rows and writes changes back. Opening takes two stages, a motion read that must
 * succeed and then a group of further reads whose end rebuilds the table. The dictionaries in
 * _data are the state behind the rows; an accepted write replaces one of them, and
 * allDataStartHandle then derives mode and rows afresh. While _group is set, reads or a mode
 * change are in flight, and row taps, switches and single writes are refused. Replies are handled
 * on the main thread.
 */
#include "alarm/settings/SASecondAlarmSetVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/general/SADeviceSetTable.h"
#include "settings/general/SASetTitleContentCell.h"
#include "settings/general/SASetTitleContentClickCell.h"
#include "settings/general/SASetTitleDetailClickCell.h"
#include "settings/general/SATitleDetailButtonCell.h"
#include "settings/second/SASecondReply.h"

namespace {

// Indexed by a row's cellType, 0 to 3. viewDidLoad registers the cell classes by the same
// positions, so both orders have to change together.
const char* const kAlarmCellNames[] = {"SASetTitleContentClickCell", "SASetTitleContentCell", "SASetTitleDetailClickCell",
                                       "SATitleDetailButtonCell"};

bool alarmFlag(const NSDictionary& dictionary, const char* key) { return SASecondReply::flag(dictionary, key); }

// The enable key of each mode that has one.
const char* enableKeyOf(int32_t mode) {
    // Null stands for no alarm. modeChangeWrites uses the key as an index and therefore visits
    // just the five modes that have one.
    switch (mode) {
    case SASecondAlarmModeMotion:
    case SASecondAlarmModeArea:
    case SASecondAlarmModeCover: return "bEnable";
    case SASecondAlarmModeFace: return "bIVPFaceRCGEn";
    case SASecondAlarmModeEBike: return "enable";
    default: return nullptr;
    }
}

const NSDictionary& dictionaryOf(const SASecondAlarmData& data, int32_t mode) {
    static const NSDictionary none;
    switch (mode) {
    case SASecondAlarmModeMotion: return data.resultMuDic;
    case SASecondAlarmModeArea: return data.areaLionResultDic;
    case SASecondAlarmModeCover: return data.hideResultDic;
    case SASecondAlarmModeFace: return data.faceResultDic;
    case SASecondAlarmModeEBike: return data.electricVehicleResultDic ? *data.electricVehicleResultDic : none;
    default: return none;
    }
}

// The whole frame, corner by corner, in the device's 0 to 65535 coordinates.
PlistValue fullFrameRegions() {
    const auto point = [](long long x, long long y) { return PlistValue::dictionary({{"x", x}, {"y", y}}); };
    PlistValue points = PlistValue::array({point(0, 0), point(65535, 0), point(65535, 65535), point(0, 65535)});
    // A list with a single region, itself a dictionary whose "points" holds the four corners.
    return PlistValue::array({PlistValue::dictionary({{"points", points}})});
}

}  // namespace

// ---- Opening ----

void SASecondAlarmSetVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("alarm_set", ""));
    _tableView = SADeviceSetTable::pageTable(0);
    _tableView->registerClass<SASetTitleContentClickCell>(kAlarmCellNames[0]);
    _tableView->registerClass<SASetTitleContentCell>(kAlarmCellNames[1]);
    _tableView->registerClass<SASetTitleDetailClickCell>(kAlarmCellNames[2]);
    _tableView->registerClass<SATitleDetailButtonCell>(kAlarmCellNames[3]);
    auto self = std::static_pointer_cast<SASecondAlarmSetVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    // The actions get a weak pointer: the page owns them, and a strong one back would keep both
    // alive for good.
    _actions = std::make_shared<SASecondAlarmRowActions>(std::weak_ptr<SASecondAlarmRowsHost>(self));
    // Has to be set before getSourceData runs, which chooses its reads by it.
    _data.isBelongtoNVR = _channelModel && _channelModel->isBelongtoNVR;
    // This first build works on dictionaries not yet read and dismisses the spinner, so it has to
    // come before getMdetect, which shows the spinner for the read.
    allDataStartHandle();
    getMdetect();
}

void SASecondAlarmSetVC::back() { leavePage(); }

void SASecondAlarmSetVC::leavePage() { SABaseViewController::back(); }

NSDictionary SASecondAlarmSetVC::channelParam() const {
    return {{"channelid", PlistValue(static_cast<long long>(_channelModel ? _channelModel->remoteChannel() : 0))}};
}

// Posts one command and passes its outcome to handled: a pointer to the reply, valid during that
// call, or null on a transport failure. The request is made on the queue from, or directly on the
// calling thread when that is empty. If the page is gone by then, handled does not run.
void SASecondAlarmSetVC::send(const char* method, const NSDictionary& param,
                              std::function<void(SASecondAlarmSetVC&, const PlistValue* reply)> handled,
                              const dispatch_queue_t& from) {
    auto weak = NSWeak<SASecondAlarmSetVC>(this);
    // Shared, so that the copies of onMain in both callbacks and in the main queue's block use one
    // handler instead of duplicating what it captured.
    auto shared = std::make_shared<std::function<void(SASecondAlarmSetVC&, const PlistValue*)>>(std::move(handled));
    // Whichever thread a block comes on, the page is touched on the main one, and only while it lives.
    const auto onMain = [weak, shared](std::optional<PlistValue> reply) {
        // The block owns its copy of the reply, since the reference given to the callback may be
        // gone when the main queue gets to it.
        auto run = [weak, shared, reply = std::move(reply)] {
            if (auto page = weak.lock()) (*shared)(*page, reply ? &*reply : nullptr);
        };
        if (NSThread::isMainThread()) run();
        else dispatch_async(dispatch_get_main_queue(), std::move(run));
    };
    NSDictionary command{{"method", PlistValue(method)}, {"param", PlistValue(param)}};
    auto model = _channelModel;
    auto post = [model, command, onMain] {
        SASecondVideoTRequest::secondSendDataWithModel(
            model, command,
            [onMain](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { onMain(reply); },
            [onMain](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { onMain(std::nullopt); });
    };
    if (from) dispatch_async(from, std::move(post));
    else post();
}

// The motion parameters are read alone, as the gate to the page: getSourceData asks for the rest
// once they are in, and without them the page closes. On success the spinner stays up until the
// group of reads ends.
void SASecondAlarmSetVC::getMdetect() {
    STProgressHUD::show();
    send("mdetect_get_param", channelParam(),
         [](SASecondAlarmSetVC& page, const PlistValue* reply) {
             if (reply) page.firstReadAnswered(*reply);
             else page.leavePage();  // the command channel has told the transport failure
         },
         dispatch_get_global_queue(0, 0));
}

// An empty result counts as failure. The page then closes, with an error text if the reply carries
// a nonzero code and silently otherwise.
void SASecondAlarmSetVC::firstReadAnswered(const PlistValue& reply) {
    NSDictionary result = handleCallBackData(reply);
    if (!result.empty()) {
        _data.resultMuDic = std::move(result);
        getSourceData();
        return;
    }
    STProgressHUD::dismiss();
    leavePage();
    const PlistValue answer = SASecondReply::answer(reply);
    const int64_t code = answer.isDictionary() ? SASecondReply::errorcode(answer) : 0;
    if (code == 0) return;
    std::string text = NSLocalizedString(NSString::stringWithFormat("connect_code_%@", std::to_string(code)), "");
    // A text that still begins with a key prefix means the lookup found no translation and gave
    // the key back. A code 4321 without a text would yield "connect_code_4321", which the general
    // text replaces.
    if (text.starts_with("connect_code_") || text.starts_with("servece_code_"))
        text = NSLocalizedString("connect_code_1001", "");
    STProgressHUD::saas_otherShowErrorWithStatus(text);
}

// Reads the remaining dictionaries as one group. A directly connected device is asked for its face
// parameters, an NVR channel for its features instead, so eight reads are counted either way.
void SASecondAlarmSetVC::getSourceData() {
    using Into = NSDictionary SASecondAlarmData::*;
    struct Read {
        const char* method;
        NSDictionary param;
        Into into;  // null: the e-bike holder
    };
    const NSDictionary channel = channelParam();
    std::vector<Read> reads = {{"dev_get_hwinfo", {}, &SASecondAlarmData::infoResultDic},
                               {"ivp_hide_get_param", channel, &SASecondAlarmData::hideResultDic},
                               {"ivp_rl_get_param", channel, &SASecondAlarmData::areaLionResultDic},
                               {"ivp_support_get", channel, &SASecondAlarmData::supportResultDic},
                               {"intelligence_ebike_detection_get_param", channel, nullptr}};
    if (_data.isBelongtoNVR) reads.push_back({"channels_features_get", channel, &SASecondAlarmData::channelFeatureDic});
    reads.push_back({"aduio_get_ability", channel, &SASecondAlarmData::audioAbilityDic});
    reads.push_back({"ao_get_param", channel, &SASecondAlarmData::audioResultDic});
    if (!_data.isBelongtoNVR) reads.push_back({"ivp_facercg_get_param", channel, &SASecondAlarmData::faceResultDic});

    // Every read is counted before the first is sent, so the group cannot empty early.
    auto group = startGroup(int(reads.size()));
    // Being serial, the queue posts the reads in list order. Replies may arrive in another order,
    // as each one fills its own dictionary.
    auto queue = dispatch_queue_create("dataQueue", DISPATCH_QUEUE_SERIAL);
    for (const Read& read : reads) {
        const Into into = read.into;
        send(read.method, read.param,
             [into, group](SASecondAlarmSetVC& page, const PlistValue* reply) {
                 // An error reply leaves an empty dictionary, a transport failure the one before.
                 if (reply) {
                     NSDictionary result = handleCallBackData(*reply);
                     if (into) page._data.*into = std::move(result);
                     else *page._data.electricVehicleResultDic = std::move(result);
                 }
                 // Reached on success and failure alike; a read that did not leave the group would
                 // keep _group set and the row actions refused.
                 page.groupHandleReload(group);
             },
             queue);
    }
}

// ---- Replies ----

bool SASecondAlarmSetVC::handleCallBackDataSuccess(const PlistValue& reply) {
    // A reply without an "error" dictionary, or without "errorcode" in it, counts as refused, so a
    // write is stored only on an explicit code 0.
    const PlistValue answer = SASecondReply::answer(reply);
    if (!answer.isDictionary()) return false;
    const PlistValue& error = answer["error"];
    if (!error.isDictionary() || !error.contains("errorcode")) return false;
    return SASecondReply::errorcode(answer) == 0;
}

NSDictionary SASecondAlarmSetVC::handleCallBackData(const PlistValue& reply) { return SASecondReply::result(reply); }

// ---- Mode ----

int32_t SASecondAlarmSetVC::deriveAlarmMode(const SASecondAlarmData& data) {
    // The first enabled mode in this order wins, so one mode results even when several flags are
    // set: motion and cover both on give motion. Face is passed over with bTemperatureSupport, in
    // line with getAlarmTypeSheetArray, which does not offer it then.
    if (alarmFlag(data.resultMuDic, "bEnable")) return SASecondAlarmModeMotion;
    if (alarmFlag(data.areaLionResultDic, "bEnable")) return SASecondAlarmModeArea;
    if (alarmFlag(data.hideResultDic, "bEnable")) return SASecondAlarmModeCover;
    if (alarmFlag(data.faceResultDic, "bIVPFaceRCGEn") && !alarmFlag(data.supportResultDic, "bTemperatureSupport"))
        return SASecondAlarmModeFace;
    if (data.electricVehicleResultDic && alarmFlag(*data.electricVehicleResultDic, "enable")) return SASecondAlarmModeEBike;
    return SASecondAlarmModeClose;
}

// The order matters: build needs the mode just derived, and reloadData asks for the new rows at
// once. Dismissing the spinner here lets reads, mode changes and single writes all end in this one
// place.
void SASecondAlarmSetVC::allDataStartHandle() {
    ++_rebuildCount;
    _currentAlarmMode = deriveAlarmMode(_data);
    _sourceArray = SASecondAlarmRows::build(_data, _currentAlarmMode);
    STProgressHUD::dismiss();
    if (_tableView) _tableView->reloadData();
}

// Works out the writes of a mode change without sending or storing anything. The chosen mode is
// written even if it is on already, another one only if it is on now. With motion armed and area
// chosen, the list is motion with bEnable false, then area with bEnable and bEnableRecord true.
// For no alarm it holds just the switch-offs. Modes missing from offered are left as they are.
std::vector<SASecondAlarmSetVC::ModeWrite> SASecondAlarmSetVC::modeChangeWrites(const SASecondAlarmData& data,
                                                                                 const std::vector<int32_t>& offered,
                                                                                 int32_t mode) {
    std::vector<ModeWrite> writes;
    // This fixed order is also the sending order: in a change from face to motion, motion is
    // turned on before face is turned off.
    for (int32_t visited : {SASecondAlarmModeMotion, SASecondAlarmModeArea, SASecondAlarmModeCover, SASecondAlarmModeFace,
                            SASecondAlarmModeEBike}) {
        if (std::find(offered.begin(), offered.end(), visited) == offered.end()) continue;
        const char* key = enableKeyOf(visited);
        // A copy, so data keeps the old values until the device accepts the write. The mode's
        // other parameters are sent along unchanged.
        NSDictionary dictionary = dictionaryOf(data, visited);
        if (visited == mode) {
            dictionary[key] = true;
            if (visited == SASecondAlarmModeMotion) dictionary["bSnapshot"] = true;
            if (visited == SASecondAlarmModeMotion || visited == SASecondAlarmModeArea || visited == SASecondAlarmModeCover)
                dictionary["bEnableRecord"] = true;
        } else if (alarmFlag(dictionary, key)) {
            dictionary[key] = false;
        } else {
            continue;
        }
        // Applies to switching off as well as on; regions already in the dictionary are kept.
        if (visited == SASecondAlarmModeEBike && !dictionary.contains("regions")) dictionary["regions"] = fullFrameRegions();
        writes.push_back({visited, std::move(dictionary)});
    }
    return writes;
}

// A group of commands in flight; its end rebuilds the rows once, if the page is still there.
std::shared_ptr<SASecondAlarmSetVC::Group> SASecondAlarmSetVC::startGroup(int pending) {
    auto group = std::make_shared<Group>();
    group->pending = pending;
    group->done = [weak = NSWeak<SASecondAlarmSetVC>(this)] {
        auto page = weak.lock();
        if (!page) return;
        // Cleared before the rebuild, so that the rows shown next accept actions again.
        page->_group = nullptr;
        page->allDataStartHandle();
    };
    _group = group;
    return group;
}

void SASecondAlarmSetVC::handleSelectModeData(int32_t mode) {
    // Uses the modes of the last mode sheet. Before there was one the list is empty, so nothing is
    // written and the rows are just rebuilt.
    handleSelectModeData(mode, _actions ? _actions->modeArray() : std::vector<int32_t>{});
}

void SASecondAlarmSetVC::handleSelectModeData(int32_t mode, const std::vector<int32_t>& offered) {
    if (_group) return;  // one group at a time
    // Decided here, on copies of the dictionaries as they are now.
    auto writes = std::make_shared<std::vector<ModeWrite>>(modeChangeWrites(_data, offered, mode));
    auto group = startGroup(int(writes->size()));
    showSpinner();
    // With no writes nothing would count the group down and _group would stay set, so it is ended
    // by hand.
    if (writes->empty()) {
        group->done();
        return;
    }
    sendModeWriteAt(writes, 0, group);
}

// One after another, so that the device gets them in the order decided (one turned off before or after another
// on), whatever the connections do; each write leaves the group once.
void SASecondAlarmSetVC::sendModeWriteAt(const std::shared_ptr<std::vector<ModeWrite>>& writes, size_t index,
                                         const std::shared_ptr<Group>& group) {
    // A group of one, just for this write. It ends whether or not the device accepted the write,
    // so a refusal does not stop the chain. With three writes the outer count goes 3, 2, 1, 0, and
    // the last step triggers the rebuild.
    auto step = std::make_shared<Group>();
    step->pending = 1;
    step->done = [weak = NSWeak<SASecondAlarmSetVC>(this), writes, index, group] {
        auto page = weak.lock();
        if (!page) return;
        if (index + 1 < writes->size()) page->sendModeWriteAt(writes, index + 1, group);
        page->groupHandleReload(group);
    };
    sendModeWrite((*writes)[index], step);
}

// Sends one mode's dictionary and stores it once accepted. Motion nests it under "md" beside the
// channel; the other modes take the channel inside the dictionary, so their stored copies carry
// "channelid" too. A mode other than motion, area, cover and face is treated as e-bike, so no
// alarm must not be passed. A null group makes this a single write.
void SASecondAlarmSetVC::sendModeWrite(const ModeWrite& modeWrite, const std::shared_ptr<Group>& group) {
    switch (modeWrite.mode) {
    case SASecondAlarmModeMotion: {
        NSDictionary dic = modeWrite.dictionary;
        write("mdetect_set_param", {{"channelid", channelParam()["channelid"]}, {"md", PlistValue(dic)}},
              [dic](SASecondAlarmSetVC& page) { page._data.resultMuDic = dic; }, group);
        break;
    }
    default: {
        NSDictionary dic = modeWrite.dictionary;
        dic["channelid"] = channelParam()["channelid"];
        const int32_t mode = modeWrite.mode;
        const char* method = mode == SASecondAlarmModeArea    ? "ivp_rl_set_param"
                             : mode == SASecondAlarmModeCover ? "ivp_hide_set_param"
                             : mode == SASecondAlarmModeFace  ? "ivp_facercg_set_param"
                                                              : "intelligence_ebike_detection_set_param";
        write(method, dic,
              [dic, mode](SASecondAlarmSetVC& page) {
                  SASecondAlarmData& data = page._data;
                  if (mode == SASecondAlarmModeArea) data.areaLionResultDic = dic;
                  else if (mode == SASecondAlarmModeCover) data.hideResultDic = dic;
                  else if (mode == SASecondAlarmModeFace) data.faceResultDic = dic;
                  else *data.electricVehicleResultDic = dic;  // into the holder the region editor shares
              },
              group);
        break;
    }
    }
}

// ---- Writes ----

void SASecondAlarmSetVC::write(const char* method, const NSDictionary& param, std::function<void(SASecondAlarmSetVC&)> accepted,
                               const std::shared_ptr<Group>& group) {
    // accepted runs before the group is left, so the rebuild sees the new dictionary. After a
    // refusal or a transport failure it is skipped, and the rebuild shows the old state again, a
    // flipped switch included.
    send(method, param,
         [accepted = std::move(accepted), group](SASecondAlarmSetVC& page, const PlistValue* reply) {
             if (reply && handleCallBackDataSuccess(*reply)) accepted(page);
             page.groupHandleReload(group);
         });
}

void SASecondAlarmSetVC::groupHandleReload(const std::shared_ptr<Group>& group) {
    // No group means a single write, whose reply rebuilds the rows directly.
    if (!group) {
        allDataStartHandle();
        return;
    }
    // The test on pending keeps the count from dropping below 0, so done runs once, at the step
    // from 1 to 0.
    if (group->pending > 0 && --group->pending == 0 && group->done) group->done();
}

// A single write while a group is in flight would race its rebuild: refused, the rows shown again as they are.
bool SASecondAlarmSetVC::refusedDuringGroup() {
    if (!_group) return false;
    // Reloading without rebuilding is enough, as the end of the group builds new rows anyway.
    if (_tableView) _tableView->reloadData();
    return true;
}

void SASecondAlarmSetVC::singleWrite(int32_t mode, const NSDictionary& dic) {
    if (!refusedDuringGroup()) sendModeWrite({mode, dic}, nullptr);
}

void SASecondAlarmSetVC::setMoveSenseDataParam(const NSDictionary& dic) { singleWrite(SASecondAlarmModeMotion, dic); }
void SASecondAlarmSetVC::setAreaLionDataParam(const NSDictionary& dic) { singleWrite(SASecondAlarmModeArea, dic); }
void SASecondAlarmSetVC::setHideDataParam(const NSDictionary& dic) { singleWrite(SASecondAlarmModeCover, dic); }
void SASecondAlarmSetVC::setFacecgMouthDataParam(const NSDictionary& dic) { singleWrite(SASecondAlarmModeFace, dic); }
void SASecondAlarmSetVC::setElectricDataParam(const NSDictionary& dic) { singleWrite(SASecondAlarmModeEBike, dic); }

void SASecondAlarmSetVC::setAoDataParam(const NSDictionary& dic) {
    if (refusedDuringGroup()) return;
    NSDictionary sent = dic;
    sent["channelid"] = channelParam()["channelid"];
    // The inner attributes alone are stored, because volumeText and volumePicker look for "aoGain"
    // at the top level: sending {"audioAttr": {"aoGain": 60}} stores {"aoGain": 60}. Without
    // "audioAttr" an empty dictionary is stored.
    const PlistValue attributes = sent.contains("audioAttr") ? sent.at("audioAttr") : PlistValue(NSDictionary{});
    write("ao_set_param", sent,
          [attributes](SASecondAlarmSetVC& page) { page._data.audioResultDic = attributes.dictionaryValue(); }, nullptr);
}

void SASecondAlarmSetVC::showSpinner() { STProgressHUD::show(); }
void SASecondAlarmSetVC::dismissSpinner() { STProgressHUD::dismiss(); }

void SASecondAlarmSetVC::pushAlarmSubPage(const std::shared_ptr<UIViewController>& page) {
    if (!page) return;
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// ---- Table ----

const SASetingBaseModel* SASecondAlarmSetVC::rowAt(const NSIndexPath& indexPath) const {
    // A path outside the current rows gives null. The pointer belongs to _sourceArray and lasts
    // until allDataStartHandle replaces the rows.
    if (indexPath.section < 0 || size_t(indexPath.section) >= _sourceArray.size()) return nullptr;
    const auto& rows = _sourceArray[size_t(indexPath.section)];
    if (indexPath.row < 0 || size_t(indexPath.row) >= rows.size()) return nullptr;
    return rows[size_t(indexPath.row)].get();
}

NSInteger SASecondAlarmSetVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return section >= 0 && size_t(section) < _sourceArray.size() ? NSInteger(_sourceArray[size_t(section)].size()) : 0;
}

UITableViewCell::Ptr SASecondAlarmSetVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto& rows = _sourceArray.at(size_t(indexPath.section));
    const auto& model = rows.at(size_t(indexPath.row));
    // A cellType outside 0 to 3 would index past the names, so it falls back to kind 0: a 7 is
    // shown with the first cell class.
    const size_t kind = model->cellType >= 0 && model->cellType <= 3 ? size_t(model->cellType) : 0;
    auto cell = std::dynamic_pointer_cast<SASetingBaseCell>(
        tableView.dequeueReusableCellWithIdentifier(kAlarmCellNames[kind], indexPath));
    if (!cell) return nullptr;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setIndexPath(indexPath);
    cell->setModel(model);
    // True for the last row of a section alone: among five rows, row 4 gives 4 + 1 == 5.
    cell->setIsHiddenLion(size_t(indexPath.row) + 1 == rows.size());
    cell->setClickDelegate(std::static_pointer_cast<SASecondAlarmSetVC>(shared_from_this()));
    return cell;
}

CGFloat SASecondAlarmSetVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const SASetingBaseModel* row = rowAt(indexPath);
    // A path without a row gets the height of kind 0, 100 units.
    return SASecondAlarmRows::rowHeight(row ? row->cellType : 0);
}

CGFloat SASecondAlarmSetVC::heightForHeaderInSection(UITableView&, NSInteger) { return SASecondAlarmRows::headerHeight(); }
CGFloat SASecondAlarmSetVC::heightForFooterInSection(UITableView&, NSInteger) { return SASecondAlarmRows::footerHeight(); }

UIView::Ptr SASecondAlarmSetVC::viewForHeaderInSection(UITableView&, NSInteger) {
    // Takes its height from the same function as heightForHeaderInSection, so the strip and the
    // space for it stay equal.
    auto strip = UIView::viewWithFrame(
        CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, SASecondAlarmRows::headerHeight()));
    strip->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    return strip;
}

UIView::Ptr SASecondAlarmSetVC::viewForFooterInSection(UITableView&, NSInteger) {
    return UIView::viewWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 0.001));
}

void SASecondAlarmSetVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const SASetingBaseModel* row = rowAt(indexPath);
    if (!row || _group || !_actions) return;  // no row action while a group is in flight
    _actions->didSelectRow(*row);
}

void SASecondAlarmSetVC::cellButtonClickCallBackIndexPath(const NSIndexPath& indexPath, bool btnStatus) {
    const SASetingBaseModel* row = rowAt(indexPath);
    if (!row || !_actions) return;
    if (_group) {
        // The switch flipped itself: show the state the page holds.
        if (_tableView) _tableView->reloadData();
        return;
    }
    // The new state is handed on and not stored here; the row models change at the next rebuild.
    _actions->switchChanged(*row, btnStatus);
}
