// The message request table against the local cloud service: the badges, the personal messages with their
// day counts, marking read and deleting (by id, by uuid, all), the to-dos and the push switches, each sent
// through `SAMessageRequest`, every member the message models read checked by name and type and read through
// those models, the bodies the service heard, the refusals and the faults the pages meet on each path.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "MJExtension/MJExtension.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "messagecenter/SAMessageBagesModel.h"
#include "messagecenter/SAMessagePersonalModel.h"
#include "messagecenter/SAMessagePersonalTodoModel.h"
#include "messagecenter/SAMessagePushStateModel.h"
#include "network/requests/SAMessageRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

// A named namespace: in a unity batch the other files' helpers stand beside these.
namespace message_tables {

using NimbravaTest::Answers;
using NimbravaTest::ForcedReply;
using NimbravaTest::PersonalMessage;
using M = SAMessageRequest;
using Operation = std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)>;

// A member by its name and the kind of value it must hold.
struct Member {
    const char* name;
    // A pointer to one of the type tests of `PlistValue`, which lets a plain list of members be
    // checked by one loop in `expectMembers`.
    bool (PlistValue::*holds)() const;
    // Goes only into the failure message; the check itself rests on `holds`.
    const char* kind;
};
// These five helpers keep each type test together with its wording. The name is held as a bare
// pointer, so it must outlive the `Member`; the string literals used here do.
Member aText(const char* name) { return {name, &PlistValue::isString, "a text"}; }
Member anInteger(const char* name) { return {name, &PlistValue::isInteger, "an integer"}; }
Member anObject(const char* name) { return {name, &PlistValue::isDictionary, "an object"}; }
Member anArray(const char* name) { return {name, &PlistValue::isArray, "an array"}; }
Member aBool(const char* name) { return {name, &PlistValue::isBool, "a truth value"}; }

void expectMembers(const PlistValue& object, const std::vector<Member>& members) {
    SCOPED_TRACE(object.description());
    // The expectation is not fatal, so one run reports every wrong member of the object. The
    // parentheses around the `.*` expression are needed because a call binds more tightly than
    // `.*`.
    for (const auto& member : members)
        EXPECT_TRUE((object[member.name].*member.holds)()) << member.name << " should be " << member.kind;
}

// What the detail page reads of a message's "shareDetail" (its share model and the two parties).
void expectShareDetail(const std::string& text) {
    // The member is JSON held inside a text, so it needs a parse of its own after the reply's.
    const PlistValue share = NSJSONSerialization::JSONObjectWithData(text);
    // A fatal check in a helper leaves only the helper: the calling test goes on with the next
    // message.
    ASSERT_TRUE(share.isDictionary()) << text;
    expectMembers(share, {aText("deviceSn"), aText("deviceName"), aText("channelId"),
                          aText("channelName"), aText("channelType"), anObject("permission"),
                          aText("shareStatus"), anObject("shareUserInfo"), anObject("sharedUserInfo")});
    expectMembers(share["permission"], {aBool("view"), aBool("voice"), aBool("localRecord"),
                                        aBool("ptz"), aBool("cloudRecord"), aBool("alarmMsg")});
    // Sharer and receiver must have the same four members, so one list serves both.
    for (const char* party : {"shareUserInfo", "sharedUserInfo"})
        expectMembers(share[party], {aText("account"), aText("headPictureUrl"), aText("nickname"),
                                     aText("userId")});
}

// An empty dictionary goes as an empty body: no "msgIdList", so all of the account's messages.
void expectEmpty(const PlistValue& body) {
    // Two forms count as empty: a text of no characters and a dictionary without members. Anything
    // else fails, even a dictionary whose "msgIdList" is an empty array.
    EXPECT_TRUE((body.isString() && body.stringValue().empty()) || (body.isDictionary() && body.count() == 0))
        << body.description();
}

// Each test changes the demo account's messages: an instance of its own.
class MessageTablesTest : public NimbravaTest::ServiceClientTest {
protected:
    void SetUp() override {
        // The order matters: the base fixture is set up first, then the client is pointed at this
        // test's cloud, and only then can the sign-in reach it.
        ServiceClientTest::SetUp();
        pointAt(cloud.baseURL(), cloud.caFile(), cloud.realm(), cloud.tenantId(), cloud.clientId());
        signInWithPassword(cloud.demoAccount(), cloud.demoPassword(), cloud.clientId(), cloud.tenantId());
    }

