// The push switches page against the local service, on the run loop's clock: the service's switches read into
// the stored flags and the form built from them, the form's look, each switch's change with the four values
// it sends and what an accepted change stores and tells, the confirmation before switching off, the offline
// guard, refused, unreadable and lost changes that leave every flag (the master's too) as it was, and pictures.

#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationItem.h"
#include "messagecenter/SAMessagePushStateModel.h"
#include "network/requests/SAMessageRequest.h"
#include "app/messagecenter/switches/PushSwitchesTestSupport.h"

using namespace PushSwitchesTest;
using SettingsTest::sameColour;

namespace {

class PushSwitchesTest : public PushSwitchesPageTest {};

// Each get reply as the flags store it and the form shows it: a switch is open only for the number 1; the
// master is closed only when alarm, personal and system all are.
TEST_F(PushSwitchesTest, TheServicesSwitchesBecomeTheFlagsAndTheForm) {
    const struct Case {
        const char* name;
        std::string reply;
        std::string flags;  // master, alarm, personal, system, online
        std::string form;
    } cases[] = {
        {"all on", switchesReply("1", "1", "1", "1"), "11111", "3:1 0:1 4:1 1:1 2:1"},
        {"alarm alone", switchesReply("1", "0", "0", "0"), "11000", "3:1 0:1 4:0 1:0 2:0"},
        {"only online notices", switchesReply("0", "0", "0", "1"), "00001", "3:0"},
        {"personal alone: no online row under closed alarms", switchesReply("0", "1", "0", "1"), "10101", "3:1 0:0 1:1 2:0"},
        {"system alone", switchesReply("0", "0", "1", "0"), "10010", "3:1 0:0 1:0 2:1"},
        {"only 1 is on", switchesReply("2", "-1", "\"on\"", "null"), "00000", "3:0"},
        {"a missing switch is off", R"({"code":1000,"msg":"ok","data":{"alarmSwitch":1,"noticeSwitch":1}})", "11010",
         "3:1 0:1 4:0 1:0 2:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeFlags("11111");
        cloud().reset();
        answer(kGetPath, c.reply);
        openAsIs();
        EXPECT_EQ(storedFlags(), c.flags);
        EXPECT_EQ(shown(), c.form);
        EXPECT_FALSE(spinnerShows());
        EXPECT_EQ(hudText(), "") << "an accepted reply says nothing";
        const auto bodies = sent(kGetPath);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0].count(), 0u) << "an empty body";
    }
}

// The form shows the stored flags at once; the spinner stands while the service is asked.
TEST_F(PushSwitchesTest, TheLastKnownStateShowsWhileTheServiceIsAsked) {
    cloud().setPushSwitches(switchesOf("1000"), account);
    storeFlags("10110");
    cloud().hold(kGetPath);
    page = show(NSNew<SAMessageSettingViewController>());
    ASSERT_TRUE(waitFor([] { return sent(kGetPath).size() == 1; }));
    settle();
    EXPECT_EQ(shown(), "3:1 0:0 1:1 2:1");
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(cloud().release(kGetPath), 1);
    answered();
    EXPECT_FALSE(spinnerShows());
    EXPECT_EQ(storedFlags(), "11000");
    EXPECT_EQ(shown(), "3:1 0:1 4:0 1:0 2:0");
}

