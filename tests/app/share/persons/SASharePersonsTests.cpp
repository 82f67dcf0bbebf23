// A device's share list against the local service: what each list reply makes of the rows and of the
// cancel-all button, the header's name and counter, the badges and accounts of the rows, the limit of ten on
// the add buttons and what the permission page is given, which rows open it, cancelling all shares, the bottom
// button, the layout, and the receivers' avatars (https only, within the account avatar's limits).

#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "account/SAUserInfoModel.h"
#include "common/categories/UIImage+Extension.h"
#include "network/requests/SAMineModuleRequest.h"
#include "share/SAShareAllowViewController.h"
#include "share/SASharePersonTableCell.h"
#include "share/SAShareUnits.h"
#include "app/share/persons/SharePersonsTestSupport.h"

using namespace SharePersonsTest;

namespace {

// Frames in these tests are written in design units and turned into points here. Sizes built with
// lvAdaptedWidth scale by a separate function, so the two must not be mixed up.
CGFloat u(CGFloat value) { return shareUnit(value); }

// Adds to the shared fixture a count of the completion notifications and helpers that read the
// page through its own table and header methods. The helpers lay cells out themselves, so a test
// does not depend on which rows the table happens to have on screen.
class SharePersonsTest : public SharePersonsPageTest {
protected:
    void SetUp() override {
        SharePersonsPageTest::SetUp();
        // With no queue given, the block runs during the post itself, so the counters are up to
        // date as soon as the page has posted.
        _observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            "SANotificationAddDeviceComplete", nullptr, nullptr, [this](const NSNotification& note) {
                ++completions;
                // Counted apart from the total so that a test can show that the notification came
                // without an object.
                if (note.object()) ++completionsWithObject;
            });
    }
    void TearDown() override {
        // The block holds this, so it has to go before the fixture is taken down; a later post
        // would otherwise reach a destroyed test.
        NSNotificationCenter::defaultCenter()->removeObserver(_observer);
        SharePersonsPageTest::TearDown();
    }
    // The list of the account's camera with the reply as its first answer.
    SASharePersonsViewController::Ptr openWith(const std::string& reply, const std::string& name = "Door Cam",
                                               const std::string& accessProtocol = "ROROZEDA2", int times = 1) {
        // Set before the page opens because opening it asks for the list. With times at 1 the
        // reply serves the first request; a test whose page shows again passes -1 to get the same
        // reply each time.
        answer(kListPath, reply, times);
        return openList(camera, name, accessProtocol);
    }
    // The list's cell for the row, laid out at its row's size.
    static SASharePersonTableCell::Ptr row(const SASharePersonsViewController::Ptr& list, NSInteger index) {
        auto& table = *list->myTableView();
        const NSIndexPath path = NSIndexPath::indexPathForRow(index, 0);
        auto cell = std::dynamic_pointer_cast<SASharePersonTableCell>(list->cellForRowAtIndexPath(table, path));
        // A cell of another class comes back as null and not as a failure, so callers check the
        // result before using it.
        if (!cell) return cell;
        // The cell does not come from the table's own layout, so it gets the table's width and its
        // row's height here. Without a frame the positions measured from the right and bottom
        // edges would mean nothing.
        cell->setFrame(CGRectMake(0, 0, table.bounds().size.width, list->heightForRowAtIndexPath(table, path)));
        cell->layoutIfNeeded();
        return cell;
    }
    // Ask for the header again after a reload: the counter is read from the view returned now, and
    // one kept from before may show the old number.
    static UIView::Ptr header(const SASharePersonsViewController::Ptr& list) {
        return list->viewForHeaderInSection(*list->myTableView(), 0);
    }
    static void tap(const UIView::Ptr& view) {
        auto control = std::dynamic_pointer_cast<UIControl>(view);
        // A failed ASSERT leaves this helper but not the calling test, which goes on without the
        // tap.
        ASSERT_TRUE(control);
        control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    }
    // A message also makes the HUD visible, so visible alone is not enough: the spinner is the HUD
    // without a text.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    // An offer of the camera to the phone number, as the phone page sends it.
    void offer(const std::string& phone) {
        // Goes straight to the service and not through the page, so an open list learns of it only
        // when it loads again. The tests call receiver() for the number first. Everything but view
        // is off.
        PlistValue reply = post(kAddPath, PlistValue::dictionary(
                                              {{"deviceSn", camera},
                                               {"account", phone},
                                               {"permission", PlistValue(NSDictionary{{"view", true}, {"voice", false},
                                                                                      {"localRecord", false}, {"ptz", false},
                                                                                      {"cloudRecord", false}, {"alarmMsg", false}})}}));
        EXPECT_EQ(reply["code"].longLongValue(), 1000) << phone;
    }
    // Gives null when the page on top is of another class, so one call tells both whether a page
    // was pushed and which.
    template <class Page> std::shared_ptr<Page> top() const {
        return std::dynamic_pointer_cast<Page>(navigation->topViewController());
    }

    int completions = 0;
    int completionsWithObject = 0;

private:
    // The token the centre returned, needed to take the block off again.
    std::shared_ptr<NSObject> _observer;
};

