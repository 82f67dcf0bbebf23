// The second-generation device settings page against the local service's relay and simulated camera, on the
// run loop's clock: its sections by device state, its look, the two start-up commands as the camera got them
// and each way one of them can fail, the firmware row's page before and after the answers, the header's
// rename with what it reports, the recorder's deletion and its delayed way back, and leaving during start-up.
#include "SecondSettingsTestSupport.h"

#include "Foundation/NSNotificationCenter.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "alarm/settings/SASecondAlarmSetVC.h"
#include "common/cells/SAListCell.h"
#include "messages/model/SAMessageTools.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/SANimbravaSecondSdInfoController.h"
#include "settings/SANimbravaSecondSetController.h"
#include "settings/general/SADeviceDeleteAlertVC.h"
#include "settings/general/SAEditDeviceNameVC.h"
#include "settings/second/SAListUpdateCell.h"
#include "settings/second/SASecondHighSetVC.h"
#include "settings/second/SASecondUpgradeVC.h"
#include "support/Pixels.h"

namespace {

using namespace SecondTest;

const char* const kHubHardwareInfo = "dev_get_hwinfo";
const char* const kHubUpdateCheck = "dev_update_check";

// A null colour gives false before isEqual is called, so a view that never got a colour fails its
// expectation instead of ending the whole test run.
bool hubColourIs(const UIColor::Ptr& color, const char* hex) {
    return color && color->isEqual(LVColor::lv_colorWithHexString(hex));
}

class SecondSetHubTest : public SecondSettingsTest {
protected:
    // Whatever a test left presented, and then the progress message, go before the base teardown,
    // while window can still be asked for its root controller. The root is checked first because a
    // test may end before it has shown anything.
    void TearDown() override {
        if (auto shown = window->rootViewController() ? window->rootViewController()->presentedViewController() : nullptr)
            shown->dismissViewControllerAnimated(false, nullptr);
        STProgressHUD::dismiss();
        SecondSettingsTest::TearDown();
    }
    // The page pushed on a plain root and loaded; its start-up answered unless the relay holds it.
    std::shared_ptr<SANimbravaSecondSetController> open(bool waitForAnswers = true) {
        // The plain root lies under the settings page so that back() and the delayed return after
        // a deletion have somewhere to land; the tests compare the top controller with it.
        root = show(NSNew<SABaseViewController>());
        page = NSNew<SANimbravaSecondSetController>();
        // The channel and both blocks have to be in place before the push: the push and the layout
        // after it load the page, and loading picks the sections and sends the start-up commands.
        page->setChannelModel(channel);
        // The two blocks write to separate lists, so a test can tell a request for a list reload
        // from a rename report. open() empties neither list, so entries add up when one test opens
        // the page repeatedly.
        page->setRefreshRequestBlock([this](const std::string& text) { requests.push_back(text); });
        page->setRefreshVoidBlock([this](const std::string& text) { renames.push_back(text); });
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // A held relay never answers by itself, so waiting here would go on until the wait gave
        // up. openHeld() therefore passes false and waits for the arrival of the commands instead.
        if (waitForAnswers) {
            answeredAfter([&] { return !page->isLoading(); });
            settle();
        }
        return page;
    }
    // The page opened while the relay holds its two commands, both arrived there.
    bool openHeld() {
        // The hold comes before the page is opened because the commands leave during open(); set
        // later, it could miss one of them.
        cloud().hold("/relay");
        open(false);
        // The count is compared for equality and covers what the relay got since the last
        // cloud().reset(). A test that opens the page a second time has to reset first, or the
        // count passes 2 and the wait fails.
        return waitFor([&] { return relayed() == 2; }, 20);
    }
    // Section by section, the row titles as the page built them. A section without an item array
    // gives an empty list rather than being skipped, so the number of sections is compared as
    // well.
    std::vector<std::vector<std::string>> titles() const {
        std::vector<std::vector<std::string>> shown;
        for (const auto& section : page->dataArr()) {
            EXPECT_EQ(section->title, "");
            std::vector<std::string> rows;
            if (section->itemArr)
                for (const auto& item : *section->itemArr) rows.push_back(item->title);
            shown.push_back(rows);
        }
        return shown;
    }
    // The first row of the first section. Both lookups use at(), which throws when the page has no
    // sections, so callers with a recorder or an offline device must not ask for it.
    SAListBaseItem::Ptr versionRow() const { return page->dataArr().at(0)->itemArr->at(0); }
    // The section comes first here, while indexPathForRow takes the row first. The selection goes
    // straight to the page's delegate method, and settling lets the push it causes finish before
    // the test looks at the top controller.
    void tap(NSInteger section, NSInteger row) {
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(row, section));
        settle();
    }
    void snapshot(const std::string& name) {
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "settings-hub-second-" + name + ".png");
    }
    // The behaviour is stored on the simulated camera under "script:" plus the command's name. An
    // empty PlistValue takes it back, which the tests use between their cases.
    void script(const char* method, PlistValue how) { cloud().setDeviceSetting(camera, -1, std::string("script:") + method, how); }
    size_t relayed() const { return sent("/relay").size(); }

    SABaseViewController::Ptr root;
    std::shared_ptr<SANimbravaSecondSetController> page;
    std::vector<std::string> requests, renames;
};

