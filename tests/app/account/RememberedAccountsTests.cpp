/*
 * Checks the list of remembered accounts and the view that shows it. The state sits in two user
 * defaults: usrIdList holds the list and usrId the current account, which stands in when there is
 * no usable list. The tests write these defaults directly and read them back through
 * SAUserListManager. Deleting in the view changes the same stored list, so the manager sees it
 * empty afterwards.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/SAUserLisetCell.h"
#include "account/SAUserLisetView.h"
#include "account/SAUserListManager.h"
#include "common/categories/UIColor+Extension.h"
#include "network/SAUserInfo.h"

namespace {

// Writes the default directly instead of through addAccount, so a case starts from an exact order
// and does not lean on the code it tests.
void store(const std::vector<std::string>& list) {
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue(NSArray(list.begin(), list.end())), "usrIdList");
}

class RememberedAccountsTest : public AccountTest::PageTest {};

// The steps build on each other: nothing stored, then a current account, then a damaged list
// beside it. The account added last goes to the front, and the fallback account stays behind it.
TEST_F(RememberedAccountsTest, TheListFallsBackToTheCurrentAccount) {
    EXPECT_TRUE(SAUserListManager::userList().empty());
    EXPECT_FALSE(SAUserListManager::firstUser());
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("13800000001"), "usrId");
    EXPECT_EQ(SAUserListManager::userList(), std::vector<std::string>{"13800000001"});
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("damaged"), "usrIdList");
    EXPECT_EQ(SAUserListManager::firstUser(), "13800000001") << "a list that is no list reads as the fallback";
    SAUserListManager::addAccount("b@example.com");
    EXPECT_EQ(SAUserListManager::userList(), (std::vector<std::string>{"b@example.com", "13800000001"}));
}

// Because the list falls back to the current account, a forgotten account left as the current one
// could come back that way.
TEST_F(RememberedAccountsTest, ForgettingTheCurrentAccountRemovesItAsCurrentToo) {
    struct Case {
        std::vector<std::string> before;
        std::string current, forgotten;
        std::vector<std::string> after;
        bool currentKept;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, "b", "b", {"a", "c"}, false},
        {{"a", "b", "c"}, "b", "c", {"a", "b"}, true},
        {{"a", "b"}, "a", "zzz", {"a", "b"}, true},
        {{"a"}, "", "a", {}, true},
    };
    for (const auto& c : cases) {
        store(c.before);
        auto defaults = NSUserDefaults::standardUserDefaults();
        // The defaults carry over from one row to the next, so a row without a current account has
        // to remove the earlier one.
        if (c.current.empty()) defaults->removeObjectForKey("usrId");
        else defaults->setObject(PlistValue(c.current), "usrId");
        SAUserListManager::deleteAccount(c.forgotten);
        EXPECT_EQ(SAUserListManager::userList(), c.after) << c.forgotten;
        // A row without a current account expects none, whatever its currentKept says.
        EXPECT_EQ(defaults->stringForKey("usrId").has_value(), c.currentKept && !c.current.empty()) << c.forgotten;
    }
}

TEST_F(RememberedAccountsTest, TheFirstRowIsBlueAndDeletingTheLastShrinksTheView) {
    store({"13812345678", "someone@example.com"});
    auto list = NSAlloc<SAUserLisetView>();
    list->initWithFrame(CGRectMake(20, 100, 300, 0));
    // The height of 0 passed in is replaced by 40 for each account, so two give 80.
    EXPECT_EQ(list->frame().size.height, 80);
    // A table hands out cells for visible rows, so the view needs a window and a layout before its
    // cells can be read.
    window->addSubview(list);
    window->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<SAUserLisetCell>(list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    auto second = std::dynamic_pointer_cast<SAUserLisetCell>(list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->accountLabel()->text(), "138****5678");
    EXPECT_TRUE(first->accountLabel()->textColor()->isEqual(UIColorExtension::colorWithHexString("#46B2FF")));
    EXPECT_TRUE(second->accountLabel()->textColor()->isEqual(UIColor::blackColor()));

    std::vector<std::tuple<std::string, NSUInteger, bool>> heard;
    // The third argument is the number of accounts left after the action: the tap still reports 2,
    // the two deletions 1 and 0.
    list->setUserLisetViewHandler([&](const std::string& account, const std::string&, NSUInteger left, bool isDelete) {
        heard.emplace_back(account, left, isDelete);
    });
    list->didSelectRowAtIndexPath(*list->tableView(), NSIndexPath::indexPathForRow(1, 0));
    list->cellDidClicked("someone@example.com", "so****@example.com", true);
    list->cellDidClicked("13812345678", "138****5678", true);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], std::make_tuple(std::string("someone@example.com"), NSUInteger(2), false)) << "a tap picks";
    EXPECT_EQ(heard[1], std::make_tuple(std::string("someone@example.com"), NSUInteger(1), true));
    EXPECT_EQ(heard[2], std::make_tuple(std::string("13812345678"), NSUInteger(0), true));
    EXPECT_EQ(list->frame().size.height, 0);
    EXPECT_TRUE(SAUserListManager::userList().empty());
    // The handler refers to the local heard, so the view leaves the window before heard goes out
    // of scope.
    list->removeFromSuperview();
}

}  // namespace
