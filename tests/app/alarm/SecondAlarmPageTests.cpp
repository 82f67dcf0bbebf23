// The second-generation alarm page against the local cloud's simulated camera over the relay: the first read
// and its failures, the loading reads, the armed mode, the mode change as the device receives it, and single
// writes the device refuses or never answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UIKit/UINavigationController.h"
#include "alarm/settings/SASecondAlarmRows.h"
#include "alarm/settings/SASecondAlarmSetVC.h"
#include "app/settings/SecondSettingsTestSupport.h"

namespace {

using namespace SecondTest;

// Turns a flag from the case tables into a value for the dictionaries below.
PlistValue on(bool value) { return PlistValue(value); }

// Drives the real page in a navigation stack while the camera's stored objects and scripted
// answers are set through the cloud. Tests arrange the camera first, then open the page, since it
// reads the device on opening.
class SecondAlarmPageTest : public SecondSettingsTest {
protected:
    // The page pushed over a plain root, its first read and loading reads answered.
    std::shared_ptr<SASecondAlarmSetVC> openAlarm() {
        // The channel is set before the push, because showing the page starts its first read. The
        // plain root stays underneath so that the page has somewhere to go back to.
        auto page = NSNew<SASecondAlarmSetVC>();
        page->setChannelModel(channel);
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // The count is needed as well as the flag: until the first read is answered no group has
        // begun, and the flag alone would end the wait too early. The first rebuild shows the
        // empty state, the second follows the last loading read.
        answeredAfter([&] { return !page->isGroupInFlight() && page->rebuildCount() >= 2; });
        settle();
        return page;
    }
    // One of the camera's parameter objects, as the device keeps it.
    void keep(const char* kind, NSDictionary members) {
        // Stored under channel 0, replacing the whole object of that kind; members not given here
        // are absent and do not fall back to defaults.
        cloud().setDeviceSetting(camera, 0, kind, PlistValue(std::move(members)));
    }
    // Reads the cloud's store directly, so a test can tell what the device holds from what the
    // page believes.
    PlistValue kept(const char* kind) { return cloud().deviceSetting(camera, 0, kind); }
    // Scripts are stored for the device as a whole, under -1, and by command name. An empty
    // dictionary asks for nothing special and so serves to end an earlier script.
    void script(const std::string& method, NSDictionary how) {
        cloud().setDeviceSetting(camera, -1, "script:" + method, PlistValue(std::move(how)));
    }
    // Keeps the order in which the commands arrived, which the tests of chained writes depend on.
    static std::vector<std::string> methods(const std::vector<PlistValue>& sent) {
        std::vector<std::string> found;
        for (const PlistValue& command : sent) found.push_back(command["method"].stringValue());
        return found;
    }
    // Every armed detection off but the ones given.
    void arm(bool motion, bool area, bool cover, bool face, bool ebike) {
        // The sensitivity of 55 is what later checks look for to see that the page shows and sends
        // back this object. Recording follows the motion flag here but is off for the area and
        // cover detections, so switching one of those on has something to change.
        keep("cmd:mdetect", {{"bEnable", on(motion)}, {"bEnableRecord", on(motion)}, {"sensitivity", 55}, {"bAlarmSoundEnable", true}});
        keep("cmd:ivp_rl", {{"bEnable", on(area)}, {"bEnableRecord", false}});
        keep("cmd:ivp_hide", {{"bEnable", on(cover)}, {"bEnableRecord", false}});
        // Face detection has an enable key of its own, bIVPFaceRCGEn, where the three kinds above
        // use bEnable and the e-bike object uses enable.
        keep("cmd:ivp_facercg", {{"bIVPFaceRCGEn", on(face)}, {"alarmType", "FaceDet"},
                                 {"alarmTypeList", PlistValue::array({"MaskDet", "NoMaskDet", "FaceDet"})}});
        keep("cmd:ebike", {{"enable", on(ebike)}, {"sensitivity", 50}});
    }
    // Each row's purpose and title, section by section.
    static std::vector<std::vector<std::string>> rowsOf(const SASecondAlarmSections& sections) {
        // Rows are held by pointer, and two builds give different objects. Turning each row into
        // text lets the lists compare by content and makes a mismatch readable.
        std::vector<std::vector<std::string>> found;
        for (const auto& section : sections) {
            found.emplace_back();
            for (const auto& row : section) found.back().push_back(std::to_string(row->contentType) + " " + row->title);
        }
        return found;
    }
    // The page opened with its first read answered and its loading reads held at the service.
    std::shared_ptr<SASecondAlarmSetVC> openHeldAtTheLoadingReads() {
        // The hold goes on before the page exists, so even the first read waits at the service and
        // the test decides when it is answered.
        cloud().hold("/relay");
        auto page = NSNew<SASecondAlarmSetVC>();
        page->setChannelModel(channel);
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        EXPECT_TRUE(eventually([&] {
            loop->runUntilIdle();
            return commands().size() == 1;
        }));
        // The first read answered; what it starts is held again before the loop can send it.
        cloud().release("/relay");
        // No loop run may come between the release and this hold. The loading reads start only
        // when the loop handles the first answer, so they find the service held again.
        cloud().hold("/relay");
        // Seven is the first read plus six of the eight loading reads. The last two wait in the
        // client for a free connection and arrive only after the release.
        EXPECT_TRUE(eventually([&] {
            loop->runUntilIdle();
            // Six at a time reach the service: the session's connections to one host.
            return commands().size() == 7;
        })) << commands().size();
        EXPECT_TRUE(page->isGroupInFlight());
        return page;
    }
    // Real time while the service holds requests: waiting for background work would wait for the held ones.
    bool eventually(const std::function<bool()>& condition) { return waitFor(condition, 20); }
    // Tells whether the page is still the visible one, which is how the tests see that it closed
    // itself or was left.
    bool onTop(const std::shared_ptr<SASecondAlarmSetVC>& page) { return navigation->topViewController() == page; }
    // Saves an image for a person to look at; nothing is compared with it. Layout runs first so
    // that the picture shows the current rows.
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "alarm-second-" + name + ".png");
    }
};

