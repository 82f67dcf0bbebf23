// The installer's remote-operation list against the local service: its layout, camera, NVR and DVR rows, an
// NVR opened and closed by its header, an NVR without channels, the preview opened from a row (a missing
// channel id as "0"), the code page and its refresh block, refused, failed and unreadable replies keeping the
// list, the empty state, the contractor root's way to the list, and no password or code in the logs.

#include <gtest/gtest.h>

#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITabBarItem.h"
#include "UIKit/UIWindow.h"
#include "contractor/SAContractorsBabBarController.h"
#include "shell/SANavigationController.h"
#include "network/requests/SAMineModuleRequest.h"
#include "support/LogCapture.h"
#include "app/contractor/list/RemoteListTestSupport.h"

using namespace RemoteListTest;

namespace {

// Scales a length for the current screen width with lvAdaptedWidth. Expectations that use it
// follow the screen, while bare numbers such as 16, 44 or 50 are lengths that stay the same on
// every width.
CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }

// A camera, a closed NVR of three channels and a DVR of two.
json threeDevices() {
    // The order matters: section numbers and identifiers follow it, so the camera is section 0,
    // the NVR section 1 ("remoteHeader1", "remoteDebug1-2") and the DVR section 2. The NVR's
    // middle channel gives its id as a number and the others as strings, so opening that section
    // also covers a reply that mixes both forms.
    return json::array({remoteDevice("CAMA1", "IPC", "PUBLICCLOUD", json::array({remoteChannel("0", "Gate")})),
                        remoteDevice("NVRB2", "NVR", "REDERIRE1",
                                     json::array({remoteChannel("0", "C1"), remoteChannel(1, "C2"), remoteChannel("2", "C3")})),
                        remoteDevice("DVRC3", "DVR", "ROROZEDA2", json::array({remoteChannel("0", "D1"), remoteChannel("1", "D2")}))});
}

}  // namespace

