// The date-and-time page of a second-generation channel and its zone list against the local service's simulated
// camera: the device's clock commands as the relay answers them, the zone's normal form, the three date forms, a
// format change, network time, the date and time pickers' commands and the zone's accepted, refused and
// unanswered sets.
#include "SecondSettingsTestSupport.h"

#include <ctime>

#include "Foundation/NSUserDefaults.h"
#include "UIKit/UILabel.h"
#include "settings/image/QZCSecondImagePages.h"
#include "settings/second/SASecondReply.h"
#include "settings/image/QZCSecondTimeZoneViewController.h"
#include "settings/image/QZCSecondTimingViewController.h"
#include "support/TestSupport.h"

namespace {

using namespace SecondTest;

// Every test here works through one page at a time, held in the fixture so that the helpers and
// the clean-up reach the same object. The usual course is to put the simulated camera into a known
// state, open the page, tap a row, confirm the alert, and then compare the recorded commands with
// what the page shows.
class SecondDateTimeTest : public SecondSettingsTest {
protected:
    // The clock is put back both before and after a test, inside the base fixture's own set-up and
    // tear-down. TearDown also runs after a fatal assertion, so a test that stops halfway does not
    // hand its scripts to the next one.
    void SetUp() override {
        SecondSettingsTest::SetUp();
        forgetDeviceClock();
    }
    void TearDown() override {
        // A test can end with an alert still open, for instance when an assertion stops it between
        // the tap and the confirmation. The alert is taken out of its superview while the page can
        // still name it.
        if (page && page->alertView()) page->alertView()->removeFromSuperview();
        page = nullptr;
        forgetDeviceClock();
        SecondSettingsTest::TearDown();
    }
    // One service serves the whole binary: the camera's clock, zone, network time, date format and scripts are
    // put back as it left the factory.
    void forgetDeviceClock() {
        // An empty PlistValue clears an entry. The clock, network time and scripts are stored for
        // the whole device under channel -1, while the picture's settings, which hold the date
        // format, belong to channel 0 and need their own call below.
        for (const char* key : {"cmd:time", "cmd:ntp", "cmd:clockOffset", "script:dev_gtime", "script:dev_stime",
                                "script:dev_ntp_set", "script:dev_ntp_get"})
            cloud().setDeviceSetting(camera, -1, key, PlistValue());
        cloud().setDeviceSetting(camera, 0, "cmd:osd", PlistValue());
    }
    // Seconds of the day of an "HH:mm:ss" text.
    static long long secondsOfDay(const std::string& time) {
        // The text must have two digits in each place, because the parts are cut at offsets 0, 3
        // and 6: "10:20:05" gives 36000 + 1200 + 5 = 37205. A shorter text makes substr or stoll
        // throw.
        return std::stoll(time.substr(0, 2)) * 3600 + std::stoll(time.substr(3, 2)) * 60 + std::stoll(time.substr(6, 2));
    }
    // The default parameter is an empty text, the same shape the page itself sends with its two
    // clock reads.
    PlistValue askEmpty(const std::string& method, PlistValue param = PlistValue("")) {
        return ask({{"method", PlistValue(method)}, {"param", std::move(param)}});
    }
    // The device's clock set to that local time in that zone, and its picture's date format.
    void deviceAt(long long year, long long month, long long day, const std::string& tz, const std::string& format) {
        // The time is fixed at 10:20:00, so tests can expect "10:20:" at the start of the shown
        // time and leave out the seconds, which run on.
        const PlistValue tminfo = PlistValue::dictionary({{"year", year}, {"month", month}, {"day", day},
                                                          {"hour", 10}, {"min", 20}, {"sec", 0}});
        // A failed ASSERT in this helper returns from the helper only. The test goes on and then
        // fails on its own expectations.
        ASSERT_EQ(SASecondReply::errorcode(askMethod("dev_stime", {{"tminfo", tminfo}, {"tz", PlistValue(tz)}})), 0);
        // The device keeps date and time format in one text, such as "DD/MM/YYYY hh:mm:ss". The
        // page shows and compares only the date part.
        ASSERT_EQ(SASecondReply::errorcode(askMethod(
                      "chnosd_set_param", {{"channelid", PlistValue(0LL)},
                                           {"attr", PlistValue::dictionary({{"timeFormat", format + " hh:mm:ss"}})}})),
                  0);
        // The recorded commands are dropped so that later counts cover only what the page sends.
        // The clock and format just set stay in force.
        cloud().reset();
    }
    // The model is set before the page is opened because loading already sends the reads. Calling
    // this again replaces the page, which is how a test looks at a changed device state with a
    // fresh reading.
    std::shared_ptr<QZCSecondTimingViewController> openTiming() {
        page = NSNew<QZCSecondTimingViewController>();
        page->setDeviceModel(channel);
        return open(page);
    }
    // The open alert's confirming button pressed, and what it sent answered.
    void pressSure() {
        // Without an alert this stops here instead of following a null pointer, but like any fatal
        // assertion in a helper it does not stop the calling test.
        ASSERT_TRUE(page->alertView());
        page->alertView()->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        answered();
        settle();
    }
    // The delegate method is called directly, with no touch involved. Section 0 holds the network
    // switch, the date (row 1) and the time (row 2); section 1 holds the zone (row 0) and the
    // format (row 1). The arguments come section first, whereas indexPathForRow takes the row
    // first.
    void tapRow(NSInteger section, NSInteger row) {
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(row, section));
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    std::shared_ptr<QZCSecondTimingViewController> page;
};

// ---- What the simulated device answers ----

TEST_F(SecondDateTimeTest, TheDeviceClockCommandsAnswerWhatThePagesRead) {
    // Both an empty text and an empty dictionary count as "no parameters" for the two reads. The
    // number 5 tried after the loop is refused with 32602.
    for (const PlistValue& param : {PlistValue(""), PlistValue(NSDictionary{})}) {
        const PlistValue time = askEmpty("dev_gtime", param);
        ASSERT_EQ(SASecondReply::errorcode(time), 0);
        EXPECT_EQ(time["method"].stringValue(), "dev_gtime");
        EXPECT_TRUE(time["result"]["tz"].isString());
        for (const char* key : {"year", "month", "day", "hour", "min", "sec"}) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(time["result"]["tminfo"][key].isInteger());
        }
        const PlistValue ntp = askEmpty("dev_ntp_get", param);
        ASSERT_EQ(SASecondReply::errorcode(ntp), 0);
        EXPECT_TRUE(ntp["result"]["bEnableNtp"].isBool());
        EXPECT_FALSE(ntp["result"]["bEnableNtp"].boolValue());
    }
    EXPECT_EQ(SASecondReply::errorcode(askEmpty("dev_gtime", PlistValue(5LL))), 32602);

