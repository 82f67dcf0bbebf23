// The cloud-storage page of a channel against the local service, on the run loop's clock: what its requests
// carry, the box row for several counts of waiting packages collapsed and expanded, the package in effect
// running, paused and as a gift, the recording status replies, opening a package (cancelled, confirmed, with a
// list reply in between, refused), unbinding, purchase notices, the switch page's answer, the buy button, the
// HUD after the page was left, the page's layout, and pictures of its states.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CloudPageTestSupport.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "cloud/SACloudServiceBoxTopView.h"
#include "cloud/SACloudStorageServiceShowCell.h"
#include "cloud/SACloudStorageBuyController.h"
#include "cloud/SACloudStorageSettingController.h"
#include "common/hud/STProgressHUD.h"
#include "messages/model/SAMessageTools.h"
#include "network/SANotificationNames.h"

namespace {

using namespace CloudPageTest;

using SACloudStorageControllerTest = CloudStoragePageTest;

// Drives the page through its buttons, its own methods and posted notices, then checks three
// things against each other: the request bodies the service received, the lists and flags the page
// holds, and the views and HUD on screen. Most tests follow one path: buy packages, open the page,
// act, let the answers come home with answered(), then compare. Bought packages stay with the
// camera through a test, so loops over cases count on what earlier rounds left; between rounds
// they empty the stack and reset the service's log. In the lists, status 0 stands for waiting
// packages, kept in dataSource, and 1 for those in effect, kept in dataSource1. This helper
// collects the one status of each list request into a multiset, so the order of the two requests
// does not matter.
std::multiset<long long> listStatuses(const std::vector<PlistValue>& bodies) {
    std::multiset<long long> statuses;
    for (const auto& body : bodies) {
        EXPECT_TRUE(body["status"].isArray());
        EXPECT_EQ(body["status"].count(), 1u);
        statuses.insert(body["status"][size_t(0)].longLongValue());
    }
    return statuses;
}

TEST_F(SACloudStorageControllerTest, LoadingAsksTheStatusOnceAndBothListsOnEveryAppearance) {
    open(cameraChannel());
    EXPECT_EQ(page->title(), localized("cloud_title"));
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem());

    const auto status = sent(kStatusPath);
    // One status request for the first appearance; the count is checked again at the end, after
    // the page has come back.
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0]["deviceSn"].stringValue(), camera);
    EXPECT_TRUE(status[0]["channelId"].isNumber()) << "the status request names the channel by its number";
    EXPECT_EQ(status[0]["channelId"].longLongValue(), 0);

    const auto lists = sent(kListPath);
    ASSERT_EQ(lists.size(), 2u);
    for (const auto& body : lists) {
        EXPECT_EQ(body["deviceSn"].stringValue(), camera);
        EXPECT_TRUE(body["channelId"].isString()) << "the lists take the channel as stored";
        EXPECT_EQ(body["channelId"].stringValue(), "0");
    }
    EXPECT_EQ(listStatuses(lists), (std::multiset<long long>{0, 1}));
    loop->advance(1);
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "the lists' load takes the status spinner down at once";

    // Back from another page: both lists again, the status not.
    navigation->pushViewController(NSNew<SABaseViewController>(), false);
    answered();
    navigation->popViewControllerAnimated(false);
    answered();
    // Two lists from opening and two from coming back.
    EXPECT_EQ(sentCount(kListPath), 4u);
    EXPECT_EQ(sentCount(kStatusPath), 1u);
}

