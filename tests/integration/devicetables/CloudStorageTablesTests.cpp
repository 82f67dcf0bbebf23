// The cloud-storage page's request table against the local cloud service: a channel's package lists, opening
// and unbinding a package, the cloud-recording switch and the live pages' package check, each member read by
// the application's own model by name and type, and the faults the pages meet (codes, a list without
// "items", null "data", delays, drops) forced on every one of these paths.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/network/road/ServiceClientTestSupport.h"
#include "cloud/SACloudStorageModel.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SAUserInfo.h"
#include "network/requests/SACloudStorageRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

// A named namespace: in a unity batch the other files' helpers stand beside these.
namespace cloud_storage_tables {

using NimbravaTest::Answers;
using NimbravaTest::ForcedReply;
using C = SACloudStorageRequest;
using Operation = std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)>;

const std::string kGarden = "NBV300000003";
const std::string kOffice = "NBV400000004";
constexpr const char* kListPath = "/v1/udms/cloud_storage_package/list";
constexpr const char* kStatusPath = "/v1/udms/device/get_cloud_storage_status";
constexpr const char* kSwitchPath = "/v1/udms/device/update_cloud_storage_status";
constexpr const char* kEnablePath = "/v1/udms/cloud_storage_package/enable";
constexpr const char* kUnbindPath = "/v1/udms/cloud_storage_package/unbind_channel";
constexpr const char* kEnabledPath = "/v1/udms/cloud_storage_package/get_enabled";

// Each test changes the packages it reads: an instance of its own.
class CloudStorageTablesTest : public NimbravaTest::ServiceClientTest {
protected:
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud.baseURL(), cloud.caFile(), cloud.realm(), cloud.tenantId(), cloud.clientId());
        signInWithPassword(cloud.demoAccount(), cloud.demoPassword(), cloud.clientId(), cloud.tenantId());
        if (HasFatalFailure()) return;
        cloud.reset();
    }

    // What the caller's blocks heard of one operation.
    Answers ask(const Operation& operation, const NSDictionary& parame) {
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return answers;
    }
    // The reply of one operation; a transport failure fails the test.
    PlistValue send(const Operation& operation, const NSDictionary& parame) {
        const Answers answers = ask(operation, parame);
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        return answers.reply;
    }
    // The page's list body: the channel's id as stored (text), one status in an array.
    static NSDictionary listBody(const std::string& serial, const std::string& channel, int status) {
        return {{"deviceSn", serial}, {"channelId", channel}, {"status", NSArray{PlistValue(status)}}};
    }
    PlistValue items(const std::string& serial, const std::string& channel, int status) {
        const PlistValue reply = send(C::getCloudStorageMineListWithParame, listBody(serial, channel, status));
        EXPECT_EQ(reply["code"].integerValue(), 1000) << reply.description();
        return reply["data"]["items"];
    }
    std::string recording(const std::string& serial, long long channel) {
        const PlistValue reply = send(C::getCloudStorageStateWithParame, {{"deviceSn", serial}, {"channelId", channel}});
        EXPECT_EQ(reply["code"].integerValue(), 1000) << reply.description();
        return reply["data"]["status"].stringValue();
    }
    // The bodies the service received for exactly this path since the last reset.
    std::vector<PlistValue> bodiesFor(const std::string& path) {
        std::vector<PlistValue> bodies;
        const PlistValue all = cloud.requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }

    // Every member of a package the page's model reads, of the kind it reads it as; and the model built from it.
    static void expectPackage(const PlistValue& item, const SACloudStorageModel& model) {
        SCOPED_TRACE(item.description());
        for (const char* name : {"id", "orderNumber", "channelId", "storageDays", "expireDays", "validDays", "freeFlag"})
            EXPECT_TRUE(item[name].isInteger()) << name;
        for (const char* name : {"deviceSn", "storageId", "storageType", "storageName", "status", "enableTime",
                                 "createTime", "planEnableTime", "updateTime"})
            EXPECT_TRUE(item[name].isString()) << name;
        EXPECT_EQ(model.ID, item["id"].longLongValue());
        EXPECT_GT(model.ID, 0);
        EXPECT_EQ(model.storageName, item["storageName"].stringValue());
        EXPECT_FALSE(model.storageName.empty());
        EXPECT_EQ(model.expireDays, item["expireDays"].longLongValue());
        EXPECT_EQ(model.validDays, item["validDays"].longLongValue());
        EXPECT_EQ(model.freeFlag, item["freeFlag"].longLongValue());
        EXPECT_EQ(model.enableTime, item["enableTime"].stringValue());
        EXPECT_EQ(model.planEnableTime, item["planEnableTime"].stringValue());
        EXPECT_EQ(model.channelId, item["channelId"].longLongValue());
        EXPECT_EQ(model.deviceSn, item["deviceSn"].stringValue());
    }
    // The page's models of a list reply: "items", or none without it.
    static SACloudStorageModel::List models(const PlistValue& reply) {
        return SACloudStorageModel::listWithItems(reply["data"]["items"]);
    }

    NimbravaTest::LocalCloud cloud;
};