TEST_F(PushSwitchesTest, ARefusedUnreadableOrLostReadingKeepsTheStoredFlags) {
    const struct Case {
        const char* name;
        ForcedReply reply;
        std::string hud;
    } cases[] = {
        {"refused", withBody(kGetPath, R"({"code":1001,"msg":"Nope","data":null})"), ""},
        {"1000 without switches", withBody(kGetPath, R"({"code":1000,"msg":"ok","data":null})"),
         localized("network_error_again")},
        {"1000 with a list", withBody(kGetPath, R"({"code":1000,"msg":"ok","data":[1,1,1,1]})"),
         localized("network_error_again")},
        // The client fails what is no JSON or no envelope, as what never came; the page's own dismissal follows
        // the client's words, so a lost reading ends quietly.
        {"not an object", withBody(kGetPath, R"([1000])"), "-"},
        {"not JSON", withBody(kGetPath, R"({"code":1000,"data":{)"), "-"},
        {"dropped", dropped(kGetPath), "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        clearHud();
        storeFlags("10101");
        cloud().force(c.reply);
        openAsIs();
        EXPECT_EQ(storedFlags(), "10101");
        EXPECT_EQ(shown(), "3:1 0:0 1:1 2:0");
        EXPECT_FALSE(spinnerShows());
        // A refusal shows the reply's own words, as the client reads them.
        if (c.hud.empty()) EXPECT_FALSE(hudText().empty());
        else EXPECT_EQ(hudText(), c.hud == "-" ? "" : c.hud);
    }
}

TEST_F(PushSwitchesTest, TheFormsRowsHeadersAndTable) {
    open("1111");
    EXPECT_EQ(page->navigationItem()->title(), localized("msg_set_title"));
    auto table = page->tableView();
    EXPECT_EQ(table->superview(), page->view());
    EXPECT_DOUBLE_EQ(table->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(table->frame().size.width, page->view()->bounds().size.width);
    EXPECT_DOUBLE_EQ(table->frame().size.height, page->view()->bounds().size.height - lvTabbarSafeBottomMargin());
    EXPECT_TRUE(sameColour(table->backgroundColor(), "#F7F7F8"));
    EXPECT_DOUBLE_EQ(table->contentInset().top, lvAdaptedWidth(10));
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);

    const struct Row {
        NSInteger section, row, tag;
        const char* title;
        bool line;
    } rows[] = {{0, 0, 3, "msg_set_item1", false},
                {1, 0, 0, "msg_set_item2", true},
                {1, 1, 4, "msg_set_online_offline_switch", false},
                {2, 0, 1, "msg_set_item3", false},
                {3, 0, 2, "msg_set_item4", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        const auto path = NSIndexPath::indexPathForRow(r.row, r.section);
        auto cell = std::dynamic_pointer_cast<LVFormTableViewCell>(table->cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell);
        const auto& item = cell->item();
        EXPECT_EQ(item->funcName, localized(r.title));
        EXPECT_EQ(item->tag, r.tag);
        EXPECT_EQ(item->showLine, r.line);
        EXPECT_EQ(item->accessoryType, LVFormItemModel::AccessorySwitch);
        EXPECT_TRUE(item->userInterface);
        EXPECT_TRUE(cell->isUserInteractionEnabled());
        EXPECT_EQ(item->cellHeight, 0);
        EXPECT_FALSE(item->executeCode);
        EXPECT_EQ(item->funcNamefont->pointSize(), 16);
        EXPECT_EQ(cell->aswitch()->accessibilityIdentifier(), "messagePushSwitch" + std::to_string(r.tag));
        EXPECT_EQ(cell->UITableViewCell::reuseIdentifier(), "LVFormTableViewCell");
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*table, path), lvAdaptedWidth(48));
    }
    EXPECT_EQ(page->heightForHeaderInSection(*table, 0), 0);
    EXPECT_TRUE(sameColour(page->viewForHeaderInSection(*table, 0)->backgroundColor(), "#F6F7FA"));
    const char* headers[] = {"msg_set_alarm_switch", "msg_set_individual_switch", "msg_set_sys_switch"};
    for (NSInteger section = 1; section <= 3; ++section) {
        SCOPED_TRACE(headers[section - 1]);
        EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*table, section), lvAdaptedWidth(32));
        auto label = std::dynamic_pointer_cast<UILabel>(page->viewForHeaderInSection(*table, section));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "    " + localized(headers[section - 1]));
        EXPECT_EQ(label->font()->pointSize(), 12);
        EXPECT_TRUE(sameColour(label->textColor(), "#999999"));
        SettingsTest::expectFrame(label, CGRectMake(lvAdaptedWidth(15), 0, lvScreenWidth() - lvAdaptedWidth(30), lvAdaptedWidth(32)),
                                  "header");
    }
    // A tapped row is only deselected: no row carries code of its own.
    const auto master = NSIndexPath::indexPathForRow(0, 0);
    table->selectRowAtIndexPath(master, false, UITableViewScrollPositionNone);
    page->didSelectRowAtIndexPath(*table, master);
    settle();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_TRUE(sent(kModifyPath).empty());
    NimbravaTest::expectTextsWhole(window, "the switches");
}

// The alarm row carries the online/offline row only while it is on, with its line only then.
TEST_F(PushSwitchesTest, TheOnlineRowFollowsTheAlarmRowsPosition) {
    open("1111");
    auto table = page->tableView();
    auto alarm = page->formModel()->itemWithTag(0);
    ASSERT_TRUE(alarm);
    for (bool on : {false, true, false}) {
        SCOPED_TRACE(on ? "alarm on" : "alarm off");
        alarm->gender = on;
        table->reloadData();
        EXPECT_EQ(page->numberOfRowsInSection(*table, 1), on ? 2 : 1);
        EXPECT_EQ(alarm->showLine, on);
    }
}

