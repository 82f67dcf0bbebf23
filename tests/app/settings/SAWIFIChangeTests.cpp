// The Wi-Fi change page of a cloud camera against the local service, whose camera's network and list of
// networks the tests script: both replies in either order, a device that names no network ("null"), names
// twice, empty names and entries of the wrong kind, the empty list, the signal icons by quality, the layout
// on several screens, the pop-up's cancel, and the router's password kept out of the request log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "WifiPageTestSupport.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "common/tools/SATimerTools.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "home/scene/SASceneReply.h"
#include "settings/wifi/SAWIFICells.h"
#include "settings/wifi/SAWIFIConfigViewC.h"
#include "settings/wifi/SAWIFIConnectAlertVC.h"
#include "support/TestSupport.h"

namespace {

using namespace SettingsTest;

// Scripts what the camera answers, opens the page and reads the result from its view model, its
// cells and its layout methods. Answers are set before open() or a refresh, because those send the
// requests that fetch them. Where the order of replies matters, the main loop is kept still while
// the service works on other threads, and is run once both replies are queued. Tests that open
// several pages in a row empty the navigation stack and settle between rounds. The commands share
// this one path, so a look at the path alone does not tell a query from a join.
const char* const kWifiChangePath = "/v1/udms/trans_cmd";

// A null quality leaves the key out altogether, so such an entry stands for a network reported
// without a quality, not with a null one.
PlistValue wifiEntry(const std::string& name, PlistValue quality = PlistValue()) {
    PlistValue value = PlistValue::dictionary({{"name", name}});
    if (!quality.isNull()) value["quality"] = quality;
    return value;
}

class SAWIFIChangeTest : public WifiPageTest {
protected:
    // An array comes back as the reply's apList. A dictionary stands for the result itself, so an
    // empty one makes a reply with no apList at all.
    void script(const PlistValue& list) { cloud().setDeviceSetting(cloudCamera, -1, "cmd:wifi_list", list); }
    // The value comes back as the reply's wifi member. It stays in force until it is scripted
    // again, so later refreshes read it too.
    void scriptCurrent(const PlistValue& wifi) { cloud().setDeviceSetting(cloudCamera, -1, "cmd:wifi", wifi); }
    // Waits, without running the main loop, for work of another thread.
    static bool meanwhile(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The command sent by `send` is answered, and its reply waits on the main queue, not yet handled: the
    // service holds the request until it has arrived, then lets it be answered while nothing else is out.
    void answeredAndQueued(const std::function<void()>& send) {
        cloud().hold(kWifiChangePath);
        // Taken before sending, so that the request's arrival shows as growth whatever was
        // recorded earlier.
        const size_t before = cloud().requests().count();
        send();
        ASSERT_TRUE(meanwhile([&] { return cloud().requests().count() > before; }));
        // Read while the service still holds the request: its reply cannot be queued yet, so any
        // growth after the release is taken for that reply. Reading it later could miss a quick
        // answer and wait in vain.
        const NSUInteger queued = loop->pendingCount();
        // Exactly one request may be held; with two, the order of their replies would no longer be
        // fixed.
        ASSERT_EQ(cloud().release(kWifiChangePath), 1);
        ASSERT_TRUE(meanwhile([&] { return loop->pendingCount() > queued; }));
    }
    // The names in the view model's order, after the page has left out the current network,
    // repeats and unusable entries.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const auto& item : page->configViewModel()->wifiListArray) names.push_back(item["name"].stringValue());
        return names;
    }
    UICollectionView& collection() const { return *page->mainCollectionView(); }
    // Section 1 holds the current network. The page is asked for the cell directly, so the result
    // does not depend on what is scrolled into view.
    SAWIFICurrentCell::Ptr currentCell() {
        return std::dynamic_pointer_cast<SAWIFICurrentCell>(page->cellForItemAtIndexPath(collection(), NSIndexPath::indexPathForItem(0, 1)));
    }
    // Section 2 holds the other networks, and the item number is the index into wifiListArray.
    // Null means the page gave a cell of another type.
    SAWIFIUsableCell::Ptr usableCell(NSInteger item) {
        return std::dynamic_pointer_cast<SAWIFIUsableCell>(page->cellForItemAtIndexPath(collection(), NSIndexPath::indexPathForItem(item, 2)));
    }
    // The empty state counts as shown when its image view is attached to the collection view, not
    // by a hidden flag.
    bool emptyStateShows() { return page->emptyImageView()->superview() == page->mainCollectionView(); }
};

TEST_F(SAWIFIChangeTest, TheCurrentNetworkIsListedOnlyAsCurrentWhicheverReplyComesFirst) {
    script(PlistValue::array({wifiEntry("Office-Net", 61), wifiEntry("Garden-Home", 78), wifiEntry("Cafe-Guest", 34)}));
    open();
    const struct Order {
        // The list can arrive before the page knows which network is current, so the current one
        // has to be taken out in both orders: while the list is read, or afterwards when the name
        // comes.
        const char* name;
        bool listFirst;
    } orders[] = {{"the current network first", false}, {"the list first", true}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        cloud().reset();
        auto& model = *page->configViewModel();
        const std::function<void()> current = [&] { page->getCurrentWifiInfoRequest(); };
        const std::function<void()> list = [&] { page->getUsableWifiListRequest(); };
        // Two calls in a row queue the replies in exactly this order, as the second request is
        // sent once the first reply is waiting.
        answeredAndQueued(order.listFirst ? list : current);
        answeredAndQueued(order.listFirst ? current : list);
        // open() has already loaded the page once, so empty values here also show that the earlier
        // results are gone by the time both requests are out.
        EXPECT_TRUE(model.wifiName.empty()) << "both replies wait, neither handled";
        EXPECT_TRUE(model.wifiListArray.empty());
        ASSERT_TRUE(idle());
        // Handles both queued replies in one go, in the order they were queued.
        loop->runUntilIdle();
        EXPECT_EQ(model.wifiName, "Garden-Home");
        EXPECT_EQ(listed(), (std::vector<std::string>{"Office-Net", "Cafe-Guest"}));
        EXPECT_EQ(page->numberOfItemsInSection(collection(), 2), 2);
        EXPECT_FALSE(emptyStateShows());
        settle();
    }
}

TEST_F(SAWIFIChangeTest, ADeviceNamingNoNetworkCollapsesTheCurrentSectionAndListsEveryEntry) {
    // The text "null", a number and a missing value all mean that the camera names no network.
    for (const PlistValue& name : {PlistValue("null"), PlistValue(7LL), PlistValue()}) {
        SCOPED_TRACE(name.description());
        // A new page for each round starts with a fresh view model, so its quality begins at 0 and
        // a leftover value cannot hide a wrong one.
        page.reset();
        scriptCurrent(PlistValue::dictionary({{"name", name}, {"quality", 40LL}}));
        script(PlistValue::array({wifiEntry("Garden-Home", 78), wifiEntry("Office-Net", 61)}));
        open();
        const auto& model = *page->configViewModel();
        EXPECT_EQ(model.wifiName, "");
        // The reply does carry a quality of 40, which is ignored because it comes without a usable
        // name.
        EXPECT_EQ(model.quality, 0) << "a reply without a network leaves the quality as it was";
        EXPECT_EQ(listed(), (std::vector<std::string>{"Garden-Home", "Office-Net"}));
        auto& layout = *collection().collectionViewLayout();
        const CGFloat width = collection().bounds().size.width;
        const CGSize item = page->sizeForItemAtIndexPath(collection(), layout, NSIndexPath::indexPathForItem(0, 1));
        EXPECT_DOUBLE_EQ(item.width, width);
        // The section keeps its place and its item, collapsed to 0.01 high, so the numbers of the
        // sections after it do not shift.
        EXPECT_DOUBLE_EQ(item.height, 0.01);
        EXPECT_DOUBLE_EQ(page->referenceSizeForHeaderInSection(collection(), layout, 1).height, 0.01);
        // The header of the usable networks keeps its 32 design points, which shows that just the
        // current section collapses.
        EXPECT_NEAR(page->referenceSizeForHeaderInSection(collection(), layout, 2).height, SAWIFILayout::scaledHeight(32), 1e-9);
        auto cell = currentCell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->largeTitleLabel()->text(), localized("WiFi_No"));
        EXPECT_TRUE(cell->rightButton()->isHidden());
        // Takes the page off the stack and lets that finish before the next round opens another.
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(SAWIFIChangeTest, NamesTwiceEmptyNamesAndEntriesOfTheWrongKindAreSkipped) {
    // Of eleven entries three remain: the first "Office-Net", the first "Neighbour-2.4G" and
    // "Garden-Home". A bare text is not taken for a name, and the later quality 99 does not
    // replace the entry that came without one.
    const PlistValue list = PlistValue::array({wifiEntry("Office-Net", 61), PlistValue("Cafe-Guest"), PlistValue(5LL), PlistValue(),
                                               PlistValue::dictionary({{"name", 12LL}}), wifiEntry("", 90),
                                               PlistValue::dictionary({{"quality", 30LL}}), wifiEntry("Office-Net", 10),
                                               wifiEntry("Neighbour-2.4G"), wifiEntry("Garden-Home", 78), wifiEntry("Neighbour-2.4G", 99)});
    // Without a current network the empty name is the current one and so skipped; the device's order stays.
    scriptCurrent(PlistValue::dictionary({{"name", "null"}}));
    script(list);
    open();
    // "Garden-Home" stays listed here because the camera reports no current network that it could
    // match.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Office-Net", "Neighbour-2.4G", "Garden-Home"}));
    EXPECT_EQ(page->configViewModel()->wifiListArray[0]["quality"].integerValue(), 61) << "the first of a name stays";
    auto first = usableCell(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->largeTitleLabel()->text(), "Office-Net");
    EXPECT_EQ(first->contentLabel()->text(), localized("WiFi_Encrypt"));
    EXPECT_EQ(first->entry(), page->configViewModel()->wifiListArray[0]) << "the entry handed to its cell whole";
    picture("settings-wifi-list.png");
}

TEST_F(SAWIFIChangeTest, AnEmptyListShowsTheEmptyStateUnderTheCardAndTheCurrentNetwork) {
    // Three ways to have no networks: an empty list, a result without a list, and a list member of
    // the wrong kind.
    for (const PlistValue& list : {PlistValue::array(), PlistValue::dictionary(), PlistValue::dictionary({{"apList", "none"}})}) {
        SCOPED_TRACE(list.description());
        page.reset();
        script(list);
        open();
        EXPECT_TRUE(page->configViewModel()->wifiListArray.empty());
        // The sections are built even without networks; the list's section merely collapses, as
        // its item and header heights below show.
        EXPECT_EQ(page->sectionArray().size(), 3u);
        EXPECT_EQ(page->configViewModel()->wifiName, "Garden-Home");
        EXPECT_TRUE(emptyStateShows());
        EXPECT_EQ(page->titleLab()->text(), localized("WiFi_NO_WIFI"));
        EXPECT_TRUE(page->emptyImageView()->image()) << "no_wifi_list";
        auto& layout = *collection().collectionViewLayout();
        EXPECT_DOUBLE_EQ(page->sizeForItemAtIndexPath(collection(), layout, NSIndexPath::indexPathForItem(0, 2)).height, 0.01);
        EXPECT_DOUBLE_EQ(page->referenceSizeForHeaderInSection(collection(), layout, 2).height, 0.01);
        // The picture is taken in the array round alone, so the three rounds do not write the same
        // file over and over.
        if (list.isArray()) picture("settings-wifi-empty-list.png");
        navigation->setViewControllers({}, false);
        settle();
    }
    // A list that comes on a refresh takes the empty state away.
    page.reset();
    // A new page with one network that is not the current one, so its list section has something
    // to show.
    script(PlistValue::array({wifiEntry("Office-Net", 61)}));
    open();
    EXPECT_FALSE(emptyStateShows());
}

TEST_F(SAWIFIChangeTest, IconsFollowTheQualityAndANegativeOneShowsTheLowest) {
    // Both sides of each step are covered: 25 and 26, 50 and 51, 75 and 76. A quality given as the
    // text "60" is read as a number and gives level 3, and an entry without one gets the lowest
    // icon.
    const struct Case {
        PlistValue quality;
        const char* usable;
    } cases[] = {{PlistValue(25LL), "wifi_usable_1"}, {PlistValue(26LL), "wifi_usable_2"}, {PlistValue(50LL), "wifi_usable_2"},
                 {PlistValue(51LL), "wifi_usable_3"}, {PlistValue(75LL), "wifi_usable_3"}, {PlistValue(76LL), "wifi_usable_4"},
                 {PlistValue(-1LL), "wifi_usable_1"}, {PlistValue("60"), "wifi_usable_3"}, {PlistValue(), "wifi_usable_1"}};
    PlistValue list = PlistValue::array();
    // Each name is different, since repeats would be skipped, and none is the current network. So
    // item i in the section is case i.
    for (size_t i = 0; i < std::size(cases); ++i) list.append(wifiEntry("Net-" + std::to_string(i), cases[i].quality));
    script(list);
    scriptCurrent(PlistValue::dictionary({{"name", "Garden-Home"}, {"quality", -1LL}}));
    open();
    ASSERT_EQ(page->configViewModel()->wifiListArray.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].quality.description());
        auto cell = usableCell(NSInteger(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->iconName(), cases[i].usable);
    }
    // The view model keeps the -1 as reported; it is the choice of icon that raises it to the
    // lowest level.
    EXPECT_EQ(page->configViewModel()->quality, -1);
    EXPECT_EQ(currentCell()->iconName(), "wifi_cur_1");
    // A reply without a quality keeps the last one.
    for (const auto& [quality, icon] : std::vector<std::pair<PlistValue, std::string>>{{PlistValue(80LL), "wifi_cur_4"},
                                                                                       {PlistValue(), "wifi_cur_4"},
                                                                                       {PlistValue(30LL), "wifi_cur_2"}}) {
        scriptCurrent(PlistValue::dictionary({{"name", "Garden-Home"}, {"quality", quality}}));
        // The same page is refreshed instead of opened anew, because keeping a quality needs a
        // view model that already had one. 80 gives level 4, the reply without a quality stays at
        // 4, then 30 gives level 2, so the rounds depend on their order.
        page->refreshRequest();
        ASSERT_TRUE(idle());
        loop->runUntilIdle();
        EXPECT_EQ(currentCell()->iconName(), icon) << quality.description();
    }
}

TEST_F(SAWIFIChangeTest, ARefusedListIsToldAndTheSectionsStillBuild) {
    // Only the list command is refused; the current network is still answered, so its name appears
    // below.
    cloud().setDeviceSetting(cloudCamera, -1, "script:ifconfig_wifi_list_ap", PlistValue::dictionary({{"errorcode", 5LL}}));
    open();
    EXPECT_FALSE(toastText().empty());
    EXPECT_EQ(page->sectionArray().size(), 3u);
    EXPECT_EQ(page->configViewModel()->wifiName, "Garden-Home");
    EXPECT_TRUE(page->configViewModel()->wifiListArray.empty());
    EXPECT_TRUE(emptyStateShows());
    // The message about the refusal may itself still be a HUD on the window, so the check is for
    // one in the spinner's mode, not for any HUD.
    EXPECT_FALSE(MBProgressHUD::HUDForView(UIApplication::sharedApplication()->keyWindow()) &&
                 MBProgressHUD::HUDForView(UIApplication::sharedApplication()->keyWindow())->mode() == MBProgressHUDModeIndeterminate)
        << "the spinner went with the rebuild";
}

TEST_F(SAWIFIChangeTest, TheCollectionSitsUnderTheBarAndCellsScaleWithTheScreen) {
    open();
    EXPECT_DOUBLE_EQ(collection().frame().origin.y, lvStatusBarHeight() + 44);
    EXPECT_EQ(page->titleString(), localized("WiFi_Config"));
    auto& layout = *collection().collectionViewLayout();
    // The first section alone has the gap of 10 above it; the second follows with none.
    EXPECT_DOUBLE_EQ(page->insetForSectionAtIndex(collection(), layout, 0).top, 10);
    EXPECT_DOUBLE_EQ(page->insetForSectionAtIndex(collection(), layout, 1).top, 0);
    EXPECT_TRUE(page->referenceSizeForHeaderInSection(collection(), layout, 0) == CGSizeZero);
    navigation->setViewControllers({}, false);
    settle();
    const struct Screen {
        CGFloat width, height;
        // Screens taller than the design's shape are measured by their width: 375x812 gives 375 *
        // 1.7786666, about 667, so a 72-point cell stays 72 high. 320x568 uses its own height: 568
        // / 667 * 72 is about 61.3.
        CGFloat designHeight;  // the height the 667-point design height stands for
    } screens[] = {{375, 667, 667}, {320, 568, 568}, {375, 812, 375 * 1.7786666}, {414, 896, 414 * 1.7786666}, {414, 736, 736}};
    for (const auto& screen : screens) {
        // Packs both sides into one number for the failure message: 375x667 reads 375667.
        SCOPED_TRACE(screen.width * 1000 + screen.height);
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(screen.width, screen.height));
        for (const auto& [size, design] : std::vector<std::pair<CGSize, CGFloat>>{
                 {SAWIFINonsupportCell::cellSize(), 72}, {SAWIFICurrentCell::cellSize(), 48}, {SAWIFIUsableCell::cellSize(), 72}}) {
            EXPECT_DOUBLE_EQ(size.width, screen.width);
            // The ratio in the table is rounded, so the heights are compared to within 1e-4.
            EXPECT_NEAR(size.height, screen.designHeight / 667 * design, 1e-4);
        }
    }
    // The screen is shared by the whole test process, so the size the other tests count on is put
    // back.
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
}

