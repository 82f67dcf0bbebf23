// The cloud-recording switch page against the local service, on the run loop's clock: its rows and their look,
// the state read at load (on, off, absent, other texts, refused, failed), the channel's name or the device's,
// flips accepted both ways with the opener told, refused and failed flips redrawn from the unchanged row,
// a flip to the value the row holds sending nothing, and the channel named as a number.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIEventInjector.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "app/settings/ViewChecks.h"
#include "cloud/SACloudStorageSettingController.h"
#include "common/controls/LQXSwitch.h"
#include "home/SAChannelModel.h"
#include "messages/model/SAMessageTools.h"
#include "support/TextFit.h"

namespace {

using namespace SettingsTest;

// Drives the cloud-recording switch page against a local service and compares four things after
// each step: the row model, the drawn switch, the text HUD and the requests sent. A test first
// sets the service's state or forces a reply, because the page reads its state as it opens. It
// then opens the page and flips the switch by touch or calls the page directly. The fixture holds
// the page, the touch injector and a running record of what the opener was told. Clearing the
// service's request log between steps lets a count cover one step alone.
const char* const kSwitchStatusPath = "/v1/udms/device/get_cloud_storage_status";
const char* const kSwitchChangePath = "/v1/udms/device/update_cloud_storage_status";

class SACloudStorageSettingControllerTest : public SettingsPageTest {
protected:
    // The page is let go before the base class takes down its own set-up, so this fixture no
    // longer holds it by then.
    void TearDown() override {
        page.reset();
        SettingsPageTest::TearDown();
    }
    // The device and the channel get different names, so a check on the name row can tell which of
    // them was shown. The channel id is a text, as the model holds it; the page turns "0" into a
    // number when it sends it.
    SAChannelModel::Ptr channel(const std::string& channelName = "Garden channel", const std::string& channelId = "0") {
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = cloudCamera;
        model->channelId = channelId;
        model->deviceName = "Garden";
        model->channelName = channelName;
        return model;
    }
    // The service's recording state of the camera's channel, set as the page would.
    void keep(const std::string& status) {
        // The id goes as the text "0" here and as the number 0 in kept(); the service takes both
        // as the same channel.
        PlistValue reply = post(kSwitchChangePath, PlistValue::dictionary({{"deviceSn", cloudCamera}, {"channelId", "0"}, {"status", status}}));
        ASSERT_EQ(reply["code"].longLongValue(), 1000);
        // The stored state survives this reset, while the request just made leaves the log.
        // Without it, a later count of change requests would include this one.
        cloud().reset();
    }
    // Asks the service itself, so a check on the stored state does not lean on what the page
    // shows.
    std::string kept() {
        PlistValue reply = post(kSwitchStatusPath, PlistValue::dictionary({{"deviceSn", cloudCamera}, {"channelId", PlistValue(0LL)}}));
        return reply["data"]["status"].stringValue();
    }
    // The model and the block are set before the push, since the page asks for the state when it
    // loads. A second call in one test pushes a further page, and the fixture then follows the
    // newest one.
    void open(SAChannelModel::Ptr model) {
        page = NSNew<SACloudStorageSettingController>();
        page->setChannelModel(std::move(model));
        // The flag is true when recording was switched off and false when it was switched on.
        // Nothing empties the record within a test, so entries add up over several flips.
        page->setStorageSettingBlock([this](bool locked) { told.push_back(locked); });
        push(page);
        answered();
    }
    // Layout comes last, after the reply has been handled, so that cells are read in their updated
    // state.
    void answered() {
        ASSERT_TRUE(idle());
        loop->runUntilIdle();
        window->layoutIfNeeded();
    }
    // A table has cells only for rows it has laid out, hence the layout first. The result is null
    // when the row has no cell or the cell is of another class.
    LVFormTableViewCell::Ptr cell(NSInteger section, NSInteger row) {
        page->tableView()->layoutIfNeeded();
        // The index path takes the row first and the section second, the reverse of this helper
        // and of the form model's item().
        return std::dynamic_pointer_cast<LVFormTableViewCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    }
    LVFormItemModel::Ptr recordingRow() const { return page->formModel()->item(1, 0); }
    // Reads the drawn control, not the model, so the tests can compare the two. A missing cell
    // counts as off.
    bool switchShowsOn() {
        auto shown = cell(1, 0);
        return shown && shown->aswitch()->isOn();
    }
    // The user turns the switch, waits for the reply, and the text HUD that it may leave.
    void flip() {
        // The tap reaches the control as a touch would, so the switch's own event handling is part
        // of what is tested.
        touches.tap(cell(1, 0)->aswitch());
        answered();
    }

