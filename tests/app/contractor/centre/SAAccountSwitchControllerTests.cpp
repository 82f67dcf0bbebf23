// The account mode switch against the local service: the rows from each root, the page's layout, switching
// both ways from both roots (one request, a fresh root with its first tab), a refused and a failed switch, the
// type rule of the request, the row cell's taps, and the restore of contractor mode by the home page at the
// next start. Pictures of the page from both modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "app/contractor/centre/CentreTestSupport.h"

using namespace CentreTest;

namespace {

using Rows = std::vector<std::pair<std::string, bool>>;

Rows shownRows(const SAAccountSwitchController::Ptr& page) {
    Rows rows;
    for (NSInteger row = 0; row < page->tableView()->numberOfRowsInSection(0); ++row)
        rows.push_back(CentrePageTest::shownRow(CentrePageTest::switchCell(page, row)));
    return rows;
}

}  // namespace

// The mode in use comes first with "currentUse", the other with its button, whichever root the window has.
TEST_F(CentrePageTest, TheRowsFollowTheWindowsRoot) {
    struct Case {
        const char* what;
        bool userRootFirst;
        Rows rows;
        std::vector<long long> types;
        std::string button;  // the identifier of the one button shown
        std::string picture;
    };
    const std::vector<Case> cases = {
        {"the user tab bar", true, {{localized("account_user"), true}, {localized("account_cont"), false}}, {1, 2},
         "accountSwitch2", "account_switch_from_user.png"},
        {"the contractor tab bar", false, {{localized("account_cont"), true}, {localized("account_user"), false}}, {2, 1},
         "accountSwitch1", "account_switch_from_contractor.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.userRootFirst) userRoot();
        else contractorRoot();
        auto page = pushOnRoot(NSNew<SAAccountSwitchController>());
        ASSERT_EQ(page->dataArr().size(), 2u);
        EXPECT_EQ(shownRows(page), c.rows);
        for (size_t i = 0; i < 2; ++i) {
            const auto& model = page->dataArr()[i];
            EXPECT_EQ(model->type, c.types[i]);
            EXPECT_EQ(model->isInUse, i == 0);
            EXPECT_EQ(model->icon, model->type == 1 ? "icon_contractors_user" : "icon_contractors");
            auto cell = switchCell(page, NSInteger(i));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->model(), model);
            EXPECT_TRUE(cell->icon.lock()->image()) << model->icon;
            EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
            EXPECT_EQ(cell->changeButton.lock()->titleForState(UIControlStateNormal), localized("switch"));
            EXPECT_EQ(cell->currentLabel.lock()->text(), localized("currentUse"));
        }
        auto button = std::dynamic_pointer_cast<UIButton>(UIViewFinder::viewWithAccessibilityIdentifier(window, c.button));
        ASSERT_TRUE(button) << c.button;
        EXPECT_FALSE(button->isHidden());
        EXPECT_FALSE(window->rootViewController()->presentedViewController());
        EXPECT_EQ(sentCount(kSwitchPath), 0u) << "nothing asked before a tap";
        picture(c.picture);
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(CentrePageTest, TheSwitchPageFollowsTheDesign) {
    userRoot();
    auto page = pushOnRoot(NSNew<SAAccountSwitchController>());
    auto stack = page->navigationController();
    ASSERT_TRUE(stack);
    EXPECT_FALSE(stack->isNavigationBarHidden()) << "the bar with its back button";
    EXPECT_EQ(page->navigationItem()->title(), "") << "no navigation title";
    const CGFloat width = page->view()->bounds().size.width;
    auto title = page->titleLabel();
    EXPECT_EQ(title->text(), localized("account_switch"));
    EXPECT_EQ(title->frame(), CGRectMake(0, 6, width, 30));
    EXPECT_EQ(title->textAlignment(), NSTextAlignmentCenter);
    EXPECT_DOUBLE_EQ(title->font()->pointSize(), 23);
    EXPECT_DOUBLE_EQ(title->font()->weight(), UIFontWeightMedium);
    EXPECT_EQ(hex(title->textColor()), "#000000");
    auto table = page->tableView();
    EXPECT_EQ(table->frame(), CGRectMake(0, 36 + lvAdaptedWidth(120), width, 200));
    EXPECT_EQ(table->style(), UITableViewStylePlain);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(hex(table->backgroundColor()), "#F7F7F8");
    EXPECT_DOUBLE_EQ(table->rowHeight(), 102);
    EXPECT_FALSE(table->bounces());
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // The row's five elements inside its 102 points.
    auto cell = switchCell(page, 1);
    ASSERT_TRUE(cell);
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->frame().size.height, 102);
    for (const UIView::Ptr& part : {UIView::Ptr(cell->bgView.lock()), UIView::Ptr(cell->icon.lock()),
                                    UIView::Ptr(cell->titleLabel.lock()), UIView::Ptr(cell->changeButton.lock())}) {
        const CGRect inCell = part->convertRectToView(part->bounds(), cell);
        EXPECT_TRUE(CGRectContainsRect(cell->bounds(), inCell));
        EXPECT_GT(inCell.size.width, 0);
    }
}

// A tap on the other mode's button: one request with its type, then a fresh root of that mode with its first
// tab; the service now reports the mode. Both ways, from both roots.
TEST_F(CentrePageTest, SwitchingReplacesTheRootBothWays) {
    struct Case {
        const char* what;
        bool fromUser;
        const char* button;
        const char* sent;
    };
    for (const Case& c : {Case{"user to contractor", true, "accountSwitch2", "ENGINEER"},
                          Case{"contractor to user", false, "accountSwitch1", "USER"}}) {
        SCOPED_TRACE(c.what);
        setServiceMode(!c.fromUser);
        if (c.fromUser) userRoot();
        else contractorRoot();
        auto oldRoot = window->rootViewController();
        auto page = pushOnRoot(NSNew<SAAccountSwitchController>());
        std::weak_ptr<SAAccountSwitchController> weakPage = page;
        page.reset();
        cloud().reset();
        // Held, so the answer cannot come in while the tap's run loop empties itself.
        cloud().hold(kSwitchPath);
        input->tap(UIViewFinder::viewWithAccessibilityIdentifier(window, c.button));
        ASSERT_TRUE(waitFor([&] { return sentCount(kSwitchPath) == 1; }, 20));
        EXPECT_TRUE(spinnerShows()) << "the spinner while the service answers";
        EXPECT_EQ(cloud().release(kSwitchPath), 1);
        ASSERT_TRUE(waitFor([&] { return window->rootViewController() != oldRoot; }, 20));
        const auto bodies = sent(kSwitchPath);
        ASSERT_EQ(bodies.size(), 1u) << "exactly one request";
        EXPECT_EQ(bodies[0].count(), 1u);
        EXPECT_EQ(bodies[0]["switchType"].stringValue(), c.sent);
        auto root = window->rootViewController();
        EXPECT_EQ(std::dynamic_pointer_cast<SAContractorsBabBarController>(root) != nullptr, c.fromUser);
        EXPECT_EQ(std::dynamic_pointer_cast<SATabBarController>(root) != nullptr, !c.fromUser);
        EXPECT_EQ(std::dynamic_pointer_cast<UITabBarController>(root)->selectedIndex(), 0u) << "its first tab";
        EXPECT_NE(root, oldRoot) << "a new tab bar";
        std::weak_ptr<UIViewController> weakRoot = oldRoot;
        oldRoot.reset();
        settle();
        // Once the old root's own requests have come back.
        EXPECT_TRUE(waitFor([&] { return !weakRoot.lock(); }, 20)) << "the old root went";
        EXPECT_FALSE(weakPage.lock()) << "the page went with the old root";
        EXPECT_EQ(serviceSaysContractor(), c.fromUser);
        settleLoads();
        EXPECT_EQ(window->rootViewController(), root) << "the new root stays";
        window->setRootViewController(nullptr);
        settle();
    }
}

// A refusal shows the reply's text; a transport failure only the client's message; neither changes the mode,
// and the page stays for another try, which then switches.
TEST_F(CentrePageTest, ARefusedOrFailedSwitchKeepsTheRoot) {
    struct Case {
        const char* what;
        ForcedReply reply;
        std::vector<std::string> messages;  // what the HUD may show
    };
    const std::vector<Case> cases = {
        {"refused", refused(kSwitchPath, 1090), {"success"}},
        {"refused with a code the application explains", refused(kSwitchPath, 1003), {localized("message_code_1003")}},
        {"no code", withoutCode(kSwitchPath), {"success"}},
        {"dropped", dropped(kSwitchPath), {localized("network_error_again"), localized("network_error")}},
    };
    auto root = userRoot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().reset();
        clearHud();
        auto page = pushOnRoot(NSNew<SAAccountSwitchController>());
        cloud().force(c.reply);
        input->tap(UIViewFinder::viewWithAccessibilityIdentifier(window, "accountSwitch2"));
        ASSERT_TRUE(waitFor([&] { return page->answerCount() >= 1; }, 20));
        settle(0.2);
        EXPECT_NE(std::find(c.messages.begin(), c.messages.end(), hudText()), c.messages.end()) << hudText();
        EXPECT_EQ(window->rootViewController(), root);
        EXPECT_EQ(page->navigationController()->topViewController(), page) << "the page stays";
        EXPECT_EQ(page->dataArr()[0]->type, 1) << "the mode as it was";
        page->navigationController()->popViewControllerAnimated(false);
        settle();
    }
    // Another try after a failure goes through.
    auto page = pushOnRoot(NSNew<SAAccountSwitchController>());
    cloud().force(dropped(kSwitchPath));
    page->changeType(2);
    ASSERT_TRUE(waitFor([&] { return page->answerCount() >= 1; }, 20));
    cloud().reset();
    page->changeType(2);
    ASSERT_TRUE(waitFor([&] { return window->rootViewController() != root; }, 20));
    EXPECT_TRUE(std::dynamic_pointer_cast<SAContractorsBabBarController>(window->rootViewController()));
}

