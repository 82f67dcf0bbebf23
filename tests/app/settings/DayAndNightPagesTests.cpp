// The day/night pages against the local service's simulated cameras, on the run loop's clock: the relay page of a
// second-generation channel and the "trans_cmd" page of a cloud camera; what each reads at load, the sections each
// mode stacks with and without dual light, the light-linkage lock with and without the installer's preview, the
// failure views, the bodies a save writes (read values without a button go back as read), the time rows' picker
// and the spinner's 10-tick guard; and the device's answers through the application's own request clients.
#include "SecondSettingsTestSupport.h"

#include "Foundation/NSJSONSerialization.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/daynight/SADayANDNightViewController.h"
#include "settings/general/SADeviceSetModel.h"
#include "settings/image/QZCSecondImagePages.h"
#include "support/Pixels.h"

namespace {

using namespace SecondTest;
using Sections = SADayNightSections;

// Device commands for a cloud camera travel to this path wrapped in a service request: the body
// names the camera in "deviceSn" and holds the command itself as JSON text in "data".
const char* const kTransCmd = "/v1/udms/trans_cmd";

// Gives each test a relay camera from the base fixture and a cloud camera of its own, and opens
// either page with its inputs already set. The usual order is to store device state with keep() or
// a script, open the page, act on its sections, then look at the requests sent and the state the
// device holds.
class DayAndNightTest : public SecondSettingsTest {
protected:
    void SetUp() override {
        SecondSettingsTest::SetUp();
        static int count = 0;
        // The counter makes the serial unique within the process and the process id separates
        // parallel runs. The third test in process 123456 gets "DNCAM3P23456", so state stored for
        // one test's camera can't reach another's.
        cloudCamera = "DNCAM" + std::to_string(++count) + "P" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudCamera, "campass1", "Garden", "IPC", "PUBLICCLOUD", "admin", 1, true, account, ""});
        // Clears the request log, so the tests count only what their own pages send. The camera
        // just added stays registered.
        cloud().reset();
    }
    // The page on top is told by hand that it is leaving, because a test may end with it still
    // open. Leaving is what stops the guard and closes an open alert, so this must come before the
    // base fixture takes the window down.
    void TearDown() override {
        if (auto top = navigation ? navigation->topViewController() : nullptr) top->viewWillDisappear(false);
        STProgressHUD::dismiss();
        SecondSettingsTest::TearDown();
    }

    // The state the camera's channel 0 keeps, over the defaults.
    void keep(const std::string& serial, NSDictionary state) {
        // The same key is read back after a save to see what the device stored. Day/night state
        // belongs to channel 0, whereas scripts, "hwinfo" and "imageAbility" are set under channel
        // -1.
        cloud().setDeviceSetting(serial, 0, "cmd:dncut", PlistValue(std::move(state)));
    }
    // The setters must run before push(), since the page decides at load whether to ask for the
    // hardware: an empty hwinfo makes it send "dev_get_hwinfo", a filled one is used as given.
    QZCSecondDayANDNightViewController::Ptr openRelay(NSDictionary hwinfo, NSDictionary ability = {},
                                                       bool isServer = false) {
        auto page = NSNew<QZCSecondDayANDNightViewController>();
        page->setDeviceModel(channel);
        page->setDeviceInfoDeviceDict(std::move(hwinfo));
        page->setImageAbilityResultDic(std::move(ability));
        page->setIsServer(isServer);
        push(page);
        return page;
    }
    SADayANDNightViewController::Ptr openCloud(NSDictionary row = {}, bool isServer = false) {
        auto page = NSNew<SADayANDNightViewController>();
        auto model = NSNew<SADeviceSetModel>();
        // An empty row is replaced by the test camera's own, so this helper can't open a page
        // without a row. "channelId" is text on purpose: the tests tell "0" from the integer 0 in
        // what the page sends.
        if (row.empty()) row = {{"deviceSn", PlistValue(cloudCamera)}, {"channelId", "0"}};
        model->setDict(std::move(row));
        page->setSetModel(model);
        page->setIsServer(isServer);
        push(page);
        return page;
    }
    template <class Page> void push(const std::shared_ptr<Page>& page) {
        // A blank page goes underneath, so that the tested page can later be popped like any
        // other.
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // Waits for the clients to go idle and not for one answer, because a page may send up to
        // three reads, each after the one before. A test that holds answers back can't use this
        // helper, as the clients would never become idle.
        answeredAfter([] { return NimbravaTest::serviceClientsIdle(); });
        settle();
    }
    // The device commands the cloud camera got through the device service, oldest first.
    static std::vector<PlistValue> relayed(const std::string& method = {}) {
        std::vector<PlistValue> found;
        for (const PlistValue& body : sent(kTransCmd)) {
            // "data" is JSON text inside the JSON body, so it needs a second parse before "method"
            // and "param" can be read.
            PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
            // Keeps the outer request with the command, so a test can also check which camera it
            // was addressed to. With an empty method name every command is returned.
            command["body"] = body;
            if (method.empty() || command["method"].stringValue() == method) found.push_back(command);
        }
        return found;
    }
    static std::vector<std::string> methods(const std::vector<PlistValue>& list) {
        std::vector<std::string> names;
        for (const auto& command : list) names.push_back(command["method"].stringValue());
        return names;
    }
    // Messages use the same HUD but carry text, so a visible HUD counts as the spinner only while
    // its text is empty.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    static bool selected(const Sections& sections, NSInteger tag) {
        // A tag without a button gives false, so a button that was never built counts as not
        // selected.
        auto button = sections.buttonWithTag(tag);
        return button && button->isSelected();
    }
    static int selectedCount(const Sections& sections, NSInteger base, int count) {
        int found = 0;
        // Adds one for each selected button among the tags from base to base + count - 1. A result
        // of 1 shows that selecting one button cleared the others.
        for (int i = 0; i < count; ++i) found += selected(sections, base + i);
        return found;
    }
    void snapshot(const std::string& name) {
        // Lays out first so that the bitmap shows the current frames. The PNG is only written for
        // viewing; nothing here compares it.
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "settings-daynight-" + name + ".png");
    }
    void save(const Sections::Ptr& sections) {
        // Waits for the answer and then lets the page handle it, so the HUD text and the stored
        // state can be checked straight after this returns.
        sections->upPictureButtonClick();
        answered();
        settle();
    }

    // The sections stacked as the mode wants them.
    static void expectStacking(const Sections& s, int mode, bool dual) {
        // The mode is an index into Sections::modes(): 0 "auto", 1 "alwaysDay", 2 "alwaysNight", 3
        // "timer". The second section belongs to mode 0 alone and the two time rows to mode 3
        // alone.
        SCOPED_TRACE("mode " + std::to_string(mode) + (dual ? " dual" : " single"));
        const CGRect first = s.firstBackView()->frame();
        EXPECT_FALSE(s.firstBackView()->isHidden());
        EXPECT_EQ(first.origin.y, 15);
        EXPECT_EQ(s.startTimeButton()->isHidden(), mode != 3);
        EXPECT_EQ(s.endTimeButton()->isHidden(), mode != 3);
        EXPECT_EQ(s.secondBackView()->isHidden(), mode != 0);
        auto line = s.firstBackView()->viewWithTag(Sections::kTimeLineTag);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(line);
        // The line closes the time rows when nothing follows them. With dual light the fill
        // section comes next, so the line is hidden there too.
        EXPECT_EQ(line->isHidden(), mode != 3 || dual);
        // In mode 3 the first section grows down to the bottom of the end-time row; in the other
        // modes it falls back to the height that just holds the mode buttons.
        const CGFloat height = mode == 3 ? CGRectGetMaxY(s.endTimeButton()->frame()) : s.firstBackViewHeight();
        EXPECT_DOUBLE_EQ(first.size.height, height);
        if (mode == 0) {
            EXPECT_DOUBLE_EQ(s.secondBackView()->frame().origin.y, CGRectGetMaxY(first));
        }
        // The relay page builds this section even for a camera without light and merely hides it.
        // The cloud page without light builds none, so this helper would fail there.
        ASSERT_TRUE(s.thirdBackView());
        EXPECT_EQ(s.thirdBackView()->isHidden(), !dual);
        // The position is checked even while the section is hidden. It sits below the second
        // section in mode 0 and directly below the first in the others, so no gap stays where the
        // second one was.
        EXPECT_DOUBLE_EQ(s.thirdBackView()->frame().origin.y,
                         mode == 0 ? CGRectGetMaxY(s.secondBackView()->frame()) : CGRectGetMaxY(first));
    }

    std::string cloudCamera;
};

