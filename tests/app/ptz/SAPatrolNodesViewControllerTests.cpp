// The patrol nodes page against the local service's relay: the six speeds and a device's code outside them,
// the speed change, deleting a node by its position, and the add-node page opened for the same patrol.
#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "app/ptz/PTZPagesTestSupport.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/alerts/SAAlertView.h"
#include "ptz/SAPatrolNodeTableCell.h"
#include "ptz/SAPatrolNodesViewController.h"

namespace {

using namespace PTZPages;

// These tests push a patrol nodes page onto a navigation stack and drive it by taps or direct
// calls. They then compare what reached the relay or the cloud service with the shared patrol
// model, the page's labels and the HUD text. A test calls open() first, because page and patrol
// are null until then. The page and the test hold the same patrol object, so a change the page
// makes is visible through either. The counter here stands in for the patrol list and shows
// whether the page reported a change to it.
class PatrolListReloads : public PatrolListReloadDelegate {
public:
    void patrolListReloadCallBack() override { ++count; }
    int count = 0;
};

class SAPatrolNodesViewControllerTest : public PTZPageTest {
protected:
    // Builds a patrol with the wanted speed and number of nodes, hands the page its channel,
    // patrol, presets and delegate, and only then pushes it. A second call replaces page and
    // patrol but keeps told, so a loop that calls this repeatedly must pop the earlier page
    // itself.
    void open(int speed = 1, size_t nodes = 3) {
        patrol = NSNew<SAPatrolModel>();
        patrol->patrolid = 1;
        patrol->speed = speed;
        const auto list = presets();
        for (size_t i = 0; i < nodes; ++i) {
            auto node = NSNew<SAPresetModel>();
            // The remainder lets a patrol have more nodes than there are presets by starting over
            // at the first one; the preset list must not be empty unless nodes is 0.
            node->presetno = list[i % list.size()]->presetno;
            node->name = list[i % list.size()]->name;
            // Stay times differ by position: the nodes get 10, 20 and 30 seconds, so a row showing
            // the wrong node is noticed.
            node->staySeconds = int(10 * (i + 1));
            patrol->preset.push_back(node);
        }
        page = NSNew<SAPatrolNodesViewController>();
        page->setChannelModel(channel());
        page->setPatrolModel(patrol);
        page->setPresetS(list);
        page->setReloadDelegate(told);
        push(page);
        // The table makes its cells during layout, so without this cell() could find none.
        page->tableView()->layoutIfNeeded();
    }
    // Gives null when the row has no cell or a cell of another type; callers use the result
    // directly, so ask only for rows on screen.
    SAPatrolNodeTableCell::Ptr cell(NSInteger row) {
        return std::dynamic_pointer_cast<SAPatrolNodeTableCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    std::shared_ptr<SAAlertView> shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }

    SAPatrolNodesViewController::Ptr page;
    SAPatrolModel::Ptr patrol;
    // Made once per test and not per open(), so its count adds up over every page a test opens.
    std::shared_ptr<PatrolListReloads> told = std::make_shared<PatrolListReloads>();
};

TEST_F(SAPatrolNodesViewControllerTest, TheSpeedRowNamesEachCodeAndShowsAnUnknownOneAsIs) {
    const struct {
        int code;
        std::string shown;
    } cases[] = {
        {0, NSLocalizedString("all_speed", "")},     {1, NSLocalizedString("half_speed", "")},
        {2, NSLocalizedString("four_speed", "")},    {3, NSLocalizedString("eight_speed", "")},
        {4, NSLocalizedString("sixTeen_speed", "")}, {5, NSLocalizedString("thirtyTwo_speed", "")},
        {6, "6"}, {-1, "-1"}, {255, "255"},
    };
    // Codes 0 to 5 must give a translated name, while 6, -1 and 255 must appear as plain digits
    // instead of being clamped or left blank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        open(c.code);
        EXPECT_EQ(page->speedLabel()->text(), c.shown);
        navigation->popToRootViewControllerAnimated(false);
    }
    // Each code equals its place in the array, which is why the row at offset 3 in the speed sheet
    // stands for code 3.
    EXPECT_EQ(page->speedArray(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(page->speedTitleArray().size(), 6u);
}

TEST_F(SAPatrolNodesViewControllerTest, RowsShowTheNodesInRouteOrder) {
    open(2);
    EXPECT_EQ(page->title(), NSLocalizedString("ptz_patrol_set_title", ""));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(cell(0)->titleLabel()->text(), "1-Door");
    // The third node was given 10 * (2 + 1) = 30 seconds by open().
    EXPECT_EQ(cell(2)->timeLabel()->text(), "30" + NSLocalizedString("second", ""));
    EXPECT_TRUE(page->emptyStateView()->isHidden());
    const auto actions = page->editActionsForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 0));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->title(), NSLocalizedString("delete", ""));
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPatrolNodesViewController.png"), 2));
}