    Answers ask(const Operation& operation, const NSDictionary& parame) {
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        // Success and failure both count as an answer, so one wait covers either outcome and the
        // caller looks at which block was called.
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return answers;
    }
    // The reply of one operation, which must answer `code`.
    PlistValue send(const Operation& operation, const NSDictionary& parame, long code = 1000) {
        // A refusal by the service still arrives in the success block with its code in the reply.
        // That is why no failure is expected even when `code` is 1001; the fail block is for
        // requests that got no usable reply.
        const Answers answers = ask(operation, parame);
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        EXPECT_EQ(answers.reply["code"].integerValue(), code) << answers.reply.description();
        return answers.reply;
    }
    std::vector<PlistValue> bodiesFor(const std::string& path) {
        // The bodies keep the order of the cloud's request log, so `back()` is the latest one for
        // the path. Callers use it only after sending to that path, since `back()` on an empty
        // vector is undefined.
        std::vector<PlistValue> bodies;
        const PlistValue all = cloud.requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }
    // The personal list's page as the page reads it: each item by name and type, then through the model.
    std::vector<SAMessagePersonalModel::Ptr> page(const NSDictionary& parame) {
        // Goes through `send`, so a page that does not answer 1000 is reported before its members
        // are looked at.
        const PlistValue data = send(M::getMsgPersonalListWithParame, parame)["data"];
        expectMembers(data, {anArray("items"), anObject("dayCount")});
        for (const auto& [day, count] : data["dayCount"].dictionaryValue()) {
            // Ten characters is the length of a day written as "2026-10-03".
            EXPECT_EQ(day.size(), 10u) << day;
            EXPECT_TRUE(count.isInteger()) << day;
        }
        // Kept beside the returned models so that a test can check the day counts as well. Each
        // call to `page` overwrites it, so it must be read before the next one.
        lastDayCount = data["dayCount"];
        const auto models = mj_objectArrayWithKeyValuesArray<SAMessagePersonalModel>(data["items"]);
        EXPECT_EQ(models.size(), data["items"].count());
        // Bounded by both sizes, because the size comparison above is not fatal and a short model
        // array would otherwise be read past its end.
        for (size_t i = 0; i < data["items"].count() && i < models.size(); ++i) {
            const PlistValue& item = data["items"][i];
            expectMembers(item, {anInteger("id"), aText("msgContent"), aText("createTime"),
                                 aText("readStatus"), aText("shareDetail"), aText("msgUuid")});
            // The model's `ID` is filled from the member "id", a different spelling, so this
            // comparison also proves the mapping between the two.
            EXPECT_EQ(models[i]->ID, item["id"].longLongValue());
            EXPECT_GT(models[i]->ID, 0);
            EXPECT_EQ(models[i]->msgContent, item["msgContent"].stringValue());
            EXPECT_EQ(models[i]->createTime, item["createTime"].stringValue());
            EXPECT_EQ(models[i]->readStatus, item["readStatus"].stringValue());
            EXPECT_EQ(models[i]->shareDetail, item["shareDetail"].stringValue());
            EXPECT_EQ(models[i]->msgUuid, item["msgUuid"].stringValue());
            // This has no counterpart among the members checked above: a freshly mapped message
            // must start unselected.
            EXPECT_FALSE(models[i]->isSelect);
        }
        return models;
    }
    SAMessageBagesModel::Ptr badges() {
        const PlistValue data = send(M::getMsgRedDotCountWithParame, {})["data"];
        expectMembers(data, {anInteger("alarmCount"), anInteger("personalCount"),
                             anInteger("systemCount"), anInteger("totalCount")});
        // Only the kinds are checked here; the numbers are left to the caller, who knows what the
        // account should hold.
        return mj_objectWithKeyValues<SAMessageBagesModel>(data);
    }
    std::map<long long, std::string> readStates() {
        std::map<long long, std::string> states;
        // Asks the cloud for its own record instead of going through the request table, so the
        // effect of an operation is checked independently of the reply it gave.
        const PlistValue held = cloud.personalMessages();
        // Keyed by id, so two snapshots compare equal whatever order the messages come in. Looking
        // up an id that is gone gives an empty text, which cannot pass for "READ".
        for (size_t i = 0; i < held.count(); ++i) states[held[i]["id"].longLongValue()] = held[i]["readStatus"].stringValue();
        return states;
    }

    NimbravaTest::LocalCloud cloud;
    PlistValue lastDayCount;
};