// ---- The armed mode ----

TEST(SecondAlarmMode, TheFirstEnabledDetectionInTheFixedOrderIsArmed) {
    // The flags stand in the order of precedence, motion first and e-bike last. The temperature
    // ability is no detection; it only decides whether face detection counts.
    struct Case {
        bool motion, area, cover, face, ebike, temperature;
        int32_t mode;
    };
    // The second to fifth cases switch off one more leading flag at a time, so the armed mode
    // moves down the order by one. With face on under a temperature ability the search goes on to
    // the e-bike, and gives none when that is off too.
    const Case cases[] = {
        {false, false, false, false, false, false, SASecondAlarmModeClose},
        {true, true, true, true, true, false, SASecondAlarmModeMotion},
        {false, true, true, true, true, false, SASecondAlarmModeArea},
        {false, false, true, true, true, false, SASecondAlarmModeCover},
        {false, false, false, true, true, false, SASecondAlarmModeFace},
        {false, false, false, true, true, true, SASecondAlarmModeEBike},  // face under a temperature ability: skipped
        {false, false, false, true, false, true, SASecondAlarmModeClose},
        {false, false, false, false, true, false, SASecondAlarmModeEBike},
        {true, false, true, false, false, false, SASecondAlarmModeMotion},
        {true, false, false, true, false, true, SASecondAlarmModeMotion},
    };
    for (const Case& c : cases) {
        // A new object for each case, so no flag carries over. The function is static and works on
        // this data alone, without a page or a device.
        SASecondAlarmData data;
        data.resultMuDic = {{"bEnable", on(c.motion)}};
        data.areaLionResultDic = {{"bEnable", on(c.area)}};
        data.hideResultDic = {{"bEnable", on(c.cover)}};
        data.faceResultDic = {{"bIVPFaceRCGEn", on(c.face)}};
        *data.electricVehicleResultDic = {{"enable", on(c.ebike)}};
        data.supportResultDic = {{"bTemperatureSupport", on(c.temperature)}};
        EXPECT_EQ(SASecondAlarmSetVC::deriveAlarmMode(data), c.mode)
            << c.motion << c.area << c.cover << c.face << c.ebike << " temperature " << c.temperature;
    }
    // Absent flags read as off; flags the device sends as numbers or texts read as flags.
    EXPECT_EQ(SASecondAlarmSetVC::deriveAlarmMode(SASecondAlarmData{}), SASecondAlarmModeClose);
    // The number 1 in the cover's flag arms the cover and 0 does not, so the derivation converts
    // the flag and does not insist on its type.
    SASecondAlarmData numbers;
    numbers.hideResultDic = {{"bEnable", 1}};
    EXPECT_EQ(SASecondAlarmSetVC::deriveAlarmMode(numbers), SASecondAlarmModeCover);
    numbers.hideResultDic = {{"bEnable", 0}};
    EXPECT_EQ(SASecondAlarmSetVC::deriveAlarmMode(numbers), SASecondAlarmModeClose);
}

