// The cloud's recordings read by their minted addresses under load: streams capped per address, account,
// device and in all (HTTP 429 past a cap), a burst of readers of one address that leaves the service near its
// idle memory and threads, addresses that wait a minute for their first read and then live while they are
// read, spans of a day at most on both the cloud and the device port, and record-list pages out of range.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/DeviceClient.h"
#include "tools/localcloud/TLSClient.h"

using nlohmann::json;
using NimbravaTest::CloudClient;
using NimbravaTest::CloudReply;
using NimbravaTest::TLSClient;

namespace {

constexpr const char* kGarden = "NBV300000003";  // the demo cloud camera, cloud storage in use on channel 0

// A figure of the instance's /proc/<pid>/status ("VmRSS" in KiB, "Threads").
long statusFigure(int pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

// "yyyyMMdd" of the local day before today.
std::string yesterday() {
    const std::time_t when = std::time(nullptr) - 86400;
    std::tm local{};
    localtime_r(&when, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    return day;
}

// One GET of an address over a connection of its own, held open while the reply streams.
struct Reader {
    std::unique_ptr<TLSClient> client;
    std::string received;  // the head and what came of the body
    int status() const {
        return received.rfind("HTTP/1.1 ", 0) == 0 && received.size() >= 12 ? std::stoi(received.substr(9, 3)) : 0;
    }
    bool headRead() const { return received.find("\r\n\r\n") != std::string::npos; }
};

class LocalCloudCloudStreamTest : public testing::Test {
protected:
    NimbravaTest::LocalCloud cloud;
    CloudClient client{cloud};
    std::string token = client.signIn(cloud.demoAccount(), cloud.demoPassword());

    CloudReply post(const std::string& path, json body, const std::string& bearer = {}) {
        body.update({{"deviceSn", kGarden}, {"channelId", 0}});
        return client.call("POST", path, body, bearer.empty() ? token : bearer);
    }
    // A new address of yesterday's recordings of the garden camera, from `from` to `to` (times of the day).
    std::string mint(const std::string& from = "000000", const std::string& to = "235959", const std::string& bearer = {}) {
        const CloudReply minted = post("/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                       {{"startTime", yesterday() + from}, {"endTime", yesterday() + to}}, bearer);
        EXPECT_EQ(minted.code(), 1000) << minted.body;
        return minted.code() == 1000 ? minted.data()["url"].get<std::string>() : std::string();
    }
    // Sends the GET of the address; the reply's head is read by readHead().
    Reader ask(const std::string& url, const std::string& source = "127.0.0.1") {
        Reader reader{std::make_unique<TLSClient>(cloud, source), {}};
        EXPECT_TRUE(reader.client->connected());
        const std::string path = url.substr(cloud.baseURL().size());
        reader.client->send("GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
        return reader;
    }
    static void readHead(Reader& reader, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!reader.headRead() && std::chrono::steady_clock::now() < deadline) {
            reader.received += reader.client->read(std::chrono::milliseconds(50));
            if (reader.client->closes(std::chrono::milliseconds(0))) break;
        }
    }
    Reader open(const std::string& url, const std::string& source = "127.0.0.1") {
        Reader reader = ask(url, source);
        readHead(reader);
        return reader;
    }
    json streamsControl(const json& caps = json()) {
        const CloudReply reply = caps.is_null() ? client.call("GET", "/__control/cloud_streams")
                                                : client.call("POST", "/__control/cloud_streams", caps);
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.code() == 1000 ? reply.data() : json::object();
    }
    // Waits (bounded) until the service sends `count` streams; the count it sends at the end.
    int settleTo(int count) {
        int now = -1;
        for (int i = 0; i < 100; ++i) {
            now = streamsControl()["streams"].get<int>();
            if (now == count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return now;
    }
    void setAddressLifetimes(long firstRead, long afterRead) {
        EXPECT_EQ(client.call("POST", "/__control/token_lifetimes",
                              {{"recordAddressExpire", firstRead}, {"recordAddressIdle", afterRead}}).code(),
                  1000);
    }
};

// Two readers of one address stream; the other 248 are refused at once and their connections closed, so the
// service holds no encoder, thread or buffer for them.
TEST_F(LocalCloudCloudStreamTest, ABurstOfReadersOfOneAddressLeavesTheServiceWithinItsIdleMemoryAndThreads) {
    ASSERT_FALSE(token.empty());
    const std::string url = mint();
    ASSERT_FALSE(url.empty());
    // Idle: after one read, which brings in the encoder's code once for the life of the service.
    {
        Reader first = open(mint());
        ASSERT_EQ(first.status(), 200);
        first.received += first.client->read(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(settleTo(0), 0);
    const long idleMemory = statusFigure(cloud.pid(), "VmRSS"), idleThreads = statusFigure(cloud.pid(), "Threads");
    ASSERT_GT(idleMemory, 0);
    ASSERT_GT(idleThreads, 0);
    const std::vector<std::string> sources = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    std::vector<Reader> readers;
    for (int i = 0; i < 250; ++i) readers.push_back(ask(url, sources[size_t(i) % sources.size()]));
    int streaming = 0, refused = 0;
    for (auto& reader : readers) {
        readHead(reader);
        streaming += reader.status() == 200;
        refused += reader.status() == 429;
    }
    EXPECT_EQ(streaming, 2);
    EXPECT_EQ(refused, 248);
    // The two go on while the memory and the threads are read.
    for (auto& reader : readers)
        if (reader.status() == 200) reader.received += reader.client->read(std::chrono::milliseconds(500));
    const long busyMemory = statusFigure(cloud.pid(), "VmRSS"), busyThreads = statusFigure(cloud.pid(), "Threads");
    readers.clear();
    EXPECT_EQ(settleTo(0), 0);
    const long afterMemory = statusFigure(cloud.pid(), "VmRSS"), afterThreads = statusFigure(cloud.pid(), "Threads");
    std::printf("[ burst    ] 250 readers of one address: resident memory %ld KiB idle, %ld streaming, %ld after; "
                "threads %ld idle, %ld streaming, %ld after\n",
                idleMemory, busyMemory, afterMemory, idleThreads, busyThreads, afterThreads);
    EXPECT_LE(busyMemory, idleMemory * 3 / 2);
    EXPECT_LE(busyThreads, idleThreads * 3 / 2);
    EXPECT_LE(afterMemory, idleMemory * 3 / 2);
    EXPECT_LE(afterThreads, idleThreads * 3 / 2);
}

// Each cap counts the reads that go on; past it a read is refused with 429 and a reason, and a place comes free
// when a reader hangs up.
TEST_F(LocalCloudCloudStreamTest, StreamsAreCappedPerAddressAccountDeviceAndInAll) {
    ASSERT_FALSE(token.empty());
    const json defaults = streamsControl();
    EXPECT_EQ(defaults["perAddress"], 2);
    EXPECT_EQ(defaults["perAccount"], 4);
    EXPECT_EQ(defaults["perDevice"], 8);
    EXPECT_EQ(defaults["total"], 32);
    struct Case {
        const char* name;
        json caps;
        bool oneAddress;  // every read of the same address, else one address each
        const char* refusal;
    };
    const Case cases[] = {
        {"address", {{"perAddress", 2}, {"perAccount", 10}, {"perDevice", 10}, {"total", 10}}, true, "address"},
        {"account", {{"perAddress", 10}, {"perAccount", 2}, {"perDevice", 10}, {"total", 10}}, false, "account"},
        {"device", {{"perAddress", 10}, {"perAccount", 10}, {"perDevice", 2}, {"total", 10}}, false, "device"},
        {"in all", {{"perAddress", 10}, {"perAccount", 10}, {"perDevice", 10}, {"total", 2}}, false, "service"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        streamsControl(c.caps);
        const std::string shared = mint();
        std::vector<Reader> readers;
        for (int i = 0; i < 2; ++i) readers.push_back(open(c.oneAddress ? shared : mint()));
        for (const auto& reader : readers) EXPECT_EQ(reader.status(), 200);
        EXPECT_EQ(streamsControl()["streams"], 2);
        const std::string third = c.oneAddress ? shared : mint();
        Reader over = open(third);
        EXPECT_EQ(over.status(), 429);
        const auto body = over.received.find("\r\n\r\n");
        const json refusal = json::parse(over.received.substr(body == std::string::npos ? 0 : body + 4), nullptr, false);
        ASSERT_TRUE(refusal.is_object()) << over.received;
        EXPECT_EQ(refusal["code"], 429);
        EXPECT_NE(refusal["msg"].get<std::string>().find(c.refusal), std::string::npos) << refusal;
        EXPECT_TRUE(over.client->closes(std::chrono::seconds(5))) << "the refused connection is closed";
        // One reader hangs up: its place is free again.
        readers.pop_back();
        EXPECT_EQ(settleTo(1), 1);
        EXPECT_EQ(open(third).status(), 200);
        readers.clear();
        EXPECT_EQ(settleTo(0), 0);
    }
}

// An address waits a minute for its first read; then each read keeps it good for the time after it that the
// service gives (none here), and while a read goes on the player may read it again from another moment.
TEST_F(LocalCloudCloudStreamTest, AnAddressLivesWhileItIsReadAndForItsTimeAfter) {
    ASSERT_FALSE(token.empty());
    const CloudReply minted = post("/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                   {{"startTime", yesterday() + "000000"}, {"endTime", yesterday() + "235959"}});
    ASSERT_EQ(minted.code(), 1000);
    EXPECT_EQ(minted.data()["expireTime"], 60) << "a minute to its first read";

    setAddressLifetimes(60, 0);
    // A ten-second download, read whole: the address is spent once it ends.
    const std::string clip = mint("000000", "000009");
    EXPECT_EQ(client.send("GET", clip + "&mode=download").status, 200);
    // The service marks the read ended just after its last bytes, which the client may have before that.
    EXPECT_EQ(settleTo(0), 0);
    EXPECT_EQ(client.send("GET", clip + "&mode=download").status, 403);
    // A day's playback: while it goes on, the player reads it again from another moment (a seek overlaps the
    // read it replaces); once both readers are gone, it is spent.
    const std::string day = mint();
    Reader playing = open(day + "&speed=0");
    ASSERT_EQ(playing.status(), 200);
    Reader seeked = open(day + "&speed=0&start=" + std::to_string(std::time(nullptr) - 86400));
    EXPECT_EQ(seeked.status(), 200);
    playing = Reader{};
    seeked = Reader{};
    EXPECT_EQ(settleTo(0), 0);
    EXPECT_EQ(client.send("GET", day + "&mode=download").status, 403);

    // With time after each read, an address read once reads again.
    setAddressLifetimes(60, 600);
    const std::string again = mint("000000", "000009");
    EXPECT_EQ(client.send("GET", again + "&mode=download").status, 200);
    EXPECT_EQ(client.send("GET", again + "&mode=download").status, 200);
    // Never read within its first-read time: refused.
    setAddressLifetimes(0, 600);
    EXPECT_EQ(client.send("GET", mint("000000", "000009") + "&mode=download").status, 403);
}

// A playback or a download draws a local day at most (the hour a change of clocks adds included); lists may
// name a month. The device port refuses a longer span in its handshake (4), the cloud when it mints (1001).
TEST_F(LocalCloudCloudStreamTest, APlayedSpanIsADayAtMostOnTheCloudAndOnTheDevicePort) {
    ASSERT_FALSE(token.empty());
    // Spans from the start of yesterday, in seconds: a day, 25 hours, and a second more.
    struct Case {
        int64_t length;
        long long code;
    };
    const std::string day = yesterday();
    const std::time_t dayStart = [&] {
        std::tm local{};
        strptime((day + "000000").c_str(), "%Y%m%d%H%M%S", &local);
        local.tm_isdst = -1;
        return std::mktime(&local);
    }();
    const auto compact = [](std::time_t moment) {
        std::tm local{};
        localtime_r(&moment, &local);
        char text[16];
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
        return std::string(text);
    };
    const Case cases[] = {{86400, 1000}, {25 * 3600, 1000}, {25 * 3600 + 1, 1001}};
    for (const Case& c : cases) {
        // The end a request names is its last second.
        const std::string end = compact(dayStart + c.length - 1);
        SCOPED_TRACE(end);
        for (const char* source : {"cloudstorage", "media"}) {
            const CloudReply reply = post(std::string("/v1/udms/device/") + source + "/get_playback_url_bytime",
                                          {{"startTime", day + "000000"}, {"endTime", end}});
            EXPECT_EQ(reply.code(), c.code) << source << " " << reply.body;
        }
    }
    // A month's list is still one request.
    EXPECT_EQ(post("/v1/udms/device/cloudstorage/get_record_list",
                   {{"startTime", compact(dayStart - 30 * 86400)}, {"endTime", day + "235959"}, {"pageStart", 1}, {"pageSize", 500}})
                  .code(),
              1000);

    NimbravaTest::SimulatedDevice device;
    device.serial = "SPANREC00001";
    device.password = "spans-pass-1";
    device.name = "Spans";
    cloud.addDevice(device);
    const int64_t begin = int64_t(dayStart);
    struct PortCase {
        const char* mode;
        int64_t length;
        int result;
    };
    const PortCase portCases[] = {
        {"playback", 25 * 3600, 0}, {"playback", 25 * 3600 + 1, 4}, {"download", 25 * 3600, 0},
        {"download", 25 * 3600 + 1, 4}, {"list", 31 * 86400, 0},    {"dates", 31 * 86400, 0},
    };
    for (const PortCase& c : portCases) {
        SCOPED_TRACE(std::string(c.mode) + " of " + std::to_string(c.length) + " s");
        NimbravaTest::DeviceClient port(cloud.devicePort());
        port.helloWith({{"sn", device.serial}, {"channel", 1}, {"stream", "sub"}, {"mode", c.mode},
                        {"begin", begin}, {"end", begin + c.length}});
        port.auth("admin", device.password);
        EXPECT_EQ(port.result(), c.result);
    }
}

// "pageStart" far past any list is a bad value on both sources (its product with the page's size overflowed),
// as is a negative one; 0 still reads as the first page.
TEST_F(LocalCloudCloudStreamTest, ARecordListPageOutOfRangeIsABadValue) {
    ASSERT_FALSE(token.empty());
    struct Case {
        json pageStart;
        long long code;
    };
    const Case cases[] = {
        {0, 1000},
        {1, 1000},
        {json(1LL << 31), 1000},
        {json((1LL << 31) + 1), 1001},
        {json(1LL << 56), 1001},
        {json(1LL << 62), 1001},
        {json(9223372036854775807LL), 1001},
        {-1, 1001},
        {"72057594037927936", 1001},
    };
    for (const char* source : {"cloudstorage", "media"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(source) + " " + c.pageStart.dump());
            const CloudReply reply = post(std::string("/v1/udms/device/") + source + "/get_record_list",
                                          {{"startTime", yesterday() + "000000"}, {"endTime", yesterday() + "235959"},
                                           {"pageStart", c.pageStart}, {"pageSize", 500}});
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.code(), c.code) << reply.body;
            if (c.code == 1000 && c.pageStart.get<long long>() > 1) {
                EXPECT_TRUE(reply.data()["items"].empty());
            }
        }
    }
}

}  // namespace