// Every change sends all four switches: the one changed, the rest as the flags hold them, the online notices
// off with closed alarms. An accepted one stores what changed and says so; alarm, master and online changes
// tell the home page (0 after closing, 1 after opening).
TEST_F(PushSwitchesTest, EachChangeSendsTheFourSwitchesAndStoresWhatItChanged) {
    const struct Case {
        const char* name;
        std::string before;  // the service's alarm, user, notice, offline
        NSInteger tag;
        std::string body;
        std::string flags;  // master, alarm, personal, system, online
        std::string form;
        std::vector<int> told;
    } cases[] = {
        {"personal off", "1111", 1, "1011", "11011", "3:1 0:1 4:1 1:0 2:1", {}},
        {"personal on", "1011", 1, "1111", "11111", "3:1 0:1 4:1 1:1 2:1", {}},
        {"system off", "1111", 2, "1101", "11101", "3:1 0:1 4:1 1:1 2:0", {}},
        {"system on", "0101", 2, "0111", "10111", "3:1 0:0 1:1 2:1", {}},
        {"alarm off takes the online notices along", "1111", 0, "0110", "10111", "3:1 0:0 1:1 2:1", {0}},
        {"alarm on with the online notices kept off", "0110", 0, "1110", "11110", "3:1 0:1 4:0 1:1 2:1", {1}},
        {"online off", "1111", 4, "1110", "11110", "3:1 0:1 4:0 1:1 2:1", {0}},
        {"online on", "1010", 4, "1011", "11011", "3:1 0:1 4:1 1:0 2:1", {1}},
        {"master off", "1101", 3, "0000", "00000", "3:0", {0}},
        {"master on", "0001", 3, "1111", "11111", "3:1 0:1 4:1 1:1 2:1", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHud();
        open(c.before);
        states.clear();
        flip(c.tag);
        const auto bodies = sent(kModifyPath);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodyText(bodies[0]), c.body);
        EXPECT_EQ(service(), c.body) << "the service took them";
        EXPECT_EQ(storedFlags(), c.flags);
        EXPECT_EQ(shown(), c.form);
        EXPECT_EQ(states, c.told);
        EXPECT_EQ(hudText(), localized("msg_tips_success"));
    }
}

// Closing alarms sends the online notices off but keeps their own choice, which reopening sends back.
TEST_F(PushSwitchesTest, ReopeningAlarmsSendsTheOnlineNoticesBackAsTheyWere) {
    open("1111");
    flip(0);
    EXPECT_EQ(service(), "0110");
    EXPECT_EQ(storedFlags(), "10111") << "the online flag stays open";
    EXPECT_EQ(shown(), "3:1 0:0 1:1 2:1") << "no online row under closed alarms";
    clearHud();
    flip(0);
    const auto bodies = sent(kModifyPath);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodyText(bodies[1]), "1111");
    EXPECT_EQ(service(), "1111");
    EXPECT_EQ(shown(), "3:1 0:1 4:1 1:1 2:1") << "the online row is back once the service took it";
    EXPECT_EQ(states, (std::vector<int>{0, 1}));
}

// Switching off asks with the row's title; cancelling leaves the switch on, the flags and the service alone.
TEST_F(PushSwitchesTest, SwitchingOffAsksFirstAndCancellingChangesNothing) {
    const struct Case {
        NSInteger tag;
        const char* title;
    } cases[] = {{3, "msg_set_item1"}, {0, "msg_set_item2"}, {4, "msg_set_online_offline_switch"},
                 {1, "msg_set_item3"}, {2, "msg_set_item4"}};
    open("1111");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        tapSwitch(c.tag);
        ASSERT_TRUE(shownAlert());
        const auto texts = alertTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], NSString::stringWithFormat(localized("msg_close_push_tips"), localized(c.title)));
        EXPECT_TRUE(alertShows(localized("msg_filter_cancel_btn")));
        EXPECT_TRUE(alertShows(localized("msg_filter_submit_btn")));
        EXPECT_EQ(alertButton(0)->titleForState(UIControlStateNormal), localized("msg_filter_cancel_btn"));
        EXPECT_EQ(alertButton(1)->titleForState(UIControlStateNormal), localized("msg_filter_submit_btn"));
        EXPECT_TRUE(sent(kModifyPath).empty()) << "nothing before the answer";
        pressAlert(0);
        EXPECT_FALSE(shownAlert());
        EXPECT_EQ(shown(), "3:1 0:1 4:1 1:1 2:1");
    }
    EXPECT_TRUE(sent(kModifyPath).empty());
    EXPECT_EQ(storedFlags(), "11111");
    EXPECT_EQ(service(), "1111");
    EXPECT_TRUE(states.empty());
}

