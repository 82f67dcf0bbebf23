// The storage page of cloud devices against the local service, on the run loop's clock: a camera with and
// without a card, a recorder of three disks, the space row's texts and bar, a format polled at once and every
// 3 s until the device says it finished, a refused format, polls answered offline, leaving mid-format, the
// bound on the polls and an answer that comes after the end.
#include <gtest/gtest.h>

#include "SettingsPagesTestSupport.h"
#include "Foundation/NSJSONSerialization.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/cloud/SADeviceStorageDetailCell.h"
#include "settings/cloud/SADeviceStorageDetailVC.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/general/SADeviceSetDetailCell.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"

namespace {

using namespace SettingsTest;
using NimbravaTest::serviceClientsIdle;

// The storage commands share this one path, so counting requests by path alone would mix formats,
// progress queries and storage reads. commands tells them apart by method.
const char* const kStorageTransCmd = "/v1/udms/trans_cmd";

// The commands the service got on the relay, by method, with their bodies.
struct StorageSent {
    // body is the request as posted, with deviceSn and channelId. command is the JSON object
    // parsed from the text in its data member, with method and param.
    PlistValue body;
    PlistValue command;
};

// Opens the page on facts read from the simulated service, then drives it by moving the run loop's
// clock and letting the answers arrive. Tests look at the commands the service received, the texts
// handed to the opener and what the page shows. The usual order is storageRow, open, startFormat,
// then advance for each poll period.
class SADeviceStorageDetailTest : public SettingsPageTest {
protected:
    // The serial prefix differs from that of the storage commands' tests, so both suites can run
    // in one process without sharing a recorder.
    void SetUp() override {
        SettingsPageTest::SetUp();
        static int count = 0;
        cloudRecorder = "STDNVR" + std::to_string(++count) + "R" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudRecorder, "nvrpass1", "Shop", "NVR", "PUBLICCLOUD", "admin", 4, true, account, ""});
        cloud().reset();
    }
    // The page goes before the base is torn down, so its timer can't fire into a service or window
    // that is already gone.
    void TearDown() override {
        page.reset();
        SettingsPageTest::TearDown();
    }

    // The facts the settings page hands over: the device's own storage read through the relay.
    SADeviceSetModel::Ptr storageRow(const std::string& serial, const std::string& type) {
        // Builds the facts from a real storage reply, so the page is tested on the members the
        // device sends and not on a copy written by hand.
        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"deviceSn", PlistValue(serial)}, {"channelId", "0"}, {"deviceName", "Garden"}, {"deviceType", PlistValue(type)}});
        NimbravaTest::Answers answers;
        SADeviceSendCmdRequest::getDeviceStorageWithParame({{"deviceSn", PlistValue(serial)}, {"channelId", "0"}},
                                                           answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        auto model = SADeviceSendCmdRequest::changeBaseModel(SASceneReply::envelope(answers.reply));
        const PlistValue disks = model ? model->data()["disk"] : PlistValue();
        // storage becomes "1" or "0", and storageArray is added only when there is a disk. A
        // failed read gives a null value, which is no array and counts as no storage.
        const bool any = disks.isArray() && disks.count() > 0;
        (*row->dict)["storage"] = PlistValue(any ? "1" : "0");
        if (any) (*row->dict)["storageArray"] = disks;
        // Clears the record of requests, so the read made here isn't counted as one the page made.
        // Scripts and device settings outlast it, which lets a test set them before calling
        // storageRow.
        cloud().reset();
        return row;
    }
    // The facts and the callback are set before the push, so they are in place when the view
    // loads. told belongs to the fixture and collects from every page opened in a test.
    void open(const SADeviceSetModel::Ptr& row) {
        page = NSNew<SADeviceStorageDetailVC>();
        page->setSetModel(row);
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        push(page);
    }
    // The count is of unfinished answers before the finished one; -1 never finishes.
    void unfinishedPolls(const std::string& serial, long long count) {
        cloud().setDeviceSetting(serial, -1, "storageFormatScript", PlistValue::dictionary({{"unfinished", PlistValue(count)}}));
    }
    // The relayed commands of this method the service got, oldest first.
    static std::vector<StorageSent> commands(const std::string& method) {
        std::vector<StorageSent> found;
        for (const auto& body : sent(kStorageTransCmd)) {
            // data is JSON carried as text inside the body, so it needs a parse of its own before
            // the method can be read.
            const PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
            if (command["method"].stringValue() == method) found.push_back({body, command});
        }
        return found;
    }
    // Counts since the last reset, and so from zero after storageRow.
    static size_t polls() { return commands("storage_format_get_progress").size(); }
    // Answers what went out, without moving the clock.
    void answered() {
        // The wait covers the network clients; the loop then runs what their answers queued on it.
        // In the other order the page wouldn't have seen the answers yet.
        ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
        loop->runUntilIdle();
    }
    // The footer's format, confirmed in its pop-up as the user does, and its answer.
    void startFormat() {
        // Takes the page from the button to the answer of its first progress query. Needs a record
        // without an earlier format, because it waits for exactly one.
        page->resetClick();
        settle();
        auto tips = std::dynamic_pointer_cast<SADeviceDeleteVC>(window->rootViewController()->presentedViewController());
        ASSERT_TRUE(tips);
        EXPECT_EQ(tips->text(), localized("device_formatter_tips"));
        tips->btnClick(tips->sureBtn());
        ASSERT_TRUE(waitFor([&] { return commands("storage_format").size() == 1 && serviceClientsIdle(); }, 20));
        // Delivers the format's answer, which makes the page send its first query. The call after
        // it waits for that query's own answer.
        loop->runUntilIdle();
        answered();
    }
    // Moves the clock first and then lets the answers in. Tests step by one period at a time, so
    // that each poll is answered before the next is due.
    void advance(NSTimeInterval seconds) {
        loop->advance(seconds);
        answered();
    }
    std::vector<std::vector<std::string>> titles() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& section : page->sources()) {
            out.emplace_back();
            for (const auto& row : section) out.back().push_back(row->title);
        }
        return out;
    }
    // Lays the table out first, because a table view returns a cell only for a row it is showing.
    // A row of another cell class gives null, so callers assert on the result before reading
    // labels.
    template <class Cell> std::shared_ptr<Cell> cellAt(NSInteger row, NSInteger section) {
        page->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    }
    bool spinnerShows(const std::string& status) const {
        return SVProgressHUD::isVisible() && hudText() == status;
    }

    SADeviceStorageDetailVC::Ptr page;
    std::string cloudRecorder;
    // What the page passed to its refresh block, in order: an empty text after a finished format,
    // "3" when the device is offline.
    std::vector<std::string> told;
};