TEST_F(RemoteListPageTest, TheListFollowsTheDesign) {
    open(listReply(threeDevices()));
    EXPECT_EQ(page->title(), localized("remote_operation"));
    const auto bodies = sent(kListPath);
    ASSERT_EQ(bodies.size(), 1u) << "one request, at once";
    EXPECT_EQ(bodies[0].count(), 0u) << "an empty body";

    const CGRect bounds = page->view()->bounds();
    const CGFloat bar = SAContractorsRemoteOperationController::bottomBarHeight();
    // The status bar plus a 44-point navigation bar picks the bar's height. With a status bar of
    // 20 the sum is 64, which is not above 64, so the bar is A(30) + 44; with one of 44 the sum is
    // 88 and the bar is A(30) + 78.
    EXPECT_DOUBLE_EQ(bar, A(30) + (lvStatusBarHeight() + 44 > 64 ? 78 : 44));
    EXPECT_EQ(page->reSearchView->frame(), CGRectMake(0, bounds.size.height - bar, bounds.size.width, bar));
    EXPECT_EQ(hex(page->reSearchView->backgroundColor()), "#FFFFFF");
    // The table stops 10 points above the bottom bar, so its last row cannot end up under the
    // accept button.
    EXPECT_EQ(page->tableView->frame(), CGRectMake(0, 0, bounds.size.width, bounds.size.height - bar - 10));
    EXPECT_EQ(page->tableView->style(), UITableViewStylePlain);
    EXPECT_EQ(page->tableView->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(hex(page->tableView->backgroundColor()), "#FFFFFF");
    // In UIKit an estimate of zero turns height estimates off, so the content height comes from
    // the exact row heights the page returns.
    EXPECT_DOUBLE_EQ(page->tableView->estimatedRowHeight(), 0);

    auto header = page->tableView->tableHeaderView();
    ASSERT_TRUE(header);
    ASSERT_EQ(header->subviews().size(), 2u);
    EXPECT_EQ(header->subviews()[0]->frame(), CGRectMake(0, 0, lvScreenWidth(), 10));
    EXPECT_EQ(hex(header->subviews()[0]->backgroundColor()), "#F7F7F8");
    auto tips = std::dynamic_pointer_cast<UILabel>(header->subviews()[1]);
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->text(), localized("waitting_to_operation"));
    EXPECT_EQ(tips->frame(), CGRectMake(16, 10, lvScreenWidth() - 32, A(48)));
    EXPECT_EQ(tips->numberOfLines(), 0);
    EXPECT_DOUBLE_EQ(header->frame().size.height, 10 + A(48));

    const auto& button = page->sureButton;
    // The button sits at the top of the bar, inset by A(35) on both sides. The corner radius of 22
    // checked next is half its height of 44, which gives it round ends.
    EXPECT_EQ(button->frame(), CGRectMake(A(35), 0, bounds.size.width - 2 * A(35), 44));
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), 22);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->titleForState(UIControlStateNormal), localized("accept_operation_and_maintenance"));
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateNormal)) << "btn_press_normal";
    EXPECT_EQ(button->accessibilityIdentifier(), "remoteAccept");

    // Sections by device in reply order; the NVR closed, the camera and the DVR one row each.
    ASSERT_EQ(table().numberOfSections(), 3);
    // The DVR shows that having several channels is not what makes a section foldable: it lists D1
    // and D2 and still gets one row titled with its serial. The empty inner list is the closed
    // NVR, which keeps its section but has no rows.
    EXPECT_EQ(titles(), (std::vector<std::vector<std::string>>{{"CAMA1"}, {}, {"DVRC3"}}));
    // A height of 0.01 stands for no visible header. Only an NVR that has channels gets the 50
    // points; the test of an NVR without channels expects 0.01 for it as well.
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), 0), 0.01);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), 1), 50);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), 2), 0.01);
    for (NSInteger section = 0; section < 3; ++section) EXPECT_DOUBLE_EQ(page->heightForFooterInSection(table(), section), 0.01);
    // The cast gives null both for no view and for a view of another type, so either answer is
    // accepted for a camera's section.
    EXPECT_FALSE(std::dynamic_pointer_cast<SAContractorsRemoteOperationHeaderView>(page->viewForHeaderInSection(table(), 0)));
    auto nvrHeader =
        std::dynamic_pointer_cast<SAContractorsRemoteOperationHeaderView>(page->viewForHeaderInSection(table(), 1));
    ASSERT_TRUE(nvrHeader);
    EXPECT_EQ(nvrHeader->reuseIdentifier(), "SAContractorsRemoteOperationHeaderView");
    // This header comes straight from the page's delegate method and not from the table's own
    // layout, so it has to be given a frame and laid out before the frames of its subviews can be
    // read.
    nvrHeader->setFrame(CGRectMake(0, 0, lvScreenWidth(), 50));
    nvrHeader->layoutIfNeeded();
    EXPECT_EQ(nvrHeader->titleLabel->text(), "NVRB2");
    EXPECT_TRUE(nvrHeader->selectedButton->isSelected()) << "closed: the arrow selected";
    EXPECT_FALSE(nvrHeader->selectedButton->isHidden());
    EXPECT_FALSE(nvrHeader->selectedButton->isUserInteractionEnabled());
    EXPECT_EQ(nvrHeader->selectedButton->frame(), CGRectMake(18, 16, 18, 18));
    // The parts follow each other with gaps of 15: the arrow ends at 18 + 18 = 36, the icon starts
    // at 51 and ends at 51 + A(40), and the title starts at 66 + A(40). The arrow's top of 16
    // centres its 18 points in the 50 of the header.
    EXPECT_EQ(nvrHeader->icon->frame(), CGRectMake(51, (50 - A(40)) / 2, A(40), A(40)));
    EXPECT_EQ(nvrHeader->titleLabel->frame(), CGRectMake(66 + A(40), 16, 200, 18));
    EXPECT_EQ(nvrHeader->accessibilityIdentifier(), "remoteHeader1");

    auto camera = cell(0, 0);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->reuseIdentifier(), "SAContractorsRemoteOperationCell");
    EXPECT_EQ(camera->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table(), NSIndexPath::indexPathForRow(0, 0)), A(66));
    EXPECT_EQ(camera->icon->frame(), CGRectMake(16, (A(66) - A(40)) / 2, A(40), A(40)));
    EXPECT_EQ(camera->titleLabel->frame(), CGRectMake(31 + A(40), (A(66) - 18) / 2, 200, 18));
    // The button is 66 wide and keeps a right margin of 16, hence the 82. Icon, title and button
    // are each centred on the row height of A(66), so a change of that height moves all three.
    EXPECT_EQ(camera->selectedButton->frame(), CGRectMake(lvScreenWidth() - 82, (A(66) - 28) / 2, 66, 28));
    EXPECT_EQ(camera->selectedButton->titleForState(UIControlStateNormal), localized("debugging"));
    EXPECT_EQ(hex(camera->selectedButton->titleColorForState(UIControlStateNormal)), "#0095FF");
    EXPECT_DOUBLE_EQ(camera->selectedButton->layer()->cornerRadius(), 14);
    // The order is top, left, bottom, right, so the large inset of 100 is on the left, the side
    // where the title is.
    EXPECT_EQ(LVButton::lv_touchAreaInsets(camera->selectedButton), UIEdgeInsetsMake(10, 100, 10, 10));
    // A device shown as a single row is named by its section alone. Channel rows of an NVR add the
    // row after a dash, as in "remoteDebug1-2", so the two forms cannot collide.
    EXPECT_EQ(camera->selectedButton->accessibilityIdentifier(), "remoteDebug0");
    EXPECT_EQ(cell(2, 0)->selectedButton->accessibilityIdentifier(), "remoteDebug2");
    EXPECT_FALSE(emptyShows());
    picture("remote_operation_list_closed.png");
}

