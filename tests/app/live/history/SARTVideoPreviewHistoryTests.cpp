// The live page's recording strip against the local cloud service: the day's list from cloud storage and the
// SD card (clamping, paging by 500 and its bound, replies that arrive too late), failures, the open-cloud
// prompt, the calendar's masks, opening a recording in the playback page; the strip's own header and source
// switch; the first-use guide once.
#include "app/live/LivePageTest.h"

#include <chrono>
#include <thread>

#include "GuideMask/GuideMaskViewController.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "cloud/SACloudStorageController.h"
#include "cloud/SACloudTipView.h"
#include "common/hud/STProgressHUD.h"
#include "live/SAGuideVideoLiveViewController.h"
#include "live/SARTVideoPreviewHistoryItemCell.h"
#include "nlohmann/json.hpp"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

using Records = std::vector<SAVideoRecordFileModel::Ptr>;

// Times are texts of fourteen digits, year to second. Without a name the start serves as one, so
// records with equal starts share it too.
SAVideoRecordFileModel::Ptr record(const std::string& start, const std::string& end, const std::string& name = "") {
    auto made = NSNew<SAVideoRecordFileModel>();
    made->startTime = start;
    made->endTime = end;
    made->fileName = name.empty() ? start : name;
    return made;
}

// Turns a list into "start-end" texts in its own order, so one comparison covers the clamped
// times, the records left out and the order.
std::vector<std::string> starts(const Records& list) {
    std::vector<std::string> texts;
    for (const auto& r : list) texts.push_back(r->startTime + "-" + r->endTime);
    return texts;
}

