// The SD card and recording page of a second-generation camera against the local service's simulated camera,
// on the run loop's clock: the card's state words and the empty page without one, the usage row's texts and
// bar, a format followed by its progress queries (finished, refused in its forms, never finishing), a format
// waiting for record settings, the recording mode through the pop-up, the stream and segment length dialogs'
// bodies, and the shared 15 s time-out of a record change.
#include "SecondSettingsTestSupport.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSJSONSerialization.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "common/cells/SAListCell.h"
#include "settings/SANimbravaSecondSdInfoController.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/storage/SANimbravaSdInfoCell.h"
#include "settings/storage/SAOneRecevieData_nStorage.h"
#include "support/Pixels.h"

namespace {

using namespace SecondTest;
using Page = SANimbravaSecondSdInfoController;

// Builds one entry of the card list. The defaults give round-trip figures: 30436 / 1024 = 29.72 G
// in size and 12048 / 1024 = 11.77 G used, the same texts the usage row shows for the camera's
// unscripted card.
PlistValue diskWith(const std::string& status, long long size = 30436, long long used = 12048) {
    return PlistValue::dictionary({{"devName", "SD"}, {"sizeMB", PlistValue(size)}, {"usedMB", PlistValue(used)},
                                   {"status", PlistValue(status)}});
}

// Holds the page under test and the means to steer the simulated camera. A test stores camera
// settings, calls open(), acts on the page, then compares the logged commands with what the page
// shows. Settings meant for the first reads must be stored before open(), since that call already
// lets them be answered.
class SecondSdCardPageTest : public SecondSettingsTest {
protected:
    // Runs after each test, also one that stopped at a failed ASSERT before open(), hence the
    // check for a page. The page is told to disappear first so that a running format does not go
    // on polling. The pop-ups hang on the window and not on the page's view, so dropping the page
    // would leave them for the next test.
    void TearDown() override {
        if (page) page->viewWillDisappear(false);
        page.reset();
        for (const auto& view : window->subviews())
            if (std::dynamic_pointer_cast<SAOneRecordTypeView>(view) || std::dynamic_pointer_cast<QZAlertView>(view) ||
                std::dynamic_pointer_cast<QZCNimbravaAlertView>(view))
                view->removeFromSuperview();
        SecondSettingsTest::TearDown();
    }
    void open() {
        // The channel is set before the push, so it is there when the view loads and the page asks
        // for its data. The plain controller underneath gives the navigation stack something to
        // pop back to.
        page = NSNew<Page>();
        page->setChannelModel(channel);
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        answered();
        settle();
    }
    // Replaces the card list that channel 0 reports; the caller passes bare disk entries and the
    // surrounding "disk" member is added here.
    void storage(const NSArray& disks) { cloud().setDeviceSetting(camera, 0, "storage", PlistValue::dictionary({{"disk", PlistValue(disks)}})); }
    // Takes a dictionary of record parameters, or an array to make the camera answer without a
    // usable settings object, which several tests rely on.
    void recordParams(const PlistValue& kept) { cloud().setDeviceSetting(camera, 0, "cmd:record", kept); }
    // Fixes the reply to one method for the whole device, with -1 in place of a channel. The value
    // carries either an "errorcode" for a refusal or "data" with the literal body to return.
    void script(const std::string& method, const PlistValue& value) { cloud().setDeviceSetting(camera, -1, "script:" + method, value); }
    static std::string hudText() {
        // A hidden HUD and a visible one without text both give an empty string, so an empty
        // result alone does not say that the HUD is gone; spinning() checks visibility as well.
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
    }
    static bool spinning() { return SVProgressHUD::isVisible() && hudText().empty(); }
    // By default moves the clock by exactly one poll interval and then lets the reply come in, so
    // one tick stands for at most one progress query. The tests count queries on that basis.
    void tick(NSTimeInterval seconds = Page::pollInterval) {
        loop->advance(seconds);
        answered();
    }
    // The footer's format confirmed in the tips pop-up, as a person does.
    void confirmFormat() {
        // A failed ASSERT leaves this helper and not the calling test, which then goes on to its
        // own checks. The button has to be enabled, so a format can be confirmed again only after
        // the previous one has ended.
        ASSERT_TRUE(page->formatButton() && page->formatButton()->isEnabled());
        page->formatButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        settle();
        // The tips controller is presented from the window's root controller, so it is looked up
        // there and not on the page.
        auto tips = std::dynamic_pointer_cast<SADeviceDeleteVC>(window->rootViewController()->presentedViewController());
        ASSERT_TRUE(tips);
        EXPECT_EQ(tips->text(), localized("device_formatter_tips"));
        tips->btnClick(tips->sureBtn());
        answered();
        // The short 0.1 s lets the dismissal pass while staying well below the poll interval, so
        // no progress query falls due before the test ticks the clock itself.
        settle(0.1);
    }
    // A missing row gives "?", which keeps it apart from a row that exists with an empty right
    // text, a case some tests expect.
    std::string rowText(const SAListBaseItem::Ptr& item) const { return item ? item->rightTitle : "?"; }
    NSInteger sections() const { return page->numberOfSectionsInTableView(*page->tableView()); }
    void snapshot(const std::string& name) {
        // Layout is forced first so that the picture shows the current frames. The PNG is written
        // for looking at; nothing here compares it.
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "settings-second-sd-" + name + ".png");
    }
    static PlistValue lastRecordSet() {
        // Gives the first entry of the parameter list in the newest record_set, or a null value
        // when none was sent, so a member check then fails as a mismatch. The size_t makes the
        // subscript a position and not a key.
        const auto sets = commands("record_set");
        return sets.empty() ? PlistValue() : sets.back()["param"]["record_params"][size_t(0)];
    }