using StorageTitles = std::vector<std::vector<std::string>>;

TEST_F(SADeviceStorageDetailTest, ACameraWithACardShowsItsSpaceItsStateAndTheFormatButton) {
    open(storageRow(cloudCamera, "IPC"));
    EXPECT_EQ(page->title(), localized("device_local_storage"));
    EXPECT_EQ(titles(), (StorageTitles{{"device_name"}, {"device_storage_space", "device_storage_medium", "device_card_state"}}));
    // Compares the pointers, not the contents. Since the rows share the dictionary, facts written
    // into it after a format reach them all.
    for (const auto& section : page->sources())
        for (const auto& row : section) EXPECT_EQ(row->dict, page->setModel()->dict) << "one dictionary for all rows";
    ASSERT_TRUE(page->footView());
    EXPECT_EQ(page->tableView()->tableFooterView(), page->footView());
    EXPECT_FALSE(page->emptyImageView()->superview());
    // The service's card: 30436 MB with 12048 MB used.
    auto space = cellAt<SADeviceStorageDetailCell>(0, 1);
    ASSERT_TRUE(space);
    // 12048 / 1024 is 11.77, shown as 11.8G, and 30436 / 1024 is 29.72, shown as 29.7G. The share
    // is 12048 / 30436, 39.6%, and the free space is 18388 / 1024, 17.96, shown as 18.0G. Each
    // text is rounded from the megabytes, not from another rounded text.
    EXPECT_EQ(space->proLab()->text(), "11.8G/29.7G");
    EXPECT_EQ(space->sizeLab()->text(), localized("device_storaged_used") + "11.8G  39.6%");
    EXPECT_EQ(space->leftsizeLab()->text(), localized("device_storaged_canUsed") + "18.0G");
    auto state = cellAt<SADeviceSetDetailCell>(2, 1);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->rightLab()->text(), localized("device_normal"));
    EXPECT_EQ(cellAt<SADeviceSetDetailCell>(0, 0)->nameLab()->text(), "Garden");
    picture("settings-storage-loaded.png");
}