// Runs the arranging step alone, without a page or a service. Records arrive oldest first and are
// shown latest first, cut to the chosen day: one from 23:00 the day before to 00:10 becomes
// 00:00:00 to 00:10, and one running past midnight ends at 23:59:59.
TEST(SARTVideoPreviewRecordList, ClampingFilteringTheLastDuplicateAndDisplayOrder) {
    struct Case {
        const char* what;
        Records received;
        std::vector<std::string> shown;
    };
    // Only the last two records received are compared for an equal start, and the later one goes:
    // of 01:00, 02:00-02:10 and 02:00-02:20 the first two stay. An equal pair earlier in the list
    // stays whole and is merely turned round with the rest.
    const std::vector<Case> cases = {
        {"begun the day before", {record("20261215230000", "20261216001000")}, {"20261216000000-20261216001000"}},
        {"past midnight", {record("20261216235000", "20261217001000")}, {"20261216235000-20261216235959"}},
        {"start equals end", {record("20261216100000", "20261216100000")}, {}},
        {"ended the day before", {record("20261215100000", "20261215110000")}, {}},
        {"begun after the day", {record("20261217100000", "20261217110000")}, {}},
        {"not fourteen digits",
         {record("2026121610000", "20261216110000"), record("20261216100000", "2026121611000x"),
          record("20261216120000", "20261216130000")},
         {"20261216120000-20261216130000"}},
        {"the last two share a start",
         {record("20261216010000", "20261216011000"), record("20261216020000", "20261216021000"),
          record("20261216020000", "20261216022000")},
         {"20261216020000-20261216021000", "20261216010000-20261216011000"}},
        {"an earlier pair is kept",
         {record("20261216010000", "20261216011000"), record("20261216010000", "20261216012000"),
          record("20261216020000", "20261216021000")},
         {"20261216020000-20261216021000", "20261216010000-20261216012000", "20261216010000-20261216011000"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is arranged in place, so each case works on a copy.
        Records list = c.received;
        SARTVideoPreviewViewController::arrangeRecordList(list, "20261216");
        EXPECT_EQ(starts(list), c.shown);
    }
}

// Scripts what the local service answers, opens the page, waits, then checks both the strip and
// the requests that went out. Scripts have to be set before the request they are meant for, which
// for today's list means before open().
class SARTVideoPreviewHistoryTest : public SARTVideoPreviewPageTest {
protected:
    // An own cloud camera's only channel with both sources.
    SAChannelModel::Ptr cloudChannel(SADeviceBaseModel::Abilities ability = {"cloudstorage", "localstorage"},
                                     const std::string& shareType = "INIT") {
        auto entry = channel(kCloudCamera, 0, "PUBLICCLOUD", false);
        entry->ability = std::move(ability);
        entry->shareType = shareType;
        return entry;
    }
    // count scripted records of today, one a minute from 00:00, for the channel's source.
    void scriptRecords(bool cloudSource, int count) {
        const std::string day = LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyyMMdd");
        std::vector<PlistValue> items;
        for (int i = 0; i < count; ++i) {
            char start[16], end[16];
            // The index is read as minutes of the day, each clip lasting 30 seconds: i = 75 gives
            // 011500 to 011530. The hour wraps after 1440 clips, more than the tests ask for.
            std::snprintf(start, sizeof start, "%02d%02d00", (i / 60) % 24, i % 60);
            std::snprintf(end, sizeof end, "%02d%02d30", (i / 60) % 24, i % 60);
            items.push_back(NSDictionary{{"fileName", "clip" + std::to_string(i) + ".mp4"},
                                         {"startTime", day + start}, {"endTime", day + end}, {"recordType", "TIMING"}});
        }
        // Each source has a list of its own, so a test can give them different counts and tell by
        // the count which one was shown.
        cloud->setDeviceSetting(kCloudCamera, 0, cloudSource ? "cloudRecords" : "mediaRecords", PlistValue(items));
    }
    // The storage answer for a card in place. An empty array is the answer for no card.
    static PlistValue card() { return NSDictionary{{"status", "NORMAL"}, {"totalSize", 30436}, {"freeSize", 18388}}; }
    void clearScripts() {
        for (const char* key : {"cloudRecords", "mediaRecords", "recordBitmap"})
            cloud->setDeviceSetting(kCloudCamera, 0, key, PlistValue());
        // Storage goes back to a working card and not to nothing, so a test without a card has to
        // ask for it.
        cloud->setDeviceSetting(kCloudCamera, 0, "storage", card());
    }
    // Both sources scripted with one clip an hour, ten minutes long, today, yesterday and the days given (the service answers
    // the asked day's), the even hours typed "normal", the odd ones "alarm".
    void scriptHourlyDays(std::vector<NSDate> days = {}) {
        // This also drops the scripted month bitmap, so a test that needs one sets it after this
        // call.
        clearScripts();
        std::vector<PlistValue> items;
        days.push_back(NSDate::date().dateByAddingTimeInterval(-86400));
        days.push_back(NSDate::date());
        for (const NSDate& date : days) {
            const std::string day = LVDate::lv_getDateStringWithDate(date, "yyyyMMdd");
            for (int hour = 0; hour < 24; ++hour) {
                char start[8], end[8];
                // Hour 23 gives 230000 to 231000; six digits and the closing zero fit the eight
                // bytes.
                std::snprintf(start, sizeof start, "%02d0000", hour);
                std::snprintf(end, sizeof end, "%02d1000", hour);
                items.push_back(NSDictionary{{"fileName", day + start + ".mp4"}, {"startTime", day + start},
                                             {"endTime", day + end}, {"recordType", hour % 2 ? "alarm" : "normal"}});
            }
        }
        // Both sources get the same clips, so after this call the content of the strip does not
        // tell which source it came from.
        for (const char* key : {"cloudRecords", "mediaRecords"}) cloud->setDeviceSetting(kCloudCamera, 0, key, PlistValue(items));
    }
    // Matches the end of the path: "get_record_list" finds the lists of both sources,
    // "/cloudstorage/get_record_list" those of cloud storage only. The length check keeps the
    // offset from going below zero when the path is shorter.
    std::vector<PlistValue> requestsTo(const std::string& ending) const {
        std::vector<PlistValue> found;
        // Held in a local so that the array outlives the loop over it.
        const PlistValue all = cloud->requests();
        for (const auto& r : all.arrayValue()) {
            const std::string path = r["path"].stringValue();
            if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
                found.push_back(r);
        }
        return found;
    }
    // The spinner has to be gone as well as the count right. A count of 0 can hold before the
    // reply is in, so tests that expect an empty list call settle() afterwards.
    bool waitForList(size_t count, NSTimeInterval limit = 20) {
        return waitFor([&] { return page->historyView->dataSource().size() == count && !SVProgressHUD::isVisible(); }, limit);
    }
    // Waits until the service has no request of the page under way.
    void settle() {
        const auto idle = [] { return SADeviceRequestManager::sharedManager()->sessionManager()->tasks().empty(); };
        // A reply may ask for the next request from its completion: idle only when nothing follows.
        for (int round = 0; round < 100; ++round) {
            // Waits for an empty task list, runs the completions, then pauses for real time and
            // looks again, as a completion may have sent another request. The rounds are bounded,
            // so a page that never stops asking cannot hang the test here.
            waitFor(idle, 20);
            loop->runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            loop->runUntilIdle();
            if (idle()) return;
        }
    }
    std::string L(const char* key) const { return NSLocalizedString(key, ""); }
    std::string today() const { return LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyyMMdd"); }
    void TearDown() override {
        settle();  // no reply of the page still on its way when the fixture counts what was left
        loop->advance(31);  // and no timer of the page's (the spinner's 30 s safety, time-outs) still waiting
        clearScripts();
        // The spinner's safety dismissal of a HUD the page already dismissed.
        STProgressHUD::cancelAfterDismiss();
        // Last, because the steps above still need the loop and the service.
        SARTVideoPreviewPageTest::TearDown();
    }
};

TEST_F(SARTVideoPreviewHistoryTest, AnOwnCloudChannelShowsTodaysRecordingsLastFirst) {
    // Scripted before the page opens, as opening it already asks for today's list.
    scriptHourlyDays();
    open(cloudChannel());
    ASSERT_TRUE(waitForList(24));
    const auto strip = page->historyView;
    EXPECT_EQ(strip->dataSource().front()->startTime, today() + "230000");
    EXPECT_EQ(strip->dataSource().back()->startTime, today() + "000000");
    EXPECT_EQ(strip->countBtn()->titleForState(UIControlStateNormal),
              L("tvm_today") + " " + L("tvm_record") + "(24" + L("tvm_part") + ")");
    // With both sources available the strip starts on cloud storage.
    EXPECT_TRUE(strip->getCloudBtnStatus());
    // Cloud storage is not enabled for this channel, yet its recordings are listed: the list does
    // not depend on that state.
    EXPECT_FALSE(page->selectedWindow()->isOpenCloud());
    EXPECT_EQ(page->menuBox->card(0)->stateLab()->text(), L("tvm_no_have_open"));
    EXPECT_FALSE(page->cloudTipView) << "there are recordings";
    // What went out: the state, then one page of 500 for the whole day from cloud storage.
    const auto lists = requestsTo("/cloudstorage/get_record_list");
    // 24 records are fewer than the page size of 500, so no second page is asked for.
    ASSERT_EQ(lists.size(), 1u);
    const PlistValue body = lists[0]["body"];
    EXPECT_EQ(body["pageStart"].integerValue(), 1);
    EXPECT_EQ(body["pageSize"].integerValue(), 500);
    EXPECT_EQ(body["startTime"].stringValue(), today() + "000000");
    EXPECT_EQ(body["endTime"].stringValue(), today() + "235959");
    EXPECT_EQ(body["channelId"].stringValue(), "0");
    EXPECT_EQ(requestsTo("/cloud_storage_package/get_enabled").size(), 1u);
    // Cells show the start as HH:mm.
    window->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<SARTVideoPreviewHistoryItemCell>(
        strip->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dateLab()->text(), "23:00");
    // The button takes no touches, so a tap on it reaches the cell and selects the recording.
    EXPECT_FALSE(first->playBtn()->isUserInteractionEnabled());
    EXPECT_TRUE(strip->emptyView()->isHidden());
    waitForPlaying(1);
    // Scrolls to the very end, content height less visible height, to bring the strip into the
    // picture.
    page->bottomview->setContentOffset(CGPointMake(0, page->bottomview->contentSize().height - page->bottomview->frame().size.height));
    saveScreen("live_history_strip_records.png");
}

TEST_F(SARTVideoPreviewHistoryTest, ThePromptToOpenCloudStorageCoversAnEmptyCloudListOfOwnChannelsOnly) {
    scriptRecords(true, 0);
    open(cloudChannel());
    ASSERT_TRUE(waitForList(0));
    // The wait above may be over before any reply has come; the prompt depends on the list and on
    // the cloud state, so both have to be in.
    settle();
    ASSERT_TRUE(page->cloudTipView);
    EXPECT_EQ(page->cloudTipView->superview(), page->historyView);
    // The prompt begins below the top 44 adapted points of the strip and leaves them uncovered.
    EXPECT_DOUBLE_EQ(page->cloudTipView->frame().origin.y, lvAdaptedWidth(44));
    EXPECT_EQ(page->historyView->countBtn()->titleForState(UIControlStateNormal),
              L("tvm_today") + " " + L("tvm_record") + "(" + L("tvm_no_yet") + ")");
    // Its button opens the channel's cloud storage.
    auto tip = std::dynamic_pointer_cast<SACloudTipView>(page->cloudTipView);
    ASSERT_TRUE(tip);
    tip->openButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);  // the animated push
    auto storage = std::dynamic_pointer_cast<SACloudStorageController>(navigation->topViewController());
    ASSERT_TRUE(storage);
    // The storage page gets the selected window's own channel object, not a copy.
    EXPECT_EQ(storage->channelModel(), page->selectedWindow()->channelModel());
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    settle();
    page->back();
    loop->advance(1);

    // With cloud storage enabled there is no prompt.
    cloud->force({.path = "/cloud_storage_package/get_enabled", .body = R"({"code":1000,"msg":"ok","data":{"enable":true}})"});
    open(cloudChannel());
    // Waits for the state and not for the list, which is empty whether or not cloud storage is
    // enabled.
    ASSERT_TRUE(waitFor([&] { return page->selectedWindow()->isOpenCloud(); }, 20));
    settle();
    EXPECT_FALSE(page->cloudTipView);
    EXPECT_EQ(page->menuBox->card(0)->stateLab()->text(), L("tvm_in_use"));
}

TEST_F(SARTVideoPreviewHistoryTest, AFullPageAsksForTheNextOneAndTheChainIsBounded) {
    // Exactly one full page. A full page may have more behind it, so the next one is asked for;
    // 499 records would end the chain at once.
    scriptRecords(true, 500);
    open(cloudChannel());
    ASSERT_TRUE(waitForList(500));
    settle();
    auto lists = requestsTo("/cloudstorage/get_record_list");
    ASSERT_EQ(lists.size(), 2u) << "an empty second page ends the chain";
    EXPECT_EQ(lists[1]["body"]["pageStart"].integerValue(), 2);
    page->back();
    loop->advance(1);
    // Clears the log of requests, so the count below starts from zero.
    cloud->reset();

    // A service that always answers a full page is asked no more than the bound.
    nlohmann::json items = nlohmann::json::array();
    // The records lie within today, so none is filtered out and the final count depends on the
    // number of pages alone.
    for (int i = 0; i < 500; ++i)
        items.push_back({{"fileName", "f" + std::to_string(i)}, {"startTime", today() + "080000"}, {"endTime", today() + "081000"}});
    const std::string full = nlohmann::json{{"code", 1000}, {"msg", "ok"}, {"data", {{"items", items}}}}.dump();
    // A negative count makes this reply repeat without end, so only the page's own bound can stop
    // the chain.
    cloud->force({.path = "/cloudstorage/get_record_list", .body = full, .times = -1});
    open(cloudChannel());
    ASSERT_TRUE(waitFor([&] { return !page->historyView->dataSource().empty(); }, 60));
    settle();
    lists = requestsTo("/cloudstorage/get_record_list");
    // The bound is 20 pages, as 10 000 records in pages of 500 show.
    EXPECT_EQ(lists.size(), size_t(SARTVideoPreviewViewController::kMaxRecordPages));
    // 10 000 identical records; only the last one of the list is dropped as a duplicate.
    EXPECT_EQ(page->historyView->dataSource().size(), size_t(SARTVideoPreviewViewController::kMaxRecordPages) * 500 - 1);
}

TEST_F(SARTVideoPreviewHistoryTest, AReplyOvertakenByAnotherDayOrSourceIsDropped) {
    scriptHourlyDays();
    open(cloudChannel());
    ASSERT_TRUE(waitForList(24));
    settle();
    // Today's list is slow; yesterday, chosen meanwhile, answers first and stays.
    cloud->force({.path = "/cloudstorage/get_record_list", .delayMs = 800});
    // Only this request is slow. Yesterday's goes out after it and is answered first, so today's
    // reply comes in last and would overwrite the list if it were not compared with what is chosen
    // now.
    page->getVideoRecordListWithDate(NSDate::date(), 1);
    const NSDate yesterday = NSDate::date().dateByAddingTimeInterval(-86400);
    const std::string day = LVDate::lv_getDateStringWithDate(yesterday, "yyyyMMdd");
    page->calenderViewSelectCalendarDate(yesterday);
    settle();
    // Both days have 24 clips, so the count proves nothing by itself; the day in the first
    // record's start does.
    ASSERT_EQ(page->historyView->dataSource().size(), 24u);
    EXPECT_EQ(page->historyView->dataSource().front()->startTime.substr(0, 8), day);
    EXPECT_EQ(LVDate::lv_getDateStringWithDate(*page->historyView->currentDate(), "yyyyMMdd"), day);

    // A list of cloud storage that answers after the user chose the SD card is dropped as well.
    scriptRecords(false, 3);
    // The card has 3 clips and cloud storage 24, so the count at the end tells which reply was
    // kept.
    cloud->force({.path = "/cloudstorage/get_record_list", .delayMs = 800});
    page->getVideoRecordListWithDate(NSDate::date(), 1);
    page->historyView->localBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_FALSE(page->historyView->getCloudBtnStatus());
    EXPECT_EQ(page->historyView->dataSource().size(), 3u);
}

// Whatever the failure, the list of before must not stay, as it would pass for the result of the
// new request. The user gets a text for code 3004 only.
TEST_F(SARTVideoPreviewHistoryTest, FailedListsEmptyTheStripAndOnly3004Speaks) {
    scriptHourlyDays();
    open(cloudChannel());
    ASSERT_TRUE(waitForList(24));
    settle();
    struct Case {
        const char* what;
        NimbravaTest::ForcedReply reply;
        bool message;
    };
    // The dropped connection has to stay last: its reply repeats without end, and a case after it
    // could not load the good list it starts from.
    const std::vector<Case> cases = {
        {"3004", {.path = "/cloudstorage/get_record_list", .code = 3004}, true},
        {"another code", {.path = "/cloudstorage/get_record_list", .code = 3001}, false},
        {"malformed", {.path = "/cloudstorage/get_record_list", .body = "{\"code\":1000,\"data\":"}, false},
        {"dropped", {.path = "/cloudstorage/get_record_list", .drop = true, .times = -1}, false},  // retries too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a loaded list, so the empty strip afterwards is the work of the
        // failure and not what the case before left.
        page->getVideoRecordListWithDate(NSDate::date(), 1);
        settle();
        ASSERT_TRUE(page->historyView->dataSource().size() == 24u);  // the list before the failure
        cloud->force(c.reply);
        // Forgets the text of earlier cases, so the one read below belongs to this request.
        SVProgressHUD::resetForTesting();
        page->getVideoRecordListWithDate(NSDate::date(), 1);
        settle();
        EXPECT_TRUE(page->historyView->dataSource().empty());
        EXPECT_TRUE(page->dataSource().empty());
        // A failed list is not an empty one, so it does not bring up the prompt to open cloud
        // storage, even on an own channel.
        EXPECT_FALSE(page->cloudTipView);
        EXPECT_EQ(page->historyView->emptyView()->imageName(), "vide_record_nodata");
        EXPECT_FALSE(page->historyView->emptyView()->isHidden());
        const std::string text3004 = SAVideoTool::getServeceDetailCode(PlistValue(3004LL));
        // An empty text would make the comparisons below meaningless.
        ASSERT_FALSE(text3004.empty());
        if (c.message)
            EXPECT_EQ(hudText(), text3004);
        else
            EXPECT_NE(hudText(), text3004);
    }
}

TEST_F(SARTVideoPreviewHistoryTest, TheSDCardSourceChecksForACardFirst) {
    scriptHourlyDays();
    open(cloudChannel());
    ASSERT_TRUE(waitForList(24));
    settle();
    // Empties the log of requests from opening the page, so the counts below cover the change of
    // source alone.
    cloud->reset();
    // An empty storage answer means that no card is in the camera.
    cloud->setDeviceSetting(kCloudCamera, 0, "storage", PlistValue::array());
    page->historyView->localBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_FALSE(page->historyView->getCloudBtnStatus());
    EXPECT_TRUE(page->historyView->dataSource().empty());
    EXPECT_EQ(page->historyView->emptyView()->imageName(), "vide_record_nocard");
    EXPECT_EQ(page->historyView->emptyView()->titleLabel()->text(), L("tvm_no_card"));
    EXPECT_EQ(requestsTo("/device/get_storage").size(), 1u);
    EXPECT_TRUE(requestsTo("get_record_list").empty()) << "no list without a card";
    EXPECT_FALSE(page->cloudTipView) << "the prompt is for cloud storage";
    page->bottomview->setContentOffset(CGPointMake(0, page->bottomview->contentSize().height - page->bottomview->frame().size.height));
    saveScreen("live_history_strip_no_card.png");

    // The selected button again sends nothing.
    page->historyView->localBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(requestsTo("/device/get_storage").size(), 1u);

    // A card: the list of the SD card; a refused check: no records.
    cloud->setDeviceSetting(kCloudCamera, 0, "storage", card());
    // The card gets two clips, so its list cannot be taken for the 24 of cloud storage.
    scriptRecords(false, 2);
    // Back to cloud storage first, because the card's button does nothing while it is the chosen
    // one.
    page->historyView->cloudBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    page->historyView->localBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(page->historyView->dataSource().size(), 2u);
    EXPECT_EQ(requestsTo("/media/get_record_list").size(), 1u);
    // A refused check does not say that the card is missing, so the strip shows the picture for no
    // records and not the one for no card.
    cloud->force({.path = "/device/get_storage", .code = 3001});
    // Picking a day reloads from the chosen source, still the card, and so checks for the card
    // again.
    page->calenderViewSelectCalendarDate(NSDate::date());
    settle();
    EXPECT_TRUE(page->historyView->dataSource().empty());
    EXPECT_EQ(page->historyView->emptyView()->imageName(), "vide_record_nodata");
}

TEST_F(SARTVideoPreviewHistoryTest, TheHeaderOpensTheCalendarWithTheMonthsMarks) {
    scriptHourlyDays();
    // Set after the hourly clips, whose helper clears the bitmap.
    cloud->setDeviceSetting(kCloudCamera, 0, "recordBitmap", PlistValue(std::string("1000000000000001")));
    open(cloudChannel());
    ASSERT_TRUE(waitForList(24));
    settle();
    page->historyView->countBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    ASSERT_TRUE(page->calendarView);
    EXPECT_TRUE(page->calendarView->isShow());
    // The page keeps the mask and hands the same text to the calendar, so both have to agree.
    EXPECT_EQ(page->timeBitmap, "1000000000000001");
    EXPECT_EQ(page->calendarView->bitMap(), page->timeBitmap);
    const auto masks = requestsTo("/cloudstorage/get_record_mask");
    // The mask is asked for when the calendar is opened and not when the page is, hence a single
    // request.
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]["body"]["year"].integerValue(), NSInteger(LVDate::lv_getYearWithDate(NSDate::date())));
    EXPECT_EQ(masks[0]["body"]["month"].integerValue(), NSInteger(LVDate::lv_getMonthWithDate(NSDate::date())));

    // Another month asks for its mask; a failed one leaves it bare but open.
    cloud->force({.path = "/cloudstorage/get_record_mask", .code = 3001});
    // The step makes the calendar report the new month, and the page answers that with a second
    // request for a mask.
    page->calendarView->preButtonAction();
    settle();
    EXPECT_TRUE(page->calendarView->isShow());
    // The failure leaves no marks, so those of the month before do not show up on the wrong days.
    EXPECT_EQ(page->calendarView->bitMap(), "");
    EXPECT_EQ(requestsTo("/cloudstorage/get_record_mask").size(), 2u);

    // A picked day loads its list and closes the calendar.
    const NSDate first = page->calendarView->calendar()->currentPage();
    // The service has clips for the days scripted only, so that day is added before it is picked.
    scriptHourlyDays({first});
    loop->advance(0.3);  // the panel's opening animation
    window->layoutIfNeeded();
    input->tap(page->calendarView->calendar()->cellForDate(first));
    settle();
    EXPECT_FALSE(page->calendarView->isShow());
    EXPECT_EQ(LVDate::lv_getDateStringWithDate(*page->playBackDate, "yyyyMMdd"),
              LVDate::lv_getDateStringWithDate(first, "yyyyMMdd"));
    EXPECT_EQ(page->historyView->dataSource().size(), 24u);

    // A mask that comes back after the page was left does not open the calendar.
    cloud->force({.path = "/cloudstorage/get_record_mask", .delayMs = 500});
    // The request is under way when the other page is pushed over this one; its reply comes 500 ms
    // later, to a page no longer on top.
    page->showSelectDateView();
    auto other = NSNew<UIViewController>();
    navigation->pushViewController(other, false);
    settle();
    EXPECT_FALSE(page->calendarView->isShow());
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

// The page opens with an own channel, which is then turned into a shared one without the right to
// cloud playback, so only the checks made at the time of the call are tested.
TEST_F(SARTVideoPreviewHistoryTest, ASharedChannelWithoutTheSourcesPermissionGetsNoCalendarAndNoPrompt) {
    scriptRecords(true, 0);
    open(cloudChannel({"cloudstorage"}));
    ASSERT_TRUE(waitForList(0));
    settle();
    const auto window = page->selectedWindow();
    window->channelModel()->shareType = "SHARED";
    // The right is kept by the window and the kind of share by the channel; both are changed here.
    window->setIsSupportCloudBack(false);
    page->showSelectDateView();
    settle();
    EXPECT_EQ(hudText(), L("tvm_no_power"));
    loop->advance(3);  // the text's time
    EXPECT_TRUE(requestsTo("get_record_mask").empty());
    // The calendar may not have been made at all, which is as good as one that is not shown.
    EXPECT_TRUE(!page->calendarView || !page->calendarView->isShow());
    // The list is empty and the source is cloud storage, which on an own channel would bring up
    // the prompt.
    page->getVideoRecordListWithDate(NSDate::date(), 1);
    settle();
    EXPECT_FALSE(page->cloudTipView) << "no prompt for a shared channel";
    // Puts the channel back as it was opened before the fixture closes the page.
    window->channelModel()->shareType = "INIT";
}

TEST_F(SARTVideoPreviewHistoryTest, ARecordingOpensInThePlaybackPageWithTheListAsSent) {
    scriptRecords(true, 5);
    open(cloudChannel());
    ASSERT_TRUE(waitForList(5));
    ASSERT_TRUE(waitForPlaying(1));
    settle();
    // Taken before the tap, as the records handed over are compared with these very objects.
    const Records shown = page->historyView->dataSource();
    // The strip hands the tapped index over (the tap itself is the strip's own test).
    page->historyView->didSelectItemAtIndexPath(*page->historyView->collectionView(), NSIndexPath::indexPathForItem(1, 0));
    loop->runUntilIdle();
    auto playback = std::dynamic_pointer_cast<SAVideoPlayBackViewController>(navigation->topViewController());
    ASSERT_TRUE(playback);
    // Index 1 of a strip that runs latest first is the second latest clip.
    EXPECT_EQ(playback->currentFileModel, shown[1]);
    ASSERT_EQ(playback->dataSource.size(), 5u);
    // The playback page gets the list oldest first, the reverse of the strip, so its first record
    // is the strip's last: "clip0.mp4", begun at 00:00.
    EXPECT_EQ(playback->dataSource.front(), shown.back());
    EXPECT_EQ(playback->dataSource.front()->fileName, "clip0.mp4");
    EXPECT_EQ(playback->devideSn, kCloudCamera);
    EXPECT_EQ(playback->channelId, 0);
    EXPECT_TRUE(playback->isCloud);
    EXPECT_EQ(playback->selectLocalChannel, page->selectLocalChannel);
    EXPECT_EQ(playback->timeBitmap, page->timeBitmap);
    EXPECT_TRUE(playback->isSupportCloudBack && playback->isSupportLocalBack);
    ASSERT_TRUE(playback->currentDate);
    // Live pictures have to stop before playback takes over, so no window is playing any more and
    // none of the sixteen channels checked below is either.
    for (const auto& w : manager()->videosArray) EXPECT_EQ(w->videoStatus(), 0);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_FALSE(sdk->isPlaying(ch)) << ch;
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

// A second-generation channel's recordings are its card's: they open on the time axis of its own page, as its
// playback button does, with the tapped entry; other channels' open the cloud-protocol page.
TEST_F(SARTVideoPreviewHistoryTest, ASecondGenerationChannelsRecordingOpensTheTimeAxisPage) {
    auto relay = channel(kRelayCamera, 0, "ROROZEDA2", false);
    // With the card as its only source the channel has no cloud list to open.
    relay->ability = {"localstorage"};
    open(relay);
    ASSERT_TRUE(waitForPlaying(1));
    settle();
    auto window = page->selectedWindow();
    ASSERT_TRUE(window);
    // Set by hand, so the outcome does not hang on what the page found out about the channel while
    // opening.
    window->setIsSupportLocalBack(true);
    const std::string day = today();
    // Put straight into the page's list, without a request, in the order of the strip: latest
    // first.
    page->dataSource() = {record(day + "030000", day + "031000", "c.mp4"), record(day + "020000", day + "021000", "b.mp4"),
                          record(day + "010000", day + "011000", "a.mp4")};
    const Records shown = page->dataSource();
    // Called as the strip would call it for its second entry, "b.mp4".
    page->didHistoryVideoSelectIndex(1);
    loop->runUntilIdle();
    EXPECT_FALSE(std::dynamic_pointer_cast<SAVideoPlayBackViewController>(navigation->topViewController()));
    auto two = std::dynamic_pointer_cast<SAVideoPlayBackControllerForTwo>(navigation->topViewController());
    ASSERT_TRUE(two) << "the time-axis page is on top";
    EXPECT_EQ(two->currentFileModel, shown[1]);
    ASSERT_EQ(two->dataSource.size(), 3u);
    // The three records are turned round on the way, as for the other playback page, so the
    // earliest one, "a.mp4", leads.
    EXPECT_EQ(two->dataSource.front()->fileName, "a.mp4") << "the order the service sent";
    EXPECT_EQ(two->devideSn, kRelayCamera);
    EXPECT_EQ(two->channelId, 0);
    EXPECT_FALSE(two->isFromHome);
    EXPECT_EQ(two->channelModel, relay);
    EXPECT_EQ(two->selectLocalChannel, page->selectLocalChannel);
    ASSERT_TRUE(two->currentDate);
    for (const auto& w : manager()->videosArray) EXPECT_EQ(w->videoStatus(), 0);
    // Leaves by the page's own way back, which has to return to this same live page.
    two->back();
    loop->runUntilIdle();
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
}

// The strip works here without a live page: a small delegate notes its calls, so the header, the
// two source buttons and the taps are checked without any request.
TEST_F(SARTVideoPreviewHistoryTest, TheStripsOwnHeaderAndSourceSwitch) {
    struct Strip : VideoPreviewHistoryDelegate {
        std::vector<int> switches;
        std::vector<NSInteger> taps;
        int dates = 0;
        void switchVideoSourceCloud(bool cloud) override { switches.push_back(cloud); }
        void didHistoryVideoSelectIndex(NSInteger i) override { taps.push_back(i); }
        void showSelectDateView() override { ++dates; }
    };
    auto host = std::make_shared<Strip>();
    auto strip = NSAlloc<SARTVideoPreviewHsitoryView>();
    strip->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(180)));
    strip->delegate = host;
    window->addSubview(strip);
    // Without a date the header speaks of today, and it counts 0 before any list is set.
    EXPECT_EQ(strip->countBtn()->titleForState(UIControlStateNormal), L("tvm_today_record") + "(0" + L("tvm_part") + ")");
    EXPECT_TRUE(strip->getCloudBtnStatus());

    strip->setCurrentDate(NSDate::dateWithTimeIntervalSince1970(1715000000));  // 2024-05-06
    strip->setDataSource({record("20240506010000", "20240506011000")});
    // For a day other than today the header gives the day itself in place of the word for today.
    EXPECT_EQ(strip->countBtn()->titleForState(UIControlStateNormal),
              LVDate::lv_getDateStringWithDate(*strip->currentDate(), "yyyy-MM-dd") + " " + L("tvm_record") + "(1" + L("tvm_part") + ")");

    // Makes cloud storage the chosen source, the starting point for the presses below.
    strip->setCloudCloseLocal();
    strip->cloudBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(host->switches.empty()) << "the chosen button again";
    strip->localBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    strip->cloudBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The value is whether the cloud was chosen: 0 for the card, then 1 for cloud storage. The
    // first press is missing, as it changed nothing.
    EXPECT_EQ(host->switches, (std::vector<int>{0, 1}));
    strip->countBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(host->dates, 1);

    // One source is left, the card: the cloud button goes and the card's moves to the right edge
    // of its bar.
    strip->changeBtnFrameOnlyCloud(false);
    EXPECT_TRUE(strip->cloudBtn()->isHidden());
    EXPECT_FALSE(strip->localBtn()->isHidden());
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(strip->localBtn()->frame()), strip->controlView()->frame().size.width);
    // Undoes the layout for a single source, with the cloud button back at the left edge.
    strip->recoveryBtnFrame();
    EXPECT_FALSE(strip->cloudBtn()->isHidden());
    EXPECT_DOUBLE_EQ(strip->cloudBtn()->frame().origin.x, 0);

    // Cells exist only after a layout pass, so without it there would be none to tap.
    window->layoutIfNeeded();
    auto cell = strip->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(cell);
    input->tap(cell);
    loop->runUntilIdle();
    EXPECT_EQ(host->taps, (std::vector<NSInteger>{0}));
    // The window belongs to the fixture, so the strip is taken off it before the fixture closes.
    strip->removeFromSuperview();
}

