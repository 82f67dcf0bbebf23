// The pan-tilt models as the mapper reads device results (keys case-sensitive, the task kind's "id"), and the
// three shared helpers: the proposed preset number, the timed-task overlap check, the two-digit form.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "ptz/SAGuardModel.h"
#include "ptz/SAPTZCommonTool.h"
#include "ptz/SAPatrolModel.h"
#include "ptz/SAPresets.h"
#include "ptz/SATimeTaskListModel.h"
#include "ptz/SATimeTaskModel.h"
#include "ptz/SATrailModel.h"

namespace {

// Inputs go in as JSON text, so the mapper receives numbers, texts and booleans as the parser
// delivers them instead of values built by hand.
PlistValue json(const std::string& text) { return NSJSONSerialization::JSONObjectWithData(std::string_view(text)); }

// Sets just the number and keeps the order given. The order matters to the callers: a list such as
// 4, 2, 1 must reach the helper unsorted.
std::vector<SAPresetModel::Ptr> presets(const std::vector<int>& numbers) {
    std::vector<SAPresetModel::Ptr> list;
    for (int number : numbers) {
        auto preset = NSNew<SAPresetModel>();
        preset->presetno = number;
        list.push_back(preset);
    }
    return list;
}

// Pins the starting values that the mapping tests below lean on: a field that is still 0, false or
// empty afterwards was not filled from the JSON.
TEST(SAPTZModelsTest, ANewModelHoldsNothing) {
    auto preset = NSNew<SAPresetModel>();
    EXPECT_EQ(preset->presetno, 0);
    EXPECT_TRUE(preset->name.empty());
    EXPECT_FALSE(preset->isAddNode || preset->isDeleteStatus || preset->isShowBorder);
    auto task = NSNew<SATimeTaskModel>();
    EXPECT_EQ(task->taskid + task->begin_hour + task->end_min + task->list_id, 0);
    EXPECT_FALSE(task->bEnable);
    EXPECT_TRUE(NSNew<SAPatrolModel>()->preset.empty());
}

TEST(SAPTZModelsTest, DeviceResultsFillEveryModel) {
    auto list = mj_objectWithKeyValues<SAPresets>(
        json(R"({"presetsList": [{"presetno": 1, "name": "Door"}, {"presetno": "7", "name": "Gate"}, 3]})"));
    // Stops the test here on a null result, because the lines below dereference it.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->presetsList.size(), 2u) << "an element that is no object is left out";
    // The second number arrives as the text "7" and is still read as the integer 7. The bare 3
    // after it produced no element, so index 1 is the last one.
    EXPECT_EQ(list->presetsList[1]->presetno, 7);
    EXPECT_EQ(list->presetsList[1]->name, "Gate");

    // A top-level array gives one model per object, and the nested "preset" array is mapped as
    // well. The stops keep the order they were sent in: 4 comes before 1, so nothing sorts them by
    // number.
    auto patrols = mj_objectArrayWithKeyValuesArray<SAPatrolModel>(json(
        R"([{"patrolid": 2, "bStart": true, "speed": 3,
             "preset": [{"presetno": 4, "name": "A", "staySeconds": 9}, {"presetno": 1, "name": "B", "staySeconds": 5}]}])"));
    ASSERT_EQ(patrols.size(), 1u);
    EXPECT_EQ(patrols[0]->patrolid, 2);
    EXPECT_TRUE(patrols[0]->bStart);
    EXPECT_EQ(patrols[0]->speed, 3);
    ASSERT_EQ(patrols[0]->preset.size(), 2u);
    EXPECT_EQ(patrols[0]->preset[0]->presetno, 4);
    EXPECT_EQ(patrols[0]->preset[0]->staySeconds, 9);
    EXPECT_EQ(patrols[0]->preset[1]->name, "B");

    auto trail = mj_objectWithKeyValues<SATrailModel>(json(R"({"trailid": 1, "bStart": true, "node_cnt": 40})"));
    EXPECT_EQ(trail->trailid, 1);
    EXPECT_TRUE(trail->bStart);
    EXPECT_EQ(trail->node_cnt, 40);