// ---- Sections and look ----

TEST_F(SecondSetHubTest, TheFourCasesChooseTheSectionsAndOnlyRowsStartTheCommands) {
    const std::string version = localized("device_set_version"), storage = localized("device_storage_set"),
                      alarm = localized("device_alarm_Set"), advanced = localized("device_high_set");
    // One line for each kind of device, with the section titles expected of it. The recorder is
    // online and still gets no sections, so isNVR decides before the online state does; a
    // recorder's channel differs from a plain camera by the missing storage row.
    const struct {
        const char* name;
        bool isNVR, online, belongsToNVR;
        std::vector<std::vector<std::string>> sections;
    } cases[] = {
        {"recorder", true, true, false, {}},
        {"recorder-channel", false, true, true, {{version}, {alarm, advanced}}},
        {"camera", false, true, false, {{version}, {storage, alarm, advanced}}},
        {"offline", false, false, false, {}},
    };
    for (const auto& state : cases) {
        SCOPED_TRACE(state.name);
        // The record of commands starts again for each case. Without this the counts below would
        // add up and the third case would see two of each command instead of one.
        cloud().reset();
        channel->isNVR = state.isNVR;
        channel->channelState = state.online ? "ONLINE" : "OFFLINE";
        channel->isBelongtoNVR = state.belongsToNVR;
        open();
        EXPECT_EQ(titles(), state.sections);
        // Both commands exist to fill the firmware row, so the expectation follows the sections: 0
        // for the recorder and the offline device, 1 each for the other two.
        const size_t expected = state.sections.empty() ? 0 : 1;
        EXPECT_EQ(commands(kHubHardwareInfo).size(), expected);
        EXPECT_EQ(commands(kHubUpdateCheck).size(), expected);
        // This also covers the two cases that send nothing: a spinner started there would have no
        // answer to end it.
        EXPECT_FALSE(SVProgressHUD::isVisible());
        // Only a whole recorder has the delete strip.
        EXPECT_EQ(page->footView() != nullptr, state.isNVR);
        EXPECT_EQ(page->tableView()->tableFooterView() != nullptr, state.isNVR);
        EXPECT_EQ(page->headerView()->titleLabel()->text(), channel->mName());
        // versionRow() and dataArr()[1] need both sections, which the recorder and the offline
        // device lack.
        if (!state.sections.empty()) {
            EXPECT_EQ(versionRow()->cellIdentifier, SAListUpdateCell::reuseIdentifier);
            EXPECT_EQ(versionRow()->rightTitle, "V2.4.1");
            // The hint is there because the simulated camera runs V2.4.1 and its update check
            // offers V2.5.0.
            EXPECT_EQ(versionRow()->subTitle, localized("device_set_update"));
            for (const auto& item : *page->dataArr()[1]->itemArr) EXPECT_EQ(item->cellIdentifier, SAListCell::reuseIdentifier);
            // Every row is a list cell of its section, the last one told so.
            auto last = std::dynamic_pointer_cast<SAListCell>(page->tableView()->cellForRowAtIndexPath(
                NSIndexPath::indexPathForRow(NSInteger(state.sections[1].size()) - 1, 1)));
            // The index is one less than the expected row count, so this is row 1 for the
            // recorder's channel and row 2 for the camera. A cell of another class fails the cast
            // and gives null.
            ASSERT_TRUE(last);
        }
        snapshot(state.name);
        // The page goes before the next case changes the shared channel model, so a page still
        // shown never meets a state it was not built for.
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(SecondSetHubTest, TheLookOfThePlainTableItsHeaderAndTheRecordersFooter) {
    // A recorder is the one case with a footer, but it has no sections. The height and colour
    // questions below therefore pass section numbers this table does not show, and the answers
    // depend on the number alone.
    channel->isNVR = true;
    open();
    EXPECT_EQ(page->title(), localized("device_set_name"));
    const auto& table = page->tableView();
    EXPECT_EQ(table->style(), UITableViewStylePlain);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_TRUE(hubColourIs(table->backgroundColor(), "#F7F7F8"));
    EXPECT_EQ(table->rowHeight(), 48);
    EXPECT_EQ(table->frame(), page->view()->bounds());
    EXPECT_EQ(table->tableHeaderView(), page->headerView());
    EXPECT_EQ(page->headerView()->frame(), CGRectMake(0, 0, 375, 110));
    // The first section gets practically no gap, the later one 10 points, which is what sets the
    // groups apart in a plain table without separators.
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*table, 0), 0.001);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*table, 1), 10);
    EXPECT_DOUBLE_EQ(page->heightForFooterInSection(*table, 1), 0.01);
    EXPECT_TRUE(hubColourIs(page->viewForHeaderInSection(*table, 1)->backgroundColor(), "#F7F7F8"));
    EXPECT_TRUE(hubColourIs(page->viewForFooterInSection(*table, 0)->backgroundColor(), "#F7F7F8"));
    // Out of range a cell is still one, empty.
    EXPECT_TRUE(page->cellForRowAtIndexPath(*table, NSIndexPath::indexPathForRow(4, 7)));
    // Nothing is expected afterwards: the point is that a selection outside the sections returns
    // without reaching into the empty data.
    page->didSelectRowAtIndexPath(*table, NSIndexPath::indexPathForRow(4, 7));

    const auto& foot = page->footView();
    // The strip's 54 points are the 10 free above the button and the button's own 44.
    EXPECT_EQ(foot->frame().size, CGSizeMake(375, 54));
    EXPECT_TRUE(hubColourIs(foot->backgroundColor(), "#F7F7F8"));
    ASSERT_EQ(foot->subviews().size(), 1u);
    auto button = std::dynamic_pointer_cast<UIButton>(foot->subviews()[0]);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), CGRectMake(0, 10, 375, 44));
    EXPECT_EQ(button->tag(), 0);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), localized("delete"));
    EXPECT_TRUE(hubColourIs(button->titleColorForState(UIControlStateNormal), "#46B2FF"));
    EXPECT_TRUE(hubColourIs(button->backgroundColor(), "#FFFFFF"));
    EXPECT_DOUBLE_EQ(button->titleLabel()->font()->pointSize(), 17);
}