TEST_F(SACloudStorageControllerTest, TheStatusNamesTheSameChannelAsTheListsAndNeverChannelZeroForText) {
    // The recorder's channel 2 switched off, as its switch page sends it (text).
    PlistValue reply = post("/v1/udms/device/update_cloud_storage_status",
                            PlistValue::dictionary({{"deviceSn", recorder}, {"channelId", "2"}, {"status", "CLOSE"}}));
    ASSERT_EQ(reply["code"].longLongValue(), 1000) << reply["msg"].stringValue();
    // Clears the log, so that the counts below start from the page's own requests.
    cloud().reset();

    struct Case {
        std::string channel;
        bool number;
        bool locked;
        bool refused;
    };
    // Channel 2 is the one switched off above, channel 1 was left alone, so the lock shows which
    // channel the request really named. "abc" cannot become a number; the service refuses it, and
    // a refusal leaves the page unlocked.
    for (const Case& c :
         {Case{"2", true, true, false}, Case{"1", true, false, false}, Case{"abc", false, false, true}}) {
        SCOPED_TRACE(c.channel);
        auto channel = NSNew<SAChannelModel>();
        channel->deviceSn = recorder;
        channel->channelId = c.channel;
        channel->channelName = "Shop " + c.channel;
        open(channel);
        const auto status = sent(kStatusPath);
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0]["channelId"].isNumber(), c.number);
        if (c.number) {
            EXPECT_EQ(status[0]["channelId"].longLongValue(), std::stoll(c.channel));
        } else {
            EXPECT_EQ(status[0]["channelId"].stringValue(), c.channel) << "a text that is no number goes as it is";
        }
        EXPECT_EQ(page->islocked(), c.locked);
        if (c.refused) {
            EXPECT_FALSE(hudText().empty()) << "the service's refusal is said";
        }
        navigation->setViewControllers({}, false);
        // The refusal's text must be gone before another page opens, or it would be read as that
        // page's own.
        STProgressHUD::dismiss();
        loop->advance(1);
        cloud().reset();
    }
}

TEST_F(SACloudStorageControllerTest, TheBoxRowGrowsWithTheWaitingPackagesAndKeepsItsExpandState) {
    struct Case {
        int waiting;
    };
    int bought = 0;
    for (const Case& c : {Case{0}, Case{1}, Case{2}, Case{3}, Case{7}}) {
        SCOPED_TRACE(c.waiting);
        // Packages add up on the same camera, so only the difference is bought: 0, 1, 1, 1 and 4
        // for the five rounds. A difference of zero buys nothing.
        buyPackages(c.waiting - bought, camera);
        bought = c.waiting;
        open(cameraChannel());
        ASSERT_EQ(page->dataSource().size(), size_t(c.waiting));
        EXPECT_TRUE(page->dataSource1().empty());
        // Collapsed, the box shows at most two waiting packages. With 7 waiting the row is A(10) +
        // A(227) + 2 * A(110), and expanding it makes the last part 7 * A(110).
        const int collapsed = std::min(c.waiting, 2);
        EXPECT_DOUBLE_EQ(page->getServiceBoxHeight(), A(10) + A(227) + collapsed * A(110));
        // The page's own sum and the height the table really gave the row must agree; a table that
        // was not reloaded would still have the old one.
        EXPECT_DOUBLE_EQ(boxHeight(), page->getServiceBoxHeight());
        EXPECT_DOUBLE_EQ(rowHeight(1), A(320));
        auto footer = boxFooter();
        ASSERT_TRUE(footer);
        // With two or fewer packages there is nothing more to unfold, so the button is hidden.
        EXPECT_EQ(footer->expanBtn()->isHidden(), c.waiting < 3);
        if (c.waiting >= 3) {
            press(footer->expanBtn());
            EXPECT_TRUE(page->isExpand());
            EXPECT_DOUBLE_EQ(boxHeight(), A(10) + A(227) + c.waiting * A(110));
            EXPECT_EQ(boxCell()->tableview()->numberOfRowsInSection(0), c.waiting);
            // New replies keep it open.
            page->loadData();
            answered();
            EXPECT_TRUE(page->isExpand());
            EXPECT_DOUBLE_EQ(boxHeight(), A(10) + A(227) + c.waiting * A(110));
            // The footer is fetched again, because the reload in between may have put another view
            // in its place.
            press(boxFooter()->expanBtn());
            EXPECT_FALSE(page->isExpand());
            EXPECT_DOUBLE_EQ(boxHeight(), A(10) + A(227) + 2 * A(110));
        }
        navigation->setViewControllers({}, false);
        loop->advance(1);
        cloud().reset();
    }
}