// Reads and writes judge the same reply in different ways: one function says whether a write was
// accepted, the other takes out the result for a read. The table runs both on each reply.
TEST(SecondAlarmReplies, OnlyAReadableAnswerWithErrorCodeZeroIsASuccess) {
    // The device's answer is a text inside the relay's reply, so it has to be parsed separately
    // and may be broken even though the reply around it is well formed.
    const auto reply = [](const std::string& data) { return PlistValue::dictionary({{"data", data}}); };
    struct Case {
        PlistValue reply;
        bool success;
        size_t resultSize;
    };
    // An error code counts as zero whether it is the number 0 or the text "0". A non-zero code
    // discards the result even when one was sent: with 32602 and {"a":1} the size is 0. An answer
    // without any "error" yields its result but is no success.
    const Case cases[] = {
        {reply(R"({"method":"m","error":{"errorcode":0,"message":"Success"},"result":{"a":1}})"), true, 1},
        {reply(R"({"method":"m","error":{"errorcode":0},"result":{}})"), true, 0},
        {reply(R"({"method":"m","error":{"errorcode":"0"}})"), true, 0},
        {reply(R"({"method":"m","result":{"a":1}})"), false, 1},  // no error: a read takes it, a write does not
        {reply(R"({"method":"m","error":{}})"), false, 0},
        {reply(R"({"method":"m","error":{"errorcode":32602},"result":{"a":1}})"), false, 0},
        {reply(R"({"method":"m","error":{"errorcode":"x"}})"), false, 0},
        {reply(R"({"method": "m", "result": {)"), false, 0},
        {reply("[1, 2]"), false, 0},
        {PlistValue::dictionary({{"code", 1000}}), false, 0},
        {PlistValue(), false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SASecondAlarmSetVC::handleCallBackDataSuccess(c.reply), c.success) << c.reply["data"].stringValue();
        // For each failing row the result has to be an empty dictionary, so a reader can look
        // members up without first asking whether the reply was good. The row without an "error"
        // is the exception and keeps its one member.
        EXPECT_EQ(SASecondAlarmSetVC::handleCallBackData(c.reply).size(), c.resultSize) << c.reply["data"].stringValue();
    }
}

// Works on the list of planned writes, before anything is sent. The list holds the modes in the
// fixed order of precedence, each with the whole dictionary to send.
TEST(SecondAlarmModeChange, TheChosenModeTurnsOnAndTheOtherOfferedEnabledOnesOff) {
    SASecondAlarmData data;
    data.resultMuDic = {{"bEnable", true}, {"sensitivity", 40}};
    data.areaLionResultDic = {{"bEnable", false}};
    data.hideResultDic = {{"bEnable", true}, {"bEnableRecord", false}};
    data.faceResultDic = {{"bIVPFaceRCGEn", true}};
    *data.electricVehicleResultDic = {{"enable", false}};
    // Each choice the mode sheet can offer. Passing all of them means no enabled detection is left
    // out of the change.
    const std::vector<int32_t> all = {0, 1, 2, 3, 4, 5};

    auto writes = SASecondAlarmSetVC::modeChangeWrites(data, all, SASecondAlarmModeArea);
    ASSERT_EQ(writes.size(), 4u);  // motion off, area on, cover off, face off; e-bike already off
    EXPECT_EQ(writes[0].mode, SASecondAlarmModeMotion);
    // The enable flag changes and the sensitivity of 40 comes along untouched, because the device
    // replaces its object with what it is sent. Switching off adds no recording flag.
    EXPECT_EQ(writes[0].dictionary, (NSDictionary{{"bEnable", false}, {"sensitivity", 40}}));
    EXPECT_EQ(writes[1].mode, SASecondAlarmModeArea);
    // Switching on also turns recording on, and adds that key when the dictionary had none.
    EXPECT_EQ(writes[1].dictionary, (NSDictionary{{"bEnable", true}, {"bEnableRecord", true}}));
    EXPECT_EQ(writes[2].mode, SASecondAlarmModeCover);
    EXPECT_EQ(writes[2].dictionary, (NSDictionary{{"bEnable", false}, {"bEnableRecord", false}})) << "only its enable key";
    EXPECT_EQ(writes[3].mode, SASecondAlarmModeFace);
    EXPECT_FALSE(writes[3].dictionary.at("bIVPFaceRCGEn").boolValue());

    // Motion on sets its three flags; modes the sheet did not offer stay as they are.
    writes = SASecondAlarmSetVC::modeChangeWrites(data, {0, 3, 5}, SASecondAlarmModeMotion);
    // Motion is written although it was already enabled, since the other two flags still have to
    // be set. Face detection is enabled too but was not offered, so it gets no write.
    ASSERT_EQ(writes.size(), 2u);
    for (const char* key : {"bEnable", "bEnableRecord", "bSnapshot"}) EXPECT_TRUE(writes[0].dictionary.at(key).boolValue()) << key;
    EXPECT_EQ(writes[1].mode, SASecondAlarmModeCover);

    // None: every enabled offered mode off, nothing on; e-bike off gets no region, e-bike on gets the whole frame.
    writes = SASecondAlarmSetVC::modeChangeWrites(data, all, SASecondAlarmModeClose);
    // Motion, cover and face are the three enabled ones. Area and e-bike are off already and need
    // no write.
    EXPECT_EQ(writes.size(), 3u);
    writes = SASecondAlarmSetVC::modeChangeWrites(data, all, SASecondAlarmModeEBike);
    // The e-bike write comes last whether it turns the detection on or off, so it can be found at
    // the end of the list.
    ASSERT_EQ(writes.back().mode, SASecondAlarmModeEBike);
    const PlistValue& regions = writes.back().dictionary.at("regions");
    ASSERT_EQ(regions.count(), 1u);
    const PlistValue& points = regions[0]["points"];
    ASSERT_EQ(points.count(), 4u);
    // The corners in the order the page sends them, around the frame from the origin. The order
    // matters, because the points describe an outline.
    const long long corners[4][2] = {{0, 0}, {65535, 0}, {65535, 65535}, {0, 65535}};
    for (size_t i = 0; i < 4; ++i) {
        // The coordinate has to be an integer value; a floating value of the same size would pass
        // the comparison of numbers but not this check.
        EXPECT_TRUE(points[i]["x"].isInteger());
        EXPECT_EQ(points[i]["x"].longLongValue(), corners[i][0]);
        EXPECT_EQ(points[i]["y"].longLongValue(), corners[i][1]);
    }
    // Enabled e-bike turned off without regions gets them too; a dictionary with regions keeps its own.
    *data.electricVehicleResultDic = {{"enable", true}};
    writes = SASecondAlarmSetVC::modeChangeWrites(data, all, SASecondAlarmModeMotion);
    EXPECT_TRUE(writes.back().dictionary.contains("regions"));
    // A region with an empty list of points. It could not be confused with the full frame, so
    // equality at the end shows that an existing region was left alone.
    const PlistValue own = PlistValue::array({PlistValue::dictionary({{"points", PlistValue::array()}})});
    *data.electricVehicleResultDic = {{"enable", false}, {"regions", own}};
    writes = SASecondAlarmSetVC::modeChangeWrites(data, all, SASecondAlarmModeEBike);
    EXPECT_EQ(writes.back().dictionary.at("regions"), own);
}

