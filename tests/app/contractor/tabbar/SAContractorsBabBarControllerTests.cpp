// The contractor tab bar against the local service: its two tabs made by class name and styled as the user
// bar's, the certification check at load and at every return to the foreground (one at a time, none without
// an account, no HUD), the frozen alert and the way back to user mode (accepted, refused, failed), a late
// reply for a bar that left the window, and pictures of the bar and the alert.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarAppearance.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITabBarItem.h"
#include "UIKit/UITableView.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "contractor/SAContractorsBabBarController.h"
#include "contractor/SAContractorsSeverController.h"
#include "contractor/SAContractorsUserCenterController.h"
#include "mine/SASeverCell.h"
#include "network/SAUserInfo.h"
#include "shell/SANavigationController.h"
#include "shell/SASwitchAccountTypeManager.h"
#include "shell/SATabBarController.h"

using namespace MyShareTest;
using NimbravaTest::hex;

namespace {

// The two requests the bar makes: the certification check and the switch of the account's mode.
// Tests script and count them separately.
constexpr const char* kStatePath = "/v1/ums/enterprise/get";
constexpr const char* kSwitchPath = "/v1/ums/engineer/switch";

// A successful reply with one enterprise record. The tests use status 1 for certified, 2 for under
// review, 3 for frozen and 4 for failed; 3 is the one that brings the alert.
std::string record(long long status) {
    return ok({{"enterpriseId", "E1"}, {"enterpriseName", "Bright Installs"}, {"status", status}});
}

// Fixture that puts the bar into the window as the app does. Replies are set first, then
// makeRoot() starts the check and finish() lets its answer through, so a test can look at the
// state in between.
class ContractorBarTest : public SharePageTest {
protected:
    void SetUp() override {
        SharePageTest::SetUp();
        // The check sends the stored account as the phone and is not made without one, so it has
        // to be saved before a bar is created.
        SAUserInfo::saveAccount(account);
    }
    void TearDown() override {
        // The bar goes before the base class takes its parts down, so the fixture does not hold it
        // beyond them.
        bar.reset();
        SharePageTest::TearDown();
    }
    // The bar as the window's root, loaded; its first check not answered yet.
    SAContractorsBabBarController::Ptr makeRoot() {
        bar = NSNew<SAContractorsBabBarController>();
        // Becoming the root and the layout that follows load the bar's view, and with it the tabs
        // and the first check. A reply meant for that check must be set before this call.
        window->setRootViewController(bar);
        window->layoutIfNeeded();
        return bar;
    }
    // Until the service clients are idle and the replies are handled.
    void finish() {
        // Two rounds, because handling a reply can start new requests: an accepted switch builds a
        // whole user tab bar with pages of its own.
        ASSERT_TRUE(idle());
        settle();
        ASSERT_TRUE(idle());
        settle();
    }
    static void foreground() {
        NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationWillEnterForegroundNotification);
    }
    bool frozenAlertShows() {
        auto alert = shownAlert();
        // Compares with the bar's own alert, so another alert in the window does not count. The
        // bar is read just when an alert shows; a test that has reset `bar` must not call this
        // with an alert up.
        return alert && alert == bar->frozenAlert();
    }
    // The alert's texts (labels and buttons alike), in view order.
    std::vector<std::string> alertTexts() {
        std::vector<std::string> texts;
        // A button's text sits in a label inside it, so one search finds both kinds. Empty labels
        // are dropped: an alert without a title yields just its message and "sure".
        if (auto alert = shownAlert())
            for (const auto& label : UIViewFinder::viewsOfClass<UILabel>(alert))
                if (!label->text().empty()) texts.push_back(label->text());
        return texts;
    }
    UINavigationController::Ptr tab(size_t index) {
        const auto& children = bar->viewControllers();
        // Gives null for an index past the end and for a child that is no navigation controller,
        // so callers can assert on the result.
        return index < children.size() ? std::dynamic_pointer_cast<UINavigationController>(children[index]) : nullptr;
    }

    // A strong reference beside the window's. Tests that expect the bar to be released must reset
    // it themselves.
    SAContractorsBabBarController::Ptr bar;
};

}  // namespace

