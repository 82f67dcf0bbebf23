// The light alarm page of a second-generation channel against the local cloud's simulated camera over the relay,
// on the manual clock: the light modes that allow or refuse changes, the state a stored "WhiteLight" shows (switch,
// strength rows, ticks, header heights), each mode's set command as the camera received and kept it, refused and
// failed changes putting the switch and tick back, a type outside the modes, the shared time-out counter, the row
// and header views' look, and the road from the alarm page's light row. Pictures of the page off, at each
// strength and refused.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "alarm/settings/GYLightAlarmVC.h"
#include "alarm/settings/NBVLightAlermHeaderView.h"
#include "alarm/settings/NBVSetLightAlermCell.h"
#include "alarm/settings/SASecondAlarmRows.h"
#include "alarm/settings/SASecondAlarmSetVC.h"
#include "app/alarm/LightAlarmTestSupport.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "app/settings/ViewChecks.h"
#include "common/cells/GYListCell.h"
#include "common/tools/NBVTimeOutTools.h"

namespace LightAlarmPageTesting {

using namespace SecondTest;
using namespace LightAlarmTest;
using SettingsTest::sameColour;

// Builds the "WhiteLight" object as a camera stores it. With std::nullopt the "Strength" member is
// left out rather than set to null, which is the state the missing-strength cases need. The switch
// value is a PlistValue so that a test can store true or the number 1 alike.
PlistValue whiteLight(PlistValue on, std::optional<long long> strength) {
    PlistValue light = PlistValue::dictionary({{"bEnable", std::move(on)}});
    if (strength) light["Strength"] = PlistValue(*strength);
    return light;
}

// What each mode holds beside its light, so a test sees the other members go back untouched.
NSDictionary modeDictionary(const char* marker, PlistValue light) {
    NSDictionary dictionary{{"bEnable", true}, {"sensitivity", 40}, {"mark", PlistValue(marker)}};
    // A null light leaves the key out, so "none stored" stays distinct from a stored value of the
    // wrong kind, such as the string "on", which goes in as it is.
    if (!light.isNull()) dictionary["WhiteLight"] = std::move(light);
    return dictionary;
}

// Indexed by strength row: row 0 sends 0, row 1 sends 50 and row 2 sends 100. They are kept as
// text because ticks() reports strengths as text and the cells' accessibility identifiers end in
// the same digits.
const char* const kStrengths[] = {"0", "50", "100"};

std::string lightText(const std::string& key) { return NSLocalizedString(key, ""); }

// A test opens the page in a known state, taps through the support helpers, lets the simulated
// camera's reply arrive, and then compares four places: the commands the camera recorded, what it
// kept, the page's own dictionaries and what the opener's handler was given.
class LightAlarmPageTest : public SecondSettingsTest {
protected:
    // The order matters. The page is told it is disappearing while it is still on top, then the
    // shared counter is stopped and the loop drained, so neither a timer nor a queued block of
    // this test runs into the next one. The page is released before the base class takes down what
    // it was shown in. A page that was popped or reset by its test skips the first step.
    void TearDown() override {
        if (page && navigation && navigation->topViewController() == page) page->viewWillDisappear(false);
        NBVTimeOutTools::sharedInstance()->invalidate();
        loop->runUntilIdle();
        STProgressHUD::dismiss();
        page.reset();
        SecondSettingsTest::TearDown();
    }

    // Sets what the camera answers to image_get_dncut_param, the check the page makes on opening,
    // so it has to be called before openLight.
    void lightMode(const PlistValue& mode) {
        cloud().setDeviceSetting(camera, 0, "cmd:dncut", PlistValue::dictionary({{"LightMode", mode}}));
    }
    // Makes the camera answer one method in a special way. An empty dictionary stores null, which
    // returns the method to its ordinary answer. Scripts outlast cloud().reset(), which empties
    // the recorded commands, so a test that loops over cases has to clear or overwrite its script
    // itself.
    void script(const std::string& method, NSDictionary how) {
        cloud().setDeviceSetting(camera, -1, "script:" + method, how.empty() ? PlistValue() : PlistValue(std::move(how)));
    }
    PlistValue kept(const char* kind) { return cloud().deviceSetting(camera, 0, kind); }