// ---- Against the simulated camera ----

TEST_F(SecondAlarmPageTest, OpeningReadsInTheTablesOrderAndShowsTheArmedMode) {
    // Only the cover detection is on, so the derived mode can be right only if the loading reads
    // have been taken in; the first read alone would give none.
    arm(false, false, true, false, false);
    auto page = openAlarm();
    EXPECT_EQ(page->title(), localized("alarm_set"));
    const auto sent = commands();
    // The loading reads go out together, so they arrive in the connections' order.
    auto arrived = methods(sent);
    // One first read and eight loading reads.
    ASSERT_EQ(arrived.size(), 9u);
    // Sorting starts at the second command: the motion read has to be first, as the others go out
    // only after its answer, while those have no order among themselves.
    std::sort(arrived.begin() + 1, arrived.end());
    EXPECT_EQ(arrived, (std::vector<std::string>{"mdetect_get_param", "aduio_get_ability", "ao_get_param", "dev_get_hwinfo",
                                                  "intelligence_ebike_detection_get_param", "ivp_facercg_get_param",
                                                  "ivp_hide_get_param", "ivp_rl_get_param", "ivp_support_get"}));
    EXPECT_EQ(sent[0]["param"], PlistValue::dictionary({{"channelid", 0}}));
    // The others come in any order: the hardware read, the one without a channel, is found by its method.
    const auto hardware = std::find_if(sent.begin(), sent.end(),
                                       [](const PlistValue& command) { return command["method"].stringValue() == "dev_get_hwinfo"; });
    ASSERT_NE(hardware, sent.end());
    // The hardware read concerns the whole device, so its parameter is an empty dictionary and not
    // one with a channel.
    EXPECT_EQ((*hardware)["param"], PlistValue::dictionary());
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeCover);
    EXPECT_EQ(page->rebuildCount(), 2) << "the empty state, then once when every read answered";
    EXPECT_FALSE(page->sourceArray().empty());
    // The 55 comes from the stored object, which shows that the page holds the camera's own
    // answer.
    EXPECT_EQ(page->alarmData().resultMuDic.at("sensitivity").integerValue(), 55);
    EXPECT_TRUE(page->tableView()->frame().origin.y == 0);
    picture("cover");
}