TEST_F(SADeviceStorageDetailTest, WithoutStorageOnlyTheFirstSectionShowsOverTheEmptyPicture) {
    const struct {
        const char* type;
        const char* title;
    } cases[] = {{"IPC", "device_no_cardStorage"}, {"NVR", "device_no_hardDisk"}, {"DVR", "device_no_hardDisk"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.type);
        // The two recorder types use the same device. The type in the facts chooses the text, a
        // missing card or a missing hard disk.
        const std::string serial = std::string(item.type) == "IPC" ? cloudCamera : cloudRecorder;
        cloud().setDeviceSetting(serial, 0, "storage", PlistValue::dictionary({{"disk", PlistValue::array({})}}));
        auto row = storageRow(serial, item.type);
        // Makes sure the setting gave a device without storage, or the checks below would be about
        // another page.
        ASSERT_EQ(row->fact("storage").stringValue(), "0");
        open(row);
        EXPECT_EQ(titles(), (StorageTitles{{"device_name"}}));
        EXPECT_FALSE(page->footView());
        // The picture lies inside the table, so the name section stays visible with it.
        EXPECT_EQ(page->emptyImageView()->superview(), page->tableView());
        ASSERT_TRUE(page->emptyImageView()->image()) << "the picture is in the bundle";
        EXPECT_EQ(page->titleLab()->text(), localized(item.title));
        // Confirming a format reached by hand sends nothing: there is no disk to name.
        page->resetClick();
        settle();
        auto tips = std::dynamic_pointer_cast<SADeviceDeleteVC>(window->rootViewController()->presentedViewController());
        ASSERT_TRUE(tips);
        tips->btnClick(tips->sureBtn());
        settle();
        // No request may be in flight either; the record alone could miss one still on its way.
        EXPECT_TRUE(serviceClientsIdle());
        EXPECT_TRUE(commands("storage_format").empty());
        EXPECT_FALSE(SVProgressHUD::isVisible());
        if (std::string(item.type) == "IPC") picture("settings-storage-empty.png");
    }
}

TEST_F(SADeviceStorageDetailTest, AThreeDiskRecorderGetsASectionADiskAndNoFormatButton) {
    cloud().setDeviceSetting(cloudRecorder, 0, "storage", PlistValue::dictionary({{"disk", 3LL}}));
    open(storageRow(cloudRecorder, "NVR"));
    EXPECT_EQ(titles(), (StorageTitles{{"device_name"}, {"device_storage_space"}, {"device_hard_disk"}, {"device_hard_disk"},
                                {"device_hard_disk"}}));
    std::vector<int64_t> indexes;
    // Sections 0 and 1 hold the name and the space, so disk n is in section n + 2.
    for (size_t section = 2; section < page->sources().size(); ++section) {
        indexes.push_back(page->sources()[section][0]->index);
        EXPECT_EQ(page->sources()[section][0]->dict, page->setModel()->dict);
    }
    // Each row carries its disk's position. With one dictionary for all rows, index is what tells
    // the disk rows apart.
    EXPECT_EQ(indexes, (std::vector<int64_t>{0, 1, 2}));
    EXPECT_FALSE(page->footView());
    EXPECT_FALSE(page->tableView()->tableFooterView());
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"HDD1", "device_using"}, {"HDD2", "device_unformatter"}, {"HDD3", "device_normal"}};
    for (size_t disk = 0; disk < shown.size(); ++disk) {
        auto cell = cellAt<SADeviceSetDetailCell>(0, NSInteger(disk + 2));
        ASSERT_TRUE(cell) << disk;
        // The text joins the label, the number counted from one, a full-width colon and devName,
        // so index 0 ends in 1：HDD1.
        EXPECT_EQ(cell->nameLab()->text(), localized("device_hard_disk") + std::to_string(disk + 1) + "\uFF1A" + shown[disk].first);
        EXPECT_EQ(cell->rightLab()->text(), localized(shown[disk].second));
    }
    picture("settings-storage-recorder.png");
}

