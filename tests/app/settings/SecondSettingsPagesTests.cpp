// The second-generation settings pages against the local service's simulated camera, on the run loop's clock:
// the device header and the firmware row, the settings page's rows and what they open, the upgrade by phases and
// codes with its restart, the advanced rows by ability and every command they send, the address page's checks and
// saves, vehicle mode, and the connection rows of first-generation devices hosted in a table.
#include "SecondSettingsTestSupport.h"

#include <filesystem>
#include <fstream>

#include "Foundation/NSPathUtilities.h"
#include "UIKit/UIApplication.h"
#include "common/tools/XQFastMethod.h"

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "common/alerts/SAAlertView.h"
#include "common/cells/SAListCell.h"
#include "settings/SALinkSetCell.h"
#include "settings/SANimbravaOneSetController.h"
#include "settings/SANimbravaSecondSetController.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/image/QZCSecondImagePages.h"
#include "settings/second/QZCSecondCarSettingVC.h"
#include "settings/second/QZCSecondIPSettingViewController.h"
#include "settings/second/SAListUpdateCell.h"
#include "settings/second/SASecondHighSetVC.h"
#include "settings/second/SASecondUpgradeVC.h"
#include "support/Pixels.h"

namespace {

using namespace SecondTest;

// Base of the fixtures for the upgrade, advanced, address and vehicle pages. Alerts here are views
// in the window found by their tag, so press() and type() work on the view, while pages pushed by
// a tap are found through the navigation controller.
class SecondPagesTest : public SecondSettingsTest {
protected:
    // An alert hangs in the window itself and not in the page, so emptying the navigation would
    // not remove it. It goes before the base teardown, while the window can still be searched.
    void TearDown() override {
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        SecondSettingsTest::TearDown();
    }
    std::shared_ptr<SAAlertView> shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    // The index counts the buttons from 0 and is added to the first button's tag; in the alerts
    // below 0 cancels and 1 confirms. A missing alert ends this helper with a failure, but the
    // test that called it goes on.
    void press(const std::shared_ptr<SAAlertView>& alert, NSInteger index) {
        ASSERT_TRUE(alert);
        alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index)));
        settle(0.5);
    }
    // Setting a text field's text from code sends no editing event, so the alert's change handler
    // is called by hand. Without that call the alert would not learn of the text.
    void type(const std::shared_ptr<SAAlertView>& alert, const std::string& text) {
        ASSERT_TRUE(alert && alert->inputTextField());
        alert->inputTextField()->setText(text);
        alert->changedTextField(*alert->inputTextField());
    }
    // One second of the clock and the answers of what it sent.
    void tick(double seconds = 1) {
        // The clock moves first, which sends what is due, and then the answers to it are awaited;
        // a query sent by those answers is not followed by another step of the clock.
        loop->advance(seconds);
        answered();
    }
};

// ---- The header and the firmware row ----

TEST_F(SecondPagesTest, TheHeaderNumbersARecorderChannelFromOneAndShowsTheDefaultPicture) {
    // Before it has a channel the header shows dashes in both labels.
    auto header = NSNew<SANimbravaOneSetHeaderView>();
    EXPECT_EQ(header->titleLabel()->text(), "--");
    EXPECT_EQ(header->numberLabel()->text(), "--");
    auto nvrChannel = NSNew<SAChannelModel>();
    nvrChannel->deviceSn = "NBV200000002";
    nvrChannel->channelId = "0";
    nvrChannel->channelName = "Dock";
    nvrChannel->isBelongtoNVR = true;
    header->setChannelModel(nvrChannel);
    // The channel id counts from 0 and the number shown from 1, so channel "0" of the recorder
    // reads as its serial with "_1".
    EXPECT_EQ(header->numberLabel()->text(), "NBV200000002_1");
    EXPECT_EQ(header->titleLabel()->text(), "Dock");
    EXPECT_EQ(header->pic()->image(), UIImage::imageNamed("home_device_default"));
    // The same view now takes a camera that belongs to no recorder: the suffix has to disappear
    // again, and the bare serial is left.
    header->setChannelModel(channel);
    EXPECT_EQ(header->numberLabel()->text(), camera);
    int taps = 0;
    // The first tap comes before a callback is set and must do nothing, which is why the count
    // ends at 1 and not 2.
    header->tapped();
    header->setCallBack([&] { ++taps; });
    header->tapped();
    EXPECT_EQ(taps, 1);

    // Laid out: the container 10 free above and below, the picture 100 x 60 9 left of the 12 x 12 arrow.
    header->setFrame(CGRectMake(0, 0, 375, SANimbravaOneSetHeaderView::headerHeight));
    header->layoutIfNeeded();
    EXPECT_EQ(header->containerView()->frame(), CGRectMake(0, 10, 375, 90));
    EXPECT_EQ(header->arrowImageView()->frame().size, CGSizeMake(12, 12));
    // The arrow ends 15 points before the right edge of the 375-point view: 375 - 15 = 360.
    EXPECT_EQ(CGRectGetMaxX(header->arrowImageView()->frame()), 360);
    // From the right: 15 of margin, 12 of arrow, 9 of gap and 100 of picture put the left edge at
    // 239. The row of 15 from the top is shared with the title.
    EXPECT_EQ(header->pic()->frame(), CGRectMake(375 - 15 - 12 - 9 - 100, 15, 100, 60));
    EXPECT_EQ(header->titleLabel()->frame().origin, CGPointMake(15, 15));
    // The width is held to 180 so that a long name cannot run under the picture, which begins at
    // 239.
    EXPECT_LE(header->titleLabel()->frame().size.width, 180);
    EXPECT_EQ(header->numberLabel()->frame().origin.y, CGRectGetMaxY(header->titleLabel()->frame()) + 10);
}

TEST_F(SecondPagesTest, TheUpdateRowShowsItsHintOnlyWithOneAndItsAccessoryByType) {
    // One cell is loaded for all four cases, as a table reuses its cells, so each load has to undo
    // the arrow, switch, hint and text position of the one before.
    auto cell = NSNew<SAListUpdateCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, SAListUpdateCell::reuseIdentifier);
    cell->setFrame(CGRectMake(0, 0, 375, 48));
    // The accessory type decides what stands at the right: 0 an arrow, 1 a switch, 2 nothing. A
    // value outside these, here 7, is treated as 0. The text ends at 338 before an arrow, at 333
    // before a switch and at 364 with neither.
    const struct {
        NSInteger accessory;
        const char* subTitle;
        bool arrow, toggle;
        CGFloat rightEnd;  // the right text's right edge
    } cases[] = {{0, "New", true, false, 375 - 15 - 12 - 10}, {1, "", false, true, 375 - 15 - 12 - 15},
                 {2, "", false, false, 375 - 11}, {7, "New", true, false, 375 - 15 - 12 - 10}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.accessory);
        auto item = NSNew<SAListBaseItem>();
        item->initWithTitle("Firmware version", "V2.4.1");
        item->subTitle = row.subTitle;
        item->accessoryType = row.accessory;
        cell->loadItem(item, false);
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->arrowImageView()->isHidden(), !row.arrow);
        EXPECT_EQ(cell->mSwitch()->isHidden(), !row.toggle);
        EXPECT_EQ(cell->subLabel()->isHidden(), std::string(row.subTitle).empty());
        EXPECT_TRUE(cell->title2Label()->isHidden());
        // Half a point of tolerance allows for the rounding of text widths and centred positions.
        EXPECT_NEAR(CGRectGetMaxX(cell->rightLabel()->frame()), row.rightEnd, 0.5);
        if (!std::string(row.subTitle).empty()) {
            // Just after the title, raised by 5.
            EXPECT_NEAR(cell->subLabel()->frame().origin.x, CGRectGetMaxX(cell->titleLabel()->frame()), 0.5);
            EXPECT_NEAR(cell->subLabel()->frame().origin.y, cell->titleLabel()->frame().origin.y - 5, 0.5);
        }
    }
    // A switch row tapped twice: YES, then NO, the row following; a row that cannot be tapped takes no touch.
    auto item = NSNew<SAListBaseItem>();
    item->initWithTitle("Vehicle mode", "");
    item->accessoryType = 1;
    std::vector<bool> heard;
    cell->setListCellSwitchHandler([&](const SAListBaseItem::Ptr&, bool on) { heard.push_back(on); });
    // The second argument marks the last row of a section, which is why the separating line is
    // expected to be hidden further down.
    cell->loadItem(item, true);
    cell->GYSwitchChange(cell->mSwitch());
    EXPECT_TRUE(item->switchIsOn);
    cell->GYSwitchChange(cell->mSwitch());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(item->switchIsOn);
    EXPECT_TRUE(cell->line()->isHidden());
    // The flag takes effect when the item is loaded, so changing it on an item already shown needs
    // another loadItem.
    item->canTap = false;
    cell->loadItem(item, false);
    EXPECT_FALSE(cell->isUserInteractionEnabled());
}

