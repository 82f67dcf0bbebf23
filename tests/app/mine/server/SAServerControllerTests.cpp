// The service tab against the local service: the groups of each reply shape, the empty view and its retry,
// the grid's layout on two phone widths, the bars and the navigation delegate, the tap rules in their order
// with the reachability states, the web rule (https on the own host only), the entry cell and header, and
// pictures of the tab filled and empty.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSURL.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UdeskSDK/UdeskSDK.h"
#include "app/mine/server/ServerTestSupport.h"
#include "contractor/SAUserRemoteOperationController.h"
#include "mine/SASeverEmptyView.h"
#include "mine/SASeverModel.h"
#include "shell/SATabBarController.h"
#include "shell/SAWebViewController.h"
#include "support/Pixels.h"

using namespace ServerTest;

namespace {

// Internal linkage lets this file keep its own short name for the scaling beside the same helper
// in other test files.
CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }

using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;

}  // namespace

TEST_F(ServerPageTest, TheServiceOwnEntriesMakeTwoGroupsAndTheRequestNamesTheApp) {
    open();
    const auto bodies = sent(kListPath);
    ASSERT_EQ(bodies.size(), 1u) << "one request on load";
    // One key in the whole body: the request carries nothing besides the app type.
    EXPECT_EQ(bodies[0].count(), 1u);
    EXPECT_EQ(bodies[0]["appType"].stringValue(), "IOS");
    // The comparison covers the order of the groups and of their entries as well as the titles,
    // since both are lists.
    EXPECT_EQ(shownGroups(), (Groups{{localized("after_service"), {"Online service", "Feedback", "Remote operation"}},
                                     {localized("tools_sever"), {"Help centre"}}}));
    EXPECT_FALSE(emptyShows());
    EXPECT_FALSE(grid().backgroundView()) << "no background view with groups";
    EXPECT_EQ(hudText(), "") << "no message of its own";
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "the spinner went with the reply";

    // Every field kept as text, the icons on the service's storage.
    const auto& items = page->dataArr()[0]->serviceInfos;
    // Fatal, because the entries are indexed right after it.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->type, "1");
    EXPECT_EQ(items[0]->status, "1");
    EXPECT_EQ(items[1]->type, "2");
    EXPECT_EQ(items[2]->type, "6");
    EXPECT_EQ(page->dataArr()[1]->serviceInfos[0]->serviceType, "2");
    EXPECT_EQ(page->dataArr()[1]->serviceInfos[0]->serviceUrl, cloud().baseURL() + "/web/help");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The rest of the address is left open.
    for (const auto& item : items) EXPECT_EQ(item->photoUrl.rfind(cloud().baseURL() + "/storage/object?", 0), 0u) << item->title;
}

