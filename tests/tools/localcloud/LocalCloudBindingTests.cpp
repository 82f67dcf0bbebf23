// Binding a device of the world to an account: only whoever proves they hold it, by its label's code or its own
// password, binds it, and a client that guesses is locked out of that device while its owner still binds it.
// The stranger and the owner are told apart by their loopback addresses.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/SharedCloudTest.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

constexpr const char* kAddPath = "/v1/udms/device/add";
constexpr const char* kQueryPath = "/v1/udms/device/get_device_protocol";
constexpr const char* kStrangerAddress = "127.0.0.2";
// Wrong proofs of one device one client may give before it is locked out of it.
constexpr int kTries = 5;

class LocalCloudBindingTest : public SharedCloudTest {
protected:
    void SetUp() override {
        SharedCloudTest::SetUp();
        cloud().setAccount(kOwner, "Owner-Pass-1");
        cloud().setAccount(kStranger, "Stranger-Pass-1");
        ownerToken = owner.signIn(kOwner, "Owner-Pass-1");
        strangerToken = stranger.signIn(kStranger, "Stranger-Pass-1");
        ASSERT_FALSE(ownerToken.empty());
        ASSERT_FALSE(strangerToken.empty());
    }
    // A serial no other test of the suite uses.
    static std::string serial(const std::string& prefix) {
        static int made = 0;
        return prefix + std::to_string(++made);
    }
    // An online, activated device of the world with its label's code (empty: none) and its own password.
    static WorldDevice device(const std::string& sn, const std::string& protocol, const std::string& code,
                              const std::string& password) {
        WorldDevice made;
        made.serial = sn;
        made.accessProtocol = protocol;
        made.deviceType = protocol == "REDERIRE1" ? "NVR" : "IPC";
        made.channels = protocol == "REDERIRE1" ? 4 : 1;
        made.verificationCode = code;
        made.password = password;
        made.ct = code.empty() ? 0 : 7;
        return made;
    }
    static WorldDevice cloudCamera(const std::string& sn) { return device(sn, "PUBLICCLOUD", "QWERTZ", "cloud-own-pass-1"); }
    static WorldDevice recorder(const std::string& sn) { return device(sn, "REDERIRE1", "", "recorder-own-pass-1"); }
    static json byCode(const std::string& sn, const std::string& code) {
        return {{"deviceSn", sn}, {"accessProtocol", "PUBLICCLOUD"}, {"ct", 7}, {"validateCode", code}};
    }
    static json byPassword(const std::string& sn, const std::string& protocol, const std::string& password) {
        return {{"deviceSn", sn}, {"accessProtocol", protocol}, {"deviceUser", "admin"}, {"devicePassword", password}};
    }
    static std::string message(const CloudReply& reply) {
        return reply.json.is_object() && reply.json.contains("msg") && reply.json["msg"].is_string()
                   ? reply.json["msg"].get<std::string>()
                   : std::string();
    }
    CloudReply asOwner(const json& body, const char* path = kAddPath) { return owner.call("POST", path, body, ownerToken); }
    CloudReply asStranger(const json& body, const char* path = kAddPath) {
        return stranger.call("POST", path, body, strangerToken);
    }

    const std::string kOwner = "binding-owner@example.test", kStranger = "binding-stranger@example.test";
    CloudClient owner{cloud()};
    CloudClient stranger{cloud(), kStrangerAddress};
    std::string ownerToken, strangerToken;
};

// A wrong proof binds nothing, whatever road the binder takes: the device stays free and its owner binds it.
TEST_F(LocalCloudBindingTest, AWrongProofBindsNothingAndTheOwnerStillBinds) {
    struct Case {
        const char* name;
        WorldDevice device;
        json wrong;
        json right;
    };
    const std::string first = serial("BINDNVR"), second = serial("BINDCAM"), cloudOne = serial("BINDCLD"),
                      claimed = serial("BINDNVR");
    const WorldDevice camera = device(second, "ROROZEDA2", "", "camera-own-pass-1");
    const Case cases[] = {
        // The credentials page fills in the recorders' default login.
        {"a first-generation recorder and its default password", recorder(first),
         byPassword(first, "REDERIRE1", "123"), byPassword(first, "REDERIRE1", "recorder-own-pass-1")},
        {"a second-generation camera and no password", camera, byPassword(second, "ROROZEDA2", ""),
         byPassword(second, "ROROZEDA2", "camera-own-pass-1")},
        {"a cloud camera taken by the password road", cloudCamera(cloudOne),
         byPassword(cloudOne, "ROROZEDA2", "QWERTZ"), byCode(cloudOne, "QWERTZ")},
        {"a recorder claimed as a cloud device without a code", recorder(claimed),
         json{{"deviceSn", claimed}, {"accessProtocol", "PUBLICCLOUD"}},
         byPassword(claimed, "REDERIRE1", "recorder-own-pass-1")},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        cloud().addWorldDevice(one.device);
        const CloudReply refused = asStranger(one.wrong);
        EXPECT_EQ(refused.code(), 3005) << refused.body;
        const CloudReply unbound = asOwner({{"deviceSn", one.device.serial}}, kQueryPath);
        EXPECT_EQ(unbound.code(), 1000) << "still bound to nobody: " << unbound.body;
        const CloudReply bound = asOwner(one.right);
        EXPECT_EQ(bound.code(), 1000) << bound.body;
        EXPECT_EQ(asStranger({{"deviceSn", one.device.serial}}, kQueryPath).code(), 3048);
    }
}