TEST_F(RemoteListPageTest, TheNVRHeaderOpensAndClosesItsSection) {
    open(listReply(threeDevices()));
    tapShown("remoteHeader1");
    EXPECT_TRUE(page->dataArr()[1]->isOpen);
    // Channel rows are titled with the serial and a number counted from 1, so the channels with
    // ids 0, 1 and 2 read _1, _2 and _3. The channel names C1 to C3 from the reply do not appear.
    EXPECT_EQ(titles(), (std::vector<std::vector<std::string>>{{"CAMA1"}, {"NVRB2_1", "NVRB2_2", "NVRB2_3"}, {"DVRC3"}}));
    for (NSInteger row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto channel = cell(1, row);
        // A camera's icon starts at 16, so the 64 here sets a channel apart from a device that has
        // a row of its own.
        EXPECT_DOUBLE_EQ(channel->icon->frame().origin.x, 64) << "channels indented";
        EXPECT_EQ(channel->selectedButton->accessibilityIdentifier(), "remoteDebug1-" + std::to_string(row));
    }
    // The header is looked up in the window again after the tap, because the arrow must be right
    // on the view that is now on screen and not just on one made before the section changed.
    auto header = std::dynamic_pointer_cast<SAContractorsRemoteOperationHeaderView>(shown("remoteHeader1"));
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->selectedButton->isSelected()) << "open: the arrow up";
    EXPECT_TRUE(shown("remoteDebug1-2")) << "the rows are on screen";
    picture("remote_operation_list_open.png");

    tapShown("remoteHeader1");
    EXPECT_FALSE(page->dataArr()[1]->isOpen);
    EXPECT_EQ(rows(1), 0);
    EXPECT_FALSE(shown("remoteDebug1-0"));

    // A new load closes it again.
    tapShown("remoteHeader1");
    // The section has to be open at this point; otherwise the zero rows after the pull would say
    // nothing about the load closing it.
    ASSERT_EQ(rows(1), 3);
    pull(listReply(threeDevices()));
    EXPECT_EQ(rows(1), 0);
}