TEST_F(ContractorBarTest, TwoTabsByClassNameTheServiceTabFirst) {
    makeRoot();
    finish();
    EXPECT_FALSE(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()))
        << "the mode switch tells the modes apart by the user bar's class";
    // Checked before tab(0) and tab(1) are used: both navigation controllers exist from the start,
    // not at the first selection.
    ASSERT_EQ(bar->viewControllers().size(), 2u) << "both pages at once";
    EXPECT_EQ(bar->selectedIndex(), 0u);
    struct Expected {
        const char* title;
        const char* image;
    } expected[] = {{"sever", "icon_sever"}, {"mine", "icon_mine"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto navigation = tab(i);
        ASSERT_TRUE(std::dynamic_pointer_cast<SANavigationController>(navigation));
        // One controller on the stack, so index 0 is the page itself.
        ASSERT_EQ(navigation->viewControllers().size(), 1u);
        auto root = navigation->viewControllers()[0];
        if (i == 0) EXPECT_TRUE(std::dynamic_pointer_cast<SAContractorsSeverController>(root));
        else EXPECT_TRUE(std::dynamic_pointer_cast<SAContractorsUserCenterController>(root));
        EXPECT_EQ(root->title(), localized(expected[i].title)) << "names the tab and the page";
        auto item = navigation->tabBarItem();
        EXPECT_EQ(item->title(), localized(expected[i].title));
        ASSERT_TRUE(item->image());
        ASSERT_TRUE(item->selectedImage());
        // Always-original keeps the colours of the picture. In the default mode the bar would tint
        // both images.
        EXPECT_EQ(item->image()->renderingMode(), UIImageRenderingModeAlwaysOriginal);
        EXPECT_EQ(item->selectedImage()->renderingMode(), UIImageRenderingModeAlwaysOriginal);
        EXPECT_EQ(item->image()->size(), UIImage::imageNamed(expected[i].image)->size());
        EXPECT_EQ(item->selectedImage()->size(), UIImage::imageNamed(std::string(expected[i].image) + "_select")->size());
        EXPECT_EQ(item->titlePositionAdjustment().horizontal, 0);
        EXPECT_EQ(item->titlePositionAdjustment().vertical, -2);
        const auto normal = item->titleTextAttributesForState(UIControlStateNormal);
        const auto selected = item->titleTextAttributesForState(UIControlStateSelected);
        // Ten points on a 375-point screen, scaled with the shorter side: a width of 414 gives 414
        // / 375 * 10 = 11.04. The shorter side keeps the size the same when the screen is turned.
        const CGFloat size = std::min(lvScreenWidth(), lvScreenHeight()) / 375 * 10;
        EXPECT_DOUBLE_EQ(normal.at(NSFontAttributeName).objectAs<UIFont>()->pointSize(), size);
        EXPECT_DOUBLE_EQ(selected.at(NSFontAttributeName).objectAs<UIFont>()->pointSize(), size);
        EXPECT_EQ(hex(normal.at(NSForegroundColorAttributeName).objectAs<UIColor>()), "#979797");
        EXPECT_EQ(hex(selected.at(NSForegroundColorAttributeName).objectAs<UIColor>()), "#4A4B5B");
    }
    auto tabBar = bar->tabBar();
    // The clear colour is black with no opacity, and the text form shows the colour part alone.
    EXPECT_EQ(hex(tabBar->backgroundColor()), "#000000") << "clear";
    // The float literal matters: 0.3f widened to double is not the double 0.3, and the comparison
    // is made in doubles.
    EXPECT_DOUBLE_EQ(tabBar->layer()->shadowOpacity(), 0.3f);
    // A negative height throws the shadow upwards, onto the page above the bar.
    EXPECT_EQ(tabBar->layer()->shadowOffset(), CGSizeMake(0, -1));
    ASSERT_TRUE(tabBar->standardAppearance());
    // One appearance object for both states, so the bar looks the same whether or not content is
    // scrolled beneath it.
    EXPECT_EQ(tabBar->standardAppearance(), tabBar->scrollEdgeAppearance());
    EXPECT_EQ(hex(tabBar->standardAppearance()->backgroundColor()), "#FFFFFF");
    EXPECT_EQ(hex(UITabBar::appearance()->unselectedItemTintColor()), "#979797");
    auto image = SAContractorsBabBarController::createImageWithColor(UIColor::whiteColor());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(1, 1));
    EXPECT_TRUE(bar->shouldSelectViewController(*bar, tab(1)));
    EXPECT_EQ(bar->delegate().lock().get(), static_cast<UITabBarControllerDelegate*>(bar.get()));
}

