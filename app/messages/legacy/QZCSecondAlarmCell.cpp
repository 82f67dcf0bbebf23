/*
 * Builds, fills and lays out one row of the alarm list. The subviews are created once at init
 * without frames; reloadDataWith writes a model's texts and pictures into them and marks the row
 * for layout, and layoutSubviews then works out the geometry from the row's bounds. The two tables
 * at the top turn an alarm's type name into a text key, chosen by the kind of device. The static
 * helpers keep no cell state, so the wording of a row can be worked out without a cell.
 */
#include "messages/legacy/QZCSecondAlarmCell.h"

#include <algorithm>
#include <map>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/QZCControlFactory.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "messages/model/SAMessageTools.h"

namespace {

// Takes channels of 0 to 255. Dividing by 255.0 keeps the fraction: 57 becomes about 0.22, where
// an integer division would give 0 and so black.
UIColor::Ptr alarmCellRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// Built at the first call and kept for the life of the process. The text keys are case-sensitive:
// MOTION_DETECTION and MOVE_QUICKLY map to keys that differ only in the M of the last word. One
// value is the display text itself, which NSLocalizedString hands back unchanged when the strings
// have no entry for it.
const std::map<std::string, std::string>& cameraTypes() {
    static const std::map<std::string, std::string> table = {
        {"DISK_ERROR", "secondIPCAlarmType_Hard"},
        {"DISK_FULL", "secondIPCAlarmType_Full"},
        {"DISCONNECT", "secondIPCAlarmType_Disconnect"},
        {"ALARM_INPUT", "secondIPCAlarmType_Input"},
        {"MODBUS_ALARM", "secondIPCAlarmType_MODBUS"},
        {"VIDEO_MISS", "secondIPCAlarmType_Loses"},
        {"MOTION_DETECTION", "secondIPCAlarmType_Movement"},
        {"POWER_OFF", "secondIPCAlarmType_Power"},
        {"MANUAL_ALARM", "secondIPCAlarmType_Manual"},
        {"REGION_INVASION_ALARM", "secondIPCAlarmType_Intrusion"},
        {"TRIPWIRE_DETECTION", "secondIPCAlarmType_Tripwire"},
        {"PEOPLE_GATHERING", "secondIPCAlarmType_Aggregation"},
        {"OVERCROWDING_DETECTION", "secondIPCAlarmType_Overstrength"},
        {"COVER_ALARM", "secondIPCAlarmType_Occlusion"},
        {"SCENE_CHANGE", "secondIPCAlarmType_Scene"},
        {"VIRTUAL_FOCUS", "secondIPCAlarmType_Focus"},
        {"FIREWORK_DETECTION", "secondIPCAlarmType_Pyrotechnic"},
        {"WANDERING_DETECTION", "secondIPCAlarmType_Hovering"},
        {"MOVE_QUICKLY", "secondIPCAlarmType_movement"},
        {"OBJECT_MOVED", "secondIPCAlarmType_Removed"},
        {"OBJECT_LEFT", "secondIPCAlarmType_Left"},
        {"SPACE_OCCUPANCY_DETECTION", "secondIPCAlarmType_Space"},
        {"VOICE_RISE_DETECTION", "home_alarm_default"},
        {"VOICE_DROP_DETECTION", "home_alarm_default"},
        {"SCREAM_DETECTION", "home_alarm_default"},
        {"PD_ALARM", "msg_alarm_type_4"},
        {"PEOPLE_LEAVING", "msg_alarm_type_28"},
        {"FACE_DECTECTION_ALARM", "second_all_face_sense"},
        {"FACE_RECOGNITION_ALARM", "second_seting_AlarmFace"},
        {"FACE_MASK_ALARM", "msg_alarm_type_43"},
        {"FACE_NO_MASK_ALARM", "msg_alarm_type_44"},
        {"TEMPERATURE_DETECTION", "msg_alarm_type_49"},
        {"MATERIAL_TEMPERATURE_DETECTION", "msg_alarm_type_50"},
        {"EBIKE_DETECTION_ALARM", "电动车检测报警"},
        {"HIGH_ALTITUDE_PARABOLIC", "msg_alarm_type_48"},
    };
    return table;
}

// Shares many type names with the camera table but mostly with other texts, so the two cannot be
// merged: VIDEO_MISS gives secondNVRAlarmType_Loses here and secondIPCAlarmType_Loses there. Two
// names may share one text, as PEOPLE_LEAVING and LEAVING_DETECTION do.
const std::map<std::string, std::string>& recorderTypes() {
    static const std::map<std::string, std::string> table = {
        {"MOTION_DETECTION", "secondIPCAlarmType_Movement"},
        {"IPC_SWITCH_ALARM", "secondNVRAlarmType_Switch"},
        {"VIDEO_MISS", "secondNVRAlarmType_Loses"},
        {"ALARM_INPUT_BOX", "secondNVRAlarmType_Box"},
        {"INTERNAL_ALARM", "secondNVRAlarmType_Input"},
        {"TRIPWIRE_AND_INVASION_ALARM", "secondNVRAlarmType_LineAndArea"},
        {"COVER_ALARM", "secondNVRAlarmType_Occlusion"},
        {"VOICE_DETECTION", "secondNVRAlarmType_Sound"},
        {"VIRTUAL_FOCUS", "secondNVRAlarmType_Focus"},
        {"WANDERING_DETECTION", "secondNVRAlarmType_Hovering"},
        {"FIREWORK_DETECTION", "secondNVRAlarmType_Smoke"},
        {"SCENE_CHANGE", "secondNVRAlarmType_Scene"},
        {"TAKE_AND_LEAVE", "secondNVRAlarmType_Remaining"},
        {"CROWD_DENSITY", "secondNVRAlarmType_Crowd"},
        {"MOVE_QUICKLY", "secondNVRAlarmType_Fast"},
        {"DISK_MISS", "secondNVRAlarmType_Diskerror"},
        {"FACE_DECTECTION_ALARM", "secondNVRAlarmType_Mask_Detect"},
        {"MASK_DETECTION", "secondNVRAlarmType_Mask_Detect"},
        {"PEOPLE_LEAVING", "secondNVRAlarmType_Pdl"},
        {"LEAVING_DETECTION", "secondNVRAlarmType_Pdl"},
    };
    return table;
}

}  // namespace