TEST_F(SADeviceStorageDetailTest, TheSpaceRowReadsTheFirstDiskWithItsRatioKeptWithinTheBar) {
    // A full bar is the screen's width less 30 points; the expected widths below are shares of it.
    const CGFloat track = UIScreen::mainScreen()->bounds().size.width - 30;
    // The capacity is always shown in G, while used and free space choose M or G by their size.
    // For 200 MB with 150 used, 150 / 1024 gives 0.1G, but the 50 left stay 50.0M. A disk of size
    // zero must give 0.0% and the bar's least width, 0.1, not a division by zero.
    const struct {
        double size, used;
        const char *pro, *used_, *left;
        CGFloat bar;
    } cases[] = {
        {30000, 50, "50.0M/29.3G", "50.0M  0.2%", "29.2G", track * 50 / 30000},
        {30000, 12000, "11.7G/29.3G", "11.7G  40.0%", "17.6G", track * 0.4},
        {0, 0, "0.0M/0.0G", "0.0M  0.0%", "0.0M", 0.1},
        // Above 100 MB a size reads in G, at 100 MB still in M.
        {200, 150, "0.1G/0.2G", "0.1G  75.0%", "50.0M", track * 0.75},
        {300, 100, "100.0M/0.3G", "100.0M  33.3%", "0.2G", track * 100 / 300},
        // More used than the disk holds: a full bar, nothing free.
        {30000, 40000, "39.1G/29.3G", "39.1G  100.0%", "0.0M", track},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.pro);
        auto row = NSNew<SADeviceSetModel>();
        // The second disk is 1 MB and full. If the row read it by mistake, it would show 1.0M/0.0G
        // and a full bar, which no case expects.
        row->setDict({{"storageArray", PlistValue::array({PlistValue::dictionary({{"sizeMB", item.size}, {"usedMB", item.used}}),
                                                          PlistValue::dictionary({{"sizeMB", 1.0}, {"usedMB", 1.0}})})}});
        // The row of a later disk shows the first one too.
        row->index = 1;
        auto cell = NSNew<SADeviceStorageDetailCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceStorageDetailCell");
        EXPECT_EQ(cell->titleLab()->text(), localized("device_storage_space"));
        cell->setModel(row);
        EXPECT_EQ(cell->proLab()->text(), item.pro);
        EXPECT_EQ(cell->sizeLab()->text(), localized("device_storaged_used") + item.used_);
        EXPECT_EQ(cell->leftsizeLab()->text(), localized("device_storaged_canUsed") + item.left);
        // The width is a product of floating-point numbers, so it is compared within a tolerance.
        EXPECT_NEAR(cell->progressViewWidthCons(), item.bar, 1e-9);
    }
    // An empty list leaves the row as it was.
    auto cell = NSNew<SADeviceStorageDetailCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceStorageDetailCell");
    auto empty = NSNew<SADeviceSetModel>();
    empty->setDict({{"storageArray", PlistValue::array({})}});
    cell->setModel(empty);
    EXPECT_EQ(cell->proLab()->text(), "");
    // 0.1 is the width the cell starts with, which shows that the empty list set nothing.
    EXPECT_EQ(cell->progressViewWidthCons(), 0.1);
}