TEST_F(SACloudStorageControllerTest, OnlyTheFirstPackageInEffectIsShownRunningOrPausedAndAGiftHasItsRibbon) {
    buyPackages(2, camera);
    // Enabled twice, so both packages are in effect at once and the box has to choose: it shows
    // the first of dataSource1.
    enableFirstWaiting(camera);
    enableFirstWaiting(camera);
    open(cameraChannel());
    ASSERT_EQ(page->dataSource1().size(), 2u);
    auto top = boxCell()->boxTopView();
    EXPECT_TRUE(top->isOpen());
    EXPECT_EQ(top->titleLab()->text(), page->dataSource1()[0]->storageName);
    EXPECT_FALSE(top->titleLab()->isHidden());
    EXPECT_TRUE(top->giveImageView()->isHidden()) << "a bought package is no gift";
    EXPECT_FALSE(page->islocked()) << "enabling switched recording on";

    // The switch page turns recording off, and the user comes back: the box shows paused without a new status
    // request; on again, the same.
    page->rightItemAction();
    loop->advance(1);
    auto settings = std::dynamic_pointer_cast<SACloudStorageSettingController>(navigation->topViewController());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->channelModel(), page->channelModel());
    // The settings page reports its switch through this block, which the cloud-storage page sets
    // when it pushes it. The argument is true when recording is turned off.
    ASSERT_TRUE(settings->storageSettingBlock());
    answered();
    // Counted after the settings page has come to rest, so that whatever was asked until now is
    // not held against the return to the cloud-storage page.
    const size_t statusAsked = sentCount(kStatusPath);
    settings->storageSettingBlock()(true);
    navigation->popViewControllerAnimated(false);
    answered();
    EXPECT_TRUE(page->islocked());
    EXPECT_TRUE(boxCell()->isLocked());
    EXPECT_FALSE(boxCell()->boxTopView()->blockLab()->isHidden());
    EXPECT_TRUE(boxCell()->boxTopView()->titleLab()->isHidden());
    // The page is already in front here and does not appear again, so the block alone has to bring
    // the box up to date.
    settings->storageSettingBlock()(false);
    window->layoutIfNeeded();
    EXPECT_FALSE(page->islocked());
    EXPECT_FALSE(boxCell()->isLocked());
    EXPECT_FALSE(boxCell()->boxTopView()->titleLab()->isHidden());
    EXPECT_EQ(sentCount(kStatusPath), statusAsked) << "the page does not ask again";

    // A gift in effect.
    cloud().force(withBody(kListPath, listBody({{91, "Gift month", 1}})));
    // Type 1 asks for the packages in effect alone; the forced reply replaces the two bought ones
    // with a single gift, whose freeFlag of 1 brings out the ribbon.
    page->getComboListWithType(1);
    answered();
    ASSERT_EQ(page->dataSource1().size(), 1u);
    EXPECT_EQ(page->dataSource1()[0]->ID, 91);
    EXPECT_EQ(page->dataSource1()[0]->freeFlag, 1);
    EXPECT_FALSE(boxCell()->boxTopView()->giveImageView()->isHidden());
}

TEST_F(SACloudStorageControllerTest, TheStatusReplyDecidesWhetherThePackageShowsPaused) {
    struct Case {
        const char* name;
        ForcedReply reply;
        bool locked;
        int errorText;  // -1: the client may say a transport failure itself
    };
    // Once the service answers with code 1000, anything but the exact text "OPEN" counts as
    // paused, including "open", a number and missing data. When the answer is a refusal, is
    // unreadable or does not arrive, the page stays unlocked.
    const std::vector<Case> cases{
        {"open", withBody(kStatusPath, R"({"code":1000,"msg":"ok","data":{"status":"OPEN"}})"), false, false},
        {"closed", withBody(kStatusPath, R"({"code":1000,"msg":"ok","data":{"status":"CLOSE"}})"), true, false},
        {"lower case", withBody(kStatusPath, R"({"code":1000,"msg":"ok","data":{"status":"open"}})"), true, false},
        {"absent", withBody(kStatusPath, R"({"code":1000,"msg":"ok","data":{}})"), true, false},
        {"not a text", withBody(kStatusPath, R"({"code":1000,"msg":"ok","data":{"status":1}})"), true, false},
        {"null data", withBody(kStatusPath, R"({"code":1000,"msg":"ok","data":null})"), true, false},
        {"refused", refusedUndone(kStatusPath, 500), false, 1},
        {"not JSON", withBody(kStatusPath, "<html>busy</html>"), false, -1},
        {"dropped", dropped(kStatusPath), false, -1},
    };
    buyPackages(1, camera);
    // One package in effect gives the top of the box something to show as running or paused.
    enableFirstWaiting(camera);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forced before the page opens, because the status request goes out during opening.
        cloud().force(c.reply);
        open(cameraChannel());
        EXPECT_EQ(page->islocked(), c.locked);
        EXPECT_EQ(boxCell()->isLocked(), c.locked);
        EXPECT_EQ(boxCell()->boxTopView()->pauseLabel()->isHidden(), !c.locked);
        // With -1 the HUD is not checked at all; 0 demands no text and 1 demands one.
        if (c.errorText >= 0) {
            EXPECT_EQ(!hudText().empty(), c.errorText == 1) << hudText();
        }
        navigation->setViewControllers({}, false);
        STProgressHUD::dismiss();
        loop->advance(3);
        cloud().reset();
    }
}

