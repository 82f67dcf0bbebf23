// The contractor service page against the local service: the installer's groups as the service names them,
// the reply shapes that end in the empty view, the list emptied on every reply and failure, each tap row in
// its order with the reachability states, the LAN start page reaching the contractor search, the bars, and a
// picture of the tab.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UdeskSDK/UdeskSDK.h"
#include "adddevice/SALanAddDeviceBeginController.h"
#include "adddevice/SALanSearchController.h"
#include "app/mine/server/ServerTestSupport.h"
#include "contractor/SAContractorsLanSearchController.h"
#include "contractor/SAContractorsRemoteOperationController.h"
#include "contractor/SAContractorsSeverController.h"
#include "contractor/SAServerCheckWifiVC.h"
#include "shell/SAWebViewController.h"

using namespace ServerTest;

namespace {

using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The app type these tests expect in the list request. The fixture also hands it to its base
// class, so one constant serves both sides.
constexpr const char* kEngineer = "IOS_ENGINEER";

// Builds one element of the "engineers" array. The items come in as plain json rather than a list,
// so a test can pass a malformed value such as the text "none" and see what the page makes of it.
json group(const std::string& name, const json& items, const std::string& mode = "TOOLS") {
    return {{"modeName", name}, {"mode", mode}, {"serviceInfos", items}};
}

// Fixture for the contractor page. The page, its grid and the helpers that open it, settle it and
// read it back are inherited; this class adds a retry and a tap that first brings its cell into
// view.
class ContractorServicePageTest : public ServiceGridPageTest<SAContractorsSeverController> {
protected:
    ContractorServicePageTest() : ServiceGridPageTest(kEngineer) {}
    // Asks again through the empty view's retry and waits for the outcome.
    void retry() {
        // Read before the handler runs. Taken afterwards, a load that finished at once would
        // already be counted and the wait below would run into its limit.
        const uint64_t before = page->loadCount();
        page->emptyView()->handler()();
        // ASSERT_TRUE leaves a function with a plain return, so this helper has to stay void. On a
        // time-out settle() is skipped and the failure is recorded.
        ASSERT_TRUE(waitFor([&] { return page->loadCount() > before; }, 20));
        settle();
    }
    // Hides the base class's tapCell and ends in it. A collection view has cells just for the
    // items in view, so a row far down the long table of the tap test must be scrolled to, without
    // animation, before it can be tapped.
    void tapCell(NSInteger section, NSInteger item) {
        grid().scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(item, section), 0, false);
        ServiceGridPageTest::tapCell(section, item);
    }
};

}  // namespace

TEST_F(ContractorServicePageTest, TheServiceOwnInstallerGroupsShowWithTheirNames) {
    open();
    const auto bodies = sent(kListPath);
    // Must hold before bodies[0] is read below.
    ASSERT_EQ(bodies.size(), 1u) << "one request on load";
    // One key in the whole body: nothing but the app type is sent.
    EXPECT_EQ(bodies[0].count(), 1u);
    EXPECT_EQ(bodies[0]["appType"].stringValue(), kEngineer);
    EXPECT_EQ(shownGroups(), (Groups{{"Installer tools", {"Wi-Fi check", "LAN search", "Remote operation"}},
                                     {"Service", {"Online service", "Installer guide"}}}));
    EXPECT_FALSE(grid().backgroundView()) << "no background view with groups";
    EXPECT_EQ(hudText(), "");
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "the spinner went with the reply";
    // Stops the test here if a group is missing, since the next lines index into the list.
    ASSERT_EQ(page->dataArr().size(), 2u);
    EXPECT_EQ(page->dataArr()[0]->mode, "ENGINEER_TOOLS");
    // Collected across both groups in display order: the three of "Installer tools" give 1, 2, 5
    // and the two of "Service" give 6, 3. A swapped group or item would change the sequence.
    std::vector<std::string> types;
    for (const auto& group : page->dataArr())
        for (const auto& item : group->serviceInfos) {
            types.push_back(item->type);
            // rfind with position 0 can match at the very start alone, so a result of 0 means the
            // picture address begins with the local service's object path.
            EXPECT_EQ(item->photoUrl.rfind(cloud().baseURL() + "/storage/object?", 0), 0u) << item->title;
        }
    EXPECT_EQ(types, (std::vector<std::string>{"1", "2", "5", "6", "3"}));
    // The identifier is "serviceItem" followed by the title. Section 0, item 1 is the second entry
    // of the first group.
    EXPECT_EQ(cell(0, 1)->accessibilityIdentifier(), "serviceItemLAN search");
}

