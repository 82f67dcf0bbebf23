// Many requests at once: every one answered, over the connections the client allows; bursts of sign-ins,
// clients that hold connections without finishing their requests, and waiting polls leave room for the others.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/TLSClient.h"

using namespace NimbravaTest;

namespace {

// One request of a batch: a GET without body, else a POST of the body; from the loopback address `source`.
struct BatchRequest {
    std::string url;
    std::string body;
    std::string token;
    std::string source;
};

struct BatchReply {
    long status = 0;
    long long code = -1;
    nlohmann::json json;
};

struct Transfer {
    CURL* curl = nullptr;
    std::string body;
    curl_slist* headers = nullptr;
    std::string interface;
};

// Sends the requests at once through one multi handle, over at most `connections` connections (0: one each);
// the replies in order.
std::vector<BatchReply> sendAtOnce(const NimbravaTest::LocalCloud& cloud, const std::vector<BatchRequest>& requests,
                                   long connections) {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, connections);
    std::vector<Transfer> transfers(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        Transfer& transfer = transfers[i];
        const BatchRequest& request = requests[i];
        transfer.curl = curl_easy_init();
        transfer.headers = curl_slist_append(nullptr, "Content-Type: application/json");
        if (!request.token.empty())
            transfer.headers = curl_slist_append(transfer.headers, ("Authorization: Bearer " + request.token).c_str());
        curl_easy_setopt(transfer.curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(transfer.curl, CURLOPT_CAINFO, cloud.caFile().c_str());
        curl_easy_setopt(transfer.curl, CURLOPT_HTTPHEADER, transfer.headers);
        curl_easy_setopt(transfer.curl, CURLOPT_TIMEOUT_MS, 60'000L);
        curl_easy_setopt(transfer.curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(transfer.curl, CURLOPT_PIPEWAIT, 1L);
        if (!request.source.empty()) {
            transfer.interface = "host!" + request.source;
            curl_easy_setopt(transfer.curl, CURLOPT_INTERFACE, transfer.interface.c_str());
        }
        if (!request.body.empty()) curl_easy_setopt(transfer.curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(transfer.curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* target) {
            static_cast<std::string*>(target)->append(data, size * n);
            return size * n;
        });
        curl_easy_setopt(transfer.curl, CURLOPT_WRITEDATA, &transfer.body);
        curl_multi_add_handle(multi, transfer.curl);
    }
    int running = 1;
    // Bounded: each transfer has its own time-out, and this loop ends when all have.
    while (running) {
        curl_multi_perform(multi, &running);
        if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    std::vector<BatchReply> replies;
    for (auto& transfer : transfers) {
        BatchReply reply;
        curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &reply.status);
        reply.json = nlohmann::json::parse(transfer.body, nullptr, false);
        reply.code = reply.json.is_object() ? reply.json.value("code", -1ll) : -1;
        replies.push_back(std::move(reply));
        curl_multi_remove_handle(multi, transfer.curl);
        curl_easy_cleanup(transfer.curl);
        curl_slist_free_all(transfer.headers);
    }
    curl_multi_cleanup(multi);
    return replies;
}

std::vector<long long> codesOf(const std::vector<BatchReply>& replies) {
    std::vector<long long> codes;
    for (const auto& reply : replies) codes.push_back(reply.code);
    return codes;
}

// The service's resident memory, in KiB.
long residentKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class LocalCloudLoadTest : public testing::Test {
protected:
    NimbravaTest::LocalCloud cloud;
    CloudClient client{cloud};
    std::string token() { return client.signIn(cloud.demoAccount(), cloud.demoPassword()); }
    std::string accountURL(const std::string& path) const {
        return cloud.baseURL() + "/v1/whale/api/realm/" + cloud.realm() + path;
    }
    std::vector<BatchRequest> profiles(const std::string& bearer, int count) const {
        return std::vector<BatchRequest>(size_t(count), BatchRequest{accountURL("/user/info"), "", bearer, ""});
    }
    // `count` password sign-ins of the demo account, spread over `sources` client addresses.
    std::vector<BatchRequest> signIns(int count, const std::vector<std::string>& sources) const {
        std::vector<BatchRequest> requests;
        for (int i = 0; i < count; ++i)
            requests.push_back({accountURL("/user/login"),
                                client.loginBody(cloud.demoAccount(), cloud.demoPassword(), "burst-" + std::to_string(i)).dump(),
                                "", sources[size_t(i) % sources.size()]});
        return requests;
    }
};

TEST_F(LocalCloudLoadTest, AHundredRequestsInFlightAreAllAnswered) {
    const std::string bearer = token();
    const int before = cloud.connectionsOpened();
    const auto codes = codesOf(sendAtOnce(cloud, profiles(bearer, 100), 100));
    EXPECT_EQ(codes, std::vector<long long>(100, 1000));
    EXPECT_GT(cloud.connectionsOpened() - before, 1) << "they were in flight together";
}

TEST_F(LocalCloudLoadTest, AThousandRequestsReuseTheClientsConnections) {
    const std::string bearer = token();
    const int before = cloud.connectionsOpened();
    const auto codes = codesOf(sendAtOnce(cloud, profiles(bearer, 1000), 6));
    EXPECT_EQ(codes, std::vector<long long>(1000, 1000));
    EXPECT_LE(cloud.connectionsOpened() - before, 6);
}

// Password hashes (16 MiB each) run about one a core at a time, so a burst waits its turn instead of taking
// the memory of all at once, and what it took is given back.
TEST_F(LocalCloudLoadTest, ABurstOfTwoHundredSignInsAllSucceedAndTheMemoryGoesBack) {
    ASSERT_FALSE(token().empty());
    const long idle = residentKiB(cloud.pid());
    ASSERT_GT(idle, 0);
    const auto codes = codesOf(sendAtOnce(cloud, signIns(200, {"127.0.0.1", "127.0.0.2"}), 100));
    EXPECT_EQ(codes, std::vector<long long>(200, 1000));
    long after = residentKiB(cloud.pid());
    // The last connections close just after their replies: a bounded wait for the service to settle.
    for (int i = 0; i < 50 && after > idle * 3 / 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = residentKiB(cloud.pid());
    }
    std::printf("[ burst    ] 200 concurrent sign-ins: %zu succeeded; resident memory %ld KiB idle, %ld KiB after\n",
                size_t(std::count(codes.begin(), codes.end(), 1000)), idle, after);
    EXPECT_LE(after, idle * 3 / 2);
}

TEST_F(LocalCloudLoadTest, SignInsPastAFullHashingQueueAreRefusedAtOnce) {
    cloud.setHashingQueueLimit(0);
    const auto replies = sendAtOnce(cloud, signIns(40, {"127.0.0.1"}), 40);
    int refused = 0;
    for (const auto& reply : replies) {
        if (reply.status == 503) ++refused;
        else EXPECT_EQ(reply.code, 1000) << reply.json;
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 40) << "those that found a free core were answered";
}

// Connections that never finish their heads: past a client's share they are closed at once, and each is
// closed when its head is late; the other clients are served meanwhile.
TEST_F(LocalCloudLoadTest, OneClientsUnfinishedRequestsLeaveRoomForTheOthers) {
    std::vector<std::unique_ptr<TLSClient>> holders;
    int shut = 0;
    int admitted = 0;
    size_t mostHeld = 0;
    for (int i = 0; i < 260; ++i) {
        auto holder = std::make_unique<TLSClient>(cloud, "127.0.0.2");
        if (!holder->connected() || !holder->send("GET /v1/ums/get_adList HTTP/1.1\r\nHost: localhost\r\n")) {
            ++shut;
            continue;
        }
        ++admitted;
        // A loaded machine can take longer over these handshakes than a head's deadline: the first ones are
        // then closed as late, which makes room for as many more. What holds at every moment is the share.
        std::erase_if(holders, [](const auto& held) { return held->closes(std::chrono::milliseconds(0)); });
        holders.push_back(std::move(holder));
        mostHeld = std::max(mostHeld, holders.size());
    }
    EXPECT_LE(mostHeld, 128u) << "one client never holds more than its share";
    EXPECT_GE(admitted, 100) << "the share is about a hundred connections";
    EXPECT_GT(shut, 0) << "past the share a connection is closed at once";
    EXPECT_EQ(client.call("POST", "/v1/ums/get_adList", {{"appType", "IOS"}}).code(), 1000);
}

TEST_F(LocalCloudLoadTest, AHeadThatTricklesInIsCutOffAtItsDeadline) {
    TLSClient trickler(cloud, "127.0.0.2");
    ASSERT_TRUE(trickler.connected());
    ASSERT_TRUE(trickler.send("GET /v1/ums/get_adList HTTP/1.1\r\nHost: localhost\r\n"));
    bool closed = false;
    // A byte every 200 ms for at most 20 s: a per-read time-out alone would never end it.
    for (int i = 0; i < 100 && !closed; ++i) closed = !trickler.send("X") || trickler.closes(std::chrono::milliseconds(200));
    EXPECT_TRUE(closed);
}

// Long polls wait parked with the server: more of them than there are workers leave every worker free.
TEST_F(LocalCloudLoadTest, WaitingPollsHoldNoWorker) {
    constexpr int kPhones = 260;
    const std::vector<std::string> sources = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
    std::vector<std::string> sessions, tokens;
    for (int i = 0; i < kPhones; ++i) {
        CloudClient phone(cloud, sources[size_t(i) % sources.size()]);
        const std::string number = "1390000" + std::to_string(1000 + i);
        ASSERT_EQ(phone.account("POST", "/send_verify_code", {{"receiver", number}, {"sendBy", "PHONE"}, {"type", "LOGIN"}}).code(),
                  1000) << i;
        const CloudReply login = phone.account(
            "POST", "/user/login",
            {{"account", number}, {"authValue", cloud.verifyCode(number)}, {"grantType", "VERIFY_CODE"},
             {"clientID", cloud.clientId()}, {"attributes", {{"tenantId", cloud.tenantId()}}}});
        ASSERT_EQ(login.code(), 1000) << login.body;
        sessions.push_back(login.data()["accessToken"]);
        tokens.push_back(phone.call("POST", "/push/register").data()["deviceToken"]);
        ASSERT_EQ(phone.call("POST", "/v1/ums/upload_userInfo", {{"thirdToken", tokens.back()}, {"appType", "IOS"}}, sessions.back())
                      .code(),
                  1000);
    }
    cloud.reset();
    std::vector<BatchRequest> polls;
    for (int i = 0; i < kPhones; ++i)
        polls.push_back({cloud.baseURL() + "/push/poll?deviceToken=" + tokens[size_t(i)] + "&wait=25", "", "",
                         sources[size_t(i) % 3]});
    auto waiting = std::async(std::launch::async, [&] { return sendAtOnce(cloud, polls, 0); });
    // Every poll has reached the service before the other client asks.
    for (int i = 0; i < 200 && cloud.requests().arrayValue().size() < size_t(kPhones); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(cloud.requests().arrayValue().size(), size_t(kPhones));
    EXPECT_EQ(client.call("POST", "/v1/ums/get_adList", {{"appType", "IOS"}}).code(), 1000);
    for (const auto& session : sessions)
        ASSERT_EQ(client.call("POST", "/push/send", {{"payload", {{"message_type", "device_alarm_message"}}}}, session).code(), 1000);
    const auto replies = waiting.get();
    for (const auto& reply : replies) {
        ASSERT_EQ(reply.code, 1000) << reply.json;
        EXPECT_EQ(reply.json["data"].size(), 1u);
    }
}

// Test mode's record keeps the newest requests only.
TEST_F(LocalCloudLoadTest, TheRequestRecordKeepsTheNewestRequests) {
    for (int i = 0; i < 2010; ++i) ASSERT_EQ(client.call("GET", "/publicService/otherManage/getwzList.do?n=" + std::to_string(i)).status, 200);
    const PlistValue record = cloud.requests();
    ASSERT_EQ(record.arrayValue().size(), 2000u);
    EXPECT_EQ(record.arrayValue().front()["query"]["n"].stringValue(), "10");
    EXPECT_EQ(record.arrayValue().back()["query"]["n"].stringValue(), "2009");
}

}  // namespace
