/*
 * Turns taps and switches on the alarm page's rows into choice sheets, value pickers, sub-pages
 * and parameter changes. The page is held weakly and locked again at every step, and a choice from
 * a sheet or picker checks canStartRowAction anew, since the page may have gone or become busy
 * while it was up. A change made here edits a copy of the relevant dictionary and gives the whole
 * copy to one of the page's setters. Most sub-pages instead send for themselves and return the
 * accepted dictionary to be stored in the page's data.
 */
#include <cmath>
#include <functional>
#include <optional>

#include "alarm/regions/QZCElectricVehicleShapeViewController.h"
#include "alarm/regions/QZCSecondAlarmAreaViewController.h"
#include "alarm/regions/QZCSecondAlarmLineViewController.h"
#include "alarm/regions/QZCSecondAlarmShapeViewController.h"
#include "alarm/regions/QZCSecondFaceAlarmAreaViewController.h"
#include "alarm/schedules/QZCSecondAlarmTimeVController.h"
#include "alarm/schedules/QZCSecondAreaAlarmTimeViewController.h"
#include "alarm/schedules/QZCSecondFaceAlarmTimeViewController.h"
#include "alarm/schedules/QZCSecondHideAlarmTimeViewController.h"
#include "alarm/settings/GYLightAlarmVC.h"
#include "alarm/settings/SASecondAlarmRows.h"
#include "alarm/sounds/QZCSecondAlarmRecordListVController.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/alerts/SAAlertManager.h"
#include "home/SAChannelModel.h"

namespace {

// The editors hand an unread dictionary on as absent, so that a save sends nothing rather than an object
// holding only what the editor owns.
std::optional<NSDictionary> readOrAbsent(const NSDictionary& dic) {
    return dic.empty() ? std::nullopt : std::optional<NSDictionary>(dic);
}

// A sub-page's result block: the dictionary the device accepted, stored without a rebuild (the rows that open
// editors show no value); nothing once the page has gone.
std::function<void(NSDictionary)> storeInto(std::weak_ptr<SASecondAlarmRowsHost> host,
                                            NSDictionary SASecondAlarmData::*member) {
    // The member pointer is applied to the page's data only when the answer arrives, so the block
    // holds no reference into a page that may be gone by then.
    return [host = std::move(host), member](NSDictionary accepted) {
        if (auto owner = host.lock()) owner->alarmData().*member = std::move(accepted);
    };
}

// The integer part the pickers' callers keep.
int64_t wholePart(double value) { return int64_t(std::trunc(value)); }

}  // namespace

// Taps are ignored while the page cannot start an action. The mode is read once here for the
// sensitivity check; the methods called below read it again for themselves.
void SASecondAlarmRowActions::didSelectRow(const SASetingBaseModel& row) {
    auto page = host();
    if (!page || !page->canStartRowAction()) return;
    const int32_t mode = page->currentAlarmMode();
    switch (row.contentType) {
        case SASecondAlarmRowMode: return alarmTypeSheetPush();
        // The same two modes that sensitivityChosen accepts; in any other mode the tap does
        // nothing.
        case SASecondAlarmRowSensitivity:
            if (mode == SASecondAlarmModeMotion || mode == SASecondAlarmModeEBike) sensitivityPickerPush();
            return;
        case SASecondAlarmRowVolume: return volumePickerPush();
        case SASecondAlarmRowSchedule: return alarmTimePush();
        // These rows share one entry point, which picks the editor by content type.
        case SASecondAlarmRowArea:
        case SASecondAlarmRowLine:
        case SASecondAlarmRowShape:
        case SASecondAlarmRowFaceArea: return areaEditorPush(row.contentType);
        case SASecondAlarmRowFaceType: return faceSheetPush();
        case SASecondAlarmRowLight: return lightAlarmPush();
        case SASecondAlarmRowSounds: return soundListPush();
        default: return;  // switch rows act through their switch
    }
}

