// Adding channels of the account's other devices to the live windows, over the local cloud service and its
// simulated devices: the picker's tree and marks, select all, confirm and the selection after the hand-over in
// the split and the single layout, closing, both looks (pictures under artifacts/), the replies that give no
// picker, and the faults: a build on copies handed over finished, the spinner when no picker follows, a leaf
// without a key, and the player's sixteen window channels.
#include "LivePageTest.h"

#include <set>

#include "TreeView/TreeView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "live/SAAddChannelBackView.h"
#include "live/SATreeTableViewCell.h"
#include "common/hud/SAToastHud.h"
#include "common/hud/STProgressHUD.h"
#include "shell/AppDelegate.h"

namespace {

// A forced answer of the device list.
template <class Change> NimbravaTest::ForcedReply listReply(Change change) {
    // The path is set first and the change fills in the rest, such as a code, an HTTP status, a
    // body or a delay. Fields it leaves alone keep their defaults.
    NimbravaTest::ForcedReply reply;
    reply.path = "/v1/udms/device/list";
    change(reply);
    return reply;
}

// The tests drive the picker through the handlers its controls call, not through synthetic
// touches. The usual path is openPicker(), then row() or child() to find a record, tapRow() or
// tapGroupMark() to choose, and confirm() to hand the choice to the window manager. The helpers
// read the picker through the page each time, so a test that looks at a picker after it closed
// keeps its own pointer.
class SAAddChannelTest : public SARTVideoPreviewPageTest {
protected:
    // An open picker and a landscape page are undone first, while the page still exists, because
    // the base teardown lets go of it. The orientation belongs to the shared device and would
    // otherwise carry over into the next test.
    void TearDown() override {
        if (page && page->selectBackView) page->selectBackView->endSelectChannelIsLand(true);
        if (page && page->isLand) {
            UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
            turn(0);
        }
        SVProgressHUD::dismiss();
        SARTVideoPreviewPageTest::TearDown();
        // The application object is shared, while the delegate belongs to this fixture, so it is
        // taken off before the fixture goes.
        UIApplication::sharedApplication()->setDelegate(nullptr);
    }
    // 1 turns the page to landscape and 0 back to portrait. The second of simulated time lets the
    // turn finish before the layout is read.
    void turn(int orientation) {
        page->setControllerOrientation(orientation);
        loop->advance(1);
        window->layoutIfNeeded();
    }
    // Set by the landscape test alone; the member keeps the delegate alive until the teardown.
    std::shared_ptr<AppDelegate> application;
    // The short side in either orientation: 375 on a screen of 375 x 667, turned or not.
    static CGFloat S() {
        const CGSize size = UIScreen::mainScreen()->bounds().size;
        return std::min(size.width, size.height);
    }
    // The long side in either orientation, 667 on the same screen.
    static CGFloat Lside() {
        const CGSize size = UIScreen::mainScreen()->bounds().size;
        return std::max(size.width, size.height);
    }
    // Null until the page has made its first picker, and a different object after each new
    // opening.
    SASelectAddChannelView::Ptr picker() const {
        return page->selectBackView ? page->selectBackView->allView : nullptr;
    }
    // The add slot's tap, the list reply, the build and the 0.5 s slide.
    SASelectAddChannelView::Ptr openPicker() {
        // The page keeps a closed picker until the list reply makes the next one: wait for that one.
        const auto before = page->selectBackView;
        // The add slot when the shown page has it, else what its tap calls.
        auto slots = manager()->emptyViews;
        // Style 1 marks the add slot. The search runs on a copy of the list, so the iterator stays
        // valid whatever the tap does to the manager's own slots.
        const auto add = std::find_if(slots.begin(), slots.end(), [](const auto& slot) { return slot->style() == 1; });
        if (add != slots.end() && !(*add)->gestureRecognizers().empty())
            manager()->pushDevicesList(*(*add)->gestureRecognizers().front());
        else
            page->pushDevicesListViewController();
        // A picker that merely exists is not enough: it must differ from the earlier one and its
        // build must be handed over. On the first opening the earlier one is null, so any picker
        // counts as new.
        EXPECT_TRUE(waitFor([&] { return page->selectBackView != before && picker() && picker()->isBuilt(); }, kWait));
        // Slightly more than the 0.5 s slide, so the frames read afterwards are the final ones.
        loop->advance(0.6);
        window->layoutIfNeeded();
        return picker();
    }
    SADeviceModel::Ptr row(const std::string& serial) const {
        for (const auto& r : picker()->deviceSourceArray)
            if (r->deviceSn == serial) return r;
        // A missing serial fails the test but still yields an empty record, so the caller's next
        // access does not crash on null.
        ADD_FAILURE() << "no row of " << serial;
        return NSNew<SADeviceModel>();
    }
    SADeviceModel::Ptr child(const std::string& serial, size_t index) const {
        auto r = row(serial);
        // An index past the end gives a new empty record without a failure of its own; the
        // caller's expectation on its fields has to catch it.
        if (index >= r->children.size()) return NSNew<SADeviceModel>();
        return std::static_pointer_cast<SADeviceModel>(r->children[index]);
    }
    void tapRow(const SADeviceModel::Ptr& item) {
        auto tree = picker()->treeView();
        const auto at = tree->rowForItem(item);
        // This assertion leaves only the helper, and the test goes on without the tap.
        ASSERT_TRUE(at) << item->deviceSn << " is not shown";
        // The row is scrolled into view and laid out before the delegate is told of the selection,
        // since the tree has cells only for rows on screen.
        tree->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(*at, 0), UITableViewScrollPositionMiddle, false);
        tree->tableView()->layoutIfNeeded();
        tree->tableView()->tableDelegate().lock()->didSelectRowAtIndexPath(*tree->tableView(), NSIndexPath::indexPathForRow(*at, 0));
    }
    // Scrolls to the row first, because an item off screen has no cell to return. The result is
    // null when the item has no row at all.
    SATreeTableViewCell::Ptr cellOf(const SADeviceModel::Ptr& item) {
        auto tree = picker()->treeView();
        const auto at = tree->rowForItem(item);
        if (!at) return nullptr;
        tree->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(*at, 0), UITableViewScrollPositionMiddle, false);
        return NSDynamicCast<SATreeTableViewCell>(tree->cellForItem(item));
    }
    // The mark is a button of its own: it chooses the group's channels, whereas tapRow() on a
    // group folds it.
    void tapGroupMark(const SADeviceModel::Ptr& group) {
        auto cell = cellOf(group);
        ASSERT_TRUE(cell);
        cell->selectButtonClick(cell->selectButton);
    }
    // Waits past the slide-out, after which the picker is off the screen. Read anything needed
    // from picker() before this call, or hold the pointer.
    void confirm() {
        picker()->sureButtonClickMethod(picker()->sureButton());
        loop->advance(0.6);
        window->layoutIfNeeded();
    }
    // A leaf's selectType is 0 when free, 1 when chosen and 2 when a window already shows it.
    // Chosen leaves therefore count here too, and only type 2 is left out.
    size_t freeLeaves() const {
        return size_t(std::count_if(picker()->allDeviceArray.begin(), picker()->allDeviceArray.end(),
                                    [](const auto& leaf) { return leaf->selectType != 2; }));
    }
    // The HUD settled on the manual clock: gone, or showing a text; false when only the spinner's own time-out
    // would have ended it.
    bool hudSettled() {
        // Each pass moves the clock by 0.05 s and adds it up, so a HUD that settles on the sixth
        // pass has taken about 0.3 s. A sum that reaches the spinner's own delay means the
        // time-out may have ended it, which counts as a failure.
        double advanced = 0;
        const bool settled = waitFor([&] {
            loop->advance(0.05);
            advanced += 0.05;
            return !SVProgressHUD::isVisible() || hudText() != "";
        }, kWait);
        return settled && advanced < STProgressHUD::afterDismissDelay;
    }
    std::vector<std::string> serialsOfList() const {
        std::vector<std::string> serials;
        // Entries read like "LIVENVR16/2", in list order, so one comparison checks both which
        // channels were added and their order.
        for (const auto& entry : manager()->deviceInfoModelArray) serials.push_back(entry->deviceSn + "/" + entry->channelId);
        return serials;
    }
};