    // Replaced by each open(), so a test that opens the page in a loop closes the old one itself
    // before the next round.
    Page::Ptr page;
};

// ---- The card and its state ----

TEST_F(SecondSdCardPageTest, EachStateWordShowsItsTextAndOnlyNoneEmptiesThePage) {
    const struct {
        const char* status;
        const char* key;
        // Tells whether the word counts as a card present. "broken" and "none" share one text, so
        // the text cannot tell them apart: "broken" keeps the section and the footer, "none" hides
        // both.
        bool card;
    } cases[] = {{"normal", "second_common_normal", true},     {"unformated", "NO_format", true},
                 {"formating", "formatting", true},            {"using", "second_common_using", true},
                 {"full", "second_common_SDAll", true},        {"idle", "second_common_SDZero", true},
                 {"broken", "second_common_DeviceNoSD", true}, {"none", "second_common_DeviceNoSD", false}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.status);
        storage({diskWith(item.status)});
        open();
        ASSERT_TRUE(page->storageModel() && page->storageModel()->info());
        EXPECT_EQ(page->storageModel()->hasSDK(), item.card);
        EXPECT_EQ(rowText(page->saveStatusItem()), localized(item.key));
        EXPECT_EQ(sections(), item.card ? 1 : 0);
        EXPECT_EQ(page->footerView()->isHidden(), !item.card);
        EXPECT_EQ(page->emptyView()->isHidden(), item.card);
        if (!item.card) {
            // No format without a card, whatever the button says.
            page->showTipFormatSDAlert();
            EXPECT_EQ(hudText(), localized("noSDCard"));
            EXPECT_FALSE(window->rootViewController()->presentedViewController());
            snapshot("without-card");
        }
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        // Puts the camera back to its starting state so that one round's card word does not reach
        // the next.
        cloud().reset();
    }
}

TEST_F(SecondSdCardPageTest, ADeviceWithoutMediaShowsTheEmptyPageAndTheFirstTexts) {
    // Differs from the "none" word: there the answer still holds a disk entry and info() exists,
    // while here the storage model arrives without any info. The page has to come out empty in
    // both cases.
    cloud().setDeviceSetting(camera, -1, "storageCardScript", PlistValue("absent"));
    open();
    ASSERT_TRUE(page->storageModel());
    EXPECT_FALSE(page->storageModel()->info());
    EXPECT_EQ(sections(), 0);
    EXPECT_TRUE(page->footerView()->isHidden());
    EXPECT_FALSE(page->emptyView()->isHidden());
    EXPECT_EQ(page->emptyView()->imageName(), "device_no_storage");
    EXPECT_EQ(page->emptyView()->titleLabel()->text(), localized("device_no_cardStorage"));
    EXPECT_EQ(rowText(page->saveStatusItem()), localized("second_common_DeviceNoSD"));
    // Without a medium the format button stays off even with the record settings known.
    ASSERT_TRUE(page->recordModel());
    EXPECT_FALSE(page->formatButton()->isEnabled());
    EXPECT_EQ(page->title(), localized("device_local_storage"));
}