// The demo account's seeds and twelve more messages, paged as the personal page pages them; read marks by
// id, by uuid and for all; deletes of some and of all; the to-dos and the switches; every reply through the
// models and every body as the service heard it.
TEST_F(MessageTablesTest, EveryPathAnswersWithTheMembersTheModelsRead) {
    std::vector<PersonalMessage> more;
    // Four messages fall on each of three days: `i / 4` picks the day and `i % 4` the minute, so
    // message 6 gets "2026-10-02 10:02:00". The last field leaves them read, and the unread badge
    // stays at the seeds' own count.
    for (int i = 0; i < 12; ++i)
        more.push_back({"Older message " + std::to_string(i), "2026-10-0" + std::to_string(1 + i / 4) + " 10:0" +
                                                                   std::to_string(i % 4) + ":00",
                        false});
    cloud.addPersonalMessages(more);

    const auto counted = badges();
    EXPECT_EQ(counted->personalCount, 1) << "the seeds' one unread";
    EXPECT_EQ(counted->systemCount, 0);
    // `alarmCount` has no fixed value here; it is taken from the same reply, so only the way the
    // total is made up is tested.
    EXPECT_EQ(counted->totalCount, counted->alarmCount + counted->personalCount + 1) << "and the open offer";

    // Without a "pageStartId" the list starts from its newest message.
    const NSDictionary first{{"pageSize", 10}};
    const auto one = page(first);
    ASSERT_EQ(one.size(), 10u);
    EXPECT_EQ(bodiesFor("/v1/uac/personal_msg/list").back(), PlistValue(first));
    // The day counts cover the whole list and not just the page. Of the twelve added messages only
    // 11, 10 and 9 are among these ten rows, all from 2026-10-03, so a count taken from the page
    // would miss the two earlier days.
    EXPECT_EQ(lastDayCount.count(), 3u + 3u) << lastDayCount.description();
    // The first seven rows are the seeds: the list holds 10 + 9 = 19 messages, of which twelve
    // were added above.
    for (size_t i = 0; i < 7; ++i) expectShareDetail(one[i]->shareDetail);
    EXPECT_EQ(one[0]->readStatus, "UNREAD");
    // The cursor is the id of the last row already shown, and the next page begins after that row.
    // Were the row repeated, ten messages would come back here instead of nine.
    const NSDictionary next{{"pageStartId", one.back()->ID}, {"pageSize", 10}};
    const auto two = page(next);
    ASSERT_EQ(two.size(), 9u);
    EXPECT_EQ(bodiesFor("/v1/uac/personal_msg/list").back(), PlistValue(next));
    EXPECT_EQ(two.back()->msgContent, "Older message 0");
    // A cursor on the oldest message is answered with an empty page and not with a refusal.
    EXPECT_TRUE(page({{"pageStartId", two.back()->ID}, {"pageSize", 10}}).empty());

    const PlistValue todos = send(M::getTodosPersonalListWithParame, {})["data"];
    expectMembers(todos, {anArray("items")});
    ASSERT_EQ(todos["items"].count(), 1u);
    expectMembers(todos["items"][0], {aText("content"), aText("createTime")});
    const auto todo = mj_objectArrayWithKeyValuesArray<SAMessagePersonalTodoModel>(todos["items"]);
    ASSERT_EQ(todo.size(), 1u);
    EXPECT_NE(todo[0]->content.find("Back yard"), std::string::npos) << todo[0]->content;
    // Nineteen characters is the length of a full time such as "2026-10-01 10:00:00".
    EXPECT_EQ(todo[0]->createTime.size(), 19u) << todo[0]->createTime;

    // A row's read mark, a pushed message's by its uuid, then all.
    const NSDictionary row{{"msgIdList", NSArray{one[0]->ID}}};
    send(M::updateMsgPersonalStateWithParame, row);
    EXPECT_EQ(bodiesFor("/v1/uac/personal_msg/update").back(), PlistValue(row));
    // The mark is checked twice, in the cloud's own record and then through the badge count that
    // the pages show.
    EXPECT_EQ(readStates()[one[0]->ID], "READ");
    EXPECT_EQ(badges()->personalCount, 0);
    cloud.addPersonalMessage({"Pushed", "", true});
    // The new message has to head the first page, as its uuid is taken from row 0. Had another row
    // been there, the unread count below would stay at 1.
    const std::string pushed = page(first)[0]->msgUuid;
    send(M::updateMsgPersonalStateFromPushWithParame, {{"msgId", pushed}});
    EXPECT_EQ(bodiesFor("/v1/uac/personal_msg/update_by_uuid").back(), PlistValue(NSDictionary{{"msgId", pushed}}));
    EXPECT_EQ(badges()->personalCount, 0);
    // Two unread messages are needed here, so that marking just one of them could not pass for
    // marking all.
    cloud.addPersonalMessages({{"Unread one", "", true}, {"Unread two", "", true}});
    EXPECT_EQ(badges()->personalCount, 2);
    send(M::updateMsgPersonalStateWithParame, {});
    expectEmpty(bodiesFor("/v1/uac/personal_msg/update").back());
    for (const auto& [id, state] : readStates()) EXPECT_EQ(state, "READ") << id;

    // The edit page's selection, then the page's "clear all".
    const NSDictionary chosen{{"msgIdList", NSArray{two[0]->ID, two[3]->ID}}};
    // Counted afresh because messages were added since the paging: 19 + 1 + 2 = 22, which leaves
    // 20 after the delete.
    const size_t before = readStates().size();
    send(M::clearMsgPersonalWithParame, chosen);
    EXPECT_EQ(bodiesFor("/v1/uac/personal_msg/delete").back(), PlistValue(chosen));
    EXPECT_EQ(readStates().size(), before - 2);
    EXPECT_FALSE(readStates().count(two[0]->ID));
    send(M::clearMsgPersonalWithParame, {});
    expectEmpty(bodiesFor("/v1/uac/personal_msg/delete").back());
    EXPECT_TRUE(readStates().empty());
    // An emptied account must still answer with an array and a day-count object, since `page`
    // checks both; they merely hold nothing.
    const auto none = page(first);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(lastDayCount.count(), 0u);

    const PlistValue on = send(M::getMessagePushStateWithParame, {})["data"];
    expectMembers(on, {anInteger("alarmSwitch"), anInteger("userSwitch"), anInteger("noticeSwitch"),
                       anInteger("offlineSwitch")});
    const auto state = mj_objectWithKeyValues<SAMessagePushStateModel>(on);
    // The values go through `std::vector` in parentheses because the preprocessor would take the
    // commas of a bare braced list as separators between macro arguments.
    EXPECT_EQ(std::vector<int64_t>({state->alarmSwitch, state->userSwitch, state->noticeSwitch, state->offlineSwitch}),
              std::vector<int64_t>({1, 1, 1, 1}));
    // Two switches are turned off and two stay on, so the result differs both from the initial
    // state and from one where all four follow a single value.
    const NSDictionary changed{{"alarmSwitch", 1}, {"userSwitch", 0}, {"noticeSwitch", 1}, {"offlineSwitch", 0}};
    send(M::changeMessagePushStateWithParame, changed);
    EXPECT_EQ(bodiesFor("/v1/mns/modify_switch").back(), PlistValue(changed));
    // Read again with a new request, because the reply to the change does not show what was
    // stored.
    const auto after = mj_objectWithKeyValues<SAMessagePushStateModel>(send(M::getMessagePushStateWithParame, {})["data"]);
    EXPECT_EQ(std::vector<int64_t>({after->alarmSwitch, after->userSwitch, after->noticeSwitch, after->offlineSwitch}),
              std::vector<int64_t>({1, 0, 1, 0}));
    // The cloud holds the switches as truth values while the requests carry 1 and 0, so this also
    // checks the conversion. The outer parentheses shield the commas from the macro.
    EXPECT_EQ(cloud.pushSwitches(), (NimbravaTest::PushSwitches{true, false, true, false}));
}