// Each shape of "data" and each failure: the groups it gives, or the empty view in the grid's place.
TEST_F(ServerPageTest, EachReplyShapeGivesItsGroups) {
    // A row is driven either by `data` or by `forced`, not by both. The groups alone decide what
    // else is expected, as an empty list means that the empty view must show.
    struct Case {
        const char* what;
        json data;       // the list's data (ignored when `forced` is set)
        std::string forced;  // "code", "http", "drop", "text" (a body that is no JSON), "nodata"
        Groups groups;   // empty: the empty view
    };
    const json tools = json::array({entry("3", "Guide", "1", "2", "https://x.test/a")});
    // A value of the wrong type drops just its own group, while an empty array still gives a group
    // with a title and no entries. The order is fixed, with afterServices before tools, and a
    // reply with neither key counts as having no groups. The list is not const because the
    // failures are appended below.
    std::vector<Case> cases = {
        {"tools only", {{"tools", tools}}, "", {{localized("tools_sever"), {"Guide"}}}},
        {"afterServices not an array", {{"afterServices", {{"type", "1"}}}, {"tools", tools}}, "",
         {{localized("tools_sever"), {"Guide"}}}},
        {"afterServices a text", {{"afterServices", "[]"}, {"tools", tools}}, "", {{localized("tools_sever"), {"Guide"}}}},
        {"a group without entries", {{"afterServices", json::array()}, {"tools", tools}}, "",
         {{localized("after_service"), {}}, {localized("tools_sever"), {"Guide"}}}},
        {"both keys, afterServices first", {{"tools", tools}, {"afterServices", json::array({entry("1", "Chat")})}}, "",
         {{localized("after_service"), {"Chat"}}, {localized("tools_sever"), {"Guide"}}}},
        {"neither key", {{"other", tools}}, "", {}},
        {"data an array", json::array({tools}), "", {}},
        {"data null", nullptr, "", {}},
    };
    // The failures share one expectation, no groups and so the empty view, whether the service
    // refuses, the connection drops or the body cannot be read.
    for (const auto& [what, kind] : listFailures()) cases.push_back({what, {}, kind, {}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.forced.empty()) serve(c.data);
        else cloud().force(failedListReply(c.forced));
        open();
        EXPECT_EQ(shownGroups(), c.groups);
        EXPECT_EQ(emptyShows(), c.groups.empty());
        // Three results are accepted: no message or one of two network texts. Any other text would
        // be a message of the page's own.
        EXPECT_EQ(hudText().empty() || hudText() == localized("network_error_again") ||
                      hudText() == localized("network_error"),
                  true)
            << "only the client's own transport message: " << hudText();
        // A visible HUD without text is the spinner. A HUD with text may still be up, because a
        // transport message can outlast the load.
        EXPECT_FALSE(SVProgressHUD::isVisible() && hudText().empty()) << "the spinner went";
        // The page leaves the navigation stack before the fixture lets go of its own pointer, so
        // neither holds the old page when the next case opens one.
        navigation->setViewControllers({}, false);
        page.reset();
        clearHud();
        // Forced replies and served lists live in the service and not in the page, so they need
        // their own reset or the next case would inherit them.
        cloud().reset();
        cloud().clearServiceCentre();
    }
}

TEST_F(ServerPageTest, TheEmptyViewFollowsTheDesignAndItsButtonLoadsAgain) {
    // The refusal is used up by the first request, which is why the retry further down gets the
    // service's normal entries without anything being reset.
    cloud().force(refusedUndone(kListPath, 1001));
    open();
    ASSERT_TRUE(emptyShows());
    auto empty = page->emptyView();
    window->layoutIfNeeded();
    EXPECT_EQ(empty->frame(), grid().bounds()) << "across the grid";
    // The first subview is the back-most one, so cells and headers would be drawn over the empty
    // view.
    EXPECT_EQ(grid().subviews().front(), empty) << "behind everything the grid shows";
    const CGRect bounds = empty->bounds();
    EXPECT_EQ(empty->tipLabel->text(), localized("load_fail_try_again"));
    // The label anchors the view, with the picture placed above it and the button below. In a grid
    // 500 points high, at one point per unit, the label runs from 210 to 230, the picture from 82
    // to 202 and the button from 270 to 314.
    EXPECT_EQ(empty->tipLabel->frame(), CGRectMake(0, bounds.size.height / 2 - 40, bounds.size.width, 20));
    EXPECT_DOUBLE_EQ(empty->tipLabel->font()->pointSize(), 14);
    EXPECT_EQ(hex(empty->tipLabel->textColor()), "#333333");
    EXPECT_EQ(empty->tipLabel->textAlignment(), NSTextAlignmentCenter);
    EXPECT_TRUE(empty->imageView->image()) << "sever_empty";
    EXPECT_EQ(empty->imageView->frame(), CGRectMake((bounds.size.width - A(216)) / 2,
                                                    empty->tipLabel->frame().origin.y - 8 - A(120), A(216), A(120)));
    const auto& button = empty->retryButton;
    EXPECT_EQ(button->titleForState(UIControlStateNormal), localized("load_fail"));
    EXPECT_EQ(button->frame(), CGRectMake((bounds.size.width - A(160)) / 2, CGRectGetMaxY(empty->tipLabel->frame()) + A(40),
                                          A(160), 44));
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), 22);
    EXPECT_TRUE(button->clipsToBounds());
    // The font follows the shorter side of the screen, so turning the phone does not change it: 16
    // points at a width of 375, about 17.7 at 414.
    EXPECT_DOUBLE_EQ(button->titleLabel()->font()->pointSize(), std::min(lvScreenWidth(), lvScreenHeight()) / 375 * 16);
    auto gradient = button->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(gradient);
    // A button stretches its background image to its bounds, so the gradient need not have the
    // button's height of 44.
    EXPECT_EQ(gradient->size(), CGSizeMake(A(160), 22));
    picture("service_tab_empty.png");

    // The retry asks again; the reply's groups replace the empty view.
    EXPECT_EQ(sentCount(kListPath), 1u);
    // The tap goes through the button itself, so it proves the way from the touch to a second
    // request. The load made by open() is the first, which is why the wait is for a count of 2.
    input->tap(button);
    ASSERT_TRUE(waitFor([&] { return page->loadCount() >= 2; }, 20));
    settle();
    EXPECT_EQ(sentCount(kListPath), 2u);
    EXPECT_FALSE(emptyShows());
    EXPECT_FALSE(grid().backgroundView());
    EXPECT_EQ(shownGroups().size(), 2u);
    EXPECT_FALSE(empty->superview()) << "taken out of the grid";

    // A later failure empties the list again as a whole.
    cloud().force(dropped(kListPath));
    // The handler is called directly because the empty view is out of the grid by now and its
    // button cannot be tapped. The page still keeps the view, ready to be shown again.
    page->emptyView()->handler()();
    ASSERT_TRUE(waitFor([&] { return page->loadCount() >= 3; }, 20));
    settle();
    // The groups of the successful load do not outlive the failure; old entries are not left
    // standing behind the empty view.
    EXPECT_TRUE(page->dataArr().empty());
    EXPECT_TRUE(emptyShows());
}