TEST_F(SecondSdCardPageTest, TheRowsOfACardAndTheirTexts) {
    open();
    EXPECT_EQ(commands("storage_get_info").size(), 1u);
    ASSERT_EQ(commands("record_get").size(), 1u);
    EXPECT_EQ(commands("record_get")[0]["param"]["channelid"], PlistValue(0LL));
    ASSERT_EQ(sections(), 1);
    // The order is fixed, because other tests select rows by number: 3 is the mode, 4 the stream
    // and 5 the segment length.
    const auto& rows = *page->dataArr()[0]->itemArr;
    const char* titles[] = {"device_storage_type", "device_storage_status", "device_storage_space", "device_record_mode",
                            "second_Information_channel", "second_Information_timeLong"};
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->title, localized(titles[i]));
        // Row 2 is the usage row, taller because it holds the bar and its two lower labels.
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(NSInteger(i), 0)),
                         i == 2 ? 110 : 48);
    }
    // One past the last row, the height falls back to 0.01 and the row list is not read out of
    // range.
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(6, 0)), 0.01);
    EXPECT_EQ(rows[0]->rightTitle, localized("device_record_cover"));
    EXPECT_EQ(rowText(page->saveStatusItem()), localized("second_common_normal"));
    EXPECT_EQ(rowText(page->recordTypeItem()), localized("qzc_Manual_video"));
    EXPECT_EQ(rowText(page->recordChannelItem()), localized("HD"));
    EXPECT_EQ(rowText(page->recordFileTimeItem()), "10" + localized("second_Information_minute"));
    EXPECT_TRUE(page->formatButton()->isEnabled());
    EXPECT_FALSE(page->footerView()->isHidden());
    EXPECT_EQ(page->footerView()->frame().size, CGSizeMake(375, 74));
    EXPECT_EQ(page->tableView()->frame(), page->view()->bounds());
    EXPECT_FALSE(spinning());
    auto usage = std::dynamic_pointer_cast<SANimbravaSdInfoCell>(page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)));
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->rightLabel()->text(), "11.77G/29.72G");
    snapshot("with-card");
}

// ---- The usage row ----

