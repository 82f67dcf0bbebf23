// The picture playback page against the simulated camera: a day's grid filling the cache one transfer at a time
// (and not again), the empty day, lists of 500 and 1001 with an empty page, time-out and failing transfers,
// a stopped transfer's late event, re-targeting after a scroll, the calendar's picks, refused and failed
// replies, leaving and returning, device names that would leave the cache folder, and a cached file that is
// no picture.
#include <filesystem>

#include "PicturesTestSupport.h"
#include "Foundation/NSFileManager.h"
#include "UIKit/UINavigationController.h"
#include "common/tools/NBVTimeOutTools.h"
#include "timeline/SCPlayBackPicViewController.h"

namespace {

using namespace PicturesTest;

// Drives one real page against the simulated camera. The page pointer is empty until a test calls
// open, so the helpers that read the page may be used only after that.
class PicPageTest : public PicturesTest::PicturesTest {
protected:
    // The order matters. A running transfer is stopped while the page still exists, then the
    // time-out counter, which is a shared instance and would outlive the test, is cleared, and the
    // base class cleans up last. A test that never opened the page has nothing to stop, hence the
    // null check.
    void TearDown() override {
        if (page && page->isDownLoad()) page->stopDownload();
        NBVTimeOutTools::sharedInstance()->invalidate();
        page.reset();
        PicturesTest::PicturesTest::TearDown();
    }
    // The page pushed over a root, loaded, its first list in.
    void open(int64_t day) {
        // Each call makes a new page, so transfersStarted counts one visit only. Device, channel
        // and date text are set before the push, because the first list is already asked for and
        // answered when open returns.
        page = NSNew<SCPlayBackPicViewController>();
        page->setDeviceModel(channel);
        page->setConnectJsonString(connectInfo());
        page->setNlocalChannel(1);
        page->setPicDateStr(dayText(day));
        show(NSNew<UIViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        answered();
        loop->runUntilIdle();
    }
    // Runs the chain on the manual clock until it rests (or the step limit).
    void runChain(int steps = 200) {
        // Each turn lets the running transfer end, drains the loop, tests for the end, and
        // otherwise moves the manual clock 0.6 on so that the next transfer can start. The last
        // wait is not asserted: a turn in which nothing starts is simply followed by another.
        for (int i = 0; i < steps; ++i) {
            // A failed ASSERT leaves only this helper, not the test that called it, so the test's
            // own expectations still run after a stuck transfer.
            if (page->isDownLoad()) ASSERT_TRUE(waitFor([&] { return !page->isDownLoad(); }, 20));
            loop->runUntilIdle();
            // Both conditions are needed. The index moves on when a transfer starts, so with 6
            // pictures it already reads 6 while the sixth is still under way.
            if (!page->isDownLoad() && page->downloadIndex() >= NSInteger(page->playBackPicModelArray()->size())) return;
            loop->advance(0.6);
            waitFor([&] { return page->isDownLoad() || page->downloadIndex() >= NSInteger(page->playBackPicModelArray()->size()); }, 2);
        }
    }
    // The page numbers stand in the order the commands were sent and repeats are kept, so a page
    // asked again shows up twice.
    std::vector<long long> dayPagesAsked() {
        std::vector<long long> pages;
        for (const PlistValue& command : commands("snap_file_list_get")) pages.push_back(command["param"]["page"].integerValue());
        return pages;
    }
    size_t cachedFiles() { return SAPicPlayBackCache::names().size(); }
    // Only cells inside the window are looked at, and each comparison adds 0 or 1. The grid must
    // have been laid out since the last picture arrived, or the count lags behind.
    size_t shownPictures() {
        size_t shown = 0;
        for (const auto& cell : page->collectionViewPic()->visibleCells())
            for (const auto& view : cell->contentView()->subviews()) shown += view->accessibilityIdentifier() == "picPlaybackPicture";
        return shown;
    }
    SCPlayBackPicViewController::Ptr page;
};

TEST_F(PicPageTest, ADayFillsTheGridAndTheCacheOnce) {
    const int64_t day = midnight(1);
    // The camera takes a picture every ten minutes, so one recorded hour gives the 6 pictures,
    // from 08:00 to 08:50, on which the counts below rest.
    keepOnly(day, 8 * 3600, 9 * 3600);
    open(day);
    const auto sent = commands("snap_file_list_get");
    ASSERT_EQ(sent.size(), 1u);
    const PlistValue param = sent[0]["param"];
    EXPECT_EQ(param["page"].integerValue(), 0);
    EXPECT_EQ(param["page_size"].integerValue(), 500);
    // The command counts channels from 0 while the file names count them from 1, so channelid 0
    // here belongs to snap_ch01_ below.
    EXPECT_EQ(param["channelid"].integerValue(), 0);
    EXPECT_EQ(param["start_time"]["hour"].integerValue(), 0);
    EXPECT_EQ(param["end_time"]["sec"].integerValue(), 59);
    ASSERT_EQ(page->playBackPicModelArray()->size(), 6u);
    EXPECT_TRUE(page->noPicDataView()->isHidden());
    EXPECT_EQ(page->titleDateLable()->text(), dayText(day));
    // Of the 375 points of width, 46 go off and the rest is shared by four cells: 329 / 4 = 82.25
    // wide, and 13 more makes 95.25 high.
    EXPECT_EQ(page->cellSize(), CGSizeMake((375 - 16 - 30) / 4.0, (375 - 16 - 30) / 4.0 + 13));
    runChain();
    EXPECT_EQ(page->transfersStarted(), 6);
    EXPECT_EQ(cachedFiles(), 6u);
    const std::string first = SAPicPlayBackCache::cacheName(camera, *page->playBackPicModelArray()->front());
    EXPECT_EQ(first.substr(0, camera.size()), camera);
    // The cache name is the serial, the date, then the device's own file name. The eight
    // characters after the serial are used to build the expected ending, so this checks that the
    // two dates agree with each other, not that they are the right day.
    EXPECT_TRUE(first.ends_with("snap_ch01_" + first.substr(camera.size(), 8) + "080000.jpg")) << first;
    window->layoutIfNeeded();
    EXPECT_EQ(shownPictures(), 6u);
    saveScreen("pic_playback_grid.png");
    // A later visit finds every picture cached: no transfer.
    page->back();
    loop->runUntilIdle();
    EXPECT_TRUE(page->hasBack());
    // The second page starts with its own count at zero and an empty grid, so the six pictures it
    // shows without a transfer can only come from the files the first visit left.
    open(day);
    runChain();
    EXPECT_EQ(page->transfersStarted(), 0);
    window->layoutIfNeeded();
    EXPECT_EQ(shownPictures(), 6u);
}

TEST_F(PicPageTest, AnEmptyDayShowsTheEmptyState) {
    const int64_t day = midnight(1);
    cloud().changeRecordings({camera, 0, "remove", day, day + 86400});
    open(day);
    EXPECT_TRUE(page->playBackPicModelArray()->empty());
    EXPECT_FALSE(page->noPicDataView()->isHidden());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    // Twelve seconds is longer than the ten ticks after which a transfer is given up, so a chain
    // that started on the empty list would have shown itself by now.
    loop->advance(12);
    EXPECT_EQ(page->transfersStarted(), 0);
    saveScreen("pic_playback_empty.png");
}

TEST_F(PicPageTest, ListsComeInPagesOf500) {
    const int64_t day = midnight(1);
    // At the usual ten minutes a whole day has only 144 pictures and never fills a page of 500.
    // With one a minute, 1001 minutes (16:41 h) still fit into the day.
    cloud().setDeviceSetting(camera, -1, "snapshotInterval", PlistValue(60LL));
    // Exactly 500 pictures need no second query, so a full page alone does not make the page ask
    // on. 1001 pictures come as 500, 500 and 1. In the last case page 1 is asked once and repeated
    // three times, then the page settles for the 500 it has.
    struct Case {
        int64_t keptSeconds;  // from midnight, one picture a minute
        size_t pictures;
        std::vector<long long> pages;
        long long emptyPages;
    } cases[] = {
        {500 * 60, 500, {0}, 0},
        {1001 * 60, 1001, {0, 1, 2}, 0},
        {1001 * 60, 1001, {0, 1, 1, 1, 2}, 2},  // page 1 comes back empty twice: asked again
        {1001 * 60, 500, {0, 1, 1, 1, 1}, 10},  // and no more than three times
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pictures);
        keepOnly(day, 0, c.keptSeconds);
        cloud().reset();
        // An empty value takes the script off again, so the first two cases run against the
        // camera's normal answers.
        script("snap_file_list_get", c.emptyPages ? PlistValue::dictionary({{"emptyPages", c.emptyPages}}) : PlistValue());
        open(day);
        // A long list takes several replies, so the wait goes on until the page itself has ended
        // the load: the date change is over and the spinner is gone.
        answeredAfter([&] { return !page->hasChangeDate() && !SVProgressHUD::isVisible(); });
        EXPECT_EQ(page->playBackPicModelArray()->size(), c.pictures);
        EXPECT_EQ(dayPagesAsked(), c.pages);
        page->back();
        loop->runUntilIdle();
        script("snap_file_list_get", PlistValue());
        // The day is recorded in full again, so that the next case can cut its own, possibly
        // longer, span out of it.
        cloud().changeRecordings({camera, 0, "add", day, day + 86400, "normal"});
    }
}

TEST_F(PicPageTest, TimeOutFailuresAndLateEvents) {
    const int64_t day = midnight(1);
    keepOnly(day, 8 * 3600, 9 * 3600);
    NimbravaTest::DeviceFaults slow;
    // A picture has more than 10000 bytes, so at 1000 bytes a second it needs over ten seconds,
    // and the time-out rather than the last byte ends the transfer.
    slow.slowBytesPerSecond = 1000;
    cloud().setDeviceFaults(camera, slow);
    open(day);
    ASSERT_TRUE(waitFor([&] { return page->isDownLoad(); }, 10));
    const int firstId = page->playid();
    EXPECT_EQ(page->downloadIndex(), 1);
    // Ten ticks of the shared counter (the start is the first) stop it and move on.
    loop->advance(8.5);
    EXPECT_TRUE(page->isDownLoad());
    EXPECT_EQ(page->playid(), firstId);
    // At 8.5 the start and eight further ticks make nine, one short of the limit. This second
    // brings the tenth.
    loop->advance(1);
    // Waiting for isDownLoad alone would be met by the old transfer at once. Only a changed id
    // proves that the next one has begun.
    ASSERT_TRUE(waitFor([&] { return page->isDownLoad() && page->playid() != firstId; }, 10));
    EXPECT_EQ(page->downloadIndex(), 2);
    EXPECT_EQ(cachedFiles(), 0u) << "nothing of the stopped transfer stays";
    // The stopped transfer's late failure touches nothing of the running one.
    const int running = page->playid();
    // The event names the first transfer while another one runs. A page that looked only at
    // whether something is loading would end the wrong transfer here.
    page->downFilePlayerId(firstId, 2, {});
    loop->runUntilIdle();
    EXPECT_TRUE(page->isDownLoad());
    EXPECT_EQ(page->playid(), running);
    page->stopDownload();

    // Failing transfers: each is followed at once by the next, nothing is kept.
    page->back();
    NimbravaTest::DeviceFaults failing;
    failing.failTransfersAfter = 1;
    cloud().setDeviceFaults(camera, failing);
    open(day);
    runChain();
    // Six starts for six pictures: a failed picture is passed over and not tried again in the same
    // run.
    EXPECT_EQ(page->transfersStarted(), 6);
    EXPECT_EQ(cachedFiles(), 0u);
    EXPECT_FALSE(page->isDownLoad());
    window->layoutIfNeeded();
    EXPECT_EQ(shownPictures(), 0u) << "placeholders";
    cloud().setDeviceFaults(camera, {});
}

TEST_F(PicPageTest, AScrollReTargetsTheChain) {
    const int64_t day = midnight(1);
    cloud().setDeviceSetting(camera, -1, "snapshotInterval", PlistValue(60LL));
    keepOnly(day, 0, 200 * 60);
    open(day);
    ASSERT_EQ(page->playBackPicModelArray()->size(), 200u);
    auto grid = page->collectionViewPic();
    // Content height less visible height is the largest offset, so the last rows come into view,
    // far from where the chain has got to. The end of the scroll is reported by hand below because
    // no finger made it.
    grid->setContentOffset(CGPointMake(0, grid->contentSize().height - grid->bounds().size.height));
    window->layoutIfNeeded();
    page->scrollViewDidEndDecelerating(*grid);
    EXPECT_TRUE(page->isReloading());
    waitFor([&] { return !page->isDownLoad(); }, 10);
    // The page re-targets only after a pause that outlasts the scroll, during which isReloading
    // stays true. 1.1 on the clock takes it past that pause.
    loop->advance(1.1);
    loop->runUntilIdle();
    auto visible = grid->indexPathsForVisibleItems();
    ASSERT_FALSE(visible.empty());
    // The visible paths are not taken to be in order, so the smallest index is searched for.
    NSInteger firstVisible = visible.front().item();
    for (const auto& path : visible) firstVisible = std::min(firstVisible, path.item());
    EXPECT_FALSE(page->isReloading());
    ASSERT_TRUE(waitFor([&] { return page->isDownLoad(); }, 10));
    // If the first visible picture were number 180, the chain would start at 151, and the index,
    // which moves on at the start, would read 152.
    EXPECT_EQ(page->downloadIndex(), firstVisible - 29 + 1) << "29 before the first missing visible picture, then one started";
    page->back();
}

TEST_F(PicPageTest, TheCalendarMarksDaysAndPicks) {
    const int64_t day = midnight(1);
    keepOnly(day, 8 * 3600, 9 * 3600);
    open(day);
    runChain();
    page->shwoAccuratePlaybackDate();
    answered();
    loop->runUntilIdle();
    settle();
    ASSERT_TRUE(page->calendarView()->isShow());
    const auto months = commands("snap_file_data_list_get");
    // The whole month is one query, from its first day to hour 23 of its end, and not one query a
    // day.
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(months[0]["param"]["start_time"]["day"].integerValue(), 1);
    EXPECT_EQ(months[0]["param"]["end_time"]["hour"].integerValue(), 23);
    const std::tm t = localOf(day);
    ASSERT_FALSE(page->picDateList().empty());
    EXPECT_NE(std::find(page->picDateList().begin(), page->picDateList().end(), dayText(day)), page->picDateList().end());
    // The bitmap has one character a day, counted from 0, so the 17th stands at index 16.
    EXPECT_EQ(page->getDates(page->picDateList())[size_t(t.tm_mday - 1)], '1');
    saveScreen("pic_playback_calendar.png");
    // A day without pictures: the text, the calendar stays.
    cloud().reset();
    // midnight counts days back, so -3 lies three days ahead, where the camera cannot have
    // pictures. The page refuses such a day from the month's list, without a query.
    const NSDate future = NSDate::dateWithTimeIntervalSince1970(double(midnight(-3)) + 3600);
    page->calenderViewSelectCalendarDate(future);
    EXPECT_TRUE(page->calendarView()->isShow());
    EXPECT_NE(hudText().find("No pictures"), std::string::npos) << hudText();
    EXPECT_TRUE(commands("snap_file_list_get").empty());
    // A day with pictures: closed, loaded with the spinner.
    page->calenderViewSelectCalendarDate(NSDate::dateWithTimeIntervalSince1970(double(day) + 3600));
    EXPECT_TRUE(page->hasChangeDate());
    EXPECT_TRUE(SVProgressHUD::isVisible());
    answered();
    loop->runUntilIdle();
    settle();
    EXPECT_FALSE(page->calendarView()->isShow());
    EXPECT_FALSE(page->hasChangeDate());
    EXPECT_EQ(page->playBackPicModelArray()->size(), 6u);
    // One query since the reset, although the day picked is the one already shown: a pick loads
    // the day afresh.
    EXPECT_EQ(commands("snap_file_list_get").size(), 1u);
    // The bitmap's edges.
    EXPECT_EQ(page->getDates({"2024-02-01", "x-y-zz", "2024-02-31", "07"}).size(), size_t(SCPlayBackPicViewController::totaldaysInThisMonth(
                                                                                    NSDate::dateWithTimeIntervalSince1970(double(day)))));
}

TEST_F(PicPageTest, RefusedAndFailedDayRepliesEndThePause) {
    const int64_t day = midnight(1);
    keepOnly(day, 8 * 3600, 9 * 3600);
    open(day);
    page->stopDownload();
    const NSDate picked = NSDate::dateWithTimeIntervalSince1970(double(day) + 3600);
    // The month must list the day before it can be picked.
    page->shwoAccuratePlaybackDate();
    answered();
    loop->runUntilIdle();
    struct Case {
        const char* what;
        // The failure is arranged only just before the pick. The month's query goes through /relay
        // too and would otherwise use up the forced reply.
        std::function<void()> arrange;
    } cases[] = {
        {"device error", [&] { script("snap_file_list_get", PlistValue::dictionary({{"errorcode", 2001LL}})); }},
        {"device error text", [&] { script("snap_file_list_get", PlistValue::dictionary({{"errorcodeText", "2002"}})); }},
        {"unreadable", [&] { script("snap_file_list_get", PlistValue::dictionary({{"data", "<html>"}})); }},
        {"envelope", [&] {
             NimbravaTest::ForcedReply refused;
             refused.path = "/relay";
             refused.code = 2003;
             cloud().force(refused);
         }},
        {"transport", [&] {
             NimbravaTest::ForcedReply dropped;
             dropped.path = "/relay";
             dropped.drop = true;
             cloud().force(dropped);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        page->calenderViewSelectCalendarDate(picked);
        EXPECT_TRUE(page->hasChangeDate());
        answered();
        loop->runUntilIdle();
        EXPECT_FALSE(page->hasChangeDate()) << "the chain is not left paused";
        // An error text may still be on show here. Only a visible HUD without text counts as a
        // spinner that was left behind.
        EXPECT_FALSE(SVProgressHUD::isVisible() && hudText().empty()) << "no spinner left";
        script("snap_file_list_get", PlistValue());
        cloud().reset();
        loop->advance(3);
        // The month is asked again once the failure is taken off, so that the next case's pick
        // finds its day listed.
        page->shwoAccuratePlaybackDate();
        answered();
        loop->runUntilIdle();
    }
    // A reply to an older pick is dropped.
    NimbravaTest::ForcedReply slowReply;
    slowReply.path = "/relay";
    slowReply.delayMs = 600;
    cloud().force(slowReply);
    page->calenderViewSelectCalendarDate(picked);
    // The recordings go between the two queries, so the second one must answer with an empty day,
    // while the first reply is still held back for 600 ms.
    cloud().changeRecordings({camera, 0, "remove", day, day + 86400});
    page->getPlayBackPicListWithDate(picked, 0, false);
    answered();
    loop->runUntilIdle();
    EXPECT_TRUE(page->playBackPicModelArray()->empty()) << "only the last query's answer counts";
}

TEST_F(PicPageTest, LeavingStopsAndReturningGoesOn) {
    const int64_t day = midnight(1);
    keepOnly(day, 8 * 3600, 9 * 3600);
    NimbravaTest::DeviceFaults slow;
    // Slow enough that the first transfer is still running when the other page covers this one.
    slow.slowBytesPerSecond = 4000;
    cloud().setDeviceFaults(camera, slow);
    open(day);
    ASSERT_TRUE(waitFor([&] { return page->isDownLoad(); }, 10));
    // Another page over it (as the viewer is): the transfer stops; returning goes on from the position.
    auto over = NSNew<UIViewController>();
    navigation->pushViewController(over, false);
    loop->runUntilIdle();
    EXPECT_FALSE(page->isDownLoad());
    EXPECT_TRUE(waitFor([&] { return sdk->transfersUnderWay() == 0; }, 10));
    cloud().setDeviceFaults(camera, {});
    // The index already points past the stopped picture. Returning therefore starts the one after
    // it, which moves the index to at + 1, and the stopped picture is the one missing from the six
    // below.
    const NSInteger at = page->downloadIndex();
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    ASSERT_TRUE(waitFor([&] { return page->isDownLoad(); }, 10));
    EXPECT_EQ(page->downloadIndex(), at + 1);
    runChain();
    EXPECT_EQ(cachedFiles(), 5u) << "the stopped picture waits for a later run";
    // Back: no query and no transfer starts afterwards.
    page->back();
    loop->runUntilIdle();
    cloud().reset();
    // Both entry points are called directly on the page that was left, and the clock is moved on,
    // so that neither an immediate nor a delayed start would go unseen.
    page->getPlayBackPicListWithDate(std::nullopt, 0, true);
    page->downloadPic();
    loop->advance(1);
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(page->isDownLoad());
}

TEST_F(PicPageTest, NamesThatWouldLeaveTheCacheAreRefused) {
    const int64_t day = midnight(1);
    keepOnly(day, 8 * 3600, 9 * 3600);
    const auto real = modelOf(relay(dayCommand(day, 0)));
    ASSERT_TRUE(real && real->result && real->result->snap_list.size() == 6);
    // The scripted entries all carry the path of a real picture, so any of them could be fetched
    // and only the name decides.
    const std::string path = real->result->snap_list[0]->path;
    nlohmann::json list = nlohmann::json::array();
    for (const char* name : {"../../escape.jpg", "a/b.jpg", "", "good.jpg"})
        list.push_back({{"name", name}, {"path", path}, {"file_size", 1}, {"snap_type", 1},
                        {"time", {{"year", 2024}, {"month", 5}, {"day", 17}, {"hour", 8}, {"min", 0}, {"sec", 0}}}});
    const nlohmann::json answer = {{"method", "snap_file_list_get"}, {"error", {{"errorcode", 0}}},
                                   {"result", {{"total_cnt", 4}, {"snap_list", list}}}};
    script("snap_file_list_get", PlistValue::dictionary({{"data", answer.dump()}}));
    open(day);
    ASSERT_EQ(page->playBackPicModelArray()->size(), 4u);
    runChain();
    // All four entries stay in the list. The refusal comes when a transfer would start, and the
    // chain then goes on to the next picture.
    EXPECT_EQ(page->transfersStarted(), 1) << "only the safe name";
    const auto names = SAPicPlayBackCache::names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.begin()->ends_with("good.jpg"));
    const auto folder = std::filesystem::path(SAPicPlayBackCache::folder());
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path().parent_path() / "escape.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.jpg"));
}

TEST_F(PicPageTest, ACachedFileThatIsNoPictureIsFetchedAgain) {
    const int64_t day = midnight(1);
    keepOnly(day, 8 * 3600, 8 * 3600 + 1200);
    const auto real = modelOf(relay(dayCommand(day, 0)));
    ASSERT_TRUE(real && real->result && real->result->snap_list.size() == 2);
    // The bad file gets the very name the page will look for, and it is there before the page
    // opens. Twenty recorded minutes give two pictures, and this is the second.
    const std::string broken = SAPicPlayBackCache::pathForName(SAPicPlayBackCache::cacheName(camera, *real->result->snap_list[1]));
    ASSERT_FALSE(broken.empty());
    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(broken, NSData::dataWithString("not a jpeg")));
    open(day);
    runChain();
    window->layoutIfNeeded();
    loop->runUntilIdle();
    // The second round lets the page fetch a file that was found unreadable only when its cell was
    // drawn. Over both rounds there are two starts, one for the missing picture and one for the
    // broken one.
    runChain();
    window->layoutIfNeeded();
    EXPECT_EQ(page->transfersStarted(), 2);
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(broken)) << "the picture is whole now";
    EXPECT_EQ(shownPictures(), 2u);
}

}  // namespace
