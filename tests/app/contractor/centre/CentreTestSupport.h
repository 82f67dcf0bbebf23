#pragma once
// What the tests of the account mode switch and the contractor user centre share: a signed-in account on the
// local service (its typed account stored), the window's root as the application makes it (the user tab bar
// or the contractor tab bar, first loads answered), a page pushed on the root's first navigation controller,
// the service's record of the account's mode, and the rows and cells as the tables make them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UIKit/UITabBarController.h"
#include "UIKit/UITableView.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "contractor/SAAccountSwitchController.h"
#include "contractor/SAAccountSwitchTableViewCell.h"
#include "contractor/SAContractorsBabBarController.h"
#include "home/SAHomeViewContrller.h"
#include "network/SAUserInfo.h"
#include "shell/NimbravaLoadHooks.h"
#include "network/requests/SAMineModuleRequest.h"
#include "shell/SATabBarController.h"
#include "support/LocalCloud.h"

namespace CentreTest {

using namespace MyShareTest;
using NimbravaTest::hex;

inline constexpr const char* kSwitchPath = SAAccountSwitchController::kSwitchPath;
inline constexpr const char* kProfilePath = "/user/info";

class CentrePageTest : public SharePageTest {
public:
    static SAAccountSwitchTableViewCell::Ptr switchCell(const SAAccountSwitchController::Ptr& page, NSInteger row) {
        page->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAAccountSwitchTableViewCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    // What a row shows: its title and whether it shows "currentUse" (else the switch button).
    static std::pair<std::string, bool> shownRow(const SAAccountSwitchTableViewCell::Ptr& cell) {
        if (!cell) return {"(no cell)", false};
        auto button = cell->changeButton.lock();
        auto current = cell->currentLabel.lock();
        EXPECT_NE(button->isHidden(), current->isHidden()) << "the label or the button, never both";
        return {cell->titleLabel.lock()->text(), !current->isHidden()};
    }

protected:
    void SetUp() override {
        // The application's bars (opaque, as the program sets them up before its first screen).
        NimbravaRunLoadHooks();
        SharePageTest::SetUp();
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool(false, "SA_AppLoginWithPWD");
        defaults->setBool(true, "RealNetStatus");
        SAUserInfo::saveAccount(account);
    }
    void TearDown() override {
        STProgressHUD::dismiss();
        if (auto root = window->rootViewController(); root && root->presentedViewController())
            root->dismissViewControllerAnimated(false, {});
        settle(1);
        SharePageTest::TearDown();
    }
    // Lets the pages of a root ask the service what they show, and the answers come.
    void settleLoads() {
        for (int round = 0; round < 6; ++round) {
            settle(1);
            idle();
        }
        settle(1);
    }
    // The user tab bar as the window's root, as at every start; its home page's first loads answered.
    SATabBarController::Ptr userRoot() {
        auto tabs = NSNew<SATabBarController>();
        window->setRootViewController(tabs);
        window->layoutIfNeeded();
        settleLoads();
        return tabs;
    }
    SAContractorsBabBarController::Ptr contractorRoot() {
        auto tabs = NSNew<SAContractorsBabBarController>();
        window->setRootViewController(tabs);
        window->layoutIfNeeded();
        settleLoads();
        return tabs;
    }
    static UINavigationController::Ptr firstNavigation(const UIViewController::Ptr& root) {
        auto tabs = std::dynamic_pointer_cast<UITabBarController>(root);
        if (!tabs || tabs->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().front());
    }
    // The page pushed on the first tab's navigation controller of the window's root, laid out.
    template <class Page> std::shared_ptr<Page> pushOnRoot(std::shared_ptr<Page> page) {
        auto stack = firstNavigation(window->rootViewController());
        EXPECT_TRUE(stack) << "a root with a navigation controller in its first tab";
        if (!stack) return page;
        stack->pushViewController(page, false);
        settle();
        return page;
    }
    // Requests to an account-service path (sent under the realm's prefix).
    static size_t sentToAccountService(const std::string& path) {
        size_t count = 0;
        PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue().ends_with(path)) ++count;
        return count;
    }
    // The service's record of the account's mode, as "/user/info" reports it.
    bool serviceSaysContractor() {
        Answers answers;
        SAMineModuleRequest::getUserInfoWithParame({}, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        const PlistValue& flag = answers.reply["data"]["isSwitchEngineer"];
        EXPECT_TRUE(flag.isBool()) << "\"isSwitchEngineer\" a boolean";
        return flag.boolValue();
    }
    void setServiceMode(bool contractor) { cloud().setContractorMode(contractor, account); }
};

}  // namespace CentreTest