TEST_F(SecondSdCardPageTest, TheUsageRowsEdges) {
    // The cell is tested without a page, at a fixed width of 375. With margins of 15 on both sides
    // the bar has 375 - 30 = 345 points, the factor used in the expected widths.
    auto cell = NSNew<SANimbravaSdInfoCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, SANimbravaSdInfoCell::reuseIdentifier);
    cell->setFrame(CGRectMake(0, 0, 375, 110));
    const std::string used = localized("device_storaged_used"), free = localized("device_storaged_canUsed");
    // Sizes arrive as text in megabytes. 100 stays "100.00M", while 150 turns into 150 / 1024 =
    // 0.15G. Of 30000 with 150 used, 29850 / 1024 = 29.15G is free and the share is 0.50%. Empty
    // or non-numeric text counts as zero.
    const struct {
        const char* size;
        const char* usedMB;
        const char* right;
        const char* left;
        const char* rest;
        // Expected width of the filled part: 100 of 30000 gives 345 * 100 / 30000 = 1.15 points. A
        // card of size zero gets 0.1, so there is no division by zero, and use beyond the size
        // stops at 345.
        CGFloat bar;
    } cases[] = {{"0", "0", "0.00M/0.00G", "0.00M  0.00%", "0.00M", 0.1},
                 {"30000", "100", "100.00M/29.30G", "100.00M  0.33%", "29.20G", 345 * 100 / 30000.0},
                 {"30000", "150", "0.15G/29.30G", "0.15G  0.50%", "29.15G", 345 * 150 / 30000.0},
                 // More used than the card holds: a full bar, nothing free.
                 {"1000", "1500", "1.46G/0.98G", "1.46G  100.00%", "0.00M", 345},
                 {"", "abc", "0.00M/0.00G", "0.00M  0.00%", "0.00M", 0.1}};
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.size) + "/" + item.usedMB);
        auto disk = NSNew<SASecondSDInfoModel_result_disk>();
        disk->sizeMB = item.size;
        disk->usedMB = item.usedMB;
        cell->setObj(disk);
        // The frame of the bar is read below, so layout has to run after the new values are set.
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->rightLabel()->text(), item.right);
        EXPECT_EQ(cell->leftsizeLab()->text(), used + item.left);
        EXPECT_EQ(cell->sizeLab()->text(), free + item.rest);
        EXPECT_NEAR(cell->progressView()->frame().size.width, item.bar, 0.01);
        // The same numbers from a first-generation card.
        auto card = NSNew<SAOneRecevieData_nStorage>();
        card->nTotalSize = item.size;
        card->nUsedSize = item.usedMB;
        cell->setObj(card);
        EXPECT_EQ(cell->rightLabel()->text(), item.right);
    }
    cell->setObj(NSNew<NSObject>());
    EXPECT_EQ(cell->rightLabel()->text(), "0.00M/0.00G");
    auto item = NSNew<SAListBaseItem>();
    item->initWithTitle("Space", "");
    cell->loadItem(item, true);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->titleLabel()->text(), "Space");
    EXPECT_FALSE(cell->line()->isHidden());
    EXPECT_EQ(cell->titleLabel()->frame(), CGRectMake(15, 15, 200, 16));
    EXPECT_EQ(cell->bottomView()->frame(), CGRectMake(15, 46, 345, 6));
    EXPECT_EQ(cell->leftsizeLab()->frame(), CGRectMake(15, 70, 200, 16));
    // The free-space label is checked by its right edge, 375 - 15 = 360, because it is aligned to
    // that margin.
    EXPECT_EQ(CGRectGetMaxX(cell->sizeLab()->frame()), 360);
}

// ---- Formatting ----

TEST_F(SecondSdCardPageTest, AFormatPolledTwiceThenFinishedReadsTheCardAgain) {
    open();
    confirmFormat();
    const auto formats = commands("storage_format");
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0]["param"]["diskNum"], PlistValue(0LL));
    EXPECT_EQ(formats[0]["param"]["diskName"], PlistValue("SD"));
    EXPECT_EQ(formats[0]["param"]["channelid"], PlistValue(0LL));
    EXPECT_TRUE(page->isPolling());
    EXPECT_FALSE(page->formatButton()->isEnabled());
    EXPECT_TRUE(spinning());
    EXPECT_TRUE(commands("storage_format_get_progress").empty()) << "the first query comes after 2 s";
    snapshot("formatting");
    // The camera reports the format as unfinished for the first two queries, so the page must stay
    // locked with the spinner on. The third query, after the loop, brings the finish.
    for (int poll = 1; poll <= 2; ++poll) {
        tick();
        EXPECT_EQ(commands("storage_format_get_progress").size(), size_t(poll));
        EXPECT_TRUE(page->isPolling());
        EXPECT_TRUE(spinning());
    }
    // The progress query has to name the same disk and channel as the format command, so the
    // parameters are compared as a whole.
    EXPECT_EQ(commands("storage_format_get_progress")[0]["param"], formats[0]["param"]);
    tick();
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(hudText(), localized("SDCodeFormat"));
    EXPECT_TRUE(page->formatButton()->isEnabled());
    EXPECT_EQ(commands("storage_get_info").size(), 2u) << "read again, quietly";
    EXPECT_EQ(hudText(), localized("SDCodeFormat"));
    // A further interval passes with the count still at 3, which shows that the timer really
    // stopped and not just the flag.
    tick();
    EXPECT_EQ(commands("storage_format_get_progress").size(), 3u);
}