    // A set time runs on from there, in the zone given with it; other members are kept.
    const PlistValue tminfo = PlistValue::dictionary({{"year", 2026}, {"month", 3}, {"day", 5}, {"hour", 23}, {"min", 59}, {"sec", 0}});
    ASSERT_EQ(SASecondReply::errorcode(askMethod("dev_stime", {{"tminfo", tminfo}, {"tz", PlistValue("-3:30")},
                                                               {"bDst", PlistValue(true)}})), 0);
    // The clock was set to 23:59:00 and runs on, so day 5 and minute 59 hold only while this read
    // follows the set by less than a minute.
    PlistValue time = askEmpty("dev_gtime");
    EXPECT_EQ(time["result"]["tz"].stringValue(), "-3:30");
    EXPECT_TRUE(time["result"]["bDst"].boolValue());
    EXPECT_EQ(time["result"]["tminfo"]["year"].integerValue(), 2026);
    EXPECT_EQ(time["result"]["tminfo"]["day"].integerValue(), 5);
    EXPECT_EQ(time["result"]["tminfo"]["min"].integerValue(), 59);
    // A zone alone keeps the moment: 23:59 at -3:30 is 04:29 the next day at +1:00.
    ASSERT_EQ(SASecondReply::errorcode(askMethod("dev_stime", {{"tz", PlistValue("+1:00")}})), 0);
    // By way of UTC, 23:59 plus 3:30 is 03:29 on the 6th, and one hour more gives 04:29. The set
    // named only the zone, so the bDst flag checked below must have been kept from the set before
    // it.
    time = askEmpty("dev_gtime");
    EXPECT_EQ(time["result"]["tminfo"]["day"].integerValue(), 6);
    EXPECT_EQ(time["result"]["tminfo"]["hour"].integerValue(), 4);
    EXPECT_EQ(time["result"]["tminfo"]["min"].integerValue(), 29);
    EXPECT_TRUE(time["result"]["bDst"].boolValue());