TEST_F(SecondSetHubTest, TheRowsOpenTheirPagesWithTheChannel) {
    open();
    // In a plain camera's second section the rows are storage 0, alarm 1 and advanced 2. A
    // recorder's channel has no storage row, so these positions would not hold for it.
    tap(1, 0);
    auto storage = std::dynamic_pointer_cast<SANimbravaSecondSdInfoController>(navigation->topViewController());
    ASSERT_TRUE(storage);
    // The comparison is between pointers: the opened page shares the very model the settings page
    // holds, not a copy with the same serial.
    EXPECT_EQ(storage->channelModel(), channel);
    EXPECT_EQ(storage->title(), localized("device_storage_set"));
    navigation->popViewControllerAnimated(false);
    tap(1, 1);
    auto alarm = std::dynamic_pointer_cast<SASecondAlarmSetVC>(navigation->topViewController());
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->channelModel(), channel);
    EXPECT_EQ(alarm->title(), localized("device_alarm_Set"));
    navigation->popViewControllerAnimated(false);
    tap(1, 2);
    auto advanced = std::dynamic_pointer_cast<SASecondHighSetVC>(navigation->topViewController());
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->channelModel(), channel);
    // The advanced page asks the camera for its own settings: those answers come before it is left.
    answered();
    navigation->popViewControllerAnimated(false);
    settle();
}

// ---- The start-up commands ----

