/*
 * Checks how a weekly alarm schedule passes from a device's parameter object into the models of
 * SASecondAlarmTask and back. Reading chooses a mode, isSelect: the same-time mode uses openMuDic
 * with one slot for a chosen day, the per-day mode uses closeMuDic with a list of slots for a day.
 * Saving writes the slots of the current mode's map and works out "bAllTime" from them. The tests
 * build their input with slot() and param(), and many compare a whole map as one line of text.
 * Expected day names are looked up in the localized strings, so those checks follow the active
 * language.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSLocale.h"
#include "alarm/schedules/SASecondAlarmTask.h"

namespace AlarmTaskFormatTest {

using Task = SASecondAlarmTask;
using Names = std::vector<std::string>;

// Looked up at each call and not kept in a constant, because the language can change while the
// tests run.
std::string name(const char* key) { return NSLocalizedString(key, ""); }
std::string monday() { return name("second_Monday"); }
std::string tuesday() { return name("second_Tuesday"); }
std::string wednesday() { return name("second_Wednesday"); }
std::string friday() { return name("second_Friday"); }
std::string saturday() { return name("second_Saturday"); }
std::string sunday() { return name("second_Sunday"); }

// The times are PlistValues so that a case can pass a number or a text, such as 8 or "08". They
// are stored as given, which lets a test see whether the code under test converts them.
PlistValue slot(const std::string& week, PlistValue beginHour, PlistValue beginMin, PlistValue endHour,
                PlistValue endMin) {
    return PlistValue::dictionary({{"week", week},
                                   {"begin_hour", beginHour},
                                   {"begin_min", beginMin},
                                   {"end_hour", endHour},
                                   {"end_min", endMin}});
}

// A parameter object as a device sends it: the schedule under "task" beside the kind's other settings.
NSDictionary param(const PlistValue& allTime, const NSArray& time) {
    NSDictionary task;
    // A null value leaves the key out, which is different from sending false.
    if (!allTime.isNull()) task["bAllTime"] = allTime;
    task["time"] = time;
    // The two settings beside the task belong to no schedule; the round-trip test checks that they
    // come back unchanged.
    return {{"bEnable", true}, {"sensitivity", 55}, {"task", task}};
}

// "Mon=08:00-18:00" for each day of the same-time map, in its order.
std::string openText(const NSDictionary& open) {
    std::string text;
    for (const auto& [code, value] : open) {
        if (!text.empty()) text += " ";
        // The check sits in the helper, so each test that prints a map this way also proves that a
        // slot's "week" agrees with its key.
        EXPECT_EQ(value["week"].stringValue(), code) << "a day's slot names its own day";
        // The raw end time is used here, not the shown one, so an end of 24:00 stays visible as
        // 24:00 in the expected texts.
        text += code + "=" + Task::beginTimeText(value.dictionaryValue()) + "-" +
                Task::endTimeText(value.dictionaryValue());
    }
    return text;
}

// "Mon:08:00-12:00,14:00-18:00 Tues:..." of the per-day map, lists in their order.
std::string closeText(const NSDictionary& close) {
    std::string text;
    for (const auto& [code, list] : close) {
        if (!text.empty()) text += " ";
        text += code + ":";
        // The order within a day is part of the text, so a reordered list fails the comparison.
        for (size_t i = 0; i < list.count(); ++i) {
            if (i) text += ",";
            text += Task::beginTimeText(list[i].dictionaryValue()) + "-" + Task::endTimeText(list[i].dictionaryValue());
        }
    }
    return text;
}

// The days stand in alphabetical order of their codes, the order in which the map is walked, and
// not in the order of the week.
const std::string kAllDefault = "Fri=00:00-23:59 Mon=00:00-23:59 Sat=00:00-23:59 Sun=00:00-23:59 "
                                "Thur=00:00-23:59 Tues=00:00-23:59 Wed=00:00-23:59";

// What the editor's cache held before reading.
struct Cache {
    // The same-time slots, by weekday code.
    NSDictionary open;
    // The chosen days of the same-time model, as localized names and not as codes.
    Names names;
    // The per-day lists, by weekday code.
    NSDictionary close;
};

Cache emptyCache() { return {}; }
// The times and the single chosen day differ from the defaults, so a result of Sun 06:30-07:45 or
// Sat 01:00-02:00 shows that the cache was kept and not filled anew.
Cache someCache() {
    Cache cache;
    cache.open = {{"Sun", slot("Sun", 6, 30, 7, 45)}};
    cache.names = {sunday()};
    cache.close = {{"Sat", NSArray{slot("Sat", 1, 0, 2, 0)}}};
    return cache;
}

TEST(AlarmTaskFormat, TheTwoDigitRuleReadsNumbersAndTextsOfDigits) {
    // A number below ten gets a zero in front, so -1 becomes "0-1", and true counts as 1. A text
    // is judged by its length: "a" becomes "0a" and the empty text "0", while two or more
    // characters stay as they are, even "008". Null, an array or a dictionary gives an empty text.
    struct Case {
        PlistValue value;
        std::string text;
    } cases[] = {
        {0, "00"},       {5, "05"},         {9, "09"},      {10, "10"},       {23, "23"},    {59, "59"},
        {-1, "0-1"},     {8.0, "08"},       {true, "01"},   {"5", "05"},      {"05", "05"},  {"12", "12"},
        {"008", "008"},  {"", "0"},         {"a", "0a"},    {"ab", "ab"},     {PlistValue(), ""},
        {PlistValue::array({1}), ""},       {PlistValue::dictionary({{"h", 1}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(Task::changeLowTen(c.value), c.text);
    }
}

TEST(AlarmTaskFormat, TimeTextsClockValuesAndTheShownEnd) {
    EXPECT_EQ(Task::timeText(8, 5), "08:05");
    EXPECT_EQ(Task::timeText("8", "05"), "08:05");
    EXPECT_EQ(Task::timeText(24, 0), "24:00");
    // The value is the hour times 100 plus the minute, so 8:05 is 805 and 24:00 is 2400. It orders
    // times correctly, but the difference of two values is not a number of minutes.
    EXPECT_EQ(Task::clockValue(8, 5), 805);
    EXPECT_EQ(Task::clockValue("08", "5"), 805);
    EXPECT_EQ(Task::clockValue(24, 0), 2400);
    EXPECT_EQ(Task::clockValue(0, 0), 0);

    struct Case {
        std::string end, shown;
    } ends[] = {{"24:00", "23:59"}, {"00:00", "23:59"}, {"23:59", "23:59"}, {"18:00", "18:00"}, {"00:01", "00:01"}};
    // Only the two ways of writing midnight are replaced; 00:01 already stays as it is.
    for (const auto& c : ends) EXPECT_EQ(Task::shownEndText(c.end), c.shown) << c.end;
    EXPECT_EQ(Task::shownEndTimeText(slot("Mon", 0, 0, 24, 0).dictionaryValue()), "23:59");
    // The texts "0" and "0" are first joined to "00:00" and then shown as 23:59. The next check
    // shows that endTimeText still gives the stored time, so the change is for display only.
    EXPECT_EQ(Task::shownEndTimeText(slot("Mon", 0, 0, "0", "0").dictionaryValue()), "23:59");
    EXPECT_EQ(Task::endTimeText(slot("Mon", 0, 0, "0", "0").dictionaryValue()), "00:00");
}

TEST(AlarmTaskFormat, AFullDayRunsFromMidnightToTwentyThreeFiftyNine) {
    // The end must be exactly 23:59. A slot to 24:00 is not a full day here although it is shown
    // as ending at 23:59, and this decides "bAllTime" when the schedule is saved. Texts of digits
    // count like numbers.
    struct Case {
        PlistValue slot;
        bool fullDay;
    } cases[] = {
        {slot("Mon", 0, 0, 23, 59), true},     {slot("Sun", "0", "00", "23", "59"), true},
        {slot("Mon", 0, 0, 24, 0), false},     {slot("Mon", 0, 1, 23, 59), false},
        {slot("Mon", 1, 0, 23, 59), false},    {slot("Mon", 0, 0, 23, 58), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Task::isFullDay(c.slot.dictionaryValue()), c.fullDay) << c.slot.description();
}

TEST(AlarmTaskFormat, WeekdayCodesNamesAndRows) {
    // The codes have to be spelled exactly like this, with four letters for Tues and Thur, because
    // they are the keys of the maps and the "week" of a slot.
    const Names codes = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
    const char* keys[] = {"second_Monday", "second_Tuesday", "second_Wednesday", "second_Thursday",
                          "second_Friday", "second_Saturday", "second_Sunday"};
    EXPECT_EQ(Task::weekCodes(), codes);
    ASSERT_EQ(Task::weekNames().size(), 7u);
    for (size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i]);
        EXPECT_EQ(Task::weekNames()[i], name(keys[i]));
        EXPECT_EQ(Task::getWeekString(codes[i]), name(keys[i]));
        // Rows count from 1 for Monday to 7 for Sunday, so the index is moved up by one; 0 and 8
        // are outside and give the fallback text.
        EXPECT_EQ(Task::geHanString(int32_t(i + 1)), name(keys[i]));
        // A name gives its code, unless the name is itself a code (then it is that day's code anyway).
        const std::string back = Task::getWeekString(name(keys[i]));
        EXPECT_TRUE(back == codes[i] || name(keys[i]) == codes[i]) << back;
    }
    for (const std::string other : {"", "EveryDay", "Monday", "mon", "Tue "}) {
        // In some languages one of these words is a real day name, as "Monday" is in English, and
        // would rightly give a code instead of the fallback.
        if (other == monday() || other == tuesday()) continue;
        EXPECT_EQ(Task::getWeekString(other), "周几") << other;
    }
    for (int32_t row : {0, 8, -1, 100}) EXPECT_EQ(Task::geHanString(row), "几") << row;

    // Codes come back as names in week order, without duplicates and without unknown entries: six
    // entries go in and three names come out.
    EXPECT_EQ(Task::weekSortWeekMuArray({"Sun", "Mon", "Mon", "EveryDay", "x", "Wed"}),
              (Names{monday(), wednesday(), sunday()}));
    EXPECT_EQ(Task::weekSortWeekMuArray({}), Names{});
    EXPECT_EQ(Task::weekSortWeekMuArray(codes), Task::weekNames());
}

TEST(AlarmTaskFormat, NamesTurnIntoCodesInChineseToo) {
    // The language list is shared state, so it is put back at the end. The checks in between are
    // EXPECTs, which do not leave the test, so a failed one still reaches that line.
    const auto saved = NSLocale::preferredLanguages();
    NSLocale::setPreferredLanguages({"zh-Hans"});
    EXPECT_EQ(Task::getWeekString("Tues"), "周二");
    EXPECT_EQ(Task::getWeekString("周二"), "Tues");
    EXPECT_EQ(Task::getWeekString("周日"), "Sun");
    // Only the exact localized name is matched; another word for Sunday gives the fallback.
    EXPECT_EQ(Task::getWeekString("星期日"), "周几");
    EXPECT_EQ(Task::geHanString(4), "周四");
    NSLocale::setPreferredLanguages(saved);
}

// The reading table: what a device sent, what the cache held, the mode and both models after reading.
TEST(AlarmTaskFormat, ReadingTakesTheModeAndBothModels) {
    // Three inputs lead to the same-time mode: an EveryDay slot in first place, shown here with
    // one and with three slots; one to seven slots that share one time; or no slots with bAllTime
    // set. The other rows become per-day. Each mode fills its own model and leaves the other as
    // the cache held it, except that an empty same-time model gets the default.
    struct Case {
        std::string what;
        PlistValue allTime;
        NSArray time;
        Cache cache;
        bool sameTime;
        std::string open;
        Names names;
        std::string close;
        // True only when the schedule reads as per-day and the cache had no same-time slots, so
        // that all seven days were filled with 00:00-23:59.
        bool filledDefault;
    } cases[] = {
        {"one EveryDay slot to 24:00 with bAllTime", true, {slot("EveryDay", 0, 0, 24, 0)}, someCache(), true,
         "Fri=00:00-24:00 Mon=00:00-24:00 Sat=00:00-24:00 Sun=00:00-24:00 Thur=00:00-24:00 Tues=00:00-24:00 "
         "Wed=00:00-24:00",
         Task::weekNames(), "Sat:01:00-02:00", false},
        {"EveryDay first of three: the others are ignored", false,
         {slot("EveryDay", 8, 0, 9, 0), slot("Mon", 1, 0, 2, 0), slot("Tues", 3, 0, 4, 0)}, emptyCache(), true,
         "Fri=08:00-09:00 Mon=08:00-09:00 Sat=08:00-09:00 Sun=08:00-09:00 Thur=08:00-09:00 Tues=08:00-09:00 "
         "Wed=08:00-09:00",
         Task::weekNames(), "", false},
        {"Mon Wed Fri sharing 08:00-18:00", false,
         {slot("Mon", 8, 0, 18, 0), slot("Wed", 8, 0, 18, 0), slot("Fri", 8, 0, 18, 0)}, someCache(), true,
         "Fri=08:00-18:00 Mon=08:00-18:00 Wed=08:00-18:00", {monday(), wednesday(), friday()}, "Sat:01:00-02:00",
         false},
        {"two Monday slots and a Tuesday one, cache kept", false,
         {slot("Mon", 14, 0, 18, 0), slot("Mon", 8, 0, 12, 0), slot("Tues", 8, 0, 12, 0)}, someCache(), false,
         "Sun=06:30-07:45", {sunday()}, "Mon:14:00-18:00,08:00-12:00 Tues:08:00-12:00", false},
        {"two Monday slots and a Tuesday one, no cache", false,
         {slot("Mon", 8, 0, 12, 0), slot("Mon", 14, 0, 18, 0), slot("Tues", 8, 0, 12, 0)}, emptyCache(), false,
         kAllDefault, Task::weekNames(), "Mon:08:00-12:00,14:00-18:00 Tues:08:00-12:00", true},
        {"eight slots of one time are not compared", false,
         {slot("Mon", 9, 0, 17, 0), slot("Mon", 9, 0, 17, 0), slot("Tues", 9, 0, 17, 0), slot("Wed", 9, 0, 17, 0),
          slot("Thur", 9, 0, 17, 0), slot("Fri", 9, 0, 17, 0), slot("Sat", 9, 0, 17, 0), slot("Sun", 9, 0, 17, 0)},
         emptyCache(), false, kAllDefault, Task::weekNames(),
         "Fri:09:00-17:00 Mon:09:00-17:00,09:00-17:00 Sat:09:00-17:00 Sun:09:00-17:00 Thur:09:00-17:00 "
         "Tues:09:00-17:00 Wed:09:00-17:00",
         true},
        {"seven full days, one each", false,
         {slot("Mon", 0, 0, 23, 59), slot("Tues", 0, 0, 23, 59), slot("Wed", 0, 0, 23, 59), slot("Thur", 0, 0, 23, 59),
          slot("Fri", 0, 0, 23, 59), slot("Sat", 0, 0, 23, 59), slot("Sun", 0, 0, 23, 59)},
         someCache(), true, kAllDefault, Task::weekNames(), "Sat:01:00-02:00", false},
        {"bAllTime without slots", true, {}, someCache(), true, kAllDefault, Task::weekNames(), "Sat:01:00-02:00",
         false},
        {"nothing at all, cache kept", false, {}, someCache(), false, "Sun=06:30-07:45", {sunday()},
         "Sat:01:00-02:00", false},
        {"nothing at all, no cache", false, {}, emptyCache(), false, kAllDefault, Task::weekNames(), "", true},
        {"8 as a number and \"08\" as a text are one time", false,
         {slot("Sat", 8, 0, 9, 30), slot("Sun", "08", 0, "9", "30")}, emptyCache(), true,
         "Sat=08:00-09:30 Sun=08:00-09:30", {saturday(), sunday()}, "", false},
        {"EveryDay first of seven is a day like any other", false,
         {slot("EveryDay", 0, 0, 24, 0), slot("Mon", 1, 0, 2, 0), slot("Tues", 1, 0, 2, 0), slot("Wed", 1, 0, 2, 0),
          slot("Thur", 1, 0, 2, 0), slot("Fri", 1, 0, 2, 0), slot("Sat", 1, 0, 2, 0)},
         emptyCache(), false, kAllDefault, Task::weekNames(),
         "EveryDay:00:00-24:00 Fri:01:00-02:00 Mon:01:00-02:00 Sat:01:00-02:00 Thur:01:00-02:00 Tues:01:00-02:00 "
         "Wed:01:00-02:00",
         true},
        {"EveryDay not first is not expanded", false, {slot("Mon", 1, 0, 2, 0), slot("EveryDay", 3, 0, 4, 0)},
         emptyCache(), false, kAllDefault, Task::weekNames(), "EveryDay:03:00-04:00 Mon:01:00-02:00", true},
        {"same-time by their times: the last slot of a day wins", false,
         {slot("Mon", 8, 0, 9, 0), PlistValue::dictionary({{"week", "Mon"}, {"begin_hour", 8}, {"begin_min", 0},
                                                          {"end_hour", 9}, {"end_min", 0}, {"tag", "last"}})},
         emptyCache(), true, "Mon=08:00-09:00", {monday()}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task task;
        // The cache goes in before reading, because readParamObject decides from these fields what
        // to keep and what to fill.
        task.openMuDic = c.cache.open;
        task.weekMuArray = c.cache.names;
        task.closeMuDic = c.cache.close;
        // A key that no slot uses. If reading added to the old grouping instead of starting again,
        // it would still be there afterwards.
        task.weekMuDic = {{"Stale", NSArray{slot("Stale", 1, 1, 2, 2)}}};
        task.readParamObject(param(c.allTime, c.time));
        EXPECT_EQ(task.isSelect, c.sameTime);
        EXPECT_EQ(openText(task.openMuDic), c.open);
        EXPECT_EQ(task.weekMuArray, c.names);
        // Lists keep the order in which the device sent them: Monday's 14:00 slot stays before the
        // 8:00 one when it came first.
        EXPECT_EQ(closeText(task.closeMuDic), c.close);
        EXPECT_EQ(task.filledDefaultOpen, c.filledDefault);
        EXPECT_EQ(task.weekMuDic.count("Stale"), 0u) << "the grouping starts afresh";
    }
}

TEST(AlarmTaskFormat, ReadingKeepsWhatTheSlotsCarry) {
    Task task;
    PlistValue first = slot("EveryDay", 0, 0, 24, 0);
    // A key the schedule does not know. Expanding EveryDay has to copy it to all seven days and
    // change only "week".
    first["id"] = 7;
    task.readParamObject(param(true, {first}));
    ASSERT_EQ(task.openMuDic.size(), 7u);
    for (const auto& [code, value] : task.openMuDic) {
        EXPECT_EQ(value["id"].intValue(), 7) << code;
        EXPECT_EQ(value["week"].stringValue(), code);
        EXPECT_EQ(Task::shownEndTimeText(value.dictionaryValue()), "23:59") << "24:00 is shown as 23:59";
    }

    PlistValue texts = slot("Mon", "8", "5", "12", "0");
    texts["extra"] = "kept";
    Task perDay;
    // The second Monday slot has another time, which forces the per-day mode; with one shared time
    // the slots would go to openMuDic instead.
    perDay.readParamObject(param(false, {texts, slot("Mon", 13, 0, 14, 0)}));
    ASSERT_FALSE(perDay.isSelect);
    ASSERT_EQ(perDay.closeMuDic["Mon"].count(), 2u);
    // The whole value is compared, so the hour must still be the text "8" and not the number 8,
    // and the unknown key must still be there.
    EXPECT_EQ(perDay.closeMuDic["Mon"][0], texts) << "a received slot is taken as it is";

    PlistValue last = slot("Mon", 8, 0, 9, 0);
    last["tag"] = "last";
    Task sameTime;
    // The two slots differ only in "tag". Modes are chosen by times alone, so they count as
    // sharing one time, and the later slot replaces the earlier one under "Mon".
    sameTime.readParamObject(param(false, {slot("Mon", 8, 0, 9, 0), last}));
    ASSERT_TRUE(sameTime.isSelect);
    EXPECT_EQ(sameTime.openMuDic["Mon"], last) << "a day's last slot is its same-time slot";
}

TEST(AlarmTaskFormat, BadInputReadsAsNothing) {
    // Each of these objects yields no slots. With an empty cache and no bAllTime, that means
    // per-day mode and the default same-time map.
    struct Case {
        std::string what;
        NSDictionary object;
    } cases[] = {
        {"no task", {{"bEnable", true}}},
        {"task is a text", {{"task", "x"}}},
        {"time is a number", {{"task", PlistValue::dictionary({{"time", 3}})}}},
        {"time of texts", {{"task", PlistValue::dictionary({{"time", PlistValue::array({"a", 1, PlistValue()})}})}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task task;
        task.readParamObject(c.object);
        EXPECT_FALSE(task.isSelect);
        EXPECT_EQ(openText(task.openMuDic), kAllDefault);
        // Saving has to produce a dictionary under "task" even if the received object had none
        // there, or had a text.
        const NSDictionary written = task.paramObjectForSave(c.object);
        EXPECT_TRUE(PlistValue(written)["task"].isDictionary());
    }
    // Entries that are not objects are no slots; the others still count.
    Task mixed;
    // Only the Wednesday slot is left once the text and the number are dropped. A single slot
    // shares its time with itself, so the mode is same-time.
    mixed.readParamObject(param(false, {"Mon", slot("Wed", 8, 0, 9, 0), 5}));
    EXPECT_TRUE(mixed.isSelect);
    EXPECT_EQ(openText(mixed.openMuDic), "Wed=08:00-09:00");
}

// The writing table: the mode and its model, the "bAllTime" and the slots written.
TEST(AlarmTaskFormat, WritingTakesTheModelOfTheMode) {
    // Builds a same-time model, one slot for each code; the next helper builds the per-day form of
    // the same days, with a list of one slot for each.
    auto days = [](const Names& codes, int bh, int bm, int eh, int em) {
        NSDictionary map;
        for (const auto& code : codes) map[code] = slot(code, bh, bm, eh, em);
        return map;
    };
    auto lists = [](const Names& codes, int bh, int bm, int eh, int em) {
        NSDictionary map;
        for (const auto& code : codes) map[code] = NSArray{slot(code, bh, bm, eh, em)};
        return map;
    };
    const Names all = Task::weekCodes();
    const Names notMonday = {"Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
    NSDictionary extraMonday = lists(all, 0, 0, 23, 59);
    // Makes eight slots, of which the added one is not a full day.
    extraMonday["Mon"].append(slot("Mon", 12, 0, 13, 0));
    NSDictionary sevenDaysEightSlots = lists(notMonday, 0, 0, 23, 59);
    // Here all eight slots are full days and cover the whole week, yet "bAllTime" is expected to
    // be false, so the number of slots counts as well as their times.
    sevenDaysEightSlots["Mon"] = NSArray{slot("Mon", 0, 0, 23, 59), slot("Mon", 0, 0, 23, 59)};

    // "bAllTime" is true only for seven slots that all run from 00:00 to 23:59; seven days to
    // 24:00 do not qualify. Several rows fill the model of the other mode too, so taking the wrong
    // one shows: with nothing chosen in same-time mode, no slot is written although the per-day
    // map holds seven full days.
    struct Case {
        std::string what;
        bool sameTime;
        NSDictionary open, close;
        bool allTime;
        size_t slots;
    } cases[] = {
        {"same-time, seven full days", true, days(all, 0, 0, 23, 59), lists({"Sat"}, 1, 0, 2, 0), true, 7},
        {"same-time, seven days to 24:00", true, days(all, 0, 0, 24, 0), {}, false, 7},
        {"same-time, Monday to Friday", true, days({"Mon", "Tues", "Wed", "Thur", "Fri"}, 8, 0, 18, 0), {}, false,
         5},
        {"same-time, six full days without Monday", true, days(notMonday, 0, 0, 23, 59), {}, false, 6},
        {"same-time, nothing chosen", true, {}, lists(all, 0, 0, 23, 59), false, 0},
        {"per-day, one full day each", false, days({"Sat"}, 1, 0, 2, 0), lists(all, 0, 0, 23, 59), true, 7},
        {"per-day, six full days", false, days(all, 0, 0, 23, 59), lists(notMonday, 0, 0, 23, 59), false, 6},
        {"per-day, seven full days and a second Monday slot", false, {}, extraMonday, false, 8},
        {"per-day, eight full-day slots", false, {}, sevenDaysEightSlots, false, 8},
        {"per-day, nothing", false, days(all, 0, 0, 23, 59), {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task task;
        task.isSelect = c.sameTime;
        task.openMuDic = c.open;
        task.closeMuDic = c.close;
        // The received "bAllTime" is the opposite of the expected one and the received slot is in
        // no model, so a value merely passed through would fail. "mode" stands for a key that has
        // to survive.
        const NSDictionary received = {{"bAllTime", !c.allTime}, {"time", NSArray{slot("Mon", 3, 0, 4, 0)}},
                                       {"mode", "week"}};
        const PlistValue written(task.taskForSave(received));
        ASSERT_TRUE(written["bAllTime"].isBool());
        EXPECT_EQ(written["bAllTime"].boolValue(), c.allTime);
        EXPECT_EQ(written["mode"].stringValue(), "week") << "keys the schedule does not own stay";
        // This has to be an ASSERT, since the loop below reads exactly this many entries.
        ASSERT_EQ(written["time"].count(), c.slots);
        // Every slot written comes from the model of the mode, under one of the seven codes.
        const NSDictionary& model = c.sameTime ? c.open : c.close;
        // Each slot is looked up by its own day, so the order in which the days are written is not
        // fixed here.
        for (size_t i = 0; i < c.slots; ++i) {
            const PlistValue& one = written["time"][i];
            const std::string week = one["week"].stringValue();
            ASSERT_TRUE(model.count(week)) << week;
            const PlistValue& source = model.at(week);
            if (c.sameTime) {
                EXPECT_EQ(one, source);
            } else {
                bool found = false;
                // A day can hold several slots in this mode, so a match with one entry of its list
                // is enough.
                for (const auto& candidate : source.arrayValue()) found = found || candidate == one;
                EXPECT_TRUE(found) << one.description();
            }
        }
    }
}

TEST(AlarmTaskFormat, AReadScheduleGoesBackAsItCame) {
    // EveryDay is read but never written: the seven codes go out instead.
    Task everyDay;
    // The end is 23:59, so each of the seven expanded slots is a full day and "bAllTime" comes out
    // true; an end of 24:00 would give false.
    NSDictionary object = param(true, {slot("EveryDay", 0, 0, 23, 59)});
    object["task"]["tz"] = "kept";
    everyDay.readParamObject(object);
    const PlistValue sent(everyDay.paramObjectForSave(object));
    EXPECT_TRUE(sent["bEnable"].boolValue());
    EXPECT_EQ(sent["sensitivity"].intValue(), 55);
    EXPECT_EQ(sent["task"]["tz"].stringValue(), "kept");
    EXPECT_TRUE(sent["task"]["bAllTime"].boolValue());
    ASSERT_EQ(sent["task"]["time"].count(), 7u);
    Names weeks;
    for (const auto& one : sent["task"]["time"].arrayValue()) weeks.push_back(one["week"].stringValue());
    // Both lists are sorted first, so only the set of days is compared and not the order in which
    // they are written.
    std::sort(weeks.begin(), weeks.end());
    Names codes = Task::weekCodes();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(weeks, codes);

    // An end of 00:00 is shown as 23:59 and goes back unchanged.
    Task midnight;
    // The end is given as texts, so the comparison further down also fails if saving turns them
    // into numbers or writes the shown 23:59.
    const PlistValue received = slot("Tues", 22, 0, "0", "0");
    // Another time on the same day keeps the schedule per-day, so both slots stay in Tuesday's
    // list in their order.
    NSDictionary late = param(false, {received, slot("Tues", 1, 0, 2, 0)});
    midnight.readParamObject(late);
    ASSERT_FALSE(midnight.isSelect);
    EXPECT_EQ(Task::shownEndTimeText(midnight.closeMuDic["Tues"][0].dictionaryValue()), "23:59");
    const PlistValue back(midnight.paramObjectForSave(late));
    EXPECT_EQ(back["task"]["time"][0], received);
    EXPECT_FALSE(back["task"]["bAllTime"].boolValue());

    // A parameter object without a schedule gets one.
    Task none;
    // Nothing is read here: the mode and the model are set by hand, as seven full days.
    none.isSelect = true;
    none.openMuDic = Task::defaultOpenMuDic();
    const PlistValue made(none.paramObjectForSave({{"channelid", 2}}));
    EXPECT_EQ(made["channelid"].intValue(), 2);
    EXPECT_TRUE(made["task"]["bAllTime"].boolValue());
    EXPECT_EQ(made["task"]["time"].count(), 7u);
}

TEST(AlarmTaskFormat, MadeSlotsHoldIntegerNumbersAndTheDefaultMapEveryDay) {
    const PlistValue made(Task::makeSlot("Wed", 8, 5, 17, 30));
    // The five keys are the day and the four times; makeSlot adds nothing else.
    EXPECT_EQ(made.count(), 5u);
    // Whole numbers matter for the text sent: the JSON below must hold 8, neither 8.0 nor "8".
    for (const char* key : {"begin_hour", "begin_min", "end_hour", "end_min"}) EXPECT_TRUE(made[key].isInteger()) << key;
    // The keys come out in alphabetical order, which makes the exact text comparable. If the
    // conversion fails, the empty text cannot match and the test fails.
    EXPECT_EQ(NSJSONSerialization::stringWithJSONObject(made).value_or(""),
              "{\"begin_hour\":8,\"begin_min\":5,\"end_hour\":17,\"end_min\":30,\"week\":\"Wed\"}");
    EXPECT_EQ(openText(Task::defaultOpenMuDic()), kAllDefault);
    // The default map has to satisfy isFullDay, since saving it unchanged is expected to set
    // "bAllTime".
    for (const auto& [code, value] : Task::defaultOpenMuDic()) EXPECT_TRUE(Task::isFullDay(value.dictionaryValue())) << code;
}

}  // namespace AlarmTaskFormatTest
