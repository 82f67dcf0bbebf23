// The owner's remote-operation page against the local service: the list shapes it reads, one device selected
// at a time, the tip alert's cancel and continue, each reply code of the code request, a device without an id
// never sent, no code in the request log, and pictures of the page empty, filled and with its tip.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "contractor/SAUserRemoteOperationCell.h"
#include "contractor/SAUserRemoteOperationController.h"
#include "contractor/SAUserRemoteOperationTipAlert.h"
#include "support/LogCapture.h"
#include "app/contractor/list/RemoteListTestSupport.h"

using namespace RemoteListTest;

namespace {

// The paths come from the controller, so forced replies and recorded requests are matched against
// the same strings the page uses.
constexpr const char* kUserListPath = SAUserRemoteOperationController::kListPath;
constexpr const char* kApplyPath = SAUserRemoteOperationController::kApplyPath;

// Scales a design length to the current screen width, so the expected frames hold on other screens
// as well.
CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }

// The id is a json value and not a string, so tests can pass a number, an empty string or null.
// Null leaves the key out altogether, while an empty string keeps the key with an empty value; the
// page is tested with both.
json ownDevice(json id, const std::string& name) {
    json entry = {{"deviceName", name}, {"deviceType", "IPC"}, {"accessProtocol", "PUBLICCLOUD"}};
    if (!id.is_null()) entry["deviceId"] = std::move(id);
    return entry;
}

json twoDevices() { return json::array({ownDevice("OWNA1", "Porch"), ownDevice("OWNB2", "Yard")}); }

}  // namespace

// Reuses the installer list's fixture for its service, window and log helpers; its own page stays unused.
class UserRemotePageTest : public RemoteListPageTest {
protected:
    // The log switch lives in the shared user defaults, so it is turned off here even when a test
    // stopped before doing so itself. A tip still on screen is dismissed before the page is
    // released and the base fixture goes down.
    void TearDown() override {
        NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
        if (auto presented = navigation ? navigation->presentedViewController() : nullptr)
            presented->dismissViewControllerAnimated(false);
        user.reset();
        RemoteListPageTest::TearDown();
    }
    // Opens the page and waits for its first list. A given body is installed before the page is
    // shown, because the page loads by itself on opening; without a body the service gives its own
    // answer.
    SAUserRemoteOperationController::Ptr openUser(const std::string& body = {}) {
        if (!body.empty()) answer(kUserListPath, body);
        user = show(NSNew<SAUserRemoteOperationController>());
        settle(1);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(waitFor([&] { return user->loadCount() >= 1; }, 20)) << "the first list reply";
        settle();
        return user;
    }
    void pullUser(const std::string& body = {}) {
        if (!body.empty()) answer(kUserListPath, body);
        // The type is spelled out to reach the other overload; plain braces would fit both of
        // them. The empty optional means that no further reply is forced.
        pullUser(std::optional<ForcedReply>{});
    }
    // Pulls to refresh and waits for that load to end. The counter also rises for refused, dropped
    // and unreadable replies, so failures can be awaited the same way.
    void pullUser(std::optional<ForcedReply> reply) {
        if (reply) cloud().force(*reply);
        // Read before the refresh starts, so the wait cannot be satisfied by an earlier load.
        const uint64_t before = user->loadCount();
        user->header()->beginRefreshing();
        settle(1);
        // A failure here only leaves this helper; the calling test goes on with its next line.
        ASSERT_TRUE(waitFor([&] { return user->loadCount() > before; }, 20));
        settle(1);
    }
    UITableView& userTable() { return *user->tableView; }
    // Asks the controller for the cell instead of the table, so a row need not be on screen. Gives
    // null if the cell is of another class.
    SAUserRemoteOperationCell::Ptr userCell(NSInteger row) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, 0);
        auto made = std::dynamic_pointer_cast<SAUserRemoteOperationCell>(user->cellForRowAtIndexPath(userTable(), path));
        if (made) {
            // The table does not size a cell obtained this way, so frame and layout are done by
            // hand; without them the frame checks would see an unplaced cell.
            made->setFrame(CGRectMake(0, 0, userTable().bounds().size.width, user->heightForRowAtIndexPath(userTable(), path)));
            made->layoutIfNeeded();
        }
        return made;
    }
    // The row count comes from the table and the texts from its cells, so this shows what the
    // table presents, whereas marks() below reads the models.
    std::vector<std::string> userTitles() {
        std::vector<std::string> all;
        for (NSInteger row = 0; row < userTable().numberOfRowsInSection(0); ++row) all.push_back(userCell(row)->titleLabel->text());
        return all;
    }
    std::vector<bool> marks() const {
        std::vector<bool> all;
        for (const auto& model : user->dataArr()) all.push_back(model->isSelected);
        return all;
    }
    // No empty-state view yet and a hidden one both count as not showing.
    bool userEmptyShows() const { return user->emptyState() && !user->emptyState()->isHidden(); }
    // Null when nothing is presented and also when something other than the tip is, so tests use
    // it both to find the tip and to prove its absence.
    SAUserRemoteOperationTipAlert::Ptr tip() const {
        return std::dynamic_pointer_cast<SAUserRemoteOperationTipAlert>(navigation->presentedViewController());
    }
    // Selects the row (when it is not yet), confirms and waits for the tip.
    SAUserRemoteOperationTipAlert::Ptr confirmRow(NSInteger row) {
        // A tap on a selected row would deselect it, so the tap is left out when an earlier step
        // has already selected the row.
        if (!user->dataArr()[size_t(row)]->isSelected) tapShown("remoteDevice" + std::to_string(row));
        tapShown("remoteConfirm");
        settle(1);
        return tip();
    }
    // Continue on the tip, then the code reply.
    void continueTip() {
        // Taken before the tap so that the wait ends with this request. Dropped replies raise the
        // counter too, which the transport failure test relies on.
        const uint64_t before = user->applyCount();
        tapShown("remoteTipContinue");
        EXPECT_TRUE(waitFor([&] { return user->applyCount() > before; }, 20)) << "the code reply";
        settle(1);
    }
    // Null as long as another page is on top, so it also tells whether a reply pushed the code
    // page at all.
    SARemoteIdentifierCodeViewController::Ptr codePage() const {
        return std::dynamic_pointer_cast<SARemoteIdentifierCodeViewController>(navigation->topViewController());
    }

    SAUserRemoteOperationController::Ptr user;
};