// Type 2 asks for contractor mode; any other type for user mode and makes the user tab bar.
TEST_F(CentrePageTest, AnyTypeButTwoMeansUserMode) {
    for (long long type : {1LL, 0LL, 3LL, -2LL}) {
        SCOPED_TRACE(type);
        setServiceMode(true);
        auto root = contractorRoot();
        auto page = pushOnRoot(NSNew<SAAccountSwitchController>());
        cloud().reset();
        page->changeType(type);
        ASSERT_TRUE(waitFor([&] { return window->rootViewController() != root; }, 20));
        ASSERT_EQ(sentCount(kSwitchPath), 1u);
        EXPECT_EQ(sent(kSwitchPath)[0]["switchType"].stringValue(), "USER");
        EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()));
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(CentrePageTest, TheRowCellReportsItsTypeOnlyWithAHandler) {
    auto cell = NSAlloc<SAAccountSwitchTableViewCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, SAAccountSwitchTableViewCell::kReuseIdentifier);
    cell->setFrame(CGRectMake(0, 100, lvScreenWidth(), 102));
    window->addSubview(cell);
    window->layoutIfNeeded();
    // No model: an empty row with neither the label nor the button.
    EXPECT_TRUE(cell->changeButton.lock()->isHidden());
    EXPECT_TRUE(cell->currentLabel.lock()->isHidden());
    EXPECT_EQ(cell->titleLabel.lock()->text(), "");

    auto model = NSAlloc<SAAccountSwitchModel>();
    model->initWithTitle("Installer", "icon_contractors", false, 2);
    EXPECT_EQ(model->title, "Installer");
    EXPECT_EQ(model->icon, "icon_contractors");
    EXPECT_FALSE(model->isInUse);
    EXPECT_EQ(model->type, 2);
    cell->setModel(model);
    window->layoutIfNeeded();
    auto button = cell->changeButton.lock();
    EXPECT_EQ(button->accessibilityIdentifier(), "accountSwitch2");
    // Taps a second apart: the application's buttons take one tap in a short interval.
    input->tap(button);  // no handler yet: nothing
    settle(1);
    std::vector<long long> types;
    cell->setHandler([&](long long type) { types.push_back(type); });
    input->tap(button);
    settle(1);
    cell->buttonDidClicked();
    EXPECT_EQ(types, (std::vector<long long>{2, 2}));

    // The mode in use shows the label, and its hidden button takes no tap.
    model->initWithTitle("User", "icon_contractors_user", true, 1);
    cell->setModel(model);
    window->layoutIfNeeded();
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(cell->currentLabel.lock()->isHidden());
    settle(1);
    input->tap(button);
    EXPECT_EQ(types.size(), 2u);
    cell->removeFromSuperview();
}