TEST_F(ContractorBarTest, AClassNotThereLeavesItsTabOut) {
    // A reference to the class table that every bar reads, so the change below reaches beyond this
    // test until it is undone.
    auto& classes = SAContractorsBabBarController::pageClasses();
    // A copy, not a second reference; otherwise the erase would empty the saved table too.
    const auto saved = classes;
    classes.erase("SAContractorsUserCenterController");
    makeRoot();
    // Put back as soon as the tabs are built and before any assertion, since a failed ASSERT would
    // leave the test with the table still short.
    classes = saved;
    finish();
    ASSERT_EQ(bar->viewControllers().size(), 1u);
    // The service tab keeps its place at index 0, and the missing one leaves no gap.
    EXPECT_EQ(tab(0)->tabBarItem()->title(), localized("sever"));
}

// Each answer of the check at load: only a frozen record brings the alert; no HUD either way.
TEST_F(ContractorBarTest, OnlyAFrozenRecordAtLoadBringsTheAlert) {
    struct Case {
        const char* what;
        std::string body;  // empty: a dropped connection
        bool alert;
    };
    // Status 3 counts as a number and as the text "3", but it must be in a record: the same status
    // inside a list is ignored. Refused, unreadable and dropped answers are treated like an
    // account that is not frozen.
    const std::vector<Case> cases = {
        {"certified", record(1), false},
        {"under review", record(2), false},
        {"failed", record(4), false},
        {"frozen", record(3), true},
        {"frozen as text", ok({{"status", "3"}}), true},
        {"no record", ok(nullptr), false},
        {"an empty record", ok(json::object()), false},
        {"a list for data", ok(json::array({{{"status", 3}}})), false},
        {"refused", codeReply(1001), false},
        {"not JSON", "<html>oops</html>", false},
        {"dropped", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.body.empty()) cloud().force(dropped(kStatePath));
        else answer(kStatePath, c.body);
        makeRoot();
        // True before any reply is handled, which shows that the bar started the check by itself
        // on loading.
        EXPECT_TRUE(bar->isLoading());
        finish();
        EXPECT_FALSE(bar->isLoading());
        const auto bodies = sent(kStatePath);
        ASSERT_EQ(bodies.size(), 1u);
        // Compares the whole body, so an extra key would fail as well.
        EXPECT_EQ(bodies[0], PlistValue::dictionary({{"phone", account}}));
        EXPECT_EQ(frozenAlertShows(), c.alert);
        if (c.alert) EXPECT_EQ(alertTexts(), (std::vector<std::string>{localized("mine_companyCer_freDes2"), localized("sure")}));
        EXPECT_EQ(sentCount(kSwitchPath), 0u) << "nothing switches before the button";
        // Removed by hand, or the next case's shownAlert() would find this one.
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        // Both the window and the fixture let the bar go before the service is reset, so the next
        // case has a single bar and a request count from zero.
        window->setRootViewController(nullptr);
        bar.reset();
        clearHud();
        cloud().reset();
    }
}

// The alert's button asks for user mode; 1000 makes a new user tab bar the root and lets the bar go.
TEST_F(ContractorBarTest, TheFrozenAlertSwitchesBackToUserMode) {
    answer(kStatePath, record(3));
    makeRoot();
    finish();
    ASSERT_TRUE(frozenAlertShows());
    auto alert = shownAlert();
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{localized("mine_companyCer_freDes2"), localized("sure")}))
        << "no title, the text, one button";
    // Buttons carry tags counted up from firstButtonTag, so a missing view at the next tag means
    // that there is no second button.
    ASSERT_TRUE(alert->viewWithTag(SAAlertView::firstButtonTag));
    EXPECT_FALSE(alert->viewWithTag(SAAlertView::firstButtonTag + 1)) << "one button";
    EXPECT_EQ(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag))
                  ->titleForState(UIControlStateNormal),
              localized("sure"));
    picture("contractor_frozen_alert.png");
    // Weak references, so that the test does not itself keep alive what it expects to be released.
    std::weak_ptr<SAContractorsBabBarController> gone = bar;
    std::weak_ptr<UIViewController> servicePage = tab(0)->viewControllers()[0];
    pressAlert(0);
    // The window alone holds the bar from here until the new root replaces it. With the fixture's
    // reference kept, `gone` could not expire.
    bar.reset();
    finish();
    const auto bodies = sent(kSwitchPath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], PlistValue::dictionary({{"switchType", "USER"}}));
    auto user = std::dynamic_pointer_cast<SATabBarController>(window->rootViewController());
    ASSERT_TRUE(user) << "the user tab bar";
    EXPECT_EQ(user->viewControllers().size(), 3u) << "home, service, mine";
    EXPECT_TRUE(gone.expired()) << "released with the old root";
    EXPECT_TRUE(servicePage.expired()) << "its tabs too";
    EXPECT_FALSE(spinnerShows());
}