TEST_F(SAWIFIChangeTest, ACancelledPopUpLeavesThePageAsItWasAndReadsNothing) {
    open();
    const auto before = listed();
    // The index counts in the list without the current network, so it is compared with before[1].
    page->chooseNetworkAt(1);
    settle();
    auto alert = std::dynamic_pointer_cast<SAWIFIConnectAlertVC>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->wifiNameField()->text(), before[1]);
    EXPECT_EQ(page->configViewModel()->name, before[1]);
    // Forgets the requests made while opening, so that whatever is found at the end was sent after
    // the cancel.
    cloud().reset();
    alert->backButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    // Three more seconds on the loop's clock give a delayed read or a watch left running the
    // chance to show itself.
    loop->advance(3);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(listed(), before);
    EXPECT_TRUE(sent(kWifiChangePath).empty()) << "nothing sent, nothing read again";
}

TEST_F(SAWIFIChangeTest, TheRoutersPasswordNeverReachesTheRequestLog) {
    // Request logging is switched on through a shared user default, which the last line of the
    // test switches off again.
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    open();
    page->chooseNetworkAt(0);
    settle();
    auto alert = std::dynamic_pointer_cast<SAWIFIConnectAlertVC>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    alert->pwdField()->setText("office-pass-9");
    // Starts the join with the password typed above. The request has to be answered and handled
    // before the log files are read.
    alert->setWifiAPConfigRequest();
    ASSERT_TRUE(idle());
    loop->runUntilIdle();
    std::string logged;
    const std::filesystem::path root = lvPathDocument() + "/RequestManageLOG";
    ASSERT_TRUE(std::filesystem::exists(root));
    // Reads every file below the log folder, so the check does not depend on how the log names or
    // divides its files.
    for (const auto& file : std::filesystem::recursive_directory_iterator(root))
        if (file.is_regular_file()) logged += NimbravaTest::readFile(file.path().string());
    // Checked first, because a log that lacks the join altogether would also lack the password and
    // prove nothing.
    EXPECT_NE(logged.find("ifconfig_wifi_connect"), std::string::npos) << "the join was logged";
    EXPECT_EQ(logged.find("office-pass-9"), std::string::npos) << logged;
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
}