TEST_F(SAPatrolNodesViewControllerTest, AnAcceptedSpeedIsKeptAndShown) {
    open(1);
    page->speedButtonClick();
    auto sheet = window->viewWithTag(SAActionSheetView::sheetTag);
    ASSERT_TRUE(sheet);
    UIEventInjector::advance(0.3);
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPatrolNodesViewController-speeds.png"), 2));
    // Starting from speed 1, the tap is on offset 3, so code 3 has to arrive in the command, the
    // model and the label alike.
    input->tap(sheet->viewWithTag(SAActionSheetView::rowTagBase + 3));
    // This has to hold before relayed()[0] is read, since the list is empty until the command
    // arrives.
    ASSERT_TRUE(relayedCount(1));
    const PlistValue command = relayed()[0];
    EXPECT_EQ(command["method"].stringValue(), "ptz_patrol_set_speed");
    EXPECT_EQ(command["param"]["patrolid"].integerValue(), 1);
    EXPECT_EQ(command["param"]["speed"].integerValue(), 3);
    EXPECT_EQ(command["param"]["channelid"].integerValue(), 0);
    EXPECT_EQ(patrol->speed, 3);
    EXPECT_EQ(page->speedLabel()->text(), NSLocalizedString("eight_speed", ""));
    EXPECT_EQ(hudText(), NSLocalizedString("save_success", ""));

    // The speed already set is sent all the same, and a later reload still shows the new one.
    page->modifyPatrolSpeed(3, NSLocalizedString("eight_speed", ""));
    ASSERT_TRUE(relayedCount(2));
    page->addNodeReloadCallBack();
    page->tableView()->layoutIfNeeded();
    EXPECT_EQ(page->speedLabel()->text(), NSLocalizedString("eight_speed", ""));
}

TEST_F(SAPatrolNodesViewControllerTest, ARefusedOrFailedSpeedChangesNothing) {
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        // The earlier round's failure text would satisfy the wait below at once, so both the
        // service and the HUD start afresh for each outcome.
        cloud().reset();
        SVProgressHUD::resetForTesting();
        open(1);
        // The reply is scripted once the page is up, directly before the one command it is meant
        // for.
        script(outcome);
        page->modifyPatrolSpeed(5, NSLocalizedString("thirtyTwo_speed", ""));
        ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("save_fail", ""); }));
        EXPECT_EQ(patrol->speed, 1);
        EXPECT_EQ(page->speedLabel()->text(), NSLocalizedString("half_speed", ""));
        navigation->popToRootViewControllerAnimated(false);
    }
}

TEST_F(SAPatrolNodesViewControllerTest, DeletingTheFirstNodeSendsItsPositionAndKeepsTheOthers) {
    open(1);
    // Kept before the deletion so that the comparison afterwards is by object: the two survivors
    // must be the same models in the same order, not equal copies.
    auto second = patrol->preset[1], third = patrol->preset[2];
    // This only raises the question; the command goes out after the alert's sure button is tapped.
    page->deleteRowAsked(0);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    UIEventInjector::advance(0.3);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPatrolNodesViewController-delete.png"), 2));
    input->tap(alert->sureButton());
    ASSERT_TRUE(relayedCount(1));
    const PlistValue command = relayed()[0];
    EXPECT_EQ(command["method"].stringValue(), "ptz_patrol_del_node");
    EXPECT_EQ(command["param"]["presetindex"].integerValue(), 0) << "the position, not the preset number 1";
    EXPECT_EQ(command["param"]["patrolid"].integerValue(), 1);
    EXPECT_EQ(patrol->preset, (std::vector<SAPresetModel::Ptr>{second, third}));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(hudText(), NSLocalizedString("mine_delete_success", ""));
    EXPECT_EQ(told->count, 1);
}