// Both the count and the list have a say. A null or zero count gives no rows whatever the list
// holds, and a count of 2 without a list gives none either. Above zero, the number of rows follows
// the usable items and not the count.
TEST_F(SharePersonsTest, EachListReplyDecidesTheRowsAndTheCancelAllButton) {
    // One real share followed by a number and a text. The reply claims 3, yet one row must come
    // out.
    json mixed = shareItems(1);
    mixed.push_back(5);
    mixed.push_back("not a share");
    const struct Case {
        const char* name;
        std::string reply;
        size_t rows;
    } cases[] = {
        {"never shared: a null count", listReply(camera, "Door Cam", shareItems(2), json()), 0},
        {"a zero count whatever the list holds", listReply(camera, "Door Cam", shareItems(3), 0), 0},
        {"three shares", listReply(camera, "Door Cam", shareItems(3)), 3},
        {"what is not a share object is left out", listReply(camera, "Door Cam", mixed, 3), 1},
        {"no list at all", listReply(camera, "Door Cam", json(), 2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the requests of the case before, so that exactly one list request can be
        // expected below.
        cloud().reset();
        auto list = openWith(c.reply);
        EXPECT_EQ(list->dataSource().size(), c.rows);
        EXPECT_EQ(list->myTableView()->numberOfRowsInSection(0), NSInteger(c.rows));
        EXPECT_EQ(list->cancelButton()->isHidden(), c.rows == 0) << "the button only with shares to cancel";
        EXPECT_EQ(list->emptyState()->isHidden(), c.rows > 0);
        EXPECT_FALSE(SVProgressHUD::isVisible());
        const auto bodies = sent(kListPath);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0]["deviceSn"].stringValue(), camera);
        // The serial is the whole body: the page sends no paging or filter members.
        EXPECT_EQ(bodies[0].count(), 1u);
    }
}

TEST_F(SharePersonsTest, ARefusedMalformedOrLostListKeepsTheRowsAndHidesCancelAll) {
    // Opened once, outside the loop: the same three rows have to survive all four failures one
    // after another.
    auto list = openWith(listReply(camera, "Door Cam", shareItems(3)));
    ASSERT_EQ(list->dataSource().size(), 3u);
    // A body that is no JSON fails in the client, as a lost reply does: neither is a reply of the service.
    const struct Case {
        const char* name;
        ForcedReply reply;
        // True when the body could be parsed as a reply, even one that refuses or lacks its code.
        // The page hides the cancel button on each of those, while a failure inside the client
        // leaves the button as it was.
        bool answered;
    } cases[] = {{"refused", refusedUndone(kListPath, 1001), true},
                 {"without a code", withBody(kListPath, "{\"msg\":\"?\",\"data\":null}"), true},
                 {"not JSON", withBody(kListPath, "{\"code\": 1000, \"data\": ["), false},
                 {"dropped", dropped(kListPath), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        // The refused case hides the button, so it is shown again by hand; otherwise the later
        // cases could not tell a button that was left alone from one that was hidden.
        list->cancelButton()->setHidden(false);
        cloud().force(c.reply);
        // Showing the page again makes it ask for the list again, and that request meets the
        // forced reply.
        reappear(list);
        EXPECT_EQ(list->dataSource().size(), 3u) << "the shown list stays";
        EXPECT_EQ(list->myTableView()->numberOfRowsInSection(0), 3);
        EXPECT_EQ(list->cancelButton()->isHidden(), c.answered) << "every reply hides it first";
        EXPECT_FALSE(spinnerShows()) << "the spinner goes on every answer";
        clearHud();
    }
}

// A row's model is put together from three places: serial and name from around the list, the
// receiver's account, nickname, picture and id from sharedUserInfo, and the rest from the item
// itself.
TEST_F(SharePersonsTest, TheModelTakesEachMemberFromItsPlaceInTheReply) {
    json item = shareItem("13912345678", "ACCEPT", "Grandma", "https://localhost/a.png");
    item["shareCount"] = 4;
    // A text where a number belongs, and numbers below where texts belong. The model converts both
    // ways: "9" becomes 9 and 88001 becomes "88001".
    item["freeMaxShareCount"] = "9";
    item["shareNumber"] = 88001;
    item["sharedUserInfo"]["userId"] = 4242;
    json notAnObject = shareItem("13900000000", "INIT");
    // Here the receiver is a plain text. The item itself is still an object, so it keeps its row
    // and loses just the receiver's fields.
    notAnObject["sharedUserInfo"] = "13900000000";
    // Serial and name differ from the ones the page is opened with, so the checks below show that
    // the model takes them from the reply.
    auto list = openWith(listReply("SERIAL-FROM-REPLY", "Name from reply", json::array({item, notAnObject})));
    ASSERT_EQ(list->dataSource().size(), 2u);
    const auto& model = *list->dataSource()[0];
    EXPECT_EQ(model.deviceSn, "SERIAL-FROM-REPLY");
    EXPECT_EQ(model.deviceName, "Name from reply");
    EXPECT_EQ(model.shareCount, 4);
    EXPECT_EQ(model.freeMaxShareCount, 9);
    EXPECT_EQ(model.nickname, "Grandma");
    EXPECT_EQ(model.account, "13912345678");
    EXPECT_EQ(model.shareNumber, "88001");
    EXPECT_EQ(model.shareStatus, "ACCEPT");
    EXPECT_EQ(model.headPictureUrl, "https://localhost/a.png");
    EXPECT_EQ(model.userId, "4242");
    // Checked before at() is used, which throws for a missing key.
    ASSERT_EQ(model.permission.size(), 6u);
    EXPECT_TRUE(model.permission.at("view").boolValue());
    EXPECT_TRUE(model.permission.at("voice").boolValue());
    EXPECT_FALSE(model.permission.at("ptz").boolValue());
    const auto& bare = *list->dataSource()[1];
    EXPECT_EQ(bare.account, "") << "a receiver that is no object gives no receiver fields";
    EXPECT_EQ(bare.shareStatus, "INIT");
    EXPECT_EQ(bare.shareNumber, "SN-13900000000");
}

// Runs against the service's own replies instead of prepared ones: first a camera with no shares,
// then the same page after two offers.
TEST_F(SharePersonsTest, SharesOfTheServiceAppearWithTheirStatesAndTheCounter) {
    receiver("13900001111");
    receiver("13900002222");
    auto list = openList(camera, "Door Cam");
    EXPECT_TRUE(list->dataSource().empty());
    EXPECT_TRUE(list->cancelButton()->isHidden());
    EXPECT_FALSE(list->emptyState()->isHidden());
    auto counter = findView<UILabel>(header(list), "shareCounter");
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->attributedText().string(), "0/10");
    EXPECT_EQ(list->emptyState()->titleLabel()->text(), localized("tvm_device_no_share_use"));
    EXPECT_EQ(list->emptyState()->imageName(), "me_share_to_no_icon");
    picture("share-list-none.png");

    // The offers are made without the page knowing, so its rows and counter change only after
    // reappear().
    offer("13900001111");
    offer("13900002222");
    reappear(list);
    ASSERT_EQ(list->dataSource().size(), 2u);
    EXPECT_FALSE(list->cancelButton()->isHidden());
    EXPECT_TRUE(list->emptyState()->isHidden());
    std::vector<std::string> accounts;
    for (NSInteger i = 0; i < 2; ++i) {
        auto cell = row(list, i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->stateLabel()->text(), localized("tvm_wait_accept")) << "a new offer waits";
        accounts.push_back(cell->accountLabel()->text());
    }
    // The order of the two rows is not promised, so the accounts are sorted before comparing.
    // 13900001111 shows as 01111.
    std::sort(accounts.begin(), accounts.end());
    EXPECT_EQ(accounts, (std::vector<std::string>{"01111", "02222"}));
    // The counter found earlier belongs to the old header; the new number is read from a header
    // asked for after the reload.
    counter = findView<UILabel>(header(list), "shareCounter");
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->attributedText().string(), "2/10");
    picture("share-list-some.png");
}