    SACloudStorageSettingController::Ptr page;
    // One entry for each accepted flip, in order; refused, failed and needless flips must add
    // none.
    std::vector<bool> told;
    UIEventInjector touches{nullptr};
};

TEST_F(SACloudStorageSettingControllerTest, TheRowsShowTheChannelTheSwitchAndTheTip) {
    keep("OPEN");
    open(channel());
    EXPECT_EQ(page->navigationItem()->title(), NSLocalizedString("cloud_set_title", ""));
    auto table = page->tableView();
    EXPECT_EQ(table->superview(), page->view());
    // The table stops short of the view's bottom by the safe margin.
    EXPECT_EQ(table->frame().size.height, page->view()->bounds().size.height - lvTabbarSafeBottomMargin());
    EXPECT_TRUE(sameColour(table->backgroundColor(), "#F7F7F8"));
    EXPECT_DOUBLE_EQ(table->contentInset().top, lvAdaptedWidth(10));
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    ASSERT_EQ(page->numberOfSectionsInTableView(*table), 2);
    EXPECT_EQ(page->numberOfRowsInSection(*table, 0), 1);
    EXPECT_EQ(page->numberOfRowsInSection(*table, 1), 2);

    auto name = page->formModel()->item(0, 0);
    EXPECT_EQ(name->funcName, NSLocalizedString("cloud_set_item0", ""));
    EXPECT_EQ(name->accessoryType, LVFormItemModel::AccessoryNone);
    EXPECT_EQ(name->detailText, "Garden channel");
    EXPECT_EQ(cell(0, 0)->detailLabel()->text(), "Garden channel");
    auto recording = recordingRow();
    EXPECT_EQ(recording->funcName, NSLocalizedString("cloud_set_item1", ""));
    EXPECT_EQ(recording->accessoryType, LVFormItemModel::AccessorySwitch);
    EXPECT_FALSE(recording->showLine);
    // The field called gender holds the row's on state, and the switch is drawn from it.
    EXPECT_TRUE(recording->gender);
    EXPECT_TRUE(switchShowsOn());
    EXPECT_EQ(cell(1, 0)->aswitch()->accessibilityIdentifier(), "cloudRecordingSwitch");
    auto tip = page->formModel()->item(1, 1);
    EXPECT_EQ(tip->cellType, LVFormItemModel::Show);
    EXPECT_EQ(tip->tipsStr, NSLocalizedString("cloud_set_item2", ""));
    EXPECT_TRUE(sameColour(tip->tipsBackColor, "#FFFFFF"));
    EXPECT_TRUE(sameColour(tip->tipsTitleColor, "#999999"));

    // Each pair is section, then row. Only {1, 1}, the tip, expects the adapted height of 60; the
    // other two expect 48.
    const CGFloat heights[][2] = {{0, 0}, {1, 0}, {1, 1}};
    for (const auto& at : heights) {
        const auto path = NSIndexPath::indexPathForRow(NSInteger(at[1]), NSInteger(at[0]));
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*table, path), at[0] == 1 && at[1] == 1 ? lvAdaptedWidth(60) : lvAdaptedWidth(48));
    }
    EXPECT_EQ(page->heightForHeaderInSection(*table, 0), 0);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*table, 1), lvAdaptedWidth(10));
    EXPECT_TRUE(sameColour(page->viewForHeaderInSection(*table, 1)->backgroundColor(), "#F6F7FA"));
    settle(1);
    NimbravaTest::expectTextsWhole(window, "the switch page");
    // The row's rectangle is in the table's coordinates and the label's frame in those of its own
    // parent. The label's bottom is therefore compared with the row's height, not with the row's
    // bottom edge.
    const CGRect tipRow = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 1));
    const CGRect tipText = cell(1, 1)->danTipsLab()->frame();
    EXPECT_LE(CGRectGetMaxY(tipText), tipRow.size.height) << "the tip fits its row";
    picture("SACloudStorageSettingController-on.png");
}

