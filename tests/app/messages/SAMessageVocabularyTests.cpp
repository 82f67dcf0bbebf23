// The alarm vocabulary, row by row, and the message model as the mapper reads it.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/PlistJSON.h"
#include "Foundation/PlistValue.h"
#include "messages/model/SAMessageModel.h"
#include "messages/model/SAMessageTools.h"

namespace {

// Checks the static lookups of SAMessageTools against the app's string table, and the mapping from
// JSON to SAMessageModel. Expected texts are not spelled out: the tests build a numbered key and
// look it up through NSLocalizedString, so a reworded translation passes while a row tied to
// another number's text fails. A key absent from the table comes back as the key itself, hence the
// extra checks that a text differs from its key. The model tests pass JSON text through
// PlistValueFromJSONText and mj_objectWithKeyValues, then read the fields back. The tests share no
// state and can run in any order.
TEST(SAMessageTools, CategoriesGiveTheirIconAndName) {
    // Six categories own a number. The empty string, the lower-case spelling and "ALL" share 7
    // with UNKNOWN_ALARM, so the match is on the exact, case-sensitive text.
    const struct {
        std::string category;
        int number;
    } rows[] = {{"DEVICE_ALARM", 1}, {"MOTION_DETECTION", 2}, {"PD_ALARM", 3}, {"REGION_INVASION_ALARM", 4},
                {"COVER_ALARM", 5},  {"INTELLIGENCE", 6},     {"UNKNOWN_ALARM", 7}, {"", 7},
                {"motion_detection", 7}, {"ALL", 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.category);
        EXPECT_EQ(SAMessageTools::getIconNameWithAlarmCategory(row.category), "msg_warn_icon" + std::to_string(row.number));
        const std::string name = SAMessageTools::getNameWithAlarmCategory(row.category);
        EXPECT_EQ(name, NSLocalizedString("msg_name_" + std::to_string(row.number), ""));
        // If the key were missing from the table, both sides of the check above would be the bare
        // key and it would pass.
        EXPECT_NE(name, "msg_name_" + std::to_string(row.number)) << "a text in the table";
    }
}

TEST(SAMessageTools, EveryEventTypeHasItsNumberedText) {
    // The order carries the numbering: entry i stands for msg_alarm_type_(i + 1), so
    // DEVICE_OFFLINE is 1, MOTION_DETECTION is 3 and LEAVING_DETECTION is 55. Inserting or sorting
    // a name shifts the numbers after it. FACE_DECTECTION_ALARM must keep its spelling, because
    // the lookup matches it as written.
    const char* types[] = {"DEVICE_OFFLINE", "DISK_FAILURE", "MOTION_DETECTION", "PD_ALARM", "REGION_INVASION_ALARM",
                           "COVER_ALARM", "POWER_OFF", "DISCONNECT", "DISK_ERROR", "DISK_FULL", "DISK_MISS",
                           "VIDEO_MISS", "EXTERNAL_ALARM", "ALARM_INPUT", "MODBUS_ALARM", "SECURITY_ALARM",
                           "ALARM_INPUT_BOX", "INTERNAL_ALARM", "MANUAL_ALARM", "IPC_SWITCH_ALARM",
                           "TRIPWIRE_DETECTION", "DEVICE_ONLINE", "TRIPWIRE_AND_INVASION_ALARM", "PEOPLE_GATHERING",
                           "OVERCROWDING_DETECTION", "WANDERING_DETECTION", "MOVE_QUICKLY", "PEOPLE_LEAVING",
                           "CROWD_DENSITY", "PASSENGER_FLOW", "SCENE_CHANGE", "OBJECT_MOVED", "OBJECT_LEFT",
                           "SPACE_OCCUPANCY_DETECTION", "VIRTUAL_FOCUS", "FIREWORK_DETECTION", "VOICE_DETECTION",
                           "VOICE_RISE_DETECTION", "VOICE_DROP_DETECTION", "SCREAM_DETECTION",
                           "FACE_DECTECTION_ALARM", "FACE_RECOGNITION_ALARM", "FACE_MASK_ALARM",
                           "FACE_NO_MASK_ALARM", "EBIKE_DETECTION_ALARM", "TAKE_AND_LEAVE", "INTELLIGENCE",
                           "HIGH_ALTITUDE_PARABOLIC", "TEMPERATURE_DETECTION", "MATERIAL_TEMPERATURE_DETECTION",
                           "FACE_RECOGNITION_WHITELIST", "FACE_RECOGNITION_BLACKLIST", "FACE_RECOGNITION_STRANGER",
                           "MASK_DETECTION", "LEAVING_DETECTION"};
    // Stops the test when a name was added or dropped, before the shifted numbering fails row
    // after row.
    ASSERT_EQ(std::size(types), 55u);
    for (size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(types[i]);
        const std::string key = "msg_alarm_type_" + std::to_string(i + 1);
        EXPECT_EQ(SAMessageTools::getAlarmTypeString(types[i]), NSLocalizedString(key, ""));
        EXPECT_NE(NSLocalizedString(key, ""), key);
    }
    // An unlisted type gives an empty text, not a fallback name. The trailing blank and the lower
    // case show that input is neither trimmed nor folded.
    for (const char* other : {"", "FACE_DETECTION_ALARM", "motion_detection", "DEVICE_OFFLINE "})
        EXPECT_EQ(SAMessageTools::getAlarmTypeString(other), "") << other;
}

TEST(SAMessageTools, PositionsShortNamesAndIcons) {
    // Positions are numbered apart from the icons: INTELLIGENCE is 5 here but icon 6 above.
    // Lower-case "all" is position 1, while "ALL" gives 0, the answer for a text without a
    // position.
    const struct {
        std::string text;
        int64_t index;
    } positions[] = {{"all", 1}, {"MOTION_DETECTION", 2}, {"PD_ALARM", 3}, {"REGION_INVASION_ALARM", 4},
                     {"INTELLIGENCE", 5}, {"UNKNOWN_ALARM", 6}, {"DEVICE_ALARM", 0}, {"COVER_ALARM", 0},
                     {"ALL", 0}, {"", 0}};
    for (const auto& row : positions) EXPECT_EQ(SAMessageTools::getIndexWithString(row.text), row.index) << row.text;
    // Indexed by position, so the seven entries must stay in step with the loop bounds 0 to 6.
    const char* icons[] = {"", "msg_warn_icon2", "msg_warn_icon3", "msg_warn_icon4", "alarm_smart_icon",
                           "alarm_no_know_icon", ""};
    for (int64_t index = 0; index <= 6; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SAMessageTools::getSimpleIconNameWithIndex(index), icons[index]);
        EXPECT_EQ(SAMessageTools::getSimpleNameWithIndex(index),
                  index >= 1 && index <= 5 ? NSLocalizedString("msg_simple_name_" + std::to_string(index), "") : "");
    }
    // A negative index gets the same empty answer as 0 and 6.
    EXPECT_EQ(SAMessageTools::getSimpleNameWithIndex(-1), "");
}