TEST_F(SAAddChannelTest, TheAddSlotOpensATreeWithTheSplitsChannelsMarked) {
    // Channels 0 to 3 of the large recorder fill the split, which leaves 4 to 15 free in the
    // picker.
    const auto all = recorderChannels(4);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    auto view = openPicker();
    ASSERT_TRUE(view);
    EXPECT_EQ(hudText(), "") << "the spinner went with the slide-in";
    EXPECT_FALSE(view->landView);

    auto recorder = row(kRecorder);
    ASSERT_EQ(recorder->children.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        auto entry = child(kRecorder, i);
        EXPECT_EQ(entry->selectType, i < 4 ? 2 : 0) << "channel " << i;
        EXPECT_TRUE(entry->isBelongtoNVR);
        EXPECT_EQ(entry->remoteChannel(), int(i));
        EXPECT_EQ(entry->channelCnt, "16");
        EXPECT_EQ(entry->deviceSn, kRecorder);
        EXPECT_TRUE(entry->deviceName.empty()) << "a recorder's entries go by their channel names";
        EXPECT_EQ(picker()->treeView()->levelForItem(entry), 1);
    }
    // Four of sixteen children are shown, and a group takes a mark only when none of its channels
    // is left free.
    EXPECT_EQ(recorder->selectType, 0);
    EXPECT_EQ(recorder->onlineCount, 16);
    auto camera = row(kRelayCamera);
    EXPECT_TRUE(camera->children.empty()) << "a one-channel camera is a leaf row";
    // A camera's single channel is folded into its row: the row takes that channel's id, and its
    // count of "0" says that there is nothing below it.
    EXPECT_EQ(camera->channelCnt, "0");
    EXPECT_EQ(camera->channelId, "0");
    EXPECT_EQ(picker()->treeView()->levelForItem(camera), 0);
    // Every group row starts expanded, its arrow down; leaves show their mark without taking touches.
    EXPECT_TRUE(picker()->treeView()->isCellForItemExpanded(recorder));
    auto cell = cellOf(recorder);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->expandImageV->isHidden());
    EXPECT_TRUE(cell->selectButton->isUserInteractionEnabled());
    // The title carries the online channels over all channels of the recorder.
    EXPECT_NE(cell->customTitleLabel->text().find("(16/16)"), std::string::npos) << cell->customTitleLabel->text();
    auto leafCell = cellOf(child(kRecorder, 0));
    ASSERT_TRUE(leafCell);
    EXPECT_FALSE(leafCell->selectButton->isUserInteractionEnabled());
    EXPECT_TRUE(leafCell->expandImageV->isHidden());
    EXPECT_EQ(leafCell->detailedLabel->text(), L("tvm_online"));

    // Open look: the white sheet below S x 270/750 over the dimmed backdrop; confirm off until a choice.
    EXPECT_EQ(view->frame().origin.y, S() * 270 / 750);
    // The backdrop's alpha and the sheet's position are read after the slide, so these are the
    // resting values. On a screen 375 wide the sheet starts at 375 x 270 / 750 = 135.
    EXPECT_NEAR(page->selectBackView->alpha(), 0.7, 1e-6);
    EXPECT_FALSE(page->selectBackView->isHidden());
    EXPECT_NEAR(view->sureButton()->alpha(), 0.27, 1e-6);
    EXPECT_FALSE(view->sureButton()->isUserInteractionEnabled());
    EXPECT_EQ(view->titleLabel()->text(), L("tvm_my_device"));
    // Looking up cells has scrolled the table, so it goes back to the top for the picture.
    picker()->treeView()->tableView()->setContentOffset(CGPointMake(0, 0));
    saveScreen("live_add_channel_picker.png");
}