// What the page asked for, and how it reads the state: only the exact text "OPEN" is on.
TEST_F(SACloudStorageSettingControllerTest, OnlyTheTextOpenShowsTheSwitchOn) {
    struct Case {
        const char* what;
        std::string body;
        bool on;
    };
    // Every body carries code 1000, so each read is accepted. The name therefore shows and no HUD
    // stays, even when the state is missing or of another type.
    const Case cases[] = {
        {"OPEN", R"({"code":1000,"msg":"ok","data":{"status":"OPEN"}})", true},
        {"CLOSE", R"({"code":1000,"msg":"ok","data":{"status":"CLOSE"}})", false},
        {"absent", R"({"code":1000,"msg":"ok","data":{}})", false},
        {"null data", R"({"code":1000,"msg":"ok","data":null})", false},
        {"lower case", R"({"code":1000,"msg":"ok","data":{"status":"open"}})", false},
        {"a number", R"({"code":1000,"msg":"ok","data":{"status":1}})", false},
    };
    for (const auto& c : cases) {
        cloud().force(withBody(kSwitchStatusPath, c.body));
        open(channel());
        EXPECT_EQ(recordingRow()->gender, c.on) << c.what;
        EXPECT_EQ(switchShowsOn(), c.on) << c.what;
        EXPECT_EQ(page->formModel()->item(0, 0)->detailText, "Garden channel") << c.what;
        EXPECT_FALSE(SVProgressHUD::isVisible()) << c.what;
        // Exactly one read per opening; the reset at the end of each round keeps this count true
        // for the next case.
        const auto bodies = sent(kSwitchStatusPath);
        ASSERT_EQ(bodies.size(), 1u) << c.what;
        EXPECT_EQ(bodies[0]["deviceSn"].stringValue(), cloudCamera);
        EXPECT_TRUE(bodies[0]["channelId"].isNumber()) << "one channel for this page and the cloud-storage page";
        EXPECT_EQ(bodies[0]["channelId"].longLongValue(), 0);
        cloud().reset();
    }
    // After the forced replies, the off state is read once more from what the service really
    // stores.
    keep("CLOSE");
    open(channel());
    EXPECT_FALSE(switchShowsOn());
    settle(1);
    picture("SACloudStorageSettingController-off.png");
}

TEST_F(SACloudStorageSettingControllerTest, AChannelWithoutANameShowsTheDevicesName) {
    keep("OPEN");
    open(channel(""));
    EXPECT_EQ(page->formModel()->item(0, 0)->detailText, "Garden");
    EXPECT_EQ(cell(0, 0)->detailLabel()->text(), "Garden");
    settle(1);
    picture("SACloudStorageSettingController-no-name.png");
}

