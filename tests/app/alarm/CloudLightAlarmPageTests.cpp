// The light alarm page of a cloud camera against the local service's simulated camera through "trans_cmd", on the
// manual clock: pushed with a row model as the deployment page builds its light rows, its light-mode check, the
// motion and perimeter sets as the camera received and kept them, the accepted light written into the row's own
// holder (which the deployment page keeps sending), the refresh it reports, refused and failed sets, the types it
// does not offer and the shared counter stopped by the reply.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "UIKit/UINavigationController.h"
#include "alarm/settings/SALightAlarmVC.h"
#include "app/alarm/LightAlarmTestSupport.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "common/cells/GYListCell.h"
#include "common/tools/NBVTimeOutTools.h"
#include "settings/general/SADeviceSetModel.h"

namespace CloudLightAlarmPageTesting {

using namespace SecondTest;
using namespace LightAlarmTest;

// The one service path that carries device commands here: relayed() filters the recorded requests
// by it, and the dropped case forces its failure on it.
const char* const kTransCmd = "/v1/udms/trans_cmd";

// Looks the expected hint up by its key, so a comparison holds in whichever language the tests
// run.
std::string cloudLightText(const std::string& key) { return NSLocalizedString(key, ""); }

// Both keys are always given, so a light can be compared as a whole dictionary, with a missing or
// extra field counting as a difference.
PlistValue cloudLight(bool on, long long strength) {
    return PlistValue::dictionary({{"bEnable", on}, {"Strength", strength}});
}

class CloudLightAlarmPageTest : public SecondSettingsTest {
protected:
    // The serial joins a per-process counter with the process id, so neither later tests nor
    // parallel runs share a camera: the third test in process 1234567 gets LACAM3P34567. The reset
    // follows the registration, and the camera has to outlive it, because the tests reset between
    // cases and keep using the same serial.
    void SetUp() override {
        SecondSettingsTest::SetUp();
        static int count = 0;
        cloudCamera = "LACAM" + std::to_string(++count) + "P" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudCamera, "campass1", "Garden", "IPC", "PUBLICCLOUD", "admin", 1, true, account, ""});
        cloud().reset();
    }
    void TearDown() override {
        // A page still on top gets no disappearance from the navigation by itself, so it is told
        // by hand; one that was already popped is left alone.
        if (page && navigation && navigation->topViewController() == page) page->viewWillDisappear(false);
        // The counter is a shared instance that outlives the fixture, so it is stopped before the
        // loop is drained and cannot run on into the next test.
        NBVTimeOutTools::sharedInstance()->invalidate();
        loop->runUntilIdle();
        STProgressHUD::dismiss();
        page.reset();
        SecondSettingsTest::TearDown();
    }

    // Sets how the camera answers one method, under channel -1 and so apart from the channel 0
    // settings. An empty dictionary stores a null value instead, which is how the tests take a
    // script away again.
    void script(const std::string& method, NSDictionary how) {
        cloud().setDeviceSetting(cloudCamera, -1, "script:" + method, how.empty() ? PlistValue() : PlistValue(std::move(how)));
    }
    // Reads back what the camera itself holds on channel 0, which shows that a set was stored and
    // not merely sent.
    PlistValue kept(const char* kind) { return cloud().deviceSetting(cloudCamera, 0, kind); }
    // The deployment page's light row: its facts and both holders shared with the page's other rows.
    SADeviceSetModel::Ptr lightRow(const std::string& contentKey) {
        auto row = NSNew<SADeviceSetModel>();
        row->contentKey = contentKey;
        row->vc = "SALightAlarmVC";
        // The channel is text here. The envelope must repeat it as "0", while the command's own
        // param must carry the integer 0.
        row->setDict({{"deviceSn", PlistValue(cloudCamera)}, {"channelId", "0"}});
        *row->mdetectDict = {{"bEnable", true}, {"sensitivity", 3}, {"WhiteLight", cloudLight(false, 50)}};
        *row->perimeterDict = {{"bEnable", false}, {"nSen", 50}, {"WhiteLight", cloudLight(true, 100)}};
        return row;
    }
    // The page as the deployment page opens it: the row, its refresh and the type by the row's key.
    void openCloudLight(const SADeviceSetModel::Ptr& row, std::optional<int64_t> type = std::nullopt) {
        // Starts the record afresh for each opening, so a loop over cases counts only the
        // refreshes of its current page.
        refreshes.clear();
        page = NSNew<SALightAlarmVC>();
        page->setSetModel(row);
        page->setRefreshVoidBlock([this](const std::string& text) { refreshes.push_back(text); });
        // Without an explicit type, m_lightAlarm gives 1 and any other key gives 2; the last test
        // passes its own type to get past this mapping.
        page->setType(type ? *type : row->contentKey == "m_lightAlarm" ? 1 : 2);
        // The page is pushed over a plain root controller, so that it can be popped again.
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // Idle clients alone would also be true before the check has left, so the wait asks for
        // the relayed check too. Callers reset the cloud before opening; otherwise a check from an
        // earlier opening would satisfy this at once.
        answeredAfter([] { return NimbravaTest::serviceClientsIdle() && !relayed("image_get_dncut_param").empty(); });
        settle();
    }
    // The device commands the camera got through the device service, oldest first, each with its envelope.
    static std::vector<PlistValue> relayed(const std::string& method = {}) {
        std::vector<PlistValue> found;
        for (const PlistValue& body : sent(kTransCmd)) {
            // The command travels as JSON text inside the body's data field, so it needs a parse
            // of its own after the body's.
            PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
            // The envelope is attached to the parsed copy, so one value answers for the method and
            // param as well as for deviceSn and channelId.
            command["body"] = body;
            if (method.empty() || command["method"].stringValue() == method) found.push_back(command);
        }
        return found;
    }
    // Takes everything except the light-mode check rather than a list of known set methods, so an
    // unexpected command raises the count and fails the test.
    std::vector<PlistValue> sets() {
        std::vector<PlistValue> found;
        for (const PlistValue& command : relayed())
            if (command["method"].stringValue() != "image_get_dncut_param") found.push_back(command);
        return found;
    }
    // Waits for the exchange to end and the page to take it in, whatever the outcome: it is also
    // used after refused sets and where nothing should be sent.
    void written() {
        answeredAfter([] { return NimbravaTest::serviceClientsIdle(); });
        settle();
    }
    // A HUD that carries text is a hint, so only a visible one without text counts as the spinner.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }

    std::string cloudCamera;
    SALightAlarmVC::Ptr page;
    // The texts handed to the refresh block, in order; an accepted set adds one empty string.
    std::vector<std::string> refreshes;
};