// Hardware answers as the pages read them. Dual light is what shows the fill section on the relay
// page.
const NSDictionary kDual{{"bDualLightSupport", PlistValue(true)}, {"bAlarmLightSupport", PlistValue(false)}};
// Has an alarm light but not dual light, so the fill section stays hidden; it serves as the
// "single" case of the stacking test.
const NSDictionary kAlarmLight{{"bDualLightSupport", PlistValue(false)}, {"bAlarmLightSupport", PlistValue(true)}};
const NSDictionary kNoLight{{"bDualLightSupport", PlistValue(false)}, {"bAlarmLightSupport", PlistValue(false)}};
// An answer about abilities, not hardware. "SmartLight" in the list adds the fourth fill mode,
// while "IR" adds none.
const NSDictionary kSmartLight{{"LightModeList", PlistValue::array({"IR", "SmartLight"})}};

// ---- The device ----

TEST_F(DayAndNightTest, TheDeviceAnswersEachMemberThePagesReadThroughBothClients) {
    // Checks types and not values, as both routes must hand the pages the same shape. The ASSERT
    // inside leaves only the lambda, so the other route is still checked after a failure.
    const auto check = [](const PlistValue& result) {
        ASSERT_TRUE(result.isDictionary()) << result.description();
        EXPECT_TRUE(result["daynightMode"].isString());
        EXPECT_TRUE(result["light"].isInteger());
        EXPECT_TRUE(result["LightMode"].isString());
        EXPECT_TRUE(result["bLightLinked"].isBool());
        for (const char* key : {"dayStart", "dayEnd"}) {
            EXPECT_TRUE(result[key]["hour"].isInteger()) << key;
            EXPECT_TRUE(result[key]["minute"].isInteger()) << key;
        }
    };
    const PlistValue relay = askMethod("image_get_dncut_param", {{"channelid", PlistValue(0LL)}});
    EXPECT_EQ(relay["method"].stringValue(), "image_get_dncut_param");
    EXPECT_EQ(relay["error"]["errorcode"].integerValue(), 0);
    check(relay["result"]);

    NimbravaTest::Answers answers;
    // This route goes through the device service, so the device's own answer comes back as JSON
    // text in "data" and is parsed once more before the same check is applied.
    SADeviceSendCmdRequest::deviceGetDoubleLightContentWithParame(
        {{"deviceSn", PlistValue(cloudCamera)}, {"channelId", "0"}, {"param", NSDictionary{{"channelid", PlistValue(0LL)}}}},
        answers.success(), answers.fail());
    // Ends on whichever callback comes first, so a failure shows up at once in the next line
    // instead of using up the wait.
    ASSERT_TRUE(waitFor([&] { return answers.successes + answers.failures == 1; }, 20));
    ASSERT_EQ(answers.successes, 1);
    const PlistValue device = NSJSONSerialization::JSONObjectWithData(std::string_view(answers.reply["data"].stringValue()));
    check(device["result"]);

    // What the hardware and abilities tell, read the same way.
    const PlistValue info = askMethod("dev_get_hwinfo")["result"];
    EXPECT_TRUE(info["bDualLightSupport"].isBool());
    EXPECT_TRUE(info["bAlarmLightSupport"].isBool());
    EXPECT_TRUE(askMethod("image_get_ability", {{"channelid", PlistValue(0LL)}})["result"]["LightModeList"].isArray());
}

