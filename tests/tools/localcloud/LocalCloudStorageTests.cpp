// The local cloud's stored files: what an account uploads stays its own, and the pictures the device replies
// name are served as JPEG pictures.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/SharedCloudTest.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

class LocalCloudStorageTest : public SharedCloudTest {
protected:
    std::string signInNewAccount(std::string* account = nullptr) {
        static int serial = 0;
        const std::string name = "files" + std::to_string(++serial) + "-" + std::to_string(getpid()) + "@example.test";
        cloud().setAccount(name, "Secret-Pass-1");
        if (account) *account = name;
        return client.signIn(name, "Secret-Pass-1");
    }
    // The avatar upload of the profile page: the upload address for the name, the bytes, the registration; the
    // profile's icon address afterwards.
    std::string uploadAvatar(const std::string& token, const std::string& name, const std::string& bytes) {
        const CloudReply address = client.account("GET", "/user/icon", {{"fileName", name}}, token);
        EXPECT_EQ(address.code(), 1000) << address.body;
        EXPECT_EQ(address.data().value("fileName", ""), name) << "the reply names the file as the client did";
        EXPECT_EQ(client.send("PUT", address.data()["url"], bytes).status, 200);
        const CloudReply registered = client.account("PUT", "/user/icon", {{"fileName", name}}, token);
        EXPECT_EQ(registered.code(), 1000) << registered.body;
        const std::string icon = client.account("GET", "/user/info", json::object(), token).data()["icon"];
        EXPECT_EQ(registered.data().value("icon", ""), icon);
        return icon;
    }
    static bool isJPEG(const CloudReply& reply) {
        return reply.status == 200 && reply.contentType == "image/jpeg" && reply.body.size() > 1000 &&
               reply.body.compare(0, 3, "\xFF\xD8\xFF") == 0;
    }

    CloudClient client{cloud()};
};


}  // namespace

TEST_F(LocalCloudStorageTest, AnotherAccountNeitherReplacesNorReadsAnAccountsFileOfTheSameName) {
    const std::string owner = signInNewAccount(), stranger = signInNewAccount();
    ASSERT_FALSE(owner.empty());
    ASSERT_FALSE(stranger.empty());
    const std::string name = "avatar_1700000000ZGVtbw==.png";
    const std::string ownerIcon = uploadAvatar(owner, name, "the owner's picture");

    // The stranger asks for an upload address of the same name, writes through it and registers the name.
    const std::string strangerIcon = uploadAvatar(stranger, name, "the stranger's picture");
    EXPECT_NE(strangerIcon, ownerIcon);
    EXPECT_EQ(client.send("GET", ownerIcon).body, "the owner's picture");
    EXPECT_EQ(client.send("GET", strangerIcon).body, "the stranger's picture");

    // A name registered without an upload reaches nothing, not another account's file.
    const std::string other = signInNewAccount();
    ASSERT_EQ(client.account("PUT", "/user/icon", {{"fileName", name}}, other).code(), 1000);
    const std::string otherIcon = client.account("GET", "/user/info", json::object(), other).data()["icon"];
    EXPECT_EQ(client.send("GET", otherIcon).status, 404);

    // The certification's licence and the feedback's pictures name files the same way.
    const json certification = {{"enterpriseName", "Shop"}, {"contacts", "A"},  {"phone", "1"}, {"city", "C"},
                                {"enterpriseSite", "S"},     {"korContacts", "K"}, {"fileName", name}};
    ASSERT_EQ(client.call("POST", "/v1/ums/enterprise/add", certification, other).code(), 1000);
    const CloudReply licence = client.call("POST", "/v1/ums/enterprise/get", {{"phone", "1"}}, other);
    ASSERT_EQ(licence.code(), 1000) << licence.body;
    EXPECT_EQ(client.send("GET", licence.data()["businessLicenseUrl"]).status, 404);
    ASSERT_EQ(client.call("POST", "/v1/ums/feedback/add", {{"type", "SUGGESTION"}, {"problem", "x"}, {"pictures", name}}, other)
                  .code(),
              1000);
    const json items = client.call("POST", "/v1/ums/feedback/list", {{"pageStart", 1}, {"pageSize", 10}}, other).data()["items"];
    ASSERT_EQ(items.size(), 1u);
    const json pictures = client.call("POST", "/v1/ums/feedback/info", {{"feedbackId", items[0]["id"]}}, other).data()["pictures"];
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(client.send("GET", pictures[0]).status, 404);
    EXPECT_EQ(client.send("GET", ownerIcon).body, "the owner's picture");
}