TEST_F(SecondSetHubTest, BothCommandsReachTheCameraInTheirShapes) {
    open();
    const auto info = commands(kHubHardwareInfo), check = commands(kHubUpdateCheck);
    ASSERT_EQ(info.size(), 1u);
    ASSERT_EQ(check.size(), 1u);
    // An empty dictionary has to be sent, not a missing member. The type is checked apart from the
    // count because a count of 0 alone would not show the difference.
    EXPECT_TRUE(info[0]["param"].isDictionary());
    EXPECT_EQ(info[0]["param"].count(), 0u);
    const PlistValue param = check[0]["param"];
    // With the count fixed at 4, a member added to the command fails here even though the four
    // named ones below still match.
    EXPECT_EQ(param.count(), 4u);
    EXPECT_EQ(param["method"].stringValue(), "http");
    EXPECT_EQ(param["url"].stringValue(), "wt");
    // The type is asked before the value, so a port sent as text cannot pass through a conversion
    // in integerValue().
    EXPECT_TRUE(param["port"].isInteger());
    EXPECT_EQ(param["port"].integerValue(), 1001);
    EXPECT_EQ(param["type"].stringValue(), "sctrl");
    // Both commands travel in the same kind of envelope, which names the device by its serial and
    // the protocol to speak with it.
    for (const PlistValue& envelope : sent("/relay")) {
        EXPECT_EQ(envelope["sn"].stringValue(), camera);
        EXPECT_EQ(envelope["protocol"].stringValue(), "ROROZEDA2");
    }
    // The page keeps the two results apart, each in its own dictionary; the version shown comes
    // from the first and the offered version from the second.
    EXPECT_EQ(page->infoResultDic().at("firmware").stringValue(), "V2.4.1");
    EXPECT_EQ(page->checkResultDic().at("version").stringValue(), "V2.5.0");
}

// Three kinds of failure times two commands make six openings. The camera refuses with an error
// code, does not answer, or answers with text that is not JSON, while the other command is
// answered as usual.
TEST_F(SecondSetHubTest, EachWayOneCommandFailsEmptiesOnlyItsPartOfTheRow) {
    const struct {
        const char* how;
        PlistValue script;
    } faults[] = {
        {"refused", PlistValue::dictionary({{"errorcode", 32602}})},
        {"silent", PlistValue::dictionary({{"silent", true}})},
        {"not-json", PlistValue::dictionary({{"data", "<html>busy</html>"}})},
    };
    for (const auto& fault : faults) {
        for (const char* method : {kHubHardwareInfo, kHubUpdateCheck}) {
            SCOPED_TRACE(std::string(fault.how) + " " + method);
            cloud().reset();
            script(method, fault.script);
            open();
            const bool infoFailed = std::string(method) == kHubHardwareInfo;
            // When the hardware query fails, the version on the right stays empty and the update
            // hint still appears; when the update check fails, V2.4.1 appears and the hint is
            // empty. Neither half may wait for the other or clear it.
            EXPECT_EQ(versionRow()->rightTitle, infoFailed ? "" : "V2.4.1");
            EXPECT_EQ(versionRow()->subTitle, infoFailed ? localized("device_set_update") : "");
            // The dictionary of the failed command must stay empty, because the firmware page is
            // later given its versions from these two.
            EXPECT_EQ(infoFailed ? page->infoResultDic().size() : page->checkResultDic().size(), 0u);
            // The other answer arrived: no network message stays.
            EXPECT_NE(hudText(), localized("network_error"));
            EXPECT_FALSE(page->isLoading());
            if (std::string(fault.how) == "refused" && !infoFailed) snapshot("camera-without-hint");
            // Each round takes its script back so that the next one runs with a single faulty
            // command.
            script(method, PlistValue());
            navigation->setViewControllers({}, false);
            settle();
        }
    }
}