TEST_F(UserRemotePageTest, ThePageFollowsTheDesign) {
    openUser(listReply(twoDevices()));
    EXPECT_EQ(user->title(), localized("remote_operation"));
    // Opening the page must send exactly one list request.
    const auto bodies = sent(kUserListPath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].count(), 0u) << "an empty body";

    const CGRect bounds = user->view()->bounds();
    const CGFloat bar = SAUserRemoteOperationController::bottomBarHeight();
    // The bar is higher when status bar and navigation bar together exceed 64. A status bar of 20
    // gives exactly 64 and so the 44 variant; one of 44 gives 88 and so the 78 variant.
    EXPECT_DOUBLE_EQ(bar, A(30) + (lvStatusBarHeight() + 44 > 64 ? 78 : 44));
    EXPECT_EQ(user->reSearchView->frame(), CGRectMake(0, bounds.size.height - bar, bounds.size.width, bar));
    EXPECT_FALSE(user->reSearchView->isHidden()) << "a list: the bar shows";
    // The table stops 10 points above the bar.
    EXPECT_EQ(user->tableView->frame(), CGRectMake(0, 0, bounds.size.width, bounds.size.height - bar - 10));
    EXPECT_EQ(user->tableView->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_DOUBLE_EQ(user->tableView->rowHeight(), A(80));
    // Zero switches height estimation off, so the table works with the real row height from the
    // start.
    EXPECT_DOUBLE_EQ(user->tableView->estimatedRowHeight(), 0);

    auto header = user->tableView->tableHeaderView();
    ASSERT_TRUE(header);
    // The header's parts are taken by position, the coloured strip first and the label second, so
    // another subview or a changed order has to be reflected here.
    ASSERT_EQ(header->subviews().size(), 2u);
    EXPECT_EQ(hex(header->subviews()[0]->backgroundColor()), "#F7F7F8");
    auto tips = std::dynamic_pointer_cast<UILabel>(header->subviews()[1]);
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->text(), localized("support_operation"));
    EXPECT_EQ(tips->frame(), CGRectMake(16, 10, lvScreenWidth() - 32, A(48)));
    // The label starts at 10 and is A(48) high, and the header ends exactly where the label does.
    EXPECT_DOUBLE_EQ(header->frame().size.height, 10 + A(48));

    const auto& button = user->sureButton;
    EXPECT_EQ(button->frame(), CGRectMake(A(35), 0, bounds.size.width - 2 * A(35), 44));
    // Half of the height of 44, which makes the ends of the button fully round.
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), 22);
    EXPECT_FALSE(button->isEnabled()) << "nothing selected yet";
    EXPECT_EQ(button->titleForState(UIControlStateNormal), localized("initiate_an_application"));
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateNormal));

    EXPECT_EQ(userTitles(), (std::vector<std::string>{"OWNA1", "OWNB2"})) << "rows titled by the device id";
    EXPECT_EQ(user->dataArr()[1]->deviceName, "Yard");
    auto row = userCell(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyleNone);
    // The icon is 100/750 of the shorter screen side: a side of 375 gives 50. The title then
    // starts at 28 + 50 = 78, which is 12 points after the icon ends at 66.
    const CGFloat side = std::min(lvScreenWidth(), lvScreenHeight()) * 100 / 750;
    EXPECT_EQ(row->icon->frame(), CGRectMake(16, (A(80) - side) / 2, side, side));
    EXPECT_TRUE(row->icon->image()) << "lan_add_device_icon";
    EXPECT_EQ(row->titleLabel->frame(), CGRectMake(28 + side, (A(80) - 18) / 2, 200, 18));
    EXPECT_EQ(hex(row->titleLabel->textColor()), "#191F25");
    // The button is 20 wide and starts 36 from the right edge, which leaves a margin of 16, the
    // same as at the left of the icon.
    EXPECT_EQ(row->selectedButton->frame(), CGRectMake(lvScreenWidth() - 36, (A(80) - 20) / 2, 20, 20));
    EXPECT_EQ(LVButton::lv_touchAreaInsets(row->selectedButton), UIEdgeInsetsMake(10, 100, 10, 10));
    EXPECT_TRUE(row->selectedButton->imageForState(UIControlStateNormal)) << "icon_active_noselect";
    EXPECT_TRUE(row->selectedButton->imageForState(UIControlStateSelected)) << "icon_active_select";
    // The line lies inside the row, on its last 0.7 points, and runs from the margin of 16 to the
    // right edge.
    EXPECT_EQ(row->lineView->frame(), CGRectMake(16, A(80) - 0.7, lvScreenWidth() - 16, 0.7));
    // The row number is part of the identifier; the taps in confirmRow and in the tests depend on
    // this form.
    EXPECT_EQ(row->selectedButton->accessibilityIdentifier(), "remoteDevice0");
    EXPECT_FALSE(userEmptyShows());
    picture("remote_request_filled.png");
}

