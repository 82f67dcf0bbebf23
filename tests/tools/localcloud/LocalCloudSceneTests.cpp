// The scene paths of the device service, answered from its store: names, the 100-scene limit, members,
// order and the membership of one device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// Runs the scene paths against one service that the whole suite shares and checks both the reply
// codes and what the store then holds. Before a test body runs, SetUp resets the service, signs in
// an account of its own and gives it a camera and a recorder. The tests then create scenes through
// add, change them through post with the token from SetUp, and read them back through list or
// channel_list, so a refusal is judged by its code and often by what stayed stored.
class LocalCloudSceneTest : public testing::Test {
protected:
    static void SetUpTestSuite() { _shared = new NimbravaTest::LocalCloud(); }
    static void TearDownTestSuite() {
        delete _shared;
        _shared = nullptr;
    }
    void SetUp() override {
        cloud().reset();
        static int serial = 0;
        // The static counter tells the tests of one process apart and the process id tells runs
        // apart: the third test in process 51234 gets "31234", so its camera is SCNCAM31234.
        const std::string suffix = std::to_string(++serial) + std::to_string(getpid() % 10000);
        account = "scenes" + suffix + "@example.test";
        cloud().setAccount(account, "Secret-Pass-1");
        token = client.signIn(account, "Secret-Pass-1");
        // A fatal failure here ends SetUp, and googletest then skips the test body, so no test
        // goes on with an empty token.
        ASSERT_FALSE(token.empty());
        camera = "SCNCAM" + suffix;
        recorder = "SCNNVR" + suffix;
        cloud().addDevice({camera, "campass1", "Door", "IPC", "REDERIRE1", "admin", 1, true, account});
        cloud().addDevice({recorder, "nvrpass1", "Shop", "NVR", "REDERIRE1", "admin", 4, true, account});
    }
    CloudReply post(const std::string& path, const json& body) { return client.call("POST", path, body, token); }
    // Returns the new scene's id as text, or an empty string after recording a failure when the
    // service refuses. The reply's data is read only on code 1000, so callers that need the id can
    // assert that it isn't empty.
    std::string add(const std::string& name, json devices = json::array()) {
        const CloudReply reply = post("/v1/udms/scene/add", {{"sceneName", name}, {"devices", devices}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.code() == 1000 ? reply.data()["sceneId"].get<std::string>() : std::string();
    }
    json list() { return post("/v1/udms/scene/list", json::object()).data(); }

    static NimbravaTest::LocalCloud& cloud() { return *_shared; }
    static NimbravaTest::LocalCloud* _shared;
    // googletest builds a new fixture for each test after SetUpTestSuite has run, so _shared is
    // already set when this initializer dereferences it.
    CloudClient client{cloud()};
    std::string account, token, camera, recorder;
};

NimbravaTest::LocalCloud* LocalCloudSceneTest::_shared = nullptr;

TEST_F(LocalCloudSceneTest, NamesAreTrimmedAndBadOnesAnswer1001) {
    struct Case {
        json name;
        long long code;
        const char* stored;
    };
    // The limit is ten characters counted after trimming: "abcdefghijk" has eleven and is refused,
    // while the ten Chinese characters pass although they take 30 bytes in UTF-8. Blank names,
    // control characters and values that aren't text are refused too.
    const std::vector<Case> cases = {
        {"  Yard  ", 1000, "Yard"},
        {"Back yard", 1000, "Back yard"},
        {"一二三四五六七八九十", 1000, "一二三四五六七八九十"},
        {"abcdefghijk", 1001, nullptr},
        {"   ", 1001, nullptr},
        {"", 1001, nullptr},
        {"tab\there", 1001, nullptr},
        {42, 1001, nullptr},
    };
    for (const auto& item : cases) {
        const CloudReply reply = post("/v1/udms/scene/add", {{"sceneName", item.name}, {"devices", json::array()}});
        EXPECT_EQ(reply.code(), item.code) << item.name.dump();
        if (!item.stored) continue;
        bool found = false;
        // The scene is searched by name because the accepted rows pile up in one account: by the
        // third one the list holds three scenes.
        for (const auto& scene : list())
            found = found || scene["sceneName"] == item.stored;
        EXPECT_TRUE(found) << item.stored;
    }
    const std::string id = add("Kitchen");
    // An update applies the same limit as an add; this name has 13 characters.
    EXPECT_EQ(post("/v1/udms/scene/update", {{"sceneId", id}, {"sceneName", "much too long"}}).code(), 1001);
}

TEST_F(LocalCloudSceneTest, TheHundredAndFirstSceneAnswers3030) {
    // The names run from S0 to S99, short enough that the name rule can't be what stops an add.
    // The assertion ends the test at the first failure instead of reporting up to a hundred.
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(add("S" + std::to_string(i)).empty()) << i;
    const CloudReply refused = post("/v1/udms/scene/add", {{"sceneName", "One more"}, {"devices", json::array()}});
    EXPECT_EQ(refused.code(), 3030);
    // The refused add must leave nothing behind, so the count is still exactly 100.
    EXPECT_EQ(list().size(), 100u);
    // A deletion makes room again.
    EXPECT_EQ(post("/v1/udms/scene/delete", {{"sceneId", list()[0]["sceneId"]}}).code(), 1000);
    EXPECT_FALSE(add("One more").empty());
}

TEST_F(LocalCloudSceneTest, MembersOrderAndDeletionComeFromTheStore) {
    const std::string first = add("First", json::array({{{"deviceSn", camera}, {"channelId", 0}},
                                                         {{"deviceSn", recorder}, {"channelId", 2}}}));
    const std::string second = add("Second");
    json channels = post("/v1/udms/scene/channel_list", {{"sceneId", first}}).data()["channelList"];
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0]["deviceSn"], camera);
    EXPECT_EQ(channels[1]["deviceSn"], recorder);
    // channelNum comes as text, not as a number, and counts the members: one camera channel and
    // one recorder channel. Index 0 is "First" because it was created first and nothing has been
    // reordered yet.
    EXPECT_EQ(list()[0]["channelNum"], "2");