// Writes one valid set, then the same set with a single member spoiled each time. The later tests
// rest on these limits, for example when a page sends back a value that the device then refuses.
TEST_F(DayAndNightTest, TheDeviceKeepsAValidSetAndRefusesValuesOutsideItsLists) {
    // The window runs from 22:05 to 06:59, so it passes midnight and has a start later than its
    // end. "extra" is a member the device doesn't know and still has to keep.
    const NSDictionary good{{"channelid", PlistValue(0LL)}, {"daynightMode", "timer"}, {"light", PlistValue(9LL)},
                            {"LightMode", "SmartLight"}, {"extra", "kept"},
                            {"dayStart", NSDictionary{{"hour", PlistValue(22LL)}, {"minute", PlistValue(5LL)}}},
                            {"dayEnd", NSDictionary{{"hour", PlistValue(6LL)}, {"minute", PlistValue(59LL)}}}};
    EXPECT_EQ(askMethod("image_set_dncut_param", good)["error"]["errorcode"].integerValue(), 0);
    PlistValue kept = askMethod("image_get_dncut_param", {{"channelid", PlistValue(0LL)}})["result"];
    EXPECT_EQ(kept["daynightMode"].stringValue(), "timer");
    EXPECT_EQ(kept["light"].integerValue(), 9);
    EXPECT_EQ(kept["dayStart"]["hour"].integerValue(), 22);
    EXPECT_EQ(kept["extra"].stringValue(), "kept");
    // This member wasn't in the set that was sent, so the device's default shows through.
    EXPECT_FALSE(kept["bLightLinked"].boolValue());

    // Each row breaks one limit: names must match exactly ("AUTO" is not "auto"), "IR" is an
    // ability and no light mode, levels end at 10, hours at 23 and minutes at 59, a time needs
    // both parts, and text doesn't pass for a number or a bool.
    const struct {
        const char* key;
        PlistValue value;
    } refused[] = {
        {"daynightMode", "AUTO"},
        {"daynightMode", PlistValue(1LL)},
        {"LightMode", "IR"},
        {"light", PlistValue(11LL)},
        {"light", PlistValue(-1LL)},
        {"light", "5"},
        {"dayStart", NSDictionary{{"hour", PlistValue(24LL)}, {"minute", PlistValue(0LL)}}},
        {"dayEnd", NSDictionary{{"hour", PlistValue(1LL)}, {"minute", PlistValue(60LL)}}},
        {"dayEnd", NSDictionary{{"hour", PlistValue(1LL)}}},
        {"bLightLinked", "yes"},
    };
    for (const auto& row : refused) {
        // A fresh copy for each row, so that exactly one member is wrong and the refusal can be
        // put down to it.
        NSDictionary param = good;
        param[row.key] = row.value;
        EXPECT_EQ(askMethod("image_set_dncut_param", param)["error"]["errorcode"].integerValue(), 32602)
            << row.key << " " << row.value.description();
    }
    kept = askMethod("image_get_dncut_param", {{"channelid", PlistValue(0LL)}})["result"];
    EXPECT_EQ(kept["light"].integerValue(), 9) << "nothing refused was kept";

    // A "script:" entry with a method's name replaces the device's own answer to that method. The
    // failure tests below depend on this reaching the caller unchanged.
    cloud().setDeviceSetting(camera, -1, "script:image_get_dncut_param", PlistValue::dictionary({{"errorcode", -32004}}));
    EXPECT_EQ(askMethod("image_get_dncut_param", {{"channelid", PlistValue(0LL)}})["error"]["errorcode"].integerValue(), -32004);
}

// ---- Loading ----

TEST_F(DayAndNightTest, TheRelayPageAsksTheHardwareOnlyWhenNotGiven) {
    // None of these is a default, so the indexes checked below can only come from the read:
    // "alwaysNight" is mode 2 and "AlwaysClose" is fill mode 2.
    keep(camera, {{"daynightMode", "alwaysNight"}, {"light", PlistValue(7LL)}, {"LightMode", "AlwaysClose"}});
    auto page = openRelay(kDual);
    EXPECT_TRUE(commands("dev_get_hwinfo").empty());
    ASSERT_EQ(commands("image_get_dncut_param").size(), 1u);
    EXPECT_EQ(commands("image_get_dncut_param")[0]["param"]["channelid"], PlistValue(0LL));
    auto s = page->sections();
    EXPECT_TRUE(s->isSupportLight());
    EXPECT_EQ(s->colorLastSelect(), 2);
    EXPECT_EQ(s->lightLastSelect(), 7);
    EXPECT_EQ(s->fillLightLastSelect(), 2);
    // No abilities were given, so "SmartLight" is missing and the three basic fill modes remain.
    EXPECT_EQ(s->fillLightArray().size(), 3u);
    EXPECT_FALSE(s->addbtn()->isHidden());
    EXPECT_TRUE(s->tableView()->isHidden());
    EXPECT_FALSE(spinnerShows());
    EXPECT_FALSE(s->guard().isRunning());
    EXPECT_EQ(page->title(), localized("second_set_light_night_change"));
    EXPECT_FALSE(page->isServer()) << "only the installer's preview sets it";
    EXPECT_FALSE(NSNew<SADayANDNightViewController>()->isServer());
    navigation->popViewControllerAnimated(false);

    // Empty: the device is asked, and what it tells (dual light on this camera) counts.
    cloud().reset();
    page = openRelay({}, kSmartLight);
    // Comparing the whole list also fixes the order: the hardware is asked before the settings.
    EXPECT_EQ(methods(commands()), (std::vector<std::string>{"dev_get_hwinfo", "image_get_dncut_param"}));
    EXPECT_TRUE(page->deviceInfoDeviceDict().at("bDualLightSupport").boolValue());
    EXPECT_EQ(page->sections()->fillLightArray(), Sections::allFillLightModes());
    EXPECT_FALSE(page->sections()->thirdBackView()->isHidden());
    navigation->popViewControllerAnimated(false);

    // A hardware read that fails goes on with what was given; without light the lock never applies.
    cloud().setDeviceSetting(camera, -1, "script:dev_get_hwinfo", PlistValue::dictionary({{"silent", true}}));
    page = openRelay({});
    // Two, because the log wasn't emptied since the page before: one read from that page and one
    // from this. The second shows that a failed hardware read doesn't stop the load.
    EXPECT_EQ(commands("image_get_dncut_param").size(), 2u);
    EXPECT_FALSE(page->sections()->isSupportLight());
    EXPECT_TRUE(page->sections()->thirdBackView()->isHidden());
}