TEST_F(UserRemotePageTest, TheServiceListsTheAccountsOwnDevicesWithWhatThePageReads) {
    // The fixture's account owns a camera and a recorder; a device only shared with it is not offered.
    sharedDevice("IPC", 1);
    // No body is given, so the list comes from the service and not from a forced reply.
    openUser();
    std::vector<std::string> ids, names;
    for (const auto& model : user->dataArr()) {
        ids.push_back(model->deviceId);
        names.push_back(model->deviceName);
    }
    // The order of the service's list is not part of the test. Sorting needs the expected values
    // to be in ascending order too, and as ids and names are sorted separately, their pairing is
    // not checked.
    std::sort(ids.begin(), ids.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ids, (std::vector<std::string>{camera, recorder}));
    EXPECT_EQ(names, (std::vector<std::string>{"Door Cam", "Shop"}));
    EXPECT_FALSE(user->reSearchView->isHidden());
}

// Pulls a series of odd replies and checks list, bar and empty state after each. A reply taken as
// success replaces the list even when nothing usable is in it; one with an unreadable code leaves
// the old list.
TEST_F(UserRemotePageTest, ListShapes) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> ids;  // after the reply
    };
    // The last case carries an empty deviceList but still expects two ids: its code cannot be
    // read, so the reply counts as failed and the devices from the pull before it stay.
    const std::vector<Case> cases = {
        {"empty list", listReply(json::array()), {}},
        {"data not a dictionary", ok(json::array({ownDevice("X1", "x")})), {}},
        {"data without deviceList", ok({{"devices", twoDevices()}}), {}},
        {"deviceList not a list", ok({{"deviceList", "OWNA1"}}), {}},
        {"null data", ok(nullptr), {}},
        {"entries that are no object skipped", listReply(json::array({"OWNA1", 7, ownDevice("OWNC3", "c")})), {"OWNC3"}},
        {"a numeric id", listReply(json::array({ownDevice(12345, "n")})), {"12345"}},
        {"an entry without id kept", listReply(json::array({ownDevice(nullptr, "no id")})), {""}},
        {"deviceList as JSON text", ok({{"deviceList", twoDevices().dump()}}), {"OWNA1", "OWNB2"}},
        // The client's envelope reads a missing code as success.
        {"no code", R"({"msg":"?","data":{"deviceList":[{"deviceId":"OWNZ9"}]}})", {"OWNZ9"}},
        {"a garbled code", R"({"code":{"x":1},"msg":"?","data":{"deviceList":[]}})", {"OWNA1", "OWNB2"}},
    };
    openUser(listReply(twoDevices()));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case starts from two known devices, so a list that was emptied can be told from
        // one that was kept.
        pullUser(listReply(twoDevices()));
        ASSERT_EQ(user->dataArr().size(), 2u);
        pullUser(test.body);
        std::vector<std::string> ids;
        for (const auto& model : user->dataArr()) ids.push_back(model->deviceId);
        EXPECT_EQ(ids, test.ids);
        // Bar and empty state follow the number of entries and not their ids: the single entry
        // without an id still shows the bar.
        EXPECT_EQ(user->reSearchView->isHidden(), test.ids.empty());
        EXPECT_EQ(userEmptyShows(), test.ids.empty());
        EXPECT_FALSE(user->header()->isRefreshing());
    }
}