TEST_F(ServerPageTest, TheHeaderAndTheBarsFollowTheDesign) {
    open();
    const CGRect bounds = page->view()->bounds();
    EXPECT_EQ(page->backgroundImageView()->frame(), CGRectMake(0, 0, bounds.size.width, A(320)));
    EXPECT_TRUE(page->backgroundImageView()->image()) << "sever_bg";
    auto title = page->titleLabel();
    EXPECT_EQ(title->text(), localized("sever"));
    EXPECT_EQ(hex(title->textColor()), "#FFFFFF");
    // The same rule as for the retry button's font, starting from 23 points at a shorter side of
    // 375.
    EXPECT_DOUBLE_EQ(title->font()->pointSize(), std::min(lvScreenWidth(), lvScreenHeight()) / 375 * 23);
    EXPECT_DOUBLE_EQ(title->font()->weight(), UIFontWeightMedium);
    EXPECT_DOUBLE_EQ(title->frame().origin.x, 20);
    EXPECT_DOUBLE_EQ(title->frame().origin.y, lvStatusBarHeight() + 20);
    // The grid starts 72 units below the status bar and reaches the bottom of the page, so its
    // height is what those two leave over.
    EXPECT_EQ(grid().frame(), CGRectMake(0, lvStatusBarHeight() + A(72), bounds.size.width,
                                         bounds.size.height - lvStatusBarHeight() - A(72)));
    EXPECT_EQ(hex(grid().backgroundColor()), "#FFFFFF");
    EXPECT_DOUBLE_EQ(grid().layer()->cornerRadius(), 16);
    EXPECT_TRUE(grid().clipsToBounds());

    // The bar hidden on the tab, shown for a page pushed over it, the delegate back when the tab returns.
    EXPECT_EQ(page->preferredStatusBarStyle(), UIStatusBarStyleLightContent);
    ASSERT_TRUE(page->serviceChatManager());
    // The chat manager is given the tab's navigation controller and its light status bar style
    // when the page loads, before any chat has been opened.
    EXPECT_EQ(page->serviceChatManager()->currentBarStyle(), UIStatusBarStyleLightContent);
    EXPECT_EQ(page->navController(), navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The delegate is held weakly, hence the lock. The page is cast to the delegate's type because
    // a class with several bases can have a different address for each of them.
    EXPECT_EQ(navigation->delegate().lock().get(), static_cast<UINavigationControllerDelegate*>(page.get()));
    navigation->pushViewController(NSNew<UIViewController>(), false);
    // The bar and the delegate change as the pages appear and disappear, so the loop has to run
    // before they are read, even for a push without animation.
    settle();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // An empty weak pointer means that no delegate is set, so the page on top is not steered by
    // the tab beneath it.
    EXPECT_FALSE(navigation->delegate().lock()) << "let go while another page shows";
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(navigation->delegate().lock().get(), static_cast<UINavigationControllerDelegate*>(page.get()));
    // The next page pushed finds the tab as the delegate again, which hides the bar on the way back.
    navigation->pushViewController(NSNew<UIViewController>(), false);
    settle();
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

TEST_F(ServerPageTest, TheTabBarMakesTheTabByName) {
    auto bar = NSNew<SATabBarController>();
    // Views load on first access. Without this call the list of controllers below would still be
    // empty.
    bar->view();  // its tabs are made when its view loads
    bool found = false;
    for (const auto& child : bar->viewControllers()) {
        auto stack = std::dynamic_pointer_cast<UINavigationController>(child);
        // Children that are no navigation stack, or have another page on top, belong to other tabs
        // and are passed over.
        if (!stack || !std::dynamic_pointer_cast<SAServerController>(stack->topViewController())) continue;
        found = true;
        EXPECT_EQ(stack->tabBarItem()->title(), localized("sever"));
    }
    // The title check sits inside the loop, so without this flag a bar lacking the tab would pass
    // unnoticed.
    EXPECT_TRUE(found) << "the \"sever\" tab";
}

// Runs the grid test once per screen size. The size belongs to the main screen, which the whole
// process shares.
class ServerGridTest : public ServerPageTest, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        // Set before the base fixture starts, so that whatever it builds already measures the new
        // screen.
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        ServerPageTest::SetUp();
    }
    void TearDown() override {
        ServerPageTest::TearDown();
        // Put back after the base has finished, so its clean-up still sees the size it began with
        // and later tests get 375 by 667 again.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

// Four to a row, no gaps; a header per group and a footer gap after it.
TEST_P(ServerGridTest, FourItemsToARow) {
    // Six entries fill one row of four and start a second. The further group under "tools"
    // supplies the header that is checked at the end.
    json items = json::array();
    for (int i = 0; i < 6; ++i) items.push_back(entry("1", "Entry " + std::to_string(i)));
    serve({{"afterServices", items}, {"tools", json::array({entry("2", "Tool")})}});
    open();
    const CGFloat width = GetParam().width;
    // The width less 8 is shared by four and rounded down: 367 / 4 = 91.75 gives 91, and 406 / 4 =
    // 101.5 gives 101. Rounding down keeps four items within the row, 364 of 375 points, while a
    // fifth would need 455.
    const CGFloat side = std::floor((width - 8) / 4);
    EXPECT_DOUBLE_EQ(SAServerController::itemWidth(), side);
    if (width == 375) EXPECT_DOUBLE_EQ(side, 91) << "91 by 89 on a 375-point screen";
    if (width == 414) EXPECT_DOUBLE_EQ(side, 101);
    auto layout = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(grid().collectionViewLayout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->itemSize(), CGSizeMake(side, side - 2));
    EXPECT_DOUBLE_EQ(layout->minimumLineSpacing(), 0);
    // These are minimums. The flow layout spreads the points left over in a full row between its
    // items, so neighbours need not touch.
    EXPECT_DOUBLE_EQ(layout->minimumInteritemSpacing(), 0);
    EXPECT_EQ(layout->headerReferenceSize(), CGSizeMake(width, A(66)));
    EXPECT_EQ(layout->footerReferenceSize(), CGSizeMake(width, A(36)));

    // The first row holds four items side by side, the fifth starts the next row.
    std::vector<CGRect> frames;
    for (NSInteger item = 0; item < 6; ++item) {
        auto attributes = grid().layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0));
        ASSERT_TRUE(attributes);
        frames.push_back(attributes->frame());
        EXPECT_EQ(attributes->frame().size, CGSizeMake(side, side - 2));
    }
    for (int i = 1; i < 4; ++i) EXPECT_DOUBLE_EQ(frames[size_t(i)].origin.y, frames[0].origin.y);
    // A row is as high as an item, two points less than its width: with a side of 91 the second
    // row starts 89 points below the first.
    EXPECT_DOUBLE_EQ(frames[4].origin.y, frames[0].origin.y + side - 2);
    EXPECT_DOUBLE_EQ(frames[4].origin.x, frames[0].origin.x);
    EXPECT_DOUBLE_EQ(frames[0].origin.y, A(66)) << "under the header";
    auto footer = grid().layoutAttributesForSupplementaryElementOfKind(UICollectionElementKindSectionFooter,
                                                                       NSIndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(footer);
    EXPECT_DOUBLE_EQ(footer->frame().size.height, A(36));
    // The footer uses the header's class with an empty title, so the gap after a group is a view
    // of its own and not spacing in the layout.
    auto footerView = std::dynamic_pointer_cast<SASeverHeaderView>(
        grid().supplementaryViewForElementKind(UICollectionElementKindSectionFooter, NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(footerView);
    EXPECT_EQ(footerView->titleLabel->text(), "");
    // The header's title: 16 pt medium, "#333333", 20 pt in, 20 pt high, centred.
    auto header = std::dynamic_pointer_cast<SASeverHeaderView>(
        grid().supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 1)));
    ASSERT_TRUE(header);
    // The title's frame is read next, so the header's own layout must have run.
    header->layoutIfNeeded();
    EXPECT_EQ(header->titleLabel->text(), localized("tools_sever"));
    EXPECT_DOUBLE_EQ(header->titleLabel->font()->pointSize(), 16);
    EXPECT_DOUBLE_EQ(header->titleLabel->font()->weight(), UIFontWeightMedium);
    EXPECT_EQ(hex(header->titleLabel->textColor()), "#333333");
    EXPECT_DOUBLE_EQ(header->titleLabel->frame().origin.x, 20);
    EXPECT_DOUBLE_EQ(header->titleLabel->frame().size.height, 20);
    EXPECT_DOUBLE_EQ(header->titleLabel->frame().origin.y, (header->bounds().size.height - 20) / 2);
}

INSTANTIATE_TEST_SUITE_P(PhoneWidths, ServerGridTest, testing::Values(CGSizeMake(375, 667), CGSizeMake(414, 896)),
                         [](const testing::TestParamInfo<CGSize>& info) {
                             // A test's name may hold letters and digits but no decimal point, so
                             // the width is cut to a whole number first: W375 and W414.
                             return "W" + std::to_string(int(info.param.width));
                         });

// What each entry does when tapped, with the network reachable (2), unknown (-1) and not reachable (0).
TEST_F(ServerPageTest, EachTapRowInItsOrder) {
    const std::string own = cloud().baseURL() + "/web/help";
    // Drops the five letters of "https" and puts "http" in front, so host, port and path stay the
    // same and the scheme alone decides the row.
    const std::string plain = "http" + own.substr(5);
    // NotOpen and Nothing both leave the tab on top. They differ in the message: NotOpen tells the
    // user that the function is not open, Nothing stays silent.
    enum class Outcome { Web, Chat, Feedback, Remote, NotOpen, Nothing };
    struct Row {
        const char* what;
        json item;
        Outcome outcome;
    };
    // The rows fix the order of the rules. The status comes first: the entry switched off has a
    // good address and still gets the message. Then serviceType "2" means a web page whatever the
    // type, so type "1" with it does not open the chat. An address that is refused ends there,
    // without falling back to the type.
    const std::vector<Row> rows = {
        {"a web entry on the own host", entry("3", "Web", "1", "2", own), Outcome::Web},
        {"a web entry of type 1 opens the page, not the chat", entry("1", "Web1", "1", "2", own), Outcome::Web},
        {"a web entry over plain http", entry("3", "Plain", "1", "2", plain), Outcome::Nothing},
        {"a web entry on a foreign host", entry("3", "Foreign", "1", "2", "https://example.com/help"), Outcome::Nothing},
        {"a web entry without an address", entry("3", "NoUrl", "1", "2"), Outcome::Nothing},
        {"a web entry of another scheme", entry("3", "Ftp", "1", "2", "ftp://127.0.0.1/x"), Outcome::Nothing},
        {"a web entry switched off", entry("3", "Off", "0", "2", own), Outcome::NotOpen},
        {"a web entry without status", entry("3", "NoStatus", "", "2", own), Outcome::NotOpen},
        {"the chat", entry("1", "Chat"), Outcome::Chat},
        {"the feedback form", entry("2", "Feedback"), Outcome::Feedback},
        {"remote operation", entry("6", "Remote"), Outcome::Remote},
        {"remote operation with its numbers as numbers", {{"type", 6}, {"title", "Num"}, {"status", 1}, {"serviceType", 1}},
         Outcome::Remote},
        {"a kind this page does not know", entry("5", "Other"), Outcome::NotOpen},
        {"an entry without type", entry("", "NoType"), Outcome::NotOpen},
        {"the chat switched off", entry("1", "ChatOff", "0"), Outcome::NotOpen},
    };
    // The rows go into one group in table order, so a row's index is also its item's index in
    // section 0.
    json items = json::array();
    for (const auto& row : rows) items.push_back(row.item);
    serve({{"tools", items}});
    open();
    ASSERT_EQ(grid().numberOfItemsInSection(0), NSInteger(rows.size()));
    // Unknown (-1) is treated like reachable, so a tap made before the first network report still
    // works. Not reachable (0) comes before every other rule.
    for (const NSInteger reachability : {2, -1, 0}) {
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(std::string(rows[i].what) + ", reachability " + std::to_string(reachability));
            SARequestManager::sharedManager()->setStatus(reachability);
            // A collection view has cells just for what is on screen, so a row further down must
            // be scrolled in before it can be tapped.
            grid().scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(NSInteger(i), 0), 0, false);
            tapCell(0, NSInteger(i));
            settle(1);
            const auto top = navigation->topViewController();
            // Without a network the row's own outcome does not count: nothing is pushed, and the
            // message is the network one, not the one for a closed function.
            const Outcome outcome = reachability == 0 ? Outcome::NotOpen : rows[i].outcome;
            const std::string expectedHud = reachability == 0 ? localized("network_error_again")
                                            : outcome == Outcome::NotOpen ? localized("tvm_function_no_open")
                                                                          : std::string();
            // The chat shows its own spinner and the remote page's own list request its client's messages.
            if (outcome != Outcome::Chat && outcome != Outcome::Remote) EXPECT_EQ(hudText(), expectedHud);
            switch (outcome) {
                case Outcome::Web: {
                    auto web = std::dynamic_pointer_cast<SAWebViewController>(top);
                    ASSERT_TRUE(web);
                    EXPECT_EQ(web->URLString(), own);
                    // The page itself comes from the service's web host.
                    ASSERT_TRUE(waitFor([&] { return web->wkWebView()->URL() && !web->wkWebView()->isLoading(); }, 20));
                    // The wait above asks for an address as well as for an ended load, because a
                    // web view that has not begun is not loading either.
                    EXPECT_EQ(web->wkWebView()->URL()->path(), "/web/help");
                    break;
                }
                case Outcome::Chat:
                    EXPECT_TRUE(std::dynamic_pointer_cast<SAServiceChatPage>(top)) << "the chat SDK's page";
                    // Besides the page being on top, the manager itself must know that its chat is
                    // showing.
                    EXPECT_TRUE(page->serviceChatManager()->isServiceChatPage());
                    break;
                case Outcome::Feedback:
                    ASSERT_TRUE(top);
                    // Compared by class name, as the page is opened through the table of names and
                    // this file does not include its header.
                    EXPECT_EQ(top->className(), "SAFeedbackViewC");
                    break;
                case Outcome::Remote:
                    EXPECT_TRUE(std::dynamic_pointer_cast<SAUserRemoteOperationController>(top));
                    break;
                case Outcome::NotOpen:
                case Outcome::Nothing:
                    EXPECT_EQ(top, page) << "nothing pushed";
                    break;
            }
            // Back to the tab after each row, so the next tap starts from the same stack and a
            // page left open cannot pass for its result.
            navigation->popToRootViewControllerAnimated(false);
            settle(1);
            clearHud();
            // Done after every row, so that a time-out still pending from a chat cannot go off
            // during a later one.
            loop->advance(11);  // the chat manager's time-out
        }
    }
}

