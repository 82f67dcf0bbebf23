// The share message detail against the local service: a message of every share state, made by the service's
// own share flows (offer, accept, ignore, withdraw, remove, time-out), opened from the list and marked read by
// its ID; one opened from a notification and marked read by its uuid; one with neither; another message shown in
// the open page; refused and failed read replies; a late read reply after another message was shown; and share
// details that do not read.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Foundation/PlistJSON.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"
#include "app/messagecenter/detail/MessageDetailTestSupport.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "messagecenter/SAMessagePersonContentModel.h"
#include "messagecenter/SAMessagePersonalContentCell.h"
#include "messagecenter/SAMessagePersonalContentController.h"
#include "messagecenter/SAMessagePersonalContentSectionHeaderView.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"

namespace {

using MessageDetailTest::json;
using MessageDetailTest::keysOfRows;
using MessageDetailTest::text;
using MyShareTest::Posted;
using Keys = std::vector<std::string>;

// A read mark travels on one of two roads: this path takes a list of message IDs, the next one
// takes a single uuid. The tests count the requests on both paths, so a mark sent on the wrong
// road fails even when the message ends up read. An empty body on this path marks the account's
// messages as a whole, as the last test shows.
constexpr const char* kUpdatePath = "/v1/uac/personal_msg/update";
constexpr const char* kUuidPath = "/v1/uac/personal_msg/update_by_uuid";
constexpr const char* kPassword = "Secret-Pass-1";

// The number is 137, the process id modulo 10000 and a counter, each of the last two padded to
// four digits: the third call in process 54321 gives 13743210003. These 11 digits are what
// masked() and the page's masking rule count on. The counter keeps numbers apart within a process
// for 9999 calls before it wraps.
std::string freshPhone() {
    static int count = 0;
    char digits[16];
    std::snprintf(digits, sizeof digits, "137%04d%04d", int(getpid() % 10000), ++count % 10000);
    return digits;
}

// Keeps the first three characters and those from the eighth on: 13743210003 becomes 137****0003.
// A phone of fewer than seven characters makes substr throw, so a phone must be set before it is
// masked.
std::string masked(const std::string& phone) { return phone.substr(0, 3) + "****" + phone.substr(7); }

// Reads the state through the page's own content model, so the tests choose messages by the same
// reading the page uses. A share detail that does not read gives "", which is also what a record
// without a state gives.
std::string statusOf(const SAMessagePersonalModel::Ptr& message) {
    auto content = SAMessagePersonContentModel::fromShareDetail(message->shareDetail);
    return content ? content->shareStatus : std::string();
}

// The keys given are written as true and the others are left out, not written as false. An offer
// made with this relies on a missing key meaning that the permission is not granted.
PlistValue permission(const Keys& keys) {
    PlistValue set = PlistValue::dictionary({});
    for (const auto& key : keys) set[key] = true;
    return set;
}

}  // namespace