TEST_F(SecondSdCardPageTest, EveryFormOfAFailedQueryEndsTheFormat) {
    // Opening part of a successful reply, cut off right after "result":. Each case adds its own
    // result and the closing brace. With errorcode 0 the failure has to come from the result's
    // content: "finished" counts only together with a fitting status, and a missing member or a
    // null result fails too.
    const std::string done = R"({"method":"storage_format_get_progress","error":{"errorcode":0},"result":)";
    const struct {
        const char* name;
        PlistValue script;
    } cases[] = {{"refused", PlistValue::dictionary({{"errorcode", 32602LL}})},
                 {"not JSON", PlistValue::dictionary({{"data", "<html>busy</html>"}})},
                 {"still formating though finished", PlistValue::dictionary({{"data", PlistValue(done + R"({"status":"formating","finished":true}})")}})},
                 {"without finished", PlistValue::dictionary({{"data", PlistValue(done + R"({"status":"normal"}})")}})},
                 {"without result", PlistValue::dictionary({{"data", PlistValue(done + "null}")}})}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        open();
        confirmFormat();
        // Only the progress method is scripted, so the format itself is accepted and polling
        // starts; the first query then ends it.
        script("storage_format_get_progress", item.script);
        tick();
        EXPECT_FALSE(page->isPolling());
        EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
        EXPECT_TRUE(page->formatButton()->isEnabled());
        // A failed query is not repeated: another interval leaves the count at 1. That count holds
        // in every round because the reset below also clears the command log.
        tick();
        EXPECT_EQ(commands("storage_format_get_progress").size(), 1u);
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        cloud().reset();
    }
}

TEST_F(SecondSdCardPageTest, ARefusedFormatStartsNoQueries) {
    open();
    // Has to be stored before the confirmation, since the format command is sent and answered
    // inside confirmFormat().
    script("storage_format", PlistValue::dictionary({{"errorcode", 32602LL}}));
    confirmFormat();
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(page->formatButton()->isEnabled());
    tick();
    EXPECT_TRUE(commands("storage_format_get_progress").empty());
}

TEST_F(SecondSdCardPageTest, ACardThatStaysFormatingIsGivenUpAfterTheBound) {
    // With -1 the camera never reports the end of the format, so the page's own limit is what
    // stops the polling.
    cloud().setDeviceSetting(camera, -1, "storageFormatScript", PlistValue::dictionary({{"unfinished", -1LL}}));
    open();
    // The limit counts queries. With 3, the ticks one to three each send a query and the page
    // still waits; the fourth tick finds the limit reached and fails without sending another.
    page->setPollLimit(3);
    confirmFormat();
    for (int poll = 1; poll <= 3; ++poll) {
        tick();
        EXPECT_TRUE(page->isPolling());
        EXPECT_TRUE(spinning());
    }
    tick();
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(commands("storage_format_get_progress").size(), 3u);
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(page->formatButton()->isEnabled());
    // Leaving mid-format stops the queries too.
    page->setPollLimit(150);
    // With 150 queries at 2 s each the limit lies 300 s away, so the end of polling seen below
    // comes from leaving the page. The total stays at 3 because this second format is left before
    // its first query.
    confirmFormat();
    ASSERT_TRUE(page->isPolling());
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(page->isPolling());
    tick();
    EXPECT_EQ(commands("storage_format_get_progress").size(), 3u);
}

TEST_F(SecondSdCardPageTest, AFormatWaitingForRecordSettingsAsksOnceThenGoesOnOrFails) {
    // An empty array gives the page a record model whose infoDict is empty. The format button is
    // enabled in that state, but a format first has to fetch the settings again.
    recordParams(PlistValue(NSArray{}));
    open();
    ASSERT_TRUE(page->recordModel());
    EXPECT_TRUE(page->recordModel()->infoDict.empty());
    EXPECT_EQ(rowText(page->recordTypeItem()), "");
    // Still none on the second answer: the format ends instead of asking again and again.
    confirmFormat();
    EXPECT_EQ(commands("record_get").size(), 2u);
    EXPECT_TRUE(commands("storage_format").empty());
    // The flag marks a format that waits for record settings. It has to be cleared on failure, or
    // the page would still count the format as pending.
    EXPECT_FALSE(page->toFormatBool());
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(page->formatButton()->isEnabled());
    tick();
    EXPECT_EQ(commands("record_get").size(), 2u);

    // The settings arrive with the second answer: the format goes on.
    recordParams(PlistValue::dictionary());
    // Unlike the empty array, an empty dictionary leads to a usable settings object. The whole
    // chain runs within this one confirmation: ask for the settings, receive them, send the
    // format, start polling.
    confirmFormat();
    EXPECT_EQ(commands("record_get").size(), 3u);
    EXPECT_EQ(commands("storage_format").size(), 1u);
    EXPECT_TRUE(page->isPolling());
    EXPECT_FALSE(page->recordModel()->infoDict.empty());
}