TEST_F(SACloudStorageControllerTest, OpeningAWaitingPackageAsksFirstAndRefetchesBothLists) {
    buyPackages(3, camera);
    open(cameraChannel());
    ASSERT_EQ(page->dataSource().size(), 3u);
    // The second package is taken, so a page that used the first one by mistake would be caught.
    // Its id is kept now, since the list shrinks once it is enabled.
    const long long second = page->dataSource()[1]->ID;
    auto row = card(1);
    ASSERT_TRUE(row);

    press(row->enableBtn());
    auto texts = alertTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], localized("cloud_service_open_tips"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), localized("cloud_service_open_btn")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), localized("msg_filter_cancel_btn")), texts.end());
    // Button 0 of the alert cancels and button 1 confirms.
    answerAlert(0);
    answered();
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(sentCount(kEnablePath), 0u) << "cancel sends nothing";

    // The card is looked up again instead of reusing the earlier row, which may no longer be the
    // cell on show.
    press(card(1)->enableBtn());
    answerAlert(1);
    answered();
    const auto enabled = sent(kEnablePath);
    ASSERT_EQ(enabled.size(), 1u);
    EXPECT_EQ(enabled[0]["deviceSn"].stringValue(), camera);
    EXPECT_EQ(enabled[0]["channelId"].stringValue(), "0");
    EXPECT_TRUE(enabled[0]["packageId"].isNumber());
    EXPECT_EQ(enabled[0]["packageId"].longLongValue(), second);
    // Two lists from opening and two after the package was enabled; the cancelled alert added
    // none.
    EXPECT_EQ(sentCount(kListPath), 4u);
    // The text stays over the lists' replies.
    EXPECT_EQ(hudText(), localized("cloud_open_success"));
    // The package has moved from one list to the other: three waiting became two, and one is in
    // effect.
    ASSERT_EQ(page->dataSource1().size(), 1u);
    EXPECT_EQ(page->dataSource1()[0]->ID, second);
    EXPECT_EQ(page->dataSource().size(), 2u);
    EXPECT_FALSE(page->islocked());
}

TEST_F(SACloudStorageControllerTest, TheAlertActsOnThePackageItWasOpenedForOrOnNone) {
    struct Case {
        const char* name;
        // The waiting list the service answers while the alert is up, from the three ids.
        std::vector<int> listedThen;
        bool sends;
    };
    // The one that sends comes last: it takes a package out of the waiting list.
    const std::vector<Case> cases{
        {"another first", {1, 2}, false},
        {"none left", {}, false},
        {"reordered", {2, 1, 0}, true},
    };
    buyPackages(3, camera);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(cameraChannel());
        ASSERT_EQ(page->dataSource().size(), 3u);
        std::vector<long long> ids;
        for (const auto& p : page->dataSource()) ids.push_back(p->ID);
        // The alert is opened for the first package, ids[0], and stays up while the list beneath
        // it changes.
        page->changeServiceStateWithIndex(0);
        loop->runUntilIdle();
        ASSERT_TRUE(shownAlert());

        std::vector<ListedPackage> then;
        for (int i : c.listedThen) then.push_back({ids[size_t(i)], "Package " + std::to_string(i)});
        // Only the page's view of the list changes; the service still holds the three packages, so
        // the last case can really enable its own.
        cloud().force(withBody(kListPath, listBody(then)));
        page->getComboListWithType(0);
        answered();
        ASSERT_EQ(page->dataSource().size(), then.size());

        answerAlert(1);
        answered();
        const auto enabled = sent(kEnablePath);
        ASSERT_EQ(enabled.size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(enabled[0]["packageId"].longLongValue(), ids[0]) << "the alert's own package";
        }
        navigation->setViewControllers({}, false);
        STProgressHUD::dismiss();
        loop->advance(3);
        cloud().reset();
    }
    // An index past the list asks nothing.
    open(cameraChannel());
    // The size itself is the first index past the end, and -1 lies before the start. Both must be
    // turned away before an alert is built.
    page->changeServiceStateWithIndex(NSInteger(page->dataSource().size()));
    page->unbindServiceStateWithIndex(-1);
    loop->runUntilIdle();
    EXPECT_FALSE(shownAlert());
}

