// The record of the per-device alarm list, its cell's tables and thumbnail, the list's grouping by day and its
// titles, and the clip page's time texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Foundation/NSBundle.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "UIKit/UIImage.h"
#include "messages/legacy/QZCAlarmModel.h"
#include "messages/legacy/QZCSecondAlarmCell.h"
#include "messages/legacy/QZCSecondAlarmVideoViewController.h"
#include "messages/legacy/QZCSecondAlarmViewController.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "support/TestSupport.h"

namespace NimbravaTest {
namespace {

// Builds one alarm as the dictionary that initAlarmModelWithDictionary takes. The uuid follows
// from the id, so id 1 gives "u1". There is no readStatus and no videoPath, so records made from
// it count as read and have no clip until a test sets avd.
PlistValue item(const std::string& time, long long id, const std::string& type = "MOTION_DETECTION") {
    return NSDictionary{{"alarmUuid", "u" + std::to_string(id)}, {"alarmTime", time}, {"id", id},
                        {"alarmType", type}, {"deviceSn", "NBV1"}, {"channelId", 2}};
}

TEST(QZCAlarmModel, FieldsComeFromTheItemKeysAndUnknownKeysAreIgnored) {
    const auto model = QZCAlarmModel::initAlarmModelWithDictionary(NSDictionary{
        {"alarmUuid", "abc"}, {"alarmPicPath", "/mnt/sd/alarm/abc.jpg"}, {"alarmTime", "2024-05-06 07:08:09"},
        {"alarmType", "VIDEO_MISS"}, {"videoPath", "/mnt/sd0/record/x.mp4"}, {"channelId", 3}, {"deviceSn", "NBV1"},
        {"id", 77}, {"readStatus", "UNREAD"}, {"deviceType", "IPC"}, {"alarmCategory", "MOTION_DETECTION"},
        {"channelName", "Gate"}, {"accessProtocol", "REDERIRE1"}, {"cloudAlarm", "0"}, {"somethingElse", "x"}});
    EXPECT_EQ(model->aguid, "abc");
    EXPECT_EQ(model->apic, "/mnt/sd/alarm/abc.jpg");
    EXPECT_EQ(model->atss, "2024-05-06 07:08:09");
    EXPECT_EQ(model->atype, "VIDEO_MISS");
    EXPECT_EQ(model->avd, "/mnt/sd0/record/x.mp4");
    // The channel goes in as the number 3 and is kept as text; channelNumber() turns it back into
    // a number.
    EXPECT_EQ(model->dcn, "3");
    EXPECT_EQ(model->channelNumber(), 3);
    EXPECT_EQ(model->dguid, "NBV1");
    EXPECT_EQ(model->ID, 77);
    EXPECT_EQ(model->bRead, 0);
    EXPECT_EQ(model->channelName, "Gate");
    EXPECT_EQ(model->accessProtocol, "REDERIRE1");
    // None of the keys above feeds these three fields. In particular alarmPicPath lands in apic,
    // while alarmPic stays empty until it is set below.
    EXPECT_TRUE(model->amsg.empty() && model->dname.empty() && model->alarmPic.empty());
    // Key-value access: the record's own names, nothing for the rest.
    EXPECT_EQ(model->valueForKey("aguid").stringValue(), "abc");
    EXPECT_EQ(model->valueForKey("ID").integerValue(), 77);
    // Lookup goes by field name, not by item key: the uuid is held under "aguid", so asking for
    // "alarmUuid" gives null.
    EXPECT_TRUE(model->valueForKey("alarmUuid").isNull());
    // Setting a name that is not a field must return quietly; an exception here would fail the
    // test.
    model->setValueForKey("gone", "notAField");
    model->setValueForKey("/tmp/p.jpg", "alarmPic");
    EXPECT_EQ(model->alarmPic, "/tmp/p.jpg");
    // Read unless it says "UNREAD"; an absent status counts as read.
    EXPECT_EQ(QZCAlarmModel::initAlarmModelWithDictionary(NSDictionary{{"readStatus", "READ"}})->bRead, 1);
    EXPECT_EQ(QZCAlarmModel::initAlarmModelWithDictionary(NSDictionary{})->bRead, 1);
    // Input that is no dictionary still yields a record, with the same read default as an empty
    // dictionary, so the result can be dereferenced.
    EXPECT_EQ(QZCAlarmModel::initAlarmModelWithDictionary(PlistValue("not a dictionary"))->bRead, 1);
}

// The same type can lead to different keys depending on the device type. DISK_FULL has a key of
// its own for "IPC" but falls back to home_alarm_default for "NVR", and an empty device type takes
// the NVR key for FIREWORK_DETECTION. Types not in the table end at home_alarm_default for both
// kinds.
TEST(QZCSecondAlarmCell, TypeKeysByDeviceKind) {
    struct Case {
        const char* type;
        const char* deviceType;
        const char* key;
    } cases[] = {
        {"VIDEO_MISS", "IPC", "secondIPCAlarmType_Loses"},
        {"VIDEO_MISS", "NVR", "secondNVRAlarmType_Loses"},
        {"DISK_FULL", "IPC", "secondIPCAlarmType_Full"},
        {"DISK_FULL", "NVR", "home_alarm_default"},
        {"MOVE_QUICKLY", "IPC", "secondIPCAlarmType_movement"},
        {"MOVE_QUICKLY", "NVR", "secondNVRAlarmType_Fast"},
        {"FIREWORK_DETECTION", "IPC", "secondIPCAlarmType_Pyrotechnic"},
        {"FIREWORK_DETECTION", "", "secondNVRAlarmType_Smoke"},
        {"PEOPLE_LEAVING", "IPC", "msg_alarm_type_28"},
        {"LEAVING_DETECTION", "NVR", "secondNVRAlarmType_Pdl"},
        {"FACE_DECTECTION_ALARM", "IPC", "second_all_face_sense"},
        {"MASK_DETECTION", "NVR", "secondNVRAlarmType_Mask_Detect"},
        {"SCREAM_DETECTION", "IPC", "home_alarm_default"},
        {"EBIKE_DETECTION_ALARM", "IPC", "电动车检测报警"},
        {"NO_SUCH_TYPE", "IPC", "home_alarm_default"},
        {"NO_SUCH_TYPE", "NVR", "home_alarm_default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QZCSecondAlarmCell::alarmTypeKey(c.type, c.deviceType), c.key) << c.type << " " << c.deviceType;
    EXPECT_EQ(QZCSecondAlarmCell::getIconNameWithAlarmCategory("PD_ALARM"), "msg_warn_icon3");
    EXPECT_EQ(QZCSecondAlarmCell::getIconNameWithAlarmCategory("UNKNOWN_ALARM"), "msg_warn_icon7");
    EXPECT_EQ(QZCSecondAlarmCell::getIconNameWithAlarmCategory("whatever"), "msg_warn_icon7");
}

TEST(QZCSecondAlarmCell, SourceTimeAndBadge) {
    // The record carries serial NBV1 and channel 2, the recorder below serial NBV2. The expected
    // "NBV2_2" therefore shows that the serial comes from the device and the channel number from
    // the record, without adding one.
    auto record = QZCAlarmModel::initAlarmModelWithDictionary(item("2024-05-06 07:08:09", 1));
    SADeviceBaseModel recorder;
    recorder.deviceSn = "NBV2";
    recorder.isBelongtoNVR = true;
    EXPECT_EQ(QZCSecondAlarmCell::sourceName(*record, recorder), "NBV2_2") << "an unnamed recorder channel";
    recorder.channelName = "Dock";
    EXPECT_EQ(QZCSecondAlarmCell::sourceName(*record, recorder), "Dock");
    // Without the recorder flag the name has no channel suffix: deviceName if there is one,
    // otherwise the bare serial.
    SADeviceBaseModel camera;
    camera.deviceSn = "NBV1";
    EXPECT_EQ(QZCSecondAlarmCell::sourceName(*record, camera), "NBV1");
    camera.deviceName = "Porch";
    EXPECT_EQ(QZCSecondAlarmCell::sourceName(*record, camera), "Porch");
    EXPECT_EQ(QZCSecondAlarmCell::timeOfDay("2024-05-06 07:08:09"), "07:08:09");
    EXPECT_EQ(QZCSecondAlarmCell::timeOfDay("2024-05-06"), "2024-05-06") << "a short time shows as it stands";
    EXPECT_FALSE(QZCSecondAlarmCell::showsClipBadge(*record)) << "no clip";
    record->avd = "/mnt/sd0/record/a.mp4";
    EXPECT_TRUE(QZCSecondAlarmCell::showsClipBadge(*record));
    // The clip path set above stays in place, so here the type alone hides the badge.
    for (const char* type : {"TEMPERATURE_DETECTION", "MATERIAL_TEMPERATURE_DETECTION", "EBIKE_DETECTION_ALARM"}) {
        record->atype = type;
        EXPECT_FALSE(QZCSecondAlarmCell::showsClipBadge(*record)) << type;
    }
}

TEST(QZCSecondAlarmCell, TheThumbnailIsReadFromTheCacheAtEveryFill) {
    // Declared first, so it is destroyed last, after the cell and the records.
    ScopedTemporaryHome home;
    auto record = QZCAlarmModel::initAlarmModelWithDictionary(item("2024-05-06 07:08:09", 1));
    record->avd = "/mnt/sd0/record/a.mp4";
    auto channel = std::make_shared<SADeviceBaseModel>();
    channel->deviceSn = "NBV1";
    // One cell serves all the fills below, as in a reusing table, so each fill has to replace what
    // the one before left behind.
    auto cell = NSAlloc<QZCSecondAlarmCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "QZCSecondAlarmCell");
    cell->reloadDataWith(record, channel, 375, NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(cell->iconImageView()->image(), UIImage::imageNamed("alarm_defaut_icon"));
    EXPECT_DOUBLE_EQ(cell->videoImageBack()->alpha(), 0.5);
    EXPECT_TRUE(cell->readImageView()->isHidden()) << "no read status counts as read";
    // The list page's cache file for this record; the ":" of the time written "-".
    const std::string path = SAMessageWarnItemCell::getRandomPicLocalPath(record->atss, record->aguid, record->dguid);
    // The name is serial, uuid and time run together: NBV1, u1, then the time. Only the end is
    // compared, which leaves the folder open.
    EXPECT_TRUE(path.ends_with("NBV1u12024-05-06 07-08-09.jpg")) << path;
    // Not a picture: the default stays.
    { std::ofstream(path) << "not a jpeg"; }
    // The stream's block has ended, so the text is flushed and the file closed before this fill
    // reads it.
    cell->reloadDataWith(record, channel, 375, NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(cell->iconImageView()->image(), UIImage::imageNamed("alarm_defaut_icon"));
    // Encoding the default icon gives a real JPEG without a separate fixture. It replaces the text
    // file at the same path, so only the file's content differs from the previous fill.
    const auto picture = UIImageJPEGRepresentation(UIImage::imageNamed("alarm_defaut_icon"), 0.8);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->writeToFile(path, true));
    cell->reloadDataWith(record, channel, 375, NSIndexPath::indexPathForRow(0, 0));
    EXPECT_NE(cell->iconImageView()->image(), UIImage::imageNamed("alarm_defaut_icon"));
    EXPECT_DOUBLE_EQ(cell->videoImageBack()->alpha(), 1);
    // A path with no file brings back the half-transparent look, so a cell that showed a picture
    // does not keep its full opacity.
    cell->updateAlarmImage(path + ".missing");
    EXPECT_DOUBLE_EQ(cell->videoImageBack()->alpha(), 0.5);
    // A name out of service values that would leave the folder is none.
    EXPECT_EQ(SAMessageWarnItemCell::getRandomPicLocalPath("2024", "/../../x", "NBV1"), "");
}

TEST(QZCSecondAlarmViewController, GroupingAppendsToTheDayAndSortsDaysNewestFirst) {
    std::vector<QZCSecondAlarmViewController::Section> sections;
    std::vector<QZCAlarmModel::Ptr> staged;
    // The days arrive out of order and the 6th is split by another day, so both sorting and
    // grouping are needed. The result is {1, 3} for the 6th, {4} for the 5th and {2} for the 4th.
    for (const auto& [time, id] : std::vector<std::pair<std::string, long long>>{
             {"2024-05-06 10:00:00", 1}, {"2024-05-04 09:00:00", 2}, {"2024-05-06 08:00:00", 3}, {"2024-05-05 23:00:00", 4}})
        staged.push_back(QZCAlarmModel::initAlarmModelWithDictionary(item(time, id)));
    QZCSecondAlarmViewController::handleAlarmInfo(sections, staged);
    // The call takes the staged records over and leaves the list empty, so a later page cannot add
    // them twice.
    EXPECT_TRUE(staged.empty());
    // An assertion that stops the test, because the lines below index into the sections.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].size(), 2u);
    EXPECT_EQ(sections[0][0]->ID, 1);
    EXPECT_EQ(sections[0][1]->ID, 3) << "staging order within a day";
    EXPECT_EQ(sections[1][0]->ID, 4);
    EXPECT_EQ(sections[2][0]->ID, 2);
    // A later page whose first records belong to the oldest day shown joins that day's section.
    staged = {QZCAlarmModel::initAlarmModelWithDictionary(item("2024-05-04 08:00:00", 5)),
              QZCAlarmModel::initAlarmModelWithDictionary(item("2024-05-03 08:00:00", 6))};
    // Existing sections are kept and extended: record 5 goes behind record 2 in the section of the
    // 4th, and record 6 opens a fourth section for the 3rd.
    QZCSecondAlarmViewController::handleAlarmInfo(sections, staged);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[2].size(), 2u);
    EXPECT_EQ(sections[2][1]->ID, 5);
    EXPECT_EQ(sections[3][0]->ID, 6);
}

TEST(QZCSecondAlarmViewController, TitleOfTheChannel) {
    SADeviceBaseModel channel;
    channel.deviceSn = "NBV2";
    channel.channelId = "2";
    // The device's channelId counts from zero and the title from one, so "2" is shown as 3. A
    // channel name replaces the whole text.
    EXPECT_EQ(QZCSecondAlarmViewController::pageTitle(channel), "NBV2_3");
    channel.channelName = "Dock";
    EXPECT_EQ(QZCSecondAlarmViewController::pageTitle(channel), "Dock");
}

// Part seconds are cut, not rounded: 59999 ms stays 00:59. Minutes do not roll over into hours, so
// 6000000 / 60000 gives 100:00, and a negative time is shown as zero.
TEST(QZCSecondAlarmVideoViewController, MillisecondsAsMinutesAndSeconds) {
    struct Case {
        long long ms;
        const char* text;
    } cases[] = {{0, "00:00"}, {65000, "01:05"}, {59999, "00:59"}, {600000, "10:00"}, {6000000, "100:00"}, {-5000, "00:00"}};
    for (const auto& c : cases) EXPECT_EQ(QZCSecondAlarmVideoViewController::calculatePlayTime(c.ms), c.text) << c.ms;
}

}  // namespace
}  // namespace NimbravaTest