// AutoWhite and SmartLight forbid the alarm light, the other two modes allow it. The last case
// stores the forbidding SmartLight but answers the check with an error code, and the light must
// then stay available: a failed check does not block.
TEST_F(CloudLightAlarmPageTest, TheLightModeCheckGoesThroughTransCmdAndDecidesAsOnTheRelay) {
    struct Case {
        const char* mode;
        NSDictionary script;
        bool allowed;
    } cases[] = {
        {"AutoIR", {}, true},      {"AlwaysClose", {}, true}, {"AutoWhite", {}, false},
        {"SmartLight", {}, false}, {"SmartLight", {{"errorcode", 3208}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        cloud().reset();
        // The mode has to be stored before the page opens, since the check goes out on opening.
        cloud().setDeviceSetting(cloudCamera, 0, "cmd:dncut", PlistValue::dictionary({{"LightMode", c.mode}}));
        script("image_get_dncut_param", c.script);
        openCloudLight(lightRow("m_lightAlarm"));
        const auto checks = relayed("image_get_dncut_param");
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0]["param"], PlistValue::dictionary({{"channelid", 0}}));
        EXPECT_TRUE(checks[0]["param"]["channelid"].isInteger()) << "the integer value of the row's text";
        EXPECT_EQ(checks[0]["body"]["deviceSn"], PlistValue(cloudCamera));
        EXPECT_EQ(checks[0]["body"]["channelId"], PlistValue("0")) << "as the row holds it";
        EXPECT_EQ(page->isCanOpen(), c.allowed);
        EXPECT_FALSE(spinnerShows());
        cloud().reset();
        // The flag alone would not prove the behaviour, so the switch is tapped as well: an
        // allowed mode sends exactly one set, a forbidden one sends none and shows the hint.
        tapSwitch(*page);
        written();
        EXPECT_EQ(sets().size(), c.allowed ? 1u : 0u);
        if (!c.allowed) {
            EXPECT_EQ(hudText(), cloudLightText("go_hight_set_light_mode"));
        }
        script("image_get_dncut_param", {});
        STProgressHUD::dismiss();
        settle(3);
    }
}