TEST_F(RemoteListPageTest, AnNVRWithoutChannelsTakesNoSpace) {
    // Both devices have an empty channel list, but the types are treated differently: the NVR in
    // section 0 gets no row at all, while the camera in section 1 keeps its one row.
    open(listReply(json::array({remoteDevice("NVRE1", "NVR", "REDERIRE1", json::array()),
                                remoteDevice("CAMN2", "IPC", "REDERIRE1", json::array())})));
    ASSERT_EQ(table().numberOfSections(), 2);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), 0), 0.01);
    EXPECT_EQ(rows(0), 0);
    // The page still makes a header view for an NVR without channels, although its height is only
    // 0.01. The arrow is hidden because there is nothing to open.
    auto header = std::dynamic_pointer_cast<SAContractorsRemoteOperationHeaderView>(page->viewForHeaderInSection(table(), 0));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->selectedButton->isHidden());
    // A camera without a channel: one blank row, nothing to debug.
    ASSERT_EQ(rows(1), 1);
    auto blank = cell(1, 0);
    EXPECT_EQ(blank->titleLabel->text(), "");
    EXPECT_TRUE(blank->selectedButton->isHidden());
    // The handler is called directly because the hidden button cannot be tapped. This shows that
    // the handler itself does nothing without a channel and does not depend on the button being
    // hidden.
    blank->selectedButtonDidClicked(blank->selectedButton);
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(RemoteListPageTest, DebuggingOpensThePreviewOfThatChannel) {
    // Devices of the signed-in account itself, so the preview reaches them.
    const struct {
        json device;
        const char* tapped;
        bool openFirst;
        const char* serial;
        const char* channel;
        bool nvr;
    } cases[] = {
        {remoteDevice(camera, "IPC", "ROROZEDA2", json::array({remoteChannel("0", "Door")}), "campass1", "admin"), "remoteDebug0",
         false, nullptr, "0", false},
        {remoteDevice(recorder, "NVR", "REDERIRE1", json::array({remoteChannel("0", "A"), remoteChannel(2, "C", {"talk"})}),
                      "nvrpass1", "admin"),
         "remoteDebug0-1", true, nullptr, "2", true},
        {remoteDevice(recorder, "NVR", "REDERIRE1", json::array({remoteChannel(nullptr, "NoId")}), "nvrpass1", "admin"),
         "remoteDebug0-0", true, nullptr, "0", true},
    };
    // The number after the dash in a tapped identifier is the row, not the channel id. In the
    // second case "remoteDebug0-1" is the second row, and the preview must get channel "2", which
    // the reply gave as a number. In the third the reply has no id, and the preview must get "0".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tapped);
        open(listReply(json::array({c.device})));
        // An NVR starts closed and has no channel rows until its header is tapped, so the header
        // comes first in the two NVR cases.
        if (c.openFirst) tapShown("remoteHeader0");
        tapShown(c.tapped);
        settle(1);
        auto preview = std::dynamic_pointer_cast<SAContractorVideoPreviewController>(navigation->topViewController());
        // A failed assertion inside tapShown leaves only that helper, not the test. If the row was
        // missing or the tap opened nothing, this check is what stops the test before the preview
        // is used.
        ASSERT_TRUE(preview);
        const auto& model = preview->deviceChannelModel;
        ASSERT_TRUE(model);
        EXPECT_EQ(model->deviceSn, c.device["deviceSn"].get<std::string>());
        EXPECT_EQ(model->channelId, c.channel);
        EXPECT_EQ(model->remoteChannel(), std::stoi(c.channel));
        EXPECT_EQ(model->accessProtocol, c.device["accessProtocol"].get<std::string>());
        EXPECT_EQ(model->devicePwd, c.device["devicePwd"].get<std::string>());
        EXPECT_EQ(model->deviceUser(), "admin");
        EXPECT_EQ(model->deviceName, c.device["deviceName"].get<std::string>());
        EXPECT_EQ(model->isBelongtoNVR, c.nvr);
        // The order keeps the cases apart: leave the preview, wait until the service clients are
        // idle, empty the navigation stack, and only then reset the service. Nothing from this
        // case is then still running when the next one sets its own reply and opens a new page.
        preview->back();
        settle(1);
        ASSERT_TRUE(waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20));
        navigation->setViewControllers({}, false);
        settle();
        cloud().reset();
    }
}

TEST_F(RemoteListPageTest, TheEmptyListShowsItsEmptyState) {
    // The service's own answer for an installer without grants.
    open();
    EXPECT_EQ(table().numberOfSections(), 0);
    ASSERT_TRUE(emptyShows());
    EXPECT_EQ(page->emptyState()->imageName(), "no_remote_operation_icon");
    EXPECT_EQ(page->emptyState()->titleLabel()->text(), localized("no_remote_operation_and_maintenance_equipment"));
    EXPECT_TRUE(page->emptyState()->detailLabel()->isHidden());
    // An empty reply must end the refresh just as a full one does; a header still refreshing would
    // leave its spinner above the empty state.
    EXPECT_EQ(page->header()->state(), MJRefreshStateIdle);
    picture("remote_operation_list_empty.png");
    // A list again hides it; a successful empty one shows it again.
    pull(listReply(threeDevices()));
    EXPECT_FALSE(emptyShows());
    // This reply succeeds but has no deviceList key at all, and that counts as an empty list. A
    // deviceList of the wrong type is another matter: the next test sends a string there and
    // expects the old list to stay.
    pull(ok(json::object()));
    EXPECT_EQ(table().numberOfSections(), 0);
    EXPECT_TRUE(emptyShows());
}