TEST_F(CloudStorageTablesTest, ThePackageListsReadIntoThePagesModelsByNameAndType) {
    const PlistValue inEffect = send(C::getCloudStorageMineListWithParame, listBody(kGarden, "0", 1));
    ASSERT_EQ(inEffect["code"].integerValue(), 1000) << inEffect.description();
    const auto effective = models(inEffect);
    ASSERT_EQ(effective.size(), 1u);
    expectPackage(inEffect["data"]["items"][0], *effective[0]);
    EXPECT_NE(effective[0]->freeFlag, 0);  // the gift
    EXPECT_EQ(effective[0]->enableTime.size(), 19u);

    const PlistValue waitingReply = send(C::getCloudStorageMineListWithParame, listBody(kGarden, "0", 0));
    const auto waiting = models(waitingReply);
    ASSERT_EQ(waiting.size(), 3u);
    for (size_t i = 0; i < waiting.size(); ++i) {
        expectPackage(waitingReply["data"]["items"][i], *waiting[i]);
        EXPECT_EQ(waiting[i]->freeFlag, 0);
        EXPECT_EQ(waiting[i]->validDays, waiting[i]->expireDays);
        EXPECT_EQ(waiting[i]->planEnableTime.substr(10), " 00:00:00");
        if (i > 0) EXPECT_GT(waiting[i]->planEnableTime, waiting[i - 1]->planEnableTime);
    }
    EXPECT_GT(waiting[0]->planEnableTime, effective[0]->enableTime);

    // What went out: the channel as stored, the status as an array of one number.
    const auto bodies = bodiesFor(kListPath);
    ASSERT_EQ(bodies.size(), 2u);
    for (const auto& body : bodies) {
        EXPECT_TRUE(body["channelId"].isString()) << body.description();
        ASSERT_TRUE(body["status"].isArray()) << body.description();
        ASSERT_EQ(body["status"].count(), 1u);
        EXPECT_TRUE(body["status"][0].isInteger());
    }

    // The recorder's channels: none on the second, one in effect on the third.
    EXPECT_EQ(items(kOffice, "1", 0).count(), 0u);
    EXPECT_EQ(items(kOffice, "1", 1).count(), 0u);
    const PlistValue office = send(C::getCloudStorageMineListWithParame, listBody(kOffice, "2", 1));
    ASSERT_EQ(models(office).size(), 1u);
    expectPackage(office["data"]["items"][0], *models(office)[0]);
    EXPECT_EQ(models(office)[0]->freeFlag, 0);
}