TEST_F(DayAndNightTest, TheCloudPageReadsHardwareThenAbilitiesThenTheSettings) {
    // Only "SmartLight" is listed, yet the page shows four fill modes: the ability adds to the
    // three basic ones and doesn't replace them.
    cloud().setDeviceSetting(cloudCamera, -1, "imageAbility", PlistValue::dictionary({{"LightModeList", PlistValue::array({"SmartLight"})}}));
    auto page = openCloud();
    const auto all = relayed();
    ASSERT_EQ(methods(all), (std::vector<std::string>{"dev_get_hwinfo", "image_get_ability", "image_get_dncut_param"}));
    // PlistValue("0") and PlistValue(0LL) are different values, so these two lines pin the type as
    // well as the number.
    EXPECT_EQ(all[1]["param"]["channelid"], PlistValue("0")) << "the ability read as the row holds it";
    EXPECT_EQ(all[2]["param"]["channelid"], PlistValue(0LL)) << "the settings read as an integer";
    EXPECT_EQ(all[0]["body"]["deviceSn"].stringValue(), cloudCamera);
    auto s = page->sections();
    ASSERT_TRUE(s->thirdBackView());
    EXPECT_EQ(s->fillLightArray().size(), 4u);
    EXPECT_FALSE(s->thirdBackView()->isHidden()) << "a cloud camera has dual light";
    // Nothing was stored for this camera, so level 5 and 06:00 are the device's defaults,
    // delivered by the read.
    EXPECT_EQ(s->lightLastSelect(), 5);
    EXPECT_EQ(s->startTimeLabel()->text(), "06:00");
    snapshot("cloud");

    // Saved: "channelid" as the row holds it.
    s->colorButtonClick(1);
    save(s);
    const auto writes = relayed("image_set_dncut_param");
    ASSERT_EQ(writes.size(), 1u);
    // The settings were read with the integer 0, but the write carries the row's text again.
    EXPECT_EQ(writes[0]["param"]["channelid"], PlistValue("0"));
    EXPECT_EQ(writes[0]["param"]["daynightMode"].stringValue(), "alwaysDay");
    // Looks at the device's stored state too, which shows that the write was accepted and not
    // merely sent.
    EXPECT_EQ(cloud().deviceSetting(cloudCamera, 0, "cmd:dncut")["daynightMode"].stringValue(), "alwaysDay");
    EXPECT_EQ(hudText(), localized("setSuccess"));
}

// Without light the cloud page has no fill buttons, yet the light mode it read must survive a
// save. The second half opens the same camera as a recorder's channel, where both reads about the
// device fail.
TEST_F(DayAndNightTest, ACloudCameraWithoutLightHasNoFillSectionAndSendsItsLightModeBack) {
    cloud().setDeviceSetting(cloudCamera, -1, "hwinfo", PlistValue(kNoLight));
    keep(cloudCamera, {{"LightMode", "SmartLight"}, {"daynightMode", "timer"}});
    auto page = openCloud();
    auto s = page->sections();
    EXPECT_FALSE(s->isSupportLight());
    EXPECT_FALSE(s->thirdBackView());
    // The full list is used even though no section shows it. That gives "SmartLight" its index 3,
    // from which the save can write the same name back.
    EXPECT_EQ(s->fillLightArray(), Sections::allFillLightModes());
    EXPECT_EQ(s->fillLightLastSelect(), 3);
    EXPECT_FALSE(s->firstBackView()->viewWithTag(Sections::kTimeLineTag)->isHidden());
    snapshot("cloud-no-light-timer");
    save(s);
    const auto writes = relayed("image_set_dncut_param");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["param"]["LightMode"].stringValue(), "SmartLight");
    navigation->popViewControllerAnimated(false);

    // A recorder's channel has light whatever its hardware says; failing reads leave nothing else known.
    cloud().reset();
    cloud().setDeviceSetting(cloudCamera, -1, "script:dev_get_hwinfo", PlistValue::dictionary({{"errorcode", 32602}}));
    cloud().setDeviceSetting(cloudCamera, -1, "script:image_get_ability", PlistValue::dictionary({{"errorcode", 32602}}));
    // "isBelongtoNVR" alone is enough for light support here, since the hardware read fails. The
    // section is therefore built, but it stays hidden because dual light is unknown.
    page = openCloud({{"deviceSn", PlistValue(cloudCamera)}, {"channelId", "0"}, {"isBelongtoNVR", PlistValue(1LL)}});
    EXPECT_TRUE(page->sections()->isSupportLight());
    ASSERT_TRUE(page->sections()->thirdBackView());
    // The ability read failed as well, so "SmartLight" isn't offered.
    EXPECT_EQ(page->sections()->fillLightArray().size(), 3u);
    EXPECT_TRUE(page->sections()->thirdBackView()->isHidden()) << "not dual";
    EXPECT_EQ(relayed("image_get_dncut_param").size(), 1u);
}