// Runs the precedence rules again through real reads and compares the table with them. In the
// motion case the cover is enabled as well and has to give way.
TEST_F(SecondAlarmPageTest, EachModeTheDeviceArmsIsShownWithItsRows) {
    struct Case {
        const char* name;
        bool motion, area, cover, face, ebike, temperature;
        int32_t mode;
    };
    const Case cases[] = {
        {"motion", true, false, true, false, false, false, SASecondAlarmModeMotion},
        {"area", false, true, false, false, false, false, SASecondAlarmModeArea},
        {"face", false, false, false, true, false, false, SASecondAlarmModeFace},
        {"face-temperature", false, false, false, true, false, true, SASecondAlarmModeClose},
        {"ebike", false, false, false, false, true, false, SASecondAlarmModeEBike},
        {"none", false, false, false, false, false, false, SASecondAlarmModeClose},
    };
    for (const Case& c : cases) {
        cloud().reset();
        arm(c.motion, c.area, c.cover, c.face, c.ebike);
        // Written in each pass, also when false, so the ability set for one case can't stay on for
        // the next.
        cloud().setDeviceSetting(camera, -1, "ivpSupport", PlistValue::dictionary({{"bTemperatureSupport", on(c.temperature)}}));
        auto page = openAlarm();
        EXPECT_EQ(page->currentAlarmMode(), c.mode) << c.name;
        // The expected rows come from the same builder, given the page's data and the expected
        // mode. This checks that the page shows what the builder makes of them, not which rows the
        // builder chooses.
        EXPECT_EQ(rowsOf(page->sourceArray()), rowsOf(SASecondAlarmRows::build(page->alarmData(), c.mode))) << c.name;
        EXPECT_EQ(page->tableView()->numberOfSections(), NSInteger(page->sourceArray().size())) << c.name;
        picture("mode-" + std::string(c.name));
        // Takes the page off the stack before the next pass opens another, so that two pages never
        // answer to one camera.
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(SecondAlarmPageTest, ARecorderChannelAsksFeaturesAndNeverTheFace) {
    // The flag on the channel model alone changes which reads the page sends; the requests still
    // go to the same simulated camera.
    channel->isBelongtoNVR = true;
    // Face detection is enabled on the device on purpose: the mode has to come out as none because
    // the page does not ask, not because nothing is armed.
    arm(false, false, false, true, false);
    auto page = openAlarm();
    const auto sent = methods(commands());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "channels_features_get"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "ivp_facercg_get_param"), sent.end());
    EXPECT_TRUE(page->alarmData().faceResultDic.empty());
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeClose) << "face detection is never derived behind a recorder";
    EXPECT_FALSE(page->alarmData().channelFeatureDic.empty());
}

// Five ways for the first read to fail, all ending with the page gone and no further command sent.
// Only a refusal with the device's own error code is told to the user.
TEST_F(SecondAlarmPageTest, AFirstReadThatFailsClosesThePage) {
    struct Case {
        const char* name;
        NSDictionary how;
        bool told;  // a text for the device's error code
    };
    const Case cases[] = {
        {"refused", {{"errorcode", -32601}}, true},
        {"empty", {{"emptyResult", true}}, false},
        {"unreadable", {{"unreadable", true}}, false},
        {"silent", {{"silent", true}}, false},
        {"dropped", {}, false},
    };
    for (const Case& c : cases) {
        cloud().reset();
        script("mdetect_get_param", c.how);
        // A dropped connection is no answer of the device, so it is forced at the service and not
        // scripted. The empty dictionary in the table marks this case.
        if (c.how.empty()) cloud().force({.path = "/relay", .drop = true});
        auto page = NSNew<SASecondAlarmSetVC>();
        page->setChannelModel(channel);
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        // openAlarm can't be used here: it waits for a second rebuild, which does not come when
        // the first read fails. The sign to wait for is the page leaving the top of the stack.
        ASSERT_TRUE(waitFor([&] {
            loop->runUntilIdle();
            return !onTop(page);
        }, 30)) << c.name;
        settle();
        EXPECT_EQ(methods(commands()), std::vector<std::string>{"mdetect_get_param"}) << c.name << ": no loading reads";
        if (c.told) {
            // No text exists for this code: the general one.
            std::string expected = localized("connect_code_-32601");
            // A text that still begins with the key's prefix means that no translation was found,
            // and the page then falls back to the general message for 1001. The expectation
            // follows the same steps, so it also holds if a text for the code is added.
            if (expected.starts_with("connect_code_") || expected.starts_with("servece_code_")) expected = localized("connect_code_1001");
            EXPECT_EQ(hudText(), expected) << c.name;
            picture("first-read-refused");
        }
        // Ends the script here, so that it does not reach a later case which expects another
        // failure.
        script("mdetect_get_param", {});
        navigation->setViewControllers({}, false);
        settle(31);
    }
}

// The test keeps its own pointer to the page, which stays alive after it is popped. That makes it
// possible to see that the replies are still taken in and counted to the end.
TEST_F(SecondAlarmPageTest, LeavingDuringTheLoadingReadsCancelsNothingAndRebuildsOnceAllReported) {
    arm(true, false, false, false, false);
    auto page = openHeldAtTheLoadingReads();
    // Only the empty state has been built; the second rebuild waits for the last of the held
    // reads.
    EXPECT_EQ(page->rebuildCount(), 1);
    page->back();
    settle();
    EXPECT_FALSE(onTop(page));
    EXPECT_EQ(page->rebuildCount(), 1);
    // Nothing was cancelled: every read is answered, and then, once, the rows are rebuilt.
    cloud().release("/relay");
    answeredAfter([&] { return !page->isGroupInFlight(); });
    EXPECT_EQ(page->rebuildCount(), 2);
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeMotion);
    // The cover's object and the audio gain below were among the held reads, so finding both shows
    // that their answers reached the page after it had left the screen.
    EXPECT_FALSE(page->alarmData().hideResultDic.empty());
    EXPECT_EQ(page->alarmData().audioResultDic.at("aoGain").integerValue(), 60);
}