    // The page over a plain root with `selected` as the dictionary of its type, its mode check answered.
    void openLight(int64_t type, NSDictionary selected) {
        // The index is the page's type: 0 motion, 1 cover, 2 face, 3 region. The types not under
        // test get a light that is off at 50 and a marker of their own, so a change written to the
        // wrong dictionary shows up in a comparison.
        stored = {modeDictionary("motion", whiteLight(false, 50)), modeDictionary("cover", whiteLight(false, 50)),
                  modeDictionary("face", whiteLight(false, 50)), modeDictionary("region", whiteLight(false, 50))};
        // A type outside 0 to 3 has no dictionary, so `selected` is dropped and the page gets the
        // four defaults.
        if (type >= 0 && type <= 3) stored[size_t(type)] = std::move(selected);
        handed.clear();
        page = NSNew<GYLightAlarmVC>();
        // Records what the page reports to its opener. The list is cleared for every opening, so
        // its size is the number of changes reported since then.
        page->setLightAlarmVCHandler([this](NSDictionary accepted) { handed.push_back(std::move(accepted)); });
        // The setters do not follow the type order: face is stored[2], region is stored[3] and
        // cover, index 1, comes last. Dictionaries, channel and type are in place before the push,
        // so the page has its whole state when it comes up.
        page->setResultMuDic(stored[0]);
        page->setFaceResultDic(stored[2]);
        page->setAreaLionResultDic(stored[3]);
        page->setHideResultDic(stored[1]);
        page->setDeviceModel(channel);
        page->setType(type);
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // Waits until the camera has recorded the mode check before the reply is delivered; a tap
        // made earlier would meet a page that does not yet know whether changes are allowed.
        answeredAfter([] { return !commands("image_get_dncut_param").empty(); });
        settle();
    }
    // Reads back the dictionary belonging to a type, with the same mapping openLight uses.
    // Anything but 0, 1 or 2 gives the region dictionary, so callers pass 0 to 3.
    NSDictionary pageDictionary(int64_t type) const {
        switch (type) {
        case 0: return page->resultMuDic();
        case 1: return page->hideResultDic();
        case 2: return page->faceResultDic();
        default: return page->areaLionResultDic();
        }
    }

    UITableView& table() { return *page->tableView(); }
    // Asks the page as the table's data source, so the answer reflects the page's state and not
    // what the table last laid out.
    NSInteger strengthRows() { return page->numberOfRowsInSection(table(), 1); }
    // Leaves out the opening check and keeps every other command, whatever its method. A size of 1
    // therefore also proves that nothing unexpected was sent beside the change.
    std::vector<PlistValue> sets() {
        std::vector<PlistValue> found;
        for (const PlistValue& command : commands())
            if (command["method"].stringValue() != "image_get_dncut_param") found.push_back(command);
        return found;
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "alarm-light-" + name + ".png");
    }
    // The same HUD shows both the spinner and text messages. An empty text tells the spinner from
    // a refusal or failure message, so "visible" alone would not be enough.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }

    GYLightAlarmVC::Ptr page;
    // The four dictionaries as given to the page, indexed by type. They are not updated after a
    // change, so they serve as the "before" side of the comparisons.
    std::vector<NSDictionary> stored;
    std::vector<NSDictionary> handed;
};

// ---- The light mode ----