TEST_F(RemoteListPageTest, RefusedFailedAndUnreadableRepliesKeepTheList) {
    open(listReply(threeDevices()));
    ASSERT_EQ(table().numberOfSections(), 3);
    const struct {
        const char* what;
        ForcedReply reply;
    } cases[] = {
        {"refused", refusedUndone(kListPath, 3001)},
        {"a code that is no number", withBody(kListPath, R"({"code":"busy","msg":"x","data":{"deviceList":[]}})")},
        {"not JSON", withBody(kListPath, "<html>busy</html>")},
        {"a device list that is no list", withBody(kListPath, ok({{"deviceList", "broken"}}))},
        {"HTTP 500", [] {
             // The lambda is called on the spot because only some fields of the reply are set
             // here; the others keep their defaults.
             ForcedReply reply;
             reply.path = kListPath;
             reply.httpStatus = 500;
             return reply;
         }()},
        {"dropped", [] {
             ForcedReply reply;
             reply.path = kListPath;
             reply.drop = true;
             reply.times = 2;
             return reply;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pull waits for loadCount to grow, so the page has to count a load that failed as
        // well as one that succeeded. If it counted successes only, each of these cases would run
        // into the time limit.
        pull(c.reply);
        // The list is carried from case to case and never loaded anew, so all six bad replies act
        // on the same three devices. The check is fatal because the next line reads the first
        // device.
        ASSERT_EQ(table().numberOfSections(), 3);
        EXPECT_EQ(page->dataArr()[0]->deviceSn, "CAMA1");
        EXPECT_EQ(page->header()->state(), MJRefreshStateIdle) << "the refresh ended";
        EXPECT_FALSE(emptyShows());
        cloud().reset();
        clearHud();
    }
    // With nothing listed, a refusal leaves the empty state.
    pull(ok(json::object()));
    // The list was just emptied by a successful reply, so this refusal meets an empty list.
    // Keeping what was there then means keeping the empty state on screen.
    pull(refusedUndone(kListPath, 3001));
    EXPECT_TRUE(emptyShows());
}

TEST_F(RemoteListPageTest, TheBottomButtonOpensTheCodePageWhoseRefreshPullsTheList) {
    open(listReply(json::array()));
    tapShown("remoteAccept");
    settle(1);
    auto code = std::dynamic_pointer_cast<SARemoteIdentifierCodeViewController>(navigation->topViewController());
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->isReceiveRemote);
    ASSERT_TRUE(code->refreshBlock);
    // The block holds the list weakly and pulls it.
    answer(kListPath, listReply(threeDevices()));
    const uint64_t before = page->loadCount();
    // The block runs while the code page is still on top, as it does after an accept, so the list
    // is off screen when it is asked to refresh.
    code->refreshBlock();
    // As after an accept: the code page goes back and the list, shown again, pulls.
    navigation->popViewControllerAnimated(true);
    settle(1);
    ASSERT_TRUE(waitFor([&] { return page->loadCount() > before; }, 20));
    settle(1);
    EXPECT_EQ(table().numberOfSections(), 3);
    // One request is the first load and one is the refresh. Calling the block and coming back to
    // the list must together cause a single pull, not one each.
    EXPECT_EQ(sentCount(kListPath), 2u);
    // The page has two owners here, the navigation stack and the fixture. Replacing the stack with
    // the code page alone and resetting the member drops both, so the weak pointer expires only if
    // the block holds no strong reference. Helpers such as table() must not be used after this,
    // since they go through the page.
    navigation->setViewControllers({code}, false);
    std::weak_ptr<SAContractorsRemoteOperationController> gone = page;
    page.reset();
    settle();
    EXPECT_TRUE(gone.expired());
    code->refreshBlock();
    settle();
    EXPECT_EQ(sentCount(kListPath), 2u) << "the list was gone: nothing pulled";
}

// Through the code page as the installer uses it: an owner's code typed, accepted, the list reloaded by itself
// with the granted NVR as the service lists it.
TEST_F(RemoteListPageTest, AcceptingACodeReloadsTheList) {
    const std::string nvr = "NBV730000073";
    const std::string code = cloud().requestRemoteCode(LocalCloud::remoteOwnerAccount(), {nvr});
    ASSERT_EQ(code.size(), 6u);
    // The code has been issued by now but not accepted, and the list is still empty: a code alone
    // grants nothing.
    open();
    ASSERT_TRUE(emptyShows());
    tapShown("remoteAccept");
    settle(1);
    tapShown("remoteCodeField");
    ASSERT_TRUE(UIKeyboard::typeText(code));
    settle();
    // The count is taken before the accept is tapped, so the reload cannot slip in unseen between
    // the tap and the wait.
    const uint64_t before = page->loadCount();
    tapShown("remoteCodeAccept");
    // The accept's reply, its tip and the way back (on the manual clock), then the list's own pull.
    ASSERT_TRUE(waitFor([&] { return sentCount(kAcceptPath) == 1 && NimbravaTest::serviceClientsIdle(); }, 20));
    // Each round first moves the page's clock on by a second, for the tip and the way back, and
    // then gives the list's reply time to arrive. Waiting alone would not move the clock. The
    // result of the inner wait is ignored because the assertion after the loop decides.
    for (int i = 0; i < 10 && page->loadCount() == before; ++i) {
        settle(1);
        waitFor([&] { return page->loadCount() > before; }, 1);
    }
    ASSERT_GT(page->loadCount(), before) << "top: " << navigation->topViewController()->className() << " hud: " << hudText();
    settle(2);
    EXPECT_EQ(navigation->topViewController(), page) << "the code page went back";
    const auto accepted = sent(kAcceptPath);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0]["operationCode"].stringValue(), code);
    ASSERT_EQ(table().numberOfSections(), 1);
    EXPECT_FALSE(emptyShows());
    const auto& device = page->dataArr()[0];
    EXPECT_EQ(device->deviceSn, nvr);
    EXPECT_TRUE(device->isNVR);
    EXPECT_FALSE(device->isOpen);
    EXPECT_FALSE(device->devicePwd.empty()) << "the grant's own login";
    tapShown("remoteHeader0");
    EXPECT_EQ(titles(), (std::vector<std::vector<std::string>>{{nvr + "_1", nvr + "_2", nvr + "_3", nvr + "_4"}}));
}

