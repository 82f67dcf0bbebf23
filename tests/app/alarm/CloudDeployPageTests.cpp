// The cloud-protocol detection deployment page against the local cloud's camera over the relay: the form it
// opens in, each choice's commands as the device then keeps them, the spinner over a choice's commands and a
// partial failure taken back, the ability trims, every switch, the sensitivity picker, the rows' pages, an
// offline device on each command and a channel without detections. Pictures of the page in every form and of
// its choice sheet.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "SVProgressHUD/SVProgressHUD.h"
#include "alarm/regions/SADrawAreaGroupViewC.h"
#include "alarm/regions/SADrawRectangleViewC.h"
#include "alarm/schedules/SADeviceDeployTimeVC.h"
#include "alarm/settings/SADeviceDeployTypeCell.h"
#include "alarm/settings/SADeviceDeployVC.h"
#include "alarm/settings/SADeviceSetSensitivityVC.h"
#include "alarm/settings/SALightAlarmVC.h"
#include "CloudAlarmTestSupport.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/hud/STProgressHUD.h"
#include "messages/model/SAMessageTools.h"
#include "settings/SADeviceSetVC.h"
#include "settings/general/SADeviceSetDetailCell.h"
#include "settings/general/SADeviceSetTable.h"

namespace CloudDeployTesting {

using namespace SettingsTest;
using namespace CloudAlarmTest;
using Form = SADeviceDeployVC::Form;
using Keys = std::vector<std::vector<std::string>>;

// What the device arms when a test opens the page.
enum class Armed { nothing, motion, person, perimeter };

// The outer list holds the table's sections and the inner ones the content keys of their rows, in
// display order. The keys are identifiers and must match the table letter for letter, including
// "moveChcek".
const Keys kNothingKeys = {{"deployType"}, {"moveChcek", "bodyCheck", "perimeterCheck"}};
// Motion and person detection share the rows for areas, sensitivity, schedule and alarm outputs.
// Only the row of the main switch differs, so a wrong form between the two shows up in that one
// key.
const Keys kMotionKeys = {{"deployType"},
                          {"objectEnable", "autoTraceObject", "rects"},
                          {"sensitivity", "task"},
                          {"m_bAlarmSoundEnable", "m_light", "m_send_client"},
                          {"m_lightAlarm"}};
const Keys kPersonKeys = {{"deployType"},
                          {"bodyEnable", "autoTraceObject", "rects"},
                          {"sensitivity", "task"},
                          {"m_bAlarmSoundEnable", "m_light", "m_send_client"},
                          {"m_lightAlarm"}};
// The perimeter form has its own keys for region, sensitivity, schedule and outputs, because they
// belong to the perimeter settings. The tracking row is the one it shares with the other two.
const Keys kPerimeterKeys = {{"deployType"},
                             {"perimeterEnable", "autoTraceObject", "stRegion"},
                             {"nSen", "pTask"},
                             {"p_bAlarmSoundEnable", "p_light", "p_send_client"},
                             {"p_lightAlarm"}};

// A test goes from the device to the page and back: arm() writes the device's settings,
// deployRow() reads them into a settings row, open() pushes the page with that row, and a switch
// or the choice sheet sends commands. answered() must be true before results are checked, because
// the page changes once more when replies arrive. The device is then read again to see what it
// kept.
class CloudDeployPageTest : public CloudAlarmPageTest {
protected:
    // A failed test can leave a picker or a sheet on the window. Both are closed while the page
    // still exists, and the base class clears up last.
    void TearDown() override {
        if (auto shown = picker()) shown->btnClick(shown->cancelBtn());
        if (auto shown = sheet()) shown->removeFromSuperview();
        page.reset();
        SettingsPageTest::TearDown();
    }
    // The device arms the detection; the others are off.
    void arm(Armed armed) {
        // The full settings are read first and only the enabling flags are changed, so the device
        // keeps its areas, schedule and sensitivity.
        PlistValue motion = read(SADeviceSendCmdRequest::deviceGetDeployWithParame);
        PlistValue perimeter = read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame);
        NSDictionary md = motion.dictionaryValue(), rl = perimeter.dictionaryValue();
        // Person detection is motion detection with a second flag: motion gives bEnable true and
        // bEnableSMD false, person gives true and true, and perimeter gives false for both and
        // sets its own bEnable.
        md["bEnable"] = PlistValue(armed == Armed::motion || armed == Armed::person);
        md["bEnableSMD"] = PlistValue(armed == Armed::person);
        rl["bEnable"] = PlistValue(armed == Armed::perimeter);
        cloud().setDeviceSetting(cloudCamera, 0, "cmd:mdetect", PlistValue(md));
        cloud().setDeviceSetting(cloudCamera, 0, "cmd:ivp_rl", PlistValue(rl));
        // The reads above are commands too. Without this reset they would be counted among those
        // the page sends.
        cloud().reset();
    }
    // The camera's row as the settings page hands it over: its detection settings as the device gave them.
    SADeviceSetModel::Ptr deployRow(PlistValue::Array channelAbility = {"motiondetect", "peopledetect", "intelligent", "ptzautotrace"},
                                    PlistValue::Array ability = {"lightEffect", "alarmsound", "ptz"}) {
        // The two lists decide about different rows. The channel's list controls the offered
        // detections and the tracking row, while the device's list controls the alarm sound and
        // the light alarm rows.
        auto row = cameraRow();
        (*row->dict)["channelAbility"] = PlistValue(std::move(channelAbility));
        (*row->dict)["ability"] = PlistValue(std::move(ability));
        *row->mdetectDict = read(SADeviceSendCmdRequest::deviceGetDeployWithParame).dictionaryValue();
        *row->perimeterDict = read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame).dictionaryValue();
        // The page's own commands are to be counted from zero, so the two reads that filled the
        // row are forgotten.
        cloud().reset();
        return row;
    }
    // The row is kept in setRow because the page works on the same dictionaries, which lets tests
    // see its changes there. The callback is set before the push, since a failed read during
    // opening already reports to it.
    void open(const SADeviceSetModel::Ptr& row) {
        setRow = row;
        page = NSNew<SADeviceDeployVC>();
        page->setSetModel(row);
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        push(page);
        ASSERT_TRUE(answered());
    }
    void open(Armed armed) {
        arm(armed);
        open(deployRow());
    }
    // Every command answered and the loop settled.
    bool answered() {
        // Two conditions are needed: the page has no command left, and the service clients have
        // finished their work. The short settling afterwards lets the effects of the last reply
        // reach the screen.
        const bool done = waitFor([&] { return page->pending() == 0 && NimbravaTest::serviceClientsIdle(); }, 20);
        settle(0.3);
        return done;
    }
    // A section whose rows were all trimmed still appears, as an empty list.
    Keys shownKeys() const {
        Keys keys;
        for (const auto& section : page->sources()) {
            keys.emplace_back();
            for (const auto& row : section) keys.back().push_back(row->contentKey);
        }
        return keys;
    }
    // The path is looked up anew for each use, because a change of form rebuilds the sections and
    // moves the rows. A trimmed row gives no path.
    std::optional<NSIndexPath> pathOf(const std::string& key) {
        const auto& sections = page->sources();
        for (size_t s = 0; s < sections.size(); ++s)
            for (size_t r = 0; r < sections[s].size(); ++r)
                if (sections[s][r]->contentKey == key) return NSIndexPath::indexPathForRow(NSInteger(r), NSInteger(s));
        return std::nullopt;
    }
    // Null when the row is missing or its cell is of another class, as for the choice row at the
    // top, which has a cell type of its own.
    SADeviceSetDetailCell::Ptr cellOf(const std::string& key) {
        const auto path = pathOf(key);
        if (!path) return nullptr;
        return std::dynamic_pointer_cast<SADeviceSetDetailCell>(page->tableView()->cellForRowAtIndexPath(*path));
    }
    // The selection goes straight to the table's delegate method, so the row need not be scrolled
    // into view first.
    void tapRow(const std::string& key) {
        const auto path = pathOf(key);
        ASSERT_TRUE(path) << key;
        page->didSelectRowAtIndexPath(*page->tableView(), *path);
        settle(0.5);
    }
    // The sheet is added to the window and not to the page, so it is found by its tag there and
    // may still be up after the page has gone.
    std::shared_ptr<SAActionSheetView> sheet() {
        return std::dynamic_pointer_cast<SAActionSheetView>(window->viewWithTag(SAActionSheetView::sheetTag));
    }
    // The picker is presented and not pushed, so the search follows the chain of presented
    // controllers from the window's root.
    std::shared_ptr<SADeviceSetSensitivityVC> picker() {
        for (auto shown = window->rootViewController(); shown; shown = shown->presentedViewController())
            if (auto found = std::dynamic_pointer_cast<SADeviceSetSensitivityVC>(shown)) return found;
        return nullptr;
    }
    // The choice sheet opened from the choice row and the option of the key tapped.
    void chooseInSheet(const std::string& key, bool wait = true) {
        // Options are found by their position: a button's tag is the base tag plus the index in
        // choiceKeys(). With all four options "device_round_set" has index 2, and with only the
        // perimeter available it has index 0. Pass false for wait to look at the page while its
        // commands are still out.
        tapRow("deployType");
        auto shown = sheet();
        ASSERT_TRUE(shown);
        const auto keys = page->choiceKeys();
        const auto found = std::find(keys.begin(), keys.end(), key);
        ASSERT_NE(found, keys.end()) << key;
        auto button = shown->viewWithTag(SAActionSheetView::rowTagBase + NSInteger(found - keys.begin()));
        ASSERT_TRUE(button);
        input->tap(button);
        if (wait) {
            ASSERT_TRUE(answered());
        }
    }
    // Calls the cell's switch handler and waits for the reply, so the checks after it see the
    // accepted or the restored state and not the one in between.
    void flip(const std::string& key) {
        auto cell = cellOf(key);
        ASSERT_TRUE(cell) << key;
        cell->switchClick();
        ASSERT_TRUE(answered());
    }
    // The spinner and a message share one HUD and differ in the text: a visible HUD without text
    // is the spinner.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    // A message left on screen would be read as the result of the next step. The clock is moved
    // one second past the time the HUD keeps this text.
    void letTheToastGo() {
        if (SVProgressHUD::isVisible()) loop->advance(SVProgressHUD::displayDurationForString(hudText()) + 1);
    }
    // Makes the device answer the method as given, for example with an error code. The answer
    // holds until an empty value is set for the same method, so a test that loops has to clear it.
    void script(const std::string& method, const PlistValue& how) { cloud().setDeviceSetting(cloudCamera, -1, "script:" + method, how); }
    // These three ask the device over the relay, so they are commands themselves. Take the list of
    // sent commands before calling them when its length matters.
    PlistValue deviceMotion() { return read(SADeviceSendCmdRequest::deviceGetDeployWithParame); }
    PlistValue devicePerimeter() { return read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame); }
    PlistValue deviceTrace() { return read(SADeviceSendCmdRequest::deviceGetTraceStatusWithParame); }
    // A multiset ignores the order in which the commands arrive but still notices one that was
    // sent twice.
    static std::multiset<std::string> methodsSent() {
        std::multiset<std::string> methods;
        for (const auto& command : commands()) methods.insert(command["method"].stringValue());
        return methods;
    }
    // Gives a null value when no such command was sent, so comparing a member with an expected
    // value then fails instead of crashing.
    static PlistValue lastOf(const std::string& method) {
        const auto all = commands(method);
        return all.empty() ? PlistValue() : all.back()["param"];
    }
    // Empties the navigation stack so that the next case of a loop opens its page on a clean one.
    void leave() {
        navigation->setViewControllers({}, false);
        settle();
    }

    SADeviceDeployVC::Ptr page;
    SADeviceSetModel::Ptr setRow;
    // What the page passed to its opener: an empty text after an accepted detection change, and
    // "3" when the device is offline.
    std::vector<std::string> told;
};