TEST_F(SAAddChannelTest, MarksFollowLeafTapsGroupMarksAndSelectAll) {
    const auto all = recorderChannels(4);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    ASSERT_TRUE(openPicker());
    auto view = picker();

    // A channel already shown does nothing; a free one is chosen and unchosen.
    tapRow(child(kRecorder, 0));
    EXPECT_EQ(child(kRecorder, 0)->selectType, 2);
    // The dictionary holds the choices by their index in allDeviceArray, and selectAddMuArray
    // holds the same leaves in the order they were chosen. A shown channel must enter neither.
    EXPECT_TRUE(view->selectDeviceMuDic.empty());
    tapRow(child(kRecorder, 5));
    EXPECT_EQ(child(kRecorder, 5)->selectType, 1);
    EXPECT_EQ(view->selectAddMuArray, (std::vector<SADeviceModel::Ptr>{child(kRecorder, 5)}));
    // The confirm button follows the choice: full alpha and touchable with at least one leaf, 0.27
    // and off with none.
    EXPECT_NEAR(view->sureButton()->alpha(), 1.0, 1e-6);
    EXPECT_TRUE(view->sureButton()->isUserInteractionEnabled());
    EXPECT_EQ(cellOf(child(kRecorder, 5))->selectButton->imageForState(UIControlStateNormal),
              UIImage::imageNamed("device_select_select"));
    tapRow(child(kRecorder, 5));
    EXPECT_EQ(child(kRecorder, 5)->selectType, 0);
    EXPECT_TRUE(view->selectAddMuArray.empty());
    EXPECT_NEAR(view->sureButton()->alpha(), 0.27, 1e-6);

    // The group mark takes every free channel, in order, and leaves the shown ones.
    tapGroupMark(row(kSmallRecorder));
    EXPECT_EQ(row(kSmallRecorder)->selectType, 1);
    ASSERT_EQ(view->selectAddMuArray.size(), 4u);
    // The order matters, because confirm appends the channels to the window list in this order.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(view->selectAddMuArray[i], child(kSmallRecorder, i));
    tapRow(child(kSmallRecorder, 2));
    EXPECT_EQ(row(kSmallRecorder)->selectType, 0) << "a free channel left makes the group unmarked";
    tapRow(child(kSmallRecorder, 2));
    EXPECT_EQ(row(kSmallRecorder)->selectType, 1);
    // A second tap on a fully chosen group takes all its channels back out.
    tapGroupMark(row(kSmallRecorder));
    EXPECT_TRUE(view->selectAddMuArray.empty());
    tapGroupMark(row(kRecorder));
    // 16 channels less the 4 in the split.
    EXPECT_EQ(view->selectAddMuArray.size(), 12u) << "the four shown channels stay out";
    EXPECT_EQ(child(kRecorder, 3)->selectType, 2);
    // Clears the group again, so select all starts from no choice.
    tapGroupMark(row(kRecorder));

    // Select all and none.
    view->allButtonClick(view->allButton());
    EXPECT_TRUE(view->allButton()->isSelected());
    // For the suite's four devices this is 22 leaves less the 4 shown, so 18.
    EXPECT_EQ(view->selectDeviceMuDic.size(), freeLeaves());
    // A key must lead back to its own leaf: the first key, used as an index, gives the first leaf
    // to be added.
    EXPECT_EQ(view->selectAddMuArray.front(), view->allDeviceArray[view->selectDeviceMuDic.begin()->first]);
    EXPECT_EQ(row(kRelayCamera)->selectType, 1);
    // Neither select all nor the second tap that undoes it may touch a shown channel, so type 2
    // stays 2 throughout.
    EXPECT_EQ(child(kRecorder, 0)->selectType, 2);
    view->allButtonClick(view->allButton());
    EXPECT_FALSE(view->allButton()->isSelected());
    EXPECT_TRUE(view->selectDeviceMuDic.empty());
    EXPECT_EQ(child(kRecorder, 7)->selectType, 0);
    EXPECT_EQ(child(kRecorder, 1)->selectType, 2);

    // Choosing every free leaf one by one selects the select-all button.
    for (const auto& leaf : std::vector<SADeviceModel::Ptr>(view->allDeviceArray)) {
        // Leaves already in the split cannot be chosen, so they must not keep the button from
        // turning on.
        if (leaf->selectType == 2) continue;
        // Checked before every tap, so the button may turn on with the last free leaf and no
        // sooner.
        EXPECT_FALSE(view->allButton()->isSelected());
        tapRow(leaf);
    }
    EXPECT_TRUE(view->allButton()->isSelected());
}

TEST_F(SAAddChannelTest, AGroupWhollyInTheSplitIsMarkedAndItsMarkDoesNothing) {
    const auto all = recorderChannels(20);  // the 16 of one recorder, then 4 of the other
    // recorderChannels() reaches the small recorder only after sixteen entries, so the tail is cut
    // out to open that recorder alone.
    std::vector<SAChannelModel::Ptr> small(all.begin() + 16, all.end());
    open(small.front(), small, 1);
    ASSERT_TRUE(waitForPlaying(4));
    ASSERT_TRUE(openPicker());
    // The group takes type 2 from its children, since every one of them is shown. Type 1 would
    // mean chosen in this picker.
    EXPECT_EQ(row(kSmallRecorder)->selectType, 2);
    tapGroupMark(row(kSmallRecorder));
    EXPECT_TRUE(picker()->selectDeviceMuDic.empty());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(child(kSmallRecorder, i)->selectType, 2);
    EXPECT_EQ(cellOf(row(kSmallRecorder))->selectButton->imageForState(UIControlStateNormal), UIImage::imageNamed("no_select_btn"));
}