// Grants of every generation as the service lists them, and a channel's preview opened with the grant's login.
TEST_F(RemoteListPageTest, GrantedDevicesOfAnotherAccountAreListed) {
    const std::vector<std::string> serials{"NBV720000072", "NBV500000005", "NBV550000055", "NBV730000073"};
    // The grant is made through the service without the code page. What it returns has six
    // characters, the length of the codes issued in the test above.
    ASSERT_EQ(cloud().grantRemoteOperation(LocalCloud::remoteOwnerAccount(), account, serials).size(), 6u);
    open();
    ASSERT_EQ(table().numberOfSections(), 4);
    std::vector<std::string> listed, protocols;
    for (const auto& device : page->dataArr()) {
        listed.push_back(device->deviceSn);
        protocols.push_back(device->accessProtocol);
    }
    // The order in which the service lists grants is not assumed, so sorted copies are compared.
    // The unsorted list is kept because its positions are the section numbers needed further down.
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = serials;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    for (NSInteger section = 0; section < 4; ++section) {
        const auto& device = page->dataArr()[size_t(section)];
        SCOPED_TRACE(device->deviceSn);
        EXPECT_EQ(rows(section), device->isNVR ? 0 : 1);
        EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), section), device->isNVR ? 50 : 0.01);
        if (!device->isNVR) {
            EXPECT_EQ(cell(section, 0)->titleLabel->text(), device->deviceSn);
        }
    }
    // The position in the reply is also the section, as each device has one. This camera is
    // therefore a number for the identifier, not the serial that the preview test uses under the
    // same name.
    const auto camera = std::find(listed.begin(), listed.end(), "NBV500000005") - listed.begin();
    tapShown("remoteDebug" + std::to_string(camera));
    settle(1);
    auto preview = std::dynamic_pointer_cast<SAContractorVideoPreviewController>(navigation->topViewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->deviceChannelModel->deviceSn, "NBV500000005");
    EXPECT_EQ(preview->deviceChannelModel->accessProtocol, "ROROZEDA2");
    EXPECT_EQ(preview->deviceChannelModel->devicePwd, page->dataArr()[size_t(camera)]->channelList[0]->devicePwd);
    // The grant's login opens the owner's camera: the window plays.
    bool playing = false;
    // Up to 40 rounds, each moving the clock by half a second and then waiting up to half a second
    // more, until the window reports status 3, which this test takes as playing. The container
    // view may not exist yet, so it is checked before use.
    for (int i = 0; i < 40 && !playing; ++i) {
        settle(0.5);
        playing = waitFor([&] { return preview->containerView && preview->containerView->videoStatus() == 3; }, 0.5);
    }
    EXPECT_TRUE(playing) << "status " << (preview->containerView ? preview->containerView->videoStatus() : -1);
    preview->back();
    settle(1);
    ASSERT_TRUE(waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20));
}

