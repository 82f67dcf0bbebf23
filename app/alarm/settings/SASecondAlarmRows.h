#pragma once
// The rows of the second-generation alarm page and what they do. The page owns the parameter dictionaries;
// the builder turns them and the armed mode into sections of rows, and the actions answer taps, switches,
// sheets and pickers by handing writes, pushes and rebuilds back to the page (SASecondAlarmRowsHost).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "Foundation/PlistValue.h"
#include "common/cells/SASetingBaseModel.h"
#include "home/SADeviceBaseModel.h"

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/Forward.h"

// The page's parameter dictionaries (an absent one is empty).
struct SASecondAlarmData {
    NSDictionary resultMuDic;        // motion detection
    NSDictionary areaLionResultDic;  // region intrusion and trip-wire
    NSDictionary hideResultDic;      // cover alarm
    NSDictionary faceResultDic;      // face detection
    // E-bike detection: one holder the page and the e-bike region editor both keep, so the regions the
    // editor stores after the device accepted them are the page's too. Never null; a write replaces its
    // content, never the holder.
    std::shared_ptr<NSDictionary> electricVehicleResultDic = std::make_shared<NSDictionary>();
    NSDictionary audioResultDic;     // "aoGain"
    NSDictionary supportResultDic;   // detection abilities
    NSDictionary infoResultDic;      // hardware information
    NSDictionary channelFeatureDic;  // per-channel features behind an NVR ("all")
    NSDictionary audioAbilityDic;    // "baoadjustSupport"
    bool isBelongtoNVR = false;
};

// Armed modes.
enum : int32_t {
    SASecondAlarmModeMotion = 0,
    SASecondAlarmModeArea = 1,
    SASecondAlarmModeFace = 2,
    SASecondAlarmModeCover = 3,
    SASecondAlarmModeEBike = 4,
    SASecondAlarmModeClose = 5,
};

// Row purposes (the row model's contentType).
enum : int32_t {
    SASecondAlarmRowSounds = 0,
    SASecondAlarmRowMode = 1,
    SASecondAlarmRowSensitivity = 2,
    SASecondAlarmRowSchedule = 3,
    SASecondAlarmRowAlarmSound = 4,
    SASecondAlarmRowVolume = 5,
    SASecondAlarmRowLight = 6,
    SASecondAlarmRowTrace = 7,
    SASecondAlarmRowArea = 8,
    SASecondAlarmRowFaceType = 9,
    SASecondAlarmRowFaceArea = 10,
    SASecondAlarmRowLine = 11,
    SASecondAlarmRowShape = 12,
    SASecondAlarmRowClient = 13,
};

using SASecondAlarmSection = std::vector<SASetingBaseModel::Ptr>;
using SASecondAlarmSections = std::vector<SASecondAlarmSection>;

namespace SASecondAlarmRows {

// The sections of the mode's rows: the alarm-sound section first when shown (modes 0 to 3), then the mode's.
SASecondAlarmSections build(const SASecondAlarmData& data, int32_t mode);

// The dictionary of a mode (an empty one for no alarm).
const NSDictionary& modeDictionary(const SASecondAlarmData& data, int32_t mode);

// The dictionary the abilities "bAlarmSoundSupport", "bDualLightSupport", "bAlarmLightSupport" come from:
// the first element of channelFeatureDic."all" behind an NVR, else infoResultDic.
NSDictionary abilitySource(const SASecondAlarmData& data);

// The light text of a "WhiteLight" value.
std::string lightAlarmLabelContent(const PlistValue& whiteLight);
// The title of a face alarm type code ("MaskDet", "NoMaskDet", "FaceDet"); the code itself for another one.
std::string faceTypeTitle(const std::string& code);

// The mode sheet: its titles, and in modeArray the mode of each entry, index for index.
std::vector<std::string> getAlarmTypeSheetArray(const SASecondAlarmData& data, std::vector<int32_t>& modeArray);
// The face type sheet's titles, one per element of faceResultDic."alarmTypeList".
std::vector<std::string> getFaceSheetArray(const SASecondAlarmData& data);

// Geometry (S the shorter screen side).
CGFloat rowHeight(int64_t cellType);  // 120 x S / 750 for kinds 2 and 3, else 100 x S / 750
CGFloat headerHeight();                // 30 x S / 750
CGFloat footerHeight();                // 0.001

// The pickers' values: the default clamped into [minimum, maximum].
struct PickerValues {
    std::string title;
    int64_t defaultValue = 0, maxValue = 0, minValue = 0;
};
PickerValues sensitivityPicker(const SASecondAlarmData& data, int32_t mode);
PickerValues volumePicker(const SASecondAlarmData& data);

}  // namespace SASecondAlarmRows

// What the rows need from the page. Writes complete as the page's single writes: the page stores the
// dictionary when the device accepts it and rebuilds the rows either way.
class SASecondAlarmRowsHost {
public:
    virtual ~SASecondAlarmRowsHost() = default;

    virtual SASecondAlarmData& alarmData() = 0;
    virtual int32_t currentAlarmMode() const = 0;
    virtual const SADeviceBaseModel::Ptr& alarmChannelModel() const = 0;
    // False while a group of commands is in flight: row actions are refused then.
    virtual bool canStartRowAction() const { return true; }

    virtual void showSpinner() = 0;
    virtual void dismissSpinner() = 0;

    virtual void setMoveSenseDataParam(const NSDictionary& dic) = 0;
    virtual void setAreaLionDataParam(const NSDictionary& dic) = 0;
    virtual void setHideDataParam(const NSDictionary& dic) = 0;
    virtual void setFacecgMouthDataParam(const NSDictionary& dic) = 0;
    virtual void setElectricDataParam(const NSDictionary& dic) = 0;
    virtual void setAoDataParam(const NSDictionary& dic) = 0;  // {"audioAttr": attributes}

    // The mode change to a mode other than the current one.
    virtual void handleSelectModeData(int32_t mode) = 0;
    // Rebuilds the rows from the dictionaries and reloads the table.
    virtual void allDataStartHandle() = 0;
    // Pushes a sub-page animated on the page's navigation controller.
    virtual void pushAlarmSubPage(const std::shared_ptr<UIViewController>& page) = 0;
};

// The row actions of the page. Holds the page weakly: sub-pages' blocks outliving it do nothing.
class SASecondAlarmRowActions {
public:
    explicit SASecondAlarmRowActions(std::weak_ptr<SASecondAlarmRowsHost> host) : _host(std::move(host)) {}

    // A tap on a row (by its contentType).
    void didSelectRow(const SASetingBaseModel& row);
    // A switch row's new state (alarm sound, tracking, client alarm).
    void switchChanged(const SASetingBaseModel& row, bool btnStatus);

    void alarmTypeSheetPush();
    void faceSheetPush();
    void alarmTimePush();
    void sensitivityPickerPush();
    void volumePickerPush();
    void areaEditorPush(int32_t contentType);
    void lightAlarmPush();
    void soundListPush();

    // What the sheets choose (also what their blocks call).
    void modeSheetChose(NSInteger index);
    void faceSheetChose(NSInteger index);
    void sensitivityChosen(int32_t mode, double value);
    void volumeChosen(double value);

    // The modes of the last mode sheet's entries.
    const std::vector<int32_t>& modeArray() const { return _modeArray; }

private:
    std::shared_ptr<SASecondAlarmRowsHost> host() const { return _host.lock(); }

    std::weak_ptr<SASecondAlarmRowsHost> _host;
    std::vector<int32_t> _modeArray;
    std::vector<std::string> _faceCodes;
};