TEST_F(LightAlarmPageTest, TheLightModeDecidesWhetherSwitchAndStrengthMayChange) {
    // A well-formed, successful answer without "LightMode". The page has nothing to refuse on and
    // allows changes.
    const std::string noMode =
        R"({"method": "image_get_dncut_param", "result": {"daynightMode": "auto"}, "error": {"errorcode": 0, "message": "Success"}})";
    // Carries "AutoWhite", which would forbid changes, but under a different method name. Changes
    // stay allowed, which shows the page matches the answer's method before it reads the mode.
    const std::string otherMethod =
        R"({"method": "image_get_ability", "result": {"LightMode": "AutoWhite"}, "error": {"errorcode": 0, "message": "Success"}})";
    struct Case {
        const char* name;
        PlistValue mode;      // kept by the camera
        NSDictionary script;  // how the camera answers the check
        bool drop;            // the check's connection closed unanswered
        bool allowed;
    } cases[] = {
        {"AutoIR", PlistValue("AutoIR"), {}, false, true},
        {"AlwaysClose", PlistValue("AlwaysClose"), {}, false, true},
        {"no mode", PlistValue(), {{"data", PlistValue(noMode)}}, false, true},
        {"AutoWhite", PlistValue("AutoWhite"), {}, false, false},
        {"SmartLight", PlistValue("SmartLight"), {}, false, false},
        {"check refused", PlistValue("AutoWhite"), {{"errorcode", -32601}}, false, true},
        {"check unreadable", PlistValue("AutoWhite"), {{"unreadable", true}}, false, true},
        {"another method", PlistValue("AutoWhite"), {{"data", PlistValue(otherMethod)}}, false, true},
        {"check dropped", PlistValue("AutoWhite"), {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each mode is tried from both positions because a refusal has more to protect when the
        // light is on: then the strength rows are there to be tapped as well.
        for (bool on : {false, true}) {
            SCOPED_TRACE(on ? "switching off" : "switching on");
            cloud().reset();
            // A null mode marks the case whose answer comes wholly from the script; the camera
            // still gets an ordinary mode to hold.
            lightMode(c.mode.isNull() ? PlistValue("AutoIR") : c.mode);
            script("image_get_dncut_param", c.script);
            if (c.drop) cloud().force({.path = "/relay", .drop = true});
            openLight(0, modeDictionary("motion", whiteLight(on, 50)));
            EXPECT_FALSE(spinnerShows()) << "the check's spinner goes with its answer";
            const auto checks = commands("image_get_dncut_param");
            ASSERT_EQ(checks.size(), 1u);
            EXPECT_EQ(checks[0]["param"], PlistValue::dictionary({{"channelid", 0}}));
            // Of these cases just the two modes "AutoWhite" and "SmartLight" close the page to
            // changes. A check that is refused, unreadable or dropped leaves it open even though
            // the camera holds "AutoWhite".
            EXPECT_EQ(page->isCanOpen(), c.allowed);
            cloud().reset();
            tapSwitch(*page);
            settle();
            // The allowed road ends here: one set command with the switch reversed, and the page
            // showing the new position. The script needs no clearing, since the next round
            // overwrites it.
            if (c.allowed) {
                answered();
                ASSERT_EQ(sets().size(), 1u);
                EXPECT_EQ(sets()[0]["param"]["md"]["WhiteLight"]["bEnable"], PlistValue(!on));
                EXPECT_EQ(page->openItem()->switchIsOn, !on);
                continue;
            }
            // The refusal is the page's own decision, so the message is there before any camera
            // reply is waited for.
            EXPECT_EQ(hudText(), lightText("go_hight_set_light_mode"));
            EXPECT_EQ(page->openItem()->switchIsOn, on) << "the switch stays as it was";
            EXPECT_EQ(strengthRows(), on ? 3 : 0);
            if (on) {
                if (std::string(c.name) == "AutoWhite") picture("refused");
                // The first message is taken away so that the next hudText() can only come from
                // the strength tap. Row 2 is 100 while 50 is stored, so a tick that moved would be
                // seen.
                STProgressHUD::dismiss();
                tapStrength(*page, 2);
                EXPECT_EQ(hudText(), lightText("go_hight_set_light_mode"));
                EXPECT_EQ(ticks(*page), std::vector<std::string>{"50"}) << "the tick stays";
            }
            // Gives a wrongly sent command time to reach the camera before the test claims there
            // was none.
            answered();
            EXPECT_TRUE(sets().empty());
            EXPECT_TRUE(handed.empty());
            script("image_get_dncut_param", {});
            STProgressHUD::dismiss();
            settle(3);
        }
    }
}

// ---- Showing a state ----

TEST_F(LightAlarmPageTest, TheStoredWhiteLightShowsTheSwitchRowsAndTick) {
    // Covers how loosely typed stored data is read. 1 and true both mean on, and a light that is
    // on without a strength counts as 0. A strength of 30 belongs to no row, so three rows show
    // without a tick. A value that is not an object, or an object without "bEnable", is treated as
    // no light at all, and its strength is ignored.
    struct Case {
        const char* name;
        PlistValue light;  // null: none stored
        bool on;
        std::vector<std::string> ticks;
    } cases[] = {
        {"on at middle", whiteLight(1, 50), true, {"50"}},
        {"on without strength", whiteLight(true, std::nullopt), true, {"0"}},
        {"on at 30", whiteLight(1, 30), true, {}},
        {"on at high", whiteLight(true, 100), true, {"100"}},
        {"off at low", whiteLight(0, 0), false, {"0"}},
        {"none", PlistValue(), false, {}},
        {"not an object", PlistValue("on"), false, {}},
        {"no bEnable", PlistValue::dictionary({{"Strength", 100}}), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openLight(0, modeDictionary("motion", c.light));
        EXPECT_EQ(page->title(), lightText("devset_dev_alarm_light"));
        EXPECT_EQ(page->openItem()->switchIsOn, c.on);
        // The tick is state of its own, apart from the visible rows: "off at low" has no strength
        // rows and still reports "0", ready for when the light is turned on.
        EXPECT_EQ(ticks(*page), c.ticks);
        EXPECT_EQ(page->numberOfSectionsInTableView(table()), 2);
        EXPECT_EQ(page->numberOfRowsInSection(table(), 0), 1);
        EXPECT_EQ(strengthRows(), c.on ? 3 : 0);
        EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), 0), 15);
        // With the light off the header shrinks to 0.01 and not to 0, because a grouped UIKit
        // table takes 0 as a request for its default height. The footers use the same value.
        EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), 1), c.on ? 45 : 0.01);
        EXPECT_DOUBLE_EQ(page->heightForFooterInSection(table(), 0), 0.01);
        EXPECT_DOUBLE_EQ(page->heightForFooterInSection(table(), 1), 0.01);
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table(), NSIndexPath::indexPathForRow(0, 0)), 50);
        window->layoutIfNeeded();
        // The table fills the view from its top, under the opaque bar.
        EXPECT_EQ(table().frame().origin.y, 0);
        EXPECT_EQ(table().style(), UITableViewStyleGrouped);
        EXPECT_EQ(table().superview(), page->view());
        if (std::string(c.name) == "none") picture("off");
    }
}

TEST_F(LightAlarmPageTest, PicturesAtEachStrength) {
    const char* const names[] = {"low", "middle", "high"};
    for (int row = 0; row < 3; ++row) {
        // The row's text is turned back into a number for storing: row 1 gives "50", stored as 50,
        // and ends up in alarm-light-middle.png.
        openLight(0, modeDictionary("motion", whiteLight(true, std::stoll(kStrengths[row]))));
        EXPECT_EQ(ticks(*page), std::vector<std::string>{kStrengths[row]});
        picture(names[row]);
    }
}