// A refusal, unreadable text, a dropped connection and an HTTP error must all leave the earlier
// rows, keep the bar and end the refresh.
TEST_F(UserRemotePageTest, RefusedFailedAndUnreadableListsKeepThePreviousOne) {
    struct Case {
        const char* name;
        ForcedReply reply;
    };
    const std::vector<Case> cases = {
        {"refused", refused(kUserListPath, 1004)},
        {"not JSON", withBody(kUserListPath, "<html>")},
        {"dropped", dropped(kUserListPath)},
        {"HTTP 500", [] {
             // Built in a lambda called on the spot, because only the HTTP status is set on an
             // otherwise default reply.
             ForcedReply reply{kUserListPath};
             reply.httpStatus = 500;
             return reply;
         }()},
    };
    openUser(listReply(twoDevices()));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        pullUser(listReply(twoDevices()));
        // The good list pulled just before is the one that has to survive this reply.
        pullUser(test.reply);
        EXPECT_EQ(userTitles(), (std::vector<std::string>{"OWNA1", "OWNB2"}));
        EXPECT_FALSE(user->reSearchView->isHidden());
        EXPECT_FALSE(user->header()->isRefreshing());
        EXPECT_FALSE(userEmptyShows());
    }
    // Scripted on the service itself: the same.
    cloud().scriptRemoteRefusal("support_remote_list", 1001);
    // Nothing is forced this time, so the request reaches the service, where the scripted refusal
    // answers it.
    pullUser(std::optional<ForcedReply>{});
    EXPECT_EQ(user->dataArr().size(), 2u);
}