// Each shape of "data" and each failure: the groups it gives, or the empty view; the list before it goes.
TEST_F(ContractorServicePageTest, EachReplyShapeReplacesTheList) {
    // One reply and what it leaves on the page. With an empty `forced` the data is served as a
    // normal reply; otherwise `data` is ignored and the failure of that kind is forced.
    struct Case {
        const char* what;
        json data;           // the list's data (unless `forced`)
        std::string forced;  // "code", "http", "drop", "text", "nodata"
        Groups groups;       // empty: the empty view
    };
    const json tools = json::array({entry("1", "Wi-Fi"), entry("2", "LAN")});
    // The rows split in two. A fault inside a group costs that group its items but keeps its name,
    // so {"Odd", "none"} still shows as an empty section. A fault at "engineers" itself, or above
    // it, leaves no groups at all.
    std::vector<Case> cases = {
        {"one group", {{"engineers", json::array({group("Tools", tools)})}}, "", {{"Tools", {"Wi-Fi", "LAN"}}}},
        {"a group without items", {{"engineers", json::array({group("Bare", json::array()), group("Tools", tools)})}}, "",
         {{"Bare", {}}, {"Tools", {"Wi-Fi", "LAN"}}}},
        {"a group whose items are no list", {{"engineers", json::array({group("Odd", "none"), group("Tools", tools)})}}, "",
         {{"Odd", {}}, {"Tools", {"Wi-Fi", "LAN"}}}},
        {"a group without items key", {{"engineers", json::array({{{"modeName", "Keyless"}}})}}, "", {{"Keyless", {}}}},
        {"the user tab's keys only", {{"afterServices", tools}, {"tools", tools}}, "", {}},
        {"engineers missing", {{"other", json::array({group("Tools", tools)})}}, "", {}},
        {"engineers an object", {{"engineers", group("Tools", tools)}}, "", {}},
        {"engineers a text", {{"engineers", "[]"}}, "", {}},
        {"engineers an empty list", {{"engineers", json::array()}}, "", {}},
        {"data a list of groups", json::array({group("Tools", tools)}), "", {}},
        {"data null", nullptr, "", {}},
    };
    // Adds the shared failure kinds to the same table. Their expected groups are empty, so each
    // must end in the empty view like the malformed replies.
    for (const auto& [what, kind] : listFailures()) cases.push_back({what, {}, kind, {}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A full list first: every outcome replaces it as a whole.
        serve({{"engineers", json::array({group("Before", json::array({entry("5", "Old")}))})}});
        open();
        // Proves that the old group was there. Without it a page that had never loaded would pass
        // the rows that expect an empty list.
        ASSERT_EQ(page->dataArr().size(), 1u);
        // The new answer is set after the first load and before the retry, so the retry is what
        // meets it.
        if (c.forced.empty()) serve(c.data);
        else cloud().force(failedListReply(c.forced));
        retry();
        EXPECT_EQ(shownGroups(), c.groups);
        // The empty view depends on the number of groups, not of items: "Bare" with no items
        // counts as a group and keeps the empty view away.
        EXPECT_EQ(emptyShows(), c.groups.empty());
        // The model is checked beside the screen, so "Before" may not linger in the data while the
        // grid already shows the new state.
        EXPECT_EQ(page->dataArr().size(), c.groups.size());
        // Two transport messages are allowed, as is no message. Any other text, such as one taken
        // from the reply, fails the row.
        const std::string shown = hudText();
        EXPECT_TRUE(shown.empty() || shown == localized("network_error_again") || shown == localized("network_error"))
            << "only the client's own transport message: " << shown;
        EXPECT_FALSE(spinnerShows()) << "the spinner went";
        // Takes the page off the navigation stack before the fixture's own reference goes, then
        // clears the message and the service's replies, so the next row starts with a new page and
        // no leftovers.
        navigation->setViewControllers({}, false);
        page.reset();
        clearHud();
        cloud().reset();
    }
}

TEST_F(ContractorServicePageTest, TheEmptyViewRetriesIntoTheGroups) {
    // The refusal meets the first load; the second request further down is answered with two
    // groups.
    cloud().force(refusedUndone(kListPath, 1001));
    open();
    ASSERT_TRUE(emptyShows());
    EXPECT_TRUE(page->dataArr().empty());
    EXPECT_EQ(sentCount(kListPath), 1u);
    // Taps the real button, where retry() calls the handler directly, so the wiring from button to
    // handler is tested here too.
    input->tap(page->emptyView()->retryButton);
    // The load from open() is the first, so two finished loads mean that the retry has its
    // outcome.
    ASSERT_TRUE(waitFor([&] { return page->loadCount() >= 2; }, 20));
    settle();
    EXPECT_EQ(sentCount(kListPath), 2u);
    // Index 1 is the retry's request: it has to carry the same app type as the first.
    EXPECT_EQ(sent(kListPath)[1]["appType"].stringValue(), kEngineer);
    EXPECT_FALSE(emptyShows());
    EXPECT_EQ(shownGroups().size(), 2u);
    EXPECT_FALSE(page->emptyView()->superview()) << "taken out of the grid";
    // Coming back to the tab does not ask again.
    navigation->pushViewController(NSNew<UIViewController>(), false);
    settle();
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(sentCount(kListPath), 2u);
}

TEST_F(ContractorServicePageTest, TheLayoutAndTheBarsAreTheServiceTabs) {
    open();
    const CGRect bounds = page->view()->bounds();
    EXPECT_EQ(page->backgroundImageView()->frame(), CGRectMake(0, 0, bounds.size.width, lvAdaptedWidth(320)));
    EXPECT_TRUE(page->backgroundImageView()->image()) << "sever_bg";
    EXPECT_EQ(page->titleLabel()->text(), localized("sever"));
    // The top edge and the height add up to the full height of the view, so the grid starts below
    // the title and reaches the bottom edge on any screen size.
    EXPECT_EQ(grid().frame(), CGRectMake(0, lvStatusBarHeight() + lvAdaptedWidth(72), bounds.size.width,
                                         bounds.size.height - lvStatusBarHeight() - lvAdaptedWidth(72)));
    auto layout = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(grid().collectionViewLayout());
    ASSERT_TRUE(layout);
    // Four cells take 4 x 91 = 364 of the 375 points, which leaves 11 for the gaps.
    EXPECT_EQ(layout->itemSize(), CGSizeMake(91, 89)) << "four to a row on a 375-point screen";
    EXPECT_EQ(layout->headerReferenceSize(), CGSizeMake(lvScreenWidth(), lvAdaptedWidth(66)));
    EXPECT_EQ(layout->footerReferenceSize(), CGSizeMake(lvScreenWidth(), lvAdaptedWidth(36)));
    EXPECT_DOUBLE_EQ(grid().layer()->cornerRadius(), 16);
    // The rounded corners need this: a corner radius alone does not cut off the cells drawn inside
    // the grid.
    EXPECT_TRUE(grid().clipsToBounds());

    EXPECT_EQ(page->preferredStatusBarStyle(), UIStatusBarStyleLightContent);
    ASSERT_TRUE(page->serviceChatManager());
    EXPECT_EQ(page->navController(), navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The weak delegate is compared as a raw pointer. The cast picks the page's delegate base, so
    // both sides are pointers of the same type.
    EXPECT_EQ(navigation->delegate().lock().get(), static_cast<UINavigationControllerDelegate*>(page.get()));
    navigation->pushViewController(NSNew<UIViewController>(), false);
    settle();
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "shown for the page over it";
    // The page gives up the delegate when another page covers it and takes it again on return, as
    // the last lines check. Both belong to one cycle with the hidden bar.
    EXPECT_FALSE(navigation->delegate().lock());
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(navigation->delegate().lock().get(), static_cast<UINavigationControllerDelegate*>(page.get()));
}

// What each entry does when tapped, with the network reachable (2), unknown (-1) and not reachable (0).
TEST_F(ContractorServicePageTest, EachTapRowInItsOrder) {
    // An address on the local service itself. The web rows that open use it, and the page must
    // receive it unchanged.
    const std::string own = cloud().baseURL() + "/web/help";
    // NotOpen and Nothing both leave the page where it is. They differ in the message: NotOpen
    // shows one, Nothing stays silent.
    enum class Outcome { Web, Wifi, Lan, Remote, Chat, NotOpen, Nothing };
    struct Row {
        const char* what;
        json item;
        Outcome outcome;
    };
    // The rows pin the order of the decisions. A status other than "1" stops the entry first, even
    // a web one. Then service type "2" makes it a web entry whatever its type, so type "1" with
    // "2" opens the web page and not the Wi-Fi check. The type decides last.
    const std::vector<Row> rows = {
        {"the Wi-Fi check", entry("1", "Wifi"), Outcome::Wifi},
        {"the LAN start page", entry("2", "Lan"), Outcome::Lan},
        {"the remote-operation list", entry("5", "Remote"), Outcome::Remote},
        {"the chat", entry("6", "Chat"), Outcome::Chat},
        {"numbers as numbers", {{"type", 5}, {"title", "Num"}, {"status", 1}, {"serviceType", 1}}, Outcome::Remote},
        {"a web entry", entry("3", "Web", "1", "2", own), Outcome::Web},
        {"a web entry of type 1 opens the page", entry("1", "Web1", "1", "2", own), Outcome::Web},
        {"a web entry of type 2 opens the page", entry("2", "Web2", "1", "2", own), Outcome::Web},
        {"a web entry of type 5 opens the page", entry("5", "Web5", "1", "2", own), Outcome::Web},
        {"a web entry of type 6 opens the page", entry("6", "Web6", "1", "2", own), Outcome::Web},
        {"a web entry without an address", entry("1", "NoUrl", "1", "2"), Outcome::Nothing},
        {"a web entry of another scheme", entry("3", "Ftp", "1", "2", "ftp://127.0.0.1/x"), Outcome::Nothing},
        {"a web entry on a foreign host", entry("3", "Foreign", "1", "2", "https://example.com/help"), Outcome::Nothing},
        {"the Wi-Fi check switched off", entry("1", "WifiOff", "0"), Outcome::NotOpen},
        {"the LAN page without status", entry("2", "LanNoStatus", ""), Outcome::NotOpen},
        {"a web entry switched off", entry("3", "WebOff", "0", "2", own), Outcome::NotOpen},
        {"the user tab's feedback type", entry("3", "Three"), Outcome::NotOpen},
        {"another type", entry("7", "Seven"), Outcome::NotOpen},
        {"an entry without type", entry("", "NoType"), Outcome::NotOpen},
    };
    // All rows go into one group in table order, so the index of a row is also the index of its
    // cell.
    json items = json::array();
    for (const auto& row : rows) items.push_back(row.item);
    serve({{"engineers", json::array({group("All", items)})}});
    open();
    ASSERT_EQ(grid().numberOfItemsInSection(0), NSInteger(rows.size()));
    // The states 2 and -1 must give the outcome in the table; 0 overrides it for every row.
    for (const NSInteger reachability : {2, -1, 0}) {
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(std::string(rows[i].what) + ", reachability " + std::to_string(reachability));
            // Set before the tap, which is when the page has to know the state.
            SARequestManager::sharedManager()->setStatus(reachability);
            tapCell(0, NSInteger(i));
            settle(1);
            const auto top = navigation->topViewController();
            // Without a network even the silent rows become NotOpen. The foreign host gives
            // Nothing and no text at 2, but the network message at 0.
            const Outcome outcome = reachability == 0 ? Outcome::NotOpen : rows[i].outcome;
            const std::string expectedHud = reachability == 0 ? localized("network_error_again")
                                            : outcome == Outcome::NotOpen ? localized("tvm_function_no_open")
                                                                          : std::string();
            // The tools' own loads may bring their client's messages; the chat shows its spinner.
            if (outcome == Outcome::NotOpen || outcome == Outcome::Nothing || outcome == Outcome::Web)
                EXPECT_EQ(hudText(), expectedHud);
            switch (outcome) {
                case Outcome::Web: {
                    auto web = std::dynamic_pointer_cast<SAWebViewController>(top);
                    ASSERT_TRUE(web);
                    EXPECT_EQ(web->URLString(), own);
                    break;
                }
                case Outcome::Wifi:
                    EXPECT_TRUE(std::dynamic_pointer_cast<SAServerCheckWifiVC>(top));
                    break;
                case Outcome::Lan: {
                    auto begin = std::dynamic_pointer_cast<SALanAddDeviceBeginController>(top);
                    ASSERT_TRUE(begin);
                    EXPECT_TRUE(begin->isFromContractors);
                    break;
                }
                case Outcome::Remote:
                    EXPECT_TRUE(std::dynamic_pointer_cast<SAContractorsRemoteOperationController>(top));
                    break;
                case Outcome::Chat:
                    EXPECT_TRUE(std::dynamic_pointer_cast<SAServiceChatPage>(top)) << "the chat SDK's page";
                    EXPECT_TRUE(page->serviceChatManager()->isServiceChatPage());
                    break;
                case Outcome::NotOpen:
                case Outcome::Nothing:
                    // Still the same page object on top, not merely a page of the same class.
                    EXPECT_EQ(top, page) << "nothing pushed";
                    break;
            }
            if (outcome != Outcome::NotOpen && outcome != Outcome::Nothing) {
                EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the tool's page has its bar";
            }
            // Each row leaves a pushed page, a message or a running chat behind. All three are
            // cleared here, or the next tap would start from the wrong page or read an old text.
            navigation->popToRootViewControllerAnimated(false);
            settle(1);
            clearHud();
            loop->advance(11);  // the chat manager's time-out
        }
    }
}

// Tool 2 opens the LAN start page in contractor mode: its button leads to the contractor search page.
TEST_F(ContractorServicePageTest, TheLanStartPageLeadsToTheContractorSearch) {
    serve({{"engineers", json::array({group("Tools", json::array({entry("2", "Lan")}))})}});
    open();
    tapCell(0, 0);
    settle(1);
    auto begin = std::dynamic_pointer_cast<SALanAddDeviceBeginController>(navigation->topViewController());
    ASSERT_TRUE(begin);
    // The controller holds its button weakly, so it is locked once and checked before use.
    auto button = begin->sureButton.lock();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isHidden()) << "on Wi-Fi";
    input->tap(button);
    settle(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAContractorsLanSearchController>(navigation->topViewController()));
    // A cast also succeeds for derived classes, so this rules out the user's search page
    // separately.
    EXPECT_FALSE(std::dynamic_pointer_cast<SALanSearchController>(navigation->topViewController())) << "not the user's";
    // Service tab, start page and search page: the search is pushed on top and does not replace
    // the start page.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    navigation->popToRootViewControllerAnimated(false);
    settle(1);
}

TEST_F(ContractorServicePageTest, PictureOfTheContractorServiceTab) {
    open();
    // Polls until the pictures have arrived. The layout runs inside the condition, since cells
    // come into being through it and the check needs them.
    ASSERT_TRUE(waitFor([&] {
        window->layoutIfNeeded();
        for (const auto& visible : grid().visibleCells())
            if (auto shown = std::dynamic_pointer_cast<SASeverCell>(visible); !shown || !shown->icon.lock()->image())
                return false;
        // A grid without cells would pass the loop above with nothing checked, so it counts as not
        // ready.
        return !grid().visibleCells().empty();
    }, 20)) << "every icon";
    settle();
    picture("contractor_service_tab.png");
}