    // Each entry breaks one rule and leaves the rest valid, so a wrong acceptance points at a
    // single check. All of them share the error code 32602, and SCOPED_TRACE tells which one
    // failed.
    const struct {
        const char* what;
        NSDictionary param;
    } refused[] = {
        {"a thirteenth month", {{"tminfo", PlistValue::dictionary({{"year", 2026}, {"month", 13}, {"day", 1}, {"hour", 0}, {"min", 0}, {"sec", 0}})}}},
        {"30 February", {{"tminfo", PlistValue::dictionary({{"year", 2026}, {"month", 2}, {"day", 30}, {"hour", 0}, {"min", 0}, {"sec", 0}})}}},
        {"numbers as texts", {{"tminfo", PlistValue::dictionary({{"year", "2026"}, {"month", 2}, {"day", 3}, {"hour", 0}, {"min", 0}, {"sec", 0}})}}},
        {"no seconds", {{"tminfo", PlistValue::dictionary({{"year", 2026}, {"month", 2}, {"day", 3}, {"hour", 0}, {"min", 0}})}}},
        {"a zone without sign", {{"tz", PlistValue("08:00")}}},
        {"a zone past +14", {{"tz", PlistValue("+15:00")}}},
        {"a zone of a number", {{"tz", PlistValue(8LL)}}},
    };
    for (const auto& item : refused) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(SASecondReply::errorcode(askMethod("dev_stime", item.param)), 32602);
    }
    EXPECT_EQ(askEmpty("dev_gtime")["result"]["tz"].stringValue(), "+1:00") << "a refused set keeps the zone";

    // Network time: the flag checked, the rest kept; turning it on brings the true time back.
    EXPECT_EQ(SASecondReply::errorcode(askMethod("dev_ntp_set", {{"bEnableNtp", PlistValue("yes")}})), 32602);
    // The server name is stored along with the flag, although the device is asked to check only
    // the flag. The page relies on this when it sends its whole reading back.
    ASSERT_EQ(SASecondReply::errorcode(askMethod("dev_ntp_set", {{"bEnableNtp", PlistValue(true)}, {"ntpServer", PlistValue("time.local")}})), 0);
    const PlistValue ntp = askEmpty("dev_ntp_get");
    EXPECT_TRUE(ntp["result"]["bEnableNtp"].boolValue());
    EXPECT_EQ(ntp["result"]["ntpServer"].stringValue(), "time.local");
    // The zone is still +1:00 from the set above. Adding 3600 seconds and then using gmtime_r
    // gives that zone's calendar date without depending on the time zone of the machine running
    // the test.
    const std::time_t later = std::time(nullptr) + 3600;  // the true time at +1:00
    std::tm local{};
    gmtime_r(&later, &local);
    const PlistValue now = askEmpty("dev_gtime")["result"]["tminfo"];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    EXPECT_EQ(now["year"].integerValue(), local.tm_year + 1900);
    EXPECT_EQ(now["month"].integerValue(), local.tm_mon + 1);
    EXPECT_EQ(now["day"].integerValue(), local.tm_mday);
}

// ---- The page's reads ----

TEST_F(SecondDateTimeTest, ZonesAreShownWithTwoDigitHoursAndMinutes) {
    // Hours and minutes are both padded, so "+8:0" becomes "+08:00". A text without a colon, like
    // "0800", and the empty text come back unchanged.
    const struct {
        const char* tz;
        const char* shown;
    } zones[] = {{"+8:00", "+08:00"}, {"+8:0", "+08:00"}, {"-3:30", "-03:30"}, {"+5:30", "+05:30"},
                 {"+08:00", "+08:00"}, {"+12:45", "+12:45"}, {"0800", "0800"}, {"", ""}};
    for (const auto& zone : zones) {
        SCOPED_TRACE(zone.tz);
        EXPECT_EQ(QZCSecondTimingViewController::normalisedZone(zone.tz), zone.shown);
    }
    // Through the page: the device's "+5:30".
    ASSERT_EQ(SASecondReply::errorcode(askMethod("dev_stime", {{"tz", PlistValue("+5:30")}})), 0);
    openTiming();
    // The "UTC" prefix is added by the page, not by normalisedZone. The same prefixed text is what
    // the zone list later compares with its rows.
    EXPECT_EQ(page->timeZone(), "UTC+05:30");
    EXPECT_EQ(page->timeZoneLabel()->text(), "UTC+05:30");
    // Three reads at load, the two clock reads with an empty text.
    ASSERT_EQ(commands("dev_gtime").size(), 1u);
    EXPECT_EQ(commands("dev_gtime")[0]["param"], PlistValue(""));
    EXPECT_EQ(commands("dev_ntp_get")[0]["param"], PlistValue(""));
    EXPECT_EQ(commands("chnosd_get_param")[0]["param"]["channelid"].integerValue(), 0);
    // The flag lives in the standard user defaults, outside the page, so it must go back to false
    // when the page is popped. Otherwise it would stay set after the page has gone.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("GYSetting"));
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("GYSetting"));
}