TEST_F(SAAddChannelTest, ConfirmInTheSplitSelectsTheFirstWindowOfThePageWhenTheAddedDoNotFit) {
    // The four windows of the only page are all taken, so whatever is added must go to a second
    // page.
    const auto all = recorderChannels(4);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    ASSERT_TRUE(openPicker());
    tapRow(child(kSmallRecorder, 1));
    tapRow(row(kRelayCamera));
    // Held here so the closed views can still be examined after the slide.
    auto back = page->selectBackView;
    auto view = picker();
    confirm();
    EXPECT_EQ(view->superview(), nullptr) << "closed with the slide";
    EXPECT_EQ(back->superview(), nullptr);
    EXPECT_TRUE(view->selectDeviceMuDic.empty());
    ASSERT_EQ(manager()->deviceInfoModelArray.size(), 6u);
    // The added channels follow the four old ones in the order they were tapped: the recorder's
    // channel at index 4, the camera at 5.
    EXPECT_EQ(manager()->deviceInfoModelArray[4]->deviceSn, kSmallRecorder);
    EXPECT_EQ(manager()->deviceInfoModelArray[4]->remoteChannel(), 1);
    EXPECT_TRUE(manager()->deviceInfoModelArray[4]->isBelongtoNVR);
    EXPECT_EQ(manager()->deviceInfoModelArray[5]->deviceSn, kRelayCamera);
    EXPECT_FALSE(manager()->deviceInfoModelArray[5]->isBelongtoNVR);
    // The last added channel would be window 6, which is on page 2 of a 4-split. The shown page
    // therefore stays and its first window is selected.
    EXPECT_EQ(manager()->selectedChannel, 1);
    EXPECT_EQ(manager()->moreVideoCurrentPage, 1);
    EXPECT_EQ(manager()->videosArray.size(), 4u) << "the added channels get their windows when their page shows";
    // The next page makes, shows and plays the added channels.
    manager()->moreVideoCurrentPage = 2;
    // The page number has to be set first, as shownWindows() and the layout both go by it.
    manager()->setMoreVideoViewCurrentNumberWithSlide(true);
    ASSERT_EQ(manager()->videosArray.size(), 6u);
    EXPECT_EQ(manager()->videosArray[4]->channelModel()->deviceSn, kSmallRecorder);
    EXPECT_EQ(manager()->videosArray[5]->channelModel()->deviceSn, kRelayCamera);
    // Page 2 holds two windows, the fifth and the sixth.
    EXPECT_TRUE(waitForPlaying(2));
}

TEST_F(SAAddChannelTest, ConfirmInTheSplitSelectsTheLastAddedWhenItFitsAndItPlays) {
    // Two channels open in a 4-split and leave two places free on the page.
    const auto all = recorderChannels(2);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(2));
    ASSERT_EQ(manager()->currentWindowNumber, 4);
    ASSERT_TRUE(openPicker());
    tapRow(row(kCloudCamera));
    confirm();
    ASSERT_EQ(manager()->deviceInfoModelArray.size(), 3u);
    // The third channel still fits on page 1, so the selection moves to it, unlike with a full
    // page.
    EXPECT_EQ(manager()->selectedChannel, 3);
    EXPECT_TRUE(waitForPlaying(3));
    EXPECT_EQ(manager()->videosArray[2]->nLocalChannelNumber(), 3);
}

TEST_F(SAAddChannelTest, ConfirmInTheSingleLayoutShowsTheLastAdded) {
    // No list and no type are given, so the page opens in the single layout.
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    ASSERT_TRUE(openPicker());
    EXPECT_EQ(row(kRelayCamera)->selectType, 2) << "a camera in any window is marked";
    tapRow(child(kRecorder, 2));
    tapRow(child(kRecorder, 9));
    confirm();
    // The camera that was playing stays first, and the two chosen channels follow in tap order.
    EXPECT_EQ(serialsOfList(), (std::vector<std::string>{kRelayCamera + "/0", kRecorder + "/2", kRecorder + "/9"}));
    EXPECT_TRUE(manager()->moreVideoView()->isHidden());
    EXPECT_EQ(manager()->selectedChannel, 3);
    // Windows lie side by side, one width each, so the third starts at two widths.
    EXPECT_DOUBLE_EQ(manager()->videosScrollView->contentOffset().x, manager()->videosScrollView->frame().size.width * 2);
    // In the single layout only the selected window is looked at, so this waits for the newly
    // added channel to play.
    EXPECT_TRUE(waitForPlaying(1));
}

TEST_F(SAAddChannelTest, ConfirmWithoutAChoiceAndATapOnTheBackdropCloseWithoutAdding) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    ASSERT_TRUE(openPicker());
    // Confirm with nothing chosen adds nothing and closes with the slide.
    auto first = page->selectBackView;
    // Both pointers are kept because the later openings replace the page's picker.
    auto firstView = picker();
    firstView->sureButtonClickMethod(firstView->sureButton());
    // The backdrop goes at once while the sheet is still sliding, so the two are checked before
    // and after the clock moves.
    EXPECT_TRUE(first->isHidden());
    EXPECT_NE(firstView->superview(), nullptr) << "still sliding out";
    loop->advance(0.6);
    window->layoutIfNeeded();
    EXPECT_EQ(firstView->superview(), nullptr);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(manager()->deviceInfoModelArray.size(), 1u);
    // The backdrop's tap closes at once, without the slide, and drops the choice.
    ASSERT_TRUE(openPicker());
    auto back = page->selectBackView;
    // The page still held the closed picker until now, so a new object shows that it was not
    // reused.
    EXPECT_NE(back, first);
    tapRow(child(kRecorder, 1));
    ASSERT_FALSE(back->gestureRecognizers().empty());
    back->endSelectChannelIsLand(true);  // what the backdrop's tap calls
    // The clock has not moved since the call, which is what proves that this way out has no slide.
    EXPECT_EQ(back->allView->superview(), nullptr);
    EXPECT_EQ(back->superview(), nullptr);
    EXPECT_EQ(manager()->deviceInfoModelArray.size(), 1u);
    // Each opening starts anew.
    ASSERT_TRUE(openPicker());
    EXPECT_NE(page->selectBackView, back);
    EXPECT_TRUE(picker()->selectDeviceMuDic.empty());
    // Channel 1 was chosen in the picker just dropped; the new tree must start with it free.
    EXPECT_EQ(child(kRecorder, 1)->selectType, 0);
}