// Taking the shorter side gives the same unit in both orientations. On a screen 375 points wide u
// is 0.5, so the 190 u thumbnail is 95 points wide.
CGFloat QZCSecondAlarmCell::unit() { return std::min(lvScreenWidth(), lvScreenHeight()) / 750; }

void QZCSecondAlarmCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setBackgroundColor(UIColor::whiteColor());
    createView();
}

void QZCSecondAlarmCell::createView() {
    const CGFloat u = unit();
    // No picture yet: the icon depends on the alarm's category, which the first fill brings.
    _headView = UIImageView::imageViewWithImage(nullptr);
    _readImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("icon_alarm_noread"));
    _alarmLabel = UILabel::labelWithFrame(CGRectZero);
    _alarmLabel->setNumberOfLines(0);
    _alarmLabel->setFont(UIFont::systemFontOfSize(15));
    _alarmLabel->setTextAlignment(NSTextAlignmentLeft);
    _alarmLabel->setTextColor(alarmCellRgb(57, 57, 67));
    _guidLabel = UILabel::labelWithFrame(CGRectZero);
    _guidLabel->setNumberOfLines(0);
    _guidLabel->setFont(UIFont::systemFontOfSize(13));
    _guidLabel->setTextAlignment(NSTextAlignmentLeft);
    _guidLabel->setTextColor(alarmCellRgb(164, 164, 177));
    _timeLabel = UILabel::labelWithFrame(CGRectZero);
    _timeLabel->setFont(UIFont::systemFontOfSize(24 * u));
    _timeLabel->setTextColor(alarmCellRgb(164, 164, 177));
    _iconImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("alarm_defaut_icon"));
    _iconImageView->setClipsToBounds(true);
    _iconImageView->setAccessibilityIdentifier("legacyAlarmPicture");
    _videoImageBack = UIImageView::imageViewWithImage(UIImage::imageNamed("bg_alarm_video"));
    _videoImageBack->setAlpha(0.5);
    _videoImage = UIImageView::imageViewWithImage(UIImage::imageNamed("icon_video_Type"));
    // The badge parts are children of the thumbnail, so their frames are in its coordinates and
    // they move and clip with it.
    _iconImageView->addSubview(_videoImageBack);
    _iconImageView->addSubview(_videoImage);
    _lionView = creatLineWithFrame(CGRectZero, alarmCellRgb(227, 227, 231));
    _lionView->setBackgroundColor(alarmCellRgb(227, 227, 231));  // the line image of a zero frame is none
    // The list type is spelled out because the parts are pointers to different view classes. The
    // separator comes last and so lies on top.
    for (const UIView::Ptr& part : std::initializer_list<UIView::Ptr>{_headView, _readImageView, _alarmLabel, _timeLabel,
                                                                       _guidLabel, _iconImageView, _lionView})
        contentView()->addSubview(part);
}

void QZCSecondAlarmCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat u = unit();
    const CGRect bounds = contentView()->bounds();
    const CGFloat H = bounds.size.height, W = bounds.size.width;
    const auto moveIcon = UIImage::imageNamed("alarm_move_icon");
    // The icon's side is the width of a reference picture, or 30 u if that picture is missing. The
    // dot and the texts are placed from the icon's edge, so this one value shifts the whole left
    // part.
    const CGFloat s = moveIcon ? moveIcon->size().width : 30 * u;
    _headView->setFrame(CGRectMake(30 * u, (H - s) / 2, s, s));
    // The dot overlaps the icon's right edge by 2 points.
    _readImageView->setFrame(CGRectMake(CGRectGetMaxX(_headView->frame()) - 2, _headView->frame().origin.y + 2, 16 * u, 16 * u));
    _iconImageView->setFrame(CGRectMake(W - 30 * u - 190 * u, (H - 130 * u) / 2, 190 * u, 130 * u));
    // The texts stop short of the thumbnail rather than run under it.
    const CGFloat x = CGRectGetMaxX(_readImageView->frame()) + 30 * u;
    // With u = 0.5, a row 375 wide and an icon of 30: the thumbnail starts at 265, the dot ends at
    // 51, x is 66 and the width is 265 - 10 - 66 = 189. A very narrow row gives 0 instead of a
    // negative width.
    const CGFloat width = std::max<CGFloat>(0, _iconImageView->frame().origin.x - 20 * u - x);
    // The three lines hang on the row's middle: -35 u to -5 u, 8 u to 38 u and 44 u to 70 u. The
    // row must be at least 140 u high to hold the last one.
    _alarmLabel->setFrame(CGRectMake(x, H / 2 - 35 * u, width, 30 * u));
    _timeLabel->setFrame(CGRectMake(x, H / 2 + 8 * u, width, 30 * u));
    // The source line under the time, the clip badge in the thumbnail's lower left corner.
    _guidLabel->setFrame(CGRectMake(x, H / 2 + 44 * u, width, 26 * u));
    // The thumbnail is 130 u high, so this 52 by 36 backing ends on its lower edge. The 28 by 24
    // sign is centred in it: 12 u from the left and 6 u from the top.
    _videoImageBack->setFrame(CGRectMake(0, 130 * u - 36 * u, 52 * u, 36 * u));
    _videoImage->setFrame(CGRectMake(12 * u, 130 * u - 30 * u, 28 * u, 24 * u));
    _lionView->setFrame(CGRectMake(0, H - 0.5, W, 0.5));
}

// Only the exact text "IPC" picks the camera table; an empty device type counts as a recorder. A
// type the chosen table lacks gets the default text, even if the other table knows it:
// OVERCROWDING_DETECTION on a recorder shows home_alarm_default.
std::string QZCSecondAlarmCell::alarmTypeKey(const std::string& alarmType, const std::string& deviceType) {
    const auto& table = deviceType == "IPC" ? cameraTypes() : recorderTypes();
    const auto found = table.find(alarmType);
    return found == table.end() ? "home_alarm_default" : found->second;
}