// ---- Stacking ----

TEST_F(DayAndNightTest, EachModeStacksItsSectionsWithAndWithoutDualLight) {
    // Runs all eight pairs of mode and light, each on a newly opened page, so a layout can't be
    // inherited from the round before.
    for (const bool dual : {true, false}) {
        for (int mode = 0; mode < 4; ++mode) {
            keep(camera, {{"daynightMode", PlistValue(Sections::modes()[size_t(mode)])}});
            auto page = openRelay(dual ? kDual : kAlarmLight);
            auto s = page->sections();
            EXPECT_EQ(s->colorLastSelect(), mode);
            EXPECT_EQ(selectedCount(*s, Sections::kModeTag, 4), 1);
            EXPECT_TRUE(selected(*s, Sections::kModeTag + mode));
            expectStacking(*s, mode, dual);
            snapshot("mode" + std::to_string(mode) + (dual ? "-dual" : "-single"));
            // A tap on another mode stacks the same way as a read of it.
            const int next = (mode + 1) % 4;
            s->colorButtonClick(next);
            expectStacking(*s, next, dual);
            // A second tap on the chosen mode must leave it chosen; the buttons don't toggle.
            s->colorButtonClick(next);
            EXPECT_EQ(s->colorLastSelect(), next);
            navigation->popViewControllerAnimated(false);
            settle();
        }
    }
}

TEST_F(DayAndNightTest, TheLayoutFollowsTheDesignUnit) {
    auto page = openRelay(kDual);
    auto s = page->sections();
    // The design is 750 units wide, so on a 375-point screen one unit is 0.5 points, and 30 units
    // of margin are 15 points.
    const CGFloat du = 375.0 / 750, width = 375;
    // Three buttons of 95 points and two margins of 15 leave 60, so each gap is 30. Mode 1
    // therefore starts at 15 + 95 + 30 = 140.
    const CGFloat gap = (width - 570 * du - 60 * du) / 2;
    auto mode3 = s->buttonWithTag(Sections::kModeTag + 3);
    auto mode1 = s->buttonWithTag(Sections::kModeTag + 1);
    EXPECT_DOUBLE_EQ(mode1->frame().origin.x, 30 * du + 190 * du + gap);
    // The fourth mode button wraps to the start of the second row, 52 points below the first row.
    EXPECT_DOUBLE_EQ(mode3->frame().origin.x, 30 * du);
    EXPECT_DOUBLE_EQ(mode3->frame().origin.y - s->buttonWithTag(Sections::kModeTag)->frame().origin.y, 104 * du);
    EXPECT_EQ(mode3->frame().size, CGSizeMake(190 * du, 64 * du));
    EXPECT_DOUBLE_EQ(s->firstBackViewHeight(), CGRectGetMaxY(mode3->frame()) + 30 * du);
    auto level7 = s->buttonWithTag(Sections::kLevelTag + 7);
    // Six level buttons of 40 points share a row, which leaves (375 - 30 - 240) / 5 = 21 between
    // them. Level 7 is the second button of the second row, so it starts at 15 + 40 + 21 = 76.
    EXPECT_DOUBLE_EQ(level7->frame().origin.x, 30 * du + (80 * du + (width - 60 * du - 480 * du) / 5));
    EXPECT_EQ(level7->frame().size, CGSizeMake(80 * du, 64 * du));
    // Two gaps of 17 points leave 311 for three buttons, about 103.67 each. The third starts at
    // about 256.33 and ends at 360, exactly the right margin.
    const CGFloat w = (width - 60 * du - 68 * du) / 3;
    auto fill2 = s->buttonWithTag(Sections::kFillTag + 2);
    EXPECT_DOUBLE_EQ(fill2->frame().size.width, w);
    EXPECT_DOUBLE_EQ(fill2->frame().size.height, w * 64 / 200);
    EXPECT_DOUBLE_EQ(fill2->frame().origin.x, 30 * du + 2 * (w + 34 * du));
    // The overlay must cover its button completely, or a tap at the edge would still choose a
    // locked mode.
    EXPECT_EQ(s->buttonWithTag(Sections::kOverlayTag + 2)->frame(), fill2->frame());
    EXPECT_EQ(s->startTimeButton()->frame(), CGRectMake(30 * du, CGRectGetMaxY(mode3->frame()) + 6 * du, width - 30 * du, 100 * du));
    EXPECT_EQ(s->endTimeButton()->frame().origin.y, CGRectGetMaxY(s->startTimeButton()->frame()));
    EXPECT_EQ(s->addbtn()->frame().size, CGSizeMake(44, 44));
    EXPECT_EQ(s->addbtn()->titleForState(UIControlStateNormal), localized("save"));
    EXPECT_EQ(s->tableView()->frame(), page->view()->bounds());
    EXPECT_EQ(s->buttonWithTag(Sections::kLevelTag + 10)->titleForState(UIControlStateNormal), "10");
}

// ---- The lock ----