TEST_F(SAAddChannelTest, TheLandscapeLookSlidesInFromTheRightAndATurnRemovesItAtOnce) {
    // The delegate is in place before the page opens and is turned.
    application = NSNew<AppDelegate>();
    UIApplication::sharedApplication()->setDelegate(application);
    const auto all = recorderChannels(4);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    turn(1);
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"));
    auto view = openPicker();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->landView);
    // On a screen of 375 x 667 the width is 375 x 550 / 750 = 275, so the sheet starts at x = 667
    // - 275 = 392 and fills the height of 375.
    const CGFloat width = S() * 550 / 750;
    EXPECT_EQ(view->frame(), CGRectMake(Lside() - width, 0, width, S()));
    EXPECT_EQ(page->selectBackView->frame(), CGRectMake(0, 0, Lside(), S()));
    auto cell = cellOf(row(kRecorder));
    ASSERT_TRUE(cell);
    // Cells carry the look themselves, and it decides which arrow images they use.
    EXPECT_TRUE(cell->landView);
    EXPECT_EQ(cell->expandImageV->image(), UIImage::imageNamed("land_down_icon"));
    tapRow(child(kRecorder, 6));
    picker()->treeView()->tableView()->setContentOffset(CGPointMake(0, 0));
    saveScreen("live_add_channel_picker_landscape.png");
    // Collapsing a group turns its arrow up.
    tapRow(row(kRecorder));
    EXPECT_FALSE(picker()->treeView()->isCellForItemExpanded(row(kRecorder)));
    EXPECT_EQ(cellOf(row(kRecorder))->expandImageV->image(), UIImage::imageNamed("land_up_icon"));

    auto back = page->selectBackView;
    // The device's orientation is set before the page is turned, so the two agree.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    turn(0);
    EXPECT_EQ(view->superview(), nullptr) << "a turn removes the picker at once";
    EXPECT_EQ(back->superview(), nullptr);
    // Channel 6 was chosen but never confirmed, so removing the picker must not add it.
    EXPECT_EQ(manager()->deviceInfoModelArray.size(), 4u);
}

TEST_F(SAAddChannelTest, RepliesThatGiveNoPickerEndTheSpinner) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    // In the text column an empty string means that no HUD remains, "*" that some text shows, and
    // anything else is the exact text expected.
    const struct {
        const char* name;
        NimbravaTest::ForcedReply reply;
        std::string text;
    } cases[] = {
        {"refused", listReply([](auto& r) { r.code = 2001L; }), "*"},
        {"transport failure", listReply([](auto& r) { r.httpStatus = 500; }), ""},
        {"malformed", listReply([](auto& r) { r.body = std::string("{\"code\": 1000, \"data\": ["); }), ""},
        {"no device", listReply([](auto& r) { r.body = std::string("{\"code\": 1000, \"data\": {\"deviceList\": []}}"); }), ""},
        {"no channel", listReply([](auto& r) { r.body = std::string("{\"code\": 1000, \"data\": {\"deviceList\": [{\"deviceSn\": \"X\", \"deviceType\": \"NVR\", \"channelList\": []}]}}"); }),
         L("tvm_no_device_add")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message of the case before must be gone, or hudSettled() would take it for this
        // case's answer.
        SVProgressHUD::dismiss();
        loop->advance(1);
        // The reply is forced before the request goes out, and the reset at the end of the pass
        // clears it for the next case.
        cloud->force(c.reply);
        page->pushDevicesListViewController();
        EXPECT_TRUE(hudSettled()) << hudText();
        if (c.text.empty())
            EXPECT_FALSE(SVProgressHUD::isVisible()) << hudText();
        else if (c.text == "*")
            EXPECT_NE(hudText(), "");
        else
            EXPECT_EQ(hudText(), c.text);
        // A case may or may not leave a picker object on the page. If there is one, it and its
        // sheet must be off the screen.
        if (page->selectBackView) {
            EXPECT_EQ(page->selectBackView->superview(), nullptr) << "no picker stays";
            EXPECT_EQ(page->selectBackView->allView->superview(), nullptr);
        }
        cloud->reset();
    }
    EXPECT_EQ(manager()->deviceInfoModelArray.size(), 1u);
}

TEST_F(SAAddChannelTest, AReplyAfterThePageStoppedBeingOnTopEndsTheSpinnerWithoutAPicker) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    // The delay of 300 ms keeps the reply back until the other controller is on top.
    cloud->force(listReply([](auto& r) { r.delayMs = 300; }));
    page->pushDevicesListViewController();
    auto other = NSNew<UIViewController>();
    navigation->pushViewController(other, false);
    window->layoutIfNeeded();
    EXPECT_TRUE(hudSettled()) << "not left for the 30-s time-out";
    EXPECT_EQ(hudText(), "");
    // The page must not even make a picker here, let alone show one.
    EXPECT_FALSE(page->selectBackView);
    // The teardown calls the page's back only while the page is on top, so the other controller
    // has to go first.
    navigation->popViewControllerAnimated(false);
    loop->advance(1);
}