// The refusals the pages meet arrive through the table as the service's codes, and change nothing.
TEST_F(MessageTablesTest, TheRefusalsArriveAsTheirCodes) {
    const struct {
        const char* what;
        // Each row pairs an operation with parameters broken in one respect and otherwise proper:
        // the switch of 2, for example, comes with three valid ones. A refusal can then be put
        // down to that one fault.
        Operation operation;
        NSDictionary parame;
    } cases[] = {
        {"a switch left out", M::changeMessagePushStateWithParame, {{"alarmSwitch", 1}, {"userSwitch", 1}, {"noticeSwitch", 1}}},
        {"a switch as a truth value", M::changeMessagePushStateWithParame,
         {{"alarmSwitch", false}, {"userSwitch", 1}, {"noticeSwitch", 1}, {"offlineSwitch", 1}}},
        {"a switch of 2", M::changeMessagePushStateWithParame,
         {{"alarmSwitch", 2}, {"userSwitch", 1}, {"noticeSwitch", 1}, {"offlineSwitch", 1}}},
        {"a page of none", M::getMsgPersonalListWithParame, {{"pageSize", 0}}},
        {"a cursor that is no id", M::getMsgPersonalListWithParame, {{"pageStartId", "next"}, {"pageSize", 10}}},
        {"ids that are no list", M::updateMsgPersonalStateWithParame, {{"msgIdList", 7}}},
        {"ids that are no numbers", M::clearMsgPersonalWithParame, {{"msgIdList", NSArray{"seven"}}}},
        {"a push's read without its uuid", M::updateMsgPersonalStateFromPushWithParame, {}},
    };
    // Taken before the first refusal, so that a single comparison at the end covers all the cases.
    const auto states = readStates();
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // 1001 must arrive as a reply in the success block; a call of the fail block would not
        // count as the refusal.
        send(item.operation, item.parame, 1001);
    }
    EXPECT_EQ(readStates(), states);
    // A default `PushSwitches` is the untouched state. It would differ if the valid switches of a
    // refused request had been stored.
    EXPECT_EQ(cloud.pushSwitches(), NimbravaTest::PushSwitches{});
}