// ---- Changes ----

TEST_F(LightAlarmPageTest, EachModeSendsItsCommandTheCameraKeepsAndTheOpenerGetsTheNewDictionary) {
    // One row per type, naming the command that changes the mode, the one that reads it and the
    // camera's storage key. Each case takes the light from 50 to 100 and follows it through the
    // command, the camera, the page and the opener.
    struct Case {
        int64_t type;
        const char* method;
        const char* read;
        const char* kind;  // where the camera keeps it
        // Type 0 sends its dictionary inside "md" with "channelid" beside it; the other three put
        // "channelid" straight among the dictionary's own members.
        bool wrapped;      // inside "md"
    } cases[] = {
        {0, "mdetect_set_param", "mdetect_get_param", "cmd:mdetect", true},
        {1, "ivp_hide_set_param", "ivp_hide_get_param", "cmd:ivp_hide", false},
        {2, "ivp_facercg_set_param", "ivp_facercg_get_param", "cmd:ivp_facercg", false},
        {3, "ivp_rl_set_param", "ivp_rl_get_param", "cmd:ivp_rl", false},
    };
    const PlistValue high = PlistValue::dictionary({{"bEnable", true}, {"Strength", 100}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        cloud().reset();
        // The marker "mine" occurs in none of the default dictionaries, so finding it in the
        // command proves that the dictionary of this type was sent.
        openLight(c.type, modeDictionary("mine", whiteLight(true, 50)));
        cloud().reset();
        tapStrength(*page, 2);
        // The tick moves before the camera answers.
        EXPECT_EQ(ticks(*page), std::vector<std::string>{"100"});
        // Read before answered(), so the spinner and the moved tick belong to the time the request
        // is still open.
        EXPECT_TRUE(spinnerShows());
        answered();
        settle();
        ASSERT_EQ(sets().size(), 1u);
        const PlistValue command = sets()[0];
        EXPECT_EQ(command["method"], PlistValue(c.method));
        const PlistValue param = command["param"];
        const PlistValue sent = c.wrapped ? param["md"] : param;
        EXPECT_EQ(param["channelid"], PlistValue(0));
        EXPECT_TRUE(param["channelid"].isInteger());
        ASSERT_TRUE(sent["WhiteLight"].isDictionary());
        EXPECT_EQ(sent["WhiteLight"], high) << "exactly the two members";
        // The value kinds are checked apart from the equality: the switch has to travel as a
        // boolean and the strength as an integer, even where the stored light used other forms.
        EXPECT_TRUE(sent["WhiteLight"]["bEnable"].isBool());
        EXPECT_TRUE(sent["WhiteLight"]["Strength"].isInteger());
        EXPECT_EQ(sent["mark"], PlistValue("mine"));
        EXPECT_EQ(sent["sensitivity"], PlistValue(40));
        if (c.wrapped) {
            // For the wrapped command the channel belongs to the outer object, and must not leak
            // into the mode's dictionary.
            EXPECT_FALSE(sent.contains("channelid"));
        }
        // Read back from the camera.
        const PlistValue answer = askMethod(c.read, {{"channelid", 0}});
        EXPECT_EQ(answer["result"]["WhiteLight"], high);
        EXPECT_EQ(kept(c.kind)["WhiteLight"], high);
        // Stored and handed back with the new light; types 1 to 3 carry the "channelid" they sent.
        ASSERT_EQ(handed.size(), 1u);
        // The expectation starts from the stored dictionary and changes the light alone, so a lost
        // or altered neighbour such as "sensitivity" fails the comparison.
        NSDictionary expected = stored[size_t(c.type)];
        expected["WhiteLight"] = high;
        if (!c.wrapped) expected["channelid"] = PlistValue(0);
        EXPECT_EQ(handed[0], expected);
        EXPECT_EQ(pageDictionary(c.type), expected);
        // The other three dictionaries must be exactly as handed in: an accepted change is written
        // to its own type's dictionary and nowhere else.
        for (int64_t other = 0; other < 4; ++other)
            if (other != c.type) {
                EXPECT_EQ(pageDictionary(other), stored[size_t(other)]) << "type " << other;
            }
        EXPECT_FALSE(spinnerShows());
        EXPECT_EQ(ticks(*page), std::vector<std::string>{"100"});
        EXPECT_TRUE(page->openItem()->switchIsOn);
    }
}

TEST_F(LightAlarmPageTest, TheSwitchKeepsTheStrengthOrSendsLowWhenNoneIsStored) {
    // A switch tap sends both members. The strength is the stored one, so off at 100 turns on at
    // 100; with no strength, or no light object at all, 0 is sent and the lowest row gets the
    // tick.
    struct Case {
        const char* name;
        PlistValue light;
        bool turnsOn;
        long long sent;
        std::vector<std::string> ticks;  // after success
        NSInteger rows;
    } cases[] = {
        {"off keeps middle", whiteLight(true, 50), false, 50, {"50"}, 0},
        {"on keeps high", whiteLight(false, 100), true, 100, {"100"}, 3},
        {"on without strength", whiteLight(false, std::nullopt), true, 0, {"0"}, 3},
        {"on without a light", PlistValue(), true, 0, {"0"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        openLight(0, modeDictionary("motion", c.light));
        cloud().reset();
        tapSwitch(*page);
        answered();
        settle();
        ASSERT_EQ(sets().size(), 1u);
        const PlistValue light = sets()[0]["param"]["md"]["WhiteLight"];
        EXPECT_EQ(light, PlistValue::dictionary({{"bEnable", c.turnsOn}, {"Strength", c.sent}}));
        EXPECT_TRUE(light["Strength"].isInteger()) << "never a null";
        // The camera's copy is compared with the command itself, so what was sent is also what was
        // kept.
        EXPECT_EQ(kept("cmd:mdetect")["WhiteLight"], light);
        EXPECT_EQ(page->openItem()->switchIsOn, c.turnsOn);
        EXPECT_EQ(ticks(*page), c.ticks);
        EXPECT_EQ(strengthRows(), c.rows);
        ASSERT_EQ(handed.size(), 1u);
    }
}

TEST_F(LightAlarmPageTest, ARefusedOrFailedChangePutsSwitchAndTickBack) {
    // The cases fail in different places: an error code, a reply that cannot be read, a reply
    // without "error", no reply, and a closed connection. The page must treat them alike, with the
    // failure message, the old switch and tick, and no word to the opener.
    struct Case {
        const char* name;
        NSDictionary script;  // of the set
        bool drop;
        PlistValue light;     // stored
        bool row;             // a strength row tapped (else the switch)
    } cases[] = {
        {"refused", {{"errorcode", 32602}}, false, whiteLight(true, 50), true},
        {"offline", {{"errorcode", 3208}}, false, whiteLight(true, 50), true},
        {"unreadable", {{"unreadable", true}}, false, whiteLight(true, 50), true},
        {"no error member", {{"data", PlistValue(R"({"method": "mdetect_set_param", "result": {}})")}}, false, whiteLight(true, 50), true},
        {"silent", {{"silent", true}}, false, whiteLight(true, 50), true},
        {"dropped", {}, true, whiteLight(true, 50), true},
        {"switch refused", {{"errorcode", 32602}}, false, whiteLight(false, 50), false},
        // The camera's own check: a stored strength it never takes.
        {"strength 30", {}, false, whiteLight(true, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        openLight(0, modeDictionary("motion", c.light));
        // Taken after the page has opened and before the tap. In the "strength 30" case that means
        // on with no tick, and switching off sends the stored 30, which the camera turns down.
        const bool wasOn = page->openItem()->switchIsOn;
        const auto wasTicked = ticks(*page);
        const PlistValue before = kept("cmd:mdetect");
        script("mdetect_set_param", c.script);
        // Comes after the script, which survives it, and before the forced drop, so the drop meets
        // the change and not the opening check.
        cloud().reset();
        if (c.drop) cloud().force({.path = "/relay", .drop = true});
        if (c.row) {
            tapStrength(*page, 0);
            EXPECT_EQ(ticks(*page), std::vector<std::string>{"0"}) << "moved before the answer";
        } else {
            tapSwitch(*page);
        }
        answered();
        settle();
        // With the connection dropped, the number of commands the camera recorded is left open;
        // the page's state is still checked below.
        if (!c.drop) {
            EXPECT_EQ(sets().size(), 1u);
        }
        EXPECT_EQ(hudText(), lightText("devset_dev_Fail"));
        EXPECT_EQ(page->openItem()->switchIsOn, wasOn);
        EXPECT_EQ(ticks(*page), wasTicked);
        EXPECT_TRUE(handed.empty());
        EXPECT_EQ(page->resultMuDic(), stored[0]);
        // A silent camera carries the change out without a word; the others keep nothing.
        if (std::string(c.name) != "silent") {
            EXPECT_EQ(kept("cmd:mdetect"), before) << "the camera kept nothing";
        }
        // The script would otherwise still be in force when the next case opens its page.
        script("mdetect_set_param", {});
        STProgressHUD::dismiss();
        settle(3);
    }
}

// The type picks both the dictionary and the command, so outside 0 to 3 the page has neither: it
// shows the light as off and a switch tap comes to nothing. The mode check on opening does not
// depend on the type and still runs.
TEST_F(LightAlarmPageTest, ATypeOutsideTheModesShowsNoSpinnerAndSendsNothing) {
    for (int64_t type : {4LL, -1LL, 9LL}) {
        SCOPED_TRACE(type);
        cloud().reset();
        openLight(type, {});
        EXPECT_FALSE(page->openItem()->switchIsOn);
        EXPECT_EQ(strengthRows(), 0);
        cloud().reset();
        tapSwitch(*page);
        // Background work and the main loop are both run dry, so a spinner or command that was
        // merely late would have appeared by now.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        EXPECT_FALSE(SVProgressHUD::isVisible());
        // The counter is armed all the same, and leaving stops it.
        EXPECT_TRUE(NBVTimeOutTools::sharedInstance()->timer());
        answered();
        EXPECT_TRUE(commands().empty());
        EXPECT_FALSE(page->openItem()->switchIsOn);
        EXPECT_TRUE(handed.empty());
        // Popping the page is what stops the counter here, since no reply will come to do it.
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
        EXPECT_FALSE(NBVTimeOutTools::sharedInstance()->timer());
    }
}

// ---- The shared counter ----

TEST_F(LightAlarmPageTest, TheReplyStopsTheSharedCounterSoItCannotTakeALaterSpinner) {
    // Both kinds of reply have to stop the counter; one that stopped it just on success would
    // leave it running after a refusal.
    for (const char* how : {"accepted", "refused"}) {
        SCOPED_TRACE(how);
        openLight(0, modeDictionary("motion", whiteLight(true, 50)));
        script("mdetect_set_param", std::string(how) == "refused" ? NSDictionary{{"errorcode", 32602}} : NSDictionary{});
        tapStrength(*page, 2);
        EXPECT_TRUE(NBVTimeOutTools::sharedInstance()->timer());
        answered();
        EXPECT_FALSE(NBVTimeOutTools::sharedInstance()->timer()) << "stopped by the reply";
        // Another page's spinner, shown after the reply, stays for its own request.
        STProgressHUD::dismiss();
        STProgressHUD::show();
        // The counter runs for twenty counts, so 25 seconds would be ample for one left running to
        // take this spinner down.
        for (int second = 0; second < 25; ++second) loop->advance(1);
        EXPECT_TRUE(spinnerShows());
        STProgressHUD::dismiss();
        script("mdetect_set_param", {});
    }
}

// The counter is one shared object, so a page that has left may no longer own it when its reply
// arrives. The test keeps a reply back, lets another user arm the counter and then delivers the
// reply.
TEST_F(LightAlarmPageTest, TheCounterThatAnotherPageTookIsNotStoppedByALateReply) {
    openLight(0, modeDictionary("motion", whiteLight(true, 50)));
    cloud().hold("/relay");
    tapStrength(*page, 2);
    // The page may leave only once the camera has the command; otherwise there would be no request
    // in flight and no late reply to test.
    ASSERT_TRUE(waitFor([&] {
        loop->runUntilIdle();
        return !sets().empty();
    }, 20));
    // Leaving stops the page's counter; the next page arms the shared one for itself.
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_FALSE(NBVTimeOutTools::sharedInstance()->timer());
    int fired = 0;
    // Stands in for the next page: it arms the shared counter with its own callback, which counts
    // how often it fires.
    NBVTimeOutTools::sharedInstance()->fireWithInfo(PlistValue(std::string()), 20, [&](const PlistValue&) { ++fired; });
    cloud().release("/relay");
    answered();
    // The late success still reaches the opener, and the other page's counter runs on.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]["WhiteLight"], PlistValue::dictionary({{"bEnable", true}, {"Strength", 100}}));
    EXPECT_TRUE(NBVTimeOutTools::sharedInstance()->timer());
    // Twenty seconds are enough to run the counter out. Exactly one call shows that it was not
    // stopped by the late reply and that it does not repeat.
    for (int second = 0; second < 20; ++second) loop->advance(1);
    loop->runUntilIdle();
    EXPECT_EQ(fired, 1);
}

TEST_F(LightAlarmPageTest, AnUnansweredChangeLosesItsSpinnerAfterTwentyCountsAndALateReplyStillCounts) {
    openLight(0, modeDictionary("motion", whiteLight(true, 50)));
    cloud().hold("/relay");
    // Row 1 is the strength already stored, 50, so this also shows that tapping the ticked row
    // still sends a command.
    tapStrength(*page, 1);
    ASSERT_TRUE(waitFor([&] {
        loop->runUntilIdle();
        return !sets().empty();
    }, 20));
    // The first count is the change itself.
    for (int second = 0; second < 18; ++second) loop->advance(1);
    loop->runUntilIdle();
    EXPECT_TRUE(spinnerShows());
    loop->advance(1);
    loop->runUntilIdle();
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_TRUE(handed.empty());
    // Running out of time removes the spinner but does not give up the request: the reply released
    // now is accepted, stored and handed to the opener.
    cloud().release("/relay");
    answered();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]["WhiteLight"], PlistValue::dictionary({{"bEnable", true}, {"Strength", 50}}));
    EXPECT_EQ(ticks(*page), std::vector<std::string>{"50"});
}

// ---- The views ----

TEST_F(LightAlarmPageTest, TheStrengthRowsAndHeaderHaveTheirLook) {
    openLight(0, modeDictionary("motion", whiteLight(true, 100)));
    window->layoutIfNeeded();
    const char* const titles[] = {"Light_effect_alarm_low", "Light_effect_alarm_middle", "Light_effect_alarm_Height"};
    for (NSInteger row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<NBVSetLightAlermCell>(table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 1)));
        ASSERT_TRUE(cell);
        // The frames read below are valid only after the cell has laid out its subviews.
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->reuseIdentifier(), "NBVSetLightAlermCell");
        EXPECT_EQ(cell->accessibilityIdentifier(), std::string("lightAlarmStrength") + kStrengths[row]);
        EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
        EXPECT_EQ(cell->titleLabel()->text(), lightText(titles[row]));
        EXPECT_DOUBLE_EQ(cell->titleLabel()->font()->pointSize(), 15);
        EXPECT_TRUE(sameColour(cell->titleLabel()->textColor(), "#393943"));
        EXPECT_DOUBLE_EQ(cell->titleLabel()->frame().origin.x, 15);
        const CGFloat height = cell->contentView()->bounds().size.height;
        EXPECT_NEAR(CGRectGetMidY(cell->titleLabel()->frame()), height / 2, 0.5);
        EXPECT_EQ(cell->subTitleLabel()->isHidden(), row != 2);
        EXPECT_EQ(cell->selectImageView()->isHidden(), row != 2) << "the tick on high only";
        EXPECT_DOUBLE_EQ(cell->selectImageView()->frame().size.width, 25);
        EXPECT_DOUBLE_EQ(cell->selectImageView()->frame().size.height, 25);
        // The tick ends 15 points from the right edge: in a content view 375 wide it would span
        // 335 to 360.
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->selectImageView()->frame()), cell->contentView()->bounds().size.width - 15);
        EXPECT_DOUBLE_EQ(cell->line()->frame().size.height, 0.7);
        EXPECT_DOUBLE_EQ(CGRectGetMaxY(cell->line()->frame()), height);
        EXPECT_DOUBLE_EQ(cell->line()->frame().origin.x, row == 2 ? 0 : 15) << "the last row's line starts at 0";
        EXPECT_TRUE(sameColour(cell->line()->backgroundColor(), "#E3E3E7"));
        if (row == 2) {
            EXPECT_EQ(cell->subTitleLabel()->text(), lightText("Light_effect_alarm_Height_des"));
            EXPECT_DOUBLE_EQ(cell->subTitleLabel()->font()->pointSize(), 12);
            EXPECT_TRUE(sameColour(cell->subTitleLabel()->textColor(), "#A4A4B1"));
            // The description stands 8 points after the title and shares its lower edge, so its
            // position follows the title's width in the current language.
            EXPECT_DOUBLE_EQ(cell->subTitleLabel()->frame().origin.x, CGRectGetMaxX(cell->titleLabel()->frame()) + 8);
            EXPECT_DOUBLE_EQ(CGRectGetMaxY(cell->subTitleLabel()->frame()), CGRectGetMaxY(cell->titleLabel()->frame()));
        }
    }
    for (NSInteger section : {0, 1}) {
        SCOPED_TRACE(section);
        auto header = std::dynamic_pointer_cast<NBVLightAlermHeaderView>(page->viewForHeaderInSection(table(), section));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->reuseIdentifier(), "NBVLightAlermHeaderView");
        // The header was asked for directly and not placed by the table, so it gets a size by
        // hand. At 45 high the title's middle is 22.5 and the 0.7 line starts at 44.3.
        header->setFrame(CGRectMake(0, 0, 375, 45));
        header->layoutIfNeeded();
        // Both sections use the same view with the same text; in section 0 the title is merely
        // hidden, so its text can be checked there too.
        EXPECT_EQ(header->titleLabel()->isHidden(), section == 0);
        EXPECT_EQ(header->titleLabel()->text(), lightText("Light_effect_alarm_strength"));
        EXPECT_DOUBLE_EQ(header->titleLabel()->font()->pointSize(), 13);
        EXPECT_TRUE(sameColour(header->titleLabel()->textColor(), "#707082"));
        EXPECT_DOUBLE_EQ(header->titleLabel()->frame().origin.x, 15);
        EXPECT_NEAR(CGRectGetMidY(header->titleLabel()->frame()), 22.5, 0.5);
        ASSERT_TRUE(header->backgroundView());
        EXPECT_TRUE(sameColour(header->backgroundView()->backgroundColor(), "#F2F3F5"));
        SettingsTest::expectFrame(header->line(), CGRectMake(0, 45 - 0.7, 375, 0.7), "header line");
        EXPECT_TRUE(sameColour(header->line()->backgroundColor(), "#E3E3E7"));
    }
    // The switch row is the list cell with a switch.
    auto cell = std::dynamic_pointer_cast<GYListCell>(table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->item(), page->openItem());
    EXPECT_EQ(cell->item()->accessoryType, GYListBaseItem::AccessorySwitch);
    EXPECT_EQ(cell->titleLabel()->text(), lightText("devset_dev_alarm_light"));
    EXPECT_EQ(cell->mSwitch()->accessibilityIdentifier(), "lightAlarmSwitch");
    // A finger at the switch's centre and at a strength row's reaches them.
    const CGRect knob = cell->mSwitch()->bounds();
    // The hit test starts at the window, as a real touch does, so a view lying over the switch
    // would make it fail.
    const CGPoint at = cell->mSwitch()->convertPointToView({CGRectGetMidX(knob), CGRectGetMidY(knob)}, window);
    EXPECT_EQ(window->hitTest(at, nullptr), cell->mSwitch());
    auto high = table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 1));
    ASSERT_TRUE(high);
    const CGPoint row = high->convertPointToView({40, 25}, window);
    auto reached = window->hitTest(row, nullptr);
    ASSERT_TRUE(reached);
    // A label inside the cell may be the deepest view under the finger; that still counts as
    // reaching the row.
    EXPECT_TRUE(reached == high || reached->isDescendantOfView(high));
    // A tap on the switch row itself changes nothing.
    page->didSelectRowAtIndexPath(table(), NSIndexPath::indexPathForRow(0, 0));
    // There are just three strength rows and two sections, so row 5 and section 7 lie outside the
    // table. Such paths have to be ignored, not used as an index into the strengths.
    page->didSelectRowAtIndexPath(table(), NSIndexPath::indexPathForRow(5, 1));
    page->didSelectRowAtIndexPath(table(), NSIndexPath::indexPathForRow(0, 7));
    answered();
    EXPECT_TRUE(sets().empty());
}