// A failed read has to count as finished too, or the group would never end and the page would stay
// locked. One read fails by the device's refusal and another by a lost connection.
TEST_F(SecondAlarmPageTest, ARefusedOrDroppedLoadingReadStillEndsTheGroupWithOneRebuild) {
    arm(false, false, true, false, false);
    script("ivp_hide_get_param", {{"errorcode", 32602}});
    auto page = openHeldAtTheLoadingReads();
    // The first held read to go is dropped; the others answer.
    cloud().force({.path = "/relay", .drop = true});
    // The drop is set up before the release, so it is waiting when the first held request goes on.
    cloud().release("/relay");
    answeredAfter([&] { return !page->isGroupInFlight(); });
    EXPECT_EQ(page->rebuildCount(), 2);
    // Which read is dropped is open, but the outcome does not depend on it: the cover read is
    // either refused or dropped, and the other detections are off.
    EXPECT_TRUE(page->alarmData().hideResultDic.empty());
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeClose) << "a refused read reads as off";
}

// The counterpart to leaving with a pointer kept: here nobody outside the page holds it, so it has
// to be destroyed at once even though its reads are still open.
TEST_F(SecondAlarmPageTest, RepliesToAPageThatHasGoneAreDropped) {
    std::weak_ptr<SASecondAlarmSetVC> weak;
    {
        // The block ends the life of the test's own pointer, leaving only the weak one to ask.
        auto page = openHeldAtTheLoadingReads();
        weak = page;
        page->back();
        settle();
    }
    EXPECT_TRUE(weak.expired()) << "no reply block holds the page";
    cloud().release("/relay");
    // There is no page left to ask for its state, so the wait looks at the relay client's open
    // tasks.
    answeredAfter([] { return SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); });
    // All nine reads still reached the service: the end of the page did not cancel those waiting
    // for a connection.
    EXPECT_EQ(commands().size(), 9u);
}

// Four mode changes in a row on one page, each starting from the state the last one left. After
// each the test compares the commands sent, what the device holds and what the page shows.
TEST_F(SecondAlarmPageTest, AModeChangeReachesTheDeviceInOrderAndTheRowsShowWhatItKept) {
    arm(true, false, true, false, false);
    auto page = openAlarm();
    ASSERT_EQ(page->currentAlarmMode(), SASecondAlarmModeMotion);
    // Clears the record of the opening reads, so that the commands listed later are those of the
    // mode change.
    cloud().reset();
    // The offered modes come from the sheet's own builder, as they would after a tap, and the
    // cover has to be among them for the choice to be a real one.
    std::vector<int32_t> offered;
    SASecondAlarmRows::getAlarmTypeSheetArray(page->alarmData(), offered);
    ASSERT_NE(std::find(offered.begin(), offered.end(), SASecondAlarmModeCover), offered.end());
    const int before = page->rebuildCount();
    page->handleSelectModeData(SASecondAlarmModeCover, offered);
    EXPECT_TRUE(page->isGroupInFlight());
    answeredAfter([&] { return !page->isGroupInFlight(); });
    auto sent = commands();
    // Motion is switched off before the cover is switched on, which is the fixed order and not the
    // order of choice.
    ASSERT_EQ(methods(sent), (std::vector<std::string>{"mdetect_set_param", "ivp_hide_set_param"}));
    EXPECT_EQ(sent[0]["param"]["channelid"].integerValue(), 0);
    EXPECT_FALSE(sent[0]["param"]["md"]["bEnable"].boolValue());
    EXPECT_EQ(sent[0]["param"]["md"]["sensitivity"].integerValue(), 55) << "the whole object sent back";
    EXPECT_TRUE(sent[1]["param"]["bEnable"].boolValue());
    EXPECT_TRUE(sent[1]["param"]["bEnableRecord"].boolValue());
    EXPECT_EQ(sent[1]["param"]["channelid"].integerValue(), 0);
    // Looks at the device's store as well as at the commands, because a command that arrived might
    // still have been refused.
    EXPECT_FALSE(kept("cmd:mdetect")["bEnable"].boolValue());
    EXPECT_TRUE(kept("cmd:ivp_hide")["bEnable"].boolValue());
    EXPECT_EQ(page->rebuildCount(), before + 1) << "one rebuild after the last reply";
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeCover);
    picture("after-mode-change");

    // E-bike: the whole frame as its region, then none at all; the device holds both, in order.
    cloud().reset();
    page->handleSelectModeData(SASecondAlarmModeEBike, {0, 1, 2, 3, 4, 5});
    answeredAfter([&] { return !page->isGroupInFlight(); });
    // Motion is off since the first change, so only the cover needs switching off before the
    // e-bike goes on.
    EXPECT_EQ(methods(commands()), (std::vector<std::string>{"ivp_hide_set_param", "intelligence_ebike_detection_set_param"}));
    EXPECT_EQ(kept("cmd:ebike")["regions"][0]["points"].count(), 4u);
    // The channel number is only an address in the command; the stored object must not contain it.
    EXPECT_FALSE(kept("cmd:ebike").contains("channelid"));
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeEBike);
    // The page's own copy gains the region it sent, so a later write of the whole object won't
    // lose it.
    EXPECT_EQ(page->alarmData().electricVehicleResultDic->at("regions"), kept("cmd:ebike")["regions"]);
    cloud().reset();
    page->handleSelectModeData(SASecondAlarmModeClose, {0, 1, 2, 3, 4, 5});
    answeredAfter([&] { return !page->isGroupInFlight(); });
    EXPECT_EQ(methods(commands()), std::vector<std::string>{"intelligence_ebike_detection_set_param"});
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeClose);
    // Nothing enabled and none chosen: nothing sent, the rows rebuilt at once.
    cloud().reset();
    const int idle = page->rebuildCount();
    // With no write to wait for, the rebuild happens inside the call itself: the count is one
    // higher straight afterwards and no group is begun.
    page->handleSelectModeData(SASecondAlarmModeClose, {0, 1, 2, 3, 4, 5});
    EXPECT_FALSE(page->isGroupInFlight());
    EXPECT_EQ(page->rebuildCount(), idle + 1);
    // Gives a command sent by mistake time to arrive before the list is checked for being empty.
    answered();
    EXPECT_TRUE(commands().empty());
}