// A later account may be given the closed one's number: nothing of the closed one's is left under it.
TEST_F(LocalCloudStorageTest, AClosedAccountsFilesGoWithIt) {
    std::string account;
    const std::string token = signInNewAccount(&account);
    const std::string icon = uploadAvatar(token, "avatar_closing.png", "the closing account's picture");
    ASSERT_EQ(client.send("GET", icon).status, 200);
    ASSERT_EQ(client.account("POST", "/send_verify_code", {{"receiver", account}, {"sendBy", "MAIL"}, {"type", "CHANGE"}}).code(),
              1000);
    ASSERT_EQ(client.call("POST", "/v1/ums/cancel", {{"verificationCode", cloud().verifyCode(account)}}, token).code(), 1000);
    EXPECT_EQ(client.send("GET", icon).status, 404);
}

TEST_F(LocalCloudStorageTest, TheDevicePicturesTheRepliesNameAreJPEGPictures) {
    const std::string token = client.signIn(cloud().demoAccount(), cloud().demoPassword());
    ASSERT_FALSE(token.empty());
    const std::string camera = cloud().demoDeviceSerials().at(0);
    const CloudReply snapshot =
        client.call("POST", "/v1/udms/device/control_stream_snapshot", {{"deviceSn", camera}, {"channelId", 0}}, token);
    ASSERT_EQ(snapshot.code(), 1000) << snapshot.body;
    const std::string cover = snapshot.data()["url"];
    EXPECT_EQ(cover.rfind(cloud().baseURL() + "/", 0), 0u) << cover;
    EXPECT_TRUE(isJPEG(client.send("GET", cover)));

    const json alarms = client.call("POST", "/v1/uac/alarm_msg/list", {{"pageSize", 20}}, token).data()["items"];
    ASSERT_FALSE(alarms.empty());
    for (const auto& alarm : alarms) {
        SCOPED_TRACE(alarm.dump());
        const CloudReply address = client.call(
            "POST", "/v1/udms/device/cloudstorage/get_image_url_by_alarm_uuid",
            {{"deviceSn", alarm["deviceSn"]}, {"channelId", alarm["channelId"]}, {"alarmUuid", alarm["alarmUuid"]}}, token);
        ASSERT_EQ(address.code(), 1000) << address.body;
        EXPECT_TRUE(isJPEG(client.send("GET", address.data()["url"])));
        // The list names the picture's encrypted object with its own key and IV, or no address at all.
        const std::string listed = alarm["photoUrl"]["url"];
        if (!listed.empty()) {
            EXPECT_NE(listed, address.data()["url"]);
            EXPECT_EQ(alarm["photoUrl"]["workingKey"].get<std::string>().size(), 32u);
            EXPECT_FALSE(isJPEG(client.send("GET", listed))) << "encrypted";
        }
    }

    // Only the addresses the service signed: another name under the same signature is refused.
    std::string forged = cover;
    forged.replace(forged.find("snapshot-"), 9, "snapshot-X");
    EXPECT_EQ(client.send("GET", forged).status, 403);
}

// A store from before the namespaces kept the avatar under the client's name: the account still reads it.
TEST(LocalCloudStorageMigrationTest, AnOlderStoresFilesStayTheirAccounts) {
    const std::string home = makeTemporaryDirectory("nimbrava-localcloud-");
    std::string account;
    {
        NimbravaTest::LocalCloud first(true, home);
        account = first.demoAccount();
    }
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/cloud.sqlite").c_str(), &database), SQLITE_OK);
    const std::string older = "INSERT INTO files (name, content, uploaded) VALUES ('avatar_old.png', 'old bytes', ''); "
                              "UPDATE accounts SET icon = 'avatar_old.png' WHERE account = '" + account + "';";
    ASSERT_EQ(sqlite3_exec(database, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);
    {
        NimbravaTest::LocalCloud cloud(true, home);
        CloudClient client(cloud);
        const std::string token = client.signIn(cloud.demoAccount(), cloud.demoPassword());
        ASSERT_FALSE(token.empty());
        const std::string icon = client.account("GET", "/user/info", json::object(), token).data()["icon"];
        EXPECT_EQ(client.send("GET", icon).body, "old bytes");
    }
    std::filesystem::remove_all(home);
}