TEST_F(ContractorBarTest, ARefusedSwitchShowsItsMessageAndTheBarStays) {
    answer(kStatePath, record(3));
    makeRoot();
    finish();
    ASSERT_TRUE(frozenAlertShows());
    // A reply that arrived but refuses, with a code other than 1000. Its own message is what the
    // user must see; compare the dropped connection in the next test.
    answer(kSwitchPath, json{{"code", 4321}, {"msg", "Switching is closed"}, {"data", nullptr}}.dump());
    pressAlert(0);
    finish();
    EXPECT_EQ(hudText(), "Switching is closed");
    // The refusal leaves the contractor bar in charge: same object, not a new bar.
    EXPECT_EQ(window->rootViewController(), bar);
    EXPECT_FALSE(shownAlert()) << "not shown again until the next check";
    EXPECT_EQ(sentCount(kSwitchPath), 1u);
    // The next return to the foreground checks again and tells again.
    clearHud();
    // Frozen again for the second check, which shows that the earlier refusal has not switched the
    // alert off for good.
    answer(kStatePath, record(3));
    foreground();
    finish();
    EXPECT_TRUE(frozenAlertShows());
}

TEST_F(ContractorBarTest, AFailedSwitchShowsTheAlertAgain) {
    answer(kStatePath, record(3));
    makeRoot();
    finish();
    ASSERT_TRUE(frozenAlertShows());
    auto first = shownAlert();
    ForcedReply drop = dropped(kSwitchPath);
    // Just the first switch request is lost. The second press, further down, gets through to the
    // service.
    drop.times = 1;
    cloud().force(drop);
    pressAlert(0);
    finish();
    EXPECT_EQ(window->rootViewController(), bar);
    ASSERT_TRUE(frozenAlertShows()) << "the alert again";
    // A new alert object: the first was used up by the press, so it does not simply stay on the
    // screen.
    EXPECT_NE(shownAlert(), first);
    // Now the service takes it.
    pressAlert(0);
    // The fixture lets go before the accepted switch, as the window is about to take a new root.
    bar.reset();
    finish();
    EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()));
    // The dropped request and the accepted one; showing the alert again sends nothing by itself.
    EXPECT_EQ(sentCount(kSwitchPath), 2u);
}

TEST_F(ContractorBarTest, EveryForegroundChecksAgainOneAtATime) {
    answer(kStatePath, record(1));
    makeRoot();
    // Two returns while the load's check is on its way: dropped.
    foreground();
    foreground();
    finish();
    // The load's check alone. The two returns were dropped, not queued, or further requests would
    // have followed the first reply.
    EXPECT_EQ(sentCount(kStatePath), 1u);
    EXPECT_FALSE(shownAlert());
    // Frozen since: the next return tells it.
    answer(kStatePath, record(3));
    foreground();
    EXPECT_TRUE(bar->isLoading());
    foreground();
    finish();
    // The load's check and the first of these two returns; the second came while that one was
    // running.
    EXPECT_EQ(sentCount(kStatePath), 2u);
    EXPECT_TRUE(frozenAlertShows());
    // A failed check only frees the next one; no HUD of its own either way.
    shownAlert()->removeFromSuperview();
    // The alert and any message are cleared so that what shows after the next check can come from
    // that check alone.
    clearHud();
    ForcedReply drop = dropped(kStatePath);
    drop.times = 1;
    cloud().force(drop);
    foreground();
    EXPECT_TRUE(bar->isLoading());
    EXPECT_FALSE(spinnerShows()) << "no HUD for the check";
    finish();
    // The loading mark has to fall after a failure too. If it stayed set, every later return would
    // be dropped as a second check.
    EXPECT_FALSE(bar->isLoading());
    EXPECT_FALSE(shownAlert());
    clearHud();
    foreground();
    EXPECT_FALSE(spinnerShows());
    finish();
    // One at load, one that found the frozen record, the dropped one and the last: four sent, with
    // three returns swallowed along the way.
    EXPECT_EQ(sentCount(kStatePath), 4u);
    // A released bar observes nothing.
    window->setRootViewController(nullptr);
    bar.reset();
    // Resets the count as well, so the zero below speaks of the time after the release.
    cloud().reset();
    foreground();
    finish();
    EXPECT_EQ(sentCount(kStatePath), 0u);
}