// Sends one switch's new state as a full copy of the current mode's dictionary with a single key
// replaced.
void SASecondAlarmRowActions::switchChanged(const SASetingBaseModel& row, bool btnStatus) {
    auto page = host();
    // A refused action leaves the switch to the rebuild that ends the commands in flight.
    if (!page || !page->canStartRowAction()) return;
    const int32_t mode = page->currentAlarmMode();
    // The row decides the key, and auto tracking has one only in motion mode. A tracking switch in
    // area mode therefore ends with null, and nothing is sent.
    const char* key = row.contentType == SASecondAlarmRowAlarmSound ? "bAlarmSoundEnable"
                      : row.contentType == SASecondAlarmRowClient   ? "bOutClient"
                      : row.contentType == SASecondAlarmRowTrace && mode == SASecondAlarmModeMotion
                          ? "bPtzAutoTraceObject"
                          : nullptr;
    // The comparison leans on the order of the mode values: each mode up to SASecondAlarmModeCover
    // needs its own case in the switch below, or its dictionary would go out through the default
    // branch as an e-bike change. E-bike itself accepts only the client switch, so its alarm sound
    // switch has a key but sends nothing.
    const bool sends = key && (mode <= SASecondAlarmModeCover ||
                               (mode == SASecondAlarmModeEBike && row.contentType == SASecondAlarmRowClient));
    page->showSpinner();
    if (!sends) {
        page->dismissSpinner();
        return;
    }
    SASecondAlarmData& data = page->alarmData();
    // The edit is made on a copy, so the page's own data still holds the old state if the command
    // fails.
    NSDictionary dic = SASecondAlarmRows::modeDictionary(data, mode);
    dic[key] = btnStatus;
    switch (mode) {
        case SASecondAlarmModeMotion: return page->setMoveSenseDataParam(dic);
        case SASecondAlarmModeArea: return page->setAreaLionDataParam(dic);
        case SASecondAlarmModeFace: return page->setFacecgMouthDataParam(dic);
        case SASecondAlarmModeCover: return page->setHideDataParam(dic);
        default:
            page->setElectricDataParam(dic);
            page->dismissSpinner();
            return;
    }
}

// The titles call comes before the capture, so the copy of the actions inside the block carries
// the _modeArray that belongs to the titles on show.
void SASecondAlarmRowActions::alarmTypeSheetPush() {
    auto page = host();
    if (!page) return;
    auto titles = SASecondAlarmRows::getAlarmTypeSheetArray(page->alarmData(), _modeArray);
    // The blocks keep their own copy of the actions: the page may rebuild while a sheet is up.
    SAActionSheetView::showWithButtonTitles(titles, [actions = *this](NSInteger index) mutable {
        actions.modeSheetChose(index);
    });
}

// The index counts into _modeArray: with four modes, -1 and 4 are both dropped. Choosing the mode
// already in use does nothing, so no needless change is started.
void SASecondAlarmRowActions::modeSheetChose(NSInteger index) {
    auto page = host();
    if (!page || index < 0 || size_t(index) >= _modeArray.size() || !page->canStartRowAction()) return;
    const int32_t mode = _modeArray[size_t(index)];
    if (mode != page->currentAlarmMode()) page->handleSelectModeData(mode);
}

// Collects the codes in the order of "alarmTypeList", so that a chosen index can be turned back
// into a code; the titles must follow that same order. A missing list leaves the codes empty, and
// faceSheetChose then refuses every index. Old codes are cleared first, or a second opening would
// append to them.
void SASecondAlarmRowActions::faceSheetPush() {
    auto page = host();
    if (!page) return;
    _faceCodes.clear();
    auto list = page->alarmData().faceResultDic.find("alarmTypeList");
    if (list != page->alarmData().faceResultDic.end()) {
        for (const PlistValue& code : list->second.arrayValue()) _faceCodes.push_back(code.stringValue());
    }
    // Captured after the codes are filled, for the copy is what faceSheetChose looks them up in.
    SAActionSheetView::showWithButtonTitles(SASecondAlarmRows::getFaceSheetArray(page->alarmData()),
                                            [actions = *this](NSInteger index) mutable {
                                                actions.faceSheetChose(index);
                                            });
}

void SASecondAlarmRowActions::faceSheetChose(NSInteger index) {
    auto page = host();
    if (!page || index < 0 || size_t(index) >= _faceCodes.size() || !page->canStartRowAction()) return;
    page->showSpinner();
    // Copied at the moment of choice rather than when the sheet opened, so anything stored
    // meanwhile is sent along unchanged.
    NSDictionary dic = page->alarmData().faceResultDic;
    dic["alarmType"] = _faceCodes[size_t(index)];
    page->setFacecgMouthDataParam(dic);
}

// The mode is captured with the picker, so the value goes to the mode it was picked for even if
// the page has moved to another one by the time it is confirmed.
void SASecondAlarmRowActions::sensitivityPickerPush() {
    auto page = host();
    if (!page) return;
    const int32_t mode = page->currentAlarmMode();
    auto values = SASecondAlarmRows::sensitivityPicker(page->alarmData(), mode);
    SAAlertManager::showDeviceSensitivitySetAlertWithTitle(
        values.title, values.defaultValue, values.maxValue, values.minValue,
        [actions = *this, mode](float value, NSInteger) mutable { actions.sensitivityChosen(mode, value); });
}