// ---- Recording settings ----

TEST_F(SecondSdCardPageTest, TheModePopUpSendsTheWholeParametersWithTheChosenMode) {
    recordParams(PlistValue::dictionary({{"quality", "high"}}));
    open();
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(3, 0));
    settle();
    auto popUp = page->recordTypeAlert();
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->superview(), window);
    EXPECT_EQ(popUp->titleLabel()->text(), localized("Video_mode"));
    std::vector<std::string> titles;
    for (const auto& choice : popUp->mDataArr()) titles.push_back(choice->title);
    // The order matters, as the tests pick choices by position: 0 manual, 1 disconnect, 2
    // scheduled, 3 stop.
    EXPECT_EQ(titles, (std::vector<std::string>{localized("qzc_Manual_video"), localized("PlayBack_alarmType_D"),
                                                localized("PlayBack_alarmType_T"), localized("qzc_Stop_video")}));
    EXPECT_TRUE(popUp->mDataArr()[0]->switchIsOn);
    snapshot("mode-popup");
    popUp->didSelectRowAtIndexPath(*popUp->tableView(), NSIndexPath::indexPathForRow(1, 0));
    popUp->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    answered();
    EXPECT_FALSE(popUp->superview());
    const PlistValue sent = lastRecordSet();
    // The three flags exclude each other: picking one mode sets its flag and clears the others,
    // while the remaining parameters travel along in the same command.
    EXPECT_EQ(sent["normal_record"], PlistValue(false));
    EXPECT_EQ(sent["disconnect_record"], PlistValue(true));
    EXPECT_EQ(sent["time_record"], PlistValue(false));
    EXPECT_EQ(sent["quality"], PlistValue("high")) << "members the page does not know go back unchanged";
    EXPECT_EQ(sent["channelid"], PlistValue(0LL));
    EXPECT_EQ(sent["packettimelen"], PlistValue(10LL));
    EXPECT_TRUE(sent["task"]["time"].isArray());
    EXPECT_EQ(rowText(page->recordTypeItem()), localized("PlayBack_alarmType_D"));
    EXPECT_FALSE(spinning());
    EXPECT_EQ(commands("storage_get_info").size(), 2u) << "a quiet read after the change";
    // The stop choice clears all three.
    page->showSelectRecordTypeAlert();
    // Hands the last choice straight to the page, skipping the pop-up's own selection and button.
    page->changeRecordType(page->recordTypeAlert()->mDataArr().back());
    answered();
    EXPECT_EQ(lastRecordSet()["disconnect_record"], PlistValue(false));
    EXPECT_EQ(rowText(page->recordTypeItem()), localized("qzc_Stop_video"));
}

TEST_F(SecondSdCardPageTest, EmptyRecordParametersOfferOnlyStopSwitchedOn) {
    // A list whose entry is not an object is treated like missing settings: the texts stay empty
    // and no mode can be derived, which leaves stop as the single choice.
    recordParams(PlistValue(NSArray{PlistValue("no object")}));
    open();
    EXPECT_EQ(rowText(page->recordTypeItem()), "");
    EXPECT_EQ(rowText(page->recordFileTimeItem()), "");
    page->showSelectRecordTypeAlert();
    auto first = page->recordTypeAlert();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->mDataArr().size(), 1u);
    EXPECT_EQ(first->mDataArr()[0]->title, localized("qzc_Stop_video"));
    EXPECT_TRUE(first->mDataArr()[0]->switchIsOn);
    // A second opening replaces the first pop-up.
    page->showSelectRecordTypeAlert();
    EXPECT_FALSE(first->superview());
    ASSERT_TRUE(page->recordTypeAlert());
    EXPECT_EQ(page->recordTypeAlert()->superview(), window);
}