// Without a network (either sign of it) nothing is asked or sent: the switch snaps back with "network_error".
TEST_F(PushSwitchesTest, OfflineTheSwitchSnapsBackAndNothingIsSent) {
    const struct Case {
        const char* name;
        NSInteger clientStatus;
        AFNetworkReachabilityStatus monitor;
    } cases[] = {{"the account client has no network", 0, AFNetworkReachabilityStatusReachableViaWiFi},
                 {"the monitor sees none", 2, AFNetworkReachabilityStatusNotReachable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("1101");
        for (NSInteger tag : {1, 2, 3}) {
            SCOPED_TRACE(tag);
            clearHud();
            SARequestManager::sharedManager()->setStatus(c.clientStatus);
            AFNetworkReachabilityManager::setStatusForTesting(c.monitor);
            tapSwitch(tag);
            EXPECT_FALSE(shownAlert()) << "no confirmation offline";
            EXPECT_EQ(hudText(), localized("network_error"));
            EXPECT_EQ(shown(), "3:1 0:1 4:1 1:1 2:0");
            SARequestManager::sharedManager()->setStatus(2);
            AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
        }
        EXPECT_TRUE(sent(kModifyPath).empty());
        EXPECT_EQ(storedFlags(), "11101");
    }
    // A status not yet determined passes the page, and the client stops the request: the form goes back to
    // the flags.
    clearHud();
    SARequestManager::sharedManager()->setStatus(-1);
    flip(2);
    EXPECT_TRUE(sent(kModifyPath).empty());
    EXPECT_EQ(hudText(), localized("network_error"));
    EXPECT_EQ(shown(), "3:1 0:1 4:1 1:1 2:0");
    EXPECT_EQ(service(), "1101");
}

// A change the service does not accept stores nothing, the master flag included, and the form shows the
// flags again: 1003 with "msg_tips_fail", another code with its message.
TEST_F(PushSwitchesTest, ARefusedChangeLeavesEveryFlagAndSnapsBack) {
    const struct Case {
        const char* name;
        std::string reply;
        std::string hud;
    } cases[] = {
        {"1003", R"({"code":1003,"msg":"refused","data":null})", localized("msg_tips_fail")},
        {"another code", R"({"code":1001,"msg":"Nope","data":null})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [tag, before] : std::vector<std::pair<NSInteger, std::string>>{{3, "1111"}, {3, "0000"}, {0, "1111"}, {1, "1011"}}) {
            SCOPED_TRACE(std::to_string(tag) + " from " + before);
            clearHud();
            open(before);
            const std::string flags = storedFlags(), form = shown();
            states.clear();
            answer(kModifyPath, c.reply);
            flip(tag);
            ASSERT_EQ(sent(kModifyPath).size(), 1u);
            EXPECT_EQ(storedFlags(), flags);
            EXPECT_EQ(shown(), form);
            EXPECT_EQ(service(), before);
            EXPECT_TRUE(states.empty());
            EXPECT_FALSE(spinnerShows());
            if (c.hud.empty()) EXPECT_FALSE(hudText().empty());
            else EXPECT_EQ(hudText(), c.hud);
        }
    }
}

// A change lost on the way stores nothing either, and the form goes back to the flags at once. The page's
// dismissal follows the client's retry text, as on the other switch pages.
TEST_F(PushSwitchesTest, ALostChangeRebuildsTheFormFromTheFlags) {
    const struct Fault {
        const char* name;
        ForcedReply reply;
    } faults[] = {{"dropped", dropped(kModifyPath)}, {"not JSON", withBody(kModifyPath, R"({"code":1000,)")},
                    {"not an envelope", withBody(kModifyPath, R"([1000])")}};
    for (const auto& fault : faults)
    for (const auto& [tag, before] : std::vector<std::pair<NSInteger, std::string>>{{3, "1111"}, {3, "0001"}, {4, "1110"}, {2, "1111"}}) {
        SCOPED_TRACE(std::string(fault.name) + ": " + std::to_string(tag) + " from " + before);
        clearHud();
        open(before);
        const std::string flags = storedFlags(), form = shown();
        cloud().force(fault.reply);
        flip(tag);
        EXPECT_FALSE(sent(kModifyPath).empty());
        EXPECT_EQ(storedFlags(), flags);
        EXPECT_EQ(shown(), form);
        EXPECT_FALSE(spinnerShows());
        EXPECT_EQ(hudText(), "");
        EXPECT_TRUE(states.empty());
        cloud().reset();
    }
}

// While a change is out the spinner stands and the switch shows its new position; the flags, the master's
// too, wait for the answer.
TEST_F(PushSwitchesTest, WhileAChangeIsOutOnlyTheSwitchHasMoved) {
    const struct Case {
        const char* name;
        std::string before;
        NSInteger tag;
        std::string meanwhile, after;
    } cases[] = {{"master off", "1111", 3, "3:0 0:1 4:1 1:1 2:1", "3:0"},
                 {"master on", "0000", 3, "3:1", "3:1 0:1 4:1 1:1 2:1"},
                 {"alarm on", "0111", 0, "3:1 0:1 4:1 1:1 2:1", "3:1 0:1 4:1 1:1 2:1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHud();
        open(c.before);
        const std::string flags = storedFlags();
        cloud().hold(kModifyPath);
        const bool wasOn = switchOf(c.tag)->isOn();
        tapSwitch(c.tag);
        if (wasOn) pressAlert(1);
        ASSERT_TRUE(waitFor([] { return sent(kModifyPath).size() == 1; }));
        settle();
        EXPECT_TRUE(spinnerShows());
        EXPECT_EQ(shown(), c.meanwhile);
        EXPECT_EQ(storedFlags(), flags);
        EXPECT_EQ(cloud().release(kModifyPath), 1);
        answered();
        EXPECT_EQ(shown(), c.after);
        cloud().reset();
    }
}

// The same position again (a reload racing a tap) sends nothing.
TEST_F(PushSwitchesTest, TheSamePositionAgainDoesNothing) {
    open("1111");
    auto master = page->formModel()->itemWithTag(3);
    ASSERT_TRUE(master);
    page->switchValueChanged(true, master, NSIndexPath::indexPathForRow(0, 0));
    settle();
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(sent(kModifyPath).empty());
    EXPECT_EQ(hudText(), "");
}

// The page closed while its change is out: the accepted change is still stored and told.
TEST_F(PushSwitchesTest, AnAnswerAfterThePageIsGoneIsStillStored) {
    open("1111");
    cloud().hold(kModifyPath);
    tapSwitch(4);
    pressAlert(1);
    ASSERT_TRUE(waitFor([] { return sent(kModifyPath).size() == 1; }));
    navigation->setViewControllers({NSNew<SABaseViewController>()}, false);
    page.reset();
    settle();
    EXPECT_EQ(cloud().release(kModifyPath), 1);
    ASSERT_TRUE(idle());
    loop->runUntilIdle();
    EXPECT_EQ(storedFlags(), "11110");
    EXPECT_EQ(states, (std::vector<int>{0}));
}

// The model reads the reply's members by name.
TEST_F(PushSwitchesTest, TheStateModelReadsTheFourSwitchesByName) {
    cloud().setPushSwitches(switchesOf("1010"), account);
    NimbravaTest::Answers answers;
    SAMessageRequest::getMessagePushStateWithParame({}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
    ASSERT_EQ(answers.reply["code"].longLongValue(), 1000);
    for (const char* key : {"alarmSwitch", "userSwitch", "noticeSwitch", "offlineSwitch"})
        EXPECT_TRUE(answers.reply["data"][key].isInteger()) << key;
    auto model = mj_objectWithKeyValues<SAMessagePushStateModel>(answers.reply["data"]);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->alarmSwitch, 1);
    EXPECT_EQ(model->userSwitch, 0);
    EXPECT_EQ(model->noticeSwitch, 1);
    EXPECT_EQ(model->offlineSwitch, 0);
}

TEST_F(PushSwitchesTest, Pictures) {
    const struct Case {
        const char* service;
        const char* file;
    } cases[] = {{"0000", "SAMessageSettingViewController-master-off.png"},
                 {"0111", "SAMessageSettingViewController-alarm-off.png"},
                 {"1111", "SAMessageSettingViewController-all-on.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        open(c.service);
        settle(3);
        NimbravaTest::expectTextsWhole(window, c.file);
        picture(c.file);
    }
}

}  // namespace
