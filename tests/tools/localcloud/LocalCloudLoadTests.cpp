// Many requests at once: every one answered, over the connections the client allows.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"

using namespace NimbravaTest;

namespace {

struct Transfer {
    CURL* curl = nullptr;
    std::string body;
    curl_slist* headers = nullptr;
};

// Sends `count` requests for the profile at once through one multi handle, at most `connections`
// connections; the reply codes, one per request.
std::vector<long long> sendAtOnce(const LocalCloud& cloud, const std::string& token, int count, long connections) {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, connections);
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, connections);
    std::vector<Transfer> transfers(static_cast<size_t>(count));
    const std::string url = cloud.baseURL() + "/v1/whale/api/realm/" + cloud.realm() + "/user/info";
    const std::string authorization = "Authorization: Bearer " + token;
    for (auto& transfer : transfers) {
        transfer.curl = curl_easy_init();
        transfer.headers = curl_slist_append(nullptr, authorization.c_str());
        curl_easy_setopt(transfer.curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(transfer.curl, CURLOPT_CAINFO, cloud.caFile().c_str());
        curl_easy_setopt(transfer.curl, CURLOPT_HTTPHEADER, transfer.headers);
        curl_easy_setopt(transfer.curl, CURLOPT_TIMEOUT_MS, 60'000L);
        curl_easy_setopt(transfer.curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(transfer.curl, CURLOPT_PIPEWAIT, 1L);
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
    std::vector<long long> codes;
    for (auto& transfer : transfers) {
        const auto json = nlohmann::json::parse(transfer.body, nullptr, false);
        codes.push_back(json.is_object() ? json.value("code", -1ll) : -1);
        curl_multi_remove_handle(multi, transfer.curl);
        curl_easy_cleanup(transfer.curl);
        curl_slist_free_all(transfer.headers);
    }
    curl_multi_cleanup(multi);
    return codes;
}

class LocalCloudLoadTest : public testing::Test {
protected:
    LocalCloud cloud;
    std::string token() {
        CloudClient client(cloud);
        return client.signIn(cloud.demoAccount(), cloud.demoPassword());
    }
};

TEST_F(LocalCloudLoadTest, AHundredRequestsInFlightAreAllAnswered) {
    const std::string bearer = token();
    const int before = cloud.connectionsOpened();
    const auto codes = sendAtOnce(cloud, bearer, 100, 100);
    EXPECT_EQ(codes, std::vector<long long>(100, 1000));
    EXPECT_GT(cloud.connectionsOpened() - before, 1) << "they were in flight together";
}

TEST_F(LocalCloudLoadTest, AThousandRequestsReuseTheClientsConnections) {
    const std::string bearer = token();
    const int before = cloud.connectionsOpened();
    const auto codes = sendAtOnce(cloud, bearer, 1000, 6);
    EXPECT_EQ(codes, std::vector<long long>(1000, 1000));
    EXPECT_LE(cloud.connectionsOpened() - before, 6);
}

}  // namespace