// Faults forced on each path reach the caller's blocks: a code, null data, a late reply, a dropped connection.
TEST_F(MessageTablesTest, FaultsOnEachPathReachTheCallersBlocks) {
    const struct {
        // Aims the forced reply, so it must be the path its operation really calls. With another
        // path the fault would never be met and the operation would get its ordinary answer.
        const char* path;
        Operation operation;
        // Chosen to have no effect even if the service carries the request out: the ids and the
        // uuid belong to no message, and the switches are sent with the values they already have.
        NSDictionary parame;
    } paths[] = {
        {"/v1/uac/msg/badges", M::getMsgRedDotCountWithParame, {}},
        {"/v1/uac/personal_msg/list", M::getMsgPersonalListWithParame, {{"pageSize", 10}}},
        {"/v1/uac/personal_msg/update", M::updateMsgPersonalStateWithParame, {{"msgIdList", NSArray{999999}}}},
        {"/v1/uac/personal_msg/update_by_uuid", M::updateMsgPersonalStateFromPushWithParame, {{"msgId", "none"}}},
        {"/v1/uac/personal_msg/delete", M::clearMsgPersonalWithParame, {{"msgIdList", NSArray{999999}}}},
        {"/v1/uac/personal_todo/list", M::getTodosPersonalListWithParame, {}},
        {"/v1/mns/get_switch", M::getMessagePushStateWithParame, {}},
        {"/v1/mns/modify_switch", M::changeMessagePushStateWithParame,
         {{"alarmSwitch", 1}, {"userSwitch", 1}, {"noticeSwitch", 1}, {"offlineSwitch", 1}}},
    };
    // Tells which block must be called. `Code` is the success block with a reply, even when its
    // code reports an error; `Failure` is the fail block, where no reply came.
    enum class Heard { Code, Failure };
    const struct {
        const char* name;
        // The path is left open here and filled in by the loop, so each fault is written once and
        // used on every path.
        ForcedReply fault;
        Heard heard;
        // Not looked at for `Heard::Failure`, as a dropped connection brings no reply to hold a
        // code.
        long code;
    } faults[] = {
        {"refused", {.code = 1003}, Heard::Code, 1003},
        {"server fault", {.code = 500}, Heard::Code, 500},
        {"null data", {.body = R"({"code":1000,"msg":"ok","data":null})"}, Heard::Code, 1000},
        {"late", {.body = R"({"code":1000,"msg":"ok","data":null})", .delayMs = 300}, Heard::Code, 1000},
        {"dropped", {.drop = true, .times = -1}, Heard::Failure, 0},
    };
    const auto states = readStates();
    for (const auto& path : paths) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(path.path) + ": " + fault.name);
            // A copy, because the table is constant and the same fault is aimed at the next path
            // later.
            ForcedReply forced = fault.fault;
            forced.path = path.path;
            // The fault must be in place before the request goes out, and it is cleared once the
            // answer is in, so it cannot reach the next round. The loops make 8 paths times 5
            // faults, 40 rounds in all.
            cloud.force(forced);
            const Answers answers = ask(path.operation, path.parame);
            cloud.reset();
            if (fault.heard == Heard::Failure) {
                EXPECT_EQ(answers.successes, 0);
                EXPECT_EQ(answers.failures, 1);
                // Without a reply there is no code or data left to check.
                continue;
            }
            // Fatal for the whole test: the checks below would otherwise read a reply that never
            // came.
            ASSERT_EQ(answers.successes, 1) << answers.error.localizedDescription();
            EXPECT_EQ(answers.reply["code"].integerValue(), fault.code) << answers.reply.description();
            // Only the faults that bring a body of their own promise null data; those that force
            // just a code are judged by the code alone.
            if (fault.fault.body) EXPECT_TRUE(answers.reply["data"].isNull());
        }
    }
    // The paths' own work (on no message) changed nothing, whatever was forced.
    EXPECT_EQ(readStates(), states);
    // The switch request was sent with all four on, so the default state must still stand after
    // every fault.
    EXPECT_EQ(cloud.pushSwitches(), NimbravaTest::PushSwitches{});
}

}  // namespace message_tables