// The account that the base fixture signs in plays the owner of the camera, and receiver() makes
// the other parties. Requests go out as whoever is signed in at that moment, so the order of
// signInAs(), offer() and changeStatus() decides who acts on a share.
class MessageDetailPage : public MyShareTest::SharePageTest {
protected:
    void SetUp() override {
        SharePageTest::SetUp();
        // The owner needs a known phone because a withdrawn share shows the receiver the owner's
        // masked number, which the tests build from ownerPhone. The base set-up comes first, as
        // the account is used right after it.
        ownerPhone = freshPhone();
        cloud().setPhoneAccount(account, kPassword, ownerPhone);
    }
    // A new account with a phone of its own, to share with.
    std::string receiver() {
        // The counter and the process id keep the names apart: the first one in process 1234
        // starts with detailreceiver1X1234. The phone is kept under the name in phones, where
        // offer() and the expected texts look it up.
        static int count = 0;
        const std::string who = "detailreceiver" + std::to_string(++count) + "X" + std::to_string(getpid() % 100000) +
                                "@example.test";
        phones[who] = freshPhone();
        cloud().setPhoneAccount(who, kPassword, phones[who]);
        return who;
    }
    // The test's account offers its camera to the receiver by phone, as the phone page does: the share's number.
    std::string offer(const std::string& who, const Keys& keys) {
        // The receiver is named by phone, so receiver() must have made it: looking up an unknown
        // name in phones would insert an empty phone and send that. A refusal is reported but does
        // not stop the test, and the share number is then read from the refusing reply.
        const PlistValue reply = post("/v1/udms/device/share/add", PlistValue::dictionary({{"deviceSn", camera},
                                                                                         {"account", phones[who]},
                                                                                         {"permission", permission(keys)}}));
        EXPECT_EQ(reply["code"].longLongValue(), 1000) << reply.description();
        return reply["data"]["shareNumber"].stringValue();
    }
    // The change is asked for by the signed-in account. A withdrawal, SHARE_CANCEL, is therefore
    // called directly while the owner is signed in, while the receiver's ACCEPT, IGNORE and
    // SHARED_CANCEL go through answerAs().
    void changeStatus(const std::string& number, const std::string& status) {
        const PlistValue reply = post("/v1/udms/device/share/updateShareStatus",
                                      PlistValue::dictionary({{"shareNumber", number}, {"shareStatus", status}}));
        EXPECT_EQ(reply["code"].longLongValue(), 1000) << status << ": " << reply.description();
    }
    // The receiver's answer, signed in as the receiver; the test's account signed in again after it.
    void answerAs(const std::string& who, const std::string& number, const std::string& status) {
        signInAs(who);
        changeStatus(number, status);
        signIn();
    }
    // The signed-in account's messages as the list page reads them.
    std::vector<SAMessagePersonalModel::Ptr> listMessages() {
        NimbravaTest::Answers answers;
        SAMessageRequest::getMsgPersonalListWithParame({{"pageSize", 50}}, answers.success(), answers.fail());
        // The wait ends on either callback, so a failed request does not use up the whole 20
        // seconds; the check of the code after it then reports the failure. The wait is needed
        // because the reply comes through the run loop.
        EXPECT_TRUE(waitFor([&] { return answers.successes + answers.failures == 1; }, 20));
        EXPECT_EQ(answers.reply["code"].longLongValue(), 1000) << answers.reply.description();
        return mj_objectArrayWithKeyValuesArray<SAMessagePersonalModel>(answers.reply["data"]["items"]);
    }
    // Returns the first match in the order of the list, or null when no message has the state.
    // Callers have to assert on the result before they use it.
    static SAMessagePersonalModel::Ptr withStatus(const std::vector<SAMessagePersonalModel::Ptr>& messages,
                                                  const std::string& status) {
        for (const auto& message : messages)
            if (statusOf(message) == status) return message;
        return nullptr;
    }
    // The account's message of that ID as the service holds it.
    static PlistValue stored(const std::string& who, long long id) {
        // Asks the service and not the page's message, so a test can tell a mark that reached the
        // service from one made on the local model alone. An ID that the account does not have
        // gives an empty value.
        const PlistValue all = cloud().personalMessages(who);
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["id"].longLongValue() == id) return all[i];
        return PlistValue();
    }
    // The page pushed over a root page; from the list with the opener's refresh block. Its requests answered
    // unless a held one keeps the clients busy.
    SAMessagePersonalContentController::Ptr open(const SAMessagePersonalModel::Ptr& message, bool fromList,
                                                 bool answered = true) {
        // The model and the refresh block are set before the push, so they are in place when the
        // page loads its view and starts to mark the message read. The page is also kept in the
        // fixture, where the helpers below find it.
        show(NSNew<SABaseViewController>());
        page = NSNew<SAMessagePersonalContentController>();
        page->setModel(message);
        if (fromList) {
            // The block keeps a pointer to the fixture's list, not a copy of it, so calls made by
            // a late reply after open() has returned are still recorded. The fixture therefore has
            // to outlive the page's requests.
            auto calls = &blockCalls;
            page->setRefreshVoidBlock([calls](const std::string& value) { calls->push_back(value); });
        }
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        if (answered) EXPECT_TRUE(idle());
        settle();
        return page;
    }
    // This helper and the ones after it go through page, so they work only between open() and
    // page.reset().
    UITableView& table() { return *page->tableView(); }
    Keys shownKeys() { return keysOfRows(page->contentModel()->dataArr()); }
    // The texts of the header's labels: title, time, device caption and serial, party caption and name.
    std::vector<std::string> headerTexts() {
        // The order is part of the helper's contract: RefreshData reads position 0 for the title,
        // 1 for the time and 4 for the party's caption. The other tests compare the six texts as
        // one list, so a swapped label shows up too.
        const auto& header = page->headerView();
        return {header->titleLabel()->text(),      header->timeLabel()->text(),  header->devieceLabel()->text(),
                header->devieceDesLabel()->text(), header->userLabel()->text(), header->userDesLabel()->text()};
    }
    // The header sized to the model, the table's rows its granted permissions, each cell given its row.
    void expectTableShowsTheModel() {
        // A failed ASSERT leaves this helper but not the test that called it. The cells are asked
        // from the page and not from the table, so rows that are scrolled out of sight are checked
        // as well.
        const auto& model = page->contentModel();
        ASSERT_TRUE(model);
        EXPECT_EQ(page->headerView()->frame(), CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, model->totalHeight));
        EXPECT_EQ(table().tableHeaderView(), page->headerView());
        ASSERT_EQ(table().numberOfSections(), 1);
        ASSERT_EQ(table().numberOfRowsInSection(0), NSInteger(model->dataArr().size()));
        for (NSInteger row = 0; row < table().numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<SAMessagePersonalContentCell>(
                page->cellForRowAtIndexPath(table(), NSIndexPath::indexPathForRow(row, 0)));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->titleLabel()->text(), model->dataArr()[size_t(row)]["title"].stringValue());
            EXPECT_EQ(cell->desLabel()->text(), model->dataArr()[size_t(row)]["sTitle"].stringValue());
        }
    }

    std::string ownerPhone;
    std::map<std::string, std::string> phones;
    // The values the page hands to the opener's block. The tests expect one "2" for each read mark
    // that succeeded, and nothing after a refused or dropped one.
    std::vector<std::string> blockCalls;
    SAMessagePersonalContentController::Ptr page;
};