TEST(SAMessageTools, OnlyTheTwentyExplainedCodesHaveATextOfTheirOwn) {
    for (const int64_t code : {500, 1001, 1002, 1003, 1004, 1005, 1006, 2009, 3003, 3004, 3007, 3008, 3009, 3022,
                               3024, 3026, 3029, 3036, 3061, 6001})
        EXPECT_EQ(SAMessageTools::getCodeMessageWithCode(code), NSLocalizedString("message_code_" + std::to_string(code), ""))
            << code;
    // 3005 and 3023 lie between listed codes, so a lookup by range instead of by single code would
    // fail here.
    for (const int64_t code : {1000, 3005, 3023, 0, -1}) EXPECT_EQ(SAMessageTools::getCodeMessageWithCode(code), "") << code;
}

TEST(SAMessageModel, ReadsEveryFieldFromItsKeyAndTheIdFromId) {
    // "id" and "ID" carry different numbers so that the result tells which key was read.
    // simpleTime and isSelect are given values other than their defaults to show that the mapper
    // passes them over.
    const auto parsed = PlistValueFromJSONText(R"({"id": 41, "ID": 7, "alarmUuid": "U1", "alarmCategory": "PD_ALARM",
        "alarmType": "PD_ALARM", "deviceSn": "SN1", "channelId": 3, "deviceName": "Yard", "channelName": "",
        "alarmTime": "2024-01-02 10:00:00", "stopTime": "2024-01-02 10:00:25", "accessProtocol": "PUBLICCLOUD",
        "deviceType": "IPC", "alarmPicPath": "/a.jpg", "videoPath": "/a.mp4", "readStatus": "UNREAD",
        "photoUrl": {"url": "https://localhost/x.jpg", "encryptIv": "00ff", "workingKey": "abcd"},
        "simpleTime": "2000-01-01", "isSelect": true})");
    ASSERT_TRUE(parsed);
    const auto model = mj_objectWithKeyValues<SAMessageModel>(*parsed);
    EXPECT_EQ(model->ID, 41);
    EXPECT_EQ(model->alarmUuid, "U1");
    EXPECT_EQ(model->channelId, 3);
    EXPECT_EQ(model->deviceName, "Yard");
    EXPECT_EQ(model->stopTime, "2024-01-02 10:00:25");
    EXPECT_EQ(model->accessProtocol, "PUBLICCLOUD");
    EXPECT_EQ(model->alarmPicPath, "/a.jpg");
    EXPECT_EQ(model->videoPath, "/a.mp4");
    // The nested object becomes a model of its own; the assertion guards the dereferences that
    // follow.
    ASSERT_TRUE(model->photoUrl);
    EXPECT_EQ(model->photoUrl->url, "https://localhost/x.jpg");
    EXPECT_EQ(model->photoUrl->encryptIv, "00ff");
    EXPECT_EQ(model->photoUrl->workingKey, "abcd");
    // Kept on the phone only.
    EXPECT_EQ(model->simpleTime, "");
    EXPECT_FALSE(model->isSelect);
    EXPECT_TRUE(model->isUnread());
}

TEST(SAMessageModel, MissingMembersAndReadStates) {
    // A missing number reads as 0, a missing object as a null pointer, and a missing read state as
    // not unread.
    const auto bare = mj_objectWithKeyValues<SAMessageModel>(*PlistValueFromJSONText(R"({"ID": 9})"));
    EXPECT_EQ(bare->ID, 0) << "\"ID\" itself is not read";
    EXPECT_FALSE(bare->photoUrl);
    EXPECT_FALSE(bare->isUnread());
    // The exact text "UNREAD" alone counts as unread; another case, a trailing blank or an empty
    // value does not.
    for (const char* status : {"READ", "unread", "UNREAD ", ""}) {
        const auto model = mj_objectWithKeyValues<SAMessageModel>(
            *PlistValueFromJSONText(std::string(R"({"readStatus": ")") + status + "\"}"));
        EXPECT_FALSE(model->isUnread()) << status;
    }
}

}  // namespace