// A refused or failed read leaves the first state: the switch off and no name.
TEST_F(SACloudStorageSettingControllerTest, ARefusedOrFailedReadLeavesTheSwitchOffWithoutAName) {
    // The service holds "OPEN" throughout, so a switch that shows off can only come from the
    // failed read and not from the stored state.
    keep("OPEN");
    struct Case {
        const char* what;
        ForcedReply reply;
        std::string text;  // the text HUD left, empty: none
    };
    const std::string explained = SAMessageTools::getCodeMessageWithCode(3007);
    // An empty text here would make the first case expect no HUD at all, and it would then no
    // longer prove that the code is explained.
    ASSERT_FALSE(explained.empty());
    // A code with a known text shows that text, and an unknown one such as 4321 shows the
    // service's own message. A reply without a code counts as a failure even though its data says
    // "OPEN", and gives the general network text. The last three leave no text.
    const Case cases[] = {
        {"explained code", refusedUndone(kSwitchStatusPath, 3007), explained},
        {"unexplained code", withBody(kSwitchStatusPath, R"({"code":4321,"msg":"not today","data":null})"), "not today"},
        {"no code", withBody(kSwitchStatusPath, R"({"msg":"ok","data":{"status":"OPEN"}})"),
         NSLocalizedString("network_error_again", "")},
        {"not an object", withBody(kSwitchStatusPath, "[1000]"), ""},  // the client's own failures
        {"not JSON", withBody(kSwitchStatusPath, "<html>"), ""},
        {"transport failure", dropped(kSwitchStatusPath), ""},
    };
    for (const auto& c : cases) {
        cloud().force(c.reply);
        open(channel());
        EXPECT_FALSE(recordingRow()->gender) << c.what;
        EXPECT_FALSE(switchShowsOn()) << c.what;
        // The model does have a channel name; the row is filled only once a read is accepted.
        EXPECT_EQ(page->formModel()->item(0, 0)->detailText, "") << c.what;
        EXPECT_EQ(hudText(), c.text) << c.what;
        // A HUD that is visible where no text is expected would be a spinner left running. Cases
        // with a text are exempt, as their HUD may still be up.
        EXPECT_FALSE(SVProgressHUD::isVisible() && c.text.empty()) << c.what << ": the spinner is gone";
        cloud().reset();
        // Gives a text HUD time to go, so that the next case does not read this one's text.
        settle(5);
    }
}