TEST_F(SecondDateTimeTest, TheDeviceDateIsShownInItsThreeFormats) {
    // 5 March is chosen because both 05/03 and 03/05 are possible dates: a swap of day and month
    // shows up as a different text and not as an invalid one.
    const struct {
        const char* format;
        const char* shown;
    } forms[] = {{"DD/MM/YYYY", "05/03/2026"}, {"MM/DD/YYYY", "03/05/2026"}, {"YYYY-MM-DD", "2026-03-05"}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.format);
        deviceAt(2026, 3, 5, "+8:00", form.format);
        openTiming();
        EXPECT_EQ(page->timeFormat(), form.format);
        EXPECT_EQ(page->manualDate(), form.shown);
        EXPECT_EQ(page->dateLabel()->text(), form.shown);
        EXPECT_EQ(page->dateFormat()->text(), form.format);
        EXPECT_EQ(page->manualTime().substr(0, 6), "10:20:");
        EXPECT_EQ(page->timeZone(), "UTC+08:00");
        if (std::string(form.format) == "DD/MM/YYYY") snapshot("timing-network-off");
    }
    // Back from the shown text by the format it was written in; a text that is no date reads as nothing.
    const struct {
        const char* date;
        const char* format;
        // The parts come back as year, month, day whatever order the text had, as texts with their
        // leading zeros.
        std::optional<std::array<std::string, 3>> parts;
    } reads[] = {{"05/03/2026", "DD/MM/YYYY", std::array<std::string, 3>{"2026", "03", "05"}},
                 {"03/05/2026", "MM/DD/YYYY", std::array<std::string, 3>{"2026", "03", "05"}},
                 {"2026-03-05", "MM/DD/YYYY", std::array<std::string, 3>{"2026", "03", "05"}},
                 {"05/03/2026", "", std::array<std::string, 3>{"2026", "03", "05"}},
                 {"5/3", "DD/MM/YYYY", std::nullopt},
                 {"", "DD/MM/YYYY", std::nullopt},
                 {"a/b/c", "DD/MM/YYYY", std::nullopt},
                 {"1/2/3/4", "DD/MM/YYYY", std::nullopt},
                 {"x-x-x", "YYYY-MM-DD", std::nullopt}};
    // The separator counts as well as the format: "2026-03-05" reads year first even under
    // "MM/DD/YYYY". With slashes, "MM/DD/YYYY" puts the month first, and an empty format reads as
    // day first. Two parts, four parts or letters give no date.
    for (const auto& item : reads) {
        SCOPED_TRACE(item.date);
        EXPECT_EQ(QZCSecondTimingViewController::getFormatDate(item.date, item.format), item.parts);
    }
}