// The wrapped flag marks the motion type, whose fields travel under "md" beside channelid; the
// perimeter's fields sit next to channelid in param itself.
TEST_F(CloudLightAlarmPageTest, BothTypesSendTheirCommandAndWriteTheLightIntoTheRowsOwnHolder) {
    struct Case {
        const char* contentKey;
        const char* method;
        const char* kind;
        bool wrapped;
    } cases[] = {
        {"m_lightAlarm", "mdetect_set_param", "cmd:mdetect", true},
        {"p_lightAlarm", "ivp_rl_set_param", "cmd:ivp_rl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentKey);
        cloud().reset();
        auto row = lightRow(c.contentKey);
        // What the deployment page holds: the very dictionaries of the row.
        const SADeviceSetModel::Dictionary motion = row->mdetectDict, perimeter = row->perimeterDict;
        // These are copies of the contents, taken before the page can edit anything. The two
        // holders above are shared pointers to the live dictionaries and would change along with
        // them.
        const NSDictionary motionBefore = *motion, perimeterBefore = *perimeter;
        std::vector<NSDictionary> handed;
        openCloudLight(row);
        page->setLightAlarmVCHandler([&](NSDictionary accepted) { handed.push_back(std::move(accepted)); });
        const bool motionType = c.wrapped;
        EXPECT_EQ(page->type(), motionType ? 1 : 2);
        cloud().reset();
        // Index 1 is the strength 50. Motion starts off at 50 and perimeter on at 100, yet both
        // must end on at 50, so choosing a strength also turns the light on. The tick is checked
        // before the wait because it moves ahead of the reply.
        tapStrength(*page, 1);
        EXPECT_EQ(ticks(*page), std::vector<std::string>{"50"});
        written();
        ASSERT_EQ(sets().size(), 1u);
        const PlistValue command = sets()[0];
        EXPECT_EQ(command["method"], PlistValue(c.method));
        EXPECT_EQ(command["body"]["deviceSn"], PlistValue(cloudCamera));
        EXPECT_EQ(command["body"]["channelId"], PlistValue("0"));
        const PlistValue param = command["param"];
        EXPECT_EQ(param["channelid"], PlistValue(0));
        EXPECT_TRUE(param["channelid"].isInteger());
        const PlistValue sent = c.wrapped ? param["md"] : param;
        const NSDictionary& before = motionType ? motionBefore : perimeterBefore;
        EXPECT_EQ(sent["WhiteLight"], cloudLight(true, 50));
        // A set carries the whole dictionary, not just the light: sensitivity 3 or nSen 50 must
        // arrive unchanged, or changing the light would disturb the detection settings.
        for (const auto& [key, value] : before)
            if (key != "WhiteLight") {
                EXPECT_EQ(sent[key], value) << key;
            }
        EXPECT_EQ(kept(c.kind)["WhiteLight"]["bEnable"], PlistValue(true));
        EXPECT_EQ(kept(c.kind)["WhiteLight"]["Strength"], PlistValue(50));
        // The holders are the same objects, the edited one with the accepted light in place and nothing else changed.
        EXPECT_EQ(row->mdetectDict, motion);
        EXPECT_EQ(row->perimeterDict, perimeter);
        // Built from the old contents plus the light, so a channelid that slipped from the
        // perimeter's param into the holder would fail the comparison.
        NSDictionary expected = before;
        expected["WhiteLight"] = cloudLight(true, 50);
        EXPECT_EQ(motionType ? *motion : *perimeter, expected);
        EXPECT_EQ(motionType ? *perimeter : *motion, motionType ? perimeterBefore : motionBefore);
        EXPECT_EQ(refreshes, std::vector<std::string>{""});
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0]["WhiteLight"], cloudLight(true, 50));
        // The handler gets the fields as they were sent: the perimeter's include channelid, while
        // motion's leave it outside "md".
        EXPECT_EQ(handed[0].count("channelid"), c.wrapped ? 0u : 1u);
        EXPECT_FALSE(spinnerShows());
        EXPECT_FALSE(NBVTimeOutTools::sharedInstance()->timer()) << "stopped by the reply";
        // The next change builds on the holder: switching off keeps the accepted strength.
        cloud().reset();
        tapSwitch(*page);
        written();
        ASSERT_EQ(sets().size(), 1u);
        const PlistValue next = c.wrapped ? sets()[0]["param"]["md"] : sets()[0]["param"];
        // For the perimeter this tells the sources apart: its row began at 100, so 50 can only
        // come from the change accepted before.
        EXPECT_EQ(next["WhiteLight"], cloudLight(false, 50));
        EXPECT_EQ((motionType ? *motion : *perimeter).at("WhiteLight"), cloudLight(false, 50));
        EXPECT_EQ(refreshes, (std::vector<std::string>{"", ""}));
    }
}