TEST_F(SharePersonsTest, EachStateHasItsBadge) {
    const struct Case {
        const char* state;
        const char* text;
        // INIT alone waits. It has white text of size 12 on blue, while the ended and accepted
        // states share grey text of size 14 on white. Both cancel states also share one text.
        bool waiting;
    } cases[] = {{"INIT", "tvm_wait_accept", true},       {"ACCEPT", "tvm_shared", false},
                 {"IGNORE", "tvm_ignored", false},        {"SHARE_CANCEL", "tvm_cancel_share", false},
                 {"SHARED_CANCEL", "tvm_cancel_share", false}, {"AUTO_CANCEL", "tvm_overtime", false}};
    json items = json::array();
    // The size grows with each push, so the accounts run 13900002000, 13900002001 and so on, and
    // no two rows share one.
    for (const auto& c : cases) items.push_back(shareItem("1390000" + std::to_string(items.size() + 2000), c.state, c.state));
    // Added last, so its row index equals the number of cases in the table.
    items.push_back(shareItem("13900009999", "PAUSED", "unknown"));
    auto list = openWith(listReply(camera, "Door Cam", items));
    ASSERT_EQ(list->dataSource().size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].state);
        auto cell = row(list, NSInteger(i));
        ASSERT_TRUE(cell);
        const auto& badge = cell->stateLabel();
        EXPECT_EQ(badge->text(), localized(cases[i].text));
        EXPECT_EQ(hex(badge->backgroundColor()), cases[i].waiting ? "#46B2FF" : "#FFFFFF");
        EXPECT_EQ(hex(badge->textColor()), cases[i].waiting ? "#FFFFFF" : "#666666");
        EXPECT_DOUBLE_EQ(badge->font()->pointSize(), cases[i].waiting ? 12 : 14);
        // Half of the badge's height of u(52), which makes its ends round.
        EXPECT_NEAR(badge->layer()->cornerRadius(), u(26), 1e-9);
        EXPECT_EQ(badge->textAlignment(), NSTextAlignmentCenter);
    }
    auto unknown = row(list, NSInteger(std::size(cases)));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->stateLabel()->text(), "") << "a state outside the table sets no badge";
    // A cell shown again with such a state keeps what it had.
    auto reused = row(list, 0);
    // Row 0 is INIT, so its cell holds the waiting text when the PAUSED model is set. An unknown
    // state touches nothing on the badge, which is why a fresh cell above is blank and this one is
    // not.
    reused->setPersonModel(list->dataSource().back());
    EXPECT_EQ(reused->stateLabel()->text(), localized("tvm_wait_accept"));
    // Made tall for the picture so that the table also lays out rows that would lie below the
    // screen.
    list->myTableView()->setFrame(CGRectMake(0, 0, 375, 1400));
    list->myTableView()->reloadData();
    window->layoutIfNeeded();
    picture("share-list-badges.png");
}