TEST_F(SAPatrolNodesViewControllerTest, CancelSendsNothing) {
    open(1);
    page->deleteRowAsked(1);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    UIEventInjector::advance(0.3);
    input->tap(alert->contentView()->viewWithTag(SAAlertView::firstButtonTag));
    settle([] { return true; });
    EXPECT_TRUE(relayed().empty());
    EXPECT_EQ(patrol->preset.size(), 3u);
    // Row 7 lies beyond the three nodes. The missing alert also shows that the cancelled one has
    // left the window.
    page->deleteRowAsked(7);
    EXPECT_FALSE(shownAlert()) << "a row that is not there asks nothing";
}

TEST_F(SAPatrolNodesViewControllerTest, ARefusedOrFailedDeletionKeepsTheList) {
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        cloud().reset();
        SVProgressHUD::resetForTesting();
        open(1);
        script(outcome);
        // Called directly, past the question, because only the handling of the reply matters here.
        page->deletePatrolNodeIndex(1);
        ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("third_alarm_delete_failed", ""); }));
        EXPECT_EQ(patrol->preset.size(), 3u);
        // told is shared by all rounds, so 0 here means that no failed deletion so far has
        // reported a change.
        EXPECT_EQ(told->count, 0);
        navigation->popToRootViewControllerAnimated(false);
    }
}

TEST_F(SAPatrolNodesViewControllerTest, ACloudChannelSendsThroughTheServiceUnderTheToken) {
    signIn();
    SADevicePTZSendCmdRequest::setPtzToken("page-token");
    open(1);
    // Replaces the local channel that open() set, so the same page now has to choose the cloud
    // route for its next command.
    page->setChannelModel(channel(kCloudCamera, "PUBLICCLOUD"));
    // The service's device answer, scripted: it does not reach its devices yet.
    NimbravaTest::ForcedReply reply;
    reply.path = "/v1/udms/send_ptz_cmd";
    // The data field is a string that itself holds JSON, so there are two results: code 1000 from
    // the service and errorcode 0 from the device.
    reply.body = R"({"code": 1000, "data": "{\"result\": {}, \"error\": {\"errorcode\": 0}}"})";
    cloud().force(reply);
    page->modifyPatrolSpeed(4, NSLocalizedString("sixTeen_speed", ""));
    ASSERT_TRUE(settle([&] { return requestsTo("/v1/udms/send_ptz_cmd") == 1; }));
    const PlistValue body = bodiesFor("/v1/udms/send_ptz_cmd")[0];
    EXPECT_EQ(body["deviceSn"].stringValue(), kCloudCamera);
    EXPECT_EQ(body["controlToken"].stringValue(), "page-token");
    EXPECT_FALSE(body.contains("param"));
    // The command travels as text inside data, so it takes a second parse to reach its method and
    // param.
    const PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
    EXPECT_EQ(command["method"].stringValue(), "ptz_patrol_set_speed");
    EXPECT_EQ(command["param"]["speed"].integerValue(), 4);
    EXPECT_EQ(patrol->speed, 4);
    EXPECT_TRUE(relayed().empty());
}

TEST_F(SAPatrolNodesViewControllerTest, AddOpensTheAddNodePageForThisPatrol) {
    // With 0 nodes the loop in open() never runs, which leaves the patrol empty and brings up the
    // empty state.
    open(1, 0);
    EXPECT_FALSE(page->emptyStateView()->isHidden());
    EXPECT_EQ(page->emptyStateView()->titleLabel()->text(), NSLocalizedString("ptz_no_patrol_preset", ""));
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPatrolNodesViewController-empty.png"), 2));
    page->addNodeClick();
    auto added = std::dynamic_pointer_cast<SAPatrolAddNodeVC>(navigation->topViewController());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->type(), 1);
    // Compared by pointer: both pages must work on one patrol object, or a node added there would
    // not show up here.
    EXPECT_EQ(added->patrolModel(), patrol);
    EXPECT_EQ(added->presetS(), page->presetS());
    // The new node arrives through the add-node page; this page shows it and tells the patrol list.
    window->layoutIfNeeded();
    // Selecting the row is what sets presetModel(), which the next call passes on as the node to
    // add.
    added->didSelectRowAtIndexPath(*added->tableView(), NSIndexPath::indexPathForRow(0, 0));
    added->addPatrolNode(added->presetModel(), 15);
    ASSERT_TRUE(relayedCount(1));
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(page->emptyStateView()->isHidden());
    EXPECT_EQ(told->count, 1);
}

}  // namespace