TEST_F(SecondDateTimeTest, AFormatChangeRewritesTheDateWithoutANewClockRead) {
    deviceAt(2026, 3, 5, "+8:00", "DD/MM/YYYY");
    openTiming();
    ASSERT_EQ(page->manualDate(), "05/03/2026");
    tapRow(1, 1);
    ASSERT_TRUE(page->alertView());
    EXPECT_EQ(page->alertView()->tag(), QZCSecondTimingViewController::kFormatAlert);
    ASSERT_TRUE(page->alarmTimeView());
    EXPECT_EQ(page->alarmTimeView()->frame().size, CGSizeMake(280, 150));
    // Index 2 stands for "DD/MM/YYYY" and index 0 for "MM/DD/YYYY". The button tags start at 301,
    // so a tag is not the index.
    EXPECT_EQ(page->alarmTimeView()->selectedIndex(), 2);
    EXPECT_TRUE(page->alarmTimeView()->button(2)->isSelected());
    EXPECT_EQ(page->alarmTimeView()->button(0)->tag(), 301);
    // Choosing a format is exclusive: marking one button must clear the mark of the other. The
    // single set counted after the confirmation shows that the choice and the confirmation
    // together send one command.
    page->alarmTimeView()->button(0)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(page->alarmTimeView()->button(0)->isSelected());
    EXPECT_FALSE(page->alarmTimeView()->button(2)->isSelected());
    snapshot("timing-format-alert");
    pressSure();
    auto sets = commands("chnosd_set_param");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_TRUE(sets[0]["param"]["channelid"].isInteger());
    EXPECT_EQ(sets[0]["param"]["attr"]["timeFormat"].stringValue(), "MM/DD/YYYY hh:mm:ss");
    EXPECT_TRUE(sets[0]["param"]["attr"]["bShowTime"].isBool()) << "the rest of the OSD goes back as read";
    // The two reads are the one at load and the one after the accepted set, from which the page
    // takes its new format.
    EXPECT_EQ(commands("chnosd_get_param").size(), 2u);
    EXPECT_EQ(commands("dev_gtime").size(), 1u) << "the date is rewritten from what is shown";
    EXPECT_EQ(page->timeFormat(), "MM/DD/YYYY");
    // The previous format is kept because the shown text can only be read by the format it was
    // written in. By the old one, "05/03/2026" splits into 2026, 03, 05 and is written as
    // "03/05/2026". Read by the new format it would become 3 May and look unchanged.
    EXPECT_EQ(page->savePreTimeFormate(), "DD/MM/YYYY");
    EXPECT_EQ(page->manualDate(), "03/05/2026");
    EXPECT_EQ(page->dateLabel()->text(), "03/05/2026");

    // A device format that is none of the three: nothing marked, and confirming sends the first.
    cloud().reset();
    ASSERT_EQ(SASecondReply::errorcode(askMethod("chnosd_set_param", {{"channelid", PlistValue(0LL)},
                                                                      {"attr", PlistValue::dictionary({{"timeFormat", "YY.MM.DD hh:mm:ss"}})}})), 0);
    cloud().reset();
    openTiming();
    tapRow(1, 1);
    // No button is marked for an unknown format, yet the alert can still be confirmed. The set
    // then carries the entry at index 0, so confirming without a choice does change the device.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(page->alarmTimeView()->button(i)->isSelected());
    pressSure();
    ASSERT_EQ(commands("chnosd_set_param").size(), 1u);
    EXPECT_EQ(commands("chnosd_set_param")[0]["param"]["attr"]["timeFormat"].stringValue(), "MM/DD/YYYY hh:mm:ss");
}

// ---- Network time ----

TEST_F(SecondDateTimeTest, NetworkTimeRefusedKeepsTheSwitchAndAcceptedHidesTheDateRows) {
    openTiming();
    ASSERT_FALSE(page->isNetTiming());
    // The three rows are the switch, the date and the time. With network time on, only the switch
    // row remains, so the row count follows isNetTiming.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(page->btn()->frame().size, CGSizeMake(38 * 0.75, 23 * 0.75));

    // Refused, and unanswered (the relay's reply without "data"): the switch shows the device's state again.
    for (const PlistValue& script : {PlistValue::dictionary({{"errorcode", 32602}}), PlistValue::dictionary({{"silent", true}})}) {
        cloud().setDeviceSetting(camera, -1, "script:dev_ntp_set", script);
        // The test changes the state and then sends the event itself, doing both halves of a
        // user's tap. The handler therefore finds the switch already on and has to turn it back on
        // failure.
        page->btn()->setOn(true);
        page->btn()->sendActionsForControlEvents(UIControlEventValueChanged);
        answered();
        EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
        EXPECT_FALSE(page->btn()->isOn());
        // The stored reading must stay false as well as the switch, since the next set is built
        // from it. The count of one dev_ntp_get shows that the old state comes from this reading
        // and not from a new read.
        EXPECT_FALSE(page->netTimingMuDic().at("bEnableNtp").boolValue());
        EXPECT_EQ(commands("dev_ntp_get").size(), 1u);
    }

    cloud().setDeviceSetting(camera, -1, "script:dev_ntp_set", PlistValue());
    page->btn()->setOn(true);
    page->btn()->sendActionsForControlEvents(UIControlEventValueChanged);
    answered();
    auto sets = commands("dev_ntp_set");
    // Nothing was reset since the loop, so the refused and the unanswered set are entries 0 and 1,
    // and the accepted one is entry 2.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_TRUE(sets[2]["param"]["bEnableNtp"].isBool());
    EXPECT_TRUE(sets[2]["param"]["bEnableNtp"].boolValue());
    EXPECT_EQ(sets[2]["param"]["ntpServer"].stringValue(), "pool.ntp.org") << "the rest of the reading goes back";
    EXPECT_EQ(commands("dev_ntp_get").size(), 2u);
    EXPECT_TRUE(page->isNetTiming());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(page->btn()->isOn());
    settle(3);
    snapshot("timing-network-on");

    page->btn()->setOn(false);
    page->btn()->sendActionsForControlEvents(UIControlEventValueChanged);
    answered();
    EXPECT_FALSE(page->isNetTiming());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
}