TEST_F(SACloudStorageControllerTest, RefusalsShowTheCodesTextElseTheMessageAndKeepTheLists) {
    buyPackages(2, camera);
    open(cameraChannel());
    ASSERT_EQ(page->dataSource().size(), 2u);

    struct Case {
        long code;
        std::string text;
    };
    // The text known for code 3007 is shown if there is one, else the message of the reply,
    // "refused". Code 4999 is expected to fall through to that message.
    const std::string known = SAMessageTools::getCodeMessageWithCode(3007);
    for (const Case& c : {Case{3007, known.empty() ? "refused" : known}, Case{4999, "refused"}}) {
        SCOPED_TRACE(c.code);
        cloud().force(refusedUndone(kEnablePath, c.code));
        // Every round opens a new alert, since answering the previous one took it away.
        page->changeServiceStateWithIndex(0);
        loop->runUntilIdle();
        answerAlert(1);
        answered();
        EXPECT_EQ(hudText(), c.text);
        EXPECT_EQ(page->dataSource().size(), 2u);
        STProgressHUD::dismiss();
        loop->advance(3);
    }

    // A refused or broken list keeps what was shown; a reply without items empties it.
    struct ListCase {
        const char* name;
        ForcedReply reply;
        size_t kept;
        int errorText;  // -1: the client may say a transport failure itself
    };
    // The first two replies fail as a whole and leave both packages in place. The other three have
    // code 1000 but no usable array of items, which counts as an empty list and not as an error.
    for (const auto& c : {ListCase{"refused", refusedUndone(kListPath, 3007), 2, 1},
                          ListCase{"not JSON", withBody(kListPath, "not json"), 2, -1},
                          ListCase{"items a text", withBody(kListPath, R"({"code":1000,"data":{"items":"x"}})"), 0, 0},
                          ListCase{"no items", withBody(kListPath, R"({"code":1000,"data":{}})"), 0, 0},
                          ListCase{"null data", withBody(kListPath, R"({"code":1000,"data":null})"), 0, 0}}) {
        SCOPED_TRACE(c.name);
        // Loads the real two packages again, because an earlier case may have emptied the list.
        // This works because a forced reply is used up by the request it answered.
        page->getComboListWithType(0);
        answered();
        ASSERT_EQ(page->dataSource().size(), 2u);
        cloud().force(c.reply);
        page->getComboListWithType(0);
        answered();
        EXPECT_EQ(page->dataSource().size(), c.kept);
        if (c.errorText >= 0) {
            EXPECT_EQ(!hudText().empty(), c.errorText == 1) << hudText();
        }
        // The row follows what was kept: A(10) + A(227) + 2 * A(110) for two packages, and A(10) +
        // A(227) for none.
        EXPECT_DOUBLE_EQ(boxHeight(), A(10) + A(227) + CGFloat(c.kept) * A(110)) << "the table reloads either way";
        STProgressHUD::dismiss();
        loop->advance(3);
    }
}