    auto guard = mj_objectWithKeyValues<SAGuardModel>(json(R"({"preset": 3, "stayseconds": 60, "bstart": true})"));
    EXPECT_EQ(guard->preset, 3);
    EXPECT_EQ(guard->stayseconds, 60);
    EXPECT_TRUE(guard->bstart);

    auto task = mj_objectWithKeyValues<SATimeTaskModel>(json(
        R"({"taskid": 2, "bEnable": true, "begin_hour": 8, "begin_min": 5, "end_hour": 22, "end_min": 30, "list_id": 4})"));
    EXPECT_EQ(task->taskid, 2);
    EXPECT_TRUE(task->bEnable);
    // Packs hour and minute into one number so that swapped fields show up: 8 * 100 + 5 is 805,
    // while the swapped pair would give 508.
    EXPECT_EQ(task->begin_hour * 100 + task->begin_min, 805);
    EXPECT_EQ(task->end_hour * 100 + task->end_min, 2230);
    EXPECT_EQ(task->list_id, 4);

    // The key and the field differ in case here: the JSON key "id" lands in the field ID.
    auto kind = mj_objectWithKeyValues<SATimeTaskListModel>(json(R"({"id": 6, "name": "Cruise"})"));
    EXPECT_EQ(kind->ID, 6);
    EXPECT_EQ(kind->name, "Cruise");
    EXPECT_EQ(mj_objectWithKeyValues<SATimeTaskListModel>(json(R"({"ID": 6})"))->ID, 0) << "only \"id\" is read";
}

// Each line feeds a model the other spelling of its key. The guard reads "bstart" and
// "stayseconds", the patrol "bStart" and the preset "staySeconds", so the fields must keep their
// starting values. Renaming a field to match its neighbours would break the mapping.
TEST(SAPTZModelsTest, KeysAreCaseSensitive) {
    EXPECT_FALSE(mj_objectWithKeyValues<SAGuardModel>(json(R"({"bStart": true, "staySeconds": 9})"))->bstart);
    EXPECT_EQ(mj_objectWithKeyValues<SAGuardModel>(json(R"({"staySeconds": 9})"))->stayseconds, 0);
    EXPECT_FALSE(mj_objectWithKeyValues<SAPatrolModel>(json(R"({"bstart": true})"))->bStart);
    EXPECT_EQ(mj_objectWithKeyValues<SAPresetModel>(json(R"({"stayseconds": 9})"))->staySeconds, 0);
}

TEST(SAPTZModelsTest, ScreenStateIsNeverWrittenOut) {
    auto preset = NSNew<SAPresetModel>();
    // The flags are set to true so that, if they were written at all, they would appear as extra
    // entries and push the count past 3.
    preset->isAddNode = preset->isShowBorder = preset->isDeleteStatus = true;
    // Nothing was assigned to the number, the name or the stay time, yet the three keys are
    // expected: zero and empty fields are written too.
    const NSDictionary out = mj_keyValues(*preset);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_TRUE(out.count("presetno") && out.count("name") && out.count("staySeconds"));
    auto guard = NSNew<SAGuardModel>();
    // Given a text first, so its absence from the output cannot be put down to an empty value.
    guard->presetName = "Door";
    EXPECT_FALSE(mj_keyValues(*guard).count("presetName"));
    // A task goes back with the device's keys; the screens take "taskName" out themselves.
    auto task = NSNew<SATimeTaskModel>();
    task->begin_hour = 8;
    const NSDictionary written = mj_keyValues(*task);
    EXPECT_EQ(written.at("begin_hour").integerValue(), 8);
    // Written although the name was never set, which is why a caller that does not want the key
    // has to remove it.
    EXPECT_TRUE(written.count("taskName"));
}