TEST_F(SAAddChannelTest, NoMoreThanSixteenWindowsSoNoTwoShareAPlayerChannel) {
    const auto all = recorderChannels(14);
    open(all.front(), all, 1);
    ASSERT_EQ(manager()->currentWindowNumber, 16) << "fourteen channels open in the sixteen-window split";
    // Four playing windows are enough to go on with; all sixteen are awaited after the channels
    // are added.
    ASSERT_TRUE(waitForPlaying(4));
    ASSERT_TRUE(openPicker());
    tapGroupMark(row(kSmallRecorder));
    ASSERT_EQ(picker()->selectAddMuArray.size(), 4u);
    confirm();
    // 14 + 4 would be 18, so the first two chosen are taken and the other two dropped.
    EXPECT_EQ(manager()->deviceInfoModelArray.size(), 16u) << "two of the four fit";
    auto toast = SAToastHud::shareInstance()->hud();
    ASSERT_TRUE(toast);
    // The user is told of the limit, with the number put into the localized text.
    EXPECT_EQ(toast->label()->text(), NSString::stringWithFormat(L("tvm_add_channel_limit"), 16));
    EXPECT_EQ(manager()->selectedChannel, 16) << "the added fit on the page: the last one is selected";
    ASSERT_TRUE(waitForPlaying(16));
    // Every layout of the sixteen keeps the player channels of the windows it connects apart.
    const auto playerChannels = [&] {
        // A set drops duplicates, so its size equals the number of windows only when no two share
        // a player channel.
        std::set<int> channels;
        for (const auto& w : manager()->videosArray) channels.insert(w->nLocalChannelNumber());
        return channels.size();
    };
    EXPECT_EQ(playerChannels(), 16u);
    // Page 4 of a 4-split shows windows 13 to 16, at indexes 12 to 15.
    manager()->moreVideoCurrentPage = 4;
    manager()->setMoreVideoViewWithWindowNumber(4, true);
    ASSERT_TRUE(waitForPlaying(4));
    // The last window is the small recorder's second channel, one of the two that were added.
    EXPECT_EQ(shownWindows().back()->channelModel()->deviceSn, kSmallRecorder);
    EXPECT_EQ(playerChannels(), 16u);
    ASSERT_TRUE(openPicker());
    tapRow(row(kCloudCamera));
    confirm();
    // With sixteen windows there is no room left, so even a single choice is refused.
    EXPECT_EQ(manager()->deviceInfoModelArray.size(), 16u) << "a full list takes none";
    loop->advance(3);
}

TEST_F(SAAddChannelTest, ALeafTheTreeDoesNotHoldIsIgnored) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    ASSERT_TRUE(openPicker());
    // This record was not made by the build, so the picker has no index for it.
    auto stranger = NSNew<SADeviceModel>();
    stranger->deviceSn = "STRANGER";
    stranger->channelId = "0";
    picker()->chooseLeaf(stranger);
    EXPECT_TRUE(picker()->selectDeviceMuDic.empty()) << "no key 0 for a leaf without one";
    EXPECT_TRUE(picker()->selectAddMuArray.empty());
    EXPECT_EQ(stranger->selectType, 0);
    // A lookup that fell back to index 0 would have chosen the first leaf in the stranger's place.
    EXPECT_EQ(picker()->allDeviceArray.front()->selectType == 1, false);
}

// The build itself, without the page: copies of the service's records, the marks from the split's channels.
TEST(SAAddChannelBuildTest, TheTreeIsBuiltFromCopiesAndHandedOverFinished) {
    // The inputs cover a recorder with several channels, a camera, a recorder with one channel and
    // a device with none, so each way of making a row is taken once.
    auto recorder = NSNew<SADeviceModel>();
    recorder->deviceSn = "R1";
    recorder->deviceType = "NVR";
    recorder->deviceName = "Yard";
    recorder->channelCnt = "3";
    recorder->accessProtocol = "ROROZEDA2";
    for (int i = 0; i < 3; ++i) {
        auto c = NSNew<SAChannelModel>();
        c->channelId = std::to_string(i);
        // One of the three channels is offline, which is why the row's onlineCount is 2 below.
        c->channelState = i == 1 ? "OFFLINE" : "ONLINE";
        recorder->channelList.push_back(c);
    }
    auto camera = NSNew<SADeviceModel>();
    camera->deviceSn = "C1";
    camera->deviceType = "IPC";
    camera->channelCnt = "1";
    auto only = NSNew<SAChannelModel>();
    only->channelId = "0";
    only->channelName = "Gate";
    camera->channelList.push_back(only);
    auto oneChannelRecorder = NSNew<SADeviceModel>();
    oneChannelRecorder->deviceSn = "R2";
    oneChannelRecorder->deviceType = "NVR";
    oneChannelRecorder->deviceName = "Shed";
    oneChannelRecorder->channelList.push_back(NSNew<SAChannelModel>());
    auto empty = NSNew<SADeviceModel>();
    empty->deviceSn = "E1";
    empty->deviceType = "NVR";

    // Each key pairs a serial with a channel number. {"R1", 2} marks that one channel of R1, while
    // 5 and 7 match no channel set up here, so C1 and R2 must be recognised as devices of a single
    // channel.
    const SASelectAddChannelView::ShownKeys shown{{"R1", 2}, {"C1", 5}, {"R2", 7}};
    const auto built = SASelectAddChannelView::buildTree({recorder, nullptr, camera, oneChannelRecorder, empty}, shown);
    // Five entries go in; the null one and the one without channels are skipped.
    ASSERT_EQ(built.rows.size(), 3u) << "a device without channels gives no row";
    // 3 channels of R1, the camera's own row and 1 channel of R2.
    ASSERT_EQ(built.leaves.size(), 5u);
    EXPECT_NE(built.rows[0], recorder) << "a copy, not the service's record";
    EXPECT_TRUE(recorder->children.empty());
    EXPECT_EQ(camera->channelCnt, "1") << "the record is untouched";
    EXPECT_EQ(built.rows[0]->onlineCount, 2);
    EXPECT_EQ(std::static_pointer_cast<SADeviceModel>(built.rows[0]->children[2])->selectType, 2);
    EXPECT_EQ(std::static_pointer_cast<SADeviceModel>(built.rows[0]->children[0])->selectType, 0);
    // Only one of the three channels is shown, so the group stays unmarked.
    EXPECT_EQ(built.rows[0]->selectType, 0);
    EXPECT_EQ(built.rows[1]->channelName, "Gate");
    EXPECT_EQ(built.rows[1]->channelCnt, "0");
    EXPECT_EQ(built.rows[1]->selectType, 2) << "a camera is shown whatever channel number its window has";
    // A camera is row and leaf at once, the same object in both lists, so a mark set through one
    // is seen through the other.
    EXPECT_EQ(built.leaves[3], built.rows[1]);
    auto shed = std::static_pointer_cast<SADeviceModel>(built.rows[2]->children[0]);
    EXPECT_EQ(shed->deviceName, "Shed") << "a one-channel recorder's entry keeps the device name";
    EXPECT_EQ(shed->selectType, 2);
    EXPECT_EQ(built.rows[2]->selectType, 2) << "every child shown marks the group";
    // R1's channel 2, the camera and R2's channel.
    EXPECT_EQ(built.taken, 3u) << "the leaves already in the split, counted by the build";
}

