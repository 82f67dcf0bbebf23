#pragma once
// What the tests of the personal messages' edit page share: the account's messages stored on the local
// service, the page pushed over a root page as the personal page pushes it, list replies written by hand,
// pulls down and up, and the rows, boxes and headers the page shows.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EmptyState/EmptyStateView.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "shell/NimbravaLoadHooks.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewFinder.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "messagecenter/SAMessagePersonalCell.h"
#include "messagecenter/SAMessagePersonalListController.h"
#include "messages/list/SAMessageEditSectionView.h"

namespace PersonalEditTest {

using namespace MyShareTest;
using NimbravaTest::PersonalMessage;

inline constexpr const char* kListPath = "/v1/uac/personal_msg/list";
inline constexpr const char* kDeletePath = "/v1/uac/personal_msg/delete";

// A list item as the service writes it.
inline json item(long long id, const json& createTime, const std::string& content = {}) {
    return {{"id", id},
            {"msgContent", content.empty() ? "Message " + std::to_string(id) : content},
            {"createTime", createTime},
            {"readStatus", "UNREAD"},
            {"shareDetail", ""},
            {"msgUuid", "uuid-" + std::to_string(id)}};
}
inline std::string listReply(const json& items, const json& dayCount = json::object()) {
    return ok({{"items", items}, {"dayCount", dayCount}});
}

class EditPageTest : public SharePageTest {
protected:
    void SetUp() override {
        // The application's process-wide hooks: the select button's 0.1 s rides on the repeat-tap guard, the
        // boxes' grown hit areas on the button hit-test rule.
        NimbravaRunLoadHooks();
        SharePageTest::SetUp();
        cloud().clearPersonalMessages(account);
    }
    // The account's messages at these times ("yyyy-MM-dd HH:mm:ss"), given oldest first: their ids.
    std::vector<long long> seed(const std::vector<std::string>& times) {
        std::vector<PersonalMessage> messages;
        for (size_t index = 0; index < times.size(); ++index)
            messages.push_back({"Shared " + std::to_string(index + 1), times[index], index % 3 == 0, "", account});
        return cloud().addPersonalMessages(messages);
    }
    // `count` messages, `perDay` a day, the newest day 2026-05-<firstDay>, oldest first.
    std::vector<long long> seedDays(int count, int perDay, int firstDay = 20) {
        std::vector<std::string> times;
        for (int index = count - 1; index >= 0; --index) {
            const int day = firstDay - index / perDay, second = 59 - index % perDay;
            char text[32];
            std::snprintf(text, sizeof text, "2026-05-%02d 10:00:%02d", day, second);
            times.push_back(text);
        }
        return seed(times);
    }
    // The page pushed with animation over a root page (and `below` more pages), its first reply in.
    SAMessagePersonalListController::Ptr open(int below = 0) {
        show(NSNew<SABaseViewController>());
        for (int index = 0; index < below; ++index) navigation->pushViewController(NSNew<SABaseViewController>(), false);
        page = NSNew<SAMessagePersonalListController>();
        navigation->pushViewController(page, true);
        window->layoutIfNeeded();
        EXPECT_TRUE(idle());
        settle();
        return page;
    }
    // Asks the page for more or afresh and lets the reply in.
    void pullUp() {
        page->footer()->beginRefreshing();
        settle();
        EXPECT_TRUE(idle());
        settle();
    }
    void pullDown() {
        page->header()->beginRefreshing();
        settle();
        EXPECT_TRUE(idle());
        settle(1);
    }
    UITableView& table() { return *page->tableview(); }
    // The cell the page makes for the row, laid out at its row's size.
    SAMessagePersonalCell::Ptr cell(NSInteger section, NSInteger row) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, section);
        auto made = std::dynamic_pointer_cast<SAMessagePersonalCell>(page->cellForRowAtIndexPath(table(), path));
        if (!made) return made;
        made->setFrame(CGRectMake(0, 0, table().bounds().size.width, page->heightForRowAtIndexPath(table(), path)));
        made->layoutIfNeeded();
        return made;
    }
    // The row on screen, scrolled into view.
    SAMessagePersonalCell::Ptr shownCell(NSInteger section, NSInteger row) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, section);
        table().scrollToRowAtIndexPath(path, UITableViewScrollPositionNone, false);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAMessagePersonalCell>(table().cellForRowAtIndexPath(path));
    }
    void tapRow(NSInteger section, NSInteger row) {
        auto shown = shownCell(section, row);
        ASSERT_TRUE(shown);
        input->tap(shown->nameLab());
        settle();
    }
    void tapBox(NSInteger section, NSInteger row) {
        auto shown = shownCell(section, row);
        ASSERT_TRUE(shown);
        input->tap(shown->selectBtn());
        settle();
    }
    // "yyyy-MM-dd" of every section, in table order.
    std::vector<std::string> days() const {
        std::vector<std::string> out;
        for (const auto& day : page->sectionSource()) out.push_back(day.time);
        return out;
    }
    std::vector<size_t> sectionSizes() const {
        std::vector<size_t> out;
        for (const auto& day : page->sectionSource()) out.push_back(day.list.size());
        return out;
    }
    size_t selectedCount() const {
        size_t count = 0;
        for (const auto& message : page->dataSource()) count += message->isSelect;
        return count;
    }
    std::string countTitle(long count) const { return NSString::stringWithFormat(localized("msg_select_count"), count); }
    std::string header(const std::string& shown, long count) const {
        return NSString::stringWithFormat(localized("msg_personl_count"), shown, count);
    }
    // Every id loaded once, and the sections holding exactly the loaded messages.
    void expectConsistent() const {
        std::set<int64_t> ids;
        for (const auto& message : page->dataSource()) EXPECT_TRUE(ids.insert(message->ID).second) << message->ID;
        size_t grouped = 0;
        for (const auto& day : page->sectionSource()) grouped += day.list.size();
        EXPECT_EQ(grouped, page->dataSource().size());
    }
    static std::vector<long long> listedIds(const PlistValue& items) {
        std::vector<long long> ids;
        for (size_t index = 0; index < items.count(); ++index) ids.push_back(items[index]["id"].longLongValue());
        return ids;
    }

    SAMessagePersonalListController::Ptr page;
};

}  // namespace PersonalEditTest