// At every start the user tab bar comes first; the home page's profile reply makes the contractor tab bar the
// root when the service holds contractor mode, and leaves it otherwise.
TEST_F(CentrePageTest, TheNextStartRestoresTheModeTheServiceHolds) {
    // Switched here, then started again.
    userRoot();
    auto page = pushOnRoot(NSNew<SAAccountSwitchController>());
    input->tap(UIViewFinder::viewWithAccessibilityIdentifier(window, "accountSwitch2"));
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<SAContractorsBabBarController>(window->rootViewController()) != nullptr; }, 20));
    page.reset();
    window->setRootViewController(nullptr);
    settle();

    for (bool contractor : {true, false, true}) {
        SCOPED_TRACE(contractor ? "isSwitchEngineer YES" : "isSwitchEngineer NO");
        setServiceMode(contractor);
        cloud().reset();
        auto tabs = NSNew<SATabBarController>();
        window->setRootViewController(tabs);
        EXPECT_EQ(window->rootViewController(), tabs) << "the user tab bar first";
        auto home = std::dynamic_pointer_cast<SAHomeViewContrller>(firstNavigation(tabs)->viewControllers().front());
        ASSERT_TRUE(home);
        home->view()->layoutIfNeeded();
        std::weak_ptr<SAHomeViewContrller> weakHome = home;
        EXPECT_TRUE(waitFor([&] {
            auto shown = weakHome.lock();
            return (shown && shown->profileLoadsAnswered() >= 1) ||
                   std::dynamic_pointer_cast<SAContractorsBabBarController>(window->rootViewController()) != nullptr;
        }, 20));
        home.reset();
        tabs.reset();
        settleLoads();
        EXPECT_EQ(std::dynamic_pointer_cast<SAContractorsBabBarController>(window->rootViewController()) != nullptr,
                  contractor);
        EXPECT_EQ(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()) != nullptr, !contractor);
        EXPECT_GE(sentToAccountService(kProfilePath), 1u);
        EXPECT_EQ(sentCount(kSwitchPath), 0u) << "the restore asks nothing of the switch";
        window->setRootViewController(nullptr);
        settle();
    }
}