TEST_F(SecondPagesTest, TheLinkRowsHostedInATable) {
    auto device = NSNew<SAChannelModel>();
    device->deviceSn = "NBV100000001";
    device->devicePwd = "Front-pass1";
    const auto sections = SALinkSetModel::rowsForDevice(*device);
    // The first section holds the device number alone; the second holds the name, the user and the
    // password in that order, which the cell lookups below rely on.
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(sections[1].size(), 3u);
    EXPECT_EQ(sections[1][0]->contentText, "NBV100000001");  // no name: the serial
    EXPECT_EQ(sections[1][1]->contentText, "admin");
    // The line is hidden on the last row of each section: the single row of the first and the
    // third row of the second.
    EXPECT_TRUE(sections[0][0]->hideLineView);
    EXPECT_FALSE(sections[1][0]->hideLineView);
    EXPECT_TRUE(sections[1][2]->hideLineView);
    // A model that was not built for a device has tag 0 and no colour of its own, so a cell has to
    // manage without one.
    auto plain = NSNew<SALinkSetModel>();
    plain->init();
    EXPECT_EQ(plain->kTag, 0);
    EXPECT_FALSE(plain->textColor);

    // One object serves the table as its data source and the cells as the delegate that hears
    // their edits, which are noted as pairs of text and tag.
    struct Host : UITableViewDataSource, TFCallBackDelegate {
        std::vector<std::vector<SALinkSetModel::Ptr>> rows;
        std::vector<std::pair<std::string, NSInteger>> edits;
        // A weak reference, because an owning one to itself would keep the host alive for good. It
        // is filled right after make_shared, since the object cannot name its owner while it is
        // being constructed.
        std::weak_ptr<TFCallBackDelegate> self;
        NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(rows.size()); }
        NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override { return NSInteger(rows[size_t(section)].size()); }
        // The cell class has to be registered under its identifier before the first reload: this
        // way of dequeuing builds cells from the registration and has no fallback.
        UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
            auto cell = std::dynamic_pointer_cast<SALinkSetCell>(table.dequeueReusableCellWithIdentifier(SALinkSetCell::reuseIdentifier, path));
            cell->setContentWithModel(rows[size_t(path.section)][size_t(path.row)]);
            cell->setDelegate(self);
            return cell;
        }
        void tfChangedWithString(const UITextField::Ptr& field, NSInteger tag) override { edits.emplace_back(field->text(), tag); }
    };
    auto host = std::make_shared<Host>();
    host->rows = sections;
    host->self = host;
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, 375, 400), UITableViewStyleGrouped);
    table->registerClass<SALinkSetCell>(SALinkSetCell::reuseIdentifier);
    table->setDataSource(host);
    auto page = NSNew<UIViewController>();
    show(page);
    // The table is put into a page shown in the window so that the layout pass creates the visible
    // cells; cellForRowAtIndexPath gives null for a row that is not on screen.
    page->view()->addSubview(table);
    table->reloadData();
    window->layoutIfNeeded();
    const auto cellAt = [&](NSInteger section, NSInteger row) {
        return std::dynamic_pointer_cast<SALinkSetCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    };
    auto number = cellAt(0, 0), nick = cellAt(1, 0), user = cellAt(1, 1), password = cellAt(1, 2);
    ASSERT_TRUE(number && nick && user && password);
    // The device number is shown for information: it cannot be edited, and its text is grey to say
    // so.
    EXPECT_FALSE(number->textField()->isEnabled());
    EXPECT_TRUE(number->textField()->textColor()->isEqual(UIColor::colorWithRed(151 / 255.0, 151 / 255.0, 151 / 255.0, 1)));
    EXPECT_TRUE(number->lineView()->isHidden());
    // Only the password hides its characters and has the show/hide button.
    for (const auto& cell : {number, nick, user}) {
        EXPECT_FALSE(cell->textField()->isSecureTextEntry());
        EXPECT_TRUE(cell->showButton()->isHidden());
    }
    EXPECT_TRUE(password->textField()->isSecureTextEntry());
    EXPECT_FALSE(password->showButton()->isHidden());
    // The tags in the second section run from 101 for the name to 103 for the password, and the
    // delegate tells the fields apart by them alone.
    EXPECT_EQ(password->textField()->tag(), 103);
    EXPECT_EQ(nick->textField()->placeholder(), localized("device_name_linkset"));
    EXPECT_EQ(user->textField()->placeholder(), "");
    password->secretAction();
    EXPECT_FALSE(password->textField()->isSecureTextEntry());
    nick->textField()->setText("Porch");
    // The edit handler takes the text the field holds at that moment and reports it with the
    // cell's tag, so the text is set before the call.
    nick->editingAction();
    EXPECT_EQ(host->edits, (std::vector<std::pair<std::string, NSInteger>>{{"Porch", 101}}));
    snapshot("link-rows");
}

// ---- The settings pages ----