// A header 0.01 high can still show its title, since a view does not clip its subviews unless told
// to. The page's numbers would look right in that case, so this test looks at the drawn pixels.
TEST_F(LightAlarmPageTest, WithTheLightOffTheCollapsedHeaderDrawsNothingOverTheSwitchRow) {
    openLight(0, modeDictionary("motion", whiteLight(false, 50)));
    window->layoutIfNeeded();
    auto cell = table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(cell);
    const CGRect row = cell->convertRectToView(cell->bounds(), window);
    auto bitmap = window->snapshotBitmap();
    // The strength title's grey about the row's lower edge, where the collapsed header sits.
    int titlePixels = 0;
    // Scans in half-point steps from 6 above to 12 below the row's lower edge. The pixel is opaque
    // 112, 112, 130, which is the title's #707082, and the tolerance of 40 also catches the
    // softened edges of letters.
    for (CGFloat y = CGRectGetMaxY(row) - 6; y < CGRectGetMaxY(row) + 12; y += 0.5)
        for (CGFloat x = 15; x < 200; x += 0.5)
            if (NimbravaTest::pixelAtPoint(bitmap, x, y).near(NimbravaTest::Pixel{255, 112, 112, 130}, 40)) ++titlePixels;
    EXPECT_EQ(titlePixels, 0);
}