TEST_F(CloudDeployPageTest, ItOpensInTheFormOfWhatTheDeviceArms) {
    const struct Case {
        const char* what;
        Armed armed;
        int64_t form;
        Keys keys;
        // The tracking state is asked for only when motion or person detection is armed; the other
        // two forms open without sending anything.
        size_t traceReads;
        const char* picture;
    } cases[] = {
        {"person detection", Armed::person, Form::personOn, kPersonKeys, 1, "deploy-person-on.png"},
        {"motion detection", Armed::motion, Form::motionOn, kMotionKeys, 1, "deploy-motion-on.png"},
        {"perimeter detection", Armed::perimeter, Form::perimeterOn, kPerimeterKeys, 0, "deploy-perimeter-on.png"},
        {"nothing armed", Armed::nothing, Form::nothingArmed, kNothingKeys, 0, "deploy-nothing.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The device gets recognisable tracking values, so the checks below can tell a merged
        // reply from the page's own defaults.
        cloud().setDeviceSetting(cloudCamera, 0, "cmd:ptz_trace", PlistValue::dictionary({{"autoEnable", PlistValue(true)}, {"sens", PlistValue(30LL)}}));
        open(c.armed);
        EXPECT_EQ(page->title(), localized("device_intell_deploy"));
        EXPECT_EQ(page->type(), c.form);
        EXPECT_EQ(shownKeys(), c.keys);
        EXPECT_EQ(page->tableView()->numberOfSections(), NSInteger(c.keys.size()));
        // allData() is the full table with the sections of all forms, larger than what is shown;
        // sources() is the selection for the present form.
        EXPECT_EQ(page->allData().size(), 12u);
        const auto reads = commands("ptz_trace_get_param");
        ASSERT_EQ(reads.size(), c.traceReads);
        EXPECT_EQ(commands().size(), c.traceReads) << "opening sends nothing else";
        if (c.traceReads) {
            EXPECT_EQ(reads[0]["param"], PlistValue::dictionary({{"channelid", PlistValue(0LL)}}));
            EXPECT_EQ(page->traceDict().at("autoEnable"), PlistValue(true)) << "the read is merged";
            EXPECT_EQ(page->traceDict().at("sens"), PlistValue(30LL));
            EXPECT_TRUE(cellOf("autoTraceObject")->switchBtn()->isSelected());
        }
        for (const auto& section : page->allData())
            for (const auto& row : section) {
                // These compare pointers and not contents: each row shares the dictionaries of the
                // opener's row. A copy would pass a comparison of values, but a change made on one
                // page would then be lost to the others.
                EXPECT_EQ(row->dict, setRow->dict) << row->contentKey;
                EXPECT_EQ(row->mdetectDict, setRow->mdetectDict) << row->contentKey;
                EXPECT_EQ(row->perimeterDict, setRow->perimeterDict) << row->contentKey;
                // The tracking dictionary belongs to the page, so the addresses are compared.
                EXPECT_EQ(row->traceDict.get(), &page->traceDict()) << row->contentKey;
            }
        EXPECT_EQ(setRow->traceDict.get(), &page->traceDict()) << "the opener's row holds the page's trace";
        auto type = std::dynamic_pointer_cast<SADeviceDeployTypeCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
        ASSERT_TRUE(type);
        EXPECT_EQ(type->titleLab()->text(), localized("device_deploy_way"));
        EXPECT_EQ(type->subTitleLab()->text(), localized("device_deploy_way_tip"));
        EXPECT_TRUE(told.empty());
        picture(c.picture);
        leave();
        cloud().reset();
    }
}

TEST_F(CloudDeployPageTest, EachChoiceSendsItsCommandsAndTheDeviceKeepsTheChoice) {
    const struct Case {
        const char* what;
        Armed from;
        const char* option;
        int64_t form;
        Keys keys;
        std::multiset<std::string> methods;
        bool motion, person, perimeter;
        // What the tracking command must carry. No value means that the choice sends no tracking
        // command, which is so for switching all detections off.
        std::optional<bool> tracking;
        const char* picture;
    } cases[] = {
        {"motion", Armed::perimeter, "device_deploy_move", Form::motionChosen, kMotionKeys,
         {"ivp_rl_set_param", "ptz_trace_set_param", "mdetect_set_param"}, true, false, false, true, "deploy-motion-chosen.png"},
        {"person", Armed::nothing, "device_body_check", Form::personChosen, kPersonKeys,
         {"ivp_rl_set_param", "ptz_trace_set_param", "mdetect_set_param"}, true, true, false, true, "deploy-person-chosen.png"},
        {"perimeter", Armed::person, "device_round_set", Form::perimeterChosen, kPerimeterKeys,
         {"mdetect_set_param", "ptz_trace_set_param", "ivp_rl_set_param"}, false, false, true, false, "deploy-perimeter-chosen.png"},
        {"nothing", Armed::motion, "device_notSet_deploy", Form::nothingArmed, kNothingKeys,
         {"mdetect_set_param", "ivp_rl_set_param"}, false, false, false, std::nullopt, nullptr},
    };
    // A choice always sends both detection settings, one switched on and the other off, or both
    // off. For example, perimeter to motion sends the perimeter off, tracking on and motion on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        // Grids the device used and a schedule-less perimeter: a choice of motion writes the grids off.
        open(c.from);
        // The edits go into the opener's row after the page has opened. The page shares these
        // dictionaries, so they show up in the commands of the choice.
        setRow->perimeterDict->erase("pTask");
        (*setRow->mdetectDict)["bUseGrids"] = PlistValue(true);
        // The command list starts empty here, so methodsSent() has only the commands of the choice
        // and not the tracking read of the opening.
        cloud().reset();
        chooseInSheet(c.option);
        EXPECT_EQ(page->type(), c.form);
        EXPECT_EQ(shownKeys(), c.keys);
        EXPECT_EQ(methodsSent(), c.methods);
        EXPECT_FALSE(spinnerShows());
        for (const auto& body : sent(kTransCmd)) {
            EXPECT_EQ(body["deviceSn"].stringValue(), cloudCamera);
            EXPECT_EQ(body["channelId"].stringValue(), "0");
        }
        const PlistValue md = lastOf("mdetect_set_param");
        EXPECT_EQ(md["channelid"], PlistValue(0LL));
        EXPECT_EQ(md["md"]["bEnable"], PlistValue(c.motion));
        EXPECT_EQ(md["md"]["bEnableSMD"], PlistValue(c.person));
        EXPECT_TRUE(md["md"]["rects"].isArray()) << "the motion settings go whole";
        const PlistValue rl = lastOf("ivp_rl_set_param");
        EXPECT_EQ(rl["channelid"], PlistValue(0LL));
        EXPECT_EQ(rl["bEnable"], PlistValue(c.perimeter));
        // The sensitivity was not part of the choice. Finding it in the command shows that the
        // perimeter settings go out whole too, and not just the changed flag.
        EXPECT_EQ(rl["nSen"], PlistValue(50LL));
        if (c.motion) {
            EXPECT_EQ(md["md"]["bUseGrids"], PlistValue(false));
            EXPECT_TRUE(md["md"]["task"].isDictionary());
        }
        if (c.perimeter) {
            EXPECT_EQ(rl["pTask"], PlistValue::dictionary({{"bAllTime", PlistValue(true)}})) << "a perimeter without schedule";
        }
        if (c.tracking) {
            EXPECT_EQ(lastOf("ptz_trace_set_param")["autoEnable"], PlistValue(*c.tracking));
            // A choice sets the tracking sensitivity to 100 as well, also when it turns tracking
            // off as the perimeter does.
            EXPECT_EQ(lastOf("ptz_trace_set_param")["sens"], PlistValue(100LL));
            EXPECT_EQ(lastOf("ptz_trace_set_param")["channelid"], PlistValue(0LL));
            EXPECT_EQ(deviceTrace()["autoEnable"], PlistValue(*c.tracking));
            EXPECT_EQ(deviceTrace()["sens"], PlistValue(100LL));
        }
        // The device is read again because a correct command alone does not show that the device
        // stored it.
        const PlistValue keptMotion = deviceMotion(), keptPerimeter = devicePerimeter();
        EXPECT_EQ(keptMotion["bEnable"], PlistValue(c.motion)) << "the device keeps the choice";
        EXPECT_EQ(keptMotion["bEnableSMD"], PlistValue(c.person));
        EXPECT_EQ(keptPerimeter["bEnable"], PlistValue(c.perimeter));
        // The channel number only addresses the command. In neither spelling may it end up among
        // the settings the device keeps.
        EXPECT_FALSE(keptPerimeter.dictionaryValue().count("channelid"));
        EXPECT_FALSE(keptPerimeter.dictionaryValue().count("channelId"));
        if (c.motion) {
            EXPECT_EQ(keptMotion["bUseGrids"], PlistValue(false));
        }
        if (c.perimeter) {
            EXPECT_EQ(keptPerimeter["pTask"]["bAllTime"], PlistValue(true));
        }
        // Up to three commands go out but the opener is told twice: once for motion and once for
        // the perimeter. The tracking command does not tell it.
        EXPECT_EQ(told, std::vector<std::string>(2, "")) << "each accepted detection change tells the opener";
        if (c.picture) picture(c.picture);
        leave();
    }
}