// A class missing from the by-name table pushes nothing and says nothing.
TEST_F(ServerPageTest, AFeedbackClassNotThereOpensNothing) {
    serve({{"afterServices", json::array({entry("2", "Feedback")})}});
    open();
    // A reference to the table the page itself looks in, so erasing here changes what the tap
    // finds. The line below takes a full copy to restore from.
    auto& classes = SAServerController::pageClasses();
    const auto saved = classes;
    classes.erase("SAFeedbackViewC");
    tapCell(0, 0);
    // Restored straight after the tap and before the checks, so a fatal check added below could
    // not leave the table short for other tests.
    classes = saved;
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(hudText(), "");
}

TEST_F(ServerPageTest, TheCellShowsItsEntryAndHandsItOnWhenTapped) {
    // Called first just for its return value, the addresses of the stored icons; the entries under
    // test are served a few lines down.
    const PlistValue icons = serve({});
    const std::string iconUrl = icons["chat"].stringValue();
    ASSERT_FALSE(iconUrl.empty());
    serve({{"afterServices", json::array({entry("9", "Odd", "1", "1", {}, iconUrl), entry("9", "Bare")})}});
    open();
    auto first = cell(0, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel.lock()->text(), "Odd");
    EXPECT_EQ(first->accessibilityIdentifier(), "serviceItemOdd");
    // The picture is loaded after the cell is filled, so the title is there at once while the icon
    // has to be waited for.
    ASSERT_TRUE(waitFor([&] { return first->icon.lock()->image() != nullptr; }, 20)) << "the icon from the storage";
    EXPECT_EQ(first->icon.lock()->image()->size(), CGSizeMake(96, 96));
    auto second = cell(0, 1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->icon.lock()->image()) << "no placeholder for an entry without an icon";

    // The tap block gets the cell's own entry; no block, no reaction.
    SASeverModel_item::Ptr tapped;
    // Replaces the cell's block, so this tap is recorded here and does not reach the page's own
    // rules.
    first->setClicked([&](const SASeverModel_item::Ptr& model) { tapped = model; });
    input->tap(first);
    EXPECT_EQ(tapped, first->model());
    first->setClicked(nullptr);
    // Calls the handler directly: an empty block must be tested for before it is called.
    first->tapped();
    auto loose = NSNew<SASeverCell>();
    // A cell without a model shows an empty title, and the tap below has neither a model nor a
    // block to work with.
    loose->setModel(nullptr);
    EXPECT_EQ(loose->titleLabel.lock()->text(), "");
    loose->tapped();
}