// ---- The road ----

TEST_F(LightAlarmPageTest, TheAlarmPagesLightRowOpensThePageWhoseChangeReachesTheAlarmPage) {
    // Stored before the alarm page opens, so the page reads this light, off at 50, from the camera
    // along with the rest of the motion settings.
    cloud().setDeviceSetting(camera, 0, "cmd:mdetect",
                             PlistValue::dictionary({{"bEnable", true}, {"sensitivity", 50}, {"bOutClient", false},
                                                     {"WhiteLight", whiteLight(false, 50)}}));
    auto alarm = NSNew<SASecondAlarmSetVC>();
    alarm->setChannelModel(channel);
    show(NSNew<SABaseViewController>());
    navigation->pushViewController(alarm, false);
    window->layoutIfNeeded();
    // The in-flight flag alone could also be clear before loading has begun, so the wait asks for
    // two rebuilds as well.
    answeredAfter([&] { return !alarm->isGroupInFlight() && alarm->rebuildCount() >= 2; });
    settle();
    ASSERT_EQ(alarm->currentAlarmMode(), SASecondAlarmModeMotion);
    // The row is found by its content type, so the test does not depend on where the alarm page
    // places it.
    std::optional<NSIndexPath> light;
    for (size_t s = 0; s < alarm->sourceArray().size(); ++s)
        for (size_t r = 0; r < alarm->sourceArray()[s].size(); ++r)
            if (alarm->sourceArray()[s][r]->contentType == SASecondAlarmRowLight)
                light = NSIndexPath::indexPathForRow(NSInteger(r), NSInteger(s));
    ASSERT_TRUE(light);
    alarm->didSelectRowAtIndexPath(*alarm->tableView(), *light);
    settle();
    // Kept in the fixture's own member, so the helpers and TearDown work on the page the alarm
    // page created just as on one from openLight.
    page = std::dynamic_pointer_cast<GYLightAlarmVC>(navigation->topViewController());
    ASSERT_TRUE(page);
    answered();
    settle();
    EXPECT_EQ(page->type(), 0);
    EXPECT_FALSE(page->openItem()->switchIsOn);
    cloud().reset();
    tapSwitch(*page);
    answered();
    settle();
    EXPECT_EQ(kept("cmd:mdetect")["WhiteLight"], PlistValue::dictionary({{"bEnable", true}, {"Strength", 50}}));
    // The change has to come back through the handler the alarm page installed: its own data now
    // holds the light on at 50, without another read by this test.
    EXPECT_EQ(alarm->alarmData().resultMuDic["WhiteLight"], PlistValue::dictionary({{"bEnable", true}, {"Strength", 50}}));
    navigation->popViewControllerAnimated(false);
    settle();
    // The page has been popped, so releasing it here makes TearDown skip its disappearing step.
    page.reset();
}

}  // namespace LightAlarmPageTesting
