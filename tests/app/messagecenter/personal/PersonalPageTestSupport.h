#pragma once
// What the tests of the personal messages page share: the page at the root of a navigation controller against
// the local service, messages stored for the test's account a second apart (their ids in the list's order,
// newest first), open offers from other accounts as to-dos, the bodies each path was sent, a request held on its
// way, the sheet and the alert on screen, and the rows as the page shows them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "EmptyState/EmptyStateView.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIViewFinder.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "common/alerts/SAActionSheetView.h"
#include "messagecenter/SAMessagePersonalCell.h"
#include "messagecenter/SAMessagePersonalViewController.h"
#include "messages/list/SAMessageSectionView.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "support/GeometryPrinters.h"

namespace PersonalPageTest {

using namespace MyShareTest;

inline constexpr const char* kListPath = "/v1/uac/personal_msg/list";
inline constexpr const char* kTodoPath = "/v1/uac/personal_todo/list";
inline constexpr const char* kUpdatePath = "/v1/uac/personal_msg/update";
inline constexpr const char* kDeletePath = "/v1/uac/personal_msg/delete";

inline CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }

class PersonalMessagesTest : public SharePageTest {
protected:
    // `count` messages of the test's account on the day, stored oldest first a second apart and named by their
    // place in the list (prefix 1 the newest); unread, or read from the place `readFrom` on (0 all read). Their
    // ids newest first, as the list shows them.
    std::vector<long long> seed(int count, const std::string& prefix = "Message ", int readFrom = -1,
                                const std::string& day = "2026-03-04") {
        std::vector<NimbravaTest::PersonalMessage> messages;
        for (int i = 0; i < count; ++i) {
            char time[32];
            std::snprintf(time, sizeof time, " 10:%02d:%02d", i / 60, i % 60);
            const int place = count - 1 - i;
            messages.push_back({prefix + std::to_string(place + 1), day + time, readFrom < 0 || place < readFrom, "", account});
        }
        auto ids = cloud().addPersonalMessages(messages);
        std::reverse(ids.begin(), ids.end());
        return ids;
    }
    // An offer of another account's camera waiting for this account's answer: one to-do.
    void offer(const std::string& deviceName) {
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "T" + std::to_string(getpid() % 100000);
        const std::string owner = "todoowner" + suffix + "@example.test", serial = "PMTODO" + suffix;
        cloud().setAccount(owner, "Secret-Pass-1");
        cloud().addDevice({serial, "todopass1", deviceName, "IPC", "REDERIRE1", "admin", 1, true, owner, ""});
        EXPECT_FALSE(cloud().addShare(serial, account, "INIT").empty());
    }
    // The page at the root of a navigation controller, its first replies in.
    SAMessagePersonalViewController::Ptr open() {
        page = show(NSNew<SAMessagePersonalViewController>());
        EXPECT_TRUE(idle());
        settle();
        return page;
    }
    // Waits until the service has received `count` requests on the path (held ones included).
    bool arrived(const std::string& path, size_t count) {
        return waitFor([&] { return sentCount(path) >= count; }, 20);
    }
    UITableView& table() { return *page->tableview(); }
    NSInteger rows() { return table().numberOfRowsInSection(0); }
    // The row's cell as the page makes it, laid out at the row's size.
    SAMessagePersonalCell::Ptr cell(NSInteger row) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, 0);
        auto made = std::dynamic_pointer_cast<SAMessagePersonalCell>(page->cellForRowAtIndexPath(table(), path));
        if (made) {
            made->setFrame(CGRectMake(0, 0, table().bounds().size.width, page->heightForRowAtIndexPath(table(), path)));
            made->layoutIfNeeded();
        }
        return made;
    }
    std::vector<std::string> contents() const {
        std::vector<std::string> texts;
        for (const auto& message : page->dataSource()) texts.push_back(message->msgContent);
        return texts;
    }
    std::vector<long long> ids() const {
        std::vector<long long> shown;
        for (const auto& message : page->dataSource()) shown.push_back(message->ID);
        return shown;
    }
    MJRefreshState footerState() const { return page->footer()->state(); }
    // Pulls the list up for its next page and lets the reply in.
    void pullUp() {
        page->footer()->beginRefreshing();
        loop->runUntilIdle();
        ASSERT_TRUE(idle());
        settle();
    }
    // Pulls the list down (the header's own animation first) and lets the replies in.
    void pullDown() {
        page->header()->beginRefreshing();
        settle(1);
        ASSERT_TRUE(idle());
        settle();
    }
    static PlistValue firstPageBody() { return PlistValue::dictionary({{"pageSize", 10}}); }
    static PlistValue pageAfterBody(long long id) {
        return PlistValue::dictionary({{"pageStartId", id}, {"pageSize", 10}});
    }
    static PlistValue idsBody(const std::vector<long long>& list) {
        PlistValue array = PlistValue::array();
        for (const long long id : list) array.append(PlistValue(id));
        return PlistValue::dictionary({{"msgIdList", array}});
    }
    // What the HUD shows for a reply refused with the code (the application's text of the code, else "refused").
    static std::string refusal(long code) {
        auto model = mj_objectWithKeyValues<SABaseModel>(PlistValue::dictionary({{"code", code}, {"msg", "refused"}}));
        return model->msg();
    }
    std::shared_ptr<SAActionSheetView> sheet() const {
        return std::dynamic_pointer_cast<SAActionSheetView>(window->viewWithTag(SAActionSheetView::sheetTag));
    }
    // The section's "more" tapped and its sheet's row (or its cancel button for index 3) pressed.
    void chooseFromMore(NSInteger index) {
        window->layoutIfNeeded();
        auto more = UIViewFinder::viewWithAccessibilityIdentifier(window, "messageSectionMore", true);
        ASSERT_TRUE(more);
        input->tap(more);
        settle();
        auto shown = sheet();
        ASSERT_TRUE(shown);
        input->tap(index < 3 ? shown->viewWithTag(SAActionSheetView::rowTagBase + index) : UIView::Ptr(shown->cancelBtn()));
        settle();
    }
    // The service's read states of the account's messages, newest first: "U" unread, "R" read.
    std::string serviceStates() {
        std::string states;
        const PlistValue all = cloud().personalMessages(account);
        for (size_t i = 0; i < all.count(); ++i) states += all[i]["readStatus"].stringValue() == "UNREAD" ? 'U' : 'R';
        return states;
    }
    std::string pageStates() const {
        std::string states;
        for (const auto& message : page->dataSource()) states += message->readStatus == "UNREAD" ? 'U' : 'R';
        return states;
    }

    SAMessagePersonalViewController::Ptr page;
};

}  // namespace PersonalPageTest