TEST_F(SARTVideoPreviewHistoryTest, TheGuideShowsOnceAndKeepsThePageFromTurning) {
    // The flag outlives the page in the user defaults, so it is removed to make this opening count
    // as the first.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_HasShowVideoConttolView");
    clearScripts();
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    // The flag is written when the guide appears and not when it is closed, so leaving the page
    // early does not bring it back.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("SA_HasShowVideoConttolView"));
    EXPECT_TRUE(page->isGuide);
    // The root controller presents the guide, so it lies over the navigation bar too.
    auto guide = std::dynamic_pointer_cast<SAGuideVideoLiveViewController>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->view1()->tag(), -1);
    EXPECT_EQ(guide->pageCount(), 1);
    EXPECT_TRUE(guide->maskBackgroundColor()->isEqual(UIColor::colorWithWhite(0, 0.8)));
    // The guide's view starts right under the bars and a picture of 16 to 9: a screen 375 points
    // wide puts it 210.9 points below the navigation bar.
    EXPECT_DOUBLE_EQ(guide->view1()->frame().origin.y, lvStatusBarAndNavigationBarHeight() + lvScreenWidth() * 9 / 16);
    loop->advance(1);
    window->layoutIfNeeded();
    saveScreen("live_history_guide.png");
    // A tap away from the guide's own view closes it, and the page may turn again.
    input->tap(CGPointMake(lvScreenWidth() / 2, 80));
    loop->advance(1);
    EXPECT_FALSE(page->isGuide);
    EXPECT_TRUE(guide->isFinished());
    page->back();
    loop->advance(1);

    // The same channel once more: with the flag set no guide is presented, and the page is not
    // held.
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    EXPECT_FALSE(page->isGuide);
    EXPECT_FALSE(window->rootViewController()->presentedViewController());
}