TEST_F(SecondPagesTest, TheSecondGenerationPageShowsTheFirmwareAndOpensItsPages) {
    auto page = open(NSNew<SANimbravaSecondSetController>());
    // Opened without a channel it has no rows and sends nothing.
    EXPECT_TRUE(page->dataArr().empty());
    EXPECT_TRUE(commands().empty());
    // The page without a channel goes first, so the commands counted from here on belong to the
    // one opened next.
    navigation->setViewControllers({}, false);

    page = NSNew<SANimbravaSecondSetController>();
    // The channel has to be set before open(): the rows are built and the start-up commands are
    // sent while the page loads.
    page->setChannelModel(channel);
    open(page);
    ASSERT_EQ(page->dataArr().size(), 2u);
    const auto& firmware = page->dataArr()[0]->itemArr->at(0);
    EXPECT_EQ(firmware->rightTitle, "V2.4.1");
    EXPECT_EQ(firmware->subTitle, localized("device_set_update"));
    EXPECT_EQ(page->headerView()->numberLabel()->text(), camera);
    EXPECT_EQ(commands("dev_update_check").size(), 1u);
    snapshot("page");

    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 0));
    settle();
    auto upgrade = std::dynamic_pointer_cast<SASecondUpgradeVC>(navigation->topViewController());
    ASSERT_TRUE(upgrade);
    EXPECT_EQ(upgrade->deviceModel(), channel);
    EXPECT_EQ(upgrade->setModel()->fact("currentVersion").stringValue(), "V2.4.1");
    EXPECT_EQ(upgrade->setModel()->fact("latestVersion").stringValue(), "V2.5.0");
    EXPECT_TRUE(upgrade->setModel()->fact("isNeedUpgrade").boolValue());
    EXPECT_EQ(upgrade->setModel()->fact("deviceName").stringValue(), "Door Cam");
    navigation->popViewControllerAnimated(false);
    settle();

    // Row 2 of section 1 is the advanced row, after storage and alarm; these positions belong to a
    // camera that is no recorder's channel.
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(2, 1));
    settle();
    auto advanced = std::dynamic_pointer_cast<SASecondHighSetVC>(navigation->topViewController());
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->channelModel(), channel);
    navigation->popViewControllerAnimated(false);
    settle();

    // The header opens the rename page of the device, the details of a shared one.
    page->headerView()->tapped();
    settle();
    auto rename = std::dynamic_pointer_cast<SAEditDeviceNameVC>(navigation->topViewController());
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->setModel()->fact("deviceSn").stringValue(), camera);
    EXPECT_EQ(rename->setModel()->fact("accessProtocol").stringValue(), "ROROZEDA2");
    // For a device that is not shared the fact is null; the last lines of this test set the share
    // type and get "1" instead.
    EXPECT_TRUE(rename->setModel()->fact("deviceDetail").isNull());
    // A new name shows in the header at once.
    (*rename->setModel()->dict)["deviceName"] = "Hall";
    // The name has to be in the shared dictionary before the report, because the settings page
    // reads it from there when it hears the "1".
    rename->reportRefresh("1");
    EXPECT_EQ(page->headerView()->titleLabel()->text(), "Hall");
    channel->shareType = "SHARED";
    // The rename page can be built without a settings page around it, so the shared case is
    // checked without opening another one.
    EXPECT_EQ(SANimbravaOneSetController::renamePage(channel)->setModel()->fact("deviceDetail").stringValue(), "1");
}

TEST_F(SecondPagesTest, ARecorderAndAnOfflineChannelHaveNoAdvancedRowAndTheFirstGenerationPageHasTheHeader) {
    // A recorder's online channel keeps the advanced row; an offline one has none.
    channel->isBelongtoNVR = true;
    // The page is made and given its channel inside a lambda called on the spot, because open()
    // loads whatever it is given.
    auto page = open([&] {
        auto made = NSNew<SANimbravaSecondSetController>();
        made->setChannelModel(channel);
        return made;
    }());
    ASSERT_EQ(page->dataArr().size(), 2u);
    // The storage row is missing for a recorder's channel, so the advanced row is looked up as the
    // last one and not by a fixed number.
    EXPECT_EQ(page->dataArr()[1]->itemArr->back()->title, localized("device_high_set"));
    navigation->setViewControllers({}, false);
    channel->channelState = "OFFLINE";
    // The channel object is the same one, now offline. A new page is needed because the sections
    // are chosen while a page loads.
    page = NSNew<SANimbravaSecondSetController>();
    page->setChannelModel(channel);
    open(page);
    EXPECT_TRUE(page->dataArr().empty());
    navigation->setViewControllers({}, false);

    auto first = NSNew<SANimbravaOneSetController>();
    auto device = NSNew<SAChannelModel>();
    device->deviceSn = "NBV100000001";
    device->deviceName = "Front door";
    first->setChannelModel(device);
    open(first);
    ASSERT_TRUE(first->headerView());
    EXPECT_EQ(first->tableView()->tableHeaderView(), first->headerView());
    EXPECT_EQ(first->headerView()->titleLabel()->text(), "Front door");
    snapshot("first-generation");
    first->headerView()->tapped();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<SAEditDeviceNameVC>(navigation->topViewController()));
}

// ---- The upgrade ----

class SecondUpgradeTest : public SecondPagesTest {
protected:
    // Opens the upgrade page with the facts the settings page would hand over at the tap, so the
    // versions can be chosen without going through that page. The text the page reports to its
    // opener is collected in told.
    std::shared_ptr<SASecondUpgradeVC> openUpgrade(const std::string& current = "V2.4.1", const std::string& latest = "V2.5.0") {
        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"deviceSn", PlistValue(camera)}, {"deviceName", "Door Cam"}, {"currentVersion", PlistValue(current)},
                      {"latestVersion", PlistValue(latest)}, {"isNeedUpgrade", true}});
        auto page = NSNew<SASecondUpgradeVC>();
        page->setSetModel(row);
        page->setDeviceModel(channel);
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        return open(page);
    }
    void start(const std::shared_ptr<SASecondUpgradeVC>& page) {
        // Pressing the button only brings up a confirmation; the update command goes out after its
        // confirming button. A confirmation that does not appear ends this helper with a failure,
        // while the calling test goes on.
        page->upgradeClick();
        settle();
        auto tips = std::dynamic_pointer_cast<SADeviceDeleteVC>(window->rootViewController()->presentedViewController());
        ASSERT_TRUE(tips);
        tips->btnClick(tips->sureBtn());
        // Settling for 0.1 s stays short of the next progress query a second later, so each tick()
        // that follows meets one query and the values can be compared one by one.
        settle(0.1);
        answered();
    }
    // The simulated camera answers the progress queries with these steps in their order. One step
    // is used up by the query sent straight after the start, so the first tick() meets the second
    // one.
    void script(PlistValue::Array steps) { cloud().setDeviceSetting(camera, -1, "secondUpgradeScript", PlistValue(std::move(steps))); }
    static PlistValue step(const char* phase, double progress) {
        return PlistValue::dictionary({{"phase", phase}, {"progress", PlistValue(progress)}});
    }
    // Without a pop-up the result is -1, which cannot be mistaken for a bar standing at 0.
    double shown(const std::shared_ptr<SASecondUpgradeVC>& page) {
        auto pop = page->progressVC();
        return pop ? pop->progress() : -1;
    }
    std::vector<std::string> told;
};

TEST_F(SecondUpgradeTest, VersionsThatDoNotBeginWithADigitAreAskedAgain) {
    // The whole number at the start of the text is taken, and 0 when the text does not begin with
    // a digit. A version written with a leading V therefore counts as not yet known.
    EXPECT_EQ(SASecondUpgradeVC::versionNumber("V1.2"), 0);
    EXPECT_EQ(SASecondUpgradeVC::versionNumber("1.2"), 1);
    EXPECT_EQ(SASecondUpgradeVC::versionNumber(""), 0);
    // "V2.4.1" gives 0 and "3.0" gives 3, so the page asks for the installed version again and
    // leaves the update check alone; the offered "3.0" stays as handed over.
    auto page = openUpgrade("V2.4.1", "3.0");
    EXPECT_EQ(commands("dev_get_hwinfo").size(), 1u);
    EXPECT_EQ(commands("dev_update_check").size(), 0u);
    EXPECT_EQ(page->setModel()->fact("currentVersion").stringValue(), "V2.4.1");
    EXPECT_EQ(page->setModel()->fact("latestVersion").stringValue(), "3.0");
    snapshot("upgrade");
}