// Two error codes, a reply that cannot be read and a dropped request must all end alike: the
// failure hint, the old tick, an untouched holder and no refresh.
TEST_F(CloudLightAlarmPageTest, ARefusedOrFailedSetKeepsTheHolderAndPutsTheTickBack) {
    struct Case {
        const char* name;
        NSDictionary script;
        bool drop;
    } cases[] = {
        {"invalid", {{"errorcode", 32602}}, false},
        {"offline", {{"errorcode", 3208}}, false},
        {"unreadable", {{"unreadable", true}}, false},
        {"dropped", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        auto row = lightRow("m_lightAlarm");
        *row->mdetectDict = {{"bEnable", true}, {"WhiteLight", cloudLight(true, 50)}};
        const NSDictionary before = *row->mdetectDict;
        openCloudLight(row);
        script("mdetect_set_param", c.script);
        // The drop goes by path, which the light-mode check uses too, so it is set up only after
        // the page has opened.
        if (c.drop) cloud().force({.path = kTransCmd, .drop = true});
        tapStrength(*page, 2);
        // Seeing 100 first proves that the later 50 is a step back and not a tap that did nothing.
        EXPECT_EQ(ticks(*page), std::vector<std::string>{"100"});
        written();
        EXPECT_EQ(hudText(), cloudLightText("devset_dev_Fail"));
        EXPECT_EQ(ticks(*page), std::vector<std::string>{"50"});
        EXPECT_TRUE(page->openItem()->switchIsOn);
        EXPECT_EQ(*row->mdetectDict, before);
        EXPECT_TRUE(refreshes.empty());
        EXPECT_FALSE(NBVTimeOutTools::sharedInstance()->timer()) << "stopped by the failure too";
        script("mdetect_set_param", {});
        STProgressHUD::dismiss();
        settle(3);
    }
}

TEST_F(CloudLightAlarmPageTest, CoverFaceAndOtherTypesAreNotOfferedAndSendNothing) {
    // Types 1 and 2 are the ones offered. The row keeps its motion key, so only the type passed in
    // can make the page refuse.
    for (int64_t type : {0LL, 3LL, 4LL}) {
        SCOPED_TRACE(type);
        cloud().reset();
        auto row = lightRow("m_lightAlarm");
        const NSDictionary before = *row->mdetectDict;
        openCloudLight(row, type);
        EXPECT_FALSE(page->openItem()->switchIsOn);
        cloud().reset();
        tapSwitch(*page);
        // Background work and then the loop are drained before looking, so a spinner raised late
        // would be caught; the check precedes written(), which could give it time to vanish.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        EXPECT_FALSE(SVProgressHUD::isVisible());
        written();
        EXPECT_TRUE(sets().empty());
        EXPECT_EQ(*row->mdetectDict, before);
        EXPECT_TRUE(refreshes.empty());
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

}  // namespace CloudLightAlarmPageTesting