TEST_F(SecondSetHubTest, TheNetworkMessageOnlyWhenBothFailedInTransport) {
    // Both answers unreadable: nothing came, the rows stay as built.
    script(kHubHardwareInfo, PlistValue::dictionary({{"data", "not json"}}));
    script(kHubUpdateCheck, PlistValue::dictionary({{"data", "not json"}}));
    open();
    EXPECT_EQ(hudText(), localized("network_error"));
    EXPECT_EQ(versionRow()->rightTitle, "");
    EXPECT_EQ(versionRow()->subTitle, "");
    navigation->setViewControllers({}, false);
    // The message is taken down here, or the later checks that no network message is shown could
    // read this one.
    STProgressHUD::dismiss();
    settle();
    script(kHubHardwareInfo, PlistValue());
    script(kHubUpdateCheck, PlistValue());

    // Replies that arrived while the reachability turned unknown or lost are shown.
    for (NSInteger status : {-1, 0}) {
        SCOPED_TRACE(status);
        cloud().reset();
        // The status is usable while the commands are sent and changes once both have arrived at
        // the relay, so what is tested is the handling of the replies and not of the sending.
        SARequestManager::sharedManager()->setStatus(2);
        ASSERT_TRUE(openHeld());
        SARequestManager::sharedManager()->setStatus(status);
        cloud().release("/relay");
        answeredAfter([&] { return !page->isLoading(); });
        // The manager is one object shared by the whole program, so the usable status is put back
        // as soon as the answers are in. The assertion that can end the test early stands before
        // the change and leaves the status at 2.
        SARequestManager::sharedManager()->setStatus(2);
        EXPECT_EQ(versionRow()->rightTitle, "V2.4.1");
        EXPECT_EQ(versionRow()->subTitle, localized("device_set_update"));
        EXPECT_NE(hudText(), localized("network_error"));
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(SecondSetHubTest, TheFirmwarePageGetsWhatWasStoredAtTheTap) {
    // The commands are held, so the first tap falls in the time when the page has its row but no
    // results.
    ASSERT_TRUE(openHeld());
    tap(0, 0);
    auto early = std::dynamic_pointer_cast<SASecondUpgradeVC>(navigation->topViewController());
    ASSERT_TRUE(early);
    EXPECT_EQ(early->deviceModel(), channel);
    EXPECT_EQ(early->setModel()->fact("deviceSn").stringValue(), camera);
    EXPECT_EQ(early->setModel()->fact("deviceName").stringValue(), "Door Cam");
    // Before the answers both versions are handed over as empty text, not left out.
    EXPECT_EQ(early->setModel()->fact("latestVersion").stringValue(), "");
    EXPECT_EQ(early->setModel()->fact("currentVersion").stringValue(), "");
    // The type of this fact changes with the moment of the tap: the integer 0 before the answers,
    // a real boolean taken from the camera's answer afterwards. A reader of it has to cope with
    // both.
    EXPECT_TRUE(early->setModel()->fact("isNeedUpgrade").isInteger());
    EXPECT_EQ(early->setModel()->fact("isNeedUpgrade").integerValue(), 0);
    navigation->popViewControllerAnimated(false);
    settle();

    cloud().release("/relay");
    answeredAfter([&] { return !page->isLoading(); });
    tap(0, 0);
    auto late = std::dynamic_pointer_cast<SASecondUpgradeVC>(navigation->topViewController());
    ASSERT_TRUE(late);
    // Each tap builds a new firmware page from what the settings page has stored by then, so the
    // second one shows V2.4.1 and V2.5.0.
    EXPECT_NE(late, early);
    EXPECT_EQ(late->setModel()->fact("latestVersion").stringValue(), "V2.5.0");
    EXPECT_EQ(late->setModel()->fact("currentVersion").stringValue(), "V2.4.1");
    EXPECT_TRUE(late->setModel()->fact("isNeedUpgrade").isBool());
    EXPECT_TRUE(late->setModel()->fact("isNeedUpgrade").boolValue());
}

TEST_F(SecondSetHubTest, LeavingDuringStartUpCancelsOnlyItsOwnCommands) {
    ASSERT_TRUE(openHeld());
    EXPECT_TRUE(SVProgressHUD::isVisible());
    // Another page (the live page behind) has a command of its own under way.
    PlistValue liveAnswer;
    bool liveFailed = false;
    // This command has the same channel and the same method as one of the page's own. A page that
    // cancelled by device or by command name would take it along, so it has to know its own tasks.
    SASecondVideoTRequest::secondSendDataWithModel(
        channel, {{"method", "dev_get_hwinfo"}, {"param", NSDictionary{}}},
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { liveAnswer = SASecondTransmission::deviceAnswer(reply); },
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { liveFailed = true; });
    // Two commands of the page and this one: all three have to be at the relay before the page is
    // left, or the cancellation would not be tested against a request under way.
    ASSERT_TRUE(waitFor([&] { return relayed() == 3; }, 20));

    page->back();
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "the page's spinner goes with it";
    // The page shown now has a spinner of its own that the left page's outcomes must not touch.
    STProgressHUD::show();
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
    cloud().release("/relay");
    // The handlers write to local variables by reference, so an outcome has to arrive before the
    // test ends; either outcome ends the wait, and the check below tells which it was.
    ASSERT_TRUE(waitFor([&] { return liveAnswer.isDictionary() || liveFailed; }, 20));
    answered();
    settle();
    EXPECT_FALSE(liveFailed);
    EXPECT_EQ(liveAnswer["result"]["firmware"].stringValue(), "V2.4.1");
    // The spinner was started after the page was left. Had a cancelled command still run its
    // handler, that handler would have taken it down.
    EXPECT_TRUE(SVProgressHUD::isVisible());
    // The release let the relay answer everything it held, and still nothing was stored or shown
    // by the page that was left.
    EXPECT_TRUE(page->infoResultDic().empty());
    EXPECT_TRUE(page->checkResultDic().empty());
    EXPECT_EQ(versionRow()->rightTitle, "");
}

// ---- The header's rename ----

TEST_F(SecondSetHubTest, TheHeaderOpensTheRenamePageAndOnlyANewNameIsReportedAsOne) {
    // A shared device is told to the rename page by deviceDetail "1" and by a shareNumber that is
    // present but empty; the same number is null for an unshared one, as the end of this test
    // shows.
    channel->shareType = "SHARED";
    open();
    page->headerView()->tapped();
    settle();
    auto rename = std::dynamic_pointer_cast<SAEditDeviceNameVC>(navigation->topViewController());
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->setModel()->fact("deviceDetail").stringValue(), "1");
    EXPECT_EQ(rename->setModel()->fact("shareNumber").stringValue(), "");
    EXPECT_EQ(rename->setModel()->fact("deviceSn").stringValue(), camera);

    // Refused as offline: passed on, the name kept.
    (*rename->setModel()->dict)["deviceName"] = "Never";
    // The rename page's block is called by hand with its result code. "3" goes on to the opener,
    // but "Never" must not reach the model although it already stands in the rename page's
    // dictionary.
    rename->refreshVoidBlock()("3");
    EXPECT_EQ(renames, (std::vector<std::string>{"3"}));
    EXPECT_EQ(channel->mName(), "Door Cam");
    // Renamed: the model, the header and the opener.
    (*rename->setModel()->dict)["deviceName"] = "Hall";
    rename->refreshVoidBlock()("1");
    EXPECT_EQ(renames, (std::vector<std::string>{"3", "1"}));
    // With "1" the name is read from the dictionary the two pages share, so it has to be written
    // there before the block is called.
    EXPECT_EQ(channel->mName(), "Hall");
    EXPECT_EQ(page->headerView()->titleLabel()->text(), "Hall");
    // The list reload it asks for reaches the opener as asked.
    rename->refreshRequestBlock()("1");
    rename->refreshRequestBlock()("");
    EXPECT_EQ(requests, (std::vector<std::string>{"1", ""}));

    navigation->popViewControllerAnimated(false);
    settle();
    // The settings page stays open while the share type changes: it is read at the tap, not when
    // the page was loaded.
    channel->shareType = "INIT";
    page->headerView()->tapped();
    settle();
    rename = std::dynamic_pointer_cast<SAEditDeviceNameVC>(navigation->topViewController());
    ASSERT_TRUE(rename);
    EXPECT_TRUE(rename->setModel()->fact("shareNumber").isNull());
}

// ---- Deletion ----

TEST_F(SecondSetHubTest, DeletingTheRecorderReturnsToTheRootOneSecondLater) {
    channel->isNVR = true;
    open();
    int announced = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationDeleteDeviceComplete, nullptr, nullptr, [&](const NSNotification&) { ++announced; });
    auto button = std::dynamic_pointer_cast<UIButton>(page->footView()->subviews().at(0));
    // The press goes through the control's own event, so the wiring from the footer button to the
    // deletion is tested as well; the next test calls the handler directly.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    auto alert = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->type(), 0);
    // The confirmation is given through the alert's block and not its button, so the alert has to
    // be dismissed by hand first.
    alert->dismissViewControllerAnimated(false, nullptr);
    alert->block()("", 1);
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/device/del_devices").size() == 1 && serviceClientsIdle(); }, 20));
    // The service's reply is in, but the handlers it queued may still have to run; they announce
    // the deletion and start the one-second delay.
    loop->runUntilIdle();
    const PlistValue body = sent("/v1/udms/device/del_devices")[0];
    ASSERT_EQ(body["devices"].count(), 1u);
    // Each entry of the list names the device by its serial and carries nothing else.
    EXPECT_EQ(body["devices"][size_t(0)].count(), 1u);
    EXPECT_EQ(body["devices"][size_t(0)]["deviceSn"].stringValue(), camera);
    EXPECT_EQ(announced, 1);
    // Deleting asks the opener for a reload with an empty text, the same block the rename page's
    // reload request goes through.
    EXPECT_EQ(requests, (std::vector<std::string>{""}));
    // 0.9 s and then 0.1 s make exactly one second: the page still stands just before the delay
    // ends and is gone when it does.
    loop->advance(0.9);
    EXPECT_EQ(navigation->topViewController(), page) << "still shown at 0.9 s";
    loop->advance(0.1);
    EXPECT_EQ(navigation->topViewController(), root);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(SecondSetHubTest, ARecorderChannelsConfirmationIsOfTypeOneAndARefusalKeepsThePage) {
    // Both flags are set on purpose: isNVR gives the page its footer, while isBelongtoNVR selects
    // the confirmation of type 1 instead of type 0.
    channel->isNVR = true;
    channel->isBelongtoNVR = true;
    open();
    cloud().force(refusedUndone("/v1/udms/device/del_devices", 3004));
    page->deleteClick(nullptr);
    settle();
    auto alert = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->type(), 1);
    alert->dismissViewControllerAnimated(false, nullptr);
    alert->block()("", 1);
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/device/del_devices").size() == 1 && serviceClientsIdle(); }, 20));
    loop->runUntilIdle();
    // A code the application has a text for shows that text; for a code without one, the service's
    // own message is shown.
    const std::string worded = SAMessageTools::getCodeMessageWithCode(3004);
    EXPECT_EQ(hudText(), worded.empty() ? "refused" : worded);
    // Half a second more than the delay a successful deletion takes, so a return started by
    // mistake would have happened by now.
    loop->advance(1.5);
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_TRUE(requests.empty());
}