// Past a few wrong proofs of one device the client that gave them is refused it, the right proof too; the same
// client still binds another device, and the owner on another address binds this one.
TEST_F(LocalCloudBindingTest, AGuessingClientIsLockedOutOfThatDeviceOnly) {
    struct Case {
        const char* name;
        WorldDevice device;
        WorldDevice other;
        std::function<json(const std::string& sn, const std::string& proof)> body;
        std::string right;
    };
    const Case cases[] = {
        {"codes", cloudCamera(serial("LOCKCLD")), cloudCamera(serial("LOCKCLD")),
         [](const std::string& sn, const std::string& code) { return byCode(sn, code); }, "QWERTZ"},
        {"passwords", recorder(serial("LOCKNVR")), recorder(serial("LOCKNVR")),
         [](const std::string& sn, const std::string& password) { return byPassword(sn, "REDERIRE1", password); },
         "recorder-own-pass-1"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        cloud().addWorldDevice(one.device);
        cloud().addWorldDevice(one.other);
        for (int i = 0; i < kTries; ++i) {
            const CloudReply wrong = asStranger(one.body(one.device.serial, "GUESS" + std::to_string(i)));
            EXPECT_EQ(wrong.code(), 3005) << i << ": " << wrong.body;
            EXPECT_EQ(message(wrong).find("too many"), std::string::npos) << i;
        }
        const CloudReply locked = asStranger(one.body(one.device.serial, one.right));
        EXPECT_EQ(locked.code(), 3005) << "locked even with the right proof: " << locked.body;
        EXPECT_NE(message(locked).find("too many"), std::string::npos) << locked.body;
        EXPECT_EQ(asOwner({{"deviceSn", one.device.serial}}, kQueryPath).code(), 1000) << "bound to nobody";

        EXPECT_EQ(asStranger(one.body(one.other.serial, one.right)).code(), 1000) << "another device is not locked";
        const CloudReply bound = asOwner(one.body(one.device.serial, one.right));
        EXPECT_EQ(bound.code(), 1000) << "the owner's address is not locked: " << bound.body;
    }
}

// A burst of concurrent guesses from one client: only the first few are checked at all, and the right code that
// follows is refused.
TEST_F(LocalCloudBindingTest, ABurstOfConcurrentGuessesChecksOnlyAFew) {
    const WorldDevice camera = cloudCamera(serial("BURSTCLD"));
    cloud().addWorldDevice(camera);
    constexpr int kThreads = 8, kEach = 25;
    std::atomic<int> checked{0}, locked{0}, other{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            CloudClient guesser(cloud(), kStrangerAddress);
            for (int i = 0; i < kEach; ++i) {
                const CloudReply reply = guesser.call("POST", kAddPath, byCode(camera.serial, "G" + std::to_string(t * kEach + i)),
                                                      strangerToken);
                const std::string said = message(reply);
                if (reply.code() == 3005 && said == "wrong verification code") ++checked;
                else if (reply.code() == 3005 && said.find("too many") != std::string::npos) ++locked;
                else ++other;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(checked.load(), kTries);
    EXPECT_EQ(locked.load(), kThreads * kEach - kTries);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(asStranger(byCode(camera.serial, "QWERTZ")).code(), 3005);
    EXPECT_EQ(asOwner(byCode(camera.serial, "QWERTZ")).code(), 1000);
}

// A device placed anew has new secrets: the guesses at its old ones no longer count.
TEST_F(LocalCloudBindingTest, ADevicePlacedAnewForgetsTheGuesses) {
    const WorldDevice camera = cloudCamera(serial("AGAINCLD"));
    cloud().addWorldDevice(camera);
    for (int i = 0; i < kTries; ++i) asStranger(byCode(camera.serial, "WRONG" + std::to_string(i)));
    ASSERT_EQ(asStranger(byCode(camera.serial, "QWERTZ")).code(), 3005);
    cloud().addWorldDevice(camera);
    EXPECT_EQ(asStranger(byCode(camera.serial, "QWERTZ")).code(), 1000);
}

// The password a device is given while it is bound is the one it keeps: after it leaves the account, whoever binds
// it next proves that one.
TEST_F(LocalCloudBindingTest, ThePasswordSetOnTheDeviceIsTheOneTheNextBindingProves) {
    const WorldDevice camera = device(serial("KEEPCAM"), "ROROZEDA2", "", "first-own-pass-1");
    cloud().addWorldDevice(camera);
    ASSERT_EQ(asOwner(byPassword(camera.serial, "ROROZEDA2", "first-own-pass-1")).code(), 1000);
    const CloudReply changed = owner.call(
        "POST", "/relay",
        {{"sn", camera.serial}, {"user", "admin"}, {"password", "first-own-pass-1"}, {"protocol", "ROROZEDA2"},
         {"data", json{{"method", "account_modify_user"}, {"param", {{"name", "admin"}, {"passwd", "second-own-pass-2"}}}}.dump()}});
    ASSERT_EQ(changed.code(), 1000) << changed.body;
    const json answer = json::parse(changed.data().get<std::string>(), nullptr, false);
    ASSERT_EQ(answer["error"]["errorcode"], 0) << answer;
    ASSERT_EQ(asOwner({{"devices", json::array({json{{"deviceSn", camera.serial}}})}}, "/v1/udms/device/del_devices").code(), 1000);

    EXPECT_EQ(asOwner(byPassword(camera.serial, "ROROZEDA2", "first-own-pass-1")).code(), 3005);
    EXPECT_EQ(asOwner(byPassword(camera.serial, "ROROZEDA2", "second-own-pass-2")).code(), 1000);
}

}  // namespace