TEST_F(SACloudStorageControllerTest, UnbindingIsAskedWithTheChannelsNameAndTakesThePackageOff) {
    buyPackages(2, camera);
    struct Case {
        std::string channelName;
        std::string shown;
    };
    // An empty channel name falls back to the device's name. In the first case the two names
    // differ, which shows that the channel's name comes first.
    for (const Case& c : {Case{"Door Cam", "Door Cam"}, Case{"", "Front door"}}) {
        SCOPED_TRACE(c.shown);
        auto channel = cameraChannel();
        channel->channelName = c.channelName;
        channel->deviceName = "Front door";
        open(channel);
        // Measured anew in each round: the first finds two packages and unbinds one, so the second
        // starts with one.
        const size_t before = page->dataSource().size();
        ASSERT_GT(before, 0u);
        const long long first = page->dataSource()[0]->ID;
        page->unbindServiceStateWithIndex(0);
        loop->runUntilIdle();
        auto texts = alertTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], NSString::stringWithFormat(localized("cloud_service_unbind_tips"), c.shown));
        EXPECT_NE(std::find(texts.begin(), texts.end(), localized("cloud_service_unbind_btn")), texts.end());
        answerAlert(1);
        answered();
        const auto unbound = sent(kUnbindPath);
        ASSERT_EQ(unbound.size(), 1u);
        EXPECT_EQ(unbound[0]["packageId"].longLongValue(), first);
        EXPECT_EQ(unbound[0]["channelId"].stringValue(), "0");
        EXPECT_EQ(hudText(), localized("cloud_unbind_success"));
        EXPECT_EQ(page->dataSource().size(), before - 1);
        navigation->setViewControllers({}, false);
        STProgressHUD::dismiss();
        loop->advance(3);
        cloud().reset();
    }
}

TEST_F(SACloudStorageControllerTest, EveryPurchaseNoticeRefetchesTheLists) {
    open(cameraChannel());
    struct Case {
        const char* name;
        std::shared_ptr<NSObject> object;
    };
    auto otherChannel = NSNew<SAChannelModel>();
    otherChannel->deviceSn = recorder;
    otherChannel->channelId = "3";
    // The object of the notice makes no difference: for another channel or none, the page still
    // asks for its own lists, as the camera's serial in the requests shows.
    for (const auto& c : {Case{"this channel", page->channelModel()}, Case{"another channel", otherChannel},
                          Case{"no object", nullptr}}) {
        SCOPED_TRACE(c.name);
        // Drops the requests of opening and of the previous notice, so exactly one pair of lists
        // is left to compare.
        cloud().reset();
        NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationCloudStorageBuySuccess, c.object);
        answered();
        const auto lists = sent(kListPath);
        EXPECT_EQ(listStatuses(lists), (std::multiset<long long>{0, 1}));
        for (const auto& body : lists) EXPECT_EQ(body["deviceSn"].stringValue(), camera);
    }
    // A released page hears no more.
    std::weak_ptr<SACloudStorageController> gone = page;
    navigation->setViewControllers({}, false);
    // The stack and the fixture both hold the page, so both have to let go.
    page.reset();
    loop->advance(1);
    // Proves that neither the notification centre nor a waiting block keeps the page alive;
    // without this, the silence checked below would prove nothing about a released page.
    ASSERT_TRUE(gone.expired());
    cloud().reset();
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationCloudStorageBuySuccess, nullptr);
    answered();
    EXPECT_EQ(sentCount(kListPath), 0u);
}

TEST_F(SACloudStorageControllerTest, TheBuyButtonOpensThePurchasePageOfTheChannel) {
    open(cameraChannel());
    auto button = page->submitBtn();
    EXPECT_EQ(button->titleForState(UIControlStateNormal), localized("cloud_open_btn"));
    press(button);
    loop->advance(1);
    auto buy = std::dynamic_pointer_cast<SACloudStorageBuyController>(navigation->topViewController());
    ASSERT_TRUE(buy);
    // Both pages share one channel object.
    EXPECT_EQ(buy->channelModel(), page->channelModel());
}