// A recorder of four channels, numbered 0 to 3, as the service lists it.
SADeviceModel::Ptr fourChannelRecorder(const std::string& serial) {
    // The ids matter most here: the tests below mark channels by serial and number.
    auto device = NSNew<SADeviceModel>();
    device->deviceSn = serial;
    device->deviceType = "NVR";
    device->channelCnt = "4";
    for (int i = 0; i < 4; ++i) {
        auto c = NSNew<SAChannelModel>();
        c->channelId = std::to_string(i);
        device->channelList.push_back(c);
    }
    return device;
}

TEST(SAAddChannelBuildTest, ThePickerShowsNoRowUntilTheBuildIsHandedOver) {
    auto device = fourChannelRecorder("R1");
    auto view = NSAlloc<SASelectAddChannelView>();
    view->initWithFrame(CGRectMake(0, 0, 375, 500));
    view->allDeviceSourceArray = {device};
    std::vector<SADeviceModel::Ptr> shownRows;
    int shows = 0;
    // The callback is set before creatUI(), since that call starts the build whose end it reports.
    view->showCallBack = [&](const std::vector<SADeviceModel::Ptr>& rows) {
        ++shows;
        shownRows = rows;
    };
    view->creatUI();
    // The build is finished through the run loop, which has not run yet, so the picker must still
    // be empty.
    EXPECT_FALSE(view->isBuilt());
    EXPECT_EQ(view->treeView()->numberOfRows(), 0);
    auto loop = NSRunLoop::mainRunLoop();
    EXPECT_TRUE(loop->runUntil([&] { return view->isBuilt(); }, 20));
    EXPECT_EQ(shows, 1);
    ASSERT_EQ(shownRows.size(), 1u);
    // One group row and its four channels.
    EXPECT_EQ(view->treeView()->numberOfRows(), 5) << "the group expanded with its channels";
    EXPECT_TRUE(device->children.empty());
}

TEST(SAAddChannelBuildTest, ARecordKeptPastItsTreeStaysWhole) {
    const std::vector<SADeviceModel::Ptr> devices{fourChannelRecorder("R1"), fourChannelRecorder("R2")};
    SADeviceModel::Ptr kept;
    // Weak pointers to another leaf and to a row, so the test can tell whether a kept record holds
    // the rest of the tree.
    std::weak_ptr<SADeviceModel> otherLeaf, otherRow;
    {
        auto built = SASelectAddChannelView::buildTree(devices, {});
        // The last leaf is channel 3 of R2, the first one channel 0 of R1.
        kept = built.leaves.back();
        otherLeaf = built.leaves.front();
        otherRow = built.rows.front();
    }
    // The tree's own object is gone, and the one record kept must hold up neither its siblings nor
    // any row.
    EXPECT_TRUE(otherLeaf.expired());
    EXPECT_TRUE(otherRow.expired());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->deviceSn, "R2");
    EXPECT_EQ(kept->channelId, "3");
    // The long name makes the string allocate, which shows that the record can still be written to
    // after its tree is gone.
    kept->channelName = "a name longer than a short string keeps inside itself";
    EXPECT_EQ(kept->channelName, "a name longer than a short string keeps inside itself");
    EXPECT_EQ(kept->self<SADeviceModel>(), kept);
}

TEST(SAAddChannelBuildTest, TheTreesAbilityListsGoWithItsBlocksAndAWindowsRecordTakesItsOwn) {
    auto device = fourChannelRecorder("R1");
    device->ability = {"talk", "ptz"};
    // Both kinds of list are filled, the device's and the channel's, because a leaf carries both.
    for (const auto& channel : device->channelList) channel->channelAbility = {"physicalcover"};
    SADeviceModel::Ptr kept;
    auto window = NSNew<SAChannelModel>();
    {
        auto built = SASelectAddChannelView::buildTree({device}, {});
        kept = built.leaves.back();
        // The fields are copied while the tree is alive, and the window's record must come out of
        // it with memory of its own.
        SASelectAddChannelView::copyRecordFields(*kept, *window);
    }
    ASSERT_TRUE(kept);
    // A null resource stands for the heap. The tree's lists have one set, so their memory comes
    // from the tree's blocks, and anything meant to outlive the tree must not share it.
    EXPECT_NE(kept->ability.get_allocator().resource, nullptr) << "the tree's record draws its lists from the tree";
    EXPECT_NE(kept->channelAbility.get_allocator().resource, nullptr);
    EXPECT_EQ(device->ability.get_allocator().resource, nullptr) << "the service's record keeps the heap";
    EXPECT_EQ(window->ability.get_allocator().resource, nullptr) << "the window's record holds nothing of the tree";
    EXPECT_EQ(window->channelAbility.get_allocator().resource, nullptr);
    const SADeviceBaseModel::Abilities copy = kept->ability;
    EXPECT_EQ(copy.get_allocator().resource, nullptr) << "a copy of the tree's list takes the heap";
    // Growing the list asks the tree's resource for more memory, which has to work as long as one
    // record of the tree is held.
    kept->ability.push_back("an ability name longer than a short string keeps inside itself");
    EXPECT_EQ(kept->ability.size(), 3u);
    EXPECT_EQ(kept->channelAbility, SADeviceBaseModel::Abilities{"physicalcover"});
    kept.reset();  // the tree's last record, and with it its blocks
    // Read after the last record went, so a list still resting on the tree's memory would show
    // here.
    EXPECT_EQ(window->ability, (SADeviceBaseModel::Abilities{"talk", "ptz"}));
    EXPECT_EQ(window->channelAbility, SADeviceBaseModel::Abilities{"physicalcover"});
}