TEST_F(SecondSdCardPageTest, ScheduledRecordingWithoutAScheduleAlertsAndSendsNothing) {
    // The schedule list is present but empty. The page has to notice this before sending, because
    // the scheduled mode would otherwise have no times to record at.
    recordParams(PlistValue::dictionary({{"task", PlistValue::dictionary({{"time", PlistValue(NSArray{})}})}}));
    open();
    page->showSelectRecordTypeAlert();
    auto popUp = page->recordTypeAlert();
    ASSERT_TRUE(popUp);
    popUp->didSelectRowAtIndexPath(*popUp->tableView(), NSIndexPath::indexPathForRow(2, 0));
    popUp->sureButtonDidClicked();
    settle();
    EXPECT_TRUE(commands("record_set").empty());
    std::shared_ptr<QZAlertView> alert;
    for (const auto& view : window->subviews())
        if (auto found = std::dynamic_pointer_cast<QZAlertView>(view)) alert = found;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message().value_or(""), localized("second_common_NoSwitchTimeVideo"));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), localized("device_SDCardNoDesBtn"));
    EXPECT_FALSE(alert->buttonOther());
    EXPECT_EQ(rowText(page->recordTypeItem()), localized("qzc_Manual_video"));
}

TEST_F(SecondSdCardPageTest, ARefusedChangeKeepsTheModeInForce) {
    open();
    script("record_set", PlistValue::dictionary({{"errorcode", 32602LL}}));
    page->showSelectRecordTypeAlert();
    page->changeRecordType(page->recordTypeAlert()->mDataArr()[1]);
    answered();
    EXPECT_EQ(commands("record_set").size(), 1u);
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_EQ(rowText(page->recordTypeItem()), localized("qzc_Manual_video"));
    // The stored settings must also be unchanged, not just the row's text. Otherwise a later
    // change, which sends the whole set, would carry the refused mode along.
    EXPECT_EQ(page->recordModel()->infoDict["normal_record"], PlistValue(true));
}

TEST_F(SecondSdCardPageTest, TheStreamDialogSendsTheMarkedStream) {
    open();
    // Row 4 opens the stream dialog; its two buttons are then found by tag inside the dialog's
    // body.
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(4, 0));
    settle();
    auto alert = page->streamAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), Page::streamAlertTag);
    EXPECT_EQ(alert->title().value_or(""), localized("second_common_VideoDefinition"));
    auto hd = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(Page::hdButtonTag));
    auto sd = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(Page::sdButtonTag));
    ASSERT_TRUE(hd && sd);
    EXPECT_TRUE(hd->isSelected());
    EXPECT_FALSE(sd->isSelected());
    EXPECT_EQ(sd->frame(), CGRectMake(215, 75, 35, 35));
    snapshot("stream-dialog");
    sd->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(sd->isSelected());
    EXPECT_FALSE(hd->isSelected());
    // The mark lives in a copy, 0 for HD and 1 for SD, and reaches the camera only on
    // confirmation.
    EXPECT_EQ(page->streamCopy(), 1);
    // Cancel sends nothing; confirm sends the marked stream.
    page->alertView(*alert, 0);
    EXPECT_TRUE(commands("record_set").empty());
    alert->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    answered();
    settle();
    EXPECT_EQ(lastRecordSet()["streamid"], PlistValue(1LL));
    EXPECT_EQ(lastRecordSet()["normal_record"], PlistValue(true));
    EXPECT_EQ(rowText(page->recordChannelItem()), localized("SD"));
    // Another tag changes nothing.
    auto stray = UIButton::buttonWithType(UIButtonTypeCustom);
    stray->setTag(5);
    // A tag that belongs to neither stream button must leave the copy at 1.
    page->btnClick(stray);
    EXPECT_EQ(page->streamCopy(), 1);
}