TEST_F(ServerPageTest, TheModelsReadNumbersAsTextAndGroupsInOneStep) {
    // The first group mixes numbers and texts on purpose: type 6 and status 1 must arrive as "6"
    // and "1", like values sent as text. The second has a text where its entries should be.
    const PlistValue groups = plist(json::array(
        {{{"modeName", "Tools"}, {"mode", "TOOLS"},
          {"serviceInfos", json::array({{{"type", 6}, {"title", "Remote"}, {"status", 1}, {"serviceType", "2"},
                                         {"serviceUrl", "https://a.test"}, {"photoUrl", "https://a.test/i.png"}}})}},
         {{"modeName", "Broken"}, {"serviceInfos", "none"}}}));
    // One call maps both levels, the groups and the entries inside them.
    const auto models = mj_objectArrayWithKeyValuesArray<SASeverModel>(groups);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0]->modeName, "Tools");
    EXPECT_EQ(models[0]->mode, "TOOLS");
    ASSERT_EQ(models[0]->serviceInfos.size(), 1u);
    const auto& item = models[0]->serviceInfos[0];
    EXPECT_EQ(item->type, "6");
    EXPECT_EQ(item->status, "1");
    EXPECT_EQ(item->serviceType, "2");
    EXPECT_EQ(item->serviceUrl, "https://a.test");
    EXPECT_EQ(item->photoUrl, "https://a.test/i.png");
    // The group itself survives and is merely empty, so one bad field does not cost the rest of
    // the list.
    EXPECT_TRUE(models[1]->serviceInfos.empty());
    struct Number {
        const char* text;
        long long value;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // "1.5" gives 1. Text without a number gives 0, the same as "0", so the two cannot be told
    // apart. A value too large is capped at 1,000,000,000,000.
    for (const auto& [text, value] : std::vector<Number>{{"2", 2}, {" 6", 6}, {"0", 0}, {"", 0}, {"x", 0}, {"-1", -1},
                                                         {"1.5", 1}, {"99999999999999999999999", 1'000'000'000'000LL}})
        EXPECT_EQ(SASeverModel_item::integerOf(text), value) << text;
}