// On a shared channel the permission decides which list is asked for, even though the camera
// itself has both sources.
TEST_F(SARTVideoPreviewHistoryTest, ASharedChannelsStripFollowsThePermittedSources) {
    struct Case {
        const char* what;
        const char* permission;
        bool listed, cloudSource;
        size_t records;
    };
    // Cloud storage has 3 clips and the card 2, so the count shows the source used. With both
    // permitted cloud storage comes first; with neither no list is asked for and the strip stays
    // empty.
    const std::vector<Case> cases = {
        {"cloud only", R"({"cloudRecord":true})", true, true, 3},
        {"the card only", R"({"localRecord":true})", true, false, 2},
        {"both", R"({"cloudRecord":true,"localRecord":true})", true, true, 3},
        {"neither", R"({"voice":true})", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScripts();
        scriptRecords(true, 3);
        scriptRecords(false, 2);
        NimbravaTest::ForcedReply shared;
        shared.path = "/v1/udms/device/share/shareToMe";
        shared.body = std::string(R"({"code":1000,"data":[{"shareStatus":"ACCEPT","permission":)") + c.permission + "}]}";
        shared.times = -1;
        // The page learns its permission from this reply, so it has to be in place before the page
        // opens. It repeats, as the page may ask for it more than once.
        cloud->force(shared);
        open(cloudChannel({"cloudstorage", "localstorage"}, "SHARED"));
        settle();
        // Checks that the permitted source was asked once and the other one not at all.
        EXPECT_EQ(requestsTo("/cloudstorage/get_record_list").size(), c.listed && c.cloudSource ? 1u : 0u);
        EXPECT_EQ(requestsTo("/media/get_record_list").size(), c.listed && !c.cloudSource ? 1u : 0u);
        EXPECT_EQ(requestsTo("/device/get_storage").size(), 0u) << "a shared channel's card is not asked";
        EXPECT_EQ(page->historyView->dataSource().size(), c.records);
        if (c.listed) {
            EXPECT_EQ(page->historyView->getCloudBtnStatus(), c.cloudSource);
            const auto lists = requestsTo(c.cloudSource ? "/cloudstorage/get_record_list" : "/media/get_record_list");
            ASSERT_FALSE(lists.empty());
            EXPECT_EQ(lists[0]["body"]["startTime"].stringValue(), today() + "000000");
            EXPECT_EQ(lists[0]["body"]["pageStart"].integerValue(), 1);
        }
        // With no source permitted there is no list reply to end the spinner, so it must not be
        // left turning.
        EXPECT_FALSE(SVProgressHUD::isVisible());
        EXPECT_FALSE(page->cloudTipView) << "no open-cloud prompt on a shared channel";
        page->back();
        loop->advance(1);
        settle();
        // The forced permission never runs out by itself; this drops it, along with the log of
        // requests, so the next case starts with its own.
        cloud->reset();
    }
}

}  // namespace