TEST_F(CloudDeployPageTest, TheSheetOffersTheChannelsDetectionsAndNoneWithoutThem) {
    const struct Case {
        const char* what;
        PlistValue::Array channelAbility;
        std::vector<std::string> keys;
    } cases[] = {
        {"all", {"motiondetect", "peopledetect", "intelligent"}, {"device_deploy_move", "device_body_check", "device_round_set", "device_notSet_deploy"}},
        {"person only", {"peopledetect", "ptzautotrace"}, {"device_body_check", "device_notSet_deploy"}},
        {"perimeter only", {"intelligent"}, {"device_round_set", "device_notSet_deploy"}},
        {"none", {"ptzautotrace", "alarmsound"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arm(Armed::nothing);
        open(deployRow(c.channelAbility));
        EXPECT_EQ(page->choiceKeys(), c.keys);
        // In the form with nothing armed, the choice row and the three detection rows all open the
        // same sheet.
        for (const char* key : {"deployType", "moveChcek", "bodyCheck", "perimeterCheck"}) {
            tapRow(key);
            auto shown = sheet();
            ASSERT_TRUE(shown) << key;
            for (size_t i = 0; i < c.keys.size(); ++i) {
                auto button = std::dynamic_pointer_cast<UIButton>(shown->viewWithTag(SAActionSheetView::rowTagBase + NSInteger(i)));
                ASSERT_TRUE(button);
                EXPECT_EQ(button->titleForState(UIControlStateNormal), localized(c.keys[i]));
            }
            // The tag just after the last option must be free. For the channel without detections
            // this is the first tag, so its sheet has no options and only the cancel button.
            EXPECT_FALSE(shown->viewWithTag(SAActionSheetView::rowTagBase + NSInteger(c.keys.size()))) << "no more options";
            if (c.keys.size() == 4 && std::string(key) == "deployType") picture("deploy-sheet.png");
            if (c.keys.empty()) picture("deploy-sheet-empty.png");
            input->tap(shown->cancelBtn());
            settle(0.5);
            EXPECT_FALSE(sheet());
        }
        EXPECT_TRUE(commands().empty()) << "a cancelled sheet sends nothing";
        EXPECT_EQ(page->type(), Form::nothingArmed);
        leave();
    }
}

TEST_F(CloudDeployPageTest, TheSpinnerStaysUntilTheLastCommandOfAChoiceAnswers) {
    open(Armed::motion);
    cloud().reset();
    // The relay keeps the requests back, so all three commands of the choice are out together and
    // the page can be looked at before the first answer.
    cloud().hold(kTransCmd);
    chooseInSheet("device_round_set", false);
    ASSERT_TRUE(waitFor([&] { return sent(kTransCmd).size() == 3; }, 20))
        << sent(kTransCmd).size() << " held, " << page->pending() << " pending";
    EXPECT_EQ(page->pending(), 3);
    EXPECT_TRUE(spinnerShows());
    cloud().release(kTransCmd);
    ASSERT_TRUE(answered());
    EXPECT_FALSE(spinnerShows());
    EXPECT_EQ(page->type(), Form::perimeterChosen);

    // A slow device: the first command to reach it answers late, the others at once. While it is out the spinner
    // stays (a dismissed spinner fades on the clock's next move, its safety dismissal goes at once).
    cloud().reset();
    // One forced reply is late by three seconds while the other commands are answered at once,
    // which creates the time in which some answers are in and one is missing.
    NimbravaTest::ForcedReply slow;
    slow.path = kTransCmd;
    slow.delayMs = 3000;
    cloud().force(slow);
    chooseInSheet("device_deploy_move", false);
    bool seenWaiting = false, spinnerLeftEarly = false;
    ASSERT_TRUE(waitFor([&] {
        // One or two pending commands mean that the first answer has come and the last has not.
        // The look has to happen inside the polling, as this state is over when the wait ends.
        if (page->pending() > 0 && page->pending() < 3) {
            seenWaiting = true;
            if (!(spinnerShows() && STProgressHUD::hasPendingAfterDismiss())) spinnerLeftEarly = true;
        }
        return page->pending() == 0;
    }, 20));
    // Without this check the test would also pass if all answers had come together and the spinner
    // had not been examined once.
    EXPECT_TRUE(seenWaiting) << "the late answer came with the others";
    EXPECT_FALSE(spinnerLeftEarly) << "an earlier answer took the spinner away";
    settle(0.3);
    EXPECT_FALSE(spinnerShows());
    EXPECT_EQ(page->type(), Form::motionChosen);
}

TEST_F(CloudDeployPageTest, APartlyFailedChoiceTakesEveryDictionaryBackAndTheNextWriteSendsTheKeptState) {
    const struct Case {
        const char* what;
        // With no method named, one request is dropped on the way, so the page gets no answer to
        // it instead of a refusal.
        const char* refused;  // a method the device refuses, none: a request lost on the way
        std::string text;
    } cases[] = {
        {"the perimeter refused", "ivp_rl_set_param", SAMessageTools::getCodeMessageWithCode(1004)},
        {"the tracking refused", "ptz_trace_set_param", SAMessageTools::getCodeMessageWithCode(1004)},
        {"a command lost", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        // A tracking sensitivity of 40 differs from the 100 that a choice sends, so a missing
        // restore would be seen.
        cloud().setDeviceSetting(cloudCamera, 0, "cmd:ptz_trace", PlistValue::dictionary({{"autoEnable", PlistValue(true)}, {"sens", PlistValue(40LL)}}));
        open(Armed::motion);
        // Full copies are taken, because the page changes these dictionaries in place and a
        // pointer would follow the change.
        const NSDictionary motionBefore = *setRow->mdetectDict, perimeterBefore = *setRow->perimeterDict;
        const NSDictionary traceBefore = page->traceDict();
        // The device's code -5 reaches the user as the message for 1004, the text in the table of
        // cases.
        if (c.refused) script(c.refused, PlistValue::dictionary({{"errorcode", PlistValue(-5LL)}}));
        else cloud().force(dropped(kTransCmd));
        chooseInSheet("device_round_set");
        // The form is worked out from the restored settings, so it is motionOn, the form of an
        // armed device, and not motionChosen.
        EXPECT_EQ(page->type(), Form::motionOn) << "back to the form the device kept";
        EXPECT_EQ(shownKeys(), kMotionKeys);
        EXPECT_EQ(*setRow->mdetectDict, motionBefore);
        EXPECT_EQ(*setRow->perimeterDict, perimeterBefore);
        EXPECT_EQ(page->traceDict(), traceBefore);
        EXPECT_TRUE(cellOf("objectEnable")->switchBtn()->isSelected());
        EXPECT_FALSE(spinnerShows());
        if (c.refused) {
            EXPECT_EQ(hudText(), c.text);
        }
        EXPECT_FALSE(told.empty());
        // Only the last call is checked, since the number of calls depends on which commands of
        // the choice were accepted before the failure.
        EXPECT_EQ(told.back(), "") << "the opener redraws the kept state";
        letTheToastGo();
        // The device may have taken part of the choice; the next motion write sends the kept motion settings whole.
        if (c.refused) script(c.refused, PlistValue());
        cloud().reset();
        // The device may have accepted the command that switched motion off, while the page has
        // gone back to motion on. The write for this small switch carries all motion settings, so
        // bEnable true brings the device back in line with the page.
        flip("m_send_client");
        EXPECT_EQ(lastOf("mdetect_set_param")["md"]["bEnable"], PlistValue(true));
        EXPECT_EQ(deviceMotion()["bEnable"], PlistValue(true));
        leave();
    }
}

TEST_F(CloudDeployPageTest, OutsideTheNothingFormTheTrimsTakeTheRowsTheChannelCannotUse) {
    // Each case leaves out one ability and loses the rows that need it: tracking takes
    // autoTraceObject, the light effect takes the light alarm row, the alarm sound takes its
    // switch. A section emptied this way stays in the table. The last case has no abilities at all
    // and still shows all rows of the nothing form.
    const struct Case {
        const char* what;
        Armed armed;
        PlistValue::Array channelAbility, ability;
        Keys keys;
    } cases[] = {
        {"no auto tracking", Armed::motion, {"motiondetect"}, {"lightEffect", "alarmsound"},
         {{"deployType"}, {"objectEnable", "rects"}, {"sensitivity", "task"}, {"m_bAlarmSoundEnable", "m_light", "m_send_client"}, {"m_lightAlarm"}}},
        {"no light effect", Armed::perimeter, {"intelligent", "ptzautotrace"}, {"alarmsound"},
         {{"deployType"}, {"perimeterEnable", "autoTraceObject", "stRegion"}, {"nSen", "pTask"}, {"p_bAlarmSoundEnable", "p_light", "p_send_client"}, {}}},
        {"no alarm sound", Armed::person, {"peopledetect", "ptzautotrace"}, {"lightEffect"},
         {{"deployType"}, {"bodyEnable", "autoTraceObject", "rects"}, {"sensitivity", "task"}, {"m_light", "m_send_client"}, {"m_lightAlarm"}}},
        {"none of them, nothing armed", Armed::nothing, {}, {}, kNothingKeys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arm(c.armed);
        open(deployRow(c.channelAbility, c.ability));
        EXPECT_EQ(shownKeys(), c.keys);
        leave();
    }
    // A change of form rebuilds the rows, and trims them again.
    arm(Armed::motion);
    // A perimeter is available here, but neither tracking, alarm sound nor light effect. The rows
    // built for the new form must therefore lose three rows again, although the trim at opening
    // has already run.
    open(deployRow({"motiondetect", "intelligent"}, {}));
    chooseInSheet("device_round_set");
    EXPECT_EQ(shownKeys(), (Keys{{"deployType"}, {"perimeterEnable", "stRegion"}, {"nSen", "pTask"}, {"p_light", "p_send_client"}, {}}));
    picture("deploy-perimeter-trimmed.png");
}

TEST_F(CloudDeployPageTest, EverySwitchSendsItsDetectionAndChangesTheForm) {
    const struct Case {
        const char* key;
        Armed armed;
        const char* method;
        int64_t form;
        const char* member;  // what the command carries
        // A null value marks the two light switches, which change a nested setting and are checked
        // in a branch of their own.
        PlistValue value;
        const char* picture;
    } cases[] = {
        {"objectEnable", Armed::motion, "mdetect_set_param", Form::motionOff, "bEnable", PlistValue(false), "deploy-motion-off.png"},
        {"bodyEnable", Armed::person, "mdetect_set_param", Form::personOff, "bEnableSMD", PlistValue(false), "deploy-person-off.png"},
        {"perimeterEnable", Armed::perimeter, "ivp_rl_set_param", Form::perimeterOff, "bEnable", PlistValue(false), "deploy-perimeter-off.png"},
        {"autoTraceObject", Armed::motion, "ptz_trace_set_param", Form::motionOn, "autoEnable", PlistValue(true), nullptr},
        {"m_bAlarmSoundEnable", Armed::motion, "mdetect_set_param", Form::motionOn, "bAlarmSoundEnable", PlistValue(true), nullptr},
        {"m_light", Armed::person, "mdetect_set_param", Form::personOn, "WhiteLight", PlistValue(), nullptr},
        {"m_send_client", Armed::motion, "mdetect_set_param", Form::motionOn, "bOutClient", PlistValue(false), nullptr},
        {"p_bAlarmSoundEnable", Armed::perimeter, "ivp_rl_set_param", Form::perimeterOn, "bAlarmSoundEnable", PlistValue(true), nullptr},
        {"p_light", Armed::perimeter, "ivp_rl_set_param", Form::perimeterOn, "AlarmLight", PlistValue(), nullptr},
        {"p_send_client", Armed::perimeter, "ivp_rl_set_param", Form::perimeterOn, "bOutClient", PlistValue(false), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        told.clear();
        open(c.armed);
        cloud().reset();
        flip(c.key);
        EXPECT_EQ(page->type(), c.form);
        // The commands are copied before the device is read back further down, so that read cannot
        // count against the single command expected here.
        const auto all = commands();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0]["method"].stringValue(), c.method);
        const std::string method = c.method;
        const PlistValue param = all[0]["param"];
        EXPECT_EQ(param["channelid"], PlistValue(0LL));
        // The motion command nests its settings under "md" beside the channel number, while the
        // perimeter and tracking commands have theirs at the top level.
        const PlistValue carried = method == "mdetect_set_param" ? param["md"] : param;
        const PlistValue kept = method == "mdetect_set_param" ? deviceMotion() : method == "ivp_rl_set_param" ? devicePerimeter() : deviceTrace();
        // One light switch turns on both WhiteLight and AlarmLight, whichever detection it belongs
        // to.
        if (c.value.isNull()) {
            EXPECT_EQ(carried["WhiteLight"]["bEnable"], PlistValue(true));
            EXPECT_EQ(carried["AlarmLight"]["bEnable"], PlistValue(true));
            EXPECT_EQ(kept["WhiteLight"]["bEnable"], PlistValue(true));
        } else {
            EXPECT_EQ(carried[c.member], c.value);
            EXPECT_EQ(kept[c.member], c.value) << "the device keeps it";
        }
        if (method == "ptz_trace_set_param") {
            // The tracking switch sends a sensitivity of 100 along with the flag and does not tell
            // the opener, unlike the switches of the detections.
            EXPECT_EQ(param["sens"], PlistValue(100LL));
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_EQ(told, std::vector<std::string>{""});
        }
        if (c.picture) picture(c.picture);
        leave();
    }
    // A code no switch of the table has is the perimeter's.
    open(Armed::perimeter);
    cloud().reset();
    page->deviceSetClick(5);
    ASSERT_TRUE(answered());
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0]["method"].stringValue(), "ivp_rl_set_param");
}

TEST_F(CloudDeployPageTest, ADetectionSwitchedOnAgainIsChosenWithItsDefaults) {
    const struct Case {
        const char* key;
        Armed armed;
        // Switching off and on does not lead back to the opening form: from motionOn the page goes
        // to motionOff and then to motionChosen, the same form as after a choice in the sheet.
        int64_t off, on;
        // A detection that is off loses the rows that tune it. The perimeter keeps its region row,
        // while the other two lose their area row as well.
        Keys offKeys;
    } cases[] = {
        {"objectEnable", Armed::motion, Form::motionOff, Form::motionChosen, {{"deployType"}, {"objectEnable", "autoTraceObject"}}},
        {"bodyEnable", Armed::person, Form::personOff, Form::personChosen, {{"deployType"}, {"bodyEnable", "autoTraceObject"}}},
        {"perimeterEnable", Armed::perimeter, Form::perimeterOff, Form::perimeterChosen,
         {{"deployType"}, {"perimeterEnable", "autoTraceObject", "stRegion"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        open(c.armed);
        flip(c.key);
        EXPECT_EQ(page->type(), c.off);
        EXPECT_EQ(shownKeys(), c.offKeys);
        // The commands of switching off are forgotten, so exactly one tracking command has to come
        // from switching on.
        cloud().reset();
        flip(c.key);
        EXPECT_EQ(page->type(), c.on);
        EXPECT_EQ(commands("ptz_trace_set_param").size(), 1u) << "choosing a detection sets its tracking default";
        // The tracking default depends on the detection: on for motion and person, off for the
        // perimeter.
        EXPECT_EQ(lastOf("ptz_trace_set_param")["autoEnable"], PlistValue(c.armed != Armed::perimeter));
        leave();
    }
}

TEST_F(CloudDeployPageTest, ThePickedSensitivityGoesAsItsWholePartAndTheRowShowsIt) {
    const struct Case {
        const char* what;
        Armed armed;
        const char* key;
        const char* setting;  // the device's kept settings
        const char* method;
        // The picker covers 1 to 100 and a stored value outside that range opens at the nearer
        // end: 0 and -3 open at 1, 130 opens at 100.
        std::vector<std::pair<PlistValue, int64_t>> opensAt;  // stored value, picker's first value
    } cases[] = {
        {"motion", Armed::motion, "sensitivity", "cmd:mdetect", "mdetect_set_param",
         {{PlistValue(0LL), 1}, {PlistValue(1LL), 1}, {PlistValue(57LL), 57}, {PlistValue(130LL), 100}}},
        {"perimeter", Armed::perimeter, "nSen", "cmd:ivp_rl", "ivp_rl_set_param", {{PlistValue(57LL), 57}, {PlistValue(-3LL), 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.armed);
        // This is a reference into the opener's dictionary. Writing through it changes what the
        // page shows next, and the picked value can be read back from the same place.
        NSDictionary& settings = std::string(c.key) == "nSen" ? *setRow->perimeterDict : *setRow->mdetectDict;
        for (const auto& [stored, first] : c.opensAt) {
            settings[c.key] = stored;
            tapRow(c.key);
            auto shown = picker();
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->titles(), localized("device_setCheck_sensitivity"));
            EXPECT_EQ(shown->defaultValue(), first);
            EXPECT_EQ(shown->minValue(), 1);
            EXPECT_EQ(shown->maxValue(), 100);
            // The picker is cancelled before the next stored value is tried, because picker()
            // would otherwise find the one still presented.
            shown->btnClick(shown->cancelBtn());
            settle();
        }
        EXPECT_TRUE(commands(c.method).empty()) << "a cancelled picker sends nothing";
        // A start value of 20 makes sure that the 42 found afterwards comes from the picker.
        settings[c.key] = PlistValue(20LL);
        tapRow(c.key);
        auto shown = picker();
        ASSERT_TRUE(shown);
        shown->slider()->setValue(42.7f);
        // Setting a slider's value in code does not send its change event, so the handler is
        // called by hand.
        shown->valueChanged(shown->slider());
        shown->btnClick(shown->sureBtn());
        ASSERT_TRUE(answered());
        const PlistValue param = lastOf(c.method);
        // The slider's 42.7 is cut to 42 and not rounded to 43. The command, the shared settings,
        // the row's text and the device must all have this whole number.
        EXPECT_EQ((std::string(c.key) == "nSen" ? param : param["md"])[c.key], PlistValue(42LL));
        EXPECT_EQ(settings.at(c.key), PlistValue(42LL));
        EXPECT_EQ(cellOf(c.key)->rightLab()->text(), "42");
        EXPECT_EQ((std::string(c.key) == "nSen" ? devicePerimeter() : deviceMotion())[c.key], PlistValue(42LL));
        leave();
        cloud().reset();
    }
}

TEST_F(CloudDeployPageTest, TheRowsOpenTheirPagesWithTheRowAndARefresh) {
    const struct Case {
        Armed armed;
        const char* key;
        // 1 opens the light page for motion settings and 2 for perimeter settings.
        int64_t lightType;  // 0: the schedule page
    } cases[] = {
        {Armed::motion, "m_lightAlarm", 1},
        {Armed::perimeter, "p_lightAlarm", 2},
        {Armed::person, "task", 0},
        {Armed::perimeter, "pTask", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        open(c.armed);
        const auto path = pathOf(c.key);
        ASSERT_TRUE(path);
        // The row object is fetched before the tap, so the test can require that the opened page
        // got this very object and not a copy.
        const auto row = SADeviceSetTable::rowAt(page->sources(), path->section, path->row);
        tapRow(c.key);
        // The opened page may send reads of its own, which have to be finished before it is
        // popped.
        ASSERT_TRUE(answered());
        auto top = navigation->topViewController();
        if (c.lightType) {
            auto light = std::dynamic_pointer_cast<SALightAlarmVC>(top);
            ASSERT_TRUE(light);
            EXPECT_EQ(light->type(), c.lightType);
            EXPECT_EQ(light->setModel(), row);
            EXPECT_TRUE(light->refreshVoidBlock());
        } else {
            auto schedule = std::dynamic_pointer_cast<SADeviceDeployTimeVC>(top);
            ASSERT_TRUE(schedule);
            EXPECT_EQ(schedule->setModel(), row);
            // Equal pointers mean that a schedule edited there is seen by the settings page
            // without being copied back.
            EXPECT_EQ(schedule->setModel()->mdetectDict, setRow->mdetectDict) << "it edits the opener's own settings";
        }
        navigation->popViewControllerAnimated(false);
        settle(0.5);
        EXPECT_EQ(navigation->topViewController(), page);
        leave();
    }
    // Motion areas and perimeter regions are drawn on different pages with a common base class, so
    // the cast is to the base and the class name tells them apart.
    for (auto [armed, key] : {std::pair{Armed::motion, "rects"}, std::pair{Armed::perimeter, "stRegion"}}) {
        SCOPED_TRACE(key);
        open(armed);
        const auto path = pathOf(key);
        ASSERT_TRUE(path);
        const auto row = SADeviceSetTable::rowAt(page->sources(), path->section, path->row);
        tapRow(key);
        settle(0.5);
        auto drawing = std::dynamic_pointer_cast<SADrawPageViewC>(navigation->topViewController());
        ASSERT_TRUE(drawing);
        EXPECT_EQ(drawing->className(), std::string(armed == Armed::motion ? "SADrawRectangleViewC" : "SADrawAreaGroupViewC"));
        EXPECT_EQ(drawing->setModel(), row);
        EXPECT_EQ(drawing->setModel()->mdetectDict, setRow->mdetectDict) << "it edits the opener's own settings";
        EXPECT_EQ(drawing->setModel()->perimeterDict, setRow->perimeterDict);
        EXPECT_TRUE(drawing->refreshVoidBlock());
        navigation->popViewControllerAnimated(false);
        settle(0.5);
        EXPECT_EQ(navigation->topViewController(), page);
        leave();
    }
}

TEST_F(CloudDeployPageTest, AnOfflineDeviceOnEachCommandShowsItsTextTellsTheOpenerAndKeepsTheSettings) {
    const struct Case {
        const char* method;
        Armed armed;
        // The switch that sends the command. With none, the command is the tracking read that
        // opening the page sends by itself.
        const char* flipped;  // none: the read of the opening
    } cases[] = {
        {"ptz_trace_get_param", Armed::motion, nullptr},
        {"mdetect_set_param", Armed::motion, "m_send_client"},
        {"ivp_rl_set_param", Armed::perimeter, "p_send_client"},
        {"ptz_trace_set_param", Armed::person, "autoTraceObject"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        told.clear();
        // The read happens while the page opens, so its failure has to be scripted before open().
        // For the switches it is scripted afterwards, so that the page first opens normally.
        if (!c.flipped) script(c.method, PlistValue::dictionary({{"errorcode", PlistValue(3208LL)}}));
        open(c.armed);
        if (c.flipped) {
            const bool before = cellOf(c.flipped)->switchBtn()->isSelected();
            // Copies from before the failed command; the page changes the settings first and has
            // to take the change back when the device refuses.
            const NSDictionary motionBefore = *setRow->mdetectDict, perimeterBefore = *setRow->perimeterDict;
            const NSDictionary traceBefore = page->traceDict();
            script(c.method, PlistValue::dictionary({{"errorcode", PlistValue(3208LL)}}));
            flip(c.flipped);
            EXPECT_EQ(cellOf(c.flipped)->switchBtn()->isSelected(), before) << "the switch shows what the device keeps";
            EXPECT_EQ(*setRow->mdetectDict, motionBefore);
            EXPECT_EQ(*setRow->perimeterDict, perimeterBefore);
            EXPECT_EQ(page->traceDict(), traceBefore);
        }
        // The device's code 3208 is shown as the message for 3004, and the opener is told "3" once
        // and not the empty text of a success.
        EXPECT_EQ(hudText(), SAMessageTools::getCodeMessageWithCode(3004));
        EXPECT_FALSE(hudText().empty());
        EXPECT_EQ(told, std::vector<std::string>{"3"});
        letTheToastGo();
        // The scripted answer would outlast this case and fail the same method in the next ones,
        // so it is cleared.
        script(c.method, PlistValue());
        leave();
    }
}

TEST_F(CloudDeployPageTest, TheSettingsPageOpensItAndATrimTakesOnlyTheFirstMatchingRow) {
    EXPECT_TRUE(std::dynamic_pointer_cast<SADeviceDeployVC>(SADeviceSetTable::makePage(SADeviceSetVC::pageMakers(), "SADeviceDeployVC")));
    bool found = false;
    for (const auto& section : SADeviceSetTable::readTable("Deviceinfo"))
        for (const auto& row : section)
            if (row->title == "device_intell_deploy" && row->contentKey == "object_bEnable") {
                found = true;
                EXPECT_EQ(row->vc, "SADeviceDeployVC");
            }
    // The flag makes the test fail if the table has no such row, in which case the check inside
    // the loop would not run.
    EXPECT_TRUE(found);
    EXPECT_TRUE(std::dynamic_pointer_cast<SADrawRectangleViewC>(
        SADeviceSetTable::makePage(SADeviceDeployVC::pageMakers(), "SADrawRectangleViewC")));
    EXPECT_TRUE(std::dynamic_pointer_cast<SADrawAreaGroupViewC>(
        SADeviceSetTable::makePage(SADeviceDeployVC::pageMakers(), "SADrawAreaGroupViewC")));
    // A name the page has no maker for gives null. The settings page is not among the pages that
    // can be opened from here.
    EXPECT_EQ(SADeviceSetTable::makePage(SADeviceDeployVC::pageMakers(), "SADeviceSetVC"), nullptr);

    std::vector<SADeviceSetModel::Ptr> rows;
    for (const char* title : {"device_deploy_trace", "device_alarm_sound", "device_deploy_trace"}) {
        auto row = NSNew<SADeviceSetModel>();
        row->title = title;
        rows.push_back(row);
    }
    // The title is passed in its localized form although the rows hold the key, so the comparison
    // is made with the localized title of each row. Of the three rows the first goes and the equal
    // one at the end stays.
    SADeviceDeployVC::safeRemoveData(localized("device_deploy_trace"), rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->title, "device_alarm_sound") << "only the first match goes";
    // A title without a match leaves the list as it was.
    SADeviceDeployVC::safeRemoveData("no such row", rows);
    EXPECT_EQ(rows.size(), 2u);
}

}  // namespace CloudDeployTesting
