// The live window manager: split and single layouts by channel count, pages, taps and the layout-switch guards,
// on the manual clock.
#include "LiveWindowManagerTest.h"

namespace {

// Windows are made only when a layout needs them, so three channels still start with one window.
// Both layout guards begin open, so the first switch is allowed at once.
TEST_F(SAAllConnectViewControllerTest, ANewPageHasOneWindowOfItsChannelAndConnectsNothing) {
    // Cleared before the page is opened, so that a connect made while opening would show.
    QZSPlayerSDK::shareInstanceSDK()->clearConnectionRecord();
    open(3);
    ASSERT_EQ(manager->videosArray.size(), 1u);
    EXPECT_EQ(manager->videosArray[0]->channelModel(), manager->channelModel);
    EXPECT_EQ(manager->videosArray[0]->nLocalChannelNumber(), 1);
    EXPECT_EQ(manager->selectedChannel, 1);
    EXPECT_EQ(manager->currentWindowNumber, 4);
    EXPECT_TRUE(manager->moreVideoView()->isHidden());
    EXPECT_TRUE(manager->isChangeSingle());
    EXPECT_TRUE(manager->isChnageMore());
    EXPECT_TRUE(manager->bordView->isHidden());
    EXPECT_TRUE(QZSPlayerSDK::shareInstanceSDK()->connectionRecord().empty());
}

TEST_F(SAAllConnectViewControllerTest, SplitPagesByChannelCount) {
    // In contents, w is a channel's window, + the add slot and . an empty cell. The add slot
    // always follows the last channel, so the page count is channels / windowNumber + 1: 5 / 4 + 1
    // = 2, and 8 / 4 + 1 = 3 with the third page holding only the add slot. The real-time title is
    // expected where the page has no window at all.
    struct Case {
        int channels, windowNumber, page;
        std::vector<std::string> contents;
        int pages;
        bool realTimeTitle;
    } cases[] = {
        {5, 4, 1, {"w1", "w2", "w3", "w4"}, 2, false},
        {5, 4, 2, {"w5", "+", ".", "."}, 2, false},
        {8, 4, 3, {"+", ".", ".", "."}, 3, true},
        {10, 9, 2, {"w10", "+", ".", ".", ".", ".", ".", ".", "."}, 2, false},
        {16, 16, 1, {"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "w10", "w11", "w12", "w13", "w14", "w15", "w16"}, 2, false},
        {0, 4, 1, {"+", ".", ".", "."}, 1, true},
    };
    const std::string realTime = "text " + NSLocalizedString("tvm_real_time_video", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, split " << c.windowNumber << ", page " << c.page);
        open(c.channels);
        owner->calls.clear();
        manager->moreVideoCurrentPage = c.page;
        manager->setMoreVideoViewWithWindowNumber(c.windowNumber, false);
        EXPECT_EQ(splitContents(), c.contents);
        EXPECT_FALSE(manager->moreVideoView()->isHidden());
        EXPECT_TRUE(manager->videosScrollView->isHidden());
        // The pager is as wide as all its pages together, and the offset of page p is p - 1
        // widths.
        EXPECT_EQ(manager->moreVideoView()->contentSize().width, pagerWidth() * c.pages);
        EXPECT_EQ(manager->moreVideoView()->contentOffset().x, pagerWidth() * (c.page - 1));
        EXPECT_EQ(owner->count(realTime), c.realTimeTitle ? 1 : 0);
        EXPECT_EQ(owner->calls.back(), "split");
        // Every window before the page exists, so window i shows channel i; those shown take the split's size.
        for (size_t i = 0; i < manager->videosArray.size(); ++i) {
            const auto& window = manager->videosArray[i];
            EXPECT_EQ(window->nLocalChannelNumber(), int(i) + 1);
            // Windows of earlier pages exist too but are not in the split, so their size setting
            // is not checked.
            if (window->superview() == manager->moreVideoView()) {
                EXPECT_EQ(window->currentWindowNumber(), c.windowNumber);
                EXPECT_EQ(window->channelModel()->deviceSn, "SN" + std::to_string(i + 1));
            }
        }
        settle();
    }
}

TEST_F(SAAllConnectViewControllerTest, ACellOfTheGridIsFoundByTheFramesCentre) {
    open(16);
    manager->setMoreVideoViewWithWindowNumber(9, false);
    const double cw = pagerWidth() / 3, ch = pagerHeight() / 3;
    // The centre picks the cell, and the page is taken off first. The last case is one page and
    // one column across and one row down, so it gives 1 * 3 + 1 + 1 = 5 and not a number counted
    // on from page 1.
    struct Case {
        double x, y;
        int position;
    } cases[] = {{0, 0, 1}, {cw, 0, 2}, {2 * cw, 0, 3}, {0, ch, 4}, {2 * cw, 2 * ch, 9}, {pagerWidth() + cw, ch, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(manager->currentPageNumberView(CGRectMake(c.x, c.y, cw, ch)), c.position) << c.x << ", " << c.y;
    settle();
}

// A single tap is held back until no second tap can follow, so the clock must pass 0.2 s before
// its effect can be checked.
TEST_F(SAAllConnectViewControllerTest, TapsSelectInTheSplitAndTwoWithinAFifthOfASecondSwitchLayouts) {
    open(6);
    manager->setMoreVideoViewWithWindowNumber(4, false);
    settle();
    owner->calls.clear();
    const auto third = manager->videosArray[2];
    // Two taps 0.25 s apart: two single taps.
    tap(third);
    loop->advance(0.25);
    tap(third);
    // Lets the second tap's wait run out as well. Without it only one single tap would have been
    // counted.
    loop->advance(0.25);
    EXPECT_EQ(owner->count("controls"), 2);
    EXPECT_EQ(manager->selectedChannel, 3);
    EXPECT_EQ(manager->bordView->superview(), third);
    EXPECT_FALSE(manager->bordView->isHidden());
    EXPECT_EQ(owner->count("title 3/4"), 2);
    EXPECT_FALSE(manager->moreVideoView()->isHidden());

    // 0.15 s apart: one double tap, to the single layout at that window.
    owner->calls.clear();
    const auto second = manager->videosArray[1];
    tap(second);
    loop->advance(0.15);
    tap(second);
    ASSERT_TRUE(loop->runUntil([&] { return manager->moreVideoView()->isHidden(); }, 20));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(owner->count("controls"), 0);
    EXPECT_EQ(manager->selectedChannel, 2);
    EXPECT_EQ(manager->changeShowWindowNumber, 1);
    // Window 2 is the second page of the single layout, one width in.
    EXPECT_EQ(manager->videosScrollView->contentOffset().x, manager->videosScrollView->bounds().size.width);
    EXPECT_EQ(owner->count("release 3"), 1);  // the window left
    EXPECT_EQ(owner->count("single"), 1);
    // Runs past the 0.2 s wait, so a single tap still pending would have shown itself by now.
    loop->advance(0.3);
    EXPECT_EQ(owner->count("controls"), 0);  // the second tap's pending single tap was dropped
}

// Each switch closes the guard for switching back, and the guard opens again after 0.5 s. The
// manual clock lets both sides of that limit be checked.
TEST_F(SAAllConnectViewControllerTest, LayoutSwitchesAreGuardedForHalfASecond) {
    open(6);
    manager->setMoreVideoViewWithWindowNumber(4, false);
    // quiet() is used here and not settle(), because the guard has to be still closed for the next
    // check.
    ASSERT_TRUE(quiet());
    // Just built: a double tap does not go back to one window yet.
    EXPECT_FALSE(manager->isChangeSingle());
    manager->twoTap(manager->videosArray[0]);
    loop->runUntilIdle();
    EXPECT_FALSE(manager->moreVideoView()->isHidden());
    loop->advance(0.5);
    EXPECT_TRUE(manager->isChangeSingle());
    // While the realtime requests are out, no double tap at all.
    manager->canOperation = false;
    manager->twoTap(manager->videosArray[0]);
    loop->runUntilIdle();
    EXPECT_FALSE(manager->moreVideoView()->isHidden());
    // The guard time has already passed, so canOperation alone was holding the double tap back.
    manager->canOperation = true;
    manager->twoTap(manager->videosArray[0]);
    ASSERT_TRUE(loop->runUntil([&] { return manager->moreVideoView()->isHidden(); }, 20));
    ASSERT_TRUE(quiet());
    // Just switched to one window: a double tap does not split again within 0.5 s.
    EXPECT_FALSE(manager->isChnageMore());
    manager->twoTap(manager->videosArray[0]);
    loop->runUntilIdle();
    EXPECT_TRUE(manager->moreVideoView()->isHidden());
    loop->advance(0.5);
    EXPECT_TRUE(manager->isChnageMore());
    // The split appears within the call itself, with no need to run the loop first.
    manager->twoTap(manager->videosArray[0]);
    EXPECT_FALSE(manager->moreVideoView()->isHidden());
    settle();
}

TEST_F(SAAllConnectViewControllerTest, SplittingFromWindowTwelveShowsItsPage) {
    open(20);
    manager->creatSingleVideoView();
    // Steps past the guard set by building the single layout.
    loop->advance(0.5);
    manager->setSingleVideoViewSelectChannel(12);
    ASSERT_TRUE(quiet());
    // Channel 12 is the twelfth page, eleven widths in.
    EXPECT_EQ(manager->videosScrollView->contentOffset().x, manager->videosScrollView->bounds().size.width * 11);
    // Sets the split size that the double tap returns to.
    manager->currentWindowNumber = 9;
    manager->twoTap(manager->videosArray[11]);
    EXPECT_EQ(manager->moreVideoCurrentPage, 2);  // 12 / 9 = 1, remainder 3
    // Page 2 of a nine-way split starts at (2 - 1) * 9 + 1 = 10, so window 12 is its third window
    // and keeps the selection border.
    EXPECT_EQ(splitContents().front(), "w10");
    EXPECT_EQ(manager->bordView->superview(), manager->videosArray[11]);
    settle();
}

TEST_F(SAAllConnectViewControllerTest, TurningASplitPageSelectsItsFirstWindow) {
    open(6);
    manager->setMoreVideoViewWithWindowNumber(4, false);
    settle();
    owner->calls.clear();
    // Setting the offset in code does not send the end of deceleration, so the delegate method is
    // called by hand afterwards, as it would be at the end of a swipe.
    manager->moreVideoView()->setContentOffset(CGPointMake(pagerWidth(), 0));
    manager->scrollViewDidEndDecelerating(*manager->moreVideoView());
    EXPECT_EQ(manager->moreVideoCurrentPage, 2);
    EXPECT_EQ(manager->selectedChannel, 5);
    // The page text comes before any other owner call. Six channels in fours make 6 / 4 + 1 = 2
    // pages.
    EXPECT_EQ(owner->calls.front(), "page 2/2");
    EXPECT_EQ(owner->count("release 5"), 1);
    EXPECT_EQ(splitContents(), (std::vector<std::string>{"w5", "w6", "+", "."}));
    settle();
    EXPECT_TRUE(manager->isChangeSingle());
}

// Every model with the serial is updated, not just the first one found, because one device can
// have several channels.
TEST_F(SAAllConnectViewControllerTest, ANewPasswordReachesOnlyThatDevicesChannels) {
    open(4);
    manager->deviceInfoModelArray[2]->deviceSn = "SN1";  // a second channel of the first device
    for (const auto& model : manager->deviceInfoModelArray) model->devicePwd = "old";
    manager->updateDevicePassword("SN1", "new");
    std::vector<std::string> passwords;
    for (const auto& model : manager->deviceInfoModelArray) passwords.push_back(model->devicePwd);
    EXPECT_EQ(passwords, (std::vector<std::string>{"new", "old", "new", "old"}));
    // An empty serial must not be taken as matching every device.
    manager->updateDevicePassword("", "none");
    EXPECT_EQ(manager->deviceInfoModelArray[1]->devicePwd, "old");
}

TEST_F(SAAllConnectViewControllerTest, TheAddSlotAsksTheOwnerAndSharedChannelsHaveNoPermissions) {
    open(2, "SHARED");
    manager->setMoreVideoViewWithWindowNumber(4, false);
    settle();
    for (const auto& window : manager->videosArray) {
        EXPECT_FALSE(window->isSupportTalk());
        EXPECT_FALSE(window->isSupportCloudPZT());
        EXPECT_FALSE(window->isSupportCloudBack());
        EXPECT_FALSE(window->isSupportLocalBack());
    }
    // Two channels in a four-way split leave two cells, and the first of them is the add slot,
    // marked by style 1.
    ASSERT_FALSE(manager->emptyViews.empty());
    const auto add = manager->emptyViews.front();
    ASSERT_EQ(add->style(), 1);
    ASSERT_FALSE(add->gestureRecognizers().empty());
    // Calls the tap's handler directly with the slot's own recognizer, so no touch or clock is
    // needed.
    manager->pushDevicesList(*add->gestureRecognizers().front());
    EXPECT_EQ(owner->count("push"), 1);
}

}  // namespace

namespace {

// The connecting half, fed replies as the device service gives them; the player SDK's devices are where
// nothing listens, so a connect only shows in the SDK's call record.
class SAAllConnectViewControllerConnectTest : public SAAllConnectViewControllerTest {
protected:
    // The port in use is kept so TearDown can put it back, since the SDK is shared by all tests.
    // The record is cleared last, leaving only what the test does.
    void SetUp() override {
        SAAllConnectViewControllerTest::SetUp();
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        _endpointPort = sdk->deviceEndpointPort();
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", NimbravaTest::closedLoopbackPort()));
        sdk->clearConnectionRecord();
    }
    // The base fixture goes down first, while the endpoint is still the closed port, so a connect
    // made late by a window finds nothing listening.
    void TearDown() override {
        SAAllConnectViewControllerTest::TearDown();
        QZSPlayerSDK::shareInstanceSDK()->setDeviceEndpoint("127.0.0.1", _endpointPort);
    }
    // Builds one channel's entry. Its code is separate from the code of the whole reply, so a
    // reply of 1000 can still carry a refused channel.
    static PlistValue entry(int code, const std::string& serial, const std::string& password = "pw") {
        return PlistValue(NSDictionary{{"code", code}, {"sn", serial}, {"ip", "10.1.1.1"}, {"port", "0"},
                                       {"user", "viewer"}, {"password", password}});
    }
    int _endpointPort = 0;
};

// Entries are matched to windows by position in the list passed in, not by serial. The windows are
// given as 1, 3, 2, 4, so the second entry, a refusal, belongs to window 3 and the third to window
// 2.
TEST_F(SAAllConnectViewControllerConnectTest, EntriesGoToTheirWindowsInOrder) {
    open(4);
    manager->setMoreVideoViewWithWindowNumber(4, false);
    settle();
    const auto& w = manager->videosArray;
    // One window has no stream type and the other has HD, and both are expected to connect.
    w[0]->setStreamBtnType("");
    w[1]->setStreamBtnType("HD");
    // Drops what building the split recorded, so the record can be compared whole at the end.
    QZSPlayerSDK::shareInstanceSDK()->clearConnectionRecord();
    const PlistValue reply(NSDictionary{
        {"code", 1000},
        {"data", PlistValue::array({entry(1000, "SN1"), entry(3007, "SN2"), entry(1000, "SN3", "a\\b\"c/d")})}});
    manager->connectVideoView({w[0], w[2], w[1], w[3]}, reply);
    EXPECT_EQ(w[0]->videoStatus(), 2);
    EXPECT_EQ(w[0]->channelModel()->deviceUser(), "viewer");
    EXPECT_EQ(w[0]->channelModel()->devicePwd, "pw");
    EXPECT_TRUE(w[0]->connectChannel());
    EXPECT_EQ(w[2]->videoStatus(), 1);  // the service refused its channel
    // The service's code is stored with 10000 added: 10000 + 3007 = 13007.
    EXPECT_EQ(w[2]->connectErrorCode(), 13007);
    EXPECT_EQ(w[2]->statusLabel()->text(), SAVideoTool::getServeceDetailCode(PlistValue(3007)));
    EXPECT_TRUE(manager->backRefresh);
    EXPECT_EQ(w[1]->videoStatus(), 2);
    EXPECT_EQ(w[1]->channelModel()->devicePwd, "a\\b\"c/d");  // kept whole
    EXPECT_EQ(w[3]->videoStatus(), 1);  // no entry: still loading
    const auto record = QZSPlayerSDK::shareInstanceSDK()->connectionRecord();
    // Only the windows with an accepted entry reach the SDK, in the order of the entries. The
    // refused window and the one without an entry make no call.
    EXPECT_EQ(record, (std::vector<std::string>{"deviceConnect:1", "deviceConnect:2"}));
}

// A missing key, a null and a value that is not a list all count as no data. The first reply has
// the code 1000 and fails all the same.
TEST_F(SAAllConnectViewControllerConnectTest, AReplyWithoutDataFailsEveryWindow) {
    open(2);
    manager->setMoreVideoViewWithWindowNumber(4, false);
    settle();
    const auto& w = manager->videosArray;
    for (const auto& reply : {PlistValue(NSDictionary{{"code", 1000}}), PlistValue(NSDictionary{{"data", PlistValue()}}),
                              PlistValue(NSDictionary{{"data", "text"}})}) {
        // Clears the text left by the round before, so each reply has to write the failure on
        // window 1 anew.
        w[0]->showOnlyLabel("");
        manager->connectVideoView({w[0], w[1]}, reply);
        EXPECT_EQ(w[0]->statusLabel()->text(), NSLocalizedString("tvm_connect_fail", ""));
        EXPECT_EQ(w[1]->statusLabel()->text(), NSLocalizedString("tvm_connect_fail", ""));
    }
    EXPECT_TRUE(QZSPlayerSDK::shareInstanceSDK()->connectionRecord().empty());
}

TEST_F(SAAllConnectViewControllerConnectTest, TheConnectTextKeepsBackslashesQuotesAndSlashes) {
    // The password is p\w"d/x once the C++ escapes are read. The text is parsed back to show that
    // nothing was lost or doubled.
    const std::string text = SAAllConnectViewController::connectTextOf(entry(1000, "SN/1", "p\\w\"d/x"));
    const PlistValue back = NSJSONSerialization::JSONObjectWithData(text);
    EXPECT_EQ(back["password"].stringValue(), "p\\w\"d/x");
    EXPECT_EQ(back["sn"].stringValue(), "SN/1");
    // JSON allows a slash to be written with or without a backslash and both parse the same, so
    // the raw text has to be searched for the escaped form.
    EXPECT_EQ(text.find("\\/"), std::string::npos);
    EXPECT_NE(text.find('\n'), std::string::npos);  // pretty-printed
}

// A player channel's slot is (number - 1) % 16, so 1 and 17 share slot 0. Windows on the same page
// must have distinct slots, while windows on different pages may share one.
TEST_F(SAAllConnectViewControllerConnectTest, SplitPagesGiveTheirWindowsDistinctPlayerChannels) {
    open(20);
    manager->setMoreVideoViewWithWindowNumber(16, false);
    settle();
    manager->moreVideoCurrentPage = 2;
    manager->setMoreVideoViewWithWindowNumber(16, true);
    // Windows 17 to 20 keep their numbers (slots 0 to 3).
    for (int i = 16; i < 20; ++i) EXPECT_EQ(manager->videosArray[size_t(i)]->nLocalChannelNumber(), i + 1);
    settle();
    // Page 1 again: windows 1 to 4 share slots with 17 to 20 of the other page only, so keep theirs too.
    manager->moreVideoCurrentPage = 1;
    manager->setMoreVideoViewWithWindowNumber(16, true);
    std::vector<int> slots;
    for (int i = 0; i < 16; ++i) slots.push_back((manager->videosArray[size_t(i)]->nLocalChannelNumber() - 1) % 16);
    std::sort(slots.begin(), slots.end());
    // After sorting, equal slots would be neighbours, so unique returning the end means there were
    // none.
    EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end());
    settle();
    // A page whose windows collide gets the free slots from the pool's end.
    open(3);
    manager->setMoreVideoViewWithWindowNumber(4, false);
    settle();
    // (17 - 1) % 16 = 0, the same as (1 - 1) % 16 for window 1.
    manager->videosArray[2]->setNLocalChannelNumber(17);  // slot 0, as window 1's
    // The pool holds slots as text, counted from 0, and is replaced by a short list so the choice
    // can be foretold.
    manager->allChannelArray = {"0", "1", "2", "3", "14", "15"};
    manager->judgeRepeatLocalChannelVideoView(nullptr);
    // Slot 15 is the last in the pool and not in use, so the window gets number 15 + 1 = 16.
    EXPECT_EQ(manager->videosArray[2]->nLocalChannelNumber(), 16);
    // Searching from the end, 15 and 14 are passed over as taken, and 3 is the next one left.
    EXPECT_EQ(manager->filterLocalChannelHaveArray({"15", "14"}), "3");
}

}  // namespace