TEST_F(SACloudStorageSettingControllerTest, AcceptedFlipsWriteTheRowAndTellTheOpener) {
    keep("OPEN");
    open(channel());
    ASSERT_TRUE(switchShowsOn());
    flip();
    auto bodies = sent(kSwitchChangePath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["deviceSn"].stringValue(), cloudCamera);
    EXPECT_TRUE(bodies[0]["channelId"].isNumber());
    // The request carries the wanted state, not the present one: the row was on, so the flip sends
    // "CLOSE".
    EXPECT_EQ(bodies[0]["status"].stringValue(), "CLOSE");
    EXPECT_FALSE(recordingRow()->gender);
    EXPECT_FALSE(switchShowsOn());
    EXPECT_EQ(told, (std::vector<bool>{true})) << "switched off: locked";
    EXPECT_EQ(kept(), "CLOSE");
    EXPECT_FALSE(SVProgressHUD::isVisible());

    // Clears the log but not the opener's record, so the next flip counts one request while the
    // record grows to two entries.
    cloud().reset();
    flip();
    bodies = sent(kSwitchChangePath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["status"].stringValue(), "OPEN");
    EXPECT_TRUE(recordingRow()->gender);
    EXPECT_TRUE(switchShowsOn());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(kept(), "OPEN");

    // Without a block the page still writes the row.
    page->setStorageSettingBlock(nullptr);
    flip();
    EXPECT_FALSE(recordingRow()->gender);
    // Still the two entries from the earlier flips; the third flip had no block to call.
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(SACloudStorageSettingControllerTest, AFlipToTheValueTheRowHoldsSendsNothing) {
    keep("OPEN");
    open(channel());
    // Called directly because a tap would change the value. The row already holds true, so the
    // page must return without a request, a spinner or a word to the opener.
    page->switchValueChanged(true, recordingRow(), NSIndexPath::indexPathForRow(0, 1));
    answered();
    EXPECT_TRUE(sent(kSwitchChangePath).empty());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_TRUE(told.empty());
}

// A refused or failed flip: the service keeps its state, and so do the row and the switch.
TEST_F(SACloudStorageSettingControllerTest, ARefusedOrFailedFlipPutsTheSwitchBack) {
    keep("OPEN");
    open(channel());
    const std::string explained = SAMessageTools::getCodeMessageWithCode(3007);
    struct Case {
        const char* what;
        ForcedReply reply;
        std::string text;
    };
    // All cases run on one open page, so each failure has to leave the row on for the next flip to
    // be a switch-off again.
    const Case cases[] = {
        {"explained code", refusedUndone(kSwitchChangePath, 3007), explained},
        {"unexplained code", withBody(kSwitchChangePath, R"({"code":4321,"msg":"not today","data":null})"), "not today"},
        {"no code", withBody(kSwitchChangePath, R"({"msg":"ok"})"), NSLocalizedString("network_error_again", "")},
        {"transport failure", dropped(kSwitchChangePath), ""},
    };
    for (const auto& c : cases) {
        cloud().force(c.reply);
        flip();
        // Proves that a request went out, so the unchanged row is the answer to a failure and not
        // to a flip that was never sent.
        EXPECT_FALSE(sent(kSwitchChangePath).empty()) << c.what;
        EXPECT_TRUE(recordingRow()->gender) << c.what;
        EXPECT_TRUE(switchShowsOn()) << c.what << ": redrawn from the row";
        EXPECT_EQ(hudText(), c.text) << c.what;
        EXPECT_TRUE(told.empty()) << c.what;
        // The forced reply is withdrawn before the service is asked for its state and before the
        // next flip.
        cloud().reset();
        EXPECT_EQ(kept(), "OPEN") << c.what;
        settle(5);
    }
    // The next flip goes through.
    flip();
    EXPECT_FALSE(switchShowsOn());
    // A single entry after five flips: the four that failed told the opener nothing.
    EXPECT_EQ(told, (std::vector<bool>{true}));
}

// The channel goes as a number when its text is one; another text goes as it is and the service refuses it
// rather than taking channel 0. The service reads the number and the numeric text as one channel.
TEST_F(SACloudStorageSettingControllerTest, TheChannelGoesAsANumberAndATextThatIsNoneIsRefused) {
    keep("OPEN");
    open(channel("Garden channel", "x1"));
    auto bodies = sent(kSwitchStatusPath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["channelId"].stringValue(), "x1");
    EXPECT_FALSE(hudText().empty()) << "the refusal is told";
    EXPECT_FALSE(switchShowsOn());
    // The refused read left the row off, so going through switchValueChanged with false would
    // match the row and send nothing. Calling the sending step itself makes the request for "x1"
    // go out.
    page->changeServiceState(false, recordingRow(), NSIndexPath::indexPathForRow(0, 1));
    answered();
    // kept() asks about channel 0, so "OPEN" shows that the change meant for "x1" did not land
    // there.
    EXPECT_EQ(kept(), "OPEN") << "channel 0 untouched";

    for (const PlistValue& id : {PlistValue(0LL), PlistValue("0")}) {
        PlistValue reply = post(kSwitchStatusPath, PlistValue::dictionary({{"deviceSn", cloudCamera}, {"channelId", id}}));
        EXPECT_EQ(reply["code"].longLongValue(), 1000);
        EXPECT_EQ(reply["data"]["status"].stringValue(), "OPEN");
    }
    // A text that is no number gets code 1001, where an accepted channel gets 1000.
    PlistValue refused = post(kSwitchStatusPath, PlistValue::dictionary({{"deviceSn", cloudCamera}, {"channelId", "zero"}}));
    EXPECT_EQ(refused["code"].longLongValue(), 1001);
}

}  // namespace