TEST_F(SecondUpgradeTest, PhasesFillTheBarAndTheWriteBackEndsWhenTheDeviceRunsTheNewFirmware) {
    // The bar is shared between the phases: a download fills it to half its own percentage, 100
    // giving 50, and writing goes on from 49 to 99. The write-back stays at 99 whatever it
    // reports, and a number without a phase is shown unchanged.
    EXPECT_EQ(SASecondUpgradeVC::shownValue("download", 100), 50);
    EXPECT_EQ(SASecondUpgradeVC::shownValue("write", 0), 49);
    EXPECT_EQ(SASecondUpgradeVC::shownValue("write", 100), 99);
    EXPECT_EQ(SASecondUpgradeVC::shownValue("backwrite", 3), 99);
    EXPECT_EQ(SASecondUpgradeVC::shownValue("", 42), 42);
    auto page = openUpgrade();
    start(page);
    answered();
    ASSERT_TRUE(page->isPolling());
    EXPECT_EQ(commands("dev_update").size(), 1u);
    // The first query does not wait for the timer, so after the start there is already one on
    // record, and each tick() below adds the next.
    EXPECT_EQ(commands("dev_update_get_progress").size(), 1u);  // asked at once
    std::vector<double> values;
    for (int second = 0; second < 6; ++second) {
        tick();
        values.push_back(shown(page));
    }
    // The third value is lower than the second because the phase changes: a finished download
    // stands at 50, and writing starts at 49. The full 100 is never reached while the device
    // reports progress.
    EXPECT_EQ(values, (std::vector<double>{23, 50, 49, 78, 99, 99}));
    // The write-back ends the queries, and the wait for the restart takes their place; the two
    // states do not overlap.
    EXPECT_FALSE(page->isPolling());
    EXPECT_TRUE(page->isSuccessPending());
    snapshot("upgrade-progress");
    // Five seconds after the write-back: the restart is awaited, then the device's firmware confirms it.
    tick(4.9);
    EXPECT_EQ(navigation->topViewController(), page);
    tick(0.2);
    answered();
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_EQ(hudText(), localized("tvm_update_success"));
    settle();
    // Leaving the page also takes the progress pop-up with it, once the transition has settled.
    EXPECT_FALSE(page->progressVC());
}

TEST_F(SecondUpgradeTest, ALaterWriteBackRestartsTheWaitAndAnUnconfirmedRestartIsToldAsRestarting) {
    // Two write-back steps are scripted: the first answers the query sent at the start, the second
    // the one sent by hand below.
    script({step("backwrite", 100), step("backwrite", 100)});
    auto page = openUpgrade();
    start(page);
    // The answer to the first query: the five seconds begin.
    EXPECT_TRUE(page->isSuccessPending());
    tick(3);
    // A query still in flight answers the write-back again.
    page->deviceUpgradeStatusRequest();
    answered();
    // Six seconds have now passed since the first write-back answer, more than the five it began,
    // but three since the second. That the page still waits shows that the later answer restarted
    // the time.
    tick(3);
    EXPECT_TRUE(page->isSuccessPending()) << "the wait began again";
    // The device does not run the offered firmware: the page waits and says the device restarts.
    cloud().setDeviceSetting(camera, -1, "cmd:firmware", PlistValue::dictionary({{"firmware", "V2.4.1"}, {"offered", "V2.5.0"}}));
    // 3 s and 2.1 s make 5.1 s since the second answer, so the wait is over and the firmware is
    // compared: V2.4.1 is not the offered V2.5.0.
    tick(2.1);
    EXPECT_FALSE(page->isSuccessPending());
    EXPECT_TRUE(page->isConfirming());
    EXPECT_EQ(hudText(), localized("device_update_restarting"));
    EXPECT_EQ(navigation->topViewController(), page);
    // Two more seconds without the new firmware change nothing: a device still restarting is not
    // taken as a failure, and the page neither closes nor gives up.
    tick();
    tick();
    EXPECT_EQ(navigation->topViewController(), page);
    // The device now runs what was offered. One tick is enough for the page to notice, because it
    // goes on asking while it is confirming.
    cloud().setDeviceSetting(camera, -1, "cmd:firmware", PlistValue::dictionary({{"firmware", "V2.5.0"}, {"offered", "V2.5.0"}}));
    tick();
    EXPECT_NE(navigation->topViewController(), page);
}

TEST_F(SecondUpgradeTest, NegativeProgressStopsWithItsTextAndTheFinishedFlagEndsAtOnce) {
    // Negative progress is an error code and not a percentage. -3 and -7 have texts of their own;
    // -9 has none, and the message then stays empty while the upgrade stops all the same.
    const struct {
        double code;
        std::string text;
    } codes[] = {{-3, localized("dev_update_error_3")}, {-7, localized("dev_update_error_7")}, {-9, ""}};
    for (const auto& code : codes) {
        SCOPED_TRACE(code.code);
        // The upgrade state from the round before is removed from the simulated camera, so each
        // script starts with a device that has no update under way.
        cloud().setDeviceSetting(camera, -1, "cmd:upgrade", PlistValue());
        script({step("download", 10), step("download", code.code)});
        // The last round's message is dismissed and given time to go, or the check of the text
        // could pass on what the previous code left there.
        STProgressHUD::dismiss();
        settle(5);
        auto page = openUpgrade();
        start(page);
        // The start has already used the step at 10, so this tick meets the one with the negative
        // code.
        tick();
        settle();
        EXPECT_FALSE(page->isPolling());
        EXPECT_FALSE(page->progressVC()) << "the pop-up goes with the error";
        EXPECT_EQ(hudText(), code.text);
        navigation->setViewControllers({}, false);
        settle();
    }
    // A device that reports the end itself.
    script({step("download", 10)});
    cloud().setDeviceSetting(camera, -1, "cmd:upgrade", PlistValue());
    auto page = openUpgrade();
    start(page);
    tick();  // past the script: restarted
    // The opener is told "3" when the device itself reports the end. Here the page closes without
    // the five-second wait for the restart.
    EXPECT_EQ(told, (std::vector<std::string>{"3"}));
    EXPECT_NE(navigation->topViewController(), page);
}

TEST_F(SecondUpgradeTest, ARecorderChannelStopsAfterTheStartAndARefusalSaysSo) {
    // For a recorder's channel the progress is not followed: the command is sent, the message says
    // how it goes on, and no query timer is started.
    channel->isBelongtoNVR = true;
    auto page = openUpgrade();
    start(page);
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(hudText(), localized("device_updata_auto_disconnect"));
    navigation->setViewControllers({}, false);
    // The first message needs time to disappear before the next part checks the text of another
    // one.
    settle(3);
    channel->isBelongtoNVR = false;
    cloud().setDeviceSetting(camera, -1, "script:dev_update", PlistValue::dictionary({{"errorcode", 32602}}));
    page = openUpgrade();
    start(page);
    // A refused start must not begin the progress queries, since the device has no update under
    // way to report on.
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(hudText(), localized("dev_update_error"));
    // Leaving stops everything.
    cloud().setDeviceSetting(camera, -1, "script:dev_update", PlistValue());
    settle(3);
    // The page that was refused is used again: a refusal leaves it able to start once the camera
    // accepts the command.
    start(page);
    EXPECT_TRUE(page->isPolling());
    // The page is left with the queries running. They have to stop with it, or the timer would go
    // on asking for a page nobody sees.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(page->isPolling());
}