// All the checks come before the spinner, so a refused value leaves none running. The picker
// returns a fraction and only the whole part is sent: 49.8 becomes 49.
void SASecondAlarmRowActions::sensitivityChosen(int32_t mode, double value) {
    auto page = host();
    if (!page || !page->canStartRowAction()) return;
    if (mode != SASecondAlarmModeMotion && mode != SASecondAlarmModeEBike) return;
    page->showSpinner();
    // From the dictionary as it is now: the e-bike holder may hold regions an editor saved since.
    NSDictionary dic = SASecondAlarmRows::modeDictionary(page->alarmData(), mode);
    dic["sensitivity"] = wholePart(value);
    if (mode == SASecondAlarmModeMotion) page->setMoveSenseDataParam(dic);
    else page->setElectricDataParam(dic);
}

// No mode is captured here, unlike for sensitivity: the volume lives in the audio dictionary,
// which does not depend on the armed mode.
void SASecondAlarmRowActions::volumePickerPush() {
    auto page = host();
    if (!page) return;
    auto values = SASecondAlarmRows::volumePicker(page->alarmData());
    SAAlertManager::showDeviceSensitivitySetAlertWithTitle(
        values.title, values.defaultValue, values.maxValue, values.minValue,
        [actions = *this](float value, NSInteger) mutable { actions.volumeChosen(value); });
}

void SASecondAlarmRowActions::volumeChosen(double value) {
    auto page = host();
    if (!page || !page->canStartRowAction()) return;
    page->showSpinner();
    // The full set of audio attributes goes out with only the gain replaced. A picked 63.9 gives
    // {"audioAttr": {the other attributes, "aoGain": 63}}.
    NSDictionary attributes = page->alarmData().audioResultDic;
    attributes["aoGain"] = wholePart(value);
    page->setAoDataParam(NSDictionary{{"audioAttr", PlistValue(std::move(attributes))}});
}

// Opens the schedule editor of the current mode. The editors are separate classes with differently
// named input setters, so a generic helper fills each one and returns it as their common base,
// which lets the last two steps be shared.
void SASecondAlarmRowActions::alarmTimePush() {
    auto page = host();
    if (!page) return;
    SASecondAlarmData& data = page->alarmData();
    // Capturing this is fine because the helper runs only within this call; the block it returns
    // holds the weak host instead.
    auto store = [this](NSDictionary SASecondAlarmData::*member) { return storeInto(_host, member); };
    // The mode's editor, given a copy of the mode's parameters and storing what the device accepted.
    auto make = [&](auto editor, auto setInput, NSDictionary SASecondAlarmData::*member) {
        ((*editor).*setInput)(readOrAbsent(data.*member));
        // The same member serves as input and as destination, so an accepted schedule lands in the
        // dictionary it was read from.
        editor->setSetSuccessBackBlock(store(member));
        return std::shared_ptr<SASecondScheduleEditorVC>(editor);
    };
    std::shared_ptr<SASecondScheduleEditorVC> editor;
    switch (page->currentAlarmMode()) {
        case SASecondAlarmModeMotion:
            editor = make(NSNew<QZCSecondAlarmTimeVController>(), &QZCSecondAlarmTimeVController::setMdetectMuDic,
                          &SASecondAlarmData::resultMuDic);
            break;
        case SASecondAlarmModeArea:
            editor = make(NSNew<QZCSecondAreaAlarmTimeViewController>(),
                          &QZCSecondAreaAlarmTimeViewController::setAreaMuDic, &SASecondAlarmData::areaLionResultDic);
            break;
        case SASecondAlarmModeCover:
            editor = make(NSNew<QZCSecondHideAlarmTimeViewController>(),
                          &QZCSecondHideAlarmTimeViewController::setHideMuDic, &SASecondAlarmData::hideResultDic);
            break;
        case SASecondAlarmModeFace:
            editor = make(NSNew<QZCSecondFaceAlarmTimeViewController>(),
                          &QZCSecondFaceAlarmTimeViewController::setFaceMuDic, &SASecondAlarmData::faceResultDic);
            break;
        // Other modes, e-bike among them, open no schedule editor.
        default: return;
    }
    // The cast yields null when the page's model is not an SAChannelModel, and the editor is then
    // given a null model.
    editor->setDeviceModel(std::dynamic_pointer_cast<SAChannelModel>(page->alarmChannelModel()));
    page->pushAlarmSubPage(editor);
}