TEST_F(SACloudStorageControllerTest, APageThatHasLeftTouchesNoHud) {
    buyPackages(1, camera);
    open(cameraChannel());
    ASSERT_EQ(page->dataSource().size(), 1u);
    // The page is covered by another whose spinner is up; its lists come home late.
    cloud().hold(kListPath);
    page->loadData();
    // Two lists from opening plus the two now held back. Waiting for them makes sure they left
    // while the page was still in front.
    EXPECT_TRUE(waitFor([] { return sent(kListPath).size() == 4; }, 20));
    navigation->pushViewController(NSNew<SABaseViewController>(), false);
    window->layoutIfNeeded();
    // This spinner stands for the covering page's own. The late lists must not take it down,
    // although they would on the page in front.
    STProgressHUD::show();
    // The number returned is that of the held requests: both lists were really still out when the
    // page was covered.
    EXPECT_EQ(cloud().release(kListPath), 2);
    answered();
    EXPECT_TRUE(spinnerShows()) << "the next page's spinner stays";

    // A purchase notice while covered: the refetch and its refusal leave the HUD alone.
    cloud().reset();
    // A refusal would normally put a text on the HUD, which would replace the spinner, so
    // spinnerShows() would turn false.
    cloud().force(refusedUndone(kListPath, 500));
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationCloudStorageBuySuccess, nullptr);
    answered();
    EXPECT_EQ(sentCount(kListPath), 2u) << "a covered page still refetches";
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(page->dataSource().size(), 1u);

    // Its own spinner goes with it, and the late answer shows nothing over the next page.
    navigation->popViewControllerAnimated(false);
    answered();
    // Takes down whatever is left of the test's own spinner, so that the one seen next can be put
    // down to the enable request.
    STProgressHUD::dismiss();
    loop->advance(1);
    cloud().hold(kEnablePath);
    page->changeServiceStateWithIndex(0);
    loop->runUntilIdle();
    answerAlert(1);
    EXPECT_TRUE(waitFor([] { return sent(kEnablePath).size() == 1; }, 20));
    // The held answer keeps the request open, and the page's spinner stays up for as long.
    EXPECT_TRUE(spinnerShows());
    navigation->pushViewController(NSNew<SABaseViewController>(), false);
    window->layoutIfNeeded();
    loop->advance(1);
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "the page's own spinner leaves with it";
    // A new spinner is put up after the page's own has gone, so the late success has something it
    // could wrongly hide or overwrite.
    STProgressHUD::show();
    EXPECT_EQ(cloud().release(kEnablePath), 1);
    answered();
    EXPECT_TRUE(spinnerShows()) << "neither hidden nor replaced by the success text";
    // The success still led to a refetch of the lists; the page holds back from the HUD, not from
    // its data.
    EXPECT_EQ(page->dataSource1().size(), 1u) << "the page itself still follows the answer";
}

TEST_F(SACloudStorageControllerTest, ThePageIsLaidOutAboveTheBuyBar) {
    open(cameraChannel());
    const CGFloat safe = lvTabbarSafeBottomMargin();
    const CGSize size = page->view()->bounds().size;
    // The table ends exactly where the buy bar begins, and the bar ends above the bottom safe
    // area, so the two neither overlap nor leave a gap.
    EXPECT_EQ(page->tableview()->frame(), CGRectMake(0, 0, lvScreenWidth(), size.height - safe - A(92)));
    EXPECT_DOUBLE_EQ(page->tableview()->contentInset().bottom, safe + A(30));
    EXPECT_EQ(page->tableview()->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(page->bottomView()->frame(), CGRectMake(0, size.height - safe - A(92), size.width, A(92)));
    const CGRect button = page->submitBtn()->frame();
    EXPECT_DOUBLE_EQ(button.size.width, A(329));
    EXPECT_DOUBLE_EQ(button.size.height, A(44));
    // The button sits in the middle of the bar, in the bar's own coordinates.
    EXPECT_DOUBLE_EQ(CGRectGetMidX(button), size.width / 2);
    EXPECT_DOUBLE_EQ(CGRectGetMidY(button), A(92) / 2);
    // Half of the button's height of A(44), which rounds its ends fully.
    EXPECT_DOUBLE_EQ(page->submitBtn()->layer()->cornerRadius(), A(22));
    EXPECT_TRUE(page->shouldAutorotate());
    EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
}

TEST_F(SACloudStorageControllerTest, PicturesOfTheBoxStatesAndTheOpenAlert) {
    open(cameraChannel());
    picture("cloud_page_off.png");
    navigation->setViewControllers({}, false);
    loop->advance(1);

    buyPackages(4, camera);
    // One of the four goes into effect and three stay waiting, just enough for the expand button
    // to show.
    enableFirstWaiting(camera);
    open(cameraChannel());
    picture("cloud_page_running_collapsed.png");
    press(boxFooter()->expanBtn());
    picture("cloud_page_expanded.png");
    // Folded again, so the next pictures show the collapsed box.
    press(boxFooter()->expanBtn());
    page->rightItemAction();
    loop->advance(1);
    auto settings = std::dynamic_pointer_cast<SACloudStorageSettingController>(navigation->topViewController());
    ASSERT_TRUE(settings && settings->storageSettingBlock());
    // Called while the settings page is still on top, as when a user switches recording off and
    // then goes back.
    settings->storageSettingBlock()(true);
    navigation->popViewControllerAnimated(false);
    answered();
    picture("cloud_page_paused.png");
    // Recording is turned on again, or the gift below would be drawn as paused.
    settings->storageSettingBlock()(false);

    cloud().force(withBody(kListPath, listBody({{91, "Gift month", 1}})));
    page->getComboListWithType(1);
    answered();
    picture("cloud_page_gift.png");

    page->changeServiceStateWithIndex(0);
    // Half a second for the alert to come in before its picture is taken.
    loop->advance(0.5);
    ASSERT_TRUE(shownAlert());
    picture("cloud_page_open_alert.png");
}

}  // namespace