// The service's own entries with their icons, and the empty view.
TEST_F(ServerPageTest, PicturesOfTheTab) {
    open();
    // Repeated until every visible cell has its icon, or the picture could be taken half loaded. A
    // grid without cells counts as not ready, because the loop alone would accept it.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& visible : grid().visibleCells())
            if (auto shown = std::dynamic_pointer_cast<SASeverCell>(visible); !shown || !shown->icon.lock()->image())
                return false;
        return !grid().visibleCells().empty();
    }, 20)) << "every icon";
    settle();
    picture("service_tab_filled.png");
}

// The installer's list is a list of groups that maps in one step; a test's data stands for one type only.
TEST_F(ServerPageTest, TheInstallerListIsGroupsAndTestDataKeepsToItsType) {
    // Served for the phone's own type, and empty, so the two replies below are easy to tell apart:
    // the installer's must still be full.
    serve({{"tools", json::array()}});
    // Sent straight to the service without opening the page, as this test is about the reply and
    // the mapping.
    const PlistValue reply = post(kListPath, PlistValue::dictionary({{"appType", "IOS_ENGINEER"}}));
    ASSERT_EQ(reply["code"].longLongValue(), 1000);
    // The installer's reply has its groups in one list under "engineers", so the mapping takes it
    // whole. The phone's own type has separate keys for its two groups.
    const auto groups = mj_objectArrayWithKeyValuesArray<SASeverModel>(reply["data"]["engineers"]);
    ASSERT_EQ(groups.size(), 2u);
    for (const auto& group : groups) {
        EXPECT_FALSE(group->modeName.empty());
        EXPECT_FALSE(group->mode.empty());
        // Needed for the loop below as well, which would check nothing in a group without entries.
        EXPECT_FALSE(group->serviceInfos.empty());
        for (const auto& item : group->serviceInfos) {
            EXPECT_FALSE(item->type.empty());
            EXPECT_EQ(item->status, "1");
            EXPECT_EQ(item->photoUrl.rfind(cloud().baseURL() + "/storage/object?", 0), 0u);
        }
    }
    // The same path with the other app type: the type in the body alone decides which list comes
    // back.
    const PlistValue own = post(kListPath, PlistValue::dictionary({{"appType", "IOS"}}));
    EXPECT_EQ(own["data"]["tools"].count(), 0u) << "the test's data for the phone's own type";
}