// If the list contains 1, the first gap above it is proposed: 1, 2, 4 gives 3, and 5, 1 gives 2.
// Without a 1 it is one more than the largest, but at least 1: 2, 3 gives 4, and -1 gives 1.
// INT_MAX stays as it is, since adding one would overflow.
TEST(SAPTZCommonToolTest, ProposedPresetNumbers) {
    const struct {
        std::vector<int> numbers;
        int proposed;
    } cases[] = {
        {{}, 1},        {{1}, 2},          {{2, 3}, 4},        {{0}, 1},     {{3, 4}, 5},
        {{1, 2, 4}, 3}, {{1, 2, 3}, 4},    {{4, 2, 1}, 3},     {{5, 1}, 2},  {{-1}, 1},
        {{INT_MAX}, INT_MAX},
    };
    for (const auto& c : cases) {
        // Collects the input numbers for the failure message, because the table rows have no
        // names.
        std::string shown;
        for (int n : c.numbers) shown += std::to_string(n) + " ";
        EXPECT_EQ(SAPTZCommonTool::sortPersetNumber(presets(c.numbers)), c.proposed) << "presets " << shown;
    }
}

// Numbers below 10 and texts shorter than two characters get a single "0" in front, whatever the
// text holds: "x" becomes "0x", and the empty text becomes "0", not "00". A null value or an array
// has no two-digit form and gives nullopt.
TEST(SAPTZCommonToolTest, TwoDigitForms) {
    const struct {
        PlistValue value;
        std::optional<std::string> text;
    } cases[] = {
        {PlistValue(10LL), "10"},   {PlistValue(0LL), "00"},  {PlistValue(7LL), "07"},  {PlistValue(23LL), "23"},
        {PlistValue("05"), "05"},   {PlistValue("5"), "05"},  {PlistValue(""), "0"},    {PlistValue("12"), "12"},
        {PlistValue("x"), "0x"},    {PlistValue(), std::nullopt}, {PlistValue(NSArray{}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SAPTZCommonTool::changeLowTen(c.value), c.text) << c.value.stringValue();
}

// Builds one task as the list holds it. Enabled is the default because a disabled neighbour is
// skipped by the check and would make a case pass for the wrong reason.
NSDictionary taskEntry(int beginHour, int beginMin, int endHour, int endMin, bool enabled = true) {
    return {{"begin_hour", PlistValue((long long)beginHour)}, {"begin_min", PlistValue((long long)beginMin)},
            {"end_hour", PlistValue((long long)endHour)},     {"end_min", PlistValue((long long)endMin)},
            {"bEnable", PlistValue(enabled)}};
}

// True means no clash. Ends may touch: 8:00-12:00 goes with 12:00-18:00, but not with 11:59-13:00.
// An end before the begin runs past midnight, so 22:00-6:00 covers 22:00-24:00 and 0:00-6:00 and
// clashes with 5:00-7:00 but not with 7:00-8:00. An equal begin and end stands for the whole day.
TEST(SAPTZCommonToolTest, OverlapChecks) {
    const struct {
        const char* name;
        NSDictionary edited, other;
        bool passes;
    } cases[] = {
        {"touching at the end", taskEntry(8, 0, 12, 0), taskEntry(12, 0, 18, 0), true},
        {"touching at the start", taskEntry(12, 0, 18, 0), taskEntry(8, 0, 12, 0), true},
        {"a minute over", taskEntry(8, 0, 12, 0), taskEntry(11, 59, 13, 0), false},
        {"a disabled other", taskEntry(8, 0, 12, 0), taskEntry(11, 59, 13, 0, false), true},
        {"inside", taskEntry(9, 0, 10, 0), taskEntry(8, 0, 12, 0), false},
        {"across midnight, other after", taskEntry(22, 0, 6, 0), taskEntry(7, 0, 8, 0), true},
        {"across midnight, other into it", taskEntry(22, 0, 6, 0), taskEntry(5, 0, 7, 0), false},
        {"across midnight, other before the evening", taskEntry(22, 0, 6, 0), taskEntry(20, 0, 23, 0), false},
        {"other across midnight", taskEntry(7, 0, 8, 0), taskEntry(22, 0, 6, 0), true},
        {"other across midnight, into it", taskEntry(5, 0, 7, 0), taskEntry(22, 0, 6, 0), false},
        {"both across midnight", taskEntry(23, 0, 1, 0), taskEntry(3, 0, 2, 0), false},
        {"a whole day edited", taskEntry(10, 0, 10, 0), taskEntry(1, 0, 2, 0), false},
        {"a whole day other", taskEntry(1, 0, 2, 0), taskEntry(10, 0, 10, 0), false},
        {"minutes in the hour", taskEntry(8, 5, 8, 50), taskEntry(8, 50, 9, 0), true},
    };
    for (const auto& c : cases) {
        // The edited task sits at index 0, the index handed to the check, so the other one is its
        // single neighbour.
        NSArray list{PlistValue(c.edited), PlistValue(c.other)};
        EXPECT_EQ(SAPTZCommonTool::judgeIndex(0, list), c.passes) << c.name;
    }
}

TEST(SAPTZCommonToolTest, OverlapCheckSkipsOnlyTheEditedTask) {
    // Even a whole-day task passes when there is no other to compare it with.
    EXPECT_TRUE(SAPTZCommonTool::judgeIndex(0, NSArray{PlistValue(taskEntry(10, 0, 10, 0))})) << "a single task";
    // The edited task's own flag is not looked at, and an identical other task still counts.
    const NSArray same{PlistValue(taskEntry(8, 0, 9, 0, false)), PlistValue(taskEntry(8, 0, 9, 0))};
    EXPECT_FALSE(SAPTZCommonTool::judgeIndex(0, same));
    EXPECT_TRUE(SAPTZCommonTool::judgeIndex(1, same)) << "the disabled one is skipped";
    const NSArray three{PlistValue(taskEntry(1, 0, 2, 0)), PlistValue(taskEntry(8, 0, 9, 0)),
                        PlistValue(taskEntry(8, 30, 10, 0))};
    // Passes although the second and third tasks overlap between 8:30 and 9:00: pairs that do not
    // include the edited task are not compared.
    EXPECT_TRUE(SAPTZCommonTool::judgeIndex(0, three));
    EXPECT_FALSE(SAPTZCommonTool::judgeIndex(2, three));
    // With no edited task at the index there is nothing to compare, so the clash inside the list
    // does not count.
    EXPECT_TRUE(SAPTZCommonTool::judgeIndex(5, three)) << "an index outside the list";
    EXPECT_TRUE(SAPTZCommonTool::judgeIndex(-1, three));
}

TEST(SAPTZCommonToolTest, OverlapCheckReadsTextsAndMissingMembers) {
    // Devices may send texts; a missing member reads as 0 (00).
    NSDictionary text{{"begin_hour", PlistValue("8")}, {"begin_min", PlistValue("05")},
                      {"end_hour", PlistValue("09")},  {"end_min", PlistValue("0")}, {"bEnable", PlistValue(true)}};
    const NSArray list{PlistValue(taskEntry(9, 0, 10, 0)), PlistValue(text)};
    // The texts read as 8:05-9:00, which only touches the edited 9:00-10:00.
    EXPECT_TRUE(SAPTZCommonTool::judgeIndex(0, list));
    // The same texts now overlap the edited 8:00-8:30 from 8:05 on, which shows that the minutes
    // are read from the text too.
    EXPECT_FALSE(SAPTZCommonTool::judgeIndex(0, NSArray{PlistValue(taskEntry(8, 0, 8, 30)), PlistValue(text)}));
    // Just the flag is present, so the task is enabled and its four missing times read as 0.
    NSDictionary bare{{"bEnable", PlistValue(true)}};
    EXPECT_FALSE(SAPTZCommonTool::judgeIndex(0, NSArray{PlistValue(taskEntry(8, 0, 9, 0)), PlistValue(bare)}))
        << "00:00-00:00 is the whole day";
}

}  // namespace