TEST_F(SecondAlarmPageTest, UnderATemperatureAbilityFaceStaysEnabledWhenTheSheetDidNotOfferIt) {
    arm(false, false, false, true, false);
    cloud().setDeviceSetting(camera, -1, "ivpSupport", PlistValue::dictionary({{"bTemperatureSupport", true}}));
    auto page = openAlarm();
    ASSERT_EQ(page->currentAlarmMode(), SASecondAlarmModeClose);
    cloud().reset();
    // The list leaves out face detection, as the sheet would under a temperature ability. A
    // detection the user could not see must not be switched off behind their back.
    page->handleSelectModeData(SASecondAlarmModeMotion, {0, 1, 3, 5});
    answeredAfter([&] { return !page->isGroupInFlight(); });
    auto sent = commands();
    // One write only: nothing goes out for the face detection, although it is enabled on the
    // device.
    ASSERT_EQ(methods(sent), std::vector<std::string>{"mdetect_set_param"});
    for (const char* key : {"bEnable", "bEnableRecord", "bSnapshot"}) EXPECT_TRUE(sent[0]["param"]["md"][key].boolValue()) << key;
    EXPECT_TRUE(kept("cmd:ivp_facercg")["bIVPFaceRCGEn"].boolValue());
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeMotion);
}

// Each write of a mode change is judged by itself. An accepted one updates the page's dictionary
// and a refused one leaves it, so a change can end half done.
TEST_F(SecondAlarmPageTest, ARefusedPartOfAModeChangeLeavesItsDictionary) {
    arm(true, false, false, false, false);
    auto page = openAlarm();
    cloud().reset();
    script("ivp_rl_set_param", {{"errorcode", 32602}});
    page->handleSelectModeData(SASecondAlarmModeArea, {0, 1, 5});
    answeredAfter([&] { return !page->isGroupInFlight(); });
    EXPECT_EQ(methods(commands()), (std::vector<std::string>{"mdetect_set_param", "ivp_rl_set_param"}));
    EXPECT_FALSE(page->alarmData().resultMuDic.at("bEnable").boolValue()) << "motion off was accepted";
    EXPECT_FALSE(page->alarmData().areaLionResultDic.at("bEnable").boolValue()) << "area on was refused";
    EXPECT_FALSE(page->alarmData().areaLionResultDic.contains("channelid"));
    // Motion was switched off and the area was not switched on, so no detection is armed. The page
    // derives this from its dictionaries and does not show the mode that was asked for.
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeClose);
}