// Back from the purchase page with one more waiting package: the box opens to all of them.
TEST_F(SACloudStorageControllerTest, AfterAPurchaseTheBoxStillExpandsToEveryWaitingPackage) {
    buyPackages(3, camera);
    open(cameraChannel());
    auto over = NSNew<SABaseViewController>();
    navigation->pushViewController(over, false);
    window->layoutIfNeeded();
    // Bought while the page is covered, so the page still holds three packages until the notice or
    // its return makes it ask again.
    buyPackages(1, camera);
    // The notice and the return right after it both set off a load, so two sets of replies arrive
    // close together and the box must end up with the newest list.
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationCloudStorageBuySuccess, page->channelModel());
    navigation->popViewControllerAnimated(false);
    answered();
    // A further second and another round of answers let anything delayed run as well, before the
    // sizes are compared.
    loop->advance(1);
    answered();
    ASSERT_EQ(page->dataSource().size(), 4u);
    // The new package does not unfold the box: four are waiting, two are shown.
    EXPECT_DOUBLE_EQ(boxHeight(), A(10) + A(227) + 2 * A(110));
    press(boxFooter()->expanBtn());
    EXPECT_TRUE(page->isExpand());
    EXPECT_DOUBLE_EQ(boxHeight(), A(10) + A(227) + 4 * A(110));
    EXPECT_EQ(boxCell()->tableview()->numberOfRowsInSection(0), 4);
}

// Scrolled up under the bar, the box's and the grid's contents move with their rows.
TEST_F(SACloudStorageControllerTest, ThePageScrolledUnderTheBarKeepsTheBoxContentInItsRow) {
    buyPackages(4, camera);
    open(cameraChannel());
    // Unfolded to four packages, the box is tall enough to be scrolled far under the bar while
    // part of it stays on screen.
    press(boxFooter()->expanBtn());
    auto table = page->tableview();
    for (CGFloat offset : {120.0, 300.0, 480.0}) {
        SCOPED_TRACE(offset);
        table->setContentOffset(CGPointMake(0, offset));
        // A frame on the screen: the safe areas follow the new places.
        window->render();
        window->layoutIfNeeded();
        auto box = boxCell();
        ASSERT_TRUE(box);
        // The inner table must rest with its content A(36) below its own top. Were its insets to
        // follow the safe area as the row slides under the bar, this offset would change.
        EXPECT_DOUBLE_EQ(box->tableview()->contentOffset().y, -A(36));
        // Converting to a null view gives window coordinates, in which the row of the outer table
        // and the top view of the inner one can be compared.
        const CGRect row = table->convertRectToView(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)), nullptr);
        const CGRect top = box->boxTopView()->convertRectToView(box->boxTopView()->bounds(), nullptr);
        EXPECT_DOUBLE_EQ(top.origin.y, row.origin.y + A(36));
        auto grid = std::dynamic_pointer_cast<SACloudStorageServiceShowCell>(
            table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
        // The grid's row shows from the second offset on.
        ASSERT_EQ(bool(grid), offset > 120);
        if (grid) EXPECT_DOUBLE_EQ(grid->collectionView()->contentOffset().y, 0);
    }
}