TEST_F(CloudStorageTablesTest, TheSwitchReadsOneChannelWhetherItsIdIsANumberOrText) {
    // Unset is on; the recorder's third channel is seeded off.
    EXPECT_EQ(recording(kGarden, 0), "OPEN");
    EXPECT_EQ(recording(kOffice, 2), "CLOSE");
    EXPECT_TRUE(bodiesFor(kStatusPath).back()["channelId"].isInteger());

    // The switch page sends the channel as text, the cloud-storage page reads it as a number.
    PlistValue changed = send(C::changeCloudStorageStateWithParame, {{"deviceSn", kGarden}, {"channelId", "0"}, {"status", "CLOSE"}});
    ASSERT_EQ(changed["code"].integerValue(), 1000) << changed.description();
    EXPECT_EQ(recording(kGarden, 0), "CLOSE");
    const PlistValue asText = send(C::getCloudStorageStateWithParame, {{"deviceSn", kGarden}, {"channelId", "0"}});
    EXPECT_EQ(asText["data"]["status"].stringValue(), "CLOSE");

    // Text that is no number never means channel 0.
    for (const std::string channel : {"x", "0x1", ""}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(send(C::getCloudStorageStateWithParame, {{"deviceSn", kOffice}, {"channelId", channel}})["code"]
                      .integerValue(),
                  1001);
        EXPECT_EQ(send(C::changeCloudStorageStateWithParame,
                       {{"deviceSn", kOffice}, {"channelId", channel}, {"status", "CLOSE"}})["code"]
                      .integerValue(),
                  1001);
    }
    EXPECT_EQ(recording(kOffice, 0), "OPEN");
    // Only the two words.
    changed = send(C::changeCloudStorageStateWithParame, {{"deviceSn", kGarden}, {"channelId", "0"}, {"status", "ON"}});
    EXPECT_EQ(changed["code"].integerValue(), 1001);
}

TEST_F(CloudStorageTablesTest, OpeningAWaitingPackagePutsItFirstInEffectAndUnbindingTakesOneAway) {
    ASSERT_EQ(send(C::changeCloudStorageStateWithParame, {{"deviceSn", kGarden}, {"channelId", "0"}, {"status", "CLOSE"}})
                  ["code"].integerValue(),
              1000);
    const auto waiting = SACloudStorageModel::listWithItems(items(kGarden, "0", 0));
    ASSERT_EQ(waiting.size(), 3u);
    // The page's open body: the channel as stored, the package's ID as a number.
    const NSDictionary open{{"deviceSn", kGarden}, {"channelId", "0"}, {"packageId", waiting[2]->ID}};
    PlistValue reply = send(C::enableCloudStorageWithParame, open);
    ASSERT_EQ(reply["code"].integerValue(), 1000) << reply.description();
    EXPECT_TRUE(bodiesFor(kEnablePath).back()["packageId"].isInteger());

    const auto inEffect = SACloudStorageModel::listWithItems(items(kGarden, "0", 1));
    ASSERT_EQ(inEffect.size(), 2u);
    EXPECT_EQ(inEffect[0]->ID, waiting[2]->ID);
    EXPECT_NE(inEffect[1]->freeFlag, 0);
    EXPECT_EQ(recording(kGarden, 0), "OPEN");
    // Once only.
    EXPECT_EQ(send(C::enableCloudStorageWithParame, open)["code"].integerValue(), 1001);

    const PlistValue enabled = send(C::getCloudStorageServiceStateWithParame, {{"deviceSn", kGarden}, {"channelId", "0"}});
    EXPECT_TRUE(enabled["data"]["enabled"].isBool());
    EXPECT_TRUE(enabled["data"]["enabled"].boolValue());
    EXPECT_TRUE(enabled["data"]["enable"].boolValue());
    EXPECT_EQ(enabled["data"]["package"]["id"].longLongValue(), waiting[2]->ID);

    reply = send(C::unbindCloudStorageWithParame, {{"deviceSn", kGarden}, {"channelId", "0"}, {"packageId", waiting[0]->ID}});
    ASSERT_EQ(reply["code"].integerValue(), 1000) << reply.description();
    const auto left = SACloudStorageModel::listWithItems(items(kGarden, "0", 0));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->ID, waiting[1]->ID);
    // Another channel's package is not this channel's to open.
    const auto office = SACloudStorageModel::listWithItems(items(kOffice, "2", 1));
    ASSERT_EQ(office.size(), 1u);
    EXPECT_EQ(send(C::enableCloudStorageWithParame, {{"deviceSn", kGarden}, {"channelId", "0"}, {"packageId", office[0]->ID}})
                  ["code"].integerValue(),
              1001);
}