TEST_F(UserRemotePageTest, AnEmptyListShowsTheEmptyStateWithoutTheBar) {
    openUser(listReply(json::array()));
    EXPECT_TRUE(user->reSearchView->isHidden());
    ASSERT_TRUE(userEmptyShows());
    EXPECT_EQ(user->emptyState()->imageName(), "no_remote_operation_icon");
    EXPECT_EQ(user->emptyState()->titleLabel()->text(), localized("no_remote_operation_and_maintenance_equipment"));
    EXPECT_EQ(user->emptyState()->detailLabel()->text(), "");
    picture("remote_request_empty.png");
    // The same view is kept across loads.
    const auto first = user->emptyState();
    // The view is hidden by a filled list and then needed again. Comparing the pointers afterwards
    // shows that the first one is reused and no second one is laid over it.
    pullUser(listReply(twoDevices()));
    EXPECT_FALSE(userEmptyShows());
    pullUser(listReply(json::array()));
    EXPECT_EQ(user->emptyState(), first);
    EXPECT_TRUE(userEmptyShows());
}

// Selecting a row clears the one before, and tapping the selected row clears it too. The confirm
// button follows each of these taps.
TEST_F(UserRemotePageTest, OneDeviceAtATime) {
    openUser(listReply(json::array({ownDevice("OWNA1", "a"), ownDevice("OWNB2", "b"), ownDevice("OWNC3", "c")})));
    tapShown("remoteDevice0");
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(user->sureButton->isEnabled());
    tapShown("remoteDevice1");
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false})) << "B deselects A";
    EXPECT_TRUE(user->sureButton->isEnabled());
    // The cells are asked for again here, so this checks that the selection is carried from the
    // model into the button.
    EXPECT_FALSE(userCell(0)->selectedButton->isSelected());
    EXPECT_TRUE(userCell(1)->selectedButton->isSelected());
    tapShown("remoteDevice1");
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false})) << "B again: none";
    EXPECT_FALSE(user->sureButton->isEnabled());
    // The list to be sent is empty as soon as no row is marked.
    EXPECT_TRUE(user->requestList().empty());

    // A new list starts with nothing selected; the button changes only on taps.
    tapShown("remoteDevice2");
    pullUser(listReply(twoDevices()));
    EXPECT_EQ(marks(), (std::vector<bool>{false, false}));
}

TEST_F(UserRemotePageTest, CancelSendsNothingAndContinueAsksACodeForTheSelectedDevice) {
    openUser();
    // A reference to the page's own list, so it shows selection changes made by later taps. It
    // needs no pull in between, which would replace the models.
    const auto& devices = user->dataArr();
    ASSERT_EQ(devices.size(), 2u);
    auto alert = confirmRow(1);
    ASSERT_TRUE(alert) << "the tip is presented";
    // Over full screen leaves the page in place behind the tip, so it stays visible through the
    // veil.
    EXPECT_EQ(alert->modalPresentationStyle(), UIModalPresentationOverFullScreen);
    EXPECT_EQ(alert->modalTransitionStyle(), UIModalTransitionStyleCrossDissolve);
    ASSERT_EQ(alert->dataArr.size(), 1u);
    // The alert holds the devices as dictionaries ready to be sent, each with its deviceId.
    EXPECT_EQ(alert->dataArr[0]["deviceId"].stringValue(), devices[1]->deviceId);

    tapShown("remoteTipCancel");
    settle(1);
    EXPECT_FALSE(tip()) << "cancel dismisses";
    EXPECT_EQ(sentCount(kApplyPath), 0u) << "cancel sends nothing";

    // Still selected after cancel: confirm again, then continue.
    EXPECT_TRUE(devices[1]->isSelected);
    // The row is still marked after the cancel, so confirmRow goes straight to the confirm button
    // without tapping the row.
    ASSERT_TRUE(confirmRow(1));
    continueTip();
    EXPECT_FALSE(tip());
    const auto bodies = sent(kApplyPath);
    // One request in total, although the tip was opened twice.
    ASSERT_EQ(bodies.size(), 1u);
    const auto list = bodies[0]["deviceList"];
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list[0].count(), 1u) << "only deviceId";
    EXPECT_EQ(list[0]["deviceId"].stringValue(), devices[1]->deviceId);

    // 1000: the code page in its showing mode with the service's code, which the service keeps for the device.
    auto code = codePage();
    ASSERT_TRUE(code);
    EXPECT_FALSE(code->isReceiveRemote);
    ASSERT_TRUE(code->remoteModel);
    EXPECT_EQ(code->remoteModel->operationCode.size(), 6u);
    EXPECT_EQ(code->remoteCodeTF->text(), code->remoteModel->operationCode);
    EXPECT_FALSE(code->remoteModel->expiredTime.empty());
    const PlistValue offers = cloud().remoteOffers(account);
    // Checked on the service's side as well: one offer for this account, holding only the selected
    // device and the same expiry text the page received.
    ASSERT_EQ(offers.count(), 1u);
    ASSERT_EQ(offers[0]["serials"].count(), 1u);
    EXPECT_EQ(offers[0]["serials"][0].stringValue(), devices[1]->deviceId);
    EXPECT_EQ(offers[0]["expiredTime"].stringValue(), code->remoteModel->expiredTime);
}