// E-bike regions take a path of their own; the other editors differ only in class and in the
// dictionary that receives their result.
void SASecondAlarmRowActions::areaEditorPush(int32_t contentType) {
    auto page = host();
    if (!page) return;
    const int32_t mode = page->currentAlarmMode();
    SASecondAlarmData& data = page->alarmData();
    if (contentType == SASecondAlarmRowArea && mode == SASecondAlarmModeEBike) {
        auto editor = NSNew<QZCElectricVehicleShapeViewController>();
        // The holder is dereferenced without a check, so it must exist before this row can be
        // tapped, even if its dictionary is empty.
        const NSDictionary& ebike = *data.electricVehicleResultDic;
        // A limit the device did not report counts as 0.
        auto count = [&](const char* key) {
            auto found = ebike.find(key);
            return found == ebike.end() ? int64_t(0) : found->second.longLongValue();
        };
        editor->setMaxCount(count("max_region_cnt"));
        editor->setMaxPointShape(count("everyregion_max_point_cnt"));
        // The editor gets the shared holder itself and no success block, so regions it writes
        // there are visible to the page at once. That is why sensitivityChosen reads the holder
        // afresh.
        editor->setParamDic(data.electricVehicleResultDic);
        editor->setDeviceModel(page->alarmChannelModel());
        page->pushAlarmSubPage(editor);
        return;
    }
    SASecondRegionEditorVC::Ptr editor;
    NSDictionary SASecondAlarmData::*result = nullptr;
    switch (contentType) {
        case SASecondAlarmRowArea:
            // E-bike was handled above, so an area row in any mode but motion opens nothing.
            if (mode != SASecondAlarmModeMotion) return;
            editor = NSNew<QZCSecondAlarmAreaViewController>();
            result = &SASecondAlarmData::resultMuDic;
            break;
        // Lines and shapes are both kept in the area mode's dictionary, so each editor's accepted
        // result replaces the whole of it, the other's part included.
        case SASecondAlarmRowLine:
            editor = NSNew<QZCSecondAlarmLineViewController>();
            result = &SASecondAlarmData::areaLionResultDic;
            break;
        case SASecondAlarmRowShape:
            editor = NSNew<QZCSecondAlarmShapeViewController>();
            result = &SASecondAlarmData::areaLionResultDic;
            break;
        case SASecondAlarmRowFaceArea:
            editor = NSNew<QZCSecondFaceAlarmAreaViewController>();
            result = &SASecondAlarmData::faceResultDic;
            break;
        default: return;
    }
    // These editors receive just the channel model, not the page's dictionary; what comes back
    // through the block is what gets stored.
    editor->setDeviceModel(page->alarmChannelModel());
    editor->setSetSuccessBlock(storeInto(_host, result));
    page->pushAlarmSubPage(editor);
}

// Each mode sets a type and a member together, and the two must stay paired or an accepted change
// would overwrite another mode's dictionary. The numbers belong to GYLightAlarmVC: motion is 0
// here, while SALightAlarmVC uses 1 for it. A mode without a case, such as e-bike, opens nothing.
void SASecondAlarmRowActions::lightAlarmPush() {
    auto page = host();
    if (!page) return;
    const int32_t mode = page->currentAlarmMode();
    int32_t type = 0;
    NSDictionary SASecondAlarmData::*result = nullptr;
    switch (mode) {
        case SASecondAlarmModeMotion: type = 0, result = &SASecondAlarmData::resultMuDic; break;
        case SASecondAlarmModeCover: type = 1, result = &SASecondAlarmData::hideResultDic; break;
        case SASecondAlarmModeFace: type = 2, result = &SASecondAlarmData::faceResultDic; break;
        case SASecondAlarmModeArea: type = 3, result = &SASecondAlarmData::areaLionResultDic; break;
        default: return;
    }
    const SASecondAlarmData& data = page->alarmData();
    auto light = NSNew<GYLightAlarmVC>();
    auto weak = _host;
    // Unlike storeInto, this block also has the page process its data again. The store comes
    // first, so that step already works from the accepted dictionary.
    light->setLightAlarmVCHandler([weak, result](NSDictionary accepted) {
        auto owner = weak.lock();
        if (!owner) return;
        owner->alarmData().*result = std::move(accepted);
        owner->allDataStartHandle();
    });
    // All four dictionaries are passed whatever the mode; the type set below tells the page which
    // one is being edited.
    light->setResultMuDic(data.resultMuDic);
    light->setFaceResultDic(data.faceResultDic);
    light->setAreaLionResultDic(data.areaLionResultDic);
    light->setHideResultDic(data.hideResultDic);
    light->setDeviceModel(page->alarmChannelModel());
    light->setType(type);
    page->pushAlarmSubPage(light);
}

void SASecondAlarmRowActions::soundListPush() {
    auto page = host();
    if (!page) return;
    const SASecondAlarmData& data = page->alarmData();
    auto list = NSNew<QZCSecondAlarmRecordListVController>();
    list->setDeviceModel(page->alarmChannelModel());
    // For a channel belonging to an NVR the list gets the channel's own feature dictionary;
    // otherwise it gets the device's information.
    list->setDeviceInfoDic(data.isBelongtoNVR ? data.channelFeatureDic : data.infoResultDic);
    page->pushAlarmSubPage(list);
}