// Runs an audio and a motion write together in each case. Single writes have no group: each one
// rebuilds the rows after its own outcome, whether it was accepted or not.
TEST_F(SecondAlarmPageTest, RefusedAndFailedSingleWritesShowTheOldValue) {
    arm(true, false, false, false, false);
    keep("cmd:ao", {{"aoGain", 60}});
    auto page = openAlarm();
    // A copy from before any write, so each case starts its change from a sensitivity of 55.
    const NSDictionary motion = page->alarmData().resultMuDic;
    struct Case {
        const char* name;
        NSDictionary how;
        bool accepted;
    };
    // The accepted case has to stay last: it leaves 25 and 90 in the page's data, and the cases
    // before it expect to find 60 and 55 there.
    const Case cases[] = {
        {"refused", {{"errorcode", 32602}}, false},
        {"unreadable", {{"unreadable", true}}, false},
        {"silent", {{"silent", true}}, false},
        {"dropped", {{"drop", true}}, false},
        {"accepted", {}, true},
    };
    for (const Case& c : cases) {
        cloud().reset();
        const bool dropped = c.how.contains("drop");
        script("ao_set_param", dropped ? NSDictionary{} : c.how);
        script("mdetect_set_param", dropped ? NSDictionary{} : c.how);
        // Twice, once for each of the two writes. If only one were dropped, the other would be
        // accepted and change the value the case expects to be old.
        if (dropped) cloud().force({.path = "/relay", .drop = true, .times = 2});
        const int before = page->rebuildCount();
        page->setAoDataParam({{"audioAttr", PlistValue::dictionary({{"aoGain", 25}})}});
        NSDictionary changed = motion;
        changed["sensitivity"] = 90;
        page->setMoveSenseDataParam(changed);
        ASSERT_TRUE(waitFor([&] {
            loop->runUntilIdle();
            // Two writes bring two rebuilds. Waiting for the exact count also shows that neither
            // failure is passed over without refreshing the row, which would leave the user's
            // unsaved value on screen.
            return page->rebuildCount() == before + 2;
        }, 25)) << c.name;
        answered();
        auto sent = commands("ao_set_param");
        ASSERT_EQ(sent.size(), 1u) << c.name;
        // The page adds the channel number beside the wrapper; the caller gave the attributes
        // only.
        EXPECT_EQ(sent[0]["param"], PlistValue::dictionary({{"audioAttr", PlistValue::dictionary({{"aoGain", 25}})}, {"channelid", 0}}));
        sent = commands("mdetect_set_param");
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0]["param"]["md"]["sensitivity"].integerValue(), 90);
        // The page takes over the new value only after an accepted answer, so no failure has to be
        // undone.
        EXPECT_EQ(page->alarmData().audioResultDic.at("aoGain").integerValue(), c.accepted ? 25 : 60) << c.name;
        EXPECT_EQ(page->alarmData().resultMuDic.at("sensitivity").integerValue(), c.accepted ? 90 : 55) << c.name;
        if (c.accepted) {
            EXPECT_EQ(kept("cmd:ao"), PlistValue::dictionary({{"aoGain", 25}})) << "the attributes alone";
        }
        // Silent and dropped writes are left out because the page can't know there whether the
        // device stored the change. After a refusal or unreadable data the store has to hold the
        // old gain.
        if (!c.accepted && !dropped && !c.how.contains("silent")) {
            EXPECT_EQ(kept("cmd:ao")["aoGain"].integerValue(), 60) << c.name;
        }
        EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeMotion);
    }
    script("ao_set_param", {});
    script("mdetect_set_param", {});
}

// Holds the first write of a two-step change at the service and tries each other way to start
// something. None may send a command, since a second write could overtake the chain and mix the
// two states.
TEST_F(SecondAlarmPageTest, RowActionsAreRefusedWhileAGroupIsInFlight) {
    arm(true, false, true, false, false);
    auto page = openAlarm();
    cloud().reset();
    cloud().hold("/relay");
    page->handleSelectModeData(SASecondAlarmModeCover, {0, 3, 5});
    // Waits until the first write is really at the service, so the attempts below fall in the
    // middle of the chain and not before it.
    ASSERT_TRUE(eventually([&] {
        loop->runUntilIdle();
        return commands("mdetect_set_param").size() == 1;
    }));
    ASSERT_TRUE(page->isGroupInFlight());
    EXPECT_FALSE(page->canStartRowAction());
    // The spinner may have gone early: a write or a row tap now does nothing.
    page->setAoDataParam({{"audioAttr", PlistValue::dictionary({{"aoGain", 5}})}});
    page->setMoveSenseDataParam(page->alarmData().resultMuDic);
    // Taps each row of the table, whatever it would open or switch, so a row with an action of its
    // own can't be missed.
    for (size_t s = 0; s < page->sourceArray().size(); ++s)
        for (size_t r = 0; r < page->sourceArray()[s].size(); ++r)
            page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(NSInteger(r), NSInteger(s)));
    page->handleSelectModeData(SASecondAlarmModeMotion, {0, 3, 5});
    settle();
    // Just the held write: the attempts sent nothing, and the chain has not sent its second write
    // before the first is answered.
    EXPECT_EQ(methods(commands()), std::vector<std::string>{"mdetect_set_param"});
    // The held write goes on; the chain sends the cover write after it, then the rows are rebuilt once.
    const int before = page->rebuildCount();
    cloud().release("/relay");
    answeredAfter([&] { return !page->isGroupInFlight(); });
    // The second write is still the cover's. The attempt to choose motion in between was discarded
    // and not queued for later.
    EXPECT_EQ(methods(commands()), (std::vector<std::string>{"mdetect_set_param", "ivp_hide_set_param"}));
    EXPECT_TRUE(page->canStartRowAction());
    // One rebuild for the whole chain; the refused attempts leave none behind to be counted here.
    EXPECT_EQ(page->rebuildCount(), before + 1);
    EXPECT_EQ(page->currentAlarmMode(), SASecondAlarmModeCover);
}

}  // namespace