// ---- Advanced settings ----

class SecondAdvancedTest : public SecondPagesTest {
protected:
    // The rows depend on answers that arrive after loading, so the helper waits until the page has
    // finished its queries; looking earlier would show an incomplete list.
    std::shared_ptr<SASecondHighSetVC> openAdvanced() {
        auto page = NSNew<SASecondHighSetVC>();
        page->setChannelModel(channel);
        open(page);
        answeredAfter([&] { return !page->isLoading(); });
        return page;
    }
    // The sections are joined into one list, which compares the order of the rows; where a section
    // begins is checked apart from that.
    static std::vector<std::string> titles(const std::shared_ptr<SASecondHighSetVC>& page) {
        std::vector<std::string> found;
        for (const auto& section : page->sourceArray())
            for (const auto& row : section) found.push_back(row->title);
        return found;
    }
    // The row is looked up by its content type because its position changes with the device's
    // abilities. After the tap the search ends at once, so it does not go on through a list the
    // tap may have rebuilt.
    void tapRow(const std::shared_ptr<SASecondHighSetVC>& page, int32_t contentType) {
        for (size_t s = 0; s < page->sourceArray().size(); ++s)
            for (size_t r = 0; r < page->sourceArray()[s].size(); ++r)
                if (page->sourceArray()[s][r]->contentType == contentType) {
                    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(NSInteger(r), NSInteger(s)));
                    settle();
                    return;
                }
        ADD_FAILURE() << "no row of content type " << contentType;
    }
};

TEST_F(SecondAdvancedTest, RowsFollowTheAbilitiesAndARecorderChannelAsksOnlyTheDisplay) {
    auto page = openAdvanced();
    EXPECT_EQ(titles(page), (std::vector<std::string>{
        "Door Cam", localized("second_image_seting_turn"), localized("second_set_light_night_change"),
        localized("device_video_timing"), localized("second_setting_playback_pic"), localized("car_type_alarm"),
        localized("devset_dev_name"), localized("second_set_modificateIP"), localized("device_modifypassword"),
        localized("device_device_restart"), localized("device_device_reset")}));
    // The first row of the second section is the flip row and is 10 points higher than the
    // ordinary 48.
    EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 1)), 58);
    EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(1, 1)), 48);
    snapshot("advanced");
    navigation->setViewControllers({}, false);
    settle();

    // With these abilities off, the flip, vehicle and timed snapshot rows fall away and leave two
    // of the five rows in the second section. Wi-Fi support removes the address row and leaves two
    // of three in the third, so all four sections remain.
    cloud().setDeviceSetting(camera, -1, "imageAbility", PlistValue::dictionary({{"bSTSup", false}, {"bCPModeSup", false}}));
    cloud().setDeviceSetting(camera, -1, "hwinfo", PlistValue::dictionary({{"bSnapTimingSupport", false}, {"bWifiSupport", true}}));
    page = openAdvanced();
    ASSERT_EQ(page->sourceArray().size(), 4u);
    EXPECT_EQ(page->sourceArray()[1].size(), 2u);
    EXPECT_EQ(page->sourceArray()[2].size(), 2u) << "no address row with Wi-Fi";
    navigation->setViewControllers({}, false);
    settle();

    // A recorder's channel with no name: its serial, the time and the display name; one query.
    cloud().reset();
    channel->isBelongtoNVR = true;
    // Both names are cleared because either would fill the first row; only without them does the
    // serial take its place.
    channel->deviceName.clear();
    channel->channelName.clear();
    page = openAdvanced();
    // A recorder's channel has no ability rows to decide on, so the one query left is the one for
    // its display settings.
    EXPECT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0]["method"].stringValue(), "chnosd_get_param");
    ASSERT_EQ(titles(page).size(), 3u);
    EXPECT_EQ(titles(page)[1], localized("device_video_timing"));
    EXPECT_EQ(titles(page)[2], localized("devset_dev_name"));
}

// The table sits right under the bars: its first section's 10-point header, then the name row, with no inset for
// the bars on top of its place below them.
TEST_F(SecondAdvancedTest, TheFirstRowStartsRightUnderTheBars) {
    auto page = openAdvanced();
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(page->tableView()->adjustedContentInset().top, 0);
    auto first = page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(first);
    // Converting to a null view gives window coordinates, in which the height of the bars can be
    // compared directly.
    const CGRect shown = first->convertRectToView(first->bounds(), nullptr);
    // The bars are the status bar, whose height depends on the device, and the navigation bar's 44
    // points.
    const CGFloat bars = UIApplication::sharedApplication()->statusBarFrame().size.height + 44;
    EXPECT_GE(shown.origin.y, bars);
    // 20 points leave room for the section's 10-point header. An inset for the bars added a second
    // time would push the row down by at least 44 and fail.
    EXPECT_LE(shown.origin.y, bars + 20) << "not an inset of the bars below them";
}

TEST_F(SecondAdvancedTest, FlipTwiceInvertsBothAndTheDisplayNameIsChecked) {
    auto page = openAdvanced();
    cloud().reset();
    tapRow(page, SASecondHighSetVC::kFlip);
    // The answer has to arrive before the next tap: the page inverts the state the device has
    // confirmed, not the one last sent.
    answered();
    tapRow(page, SASecondHighSetVC::kFlip);
    answered();
    auto sets = commands("image_set_adjust_param");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_TRUE(sets[0]["param"]["bEnableST"].boolValue());
    EXPECT_TRUE(sets[0]["param"]["bEnableMI"].boolValue());
    EXPECT_FALSE(sets[1]["param"]["bEnableST"].boolValue());
    EXPECT_FALSE(sets[1]["param"]["bEnableMI"].boolValue());
    // The command carries the whole set of picture values read earlier with the two flags changed,
    // so the brightness of 50 has to come back untouched.
    EXPECT_EQ(sets[1]["param"]["brightness"].integerValue(), 50);
    // A refused change: the next tap sends the same again.
    cloud().setDeviceSetting(camera, -1, "script:image_set_adjust_param", PlistValue::dictionary({{"errorcode", 32602}}));
    tapRow(page, SASecondHighSetVC::kFlip);
    answered();
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    tapRow(page, SASecondHighSetVC::kFlip);
    answered();
    sets = commands("image_set_adjust_param");
    ASSERT_EQ(sets.size(), 4u);
    // The refused change was not stored, so the second tap starts from the same state and asks for
    // the same value. Had the page kept it, the two would be opposite.
    EXPECT_EQ(sets[2]["param"]["bEnableST"], sets[3]["param"]["bEnableST"]);

    // The display name: nothing typed, an emoji, then ten allowed characters.
    tapRow(page, SASecondHighSetVC::kOSD);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    // The field shows the present name. Confirming without an edit is nevertheless told as nothing
    // entered, so a test that wants a name to be sent has to go through type().
    EXPECT_EQ(alert->inputTextField()->text(), "Door Cam");
    snapshot("advanced-osd");
    press(alert, 1);
    EXPECT_EQ(hudText(), localized("device_set_notNull"));
    tapRow(page, SASecondHighSetVC::kOSD);
    // The four bytes are a single emoji in UTF-8. The text is short enough, so it is the kind of
    // character that gets it turned away.
    type(shownAlert(), "Cam \xF0\x9F\x98\x80");
    press(shownAlert(), 1);
    EXPECT_EQ(hudText(), NSString::stringWithFormat(localized("device_inputlimits"), std::string("10")));
    // Neither the empty entry nor the emoji may reach the device; both are stopped before a
    // command is built.
    EXPECT_TRUE(commands("chnosd_set_param").empty());
    tapRow(page, SASecondHighSetVC::kOSD);
    // Four letters, a space and five digits make exactly ten characters, the longest name still
    // accepted, with a space among the allowed ones.
    type(shownAlert(), "Hall 12345");
    press(shownAlert(), 1);
    answered();
    auto osd = commands("chnosd_set_param");
    ASSERT_EQ(osd.size(), 1u);
    EXPECT_EQ(osd[0]["param"]["attr"]["channelName"].stringValue(), "Hall 12345");
    // The other display settings are sent along with the new name, so renaming does not switch off
    // the time shown in the picture.
    EXPECT_TRUE(osd[0]["param"]["attr"]["bShowTime"].boolValue());
    EXPECT_EQ(hudText(), localized("setSuccess"));
    // The page's own copy takes the new name after the success, so a later change starts from what
    // the device now has.
    EXPECT_EQ(page->osdMuDic()->at("channelName").stringValue(), "Hall 12345");
}