// ---- Date and time ----

TEST_F(SecondDateTimeTest, DateAndTimeAreSentWithTheDevicesOwnOtherHalfAndZone) {
    deviceAt(2026, 3, 5, "+5:30", "DD/MM/YYYY");
    openTiming();
    const std::string shownTime = page->manualTime();

    tapRow(0, 2);
    ASSERT_TRUE(page->alertView());
    EXPECT_EQ(page->alertView()->tag(), QZCSecondTimingViewController::kTimeAlert);
    EXPECT_EQ(page->alertView()->title(), localized("device_set_alerttime"));
    ASSERT_TRUE(page->picker());
    EXPECT_EQ(page->picker()->datePickerMode(), 1);
    EXPECT_EQ(page->picker()->timeBroadcastView()->frame(), CGRectMake(0, 0, 280, 220)) << "the wheels inside the alert";
    // The picked text is taken before confirming, while the picker is certainly there. Its layout
    // is year-month-day, a space and the time, so hour, minute and second start at offsets 11, 14
    // and 17.
    const std::string picked = page->picker()->dateTimeStr();
    snapshot("timing-time-alert");
    pressSure();
    auto sets = commands("dev_stime");
    ASSERT_EQ(sets.size(), 1u);
    const PlistValue& tminfo = sets[0]["param"]["tminfo"];
    // The device's own day and month, not swapped by the shown form.
    EXPECT_EQ(tminfo["year"].integerValue(), 2026);
    EXPECT_EQ(tminfo["month"].integerValue(), 3);
    EXPECT_EQ(tminfo["day"].integerValue(), 5);
    EXPECT_TRUE(tminfo["hour"].isInteger());
    EXPECT_EQ(tminfo["hour"].integerValue(), std::stoll(picked.substr(11, 2)));
    EXPECT_EQ(tminfo["min"].integerValue(), std::stoll(picked.substr(14, 2)));
    EXPECT_EQ(tminfo["sec"].integerValue(), std::stoll(picked.substr(17, 2)));
    // The zone goes back in the device's own spelling, "+5:30", and not in the padded form shown
    // on the page.
    EXPECT_EQ(sets[0]["param"]["tz"].stringValue(), "+5:30") << "the rest of the clock reading goes along";
    EXPECT_EQ(commands("dev_gtime").size(), 2u);
    EXPECT_EQ(hudText(), localized("tvm_modify_success"));
    // The device runs on from the time it was given.
    const long long ran = (secondsOfDay(page->manualTime()) - secondsOfDay(picked.substr(11)) + 86400) % 86400;
    EXPECT_LE(ran, 60);

    cloud().reset();
    // The shown time is noted before the date is changed, because the date set must carry it as
    // its other half. Only hour and minute are compared afterwards.
    const std::string timeBefore = page->manualTime();
    tapRow(0, 1);
    ASSERT_TRUE(page->alertView());
    EXPECT_EQ(page->alertView()->tag(), QZCSecondTimingViewController::kDateAlert);
    EXPECT_EQ(page->picker()->datePickerMode(), 0);
    const std::string day = page->picker()->dateTimeStr();
    snapshot("timing-date-alert");
    pressSure();
    sets = commands("dev_stime");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["param"]["tminfo"]["year"].integerValue(), std::stoll(day.substr(0, 4)));
    EXPECT_EQ(sets[0]["param"]["tminfo"]["month"].integerValue(), std::stoll(day.substr(5, 2)));
    EXPECT_EQ(sets[0]["param"]["tminfo"]["day"].integerValue(), std::stoll(day.substr(8, 2)));
    EXPECT_EQ(sets[0]["param"]["tminfo"]["hour"].integerValue(), std::stoll(timeBefore.substr(0, 2)));
    EXPECT_EQ(sets[0]["param"]["tminfo"]["min"].integerValue(), std::stoll(timeBefore.substr(3, 2)));
    // The record was reset before this half, so the single read is the one that follows the
    // accepted set.
    EXPECT_EQ(commands("dev_gtime").size(), 1u);
    EXPECT_EQ(shownTime.size(), 8u);

    // Refused: the HUD only goes; no new read.
    cloud().reset();
    cloud().setDeviceSetting(camera, -1, "script:dev_stime", PlistValue::dictionary({{"errorcode", 32602}}));
    tapRow(0, 1);
    pressSure();
    EXPECT_EQ(commands("dev_stime").size(), 1u);
    EXPECT_TRUE(commands("dev_gtime").empty());
    EXPECT_NE(hudText(), localized("tvm_modify_success"));
}