TEST_F(SharePersonsTest, AccountsShowTheirLastFiveCharactersFromSixOn) {
    const struct Case {
        const char* account;
        const char* shown;
    } cases[] = {{"13912345678", "45678"}, {"123456", "23456"}, {"12345", "12345"}, {"1", "1"},
                 {"", ""},                 {"ab\xE7\x9F\xAD" "cdef", "\xE7\x9F\xAD" "cdef"}};
    // The multibyte case has seven characters, and the cut must fall before a whole one and not
    // inside its three bytes. Its literal is split before cdef because those letters are hex
    // digits and would otherwise be read as part of the escape.
    for (const auto& c : cases) EXPECT_EQ(SASharePersonTableCell::shownAccount(c.account), c.shown) << c.account;
    // The two accounts lie on either side of the limit: eleven characters are cut to five, and
    // five stay as they are.
    auto list = openWith(listReply(camera, "Door Cam",
                                   json::array({shareItem("13912345678", "ACCEPT", "Grandpa"), shareItem("12345", "INIT", "Kid")})));
    auto first = row(list, 0), second = row(list, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->nameLabel()->text(), "Grandpa");
    EXPECT_EQ(first->accountLabel()->text(), "45678");
    EXPECT_EQ(second->accountLabel()->text(), "12345");
}

TEST_F(SharePersonsTest, RowsFollowTheDesignUnitAndOnlyTheLastHidesItsLine) {
    auto list = openWith(listReply(camera, "Door Cam", shareItems(3)));
    EXPECT_NEAR(list->heightForRowAtIndexPath(*list->myTableView(), NSIndexPath::indexPathForRow(0, 0)), u(160), 1e-9);
    for (NSInteger i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = row(list, i);
        ASSERT_TRUE(cell);
        // With three rows index 2 is the last, and its line is hidden. The row's place in the list
        // decides this, so a reused cell must be told again each time.
        EXPECT_EQ(cell->isHideLine(), i == 2);
        EXPECT_EQ(cell->lineView()->isHidden(), i == 2);
        EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
        EXPECT_EQ(cell->reuseIdentifier(), "SASharePersonTableCell");
        // The name, account and badge are placed against the content width. The badge starts at W
        // - u(166) and is u(136) wide, which leaves u(30) on the right, the same margin as the
        // avatar has on the left. The name ends at u(146) + W - u(313) = W - u(167), one unit
        // before the badge.
        const CGFloat W = cell->contentView()->bounds().size.width, H = cell->contentView()->bounds().size.height;
        expectFrame(cell->headImageView()->frame(), CGRectMake(u(30), u(26), u(100), u(100)), "avatar");
        // Half of the avatar's side of u(100), so it becomes a circle. Clipping has to be on as
        // well, or a picture would still be drawn with its corners.
        EXPECT_NEAR(cell->headImageView()->layer()->cornerRadius(), u(50), 1e-9);
        EXPECT_TRUE(cell->headImageView()->clipsToBounds());
        expectFrame(cell->nameLabel()->frame(), CGRectMake(u(146), u(34), W - u(313), u(44)), "name");
        expectFrame(cell->accountLabel()->frame(), CGRectMake(u(146), u(88), W - u(313), u(36)), "account");
        expectFrame(cell->stateLabel()->frame(), CGRectMake(W - u(166), u(50), u(136), u(52)), "badge");
        // One unit high at the very bottom of the row, and running on to the right edge.
        expectFrame(cell->lineView()->frame(), CGRectMake(u(32), H - u(1), W - u(32), u(1)), "line");
        EXPECT_EQ(hex(cell->nameLabel()->textColor()), "#191F25");
        EXPECT_DOUBLE_EQ(cell->nameLabel()->font()->pointSize(), 15);
        EXPECT_EQ(hex(cell->accountLabel()->textColor()), "#999999");
        EXPECT_DOUBLE_EQ(cell->accountLabel()->font()->pointSize(), 13);
        EXPECT_EQ(hex(cell->lineView()->backgroundColor()), "#EDEDEE");
    }
}