TEST_F(SecondAdvancedTest, ThePasswordIsTypedHiddenAndKeptWhenTheServiceFails) {
    // The flag turns the client's log on before the first command is sent; the end of this test
    // reads that log.
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    auto page = openAdvanced();
    tapRow(page, SASecondHighSetVC::kPassword);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->inputTextField()->isSecureTextEntry());
    // The eye reveals it.
    auto eye = std::dynamic_pointer_cast<UIButton>(alert->inputTextField()->rightView());
    ASSERT_TRUE(eye);
    eye->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(alert->inputTextField()->isSecureTextEntry());
    snapshot("advanced-password");
    // One class only: asked again with the rule.
    type(alert, "abcdefgh");
    press(alert, 1);
    EXPECT_EQ(hudText(), localized("device_pwd_rule"));
    // The alert was closed by the press, so this is a new one: a password that breaks the rule is
    // asked for again instead of ending the entry.
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(commands("account_modify_user").empty());

    // The device takes it, the service does not keep its copy: the channel keeps the new password.
    cloud().force(refused("/v1/udms/device/edit_device_qmv", 2009));
    // The spaces around the entry are removed before it is used: the channel ends up with
    // "abcd1234", which has letters and digits and so meets the rule the first attempt broke.
    type(shownAlert(), "  abcd1234 ");
    press(shownAlert(), 1);
    answered();
    // This local variable hides the fixture's function of the same name for the rest of the test,
    // which is why the later call is written with the class in front.
    auto sent = commands("account_modify_user");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["level"].stringValue(), "Administrator");
    EXPECT_EQ(sent[0]["param"]["name"].stringValue(), "admin");
    // The device already accepts only the new password, so the channel has to keep it although the
    // service refused its copy; going back to the old one would lock the application out.
    EXPECT_EQ(channel->devicePwd, "abcd1234");
    // The device answers to the new login.
    EXPECT_EQ(askMethod("dev_get_hwinfo")["error"]["errorcode"].integerValue(), 0);
    auto retry = shownAlert();
    ASSERT_TRUE(retry) << "the service's copy failed: offered again";
    snapshot("advanced-password-retry");
    press(retry, 1);
    answered();
    // Two edits reached the service: the one it was made to refuse and the one from the retry. The
    // forced refusal is used up by the first, so the second goes through.
    EXPECT_EQ(ScenePageTest::sent("/v1/udms/device/edit_device_qmv").size(), 2u);
    EXPECT_EQ(hudText(), localized("tvm_modify_success"));
    // The relay client's log masks it.
    const std::string today = XQFastMethod::getCurrentTimeWithYMD();
    std::ifstream in(std::filesystem::path(NSHomeDirectory()) / "Documents" / "RequestManageLOG" / "SecondTransLOG" / today /
                     (today + ".log"));
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finding the command in the log comes first and proves that something was written. Without it
    // the next check would also pass on an empty or missing file.
    EXPECT_NE(log.find("account_modify_user"), std::string::npos);
    EXPECT_EQ(log.find("abcd1234"), std::string::npos);
}

TEST_F(SecondAdvancedTest, RestartAndResetConfirmAndARefusalIsTold) {
    auto page = openAdvanced();
    cloud().setDeviceSetting(camera, -1, "script:dev_reboot", PlistValue::dictionary({{"errorcode", 32602}}));
    tapRow(page, SASecondHighSetVC::kRestart);
    snapshot("advanced-restart");
    press(shownAlert(), 1);
    answered();
    EXPECT_EQ(hudText(), localized("restart_failed"));
    // A refused restart leaves the page open so it can be tried again, while the accepted one
    // further down closes it.
    EXPECT_EQ(navigation->topViewController(), page);
    cloud().setDeviceSetting(camera, -1, "script:dev_reboot", PlistValue());
    tapRow(page, SASecondHighSetVC::kRestart);
    press(shownAlert(), 1);
    answered();
    auto reboots = commands("dev_reboot");
    // The refused attempt counts too, since it reached the camera; index 1 is the one that was
    // accepted.
    ASSERT_EQ(reboots.size(), 2u);
    // The channel goes as text in this command, while the vehicle mode command carries it as a
    // number, so the type has to be kept per command.
    EXPECT_EQ(reboots[1]["param"]["channelid"].stringValue(), "0");
    EXPECT_EQ(reboots[1]["param"]["delaymSec"].integerValue(), 1000);
    EXPECT_EQ(hudText(), localized("device_restart_success"));
    // The success message stays for a second before the page closes, and 1.1 s are just past that.
    settle(1.1);
    EXPECT_NE(navigation->topViewController(), page);

    // The accepted restart closed the earlier page, so the factory reset is tried on a new one.
    page = openAdvanced();
    tapRow(page, SASecondHighSetVC::kReset);
    // Button 0 cancels. The empty command list shows that the confirmation stands between the tap
    // and a reset that cannot be taken back.
    press(shownAlert(), 0);
    EXPECT_TRUE(commands("dev_factory_default").empty());
    tapRow(page, SASecondHighSetVC::kReset);
    press(shownAlert(), 1);
    answered();
    ASSERT_EQ(commands("dev_factory_default").size(), 1u);
    EXPECT_TRUE(commands("dev_factory_default")[0]["param"]["bHard"].boolValue());
    EXPECT_EQ(hudText(), localized("device_reset_success"));
}