TEST_F(SecondDateTimeTest, NoDateOrTimeIsSentWithoutTheDevicesClockOrOverADateThatDoesNotRead) {
    cloud().setDeviceSetting(camera, -1, "script:dev_gtime", PlistValue::dictionary({{"errorcode", 32602}}));
    openTiming();
    EXPECT_TRUE(page->manualDate().empty());
    EXPECT_EQ(page->timeZone(), "UTC+08:00") << "the default until the device tells";
    // With no clock reading at all, the tap itself fails and no alert opens, since there would be
    // no other half to send with the picked one.
    tapRow(0, 1);
    EXPECT_FALSE(page->alertView());
    EXPECT_EQ(hudText(), localized("tvm_modify_fail"));
    EXPECT_TRUE(commands("dev_stime").empty());

    // A reading whose date is no date: shown as it came, left alone by a format change and never sent back.
    cloud().setDeviceSetting(camera, -1, "script:dev_gtime", PlistValue::dictionary({{"data",
        R"({"method": "dev_gtime", "error": {"errorcode": 0}, "result": {"tz": "+8:00", "tminfo": {"year": "x", "month": "y", "day": "z", "hour": 1, "min": 2, "sec": 3}}})"}}));
    openTiming();
    // The year, month and day are texts here, so the page joins them as they came, while the
    // numeric time is still padded to "01:02:03".
    EXPECT_EQ(page->manualDate(), "x-y-z");
    EXPECT_EQ(page->manualTime(), "01:02:03");
    tapRow(1, 1);
    page->alarmTimeView()->chooseFormat(2);
    pressSure();
    EXPECT_EQ(page->manualDate(), "x-y-z");
    cloud().reset();
    // Here a reading exists, so the alert does open. The refusal comes on confirming, when the
    // shown date cannot be split into year, month and day to go with the picked time.
    tapRow(0, 2);
    pressSure();
    EXPECT_TRUE(commands("dev_stime").empty());
    EXPECT_EQ(hudText(), localized("tvm_modify_fail"));
}

// ---- The zone list ----

class SecondTimeZoneTest : public SecondDateTimeTest {
protected:
    // The timing page must already be open, as the list is reached by tapping its zone row. ASSERT
    // cannot be used in a function that returns a value, so callers must check the result for null
    // themselves.
    std::shared_ptr<QZCSecondTimeZoneViewController> openZones() {
        tapRow(1, 0);
        settle();
        auto zones = std::dynamic_pointer_cast<QZCSecondTimeZoneViewController>(navigation->topViewController());
        EXPECT_TRUE(zones);
        return zones;
    }
    // The cells are asked for row by row, not taken from the visible ones, so a second mark
    // further down the list would also be found. The limit of 39 has to follow the length of the
    // zone list.
    static std::vector<NSInteger> markedRows(const std::shared_ptr<QZCSecondTimeZoneViewController>& zones) {
        std::vector<NSInteger> marked;
        for (NSInteger row = 0; row < 39; ++row) {
            auto cell = std::dynamic_pointer_cast<QZCTimeZoneCellTableViewCell>(
                zones->cellForRowAtIndexPath(*zones->tableView(), NSIndexPath::indexPathForRow(row, 0)));
            if (cell && !cell->chooseImageView()->isHidden()) marked.push_back(row);
        }
        return marked;
    }
};

TEST_F(SecondTimeZoneTest, TheListMarksTheDevicesZoneOnly) {
    const auto& list = QZCSecondTimeZoneViewController::arrayList();
    ASSERT_EQ(list.size(), 39u);
    EXPECT_EQ(list.front(), "UTC-12:00");
    EXPECT_EQ(list[14], "UTC+00:00");
    EXPECT_EQ(list[23], "UTC+05:45");
    EXPECT_EQ(list.back(), "UTC+14:00");
    ASSERT_EQ(SASecondReply::errorcode(askMethod("dev_stime", {{"tz", PlistValue("+5:45")}})), 0);
    openTiming();
    auto zones = openZones();
    ASSERT_TRUE(zones);
    EXPECT_EQ(zones->timeZone(), "UTC+05:45");
    // The list points at the timing page's own clock reading, not at a copy. Whatever the list
    // changes in it goes out with the page's next set.
    EXPECT_EQ(zones->paramDic().get(), &page->timeMuDic());
    // The device's "+5:45" becomes "UTC+05:45" on the page, which is the text of row 23. The
    // comparison needs the padded form, since the list has no unpadded entries to match.
    EXPECT_EQ(markedRows(zones), std::vector<NSInteger>{23});
    EXPECT_EQ(zones->tableView()->numberOfRowsInSection(0), 39);
    auto cell = std::dynamic_pointer_cast<QZCTimeZoneCellTableViewCell>(
        zones->cellForRowAtIndexPath(*zones->tableView(), NSIndexPath::indexPathForRow(23, 0)));
    EXPECT_EQ(cell->chooseImageView()->frame(), CGRectMake(375 - 40, (44 - 25) / 2.0, 25, 25));
    EXPECT_TRUE(cell->chooseImageView()->image());
    zones->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(23, 0), UITableViewScrollPositionMiddle, false);
    window->layoutIfNeeded();
    snapshot("timezone-list");
    // A zone that is not in the list marks no row, not even a neighbouring one.
    zones->setTimeZone("UTC+04:15");
    EXPECT_TRUE(markedRows(zones).empty());
}