// Runs once with a name and once without. The header must use what the page was opened with; the
// name in the reply is "ignored" in both runs and must not appear, even when the page has no name
// of its own.
TEST_F(SharePersonsTest, TheHeaderShowsTheNameOrSerialTheCounterAndTheAddButtons) {
    for (const std::string name : {"Door Cam", ""}) {
        SCOPED_TRACE(name);
        cloud().reset();
        auto list = openWith(listReply(camera, "ignored", shareItems(3)), name);
        auto head = header(list);
        ASSERT_TRUE(head);
        const CGFloat W = list->view()->bounds().size.width;
        // The card ends at u(20) + u(180) = u(200), the panel with the buttons follows with the
        // adapted 115, and u(20) remain below it.
        EXPECT_NEAR(list->heightForHeaderInSection(*list->myTableView(), 0), u(220) + lvAdaptedWidth(115), 1e-9);
        EXPECT_EQ(hex(head->backgroundColor()), "#F7F7F8");
        auto nameLabel = findView<UILabel>(head, "shareDeviceName");
        ASSERT_TRUE(nameLabel);
        EXPECT_EQ(nameLabel->text(), name.empty() ? camera : name) << "no name: the serial";
        expectFrame(nameLabel->frame(), CGRectMake(u(30), u(38), 300, u(50)), "name");
        EXPECT_DOUBLE_EQ(nameLabel->font()->pointSize(), 18);

        auto counter = findView<UILabel>(head, "shareCounter");
        ASSERT_TRUE(counter);
        const NSAttributedString& text = counter->attributedText();
        // The characters are 3 at index 0, the slash at 1, then 1 and 0 at 2 and 3. The count is
        // blue, and the slash and the limit are dark. The ASSERT comes first because the attribute
        // lookups below need these positions to exist.
        ASSERT_EQ(text.string(), "3/10");
        EXPECT_EQ(hex(text.attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>()), "#46B2FF");
        EXPECT_EQ(hex(text.attribute(NSForegroundColorAttributeName, 1).objectAs<UIColor>()), "#4A4B5B");
        EXPECT_EQ(hex(text.attribute(NSForegroundColorAttributeName, 3).objectAs<UIColor>()), "#4A4B5B");
        EXPECT_DOUBLE_EQ(text.attribute(NSFontAttributeName, 2).objectAs<UIFont>()->pointSize(), 32);
        const CGRect card = counter->superview()->frame();
        // The counter is placed inside the card, so its frame is compared with the card's size and
        // not with the card's place in the header.
        EXPECT_NEAR(CGRectGetMaxX(counter->frame()), W - u(44), 1e-6);
        EXPECT_NEAR(CGRectGetMidY(counter->frame()), card.size.height / 2, 1e-6);
        expectFrame(card, CGRectMake(0, u(20), W, u(180)), "card");

        const struct Button {
            const char* identifier;
            NSInteger tag;
            // The two buttons mirror each other. The right one starts 115 from the right edge and
            // is 44 wide, which leaves 115 - 44 = 71 there, the same gap as on the left.
            CGFloat x;
            const char* caption;
        } buttons[] = {{"shareAddQR", 300, lvAdaptedWidth(71), "qr_share_add"},
                       {"shareAddPhone", 301, W - lvAdaptedWidth(115), "iphone_share_add"}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.identifier);
            auto button = findView<UIButton>(head, b.identifier);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->tag(), b.tag);
            EXPECT_TRUE(button->backgroundImageForState(UIControlStateNormal));
            expectFrame(button->frame(), CGRectMake(b.x, lvAdaptedWidth(22), lvAdaptedWidth(44), lvAdaptedWidth(44)), "button");
            expectFrame(button->superview()->frame(), CGRectMake(0, u(200), W, lvAdaptedWidth(115)), "panel");
            UILabel::Ptr caption;
            // The caption has no identifier, so it is found by its text among the button's
            // siblings.
            for (const auto& child : button->superview()->subviews())
                if (auto label = std::dynamic_pointer_cast<UILabel>(child); label && label->text() == localized(b.caption))
                    caption = label;
            ASSERT_TRUE(caption);
            // The caption is centred under its button, and its top lies an adapted 8 below it.
            EXPECT_NEAR(CGRectGetMidX(caption->frame()), CGRectGetMidX(button->frame()), 1e-6);
            EXPECT_NEAR(caption->frame().origin.y, CGRectGetMaxY(button->frame()) + lvAdaptedWidth(8), 1e-6);
        }
    }
}

// Four accepted shares and six timed-out ones make ten. The limit counts every row in the list, so
// shares that have ended still take up places.
TEST_F(SharePersonsTest, TenSharesInAnyStateStopBothAddButtons) {
    json ten = shareItems(4, "ACCEPT");
    for (const auto& item : shareItems(6, "AUTO_CANCEL")) ten.push_back(item);
    // Gives the six appended shares accounts of their own, 13700001000 to 13700001005, so that ten
    // different receivers are listed.
    for (int i = 0; i < 6; ++i) ten[4 + i]["sharedUserInfo"]["account"] = "1370000" + std::to_string(1000 + i);
    auto list = openWith(listReply(camera, "Door Cam", ten));
    ASSERT_EQ(list->dataSource().size(), 10u);
    for (const char* identifier : {"shareAddQR", "shareAddPhone"}) {
        SCOPED_TRACE(identifier);
        tap(findView(header(list), identifier));
        // A short wait, so that the message is read while it is still up.
        settle(0.1);
        EXPECT_EQ(hudText(), localized("device_share_number_max"));
        // The list is still on top: the limit is checked before anything is pushed.
        EXPECT_EQ(navigation->topViewController(), list);
        clearHud();
    }
    list->myTableView()->setFrame(CGRectMake(0, 0, 375, 2000));
    list->myTableView()->reloadData();
    window->layoutIfNeeded();
    picture("share-list-ten.png");
}