TEST_F(RemoteListPageTest, NoPasswordOrCodeReachesTheLogs) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    NimbravaTest::ScopedLogCapture logs;
    // The password contains a backslash and a quote, which JSON writes with escapes. Masking that
    // took the escaped quote for the end of the value would leave the rest in the log, which is
    // why the search below looks for the tail of the password and not the whole.
    const std::string password = "Dev\\\"Pw-7731", code = "905517";
    open(listReply(json::array({remoteDevice("CAMLOG1", "IPC", "PUBLICCLOUD", json::array({remoteChannel("0", "A")}), password)})));
    ASSERT_EQ(page->dataArr().size(), 1u);
    // The model must still hold the full password, since the preview logs in with it. Masking
    // belongs to what is written out, not to the data.
    EXPECT_EQ(page->dataArr()[0]->channelList[0]->devicePwd, password);
    // The accept call carries the code; its reply carries one too.
    answer(kAcceptPath, ok({{"operationCode", code}}));
    Answers answers;
    SAMineModuleRequest::acceptRemoteOperationWithParam({{"operationCode", code}}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
    settle();
    const std::string written = requestLogText();
    // Finding both request names proves that the log has entries for these calls. Without that, an
    // empty or missing log would pass the search for secrets.
    EXPECT_NE(written.find("remote_operations_list"), std::string::npos) << "the log was written";
    EXPECT_NE(written.find("accept_remote_operations"), std::string::npos);
    // Each secret is looked for in three places: the request log's files, the captured log lines,
    // and the device model's description, which would carry it into any log that prints the model.
    for (const std::string& secret : {std::string("Pw-7731"), code}) {
        EXPECT_EQ(written.find(secret), std::string::npos) << secret << " in\n" << written;
        for (const auto& line : logs.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(page->dataArr()[0]->description().find(secret), std::string::npos);
    }
}

// The contractor root's service tab opens the list through its remote-operation tool.
TEST_F(RemoteListPageTest, TheContractorRootReachesTheListThroughItsServiceTab) {
    auto root = NSNew<SAContractorsBabBarController>();
    // The reply is set before the root is installed, so it is ready whenever the list first loads.
    answer(kListPath, listReply(threeDevices()));
    window->setRootViewController(root);
    window->layoutIfNeeded();
    loop->runUntilIdle();
    settle(1);
    ASSERT_EQ(root->viewControllers().size(), 2u);
    auto tab = std::dynamic_pointer_cast<SANavigationController>(root->viewControllers()[0]);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->tabBarItem()->title(), localized("sever"));
    EXPECT_FALSE(root->remoteOperationPage()) << "not before the tool is tapped";
    ASSERT_TRUE(waitFor([&] { return shown("serviceItemRemote operation") != nullptr; }, 20)) << "the service's own tools";
    tapShown("serviceItemRemote operation");
    settle(1);
    // The page made by the root is stored in the fixture's member, so that table() works on it and
    // TearDown lets go of it.
    page = root->remoteOperationPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(tab->topViewController(), page);
    ASSERT_TRUE(waitFor([&] { return page->loadCount() >= 1; }, 20));
    settle();
    EXPECT_EQ(table().numberOfSections(), 3);
    // This test put its own root into the window, so it takes it out again and lets the loop
    // settle before the fixture is torn down.
    window->setRootViewController(nullptr);
    settle();
}