TEST(SAAddChannelBuildTest, SelectAllCountsTheLeavesInTheSplitOfTheTreeShown) {
    const std::vector<SADeviceModel::Ptr> devices{fourChannelRecorder("R1"), fourChannelRecorder("R2")};
    auto view = NSAlloc<SASelectAddChannelView>();
    view->initWithFrame(CGRectMake(0, 0, 375, 500));
    view->allDeviceSourceArray = devices;
    view->creatUI();
    // The picker's own build must be over first, or its late hand-over could replace the tree
    // applied below.
    ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return view->isBuilt(); }, 20));
    auto chooseAllBut = [&](size_t left) {
        // Chooses every leaf from index left on: with eight leaves and left = 1 that is seven.
        for (size_t i = left; i < view->allDeviceArray.size(); ++i) view->chooseLeaf(view->allDeviceArray[i]);
    };
    // Leaf 0 is in the split, so the seven others are all that can be chosen and the button turns
    // on.
    view->applyBuilt(SASelectAddChannelView::buildTree(devices, {{"R1", 0}}));
    chooseAllBut(1);
    EXPECT_TRUE(view->allButton()->isSelected()) << "every leaf not in the split chosen";
    // Choices are keyed by leaf index, so those made in the first tree must not count for the
    // second.
    view->selectDeviceMuDic.clear();
    view->selectAddMuArray.clear();
    view->applyBuilt(SASelectAddChannelView::buildTree(devices, {}));
    // The same seven choices now leave leaf 0 free. A count of shown leaves carried over from the
    // first tree would turn the button on wrongly.
    chooseAllBut(1);
    EXPECT_FALSE(view->allButton()->isSelected()) << "the new tree has no leaf in the split";
    view->chooseLeaf(view->allDeviceArray[0]);
    EXPECT_TRUE(view->allButton()->isSelected());
}

TEST(SAAddChannelBuildTest, ANewBuildReplacesTheShownTreeAndThePreviousOneIsFreed) {
    std::vector<SADeviceModel::Ptr> devices;
    // 30 recorders of 4 channels give 120 leaves and, fully expanded, 150 rows, far more than fit
    // in the frame.
    for (int d = 0; d < 30; ++d) devices.push_back(fourChannelRecorder("R" + std::to_string(d)));
    auto view = NSAlloc<SASelectAddChannelView>();
    view->initWithFrame(CGRectMake(0, 0, 375, 500));
    view->allDeviceSourceArray = devices;
    int shows = 0;
    view->showCallBack = [&](const std::vector<SADeviceModel::Ptr>&) { ++shows; };
    view->creatUI();
    auto loop = NSRunLoop::mainRunLoop();
    ASSERT_TRUE(loop->runUntil([&] { return view->isBuilt(); }, 20));
    // Weak, so that the test does not itself keep the first tree alive.
    std::weak_ptr<SADeviceModel> oldRow = view->deviceSourceArray.back();
    std::weak_ptr<SADeviceModel> oldLeaf = view->allDeviceArray.back();

    view->applyBuilt(SASelectAddChannelView::buildTree(devices, {{"R29", 2}}));
    // The callback runs for every tree handed over, once for the first build and once for this
    // one.
    EXPECT_EQ(shows, 2);
    const auto tree = view->treeView();
    ASSERT_EQ(tree->numberOfRows(), 30 * 5) << "every group open";
    const auto last = view->deviceSourceArray.back();
    EXPECT_NE(last, oldRow.lock());
    // Row 145 of 150 is the last group, with its four channels in the rows after it.
    EXPECT_EQ(tree->itemForRow(tree->numberOfRows() - 5), last);
    EXPECT_TRUE(tree->isCellForItemExpanded(last));
    EXPECT_LE(tree->visibleCells().size(), 10u) << "cells for the rows on screen only";
    // The new leaves are the ones chosen and keyed.
    const auto leaf = view->allDeviceArray.back();
    view->chooseLeaf(leaf);
    EXPECT_EQ(leaf->selectType, 1);
    ASSERT_EQ(view->selectDeviceMuDic.size(), 1u);
    // The key is the index in the new leaf list, 119 for the last of 120.
    EXPECT_EQ(view->selectDeviceMuDic.begin()->first, view->allDeviceArray.size() - 1);
    EXPECT_EQ(tree->parentForItem(leaf), last);
    // Channel 3 is chosen and 2 is in the split, but 0 and 1 are still free, so the group has no
    // mark yet.
    EXPECT_EQ(last->selectType, 0);
    const size_t n = view->allDeviceArray.size();
    EXPECT_EQ(view->allDeviceArray[n - 2]->selectType, 2) << "channel 2 of the last recorder is in the split";
    // n - 4 and n - 3 are channels 0 and 1 of the last recorder, the two still free. A group of
    // chosen and shown channels gets type 1, not 2.
    view->chooseLeaf(view->allDeviceArray[n - 4]);
    view->chooseLeaf(view->allDeviceArray[n - 3]);
    EXPECT_EQ(last->selectType, 1) << "every free channel of the group chosen";
    // The old tree is freed off the main thread; the cells let go of what they showed as they leave the screen.
    EXPECT_TRUE(loop->runUntil([&] { return oldLeaf.expired(); }, 20)) << "the previous tree is not kept";
    EXPECT_TRUE(loop->runUntil([&] { return oldRow.expired(); }, 20));
    // Nor do the cells that showed a tree replaced since, before any of them is reused.
    std::weak_ptr<SADeviceModel> firstRow = view->deviceSourceArray.front();
    // Without cells on screen the last check would prove nothing about what cells hold. The first
    // row is the one watched, because the test itself still owns the last row and its leaf.
    ASSERT_FALSE(tree->visibleCells().empty());
    view->applyBuilt(SASelectAddChannelView::buildTree(devices, {}));
    EXPECT_TRUE(loop->runUntil([&] { return firstRow.expired(); }, 20)) << "the cells hold none of the replaced tree";
}

}  // namespace