TEST_F(SecondAdvancedTest, ThePagesOpenWithWhatTheyTake) {
    auto page = openAdvanced();
    tapRow(page, SASecondHighSetVC::kDayNight);
    auto dayNight = std::dynamic_pointer_cast<QZCSecondDayANDNightViewController>(navigation->topViewController());
    ASSERT_TRUE(dayNight);
    EXPECT_EQ(dayNight->deviceModel(), channel);
    // The advanced page hands on the abilities it has already read, so the day and night page can
    // choose its controls without asking the camera again.
    EXPECT_TRUE(dayNight->deviceInfoDeviceDict().at("bDualLightSupport").boolValue());
    EXPECT_EQ(dayNight->imageAbilityResultDic().at("LightModeList").count(), 3u);
    navigation->popViewControllerAnimated(false);
    tapRow(page, SASecondHighSetVC::kTiming);
    EXPECT_TRUE(std::dynamic_pointer_cast<QZCSecondTimingViewController>(navigation->topViewController()));
    navigation->popViewControllerAnimated(false);
    tapRow(page, SASecondHighSetVC::kSnapshot);
    EXPECT_TRUE(std::dynamic_pointer_cast<QZCSecondPlaybackPicSettingViewController>(navigation->topViewController()));
    navigation->popViewControllerAnimated(false);
    tapRow(page, SASecondHighSetVC::kVehicle);
    EXPECT_TRUE(std::dynamic_pointer_cast<QZCSecondCarSettingVC>(navigation->topViewController()));
    // The vehicle page reads its settings when it opens; that answer is awaited before the page
    // goes, so it cannot fall into the next step.
    answered();
    navigation->popViewControllerAnimated(false);
    settle();
    tapRow(page, SASecondHighSetVC::kAddress);
    EXPECT_TRUE(std::dynamic_pointer_cast<QZCSecondIPSettingViewController>(navigation->topViewController()));
    answered();
}

// ---- IP settings ----

TEST(QZCSecondIPChecks, AddressesAndMasks) {
    // Spaces around the text are ignored by both checks, and a leading zero as in "010" is
    // accepted. A mask must also be ones followed by zeros: 248 is 11111000 and passes, 15 is
    // 00001111 and fails, as does 255 after a 0. All zeros is an address but no mask.
    const struct {
        const char* text;
        bool address, mask;
    } cases[] = {
        {"192.168.1.300", false, false}, {"192.168..1", false, false}, {" 10.0.0.5 ", true, false},
        {"255.255.255.0", true, true},   {"255.255.0.255", true, false}, {"255.255.255.255", true, true},
        {"0.0.0.0", true, false},        {"255.0.x.0", false, false},    {"255.255.248.0", true, true},
        {"255.255.15.0", true, false},   {"010.1.1.1", true, false},     {"1.2.3", false, false},
        {"255.255. 255.0", true, false}, {"255.255.255.255 ", true, true},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(QZCSecondIPSettingViewController::judgeIPAndDNSAndGateWay(row.text), row.address) << row.text;
        EXPECT_EQ(QZCSecondIPSettingViewController::judgeMask(row.text), row.mask) << row.text;
    }
    // The key holds three control characters and has to match the translation table byte for byte.
    // The literal is split because a hex escape takes every hex digit after it, so the "ffe" that
    // follows would become part of the last \x06.
    EXPECT_EQ(QZCSecondIPSettingViewController::unsavedChangesKey(), std::string("second_modificateIP_di\x06\x06\x06" "fferent"));
    // A missing translation gives the key itself back, so a text that differs from the key shows
    // that the entry was found.
    EXPECT_NE(NSLocalizedString(QZCSecondIPSettingViewController::unsavedChangesKey(), ""),
              QZCSecondIPSettingViewController::unsavedChangesKey());
}

class SecondAddressTest : public SecondPagesTest {
protected:
    std::shared_ptr<QZCSecondIPSettingViewController> openAddress() {
        auto page = NSNew<QZCSecondIPSettingViewController>();
        page->setDeviceModel(channel);
        return open(page);
    }
    // Goes through one entry as a user would: select the row, type, confirm with button 1. The
    // rows exist only while DHCP is off, so a caller has to switch it off first; rows 0 to 3 give
    // their alerts the tags 210 to 213.
    void enter(const std::shared_ptr<QZCSecondIPSettingViewController>& page, NSInteger row, const std::string& text) {
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(row, 1));
        settle();
        ASSERT_TRUE(page->alertview());
        EXPECT_EQ(page->alertview()->tag(), 210 + row);
        page->contentTextField()->setText(text);
        page->alertView(*page->alertview(), 1);
        settle();
    }
    // The key ends in the serial, so each device has its own cached values. Its spelling is part
    // of the stored data: changing it would leave values saved earlier unread.
    std::string cacheKey() const { return std::string("seocndIPCIPContent_") + camera; }
};

TEST_F(SecondAddressTest, TheDeviceValuesAreCachedAndAFixedAddressIsSavedWithoutSpaces) {
    auto page = openAddress();
    EXPECT_TRUE(page->isAuto());
    // With DHCP on, the section of fixed entries has no rows, and switching it off brings back all
    // four.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 0);
    // The four values are cached by position: the address at 0, the mask at 1 and the gateway at
    // 2, the same order as the rows and contentMuArray.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(cacheKey()),
              PlistValue(PlistValue::Array{"192.168.1.64", "255.255.255.0", "192.168.1.1", "192.168.1.1"}));
    page->autoButtonClick();
    EXPECT_FALSE(page->isAuto());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 4);
    snapshot("address");
    // An invalid entry: its text, and the alert again with what was typed.
    enter(page, 0, "192.168.1.300");
    EXPECT_EQ(hudText(), NSString::stringWithFormat(localized("second_modificateIP_error"), localized("second_modificateIP_Address")));
    // The alert with the rejected text comes up after the old one has gone, so it can be looked at
    // only once this has settled.
    settle();
    ASSERT_TRUE(page->alertview());
    EXPECT_EQ(page->contentTextField()->text(), "192.168.1.300");
    snapshot("address-entry");
    // The spaces are typed on purpose: the entry passes the check with them, and the end of the
    // test follows where they are removed and where they stay.
    page->contentTextField()->setText(" 192.168.1.80 ");
    page->alertView(*page->alertview(), 1);
    enter(page, 1, "255.255.0.255");
    EXPECT_EQ(page->contentMuArray()[1], "255.255.255.0");
    settle();
    // The rejected mask brought its alert up again, and it has to go before saving.
    page->alertview()->hide();
    cloud().reset();
    page->saveButton();
    answered();
    auto sets = commands("ifconfig_eth_set");
    ASSERT_EQ(sets.size(), 1u);
    const PlistValue& param = sets[0]["param"];
    EXPECT_EQ(param["addr"].stringValue(), "192.168.1.80");
    EXPECT_FALSE(param["bDHCP"].boolValue());
    // A missing member would also read as false, so the type is checked to prove that the flag was
    // really sent.
    EXPECT_TRUE(param["bDHCP"].isBool());
    // The device reports its values inside "eth", with more than can be set. The command takes
    // them flat and without the hardware address.
    EXPECT_FALSE(param.contains("mac"));
    EXPECT_EQ(param["mtu"].integerValue(), 1500);
    EXPECT_FALSE(param.contains("eth"));
    EXPECT_EQ(hudText(), localized("devset_dev_success"));
    EXPECT_NE(navigation->topViewController(), page);
    // The cache keeps the entry as typed, spaces included, while the command above carried it
    // trimmed. Whoever reads the cache has to trim it again before use.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(cacheKey())[0].stringValue(), " 192.168.1.80 ");
    EXPECT_EQ(askMethod("ifconfig_get_inet")["result"]["eth"]["addr"].stringValue(), "192.168.1.80");
}