    // The positions reverse the order of creation, so the check that follows can't pass by
    // accident.
    EXPECT_EQ(post("/v1/udms/scene/order", {{"scenes", json::array({{{"sceneId", second}, {"sort", 0}},
                                                                     {{"sceneId", first}, {"sort", 1}}})}})
                  .code(),
              1000);
    EXPECT_EQ(list()[0]["sceneId"], second);
    EXPECT_EQ(post("/v1/udms/scene/order", {{"scenes", json::array({{{"sceneId", first}, {"sort", -1}}})}}).code(), 1001);
    // An unknown scene is told apart from a bad position: 1002 for the id, 1001 for the negative
    // sort above.
    EXPECT_EQ(post("/v1/udms/scene/order", {{"scenes", json::array({{{"sceneId", "999999"}, {"sort", 0}}})}}).code(),
              1002);

    // An update without "devices" keeps the members; with an empty list it clears them.
    EXPECT_EQ(post("/v1/udms/scene/update", {{"sceneId", first}, {"sceneName", "Renamed"}}).code(), 1000);
    EXPECT_EQ(post("/v1/udms/scene/channel_list", {{"sceneId", first}}).data()["channelList"].size(), 2u);
    EXPECT_EQ(post("/v1/udms/scene/update", {{"sceneId", first}, {"sceneName", "Renamed"}, {"devices", json::array()}})
                  .code(),
              1000);
    EXPECT_EQ(post("/v1/udms/scene/channel_list", {{"sceneId", first}}).data()["channelList"].size(), 0u);
    // A channel the account cannot reach is refused before anything is stored.
    EXPECT_EQ(post("/v1/udms/scene/update", {{"sceneId", first},
                                             {"sceneName", "Renamed"},
                                             {"devices", json::array({{{"deviceSn", "NOTMINE"}, {"channelId", 0}}})}})
                  .code(),
              3007);

    EXPECT_EQ(post("/v1/udms/scene/delete", {{"sceneId", first}}).code(), 1000);
    // Deleting twice gives the code of an unknown scene, and the count below shows that "Second"
    // was not touched.
    EXPECT_EQ(post("/v1/udms/scene/delete", {{"sceneId", first}}).code(), 1002);
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(LocalCloudSceneTest, ADevicesScenesCarryBelongStatusAndChangeTogether) {
    const std::string a = add("A", json::array({{{"deviceSn", recorder}, {"channelId", 1}}}));
    const std::string b = add("B");
    json scenes = post("/v1/udms/scene/device_list", {{"deviceSn", recorder}, {"channelId", 1}}).data();
    // The reply lists the account's scenes whether or not the channel is in them, hence two
    // entries with only A marked as belonging.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["belongStatus"], "BELONG");
    EXPECT_EQ(scenes[1]["belongStatus"], "NOT_BELONG");
    // Another channel of the same recorder belongs to none.
    EXPECT_EQ(post("/v1/udms/scene/device_list", {{"deviceSn", recorder}, {"channelId", 2}}).data()[0]["belongStatus"],
              "NOT_BELONG");

    // One request takes the channel out of A and puts it into B; reading both states back shows
    // that the two actions were applied together.
    EXPECT_EQ(post("/v1/udms/scene/add_device_scenes",
                   {{"deviceSn", recorder},
                    {"channelId", 1},
                    {"scenes", json::array({{{"sceneId", a}, {"action", "REMOVE"}}, {{"sceneId", b}, {"action", "ADD"}}})}})
                  .code(),
              1000);
    scenes = post("/v1/udms/scene/device_list", {{"deviceSn", recorder}, {"channelId", 1}}).data();
    EXPECT_EQ(scenes[0]["belongStatus"], "NOT_BELONG");
    EXPECT_EQ(scenes[1]["belongStatus"], "BELONG");
    // An entry without an action is refused and changes nothing.
    EXPECT_EQ(post("/v1/udms/scene/add_device_scenes",
                   {{"deviceSn", recorder}, {"channelId", 1}, {"scenes", json::array({{{"sceneId", a}}})}})
                  .code(),
              1001);
    EXPECT_EQ(post("/v1/udms/scene/device_list", {{"deviceSn", recorder}, {"channelId", 9}}).code(), 1001);
}

}  // namespace