// The camera's two network commands read through the application's relay, each member the page reads by name
// and type, and each scripted form of the list.
TEST_F(SAWIFIChangeTest, TheCameraAnswersEveryMemberThePageReads) {
    // Sends a command without the page and waits for its single answer. The relay's envelope is
    // read first, and the camera's own result is then taken from it. A reply that is no envelope
    // returns null, so callers assert the model before reading it.
    const auto ask = [&](auto send, NSDictionary param) {
        NimbravaTest::Answers answers;
        NSDictionary body{{"deviceSn", PlistValue(cloudCamera)}, {"channelId", "0"}, {"param", PlistValue(param)}};
        send(body, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        auto model = SASceneReply::envelope(answers.reply);
        EXPECT_TRUE(model);
        return model ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
    };
    const auto current = [&] { return ask(SADeviceSendCmdRequest::deviceGetCurrentWifiInfoWithParame, {}); };
    const auto list = [&] {
        return ask(SADeviceSendCmdRequest::deviceGetWifiListWithParame, {{"bResearch", PlistValue(true)}});
    };
    auto inet = current();
    ASSERT_TRUE(inet);
    ASSERT_EQ(inet->code(), 1000);
    ASSERT_TRUE(inet->data()["wifi"].isDictionary());
    EXPECT_TRUE(inet->data()["wifi"]["name"].isString());
    EXPECT_TRUE(inet->data()["wifi"]["quality"].isInteger());
    auto networks = list();
    ASSERT_TRUE(networks);
    ASSERT_EQ(networks->code(), 1000);
    ASSERT_TRUE(networks->data()["apList"].isArray());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(networks->data()["apList"].count(), 1u);
    for (const auto& item : networks->data()["apList"].arrayValue()) {
        EXPECT_TRUE(item["name"].isString()) << item.description();
        EXPECT_TRUE(item["quality"].isInteger()) << item.description();
    }
    // The last request is the list command. Its data member is JSON in text form, so it is parsed
    // once more to reach param, where bResearch has to be a real boolean and not a number.
    const auto sentParam = NSJSONSerialization::JSONObjectWithData(sent(kWifiChangePath).back()["data"].stringValue())["param"];
    EXPECT_TRUE(sentParam["bResearch"].isBool() && sentParam["bResearch"].boolValue());

    // Scripted: the current network with no name, a name of another kind, a null quality.
    for (const auto& [wifi, nameIsText] : std::vector<std::pair<PlistValue, bool>>{
             {PlistValue::dictionary({{"name", "null"}}), true},
             {PlistValue::dictionary({{"name", 3LL}}), false},
             {PlistValue::dictionary({{"name", "Cafe-Guest"}, {"quality", PlistValue()}}), true}}) {
        scriptCurrent(wifi);
        auto reply = current();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->data()["wifi"]["name"].isString(), nameIsText) << wifi.description();
        // Tells a quality that is present but null from one that was left out; the first two
        // replies have no such key to check.
        if (wifi.contains("quality")) {
            EXPECT_TRUE(reply->data()["wifi"]["quality"].isNull());
        }
    }
    // Scripted lists come as they were given: names twice, empty names, entries of other kinds.
    const PlistValue odd = PlistValue::array({wifiEntry("A", 1), wifiEntry("A", 2), wifiEntry(""), PlistValue("B"), PlistValue()});
    script(odd);
    auto reply = list();
    ASSERT_TRUE(reply);
    // Nothing is filtered on the way, so skipping repeats and odd entries is the page's own work.
    EXPECT_EQ(reply->data()["apList"], odd);
    script(PlistValue::dictionary());
    reply = list();
    ASSERT_TRUE(reply);
    // A result without a list still counts as a success, so the code alone does not promise an
    // apList.
    EXPECT_EQ(reply->code(), 1000);
    EXPECT_TRUE(reply->data()["apList"].isNull()) << "a result without a list";
}

}  // namespace