TEST_F(CloudStorageTablesTest, EveryPathCanBeForcedIntoTheFaultsThePagesMeet) {
    const NSDictionary channel{{"deviceSn", kGarden}, {"channelId", "0"}};
    // A forced code still lets the service do the work, as a late reply does: each open takes the next waiting
    // package and each unbind one in effect.
    const auto withFirst = [&](int status) {
        return [this, channel, status] {
            NSDictionary parame = channel;
            const auto listed = SACloudStorageModel::listWithItems(items(kGarden, "0", status));
            parame["packageId"] = listed.empty() ? 0 : listed[0]->ID;
            return parame;
        };
    };
    const auto fixed = [](NSDictionary parame) { return [parame] { return parame; }; };
    NSDictionary withStatus = channel;
    withStatus["status"] = "OPEN";
    const struct {
        const char* path;
        Operation operation;
        std::function<NSDictionary()> parame;
    } paths[] = {
        {kListPath, C::getCloudStorageMineListWithParame, fixed(listBody(kGarden, "0", 0))},
        {kStatusPath, C::getCloudStorageStateWithParame, fixed({{"deviceSn", kGarden}, {"channelId", 0}})},
        {kSwitchPath, C::changeCloudStorageStateWithParame, fixed(withStatus)},
        {kEnablePath, C::enableCloudStorageWithParame, withFirst(0)},
        {kUnbindPath, C::unbindCloudStorageWithParame, withFirst(1)},
        {kEnabledPath, C::getCloudStorageServiceStateWithParame, fixed(channel)},
    };
    enum class Heard { Code, Failure };
    const struct {
        const char* name;
        ForcedReply fault;
        Heard heard;
        long code;
    } faults[] = {
        {"not yours", {.code = 3007}, Heard::Code, 3007},
        {"server fault", {.code = 500}, Heard::Code, 500},
        {"no items", {.body = R"({"code":1000,"msg":"ok","data":{}})"}, Heard::Code, 1000},
        {"null data", {.body = R"({"code":1000,"msg":"ok","data":null})"}, Heard::Code, 1000},
        {"late", {.delayMs = 300}, Heard::Code, 1000},
        {"dropped", {.drop = true, .times = -1}, Heard::Failure, 0},
    };
    for (const auto& path : paths) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(path.path) + ": " + fault.name);
            ForcedReply forced = fault.fault;
            forced.path = path.path;
            const NSDictionary parame = path.parame();
            cloud.force(forced);
            const Answers answers = ask(path.operation, parame);
            cloud.reset();
            if (fault.heard == Heard::Failure) {
                EXPECT_EQ(answers.successes, 0);
                EXPECT_EQ(answers.failures, 1);
                continue;
            }
            ASSERT_EQ(answers.successes, 1) << answers.error.localizedDescription();
            EXPECT_EQ(answers.reply["code"].integerValue(), fault.code) << answers.reply.description();
            // What the pages take from a reply without "items" or "data": nothing, and no crash.
            if (std::string(fault.name) == "no items" || std::string(fault.name) == "null data") {
                EXPECT_TRUE(models(answers.reply).empty());
                EXPECT_TRUE(answers.reply["data"]["status"].stringValue().empty());
            }
        }
    }
    // Three opens and three unbinds were done (3007, 500, late); the bodies and drops did nothing.
    EXPECT_EQ(items(kGarden, "0", 0).count(), 0u);
    EXPECT_EQ(items(kGarden, "0", 1).count(), 1u);
    EXPECT_EQ(recording(kGarden, 0), "OPEN");
}

}  // namespace cloud_storage_tables
