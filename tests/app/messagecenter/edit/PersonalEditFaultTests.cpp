// The edit page where outside input or timing could mislead it: a reload or another pull while a list request is
// on its way (one request at a time, the reload supersedes), a page repeating a listed message, times without a
// readable day, and replies that are not a success.

#include <gtest/gtest.h>

#include <functional>

#include "app/messagecenter/edit/PersonalEditTestSupport.h"

using namespace PersonalEditTest;

// Drives the edit page against a scripted service and checks that its rows, selection, title,
// paging cursor and refresh indicators still agree after each disturbance. Each test seeds
// messages or scripts a list reply, opens the page, acts through taps, pulls or direct calls, and
// then compares page state with the requests the service recorded. The held-request helper covers
// timing: it freezes one list request, runs a second action, and releases it. Table-driven tests
// clear the account's messages and empty the navigation stack per case, because the fixture is
// shared by the whole loop.
class PersonalEditFaultTest : public EditPageTest {
protected:
    // Runs while the list request that `start` sent is held at the service, then lets everything be answered.
    void whileHeld(const std::function<void()>& start, const std::function<void()>& meanwhile, size_t sentBefore) {
        // The hold must be in place before start runs, or the request could be answered before
        // meanwhile gets its turn.
        cloud().hold(kListPath);
        start();
        // A failed ASSERT here returns only from this helper; the calling test carries on with its
        // own checks.
        ASSERT_TRUE(waitFor([&] { return sentCount(kListPath) == sentBefore + 1; }, 20));
        settle(0.01);
        meanwhile();
        settle(0.01);
        EXPECT_TRUE(page->isLoading());
        // release returns how many requests were held, so 1 proves that meanwhile queued no second
        // one.
        EXPECT_EQ(cloud().release(kListPath), 1) << "nothing else was sent meanwhile";
        ASSERT_TRUE(idle());
        // A superseding reload sends its own request only after the held one is answered, so the
        // page is given time and awaited a second time.
        settle(1);
        ASSERT_TRUE(idle());
        settle();
    }
};