TEST_F(SecondAddressTest, BackAsksAboutUnsavedChangesAndASilentDeviceIsToldUnconfirmed) {
    auto page = openAddress();
    page->back();
    settle();
    EXPECT_NE(navigation->topViewController(), page) << "nothing changed";
    page = openAddress();
    // Switching DHCP counts as a change even though no entry was edited.
    page->autoButtonClick();
    page->back();
    settle();
    ASSERT_TRUE(page->alertview());
    // 220 marks the question about unsaved changes and lies outside the 210 to 213 of the entries,
    // since one handler answers for both kinds of alert.
    EXPECT_EQ(page->alertview()->tag(), 220);
    snapshot("address-unsaved");
    cloud().reset();
    // Button 0 leaves without saving, so the page closes and the camera gets no command.
    page->alertView(*page->alertview(), 0);
    settle();
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_TRUE(commands("ifconfig_eth_set").empty());

    // The device moves before it answers: no refusal, the guard's end says the change is unconfirmed.
    cloud().setDeviceSetting(camera, -1, "script:ifconfig_eth_set", PlistValue::dictionary({{"silent", true}}));
    page = openAddress();
    page->autoButtonClick();
    page->saveButton();
    answered();
    // The guard starts with the save and is what ends the wait here, since a silent device gives
    // neither success nor refusal.
    EXPECT_TRUE(page->setGuard().isRunning());
    // The guard runs for 15 seconds: it still stands after 14, and the single second below ends
    // it.
    for (int second = 0; second < 14; ++second) loop->advance(1);
    EXPECT_TRUE(page->setGuard().isRunning());
    loop->advance(1);
    EXPECT_FALSE(page->setGuard().isRunning());
    EXPECT_EQ(hudText(), localized("second_modificateIP_unconfirmed"));
    // The page stays open because the outcome is unknown: the device may have taken the address
    // and be reachable under another one.
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(SecondAddressTest, WithoutCacheOrAnswerTheFourPlacesStayAndDHCPNeedsNoEntries) {
    cloud().setDeviceSetting(camera, -1, "script:ifconfig_get_inet", PlistValue::dictionary({{"silent", true}}));
    auto page = openAddress();
    // Without a cache and without an answer the list still has its four empty places, so an entry
    // can be stored by its row number at once.
    ASSERT_EQ(page->contentMuArray().size(), 4u);
    // Until the device has answered, DHCP counts as off, so the rows are there and can be filled
    // in by hand.
    EXPECT_FALSE(page->isAuto());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 4);
    enter(page, 2, "192.168.1.254");
    EXPECT_EQ(page->contentMuArray()[2], "192.168.1.254");
    // An empty fixed entry stops the save with its label.
    page->saveButton();
    // The gateway is filled in, but the entries are checked from the top and the empty address is
    // the first to fail, so its label is the one named.
    EXPECT_EQ(hudText(), NSString::stringWithFormat(localized("second_modificateIP_error"), localized("second_modificateIP_Address")));
    // The check comes before the guard and the command: nothing was sent, so there is nothing to
    // wait for.
    EXPECT_FALSE(page->setGuard().isRunning());
    // With DHCP the fixed entries are not needed.
    page->autoButtonClick();
    cloud().reset();
    page->saveButton();
    answered();
    ASSERT_EQ(commands("ifconfig_eth_set").size(), 1u);
    EXPECT_TRUE(commands("ifconfig_eth_set")[0]["param"]["bDHCP"].boolValue());
    // With DHCP on, the entries are no longer checked, but they are still sent as they stand; the
    // gateway typed above goes along.
    EXPECT_EQ(commands("ifconfig_eth_set")[0]["param"]["gateway"].stringValue(), "192.168.1.254");
    EXPECT_EQ(hudText(), localized("devset_dev_success"));
}

// ---- Vehicle mode ----

class SecondVehicleTest : public SecondPagesTest {
protected:
    std::shared_ptr<QZCSecondCarSettingVC> openVehicle() {
        auto page = NSNew<QZCSecondCarSettingVC>();
        page->setDeviceModel(channel);
        return open(page);
    }
};

TEST_F(SecondVehicleTest, SetRefusedAndSilent) {
    auto page = openVehicle();
    // The page has to have read the camera's settings first, because a change sends them all back
    // with the one flag altered.
    ASSERT_TRUE(page->hasRead());
    EXPECT_FALSE(page->autoIpButton()->isSelected());
    snapshot("vehicle");
    page->autoButtonClick();
    answered();
    auto sets = commands("image_set_expertsetting_param");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_TRUE(sets[0]["param"]["bEnableCPMode"].boolValue());
    // Values the page does not show, such as this one, come from the read and have to return
    // unchanged in the command.
    EXPECT_EQ(sets[0]["param"]["antiFlicker"].stringValue(), "50HZ");
    EXPECT_EQ(sets[0]["param"]["channelid"].integerValue(), 0);
    // The switch follows the camera's acceptance, which the refusal below confirms by leaving it
    // where it was.
    EXPECT_TRUE(page->autoIpButton()->isSelected());
    EXPECT_EQ(hudText(), localized("devset_dev_success"));

    // Refused: the switch stays, a second tap sends the same again.
    cloud().setDeviceSetting(camera, -1, "script:image_set_expertsetting_param", PlistValue::dictionary({{"errorcode", 32602}}));
    page->autoButtonClick();
    answered();
    EXPECT_TRUE(page->autoIpButton()->isSelected());
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    page->autoButtonClick();
    answered();
    sets = commands("image_set_expertsetting_param");
    ASSERT_EQ(sets.size(), 3u);
    // The confirmed state is on, so the refused tap asks for off, and the tap after it asks for
    // off again; a page that had kept the refused state would ask for on.
    EXPECT_FALSE(sets[1]["param"]["bEnableCPMode"].boolValue());
    EXPECT_FALSE(sets[2]["param"]["bEnableCPMode"].boolValue());

    // Silent: the guard's end, 15 s after the tap.
    cloud().setDeviceSetting(camera, -1, "script:image_set_expertsetting_param", PlistValue::dictionary({{"silent", true}}));
    page->autoButtonClick();
    answered();
    // The clock goes on in steps of a second so that the guard's own ticks are met; the fifteenth
    // ends the wait, which is then told like a refusal.
    for (int second = 0; second < 15; ++second) loop->advance(1);
    EXPECT_FALSE(page->setGuard().isRunning());
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    // The change was never confirmed, so the switch goes on showing the last state the camera
    // accepted.
    EXPECT_TRUE(page->autoIpButton()->isSelected());
}

TEST_F(SecondVehicleTest, ARefusedReadClosesAndAFailedReadSendsNothing) {
    cloud().setDeviceSetting(camera, -1, "script:image_get_expertsetting_param", PlistValue::dictionary({{"errorcode", 32602}}));
    auto page = openVehicle();
    settle();
    // A refused read closes the page by itself, since there would be nothing to show or to change.
    // A silent camera, tried next, leaves the page open with hasRead false.
    EXPECT_NE(navigation->topViewController(), page);
    cloud().setDeviceSetting(camera, -1, "script:image_get_expertsetting_param", PlistValue::dictionary({{"silent", true}}));
    page = openVehicle();
    EXPECT_FALSE(page->hasRead());
    cloud().reset();
    // The set command needs the values from the read. Without them the tap is answered with the
    // failure message at once, and nothing goes to the camera.
    page->autoButtonClick();
    answered();
    EXPECT_TRUE(commands("image_set_expertsetting_param").empty()) << "no set of the one flag alone";
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
}

}  // namespace