// Runs a whole code request with the request log switched on and then searches both the log text
// and the captured lines for the code.
TEST_F(UserRemotePageTest, TheCodeReachesNoLog) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    // Set up before the page opens, so the lines of the list and code requests are both captured.
    NimbravaTest::ScopedLogCapture logs;
    openUser(listReply(twoDevices()));
    // A fixed code is forced, so the search below knows what to look for.
    const std::string code = "482916";
    cloud().force(withBody(kApplyPath, ok({{"operationCode", code}, {"expiredTime", "2026-12-21 10:00:00"}})));
    ASSERT_TRUE(confirmRow(0));
    continueTip();
    ASSERT_TRUE(codePage());
    EXPECT_EQ(codePage()->remoteCodeTF->text(), code) << "the page shows it";
    const std::string written = requestLogText();
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
    // Checked first because an empty log would make the search for the code pass without proving
    // anything.
    EXPECT_NE(written.find("request_remote_operations"), std::string::npos) << "the log was written";
    EXPECT_EQ(written.find(code), std::string::npos) << written;
    for (const auto& line : logs.lines()) EXPECT_EQ(line.find(code), std::string::npos) << line;
}

// Sends the same request once per reply and checks the HUD text and whether the code page opens.
// The known codes have their own texts, another code shows the service's msg, and 1000 opens the
// page even without data.
TEST_F(UserRemotePageTest, EachReplyCodeOfTheCodeRequest) {
    struct Case {
        const char* name;
        ForcedReply reply;
        std::string text;  // the HUD's text; empty: none
        // False by default, so only the 1000 cases have to state it.
        bool pushes = false;
    };
    const std::vector<Case> cases = {
        {"1001", refused(kApplyPath, 1001), localized("message_code_1001")},
        {"1004", refused(kApplyPath, 1004), localized("request_error")},
        {"3007", refused(kApplyPath, 3007), localized("message_code_3007")},
        {"another code: msg", withBody(kApplyPath, R"({"code":3999,"msg":"busy now","data":null})"), "busy now"},
        {"not a dictionary", withBody(kApplyPath, "[1, 2]"), ""},
        {"1000 without data", withBody(kApplyPath, R"({"code":1000,"msg":"ok","data":null})"), "", true},
        {"1000", withBody(kApplyPath, ok({{"operationCode", "135790"}, {"expiredTime", "2026-12-21 10:00:00"}})), "", true},
    };
    openUser(listReply(twoDevices()));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // An earlier case may have left the code page open or a text in the HUD; both are removed
        // so that the checks see only this reply.
        navigation->popToRootViewControllerAnimated(false);
        clearHud();
        cloud().force(test.reply);
        // Row 0 may still be selected from the case before, which confirmRow allows for.
        const auto alert = confirmRow(0);
        ASSERT_TRUE(alert);
        continueTip();
        EXPECT_FALSE(spinnerShows()) << "the spinner is dismissed";
        EXPECT_EQ(hudText(), test.text);
        // Compares two booleans, so a page that opens where it should not fails just like a
        // missing one.
        EXPECT_EQ(codePage() != nullptr, test.pushes);
        // Both 1000 cases open the page, so the case name decides whether the code and its expiry
        // are expected or an empty field.
        if (test.pushes && std::string(test.name) == "1000") {
            EXPECT_EQ(codePage()->remoteCodeTF->text(), "135790");
            EXPECT_NE(codePage()->codeTimeLabel->text().find("2026-12-21 10:00:00"), std::string::npos);
        }
        if (auto code = codePage(); code && test.pushes && std::string(test.name) != "1000") {
            EXPECT_EQ(code->remoteCodeTF->text(), "") << "no code: the field stays empty";
        }
    }
    // Scripted refusal on the service: 3007 there too.
    navigation->popToRootViewControllerAnimated(false);
    clearHud();
    // The refusal now comes from the service and not from a forced reply, and has to give the same
    // text.
    cloud().scriptRemoteRefusal("request_remote_operations", 3007);
    ASSERT_TRUE(confirmRow(0));
    continueTip();
    EXPECT_EQ(hudText(), localized("message_code_3007"));
}