// A recorder channel without a name does not fall back to the device's name: serial ABC and
// channel 2 give "ABC_2", which still tells the channels of one recorder apart.
std::string QZCSecondAlarmCell::sourceName(const QZCAlarmModel& model, const SADeviceBaseModel& device) {
    if (device.isBelongtoNVR) return device.channelName.empty() ? device.deviceSn + "_" + model.dcn : device.channelName;
    return device.deviceName.empty() ? device.deviceSn : device.deviceName;
}

std::string QZCSecondAlarmCell::timeOfDay(const std::string& time) {
    // The check covers the last read, characters 17 and 18; substr would throw on a start beyond
    // the end. The separators are not looked at: "2024-05-06 07:08:09" gives "07:08:09", and so
    // would other characters between the digits.
    if (time.size() < 19) return time;
    return time.substr(11, 2) + ":" + time.substr(14, 2) + ":" + time.substr(17, 2);
}

bool QZCSecondAlarmCell::showsClipBadge(const QZCAlarmModel& model) {
    return model.hasClip() && model.atype != "EBIKE_DETECTION_ALARM" && model.atype != "TEMPERATURE_DETECTION" &&
           model.atype != "MATERIAL_TEMPERATURE_DETECTION";
}

void QZCSecondAlarmCell::reloadDataWith(const QZCAlarmModel::Ptr& model, const SADeviceBaseModel::Ptr& deviceModel,
                                        CGFloat, const NSIndexPath&) {
    // Without a model the row keeps what it showed before.
    if (!model) return;
    const bool badge = showsClipBadge(*model);
    _videoImageBack->setHidden(!badge);
    _videoImage->setHidden(!badge);
    // The path is derived from the alarm's time and ids, so the row needs no word from the
    // download. If the file is not there yet the default picture shows, and updateAlarmImage puts
    // in the real one later.
    showThumbnail(SAMessageWarnItemCell::getRandomPicLocalPath(model->atss, model->aguid, model->dguid));
    // Only the value 1 counts as read; any other shows the dot.
    _readImageView->setHidden(model->bRead == 1);
    _alarmLabel->setText(NSLocalizedString(alarmTypeKey(model->atype, model->deviceType), ""));
    // An alarm whose device is not known is named by the device id it carries.
    _guidLabel->setText(NSLocalizedString("alarm_resource", "") + (deviceModel ? sourceName(*model, *deviceModel) : model->dguid));
    _timeLabel->setText(timeOfDay(model->atss));
    _headView->setImage(UIImage::imageNamed(getIconNameWithAlarmCategory(model->alarmCategory)));
    _model = model;
    setNeedsLayout();
}

// Changes the thumbnail alone and does not check which alarm the row holds now. As rows are
// reused, the caller has to pick the row that still shows the picture's alarm.
void QZCSecondAlarmCell::updateAlarmImage(const std::string& path) { showThumbnail(path); }

// Sets both the picture and the backing's opacity on either outcome, so a reused row keeps nothing
// of its last alarm. The backing is solid over a real picture and half transparent over the
// default one.
void QZCSecondAlarmCell::showThumbnail(const std::string& path) {
    const auto image = path.empty() ? nullptr : UIImage::imageWithContentsOfFile(path);
    _iconImageView->setImage(image ? image : UIImage::imageNamed("alarm_defaut_icon"));
    _videoImageBack->setAlpha(image ? 1 : 0.5);
}

std::string QZCSecondAlarmCell::getIconNameWithAlarmCategory(const std::string& category) {
    return SAMessageTools::getIconNameWithAlarmCategory(category);
}

UIImageView::Ptr QZCSecondAlarmCell::creatLineWithFrame(CGRect frame, const UIColor::Ptr& backgroundColor) {
    return QZCControlFactory::creatLineWithFrame(frame, backgroundColor);
}