// Nine is the highest number that still lets a share be added. The button chooses addType, 0 for
// the QR code and 1 for the phone number, and the access protocol alone decides isCloudDevice.
TEST_F(SharePersonsTest, NineSharesOpenTheNewSharePageByButtonAndProtocol) {
    const struct Case {
        const char* identifier;
        const char* accessProtocol;
        NSInteger addType;
        bool cloudDevice;
    } cases[] = {{"shareAddQR", "ROROZEDA2", 0, true},
                 {"shareAddPhone", "ROROZEDA2", 1, true},
                 {"shareAddQR", "PUBLICCLOUD", 0, false},
                 {"shareAddPhone", "PUBLICCLOUD", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " " + c.accessProtocol);
        cloud().reset();
        auto list = openWith(listReply(camera, "Door Cam", shareItems(9)), "Door Cam", c.accessProtocol);
        ASSERT_EQ(list->dataSource().size(), 9u);
        // Opening the permission page asks the service about the device; any answer does.
        tap(findView(header(list), c.identifier));
        settle();
        auto allow = top<SAShareAllowViewController>();
        ASSERT_TRUE(allow) << "pushed";
        EXPECT_EQ(allow->addType, c.addType);
        EXPECT_EQ(allow->isCloudDevice, c.cloudDevice);
        // isSet without isModify marks a new share. Opening an existing row sets the two the other
        // way round.
        EXPECT_TRUE(allow->isSet);
        EXPECT_FALSE(allow->isModify);
        EXPECT_EQ(allow->devideSn, camera);
        EXPECT_EQ(allow->nickname, "Door Cam");
        const NSDictionary expected{{"view", true},  {"voice", false},       {"localRecord", false},
                                    {"ptz", false},  {"cloudRecord", false}, {"alarmMsg", false}};
        // A new share starts with viewing allowed and the other five permissions present but off,
        // so the next page finds every key.
        EXPECT_EQ(PlistValue(allow->permission), PlistValue(expected));
        EXPECT_EQ(allow->permission.at("view").isBool(), true) << "booleans, not numbers";
        EXPECT_EQ(allow->iphoneNumberArray, list->dataSource()) << "the shares the phone page checks against";
        EXPECT_TRUE(idle());
        // Empties the stack so that the next case does not open its list on top of these pages.
        navigation->setViewControllers({}, false);
        settle();
    }
}

// Shares that were ignored, cancelled or timed out can no longer be changed, so tapping such a row
// leaves the list on top.
TEST_F(SharePersonsTest, OnlyOfferedAndAcceptedRowsOpenTheirPermissions) {
    const struct Case {
        const char* state;
        bool opens;
    } cases[] = {{"INIT", true},          {"ACCEPT", true},         {"IGNORE", false},
                 {"AUTO_CANCEL", false},  {"SHARE_CANCEL", false},  {"SHARED_CANCEL", false}};
    json items = json::array();
    for (const auto& c : cases) items.push_back(shareItem("1380000" + std::to_string(items.size() + 1000), c.state, c.state));
    // The list comes back alike every time the page shows again.
    auto list = openWith(listReply(camera, "Door Cam", items), "Door Cam", "PUBLICCLOUD", -1);
    ASSERT_EQ(list->dataSource().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].state);
        // Calls the page's own handler, so each row can be tapped whether or not it is on screen.
        list->didSelectRowAtIndexPath(*list->myTableView(), NSIndexPath::indexPathForRow(NSInteger(i), 0));
        settle();
        auto allow = top<SAShareAllowViewController>();
        EXPECT_EQ(bool(allow), cases[i].opens);
        // Nothing was pushed, so there is nothing to pop.
        if (!allow) continue;
        // Refers to a model in the list's data source. Going back makes the list load again and
        // may replace its models, so every use of share comes before the pop.
        const auto& share = *list->dataSource()[i];
        EXPECT_TRUE(allow->isModify);
        EXPECT_FALSE(allow->isSet);
        EXPECT_FALSE(allow->isCloudDevice) << "PUBLICCLOUD";
        EXPECT_EQ(allow->devideSn, camera);
        // An existing share hands over its own permissions, not the defaults a new share starts
        // with.
        EXPECT_EQ(PlistValue(allow->permission), PlistValue(share.permission));
        EXPECT_EQ(allow->shareNumber, share.shareNumber);
        EXPECT_EQ(allow->nickname, share.nickname);
        EXPECT_EQ(allow->account, share.account);
        EXPECT_EQ(allow->deviceName, "Door Cam");
        EXPECT_TRUE(idle());
        navigation->popViewControllerAnimated(false);
        EXPECT_TRUE(idle());
        settle();
        // The next row is tapped on this same list, so the test cannot go on unless the list is
        // back on top.
        ASSERT_EQ(navigation->topViewController(), list);
    }
}

// Goes through the alert twice on the same page, first backing out and then confirming, and checks
// after each what was sent.
TEST_F(SharePersonsTest, CancelAllAsksWithTheCountThenEndsEveryShare) {
    receiver("13900003333");
    receiver("13900004444");
    // Offered before the page opens, so the first load already finds both shares.
    offer("13900003333");
    offer("13900004444");
    auto list = openList(camera, "Door Cam");
    ASSERT_EQ(list->dataSource().size(), 2u);
    auto item = list->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    // The bar item merely wraps the button, so hiding the button is what removes it from the bar.
    EXPECT_EQ(item->customView(), list->cancelButton());
    EXPECT_FALSE(list->cancelButton()->isHidden());

    tap(list->cancelButton());
    settle();
    ASSERT_TRUE(shownAlert());
    // The question names the number of shares in the list, here 2.
    EXPECT_TRUE(alertShows(NSString::stringWithFormat(localized("tvm_cancel_all_share"), 2L)));
    ASSERT_TRUE(alertButton(0) && alertButton(1));
    EXPECT_EQ(alertButton(0)->titleForState(UIControlStateNormal), localized("tvm_cancel"));
    EXPECT_EQ(alertButton(1)->titleForState(UIControlStateNormal), localized("tvm_sure"));
    picture("share-list-cancel-all.png");
    pressAlert(0);
    EXPECT_FALSE(shownAlert());
    // Backing out leaves the rows in place and sends no request, so the single body expected
    // further down belongs to the confirmed tap.
    EXPECT_TRUE(sent(kCancelPath).empty()) << "cancel sends nothing";
    EXPECT_EQ(list->dataSource().size(), 2u);

    tap(list->cancelButton());
    settle();
    pressAlert(1);
    ASSERT_TRUE(idle());
    settle(0.2);
    const auto bodies = sent(kCancelPath);
    ASSERT_EQ(bodies.size(), 1u);
    // The whole body is compared: one device with its serial and no share numbers. The service
    // ends every share of that camera, so a single request does for any number of rows.
    EXPECT_EQ(bodies[0], PlistValue::dictionary(
                             {{"deviceList", PlistValue(NSArray{PlistValue::dictionary({{"deviceSn", camera}})})}}));
    EXPECT_TRUE(list->dataSource().empty());
    EXPECT_TRUE(list->cancelButton()->isHidden());
    EXPECT_FALSE(list->emptyState()->isHidden());
    // Posted once, by the confirmed cancel, and without an object. Whoever listens learns that
    // something changed but not which device it was.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completionsWithObject, 0);
    // Waits a further second so that a message wiped out early by another HUD call would be
    // noticed.
    settle(1);
    EXPECT_EQ(hudText(), localized("tvm_delete_share_success")) << "still readable";
    picture("share-list-cancelled.png");
    // The service ended them: none of them is offered or accepted any more.
    clearHud();
    reappear(list);
    // The service may still list the ended shares, so the test does not ask for an empty list. It
    // asks that none is left in a state that could be accepted or used.
    for (const auto& share : list->dataSource()) {
        EXPECT_NE(share->shareStatus, "INIT");
        EXPECT_NE(share->shareStatus, "ACCEPT");
    }
}