TEST_F(DayAndNightTest, ALinkedLightLocksWhiteAndSmartLightUnlessOpenedFromThePreview) {
    // "AutoIR" is fill mode 1, which the lock leaves open, so the current choice is valid in each
    // of the cases.
    keep(camera, {{"bLightLinked", PlistValue(true)}, {"LightMode", "AutoIR"}});
    const struct {
        NSDictionary hwinfo;
        bool isServer, overlays;
    } cases[] = {{kDual, false, true}, {kDual, true, false}, {kNoLight, false, false}};
    // The lock needs a linked light, a camera with light and a page not opened from the preview.
    // The second and third cases each take away one of the last two.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.isServer ? "server" : "user") + (c.overlays ? " locked" : " open"));
        // The abilities must list "SmartLight": the loop below uses the overlay of index 3 without
        // a null check, and that button exists only with four fill modes.
        auto page = openRelay(c.hwinfo, kSmartLight, c.isServer);
        auto s = page->sections();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(!s->buttonWithTag(Sections::kOverlayTag + i)->isHidden(), c.overlays && (i == 0 || i == 3)) << i;
        EXPECT_TRUE(selected(*s, Sections::kFillTag + 1));
        EXPECT_EQ(selectedCount(*s, Sections::kFillTag, 4), 1);
        if (c.overlays) {
            snapshot("locked");
            // Overlay 0 lies over a mode other than the current one, so the tap explains the lock
            // instead of choosing.
            s->clickTip(0);
            settle(0.1);
            EXPECT_EQ(hudText(), localized("second_please_close_light_alarm"));
            // The message is taken down so that it can't be mistaken for one from the next page.
            STProgressHUD::dismiss();
            settle();
            // "AutoIR" and "AlwaysClose" stay selectable.
            s->fillLightButtonClick(2);
            EXPECT_EQ(s->fillLightLastSelect(), 2);
        }
        navigation->popViewControllerAnimated(false);
        settle();
    }
    // The overlay over the current mode says nothing.
    keep(camera, {{"bLightLinked", PlistValue(true)}, {"LightMode", "SmartLight"}});
    auto s = openRelay(kDual, kSmartLight)->sections();
    ASSERT_EQ(s->fillLightLastSelect(), 3);
    s->clickTip(3);
    settle(0.1);
    EXPECT_EQ(hudText(), "");
}

// ---- Failures ----