TEST_F(SADeviceStorageDetailTest, AFormatPollsAtOnceThenEveryThreeSecondsAndReadsTheStorageWhenFinished) {
    // Two unfinished answers put the finished one at the third poll: at 0, 3 and 6 seconds after
    // the format was accepted.
    unfinishedPolls(cloudCamera, 2);
    open(storageRow(cloudCamera, "IPC"));
    startFormat();
    // The format names the first disk, the whole of it; the device and channel as the page holds them.
    const auto formats = commands("storage_format");
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].body["deviceSn"].stringValue(), cloudCamera);
    EXPECT_EQ(formats[0].body["channelId"], PlistValue("0"));
    // The number goes as a number and the partition as text. The simulated device takes either, so
    // this comparison is what holds the page to its form.
    EXPECT_EQ(formats[0].command["param"], PlistValue::dictionary({{"diskNum", 0LL}, {"diskName", "mmcblk0"}, {"partionNum", "-1"}}));
    EXPECT_TRUE(page->isPolling());
    EXPECT_EQ(polls(), 1u) << "the first query goes at once";
    EXPECT_EQ(commands("storage_format_get_progress")[0].command["param"], formats[0].command["param"]);
    EXPECT_TRUE(spinnerShows(localized("device_card_formatering")));
    EXPECT_FALSE(page->finished());
    // The first of the three answers in this script, a third of the way.
    EXPECT_EQ(page->progress(), 33);
    // The confirmation has faded out under the spinner half a second later.
    settle(0.5);
    picture("settings-storage-formatting.png");
    // The half second of settling counts too: 0.5 + 2.4 is 2.9 seconds, just short of the period.
    // The next 0.1 reaches 3.0 and brings the second poll.
    advance(2.4);
    EXPECT_EQ(polls(), 1u);
    advance(0.1);
    EXPECT_EQ(polls(), 2u);
    EXPECT_TRUE(spinnerShows(localized("device_card_formatering"))) << "an unfinished answer keeps the spinner";
    // The storage must not be read while the format runs; it is read once, after the finished
    // answer.
    EXPECT_TRUE(commands("storage_get_info").empty());
    advance(3);
    EXPECT_EQ(polls(), 3u);
    EXPECT_TRUE(page->finished());
    EXPECT_FALSE(page->isPolling());
    // Finished: the storage read again, the opener told, the new facts kept.
    EXPECT_EQ(commands("storage_get_info").size(), 1u);
    EXPECT_EQ(hudText(), localized("device_formatter_complete"));
    EXPECT_EQ(told, std::vector<std::string>{""});
    // The facts the page was opened with have been replaced, so the used space is zero here and in
    // the row's text, while the capacity remains.
    const PlistValue disk = page->setModel()->fact("storageArray")[size_t(0)];
    EXPECT_EQ(disk["usedMB"].doubleValue(), 0);
    EXPECT_EQ(disk["status"].stringValue(), "normal");
    EXPECT_EQ(cellAt<SADeviceStorageDetailCell>(0, 1)->proLab()->text(), "0.0M/29.7G");
    // Two more periods pass without a poll, which shows that the timer is gone and not just late.
    advance(6);
    EXPECT_EQ(polls(), 3u);
}

TEST_F(SADeviceStorageDetailTest, ARefusedFormatPollsNothingAndAnOfflineDeviceIsTold) {
    // The service's error codes reach the page as other codes: 32602 as 1001 and 3208 as 3004.
    // Both show their message, but only the offline one is passed to the opener, as "3".
    const struct {
        const char* name;
        long long errorcode;
        int64_t code;
        std::vector<std::string> told;
    } cases[] = {{"refused", 32602, 1001, {}}, {"offline", 3208, 3004, {"3"}}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The list outlives the page, so without this the second row could see what the first was
        // told.
        told.clear();
        open(storageRow(cloudCamera, "IPC"));
        cloud().setDeviceSetting(cloudCamera, -1, "script:storage_format",
                                 PlistValue::dictionary({{"errorcode", PlistValue(item.errorcode)}}));
        startFormat();
        EXPECT_FALSE(page->isPolling());
        EXPECT_EQ(polls(), 0u);
        EXPECT_EQ(hudText(), SAMessageTools::getCodeMessageWithCode(item.code));
        // Without this the comparison above would also hold if both the message and the pop-up
        // were empty.
        EXPECT_FALSE(hudText().empty());
        EXPECT_EQ(told, item.told);
        // A null setting removes the script, so the next page opened here meets a device that
        // answers normally.
        cloud().setDeviceSetting(cloudCamera, -1, "script:storage_format", PlistValue());
        settle(3);
    }
    // A format that never reached the device: the spinner goes, nothing is polled.
    open(storageRow(cloudCamera, "IPC"));
    cloud().force(dropped(kStorageTransCmd));
    // Calls the request directly, past the confirmation, since only the handling of a lost request
    // matters here.
    page->deviceStorageResetRequest();
    ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
    loop->runUntilIdle();
    EXPECT_FALSE(page->isPolling());
    EXPECT_NE(hudText(), localized("device_card_formatering"));
    cloud().reset();
}