TEST_F(PersonalEditFaultTest, OneListRequestAtATimeAndAReloadSupersedes) {
    struct Case {
        const char* what;
        bool pullUpFirst;
        bool reload;
        size_t rows;
        // Counts every list request of the case, including the one from opening. A reload case
        // makes three: opening, the held request, and the reload that follows it.
        size_t requests;
    } cases[] = {
        {"a pull-down during a pull-up", true, true, 10, 3},
        {"a reload during the first page", false, true, 10, 3},
        {"a pull-up during a pull-up", true, false, 15, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().clearPersonalMessages(account);
        seedDays(15, 4);
        // Resetting after seeding leaves the messages in place, as the ten rows below show.
        cloud().reset();
        open();
        ASSERT_EQ(page->dataSource().size(), 10u);
        input->tap(page->selectBtn());
        settle();
        ASSERT_EQ(selectedCount(), 10u);
        const size_t before = sentCount(kListPath);
        whileHeld(
            [&] {
                if (c.pullUpFirst)
                    page->footer()->beginRefreshing();
                else
                    page->loadData();
            },
            [&] {
                if (c.reload) {
                    page->header()->beginRefreshing();
                    settle();
                    EXPECT_EQ(page->startId(), -1) << "the pull's reload ran while the request was held";
                    EXPECT_FALSE(page->selectBtn()->isSelected());
                }
                // Runs in every case, even straight after the reload, and must send nothing while
                // a request is held.
                page->getMessageData();
            },
            before);
        const auto bodies = sent(kListPath);
        // before already includes the opening request, hence the minus one: with before at 1, a
        // reload case expects 1 + 3 - 1 = 3 bodies.
        ASSERT_EQ(bodies.size(), before + c.requests - 1);
        // A first-page request counts 1 and a later-page request counts 2, which tells a reload
        // from a continued pull-up.
        EXPECT_EQ(bodies.back().count(), c.reload ? 1u : 2u) << "the last asked: the first page after a reload";
        EXPECT_EQ(page->dataSource().size(), c.rows);
        expectConsistent();
        // Without a reload the ten selected rows stay selected, while the five that the pull-up
        // adds arrive unselected.
        EXPECT_EQ(selectedCount(), c.reload ? 0u : 10u) << "a reload's list arrives unselected";
        EXPECT_EQ(page->title(), countTitle(long(selectedCount())));
        EXPECT_EQ(page->deleteBtn()->isEnabled(), selectedCount() > 0);
        EXPECT_FALSE(page->isLoading());
        EXPECT_FALSE(page->header()->isRefreshing());
        EXPECT_FALSE(page->footer()->isRefreshing());
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(PersonalEditFaultTest, AMessageListedAgainByALaterPageIsKeptOnce) {
    answer(kListPath, listReply(json::array({item(30, "2026-05-03 10:00:00"), item(29, "2026-05-03 09:00:00"),
                                             item(28, "2026-05-02 10:00:00"), item(27, "2026-05-02 09:00:00"),
                                             item(26, "2026-05-02 08:00:00"), item(25, "2026-05-01 10:00:00"),
                                             item(24, "2026-05-01 09:00:00"), item(23, "2026-05-01 08:00:00"),
                                             item(22, "2026-04-30 10:00:00"), item(21, "2026-04-30 09:00:00")})));
    open();
    input->tap(page->selectBtn());
    settle();
    // Message 21 closes the first page and opens this one, so ten rows plus two make eleven, and
    // only 20 is new.
    answer(kListPath, listReply(json::array({item(21, "2026-04-30 09:00:00"), item(20, "2026-04-30 08:00:00")})));
    pullUp();
    EXPECT_EQ(page->dataSource().size(), 11u);
    expectConsistent();
    EXPECT_EQ(page->getSelectIds().size(), 10u) << "the repeated message is not counted twice";
    EXPECT_EQ(page->title(), countTitle(10));
    EXPECT_EQ(page->startId(), 20);
}

TEST_F(PersonalEditFaultTest, TimesWithoutAReadableDayAreGroupedByTheirTextAndSortLast) {
    answer(kListPath, listReply(json::array({
        item(9, ""),
        item(8, "2026-05-01 08:00:00"),
        item(7, "2026"),
        item(6, "not a date at all"),
        item(5, "二〇二六年五月三日下午三点"),
        item(4, "2026-05-03 10:00:00"),
        item(3, 20260502),
        item(2, nullptr),
        item(1, "not a date either"),
    })));
    open();
    // Readable days come first, newest on top. Any other text is cut to its first ten characters,
    // so "not a date at all" and "not a date either" share a section; the empty and null times
    // share one too, and the number groups by its digits.
    EXPECT_EQ(days(), (std::vector<std::string>{"2026-05-03", "2026-05-01", "", "2026", "not a date", "二〇二六年五月三日下",
                                                "20260502"}));
    EXPECT_EQ(sectionSizes(), (std::vector<size_t>{1, 1, 2, 1, 2, 1, 1})) << "unreadable days in the order they came";
    EXPECT_EQ(page->sectionTitle(0), header("05/03", 1));
    EXPECT_EQ(page->sectionTitle(2), header("--", 2)) << "no day at all";
    EXPECT_EQ(page->sectionTitle(3), header("2026", 1)) << "a text shorter than a day is its own";
    EXPECT_EQ(page->sectionTitle(5), header("二〇二六年五月三日下", 1)) << "ten characters, not ten bytes";
    // Every row can be made and selected.
    for (NSInteger section = 0; section < table().numberOfSections(); ++section)
        for (NSInteger row = 0; row < table().numberOfRowsInSection(section); ++row)
            EXPECT_TRUE(cell(section, row)) << section << "/" << row;
    input->tap(page->selectBtn());
    settle();
    // Ids follow the section order and, inside a section, the order of arrival: 9 before 2, and 6
    // before 1.
    EXPECT_EQ(page->getSelectIds(), (std::vector<int64_t>{4, 8, 9, 2, 7, 6, 1, 5, 3}));
    expectConsistent();
}

TEST_F(PersonalEditFaultTest, RepliesThatAreNoSuccess) {
    struct Case {
        const char* what;
        std::string body;
        bool firstPage;
        size_t rows;
        bool noMoreData;
        // A null hud means the message is not checked, not that none may appear.
        const char* hud;
    } cases[] = {
        {"refused first page", codeReply(4999), true, 0, false, "refused"},
        {"refused later page", codeReply(4999), false, 10, false, "refused"},
        {"no code reads as a success", json{{"data", {{"items", json::array({item(1, "2026-05-01 10:00:00")})}}}}.dump(), true, 1,
         true, nullptr},
        {"items not a list", ok({{"items", "many"}, {"dayCount", 3}}), true, 0, true, nullptr},
        {"null data", ok(nullptr), true, 0, true, nullptr},
        {"items of every kind", ok({{"items", json::array({1, "two", nullptr, json::array(), item(5, "2026-05-05 05:05:05")})}}),
         true, 1, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().clearPersonalMessages(account);
        // Twelve messages leave two beyond the first page, so the footer can still pull when a
        // case needs a later page.
        seedDays(12, 3);
        cloud().reset();
        open();
        ASSERT_EQ(page->dataSource().size(), 10u);
        clearHud();
        answer(kListPath, c.body);
        if (c.firstPage)
            pullDown();
        else
            pullUp();
        // A refused first page leaves no rows, since the reload discards the old list, whereas a
        // refused later page keeps the ten already shown.
        EXPECT_EQ(page->dataSource().size(), c.rows);
        expectConsistent();
        EXPECT_EQ(page->emptyState()->isHidden(), c.rows > 0);
        // The cursor is the last row's id, or -1 when the list is empty.
        EXPECT_EQ(page->startId(), c.rows ? page->dataSource().back()->ID : -1);
        EXPECT_EQ(page->footer()->state(), c.noMoreData ? MJRefreshStateNoMoreData : MJRefreshStateIdle);
        EXPECT_FALSE(page->header()->isRefreshing());
        if (c.hud) {
            EXPECT_EQ(hudText(), c.hud);
        }
        EXPECT_EQ(page->title(), countTitle(0));
        clearHud();
        navigation->setViewControllers({}, false);
        settle();
    }
}

// Unlike a refusal, which empties the list on a reload, a dropped or unparsable reply leaves the
// ten rows standing.
TEST_F(PersonalEditFaultTest, NoAnswerKeepsTheListAndEndsTheIndicators) {
    const std::pair<const char*, ForcedReply> cases[] = {
        {"dropped", dropped(kListPath)},
        {"not JSON", withBody(kListPath, "<html>busy</html>")},
    };
    for (const auto& [what, reply] : cases) {
        SCOPED_TRACE(what);
        cloud().clearPersonalMessages(account);
        seedDays(12, 3);
        cloud().reset();
        open();
        input->tap(page->selectBtn());
        settle();
        cloud().force(reply);
        pullDown();
        EXPECT_EQ(page->dataSource().size(), 10u) << "nothing regrouped";
        EXPECT_FALSE(page->header()->isRefreshing());
        EXPECT_FALSE(page->footer()->isRefreshing());
        EXPECT_TRUE(page->emptyState()->isHidden());
        EXPECT_FALSE(page->isLoading());
        cloud().reset();
        // The next pull asks afresh.
        pullDown();
        EXPECT_EQ(page->dataSource().size(), 10u);
        // Ten rows would show with the old list as well; the cleared selection is what marks the
        // successful reload.
        EXPECT_EQ(selectedCount(), 0u);
        clearHud();
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(PersonalEditFaultTest, NothingSelectedSendsNoDelete) {
    seedDays(3, 3);
    open();
    // Called directly because the delete button is disabled while nothing is selected, so a tap
    // could not reach this path.
    page->clearAllMsgActionWithIds({});
    EXPECT_TRUE(idle());
    EXPECT_EQ(sentCount(kDeletePath), 0u);
    EXPECT_EQ(cloud().personalMessages(account).count(), 3u);
}