// The share with `removes` serves three of the six cases: the owner's ACCEPT and SHARED_CANCEL
// messages, and the INIT message the receiver got with the offer. Each case signs in as the
// account that holds the message, opens it and follows the mark to the service.
TEST_F(MessageDetailPage, EveryShareStateOpensFromTheListAndIsMarkedReadById) {
    // The flows: an offer accepted and later removed, one ignored, one withdrawn, one left until it timed out.
    const std::string removes = receiver(), ignores = receiver(), withdrawn = receiver(), late = receiver();
    const std::string kept = offer(removes, {"view", "voice", "ptz"});
    // The naming has to fall between the offer and the answer. The messages written after it call
    // the receiver Mei, while the INIT message written with the offer still carries the name the
    // service gave.
    ASSERT_EQ(post("/v1/udms/device/share/updateSharedNickName",
                   PlistValue::dictionary({{"shareNumber", kept}, {"nickname", "Mei"}}))["code"].longLongValue(),
              1000);
    answerAs(removes, kept, "ACCEPT");
    answerAs(removes, kept, "SHARED_CANCEL");
    answerAs(ignores, offer(ignores, {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"}), "IGNORE");
    changeStatus(offer(withdrawn, {"view", "localRecord", "cloudRecord"}), "SHARE_CANCEL");
    // Sets the offer's age to 49 * 3600 = 176400 seconds, 49 hours, so that the time-out does not
    // have to be waited for.
    cloud().setShareAge(offer(late, {"view"}), 49 * 3600);
    // The next share request finds the offer timed out.
    post("/v1/udms/device/share/list", PlistValue::dictionary({{"deviceSn", camera}}));

    struct Case {
        std::string who;
        const char* status;
        // A null title, time prefix or party caption stands for the dashes the page shows for a
        // state it has no text for; among these cases that is INIT.
        const char* title;
        const char* timePrefix;
        const char* userTitle;
        std::string other;  // the other party's nickname, "" to take the one the service wrote
        std::string phone;
        Keys keys;
    } cases[] = {
        {account, "ACCEPT", "Your_shared_device_has_been_received", "Receiving_time", "shared_people", "Mei",
         phones[removes], {"view", "voice", "ptz"}},
        {account, "SHARED_CANCEL", "The_device_you_shared_has_been_removed_by_user", "Remove_time", "shared_people",
         "Mei", phones[removes], {"view", "voice", "ptz"}},
        {account, "IGNORE", "Device_you_shared_did_not_receive", "Reject_time", "shared_people", "", phones[ignores],
         {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"}},
        {account, "AUTO_CANCEL", "Device_you_shared_did_not_receive", "Reject_time", "shared_people", "", phones[late],
         {"view"}},
        {withdrawn, "SHARE_CANCEL", "The_device_shared_with_you_has_been_unshared", "Cancel_sharing_time",
         "User_to_which_the_device_belongs", "", ownerPhone, {"view", "localRecord", "cloudRecord"}},
        // Told before the owner named the receiver.
        {removes, "INIT", nullptr, nullptr, nullptr, "", phones[removes], {"view", "voice", "ptz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        signInAs(c.who);
        auto message = withStatus(listMessages(), c.status);
        ASSERT_TRUE(message) << "the service wrote a message of the state";
        // The ID must not be 0, because a message without one is marked by its uuid or not at all,
        // and the check for the request by ID below would then fail for the wrong reason.
        ASSERT_NE(message->ID, 0);
        ASSERT_EQ(message->readStatus, "UNREAD");
        // Comes after the list was read and before the page opens, so that the request counts
        // below belong to this case alone. The stored messages stay, since stored() still finds
        // this one afterwards.
        cloud().reset();
        blockCalls.clear();
        // The observer has to exist before the page opens, as the page may post the notification
        // while open() is still waiting for the reply.
        Posted posted({SANotificationMessageChanged});

        open(message, true);
        EXPECT_EQ(page->title(), text("msg_personl_section_title"));
        const json detail = json::parse(message->shareDetail);
        // The withdrawn share is the one read by the receiver, so the other party is the owner in
        // shareUserInfo. The other states show sharedUserInfo, and so does INIT, where the
        // receiver sees its own name under a dashed caption.
        const json& party = std::string(c.status) == "SHARE_CANCEL" ? detail["shareUserInfo"] : detail["sharedUserInfo"];
        const std::string nickname = c.other.empty() ? party["nickname"].get<std::string>() : c.other;
        EXPECT_EQ(headerTexts(), (std::vector<std::string>{c.title ? text(c.title) : "--",
                                                           (c.timePrefix ? text(c.timePrefix) : "--") + message->createTime,
                                                           text("shared_device"), camera,
                                                           c.userTitle ? text(c.userTitle) : "--",
                                                           nickname + masked(c.phone)}));
        EXPECT_EQ(shownKeys(), c.keys);
        expectTableShowsTheModel();

        // Marked read by its ID, once, and told.
        ASSERT_EQ(sent(kUpdatePath).size(), 1u);
        EXPECT_EQ(PlistValueToJSON(sent(kUpdatePath)[0]), (json{{"msgIdList", {message->ID}}}));
        EXPECT_TRUE(sent(kUuidPath).empty());
        EXPECT_EQ(message->readStatus, "READ");
        // The local model turning READ does not prove that the service took the mark, so its own
        // copy is looked up as well.
        EXPECT_EQ(stored(c.who, message->ID)["readStatus"].stringValue(), "READ");
        EXPECT_EQ(posted.names(), (std::vector<std::string>{SANotificationMessageChanged}));
        EXPECT_EQ(blockCalls, (std::vector<std::string>{"2"}));
        EXPECT_FALSE(SVProgressHUD::isVisible());
        picture(std::string("message_detail_") + (std::string(c.status) == "INIT" ? "offer" : c.status) + ".png");
        // Empties the navigation and drops the last pointer of the test, so that the page of one
        // case is let go before the next case opens its own and counts block calls and
        // notifications.
        navigation->setViewControllers({}, false);
        page.reset();
        settle();
    }
}

TEST_F(MessageDetailPage, ANotificationsMessageIsMarkedReadByItsUuid) {
    const std::string withdrawn = receiver();
    changeStatus(offer(withdrawn, {"view", "ptz"}), "SHARE_CANCEL");
    signInAs(withdrawn);
    const PlistValue held = cloud().personalMessages(withdrawn);
    PlistValue item;
    // The receiver also holds the INIT message of the offer, so the withdrawal is picked out by
    // its state. The loop does not stop at a match, so the last one would win; there is one here.
    for (size_t i = 0; i < held.count(); ++i)
        if (json::parse(held[i]["shareDetail"].stringValue())["shareStatus"] == "SHARE_CANCEL") item = held[i];
    ASSERT_TRUE(item.isDictionary());
    // What the routing makes of the notification's data: the time, the share and the message's uuid, no ID.
    auto message = MessageDetailTest::pushed(item["shareDetail"].stringValue(), item["msgUuid"].stringValue(),
                                             item["createTime"].stringValue());
    Posted posted({SANotificationMessageChanged});

    open(message, false);
    EXPECT_EQ(headerTexts(), (std::vector<std::string>{text("The_device_shared_with_you_has_been_unshared"),
                                                       text("Cancel_sharing_time") + item["createTime"].stringValue(),
                                                       text("shared_device"), camera,
                                                       text("User_to_which_the_device_belongs"),
                                                       json::parse(item["shareDetail"].stringValue())["shareUserInfo"]["nickname"]
                                                               .get<std::string>() +
                                                           masked(ownerPhone)}));
    EXPECT_EQ(shownKeys(), (Keys{"view", "ptz"}));
    ASSERT_EQ(sent(kUuidPath).size(), 1u);
    // The member is called msgId but carries the uuid. The numeric ID is not known on this road,
    // and the test uses the service's item to get it for the stored() check.
    EXPECT_EQ(PlistValueToJSON(sent(kUuidPath)[0]), (json{{"msgId", item["msgUuid"].stringValue()}}));
    EXPECT_TRUE(sent(kUpdatePath).empty());
    EXPECT_EQ(message->readStatus, "READ");
    EXPECT_EQ(stored(withdrawn, item["id"].longLongValue())["readStatus"].stringValue(), "READ");
    EXPECT_EQ(posted.names(), (std::vector<std::string>{SANotificationMessageChanged}));
    EXPECT_TRUE(blockCalls.empty()) << "no opener's block on this road";
}

TEST_F(MessageDetailPage, AMessageWithNeitherIdNorUuidIsShownWithoutARequest) {
    // The empty uuid and the unset ID leave the page nothing to mark the message by. It is opened
    // with the refresh block in place, so the empty blockCalls at the end means that the block was
    // not called, not that there was none.
    auto message = MessageDetailTest::pushed(MessageDetailTest::shareRecord("IGNORE").dump(), "");
    Posted posted({SANotificationMessageChanged});
    open(message, true);
    EXPECT_EQ(page->headerView()->titleLabel()->text(), text("Device_you_shared_did_not_receive"));
    EXPECT_EQ(shownKeys(), (Keys{"view"}));
    EXPECT_TRUE(sent(kUpdatePath).empty());
    EXPECT_TRUE(sent(kUuidPath).empty());
    EXPECT_EQ(message->readStatus, "");
    EXPECT_TRUE(posted.names().empty());
    EXPECT_TRUE(blockCalls.empty());
}

TEST_F(MessageDetailPage, RefreshDataShowsExactlyTheNewMessageAndMarksItRead) {
    const std::string first = receiver(), second = receiver();
    // The two shares have no permission in common: view, voice and localRecord against ptz and
    // alarmMsg. A row left over from the first message would thus show up after the refresh.
    const std::string accepted = cloud().addShare(camera, first, "ACCEPT", permission({"view", "voice", "localRecord"}));
    const std::string withdrawn = cloud().addShare(camera, second, "ACCEPT", permission({"ptz", "alarmMsg"}));
    const long long listedId = cloud().addPersonalMessage(
        {"Mei accepted", "2026-12-19 08:00:00", true, cloud().shareDetail(accepted, "ACCEPT"), account});
    const long long pushedId = cloud().addPersonalMessage(
        {"Withdrawn", "2026-12-20 11:12:13", true, cloud().shareDetail(withdrawn, "SHARE_CANCEL"), account});
    auto messages = listMessages();
    // One message keeps its ID from the list, the other is built again from its share detail and
    // uuid alone. The page then has to switch from marking by ID to marking by uuid within its
    // life.
    SAMessagePersonalModel::Ptr fromList, notified;
    for (const auto& message : messages) {
        if (message->ID == listedId) fromList = message;
        if (message->ID == pushedId)
            notified = MessageDetailTest::pushed(message->shareDetail, message->msgUuid, "2026-12-20 11:12:13");
    }
    ASSERT_TRUE(fromList && notified);
    cloud().reset();

    open(fromList, true);
    EXPECT_EQ(shownKeys(), (Keys{"view", "voice", "localRecord"}));
    const auto headerModel = page->contentModel();
    const auto header = page->headerView();
    // Copied before the refresh, because the page loads the new message into the same header
    // model. Read later through headerModel, it would already be the new height.
    const CGFloat firstHeight = headerModel->totalHeight;

    page->refreshData(notified);
    EXPECT_TRUE(idle());
    settle();
    EXPECT_EQ(page->model(), notified);
    EXPECT_EQ(page->contentModel(), headerModel) << "one header model for the page's life";
    EXPECT_EQ(page->headerView(), header);
    EXPECT_EQ(headerTexts()[0], text("The_device_shared_with_you_has_been_unshared"));
    EXPECT_EQ(headerTexts()[1], text("Cancel_sharing_time") + "2026-12-20 11:12:13");
    EXPECT_EQ(headerTexts()[4], text("User_to_which_the_device_belongs"));
    EXPECT_EQ(shownKeys(), (Keys{"ptz", "alarmMsg"})) << "only the new message's permissions";
    expectTableShowsTheModel();
    // The count covers both messages, so one means that refreshData neither marked the first
    // message again nor sent the second one by ID.
    EXPECT_EQ(sent(kUpdatePath).size(), 1u) << "the first message's mark only";
    ASSERT_EQ(sent(kUuidPath).size(), 1u);
    EXPECT_EQ(sent(kUuidPath)[0]["msgId"].stringValue(), notified->msgUuid);
    EXPECT_EQ(notified->readStatus, "READ");
    EXPECT_EQ(stored(account, pushedId)["readStatus"].stringValue(), "READ");
    // One "2" per marked message: the block given at the opening stays in use for messages shown
    // later in the same page.
    EXPECT_EQ(blockCalls, (std::vector<std::string>{"2", "2"}));
    picture("message_detail_refreshed.png");

    // A share that does not read, without a uuid: dashes, no rows, no request; the header shrinks to it.
    page->refreshData(MessageDetailTest::pushed("{\"shareStatus\":", ""));
    EXPECT_TRUE(idle());
    settle();
    EXPECT_EQ(headerTexts(), (std::vector<std::string>{"--", "--2026-12-20 10:00:00", text("shared_device"), "", "--", "--"}));
    EXPECT_TRUE(shownKeys().empty());
    expectTableShowsTheModel();
    EXPECT_EQ(sent(kUuidPath).size(), 1u);
    EXPECT_NE(page->contentModel()->totalHeight, 0);
    // Less or equal, not less: a title of dashes still takes its line of 22 points, so the two
    // heights may come out the same.
    EXPECT_LE(page->contentModel()->totalHeight, firstHeight);
}

TEST_F(MessageDetailPage, ARefusedOrFailedReadChangesNothing) {
    const std::string who = receiver();
    const std::string share = cloud().addShare(camera, who, "ACCEPT", permission({"view"}));
    const long long id = cloud().addPersonalMessage({"Accepted", "", true, cloud().shareDetail(share, "ACCEPT"), account});
    std::string uuid;
    for (const auto& message : listMessages())
        if (message->ID == id) uuid = message->msgUuid;
    // An empty uuid would make the page send no request, and the uuid cases below would then have
    // no reply to test.
    ASSERT_FALSE(uuid.empty());
    const std::string refusal = json{{"code", 1001}, {"msg", "not this account's"}, {"data", nullptr}}.dump();
    const std::string unknown = json{{"code", 3099}, {"msg", "held back"}, {"data", nullptr}}.dump();
    // byId chooses both the path whose reply is forced and the kind of message: one with an ID as
    // the list has it, or one with a uuid as a notification brings it.
    struct Case {
        const char* what;
        bool byId;
        std::string body;  // empty: the connection dropped
    } cases[] = {
        {"refused by ID", true, refusal}, {"an unknown code by ID", true, unknown},
        {"refused by uuid", false, refusal}, {"an unknown code by uuid", false, unknown},
        {"not JSON", true, "<html>busy</html>"}, {"dropped by ID", true, ""}, {"dropped by uuid", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().reset();
        const char* path = c.byId ? kUpdatePath : kUuidPath;
        if (c.body.empty())
            cloud().force(SceneTest::dropped(path));
        else
            answer(path, c.body);
        auto message = c.byId ? MessageDetailTest::listed(cloud().shareDetail(share, "ACCEPT"), id)
                              : MessageDetailTest::pushed(cloud().shareDetail(share, "ACCEPT"), uuid);
        // The starting status differs by road: listed() sets UNREAD while pushed() leaves it
        // empty. It is therefore noted here and compared, not written into the check.
        const std::string before = message->readStatus;
        blockCalls.clear();
        Posted posted({SANotificationMessageChanged});
        open(message, true);
        // A request that got a reply must have been sent exactly once. For a dropped connection
        // the number of tries is left open: the first check compares the count with itself, and
        // the one below asks for at least one.
        EXPECT_EQ(sent(path).size(), c.body.empty() ? sent(path).size() : 1u);
        EXPECT_GE(sent(path).size(), 1u);
        // Reads the forced body the way a reply is read, to know which message the HUD should
        // show. When the body gives no reply object, nothing is asked of the HUD. From here to the
        // end of the loop body the name hides the answer() helper called above.
        const auto answer = mj_objectWithKeyValues<SABaseModel>(PlistValue(c.body));
        if (answer && answer->code() != 1000) EXPECT_EQ(hudText(), answer->msg()) << "the reply's message";
        EXPECT_EQ(message->readStatus, before);
        // Since the message stays UNREAD at the service after each case, one message can serve all
        // seven.
        EXPECT_EQ(stored(account, id)["readStatus"].stringValue(), "UNREAD");
        EXPECT_TRUE(posted.names().empty());
        EXPECT_TRUE(blockCalls.empty());
        EXPECT_EQ(shownKeys(), (Keys{"view"})) << "the page stays as it is";
        if (std::string(c.what) == "refused by ID") picture("message_detail_refused.png");
        // The HUD outlives the page, so its text is cleared here; otherwise the next case could
        // find this case's message.
        clearHud();
        navigation->setViewControllers({}, false);
        page.reset();
        settle();
    }
}

// The reply for the first message is held back until the page shows the second. The mark must then
// go to the message the request was sent for, not to the one the page holds when the reply
// arrives.
TEST_F(MessageDetailPage, ALateReadReplyMarksTheMessageItWasSentFor) {
    const std::string who = receiver();
    const std::string share = cloud().addShare(camera, who, "ACCEPT", permission({"view"}));
    const long long firstId = cloud().addPersonalMessage({"First", "", true, cloud().shareDetail(share, "ACCEPT"), account});
    auto first = MessageDetailTest::listed(cloud().shareDetail(share, "ACCEPT"), firstId);
    auto second = MessageDetailTest::pushed(cloud().shareDetail(share, "SHARE_CANCEL"), "uuid-of-another");
    cloud().reset();
    // The two messages are marked on different paths, so the first reply can be held while the
    // second one comes through. The second is refused on purpose: if it turned READ, that could
    // only come from the first message's reply.
    cloud().hold(kUpdatePath);
    answer(kUuidPath, json{{"code", 3099}, {"msg", "held back"}, {"data", nullptr}}.dump());
    Posted posted({SANotificationMessageChanged});

    open(first, true, false);
    // The first request must be on its way before the page changes its message, or the held reply
    // would not belong to the first one.
    ASSERT_TRUE(waitFor([&] { return sent(kUpdatePath).size() == 1; }, 20));
    page->refreshData(second);
    // The HUD text is the sign that the second reply has been handled. Only after that is the
    // first one released, which fixes the order of the two.
    ASSERT_TRUE(waitFor([&] { return !hudText().empty(); }, 20)) << "the second message's refusal";
    EXPECT_EQ(second->readStatus, "");
    EXPECT_EQ(cloud().release(kUpdatePath), 1);
    ASSERT_TRUE(waitFor([&] { return first->readStatus == "READ"; }, 20));
    EXPECT_TRUE(idle());
    EXPECT_EQ(second->readStatus, "") << "the first message's reply is not the second's";
    EXPECT_EQ(page->model(), second);
    // The late reply still counts in full: one notification and one call of the block, although
    // its message is no longer shown.
    EXPECT_EQ(posted.names().size(), 1u);
    EXPECT_EQ(blockCalls, (std::vector<std::string>{"2"}));
}

TEST_F(MessageDetailPage, UnreadableShareDetailsShowDashesFromTheListAndFromANotification) {
    struct Case {
        const char* what;
        // The last case is a JSON object whose members have the wrong kinds, so it parses but
        // gives no state, serial or permissions. The page has to show the same dashes for it as
        // for text that is no JSON at all.
        std::string shareDetail;
    } cases[] = {{"not JSON", "Porch shared"}, {"none", ""}, {"a list", "[{\"shareStatus\": \"ACCEPT\"}]"},
                 {"wrong kinds", R"({"shareStatus": {"a": 1}, "deviceSn": [1], "permission": "view"})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long long id = cloud().addPersonalMessage({c.what, "2026-12-18 07:00:00", true, c.shareDetail, account});
        SAMessagePersonalModel::Ptr message;
        for (const auto& each : listMessages())
            if (each->ID == id) message = each;
        ASSERT_TRUE(message);
        for (bool fromList : {true, false}) {
            SCOPED_TRACE(fromList ? "from the list" : "from a notification");
            cloud().reset();
            // From the list the message itself is shown; the second round builds a new one with an
            // empty status. The READ expected below thus comes from the second round's own
            // request, even though the service has the message as read since the first.
            auto shown = fromList ? message : MessageDetailTest::pushed(message->shareDetail, message->msgUuid, message->createTime);
            open(shown, fromList);
            EXPECT_EQ(headerTexts(), (std::vector<std::string>{"--", "--2026-12-18 07:00:00", text("shared_device"), "",
                                                               "--", "--"}));
            EXPECT_TRUE(shownKeys().empty());
            expectTableShowsTheModel();
            EXPECT_EQ(sent(fromList ? kUpdatePath : kUuidPath).size(), 1u) << "still marked read";
            EXPECT_EQ(shown->readStatus, "READ");
            if (std::string(c.what) == "not JSON" && fromList) picture("message_detail_unreadable.png");
            navigation->setViewControllers({}, false);
            page.reset();
            settle();
        }
    }
}

TEST_F(MessageDetailPage, TheTableIsPlainWithA51PointSectionHeaderAnd80PointRows) {
    // The message has neither ID nor uuid, so no read request disturbs the layout checks. Two
    // granted permissions give rows 0 and 1, which makes row 5 further down lie past the end.
    open(MessageDetailTest::pushed(MessageDetailTest::shareRecord("ACCEPT", {{"view", true}, {"ptz", true}}).dump(), ""), false);
    auto& list = table();
    EXPECT_EQ(list.style(), UITableViewStylePlain);
    EXPECT_EQ(list.separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(NimbravaTest::hex(list.backgroundColor()), "#F5F5F5");
    EXPECT_EQ(list.frame(), page->view()->bounds()) << "the whole view";
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(list, NSIndexPath::indexPathForRow(0, 0)), 80);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(list, 0), 51);
    auto section = std::dynamic_pointer_cast<SAMessagePersonalContentSectionHeaderView>(page->viewForHeaderInSection(list, 0));
    ASSERT_TRUE(section);
    EXPECT_EQ(section->label()->text(), text("shared_func"));
    // The heights above were asked from the page; here the table's own layout is asked, which
    // shows that it uses them.
    EXPECT_EQ(list.rectForHeaderInSection(0).size.height, 51);
    EXPECT_DOUBLE_EQ(list.rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).size.height, 80);
    // A row past the list's end is an empty cell.
    auto past = std::dynamic_pointer_cast<SAMessagePersonalContentCell>(
        page->cellForRowAtIndexPath(list, NSIndexPath::indexPathForRow(5, 0)));
    ASSERT_TRUE(past);
    EXPECT_EQ(past->titleLabel()->text(), "");
    EXPECT_FALSE(past->icon()->image());
    // Drawn: the grey page under the rows, white rows.
    window->layoutIfNeeded();
    window->render();
    auto bitmap = window->snapshotBitmap();
    // Converting to a null view gives window coordinates, which the bitmap of the window is read
    // in.
    const CGRect secondRow = list.convertRectToView(list.rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)), nullptr);
    // Four points from the right edge is clear of the texts, so the pixel shows the row's white.
    // The next one lies 20 points below the last row, where no cell covers the grey of the table.
    EXPECT_EQ(NimbravaTest::pixelAtPoint(bitmap, CGRectGetMaxX(secondRow) - 4, CGRectGetMidY(secondRow)), NimbravaTest::kWhite);
    EXPECT_EQ(NimbravaTest::pixelAtPoint(bitmap, 4, CGRectGetMaxY(secondRow) + 20), NimbravaTest::pixelFromWord(0xFFF5F5F5));
}

TEST_F(MessageDetailPage, ReadingWithoutIdsSendsAnEmptyBodyWhichMarksEveryMessage) {
    const std::vector<long long> ids = cloud().addPersonalMessages(
        {{"One", "2026-12-17 07:00:00", true, "", account}, {"Two", "2026-12-17 08:00:00", true, "", account}});
    ASSERT_EQ(ids.size(), 2u);
    // Opening this message sends nothing, so the one request counted further down comes from the
    // direct call.
    open(MessageDetailTest::pushed(MessageDetailTest::shareRecord("ACCEPT").dump(), ""), true);
    ASSERT_TRUE(sent(kUpdatePath).empty());
    // No list is something other than a list of IDs: msgIdList is left out and the service marks
    // both stored messages, though neither is shown in the page. A caller that means one message
    // must therefore pass its ID.
    page->readAllMsgActionWithIds(std::nullopt);
    EXPECT_TRUE(idle());
    settle();
    ASSERT_EQ(sent(kUpdatePath).size(), 1u);
    EXPECT_EQ(sent(kUpdatePath)[0].count(), 0u) << "an empty body";
    for (long long id : ids) EXPECT_EQ(stored(account, id)["readStatus"].stringValue(), "READ") << id;
    EXPECT_EQ(blockCalls, (std::vector<std::string>{"2"}));
    // readFromPush asks nothing of a message without a uuid.
    page->readFromPush();
    EXPECT_TRUE(idle());
    EXPECT_TRUE(sent(kUuidPath).empty());
}