TEST_F(SADeviceStorageDetailTest, PollsAnsweredOfflineShowTheirErrorTellTheOpenerAndGoOn) {
    open(storageRow(cloudCamera, "IPC"));
    // Scripts the answer to the progress query alone, so the format itself is still accepted and
    // polling starts.
    cloud().setDeviceSetting(cloudCamera, -1, "script:storage_format_get_progress", PlistValue::dictionary({{"errorcode", 3208LL}}));
    startFormat();
    EXPECT_EQ(polls(), 1u);
    EXPECT_EQ(hudText(), SAMessageTools::getCodeMessageWithCode(3004));
    advance(3);
    advance(3);
    EXPECT_EQ(polls(), 3u);
    EXPECT_TRUE(page->isPolling());
    // One entry for each failed poll, at 0, 3 and 6 seconds. A failed poll neither stops the timer
    // nor ends the format.
    EXPECT_EQ(told, (std::vector<std::string>{"3", "3", "3"}));
    // The device comes back and finishes.
    cloud().setDeviceSetting(cloudCamera, -1, "script:storage_format_get_progress", PlistValue());
    // The first real answer is still unfinished, so the failed polls didn't move the device's
    // course forward. Two more periods are enough to finish it.
    advance(3);
    EXPECT_TRUE(page->isPolling()) << "the course the device started with goes on";
    advance(3);
    advance(3);
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(hudText(), localized("device_formatter_complete"));
}

TEST_F(SADeviceStorageDetailTest, LeavingMidFormatStopsThePollsAndTakesTheSpinnerAway) {
    unfinishedPolls(cloudCamera, -1);
    open(storageRow(cloudCamera, "IPC"));
    startFormat();
    advance(3);
    ASSERT_EQ(polls(), 2u);
    ASSERT_TRUE(spinnerShows(localized("device_card_formatering")));
    // The test still holds the page, so it is leaving the screen that must stop the polls, not the
    // page's destruction.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(page->isPolling());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    // Three periods, so a timer still running would have shown.
    advance(9);
    EXPECT_EQ(polls(), 2u);
    // Nor does a page that goes away unshown leave its timer behind.
    auto unshown = NSNew<SADeviceStorageDetailVC>();
    unshown->setSetModel(storageRow(cloudCamera, "IPC"));
    // Loads the view without showing it, so the page is never told that it disappears. Only its
    // destruction can end the timer.
    unshown->loadViewIfNeeded();
    unshown->startTimer();
    answered();
    EXPECT_TRUE(unshown->isPolling());
    // startTimer has already sent its first query, so later polls are measured against this count
    // and not against zero.
    const size_t asked = polls();
    // This drops the test's reference. A timer holding the page strongly would keep it alive and
    // go on polling.
    unshown.reset();
    advance(6);
    EXPECT_EQ(polls(), asked);
}

TEST_F(SADeviceStorageDetailTest, AFormatThatNeverFinishesIsGivenUpAtTheBound) {
    unfinishedPolls(cloudCamera, -1);
    open(storageRow(cloudCamera, "IPC"));
    // With a limit of 3 the polls go out at 0, 3 and 6 seconds. The tick at 9 seconds sends
    // nothing and gives up, so the last poll has a full period to be answered.
    page->setPollLimit(3);
    startFormat();
    advance(3);
    advance(3);
    EXPECT_EQ(polls(), 3u);
    // Reaching the limit doesn't end the wait yet; the spinner stays until the next tick.
    EXPECT_TRUE(spinnerShows(localized("device_card_formatering")));
    advance(3);
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(polls(), 3u);
    EXPECT_EQ(hudText(), localized("device_formatter_timeout"));
    EXPECT_EQ(navigation->topViewController(), page) << "the page stays: the card may still be formatting";
    picture("settings-storage-failure.png");
    advance(6);
    EXPECT_EQ(polls(), 3u);
}