TEST_F(SecondSdCardPageTest, TheLengthListSendsTheChosenMinutes) {
    recordParams(PlistValue::dictionary({{"packettimelen", 20LL}}));
    open();
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(5, 0));
    settle();
    auto alert = page->nimbravaAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), Page::timeAlertTag);
    const std::string minute = localized("second_Information_minute");
    EXPECT_EQ(alert->tableViewArr(), (std::vector<std::string>{"5" + minute, "10" + minute, "20" + minute, "30" + minute}));
    // The list opens on the length in force: 20 minutes sits at index 2 of 5, 10, 20 and 30.
    EXPECT_EQ(alert->tableViewIndex(), 2);
    snapshot("length-list");
    // The fourth row chosen, on the wheel or in the rows, as the list shows them.
    if (alert->pickView()) {
        alert->didSelectRow(*alert->pickView(), 3, 0);
    } else {
        auto row = UIButton::buttonWithType(UIButtonTypeCustom);
        // Tag 1003 stands for row index 3, the rows being numbered from 1000, so both branches
        // choose 30 minutes.
        row->setTag(1003);
        alert->cellBgBtnClick(row);
    }
    alert->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    answered();
    settle();
    EXPECT_EQ(lastRecordSet()["packettimelen"], PlistValue(30LL));
    EXPECT_EQ(rowText(page->recordFileTimeItem()), "30" + minute);
    // An index past the list sends 5.
    page->nimbravaAlertView(*alert, 1, "", 9, std::nullopt, 0);
    answered();
    EXPECT_EQ(lastRecordSet()["packettimelen"], PlistValue(5LL));
}

TEST_F(SecondSdCardPageTest, TheDevicesOwnLengthsAndAnAbsentLength) {
    // The camera's own list takes the place of the built-in four lengths. The current length is
    // null, so the row stays empty and the list opens at index 0.
    recordParams(PlistValue::dictionary({{"packettimelen", PlistValue()}, {"packettimelen_list", PlistValue(NSArray{PlistValue(15LL), PlistValue(45LL)})}}));
    open();
    EXPECT_EQ(rowText(page->recordFileTimeItem()), "");
    page->showTimeAlert();
    auto alert = page->nimbravaAlertView();
    ASSERT_TRUE(alert);
    const std::string minute = localized("second_Information_minute");
    EXPECT_EQ(alert->tableViewArr(), (std::vector<std::string>{"15" + minute, "45" + minute}));
    EXPECT_EQ(alert->tableViewIndex(), 0);
    // Index 1 must be looked up in the camera's list and send 45; the built-in list would give 10.
    page->nimbravaAlertView(*alert, 1, "", 1, std::nullopt, 0);
    answered();
    EXPECT_EQ(lastRecordSet()["packettimelen"], PlistValue(45LL));
    EXPECT_EQ(rowText(page->recordFileTimeItem()), "45" + minute);
}

TEST_F(SecondSdCardPageTest, ARecordChangeWithoutAnswerFailsAtFourteenSeconds) {
    open();
    // Holds back the answer on the relay path. The spinner still turning after 13.9 s on the
    // loop's clock shows that the 3000 ms do not elapse on that clock, so the time-out comes
    // first.
    NimbravaTest::ForcedReply slow;
    slow.path = "/relay";
    slow.delayMs = 3000;
    cloud().force(slow);
    page->showTimeAlert();
    page->nimbravaAlertView(*page->nimbravaAlertView(), 1, "", 0, std::nullopt, 0);
    // Stops just short of the limit; the further 0.1 s brings the total to 14.0 s and the failure
    // text must appear. The two steps pin the moment from both sides.
    loop->advance(13.9);
    EXPECT_TRUE(spinning());
    loop->advance(0.1);
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    // The late answer then takes its course.
    answered();
    // The time-out ends the waiting but does not withdraw the command: the camera has received 5
    // minutes, and the row follows it once the answer is in.
    EXPECT_EQ(lastRecordSet()["packettimelen"], PlistValue(5LL));
    EXPECT_EQ(rowText(page->recordFileTimeItem()), "5" + localized("second_Information_minute"));
}

}  // namespace