TEST_F(ContractorBarTest, NoAccountNoRequest) {
    // Two ways to have no account: the key absent and the key holding an empty text. The fixture
    // has already saved an account, so each case has to overwrite or remove it.
    for (const PlistValue& stored : {PlistValue(), PlistValue("")}) {
        SCOPED_TRACE(stored.description());
        if (stored.isString()) NSUserDefaults::standardUserDefaults()->setObject(stored, "usrId");
        else NSUserDefaults::standardUserDefaults()->removeObjectForKey("usrId");
        makeRoot();
        // Read straight after loading, without waiting. In the other tests the mark is already set
        // at this point, so false means that no check was begun.
        EXPECT_FALSE(bar->isLoading());
        foreground();
        EXPECT_FALSE(bar->isLoading());
        finish();
        EXPECT_EQ(sentCount(kStatePath), 0u);
        EXPECT_FALSE(spinnerShows());
        window->setRootViewController(nullptr);
        bar.reset();
    }
}

// The user switched while a check was on its way: its frozen answer neither tells nor switches.
TEST_F(ContractorBarTest, ALateReplyForABarThatLeftTheWindowIsDropped) {
    answer(kStatePath, record(3), 2);
    makeRoot();
    // The case needs a reply still on its way. Had it been handled already, the change of root
    // below would test nothing.
    ASSERT_TRUE(bar->isLoading());
    // Changes the root directly, without the alert or a switch request. The value 1 brings the
    // user tab bar, as the check of the root below confirms.
    SASwitchAccountTypeManager::sharedInstance()->changeRootViewController(1);
    finish();
    EXPECT_EQ(sentCount(kStatePath), 1u);
    // The late answer still ends the check, although its content is ignored.
    EXPECT_FALSE(bar->isLoading());
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(sentCount(kSwitchPath), 0u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()));
    // Nor does a switch answer: the bar's alert pressed after it left keeps the root that came since.
    auto user = window->rootViewController();
    // Called directly, as no check will raise the alert for a bar outside the window. The
    // fixture's reference keeps the bar alive for it.
    bar->alert_show3();
    settle();
    pressAlert(0);
    finish();
    // The request does go out; what is dropped is its effect on the window.
    EXPECT_EQ(sentCount(kSwitchPath), 1u);
    // The very same user tab bar, not a second one built by the late answer.
    EXPECT_EQ(window->rootViewController(), user);
    EXPECT_FALSE(spinnerShows());
}

TEST_F(ContractorBarTest, ThePicturesOfTheBar) {
    makeRoot();
    finish();
    auto service = std::dynamic_pointer_cast<SAContractorsSeverController>(tab(0)->viewControllers()[0]);
    ASSERT_TRUE(service);
    // The picture waits for the tools' icons, which arrive after the list. An empty grid counts as
    // not ready, so the wait cannot end before the list is there.
    ASSERT_TRUE(waitFor([&] {
        window->layoutIfNeeded();
        for (const auto& visible : service->collectionView()->visibleCells())
            if (auto shown = std::dynamic_pointer_cast<SASeverCell>(visible); !shown || !shown->icon.lock()->image())
                return false;
        return !service->collectionView()->visibleCells().empty();
    }, 20)) << "the tools' icons";
    settle();
    picture("contractor_tab_bar.png");
    // Index 1 is the user centre. It is selected after the first picture, so each tab is shown
    // once as the selected one.
    bar->setSelectedIndex(1);
    settle();
    picture("contractor_tab_bar_centre.png");
}