TEST_F(SecondTimeZoneTest, AZoneIsTakenOnlyOnceTheDeviceAcceptsIt) {
    deviceAt(2026, 3, 5, "+8:00", "YYYY-MM-DD");
    openTiming();
    auto zones = openZones();
    ASSERT_TRUE(zones);

    // Refused: said, the page stays, and the date page's reading keeps the old zone for its next set.
    cloud().setDeviceSetting(camera, -1, "script:dev_stime", PlistValue::dictionary({{"errorcode", 32602}}));
    zones->changeZone(10);
    answeredAfter([] { return !commands("dev_stime").empty(); });
    EXPECT_EQ(hudText(), localized("tvm_modify_fail"));
    EXPECT_EQ(navigation->topViewController(), zones);
    EXPECT_EQ(page->timeMuDic().at("tz").stringValue(), "+8:00");
    // The "zone" default holds the row that was tapped, even though the device refused it. It must
    // not be read as the device's zone.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("zone"), 10);

    // Unanswered (no "data" in the relay's reply): said too.
    cloud().reset();
    cloud().setDeviceSetting(camera, -1, "script:dev_stime", PlistValue::dictionary({{"silent", true}}));
    zones->changeZone(10);
    // The condition looks at the recorded commands, so the reset above is needed: the earlier
    // dev_stime would otherwise satisfy it at once.
    answeredAfter([] { return !commands("dev_stime").empty(); });
    EXPECT_EQ(hudText(), localized("tvm_modify_fail"));
    EXPECT_EQ(navigation->topViewController(), zones);

    // Accepted: the zone alone with the rest of the reading, reported back, and the list closes.
    cloud().reset();
    cloud().setDeviceSetting(camera, -1, "script:dev_stime", PlistValue());
    zones->changeZone(10);
    answeredAfter([] { return !commands("dev_stime").empty(); });
    auto sets = commands("dev_stime");
    ASSERT_EQ(sets.size(), 1u);
    // Row 10 is "UTC-03:30", and the prefix is cut off before sending.
    EXPECT_EQ(sets[0]["param"]["tz"].stringValue(), "-03:30");
    // The clock members are left out so that the device keeps its moment and only changes zone.
    // Sending the tminfo of the last reading would set the clock back to the time of that reading.
    EXPECT_FALSE(sets[0]["param"].contains("tminfo"));
    settle();
    answered();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->timeZone(), "UTC-03:30");
    EXPECT_EQ(page->timeMuDic().at("tz").stringValue(), "-03:30");
    EXPECT_EQ(commands("dev_gtime").size(), 1u) << "the date page reads the clock again";
    EXPECT_EQ(page->timeZoneLabel()->text(), "UTC-03:30");
}

TEST_F(SecondTimeZoneTest, BeforeAnyClockReadingTheZoneGoesAlone) {
    cloud().setDeviceSetting(camera, -1, "script:dev_gtime", PlistValue::dictionary({{"errorcode", 32602}}));
    openTiming();
    auto zones = openZones();
    ASSERT_TRUE(zones);
    cloud().reset();
    zones->changeZone(23);
    answeredAfter([] { return !commands("dev_stime").empty(); });
    auto sets = commands("dev_stime");
    ASSERT_EQ(sets.size(), 1u);
    // Comparing the whole parameter proves that nothing but the zone is sent. Without a reading
    // there are no other members to pass along, and the set still goes out, unlike a date or time
    // set.
    EXPECT_EQ(sets[0]["param"], PlistValue(NSDictionary{{"tz", PlistValue("+05:45")}}));
}

}  // namespace