TEST_F(SADeviceStorageDetailTest, AnAnswerAfterTheEndChangesNothing) {
    // The first poll, made in startFormat, is unfinished; the second, whose answer is held below,
    // is the finished one.
    unfinishedPolls(cloudCamera, 1);
    open(storageRow(cloudCamera, "IPC"));
    startFormat();
    cloud().hold(kStorageTransCmd);
    // The loop's own advance and not the helper, which would wait for the clients to fall idle
    // while the answer is being held.
    loop->advance(3);
    // The query has to reach the service before the page is left, or there would be no late answer
    // to test.
    ASSERT_TRUE(waitFor([&] { return polls() == 2; }, 20));
    navigation->popViewControllerAnimated(false);
    settle();
    // The held answer says finished; the page has stopped and asks nothing more.
    EXPECT_EQ(cloud().release(kStorageTransCmd), 1);
    answered();
    // The late answer isn't recorded, and what normally follows a finished format stays away too:
    // no storage read, no message and no word to the opener.
    EXPECT_FALSE(page->finished());
    EXPECT_TRUE(commands("storage_get_info").empty());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_TRUE(told.empty());
}

}  // namespace

namespace {

// The space row and the storage rows on the narrow, the common and the wide phone: every text shows whole, an
// eight-terabyte disk's sizes too.
class SADeviceStorageTextFitTest : public NimbravaTest::PhoneSizeWindowTest {};

// Builds the cells without a page and stacks them in the window, so the widths come from the phone
// size under test alone.
TEST_P(SADeviceStorageTextFitTest, TheSpaceAndDiskRowsShowTheirTextsWhole) {
    const CGFloat width = window->bounds().size.width;
    auto row = NSNew<SADeviceSetModel>();
    // Large values make the longest size texts: 7000000 / 1024 is 6835.9 and 7630885 / 1024 is
    // 7452.0, four digits before the point in each.
    row->setDict({{"deviceType", "NVR"},
                  {"storageArray", PlistValue::array({PlistValue::dictionary({{"sizeMB", 7630885.0}, {"usedMB", 7000000.0},
                                                                              {"devName", "HDD1"}, {"status", "unformated"}})})}});
    auto space = NSNew<SADeviceStorageDetailCell>();
    space->initWithStyle(UITableViewCellStyleDefault, "SADeviceStorageDetailCell");
    space->setFrame(CGRectMake(0, 20, width, 100));
    space->setModel(row);
    window->addSubview(space);
    // Starts right below the space row, which covers 20 to 120; each row then adds its 52 points,
    // so no row covers another's texts.
    CGFloat y = 120;
    for (const char* title : {"device_storage_medium", "device_card_state", "device_hard_disk"}) {
        // Each row gets its own copy, so that its title and content key don't change the model of
        // a cell already filled.
        auto detail = row->copy();
        detail->title = title;
        detail->contentKey = std::string(title) == "device_storage_medium" ? "storageType" : "status";
        detail->rightTitle = "device_sd_card";
        detail->isShowRightTitle = true;
        auto cell = NSNew<SADeviceSetDetailCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceSetDetailCell");
        cell->setFrame(CGRectMake(0, y, width, 52));
        cell->setModel(detail);
        window->addSubview(cell);
        y += 52;
    }
    // The labels need their final frames before they are measured, and the second on the clock
    // lets pending work on the loop finish.
    window->layoutIfNeeded();
    loop->advance(1);
    const auto faults = NimbravaTest::textFaults(window);
    EXPECT_TRUE(faults.empty()) << "at " << width << " points:\n" << NimbravaTest::describe(faults);
    // Empty labels would fit at any width, so this makes sure that the long text was really there.
    EXPECT_EQ(space->proLab()->text(), "6835.9G/7452.0G");
}

// Runs the test once for each phone size and puts the size's name in the test's name, so a failure
// tells which width it was.
INSTANTIATE_TEST_SUITE_P(Widths, SADeviceStorageTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