// On failure the page changes nothing: the rows, the button and the notification count stay as
// they were. This differs from the NVR page, which shows a failure text in the same situation.
TEST_F(SharePersonsTest, ARefusedOrLostCancelAllLeavesTheListAndSaysNothing) {
    for (const ForcedReply& reply : {refusedUndone(kCancelPath, 1001), dropped(kCancelPath)}) {
        SCOPED_TRACE(reply.drop ? "dropped" : "refused");
        cloud().reset();
        auto list = openWith(listReply(camera, "Door Cam", shareItems(2)));
        // Forced once the list is loaded, and on the cancel path alone, so the page first shows
        // two normal rows.
        cloud().force(reply);
        tap(list->cancelButton());
        settle();
        pressAlert(1);
        ASSERT_TRUE(idle());
        settle(0.2);
        EXPECT_EQ(list->dataSource().size(), 2u);
        // The button stays so that the user can try again.
        EXPECT_FALSE(list->cancelButton()->isHidden());
        EXPECT_FALSE(spinnerShows());
        // Only the refused case is held to an empty text; for a dropped reply the test makes no
        // demand on the HUD's message.
        if (!reply.drop) {
            EXPECT_EQ(hudText(), "") << "no message of the page's own";
        }
        // The counter belongs to the fixture and runs on through both cases, so the last check
        // covers the two failures together.
        EXPECT_EQ(completions, 0);
        clearHud();
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(SharePersonsTest, TheBottomButtonOnlySaysItIsNotOpen) {
    auto list = openWith(listReply(camera, "Door Cam", shareItems(1)));
    // Drops the list request made by opening the page, so the zero below counts what the tap alone
    // sends.
    cloud().reset();
    tap(list->addButton());
    settle(0.1);
    EXPECT_EQ(hudText(), localized("tvm_function_no_open"));
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(cloud().requests().count(), 0u);
}

TEST_F(SharePersonsTest, ThePageLaysOutTableBarAndEmptyState) {
    auto list = openWith(listReply(camera, "Door Cam", json(), json()));
    EXPECT_EQ(list->title(), localized("tvm_device_channel_share"));
    const CGRect bounds = list->view()->bounds();
    const bool inset = lvTabbarSafeBottomMargin() > 0;
    // A is subtracted as points, while B is in design units and goes through u(). With a bottom
    // inset the bar is 156 units high and its button 88, which leaves 68 units under the button.
    // Without an inset the button fills the bar.
    const CGFloat A = inset ? 88 : 64, B = inset ? 156 : 88;
    // Measured from the whole screen, as the page is laid out when it loads.
    expectFrame(list->myTableView()->frame(), CGRectMake(0, 0, bounds.size.width, lvScreenHeight() - (u(B) + A)), "table");
    EXPECT_EQ(hex(list->myTableView()->backgroundColor()), "#F7F7F8");
    auto bar = list->addButton()->superview();
    ASSERT_TRUE(bar);
    // The bar starts exactly where the table ends, so changing the table's height moves the bar
    // with it.
    expectFrame(bar->frame(), CGRectMake(0, CGRectGetMaxY(list->myTableView()->frame()), bounds.size.width, u(B)), "bar");
    expectFrame(list->addButton()->frame(), CGRectMake(0, 0, bounds.size.width, u(88)), "add");
    EXPECT_EQ(list->addButton()->titleForState(UIControlStateNormal), localized("extend_shared"));
    EXPECT_EQ(hex(list->addButton()->titleColorForState(UIControlStateNormal)), "#46B2FF");
    EXPECT_DOUBLE_EQ(list->addButton()->titleLabel()->font()->pointSize(), 17);
    EXPECT_DOUBLE_EQ(list->cancelButton()->frame().size.width, 44);
    EXPECT_DOUBLE_EQ(list->cancelButton()->frame().size.height, 44);
    EXPECT_EQ(list->cancelButton()->contentHorizontalAlignment(), UIControlContentHorizontalAlignmentRight);
    EXPECT_TRUE(list->cancelButton()->imageForState(UIControlStateNormal));
    EXPECT_TRUE(list->cancelButton()->isHidden());
    // The empty state sits in the middle of what lies below the header.
    auto empty = list->emptyState();
    ASSERT_FALSE(empty->isHidden());
    const CGFloat below = list->heightForHeaderInSection(*list->myTableView(), 0);
    // Turned into the table's coordinates, where the header starts at the top, so that it can be
    // compared with the header's height.
    const CGRect content = empty->convertRectToView(empty->bounds(), list->myTableView());
    EXPECT_GT(content.origin.y, below - 1) << "under the header";
    // Half the header's height is what centring below it takes. In a table of height T with a
    // header h, the middle of the free part is (T + h) / 2, which is h / 2 below the table's own
    // middle.
    EXPECT_NEAR(empty->verticalOffset(), below / 2, 1e-9);
}

// The receivers' avatars: the service's own https address shows, anything else leaves the grey circle.
TEST_F(SharePersonsTest, AvatarsComeOnlyOverHttpsWithinTheAvatarLimits) {
    const auto& downloader = SASharePersonTableCell::avatarDownloader();
    // The limits are read from the account avatar's constants and not written out, so a change
    // there must reach the receivers' avatars too.
    EXPECT_EQ(downloader->maximumReplyBytes(), SAUserInfoModel::avatarByteLimit);
    EXPECT_DOUBLE_EQ(downloader->downloadTimeout(), SAUserInfoModel::avatarTimeout);
    EXPECT_NE(downloader, SDWebImageDownloader::sharedDownloader()) << "the shared one's limits stay its own";

    // The receiver's avatar, uploaded as the profile page does.
    const std::string who = receiver("13900005555");
    // The avatar requests act for the account that is signed in, so the receiver signs in for the
    // upload. The signIn() further down goes back to the usual account before any list is opened.
    signInAs(who);
    Answers address;
    // The first of three steps that depend on each other: ask for an upload address, send the
    // picture to it, then make the file the avatar under the same fileName. Each wait has to
    // finish before the next step starts.
    SAMineModuleRequest::getUploadAvatarUrlWithParame({{"fileName", "receiver.png"}}, address.success(), address.fail());
    ASSERT_TRUE(waitFor([&] { return address.answered() == 1; }, 20));
    // Set by the callback whatever it is given, so it marks the end of the upload and not its
    // success. That the picture arrived is shown by the first case, where the cell displays it.
    bool uploaded = false;
    SAMineModuleRequest::uploadAvatarUrlWithUrl(address.reply["data"]["url"].stringValue(),
                                                UIImageExtension::createImageWithColor(UIColor::redColor(), {40, 40}),
                                                [&](const std::optional<NSData>&, const std::optional<NSError>&) { uploaded = true; });
    ASSERT_TRUE(waitFor([&] { return uploaded; }, 20));
    Answers changed;
    SAMineModuleRequest::changeAvatarWithParame({{"fileName", "receiver.png"}}, changed.success(), changed.fail());
    ASSERT_TRUE(waitFor([&] { return changed.answered() == 1; }, 20));
    const std::string icon = changed.reply["data"]["icon"].stringValue();
    ASSERT_EQ(icon.rfind("https://", 0), 0u) << icon;
    signIn();

    const std::string picturePath = home.path() + "/receiver.png";
    // A real picture is written to the disk, so the file case fails because of its scheme and not
    // for want of an image.
    const auto png = UIImagePNGRepresentation(UIImageExtension::createImageWithColor(UIColor::redColor(), {40, 40}));
    ASSERT_TRUE(png && png->writeToFile(picturePath, true));
    const std::string storage = cloud().baseURL() + "/storage/object?name=other.png";
    ForcedReply missing;
    // The path is given without the query that the address in storage carries.
    missing.path = "/storage/object";
    missing.httpStatus = 404;
    const struct Case {
        const char* name;
        std::string url;
        std::optional<ForcedReply> reply;
        bool shows;
    } cases[] = {{"the service's https address", icon, std::nullopt, true},
                 {"a file on this machine", "file://" + picturePath, std::nullopt, false},
                 {"plain http", "http" + icon.substr(5), std::nullopt, false},
                 {"not found", storage, missing, false},
                 {"no address", "", std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        // Forced after the reset and before the page opens, so it is in place when the row asks
        // for its avatar.
        if (c.reply) cloud().force(*c.reply);
        auto list = openWith(listReply(camera, "Door Cam", json::array({shareItem("13900005555", "ACCEPT", "Red", c.url)})));
        // Making the cell is what starts the download, so the wait for the downloader comes after
        // this line.
        auto cell = row(list, 0);
        ASSERT_TRUE(cell);
        // An address that is turned down starts no download, so this is true at once for those
        // cases.
        EXPECT_TRUE(waitFor([&] { return downloader->currentDownloadCount() == 0; }, 20));
        // Lets a result still waiting on the run loop reach the cell before its image is read;
        // otherwise a refused address could look empty just because it was read too early.
        loop->runUntilIdle();
        EXPECT_EQ(bool(cell->headImageView()->image()), c.shows);
        // Checked in every case, since the background is what a row shows when its picture is
        // refused or missing.
        EXPECT_TRUE(cell->headImageView()->backgroundColor()) << "the grey circle stays under it";
        if (c.shows) picture("share-list-avatar.png");
        navigation->setViewControllers({}, false);
        settle();
    }
}

}  // namespace