// ---- What the page reads, through the application's clients ----

TEST_F(SecondSetHubTest, TheServiceAnswersEveryMemberThePageReadsInItsType) {
    const PlistValue info = askMethod(kHubHardwareInfo);
    EXPECT_EQ(info["error"]["errorcode"].integerValue(), 0);
    EXPECT_TRUE(info["result"]["firmware"].isString());
    // These are the four members the settings page sends with its own update check.
    const PlistValue check = askMethod(kHubUpdateCheck, {{"method", "http"}, {"url", "wt"}, {"port", 1001LL}, {"type", "sctrl"}});
    EXPECT_TRUE(check["result"]["version"].isString());
    // The flag has to come as a boolean because the settings page hands it on to the firmware page
    // in that type.
    EXPECT_TRUE(check["result"]["bNeedUpdate"].isBool());

    // A scripted "data" text reaches the client as it is, for any command.
    for (const char* method : {kHubHardwareInfo, kHubUpdateCheck, "chnosd_get_param"}) {
        SCOPED_TRACE(method);
        script(method, PlistValue::dictionary({{"data", "<html>busy</html>"}}));
        PlistValue raw;
        bool failed = false;
        // The request goes through the relay client without the page, so the result shows what the
        // client itself does with a reply that cannot be read.
        SASecondTransmission::POST("", SASecondVideoTRequest::envelopeWithModel(*channel, {{"method", PlistValue(method)}, {"param", NSDictionary{}}}),
                                   [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { raw = reply; },
                                   [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { failed = true; },
                                   PlistValue::dictionary({{"method", PlistValue(method)}}));
        ASSERT_TRUE(waitFor([&] { return failed || raw.isDictionary(); }, 20));
        // The relay client takes no answer that does not read.
        EXPECT_TRUE(failed);
        script(method, PlistValue());
        answered();
    }

    // The deletion's reply: the code and message the page reads.
    PlistValue deleted;
    bool done = false;
    // The serial is the recorder's, so the camera the rest of the fixture works with is not the
    // one deleted. Both handlers set done, which ends the wait even on failure; the type check
    // below then reports it.
    SAHomeModuleRequest::deviceDeleteWithParame(
        {{"devices", PlistValue::array({PlistValue::dictionary({{"deviceSn", PlistValue(recorder)}})})}},
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { deleted = reply; done = true; },
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 20));
    EXPECT_TRUE(deleted["code"].isInteger());
    EXPECT_EQ(deleted["code"].integerValue(), 1000);
    EXPECT_TRUE(deleted["msg"].isString());
}

}  // namespace