TEST_F(DayAndNightTest, ARefusedReadShowsItsFailureViewWithoutSave) {
    // -32004 has a picture and text of its own, and 32602 gets the general loading failure. In
    // both cases the device did answer, which sets them apart from the unanswered read in the next
    // test.
    const struct {
        long long code;
        const char *image, *title;
    } cases[] = {{-32004, "ptz_seting_fail", "set_night_change_no_set_tip"}, {32602, "ptz_loading_fail", "set_night_change_fail_tip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        cloud().setDeviceSetting(camera, -1, "script:image_get_dncut_param", PlistValue::dictionary({{"errorcode", c.code}}));
        auto s = openRelay(kDual)->sections();
        // The failure view sits in the table, so the table appears while the three sections and
        // the save button go. Without a read there is nothing a save could send back.
        EXPECT_FALSE(s->tableView()->isHidden());
        EXPECT_TRUE(s->addbtn()->isHidden());
        EXPECT_TRUE(s->firstBackView()->isHidden());
        EXPECT_TRUE(s->secondBackView()->isHidden());
        EXPECT_TRUE(s->thirdBackView()->isHidden());
        ASSERT_TRUE(s->failureView());
        EXPECT_EQ(s->failureView()->imageName(), c.image);
        EXPECT_EQ(s->failureView()->titleLabel()->text(), localized(c.title));
        EXPECT_EQ(s->failureView()->verticalOffset(), -100);
        // Raised by 100 from where the same view sits unmoved.
        auto unmoved = EmptyStateView::emptyViewWithImage(c.image, localized(c.title), "");
        unmoved->attachTo(s->tableView());
        // Zero items is the state in which the view shows itself, so it gets laid out before its
        // frame is read.
        unmoved->updateForItemCount(0);
        EXPECT_DOUBLE_EQ(s->failureView()->imageView()->frame().origin.y, unmoved->imageView()->frame().origin.y - 100);
        // Removed at once, so that it appears neither in the snapshot nor beside the page's own
        // view.
        unmoved->removeFromSuperview();
        EXPECT_FALSE(spinnerShows());
        if (c.code == -32004) snapshot("failed");
        navigation->popViewControllerAnimated(false);
        settle();
    }
    // The cloud page: the same.
    cloud().setDeviceSetting(cloudCamera, -1, "script:image_get_dncut_param", PlistValue::dictionary({{"errorcode", -32004}}));
    auto s = openCloud()->sections();
    ASSERT_TRUE(s->failureView());
    EXPECT_EQ(s->failureView()->imageName(), "ptz_seting_fail");
    EXPECT_TRUE(s->addbtn()->isHidden());
}

TEST_F(DayAndNightTest, AFailedReadOrAnAnswerThatIsNoObjectKeepsTheDefaultsAndSave) {
    // "silent" makes the request itself fail, while "data" delivers an answer that can't be parsed
    // into an object. Neither is a refusal by the device, so the page stays usable.
    for (const char* how : {"silent", "data"}) {
        SCOPED_TRACE(how);
        cloud().setDeviceSetting(camera, -1, "script:image_get_dncut_param",
                                 std::string(how) == "silent" ? PlistValue::dictionary({{"silent", true}})
                                                              : PlistValue::dictionary({{"data", "not json"}}));
        auto s = openRelay(kDual)->sections();
        EXPECT_FALSE(spinnerShows());
        EXPECT_FALSE(s->guard().isRunning());
        EXPECT_TRUE(s->tableView()->isHidden());
        EXPECT_FALSE(s->addbtn()->isHidden());
        EXPECT_EQ(s->colorLastSelect(), 0);
        EXPECT_TRUE(selected(*s, Sections::kModeTag));
        // Level 0 is the page's own starting value. The device's default is 5, so a selected 0
        // also shows that nothing was taken from the answer.
        EXPECT_TRUE(selected(*s, Sections::kLevelTag));
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(DayAndNightTest, ARefusedWriteSaysSoAndKeepsTheChoices) {
    auto s = openRelay(kDual)->sections();
    // Scripted after the page has loaded, so only the write is refused.
    cloud().setDeviceSetting(camera, -1, "script:image_set_dncut_param", PlistValue::dictionary({{"errorcode", 32602}}));
    s->colorButtonClick(2);
    save(s);
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    // The choice isn't rolled back, so the user can simply press save again.
    EXPECT_EQ(s->colorLastSelect(), 2);
    EXPECT_FALSE(s->guard().isRunning());
    // The single read is the one from loading.
    EXPECT_EQ(commands("image_get_dncut_param").size(), 1u) << "no new read";
}

// ---- Saving ----

TEST_F(DayAndNightTest, SaveSendsTheLastReadWithThePagesValues) {
    // "extra" stands for members the page knows nothing about. "dayEnd" is left out, so its 18:00
    // comes from the device's defaults.
    keep(camera, {{"daynightMode", "auto"}, {"light", PlistValue(3LL)}, {"LightMode", "AutoWhite"}, {"extra", PlistValue(42LL)},
                  {"dayStart", NSDictionary{{"hour", PlistValue(7LL)}, {"minute", PlistValue(5LL)}}}});
    auto s = openRelay(kDual)->sections();
    // Hour 7 and minute 5 are each padded to two digits.
    EXPECT_EQ(s->startTimeLabel()->text(), "07:05");
    EXPECT_EQ(s->endTimeLabel()->text(), "18:00");
    // The level goes from 3 to 10, the highest, and the fill mode from "AutoWhite" to "AutoIR".
    // The mode isn't touched and must be sent as read.
    s->lightButtonClick(10);
    s->fillLightButtonClick(1);
    save(s);
    auto writes = commands("image_set_dncut_param");
    ASSERT_EQ(writes.size(), 1u);
    // The write starts from the last answer and replaces only what the page edits. Sending the
    // edited members alone would lose "extra" and the lock flag.
    const PlistValue& param = writes[0]["param"];
    EXPECT_EQ(param["channelid"], PlistValue(0LL));
    EXPECT_EQ(param["daynightMode"].stringValue(), "auto");
    EXPECT_EQ(param["light"], PlistValue(10LL));
    EXPECT_EQ(param["LightMode"].stringValue(), "AutoIR");
    EXPECT_EQ(param["extra"], PlistValue(42LL));
    EXPECT_FALSE(param["bLightLinked"].boolValue());
    EXPECT_TRUE(param["bLightLinked"].isBool()) << "every other member goes back";
    EXPECT_EQ(param["dayStart"]["hour"], PlistValue(7LL)) << "mode 0 still sends the window";
    EXPECT_EQ(param["dayStart"]["minute"], PlistValue(5LL));
    EXPECT_EQ(param["dayEnd"]["hour"], PlistValue(18LL));
    EXPECT_EQ(hudText(), localized("setSuccess"));
    EXPECT_FALSE(s->addbtn()->isHidden());
}

TEST_F(DayAndNightTest, ReadValuesWithoutAButtonGoBackAsRead) {
    // Each member holds something no button or row can show: an unknown name, a level above 10, a
    // time that is plain text and one without its minute.
    keep(camera, {{"daynightMode", "night-ish"}, {"light", PlistValue(14LL)}, {"LightMode", "Strobe"},
                  {"dayStart", "late"}, {"dayEnd", NSDictionary{{"hour", PlistValue(1LL)}}}});
    auto s = openRelay(kDual)->sections();
    // -1 means that no button matches. It must never be used as an index when saving; the value as
    // read goes out in its place.
    EXPECT_EQ(s->colorLastSelect(), -1);
    EXPECT_EQ(s->lightLastSelect(), -1);
    EXPECT_EQ(s->fillLightLastSelect(), -1);
    EXPECT_EQ(selectedCount(*s, Sections::kModeTag, 4), 0);
    EXPECT_EQ(selectedCount(*s, Sections::kLevelTag, 11), 0);
    EXPECT_EQ(selectedCount(*s, Sections::kFillTag, 3), 0);
    // A time that can't be read leaves the prompt in its row, and the save below then sends the
    // original value and not the prompt.
    EXPECT_EQ(s->startTimeLabel()->text(), localized("second_set_day_selectTime"));
    save(s);
    ASSERT_EQ(commands("image_set_dncut_param").size(), 1u);
    PlistValue param = commands("image_set_dncut_param")[0]["param"];
    EXPECT_EQ(param["daynightMode"].stringValue(), "night-ish");
    EXPECT_EQ(param["light"], PlistValue(14LL));
    EXPECT_EQ(param["LightMode"].stringValue(), "Strobe");
    EXPECT_EQ(param["dayStart"].stringValue(), "late");
    // The incomplete time goes back as it came, without an invented minute.
    EXPECT_EQ(param["dayEnd"]["hour"], PlistValue(1LL));
    EXPECT_EQ(hudText(), localized("devset_dev_Fail")) << "the device refuses what it never offered";

    // A tapped button replaces the value.
    s->lightButtonClick(0);
    s->colorButtonClick(3);
    EXPECT_TRUE(selected(*s, Sections::kModeTag + 3));
    // Builds the members without sending them, so the effect of the two taps can be checked
    // without another write.
    const NSDictionary next = s->saveParam();
    EXPECT_EQ(next.at("light"), PlistValue(0LL));
    EXPECT_EQ(next.at("daynightMode").stringValue(), "timer");
}

TEST_F(DayAndNightTest, TheTimeRowsTakeThePickersTimeAndAStartAfterTheEndIsSent) {
    keep(camera, {{"daynightMode", "timer"}});
    auto page = openRelay(kNoLight);
    auto s = page->sections();
    expectStacking(*s, 3, false);
    // 1 stands for the end row and 0 for the start row. The row opened here decides which label
    // the picked time goes to.
    s->timeButtonClick(1);
    settle();
    ASSERT_TRUE(s->alertView());
    EXPECT_EQ(s->alertView()->tag(), Sections::kTimeAlertTag);
    EXPECT_EQ(s->alertView()->style(), 4);
    EXPECT_EQ(s->alertView()->headType(), 1);
    EXPECT_EQ(s->alertView()->title().value_or(""), localized("second_set_endTime"));
    ASSERT_TRUE(s->dateTimePickerView());
    EXPECT_EQ(s->dateTimePickerView()->datePickerMode(), 3);
    snapshot("time-alert");
    // The picker starts at the phone's time, not the row's.
    const std::string now = s->dateTimePickerView()->dateTimeStr();
    // Button 1 confirms and button 0 cancels.
    s->alertView(*s->alertView(), 1);
    settle();
    // Takes five characters after the last space, so a text ending in " 14:37:20" gives "14:37".
    // If there is no space, rfind returns npos, adding 1 wraps to 0 and the text is read from its
    // beginning.
    EXPECT_EQ(s->endTimeLabel()->text(), now.substr(now.rfind(' ') + 1, 5));
    EXPECT_FALSE(s->alertView());

    // Cancel leaves the row.
    s->timeButtonClick(0);
    settle();
    ASSERT_TRUE(s->alertView());
    s->alertView(*s->alertView(), 0);
    settle();
    EXPECT_EQ(s->startTimeLabel()->text(), "06:00");

    // A start after the end goes out as picked.
    s->startTimeLabel()->setText("23:30");
    s->endTimeLabel()->setText("01:15");
    // Only a picked or read time counts: both rows were set.
    save(s);
    const PlistValue param = commands("image_set_dncut_param").at(0)["param"];
    EXPECT_EQ(param["dayStart"]["hour"], PlistValue(23LL));
    EXPECT_EQ(param["dayStart"]["minute"], PlistValue(30LL));
    EXPECT_EQ(param["dayEnd"]["hour"], PlistValue(1LL));
    EXPECT_EQ(param["dayEnd"]["minute"], PlistValue(15LL));
    // The device stored it, so a window past midnight is accepted by the page and the device
    // alike.
    EXPECT_EQ(cloud().deviceSetting(camera, 0, "cmd:dncut")["dayStart"]["hour"].integerValue(), 23);

    // Leaving closes an open alert.
    s->timeButtonClick(0);
    settle();
    ASSERT_TRUE(s->alertView());
    // Popping the page must close the alert as well, or it would stay on screen with no page
    // behind it to take its answer.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(s->alertView());
    EXPECT_FALSE(s->guard().isRunning());
}

// The helpers are static, so this test needs neither window nor camera.
TEST(DayNightSections, ChangeLowTenAndTheFillModes) {
    const struct {
        // Only a single digit gets a 0 in front. "09" isn't padded again, "-1" stays as it is, and
        // an empty text becomes a lone "0".
        const char *in, *out;
    } cases[] = {{"7", "07"}, {"0", "00"}, {"12", "12"}, {"09", "09"}, {"-1", "-1"}, {"", "0"}};
    for (const auto& c : cases) EXPECT_EQ(SADayNightSections::changeLowTen(c.in), c.out) << c.in;
    EXPECT_EQ(SADayNightSections::fillLightModes({}).size(), 3u);
    EXPECT_EQ(SADayNightSections::fillLightModes({{"LightModeList", PlistValue::array({"IR", "FullColor"})}}).size(), 3u);
    // The list has to be an array. The bare text "SmartLight" is ignored, although it holds the
    // very name looked for.
    EXPECT_EQ(SADayNightSections::fillLightModes({{"LightModeList", "SmartLight"}}).size(), 3u);
    EXPECT_EQ(SADayNightSections::fillLightModes(kSmartLight).back(), "SmartLight");
}

// ---- The guard ----

TEST_F(DayAndNightTest, TheSpinnerGoesTenTicksAfterAnUnansweredReadAndALateAnswerStillCounts) {
    // Held requests reach the service but get no answer until released, which keeps the page
    // waiting while the test moves the clock. The page is pushed by hand here because push() would
    // wait for that answer.
    cloud().hold("/relay");
    auto page = NSNew<QZCSecondDayANDNightViewController>();
    page->setDeviceModel(channel);
    page->setDeviceInfoDeviceDict(kDual);
    show(NSNew<SABaseViewController>());
    navigation->pushViewController(page, false);
    // The clock may move only once the read is out, since the guard starts with it.
    ASSERT_TRUE(waitFor([] { return !sent("/relay").empty(); }, 20));
    auto s = page->sections();
    EXPECT_EQ(s->guard().ticks(), 10);
    // Nine ticks leave one, so the guard must still be running; the tenth, below, ends it. The run
    // loop's clock is advanced directly, so no real seconds pass.
    for (int second = 0; second < 9; ++second) loop->advance(1);
    EXPECT_TRUE(s->guard().isRunning());
    EXPECT_TRUE(spinnerShows());
    loop->advance(1);
    EXPECT_FALSE(s->guard().isRunning());
    settle();
    EXPECT_FALSE(spinnerShows());
    // Stored while the read is still held. The guard has removed the spinner but hasn't cancelled
    // the request, so the late answer must still select mode 1.
    keep(camera, {{"daynightMode", "alwaysDay"}});
    cloud().release("/relay");
    answered();
    EXPECT_EQ(s->colorLastSelect(), 1);

    // A write's guard likewise.
    cloud().hold("/relay");
    s->upPictureButtonClick();
    // Two requests in the log: the read from before and this write.
    ASSERT_TRUE(waitFor([] { return sent("/relay").size() == 2; }, 20));
    EXPECT_TRUE(spinnerShows());
    for (int second = 0; second < 10; ++second) loop->advance(1);
    settle();
    EXPECT_FALSE(spinnerShows());
    cloud().release("/relay");
    answered();
    // The result of a late write is still announced, even though its spinner has already gone.
    EXPECT_EQ(hudText(), localized("setSuccess"));
}

}  // namespace