// With no reply at all there is no code to explain, so only the end of the spinner is expected and
// the user stays on the page.
TEST_F(UserRemotePageTest, ATransportFailureOnlyDismissesTheSpinner) {
    openUser(listReply(twoDevices()));
    cloud().force(dropped(kApplyPath));
    ASSERT_TRUE(confirmRow(0));
    continueTip();
    EXPECT_FALSE(spinnerShows());
    EXPECT_EQ(codePage(), nullptr);
    // One controller on the stack means the remote-operation page is still the root and nothing
    // was pushed over it.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// Such a row can be selected, but it is left out of the list to send, so confirming it has nothing
// to ask for and shows no tip.
TEST_F(UserRemotePageTest, ADeviceWithoutAnIdIsNeverSent) {
    openUser(listReply(json::array({ownDevice("", "empty id"), ownDevice(nullptr, "no id"), ownDevice("OWNB2", "b")})));
    // Row 0 has an empty id and row 1 has no id key; row 2 is a normal device and stays
    // unselected.
    for (NSInteger row : {0, 1}) {
        SCOPED_TRACE(row);
        tapShown("remoteDevice" + std::to_string(row));
        EXPECT_TRUE(user->dataArr()[size_t(row)]->isSelected);
        EXPECT_TRUE(user->requestList().empty());
        tapShown("remoteConfirm");
        settle(1);
        EXPECT_FALSE(tip()) << "no tip for a device without an id";
        // The second tap deselects the row, so the next one starts with nothing marked.
        tapShown("remoteDevice" + std::to_string(row));
    }
    // Called straight with an empty list, nothing goes out either.
    user->nes_creat({});
    settle(1);
    EXPECT_EQ(sentCount(kApplyPath), 0u);
    EXPECT_FALSE(spinnerShows());
}

TEST_F(UserRemotePageTest, TheTipAlert) {
    openUser(listReply(twoDevices()));
    auto alert = confirmRow(0);
    ASSERT_TRUE(alert);
    window->layoutIfNeeded();
    // The hex text holds only the colour, so the opacity is read separately below.
    EXPECT_EQ(hex(alert->view()->backgroundColor()), "#000000");
    {
        CGFloat r = 0, g = 0, b = 0, a = 0;
        alert->view()->backgroundColor()->getRed(&r, &g, &b, &a);
        EXPECT_DOUBLE_EQ(a, 0.5) << "a half-black veil";
    }
    // The alert keeps its subviews through weak pointers, which must be locked before use; this
    // one is checked before its members are read.
    auto card = alert->bgView.lock();
    ASSERT_TRUE(card);
    EXPECT_EQ(hex(card->backgroundColor()), "#FFFFFF");
    EXPECT_DOUBLE_EQ(card->layer()->cornerRadius(), 14);
    EXPECT_TRUE(card->clipsToBounds());
    EXPECT_EQ(alert->titleLabel.lock()->text(), localized("cloud_service_alert_title"));
    EXPECT_EQ(alert->label1.lock()->text(), localized("nitiate_operation_and_maintenance1"));
    EXPECT_EQ(alert->label2.lock()->text(), localized("nitiate_operation_and_maintenance1"));
    EXPECT_EQ(alert->cancelButton.lock()->titleForState(UIControlStateNormal), localized("cancel"));
    EXPECT_EQ(alert->sureButton.lock()->titleForState(UIControlStateNormal), localized("continue_to_apply"));
    // The card lies inside the screen, its texts fit.
    const CGRect screen = alert->view()->bounds();
    const CGRect frame = card->frame();
    EXPECT_GE(frame.origin.x, 0);
    EXPECT_GE(frame.origin.y, 0);
    EXPECT_LE(frame.origin.x + frame.size.width, screen.size.width);
    EXPECT_LE(frame.origin.y + frame.size.height, screen.size.height);
    picture("remote_request_tip.png");

    // Without a list, continue calls nothing and still dismisses.
    auto bare = NSNew<SAUserRemoteOperationTipAlert>();
    int calls = 0;
    // Counts the calls. The alert has been given no devices, so the count must stay at zero.
    bare->handler = [&](const std::vector<PlistValue>&) { ++calls; };
    // The first tip has to go before the second can be presented, because a controller presents
    // one at a time.
    navigation->dismissViewControllerAnimated(false);
    settle(1);
    navigation->presentViewController(bare, false);
    settle(1);
    bare->sureButtonDidClicked(nullptr);
    settle(1);
    EXPECT_EQ(calls, 0);
    // The bare alert is of the type tip() looks for, so a null result means that it was dismissed.
    EXPECT_FALSE(tip());
}

// Works on the service directly, without opening the page.
TEST_F(UserRemotePageTest, TheServiceListsOnlyCodesStillWaitingAndNeverTheCode) {
    EXPECT_EQ(cloud().remoteOffers(account).count(), 0u);
    const std::string first = cloud().requestRemoteCode(account, {camera});
    // The camera is asked for a second time here. Two offers are expected afterwards, so a later
    // request does not replace an earlier one for the same device.
    const std::string second = cloud().requestRemoteCode(account, {recorder, camera});
    PlistValue offers = cloud().remoteOffers(account);
    ASSERT_EQ(offers.count(), 2u);
    // The offers come in the order of the requests: first the one with the camera alone, then the
    // one with both devices.
    EXPECT_EQ(offers[0]["serials"].count(), 1u);
    EXPECT_EQ(offers[1]["serials"].count(), 2u);
    // The whole answer is searched as text, so a code would be found under whatever key it stood.
    const std::string text = NSJSONSerialization::stringWithJSONObject(offers).value_or("");
    EXPECT_EQ(text.find(first), std::string::npos) << text;
    EXPECT_EQ(text.find(second), std::string::npos) << text;
    // An expired code and an accepted one are no longer waiting.
    cloud().expireRemoteCode(first);
    cloud().setAccount("remoteinstaller" + account, "Secret-Pass-1");
    cloud().grantRemoteOperation(account, "remoteinstaller" + account, {camera});
    offers = cloud().remoteOffers(account);
    ASSERT_EQ(offers.count(), 1u);
    // The two serials show that the offer left is the second one.
    EXPECT_EQ(offers[0]["serials"].count(), 2u);
    // Another account's codes are its own.
    EXPECT_EQ(cloud().remoteOffers("remoteinstaller" + account).count(), 0u);
}

TEST_F(UserRemotePageTest, ARefreshAskedOffTheMainThreadRunsOnIt) {
    // Starts from an empty list so that the bar is hidden and its appearance later can only come
    // from the refresh.
    openUser(listReply(json::array()));
    ASSERT_TRUE(user->reSearchView->isHidden());
    // A list installed behind the page's back, then a refresh asked from another thread: nothing changes there,
    // the main queue brings the page up to date.
    user->dataArr() = SARemoteOperationModel::devicesOfData(PlistValue::dictionary(
        {{"deviceList", PlistValue::array({PlistValue::dictionary({{"deviceId", "OWNT1"}})})}}));
    // The thread holds its own shared pointer to the page and is joined at once, so the call has
    // returned before the next check. The main queue has not run by then, as this test occupies
    // the main thread until settle().
    std::thread([page = user] { page->pMethodRefreshView(); }).join();
    EXPECT_TRUE(user->reSearchView->isHidden()) << "not yet: queued on the main queue";
    settle();
    EXPECT_FALSE(user->reSearchView->isHidden());
    EXPECT_FALSE(userEmptyShows());
    EXPECT_EQ(userTitles(), (std::vector<std::string>{"OWNT1"}));
}
