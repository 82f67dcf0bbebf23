#include <gtest/gtest.h>

#include "Foundation/NSURLConnection.h"
#include "common/tools/MeasurNetTools.h"
#include "support/LoopbackServer.h"
#include "support/RunLoopTest.h"

namespace {

// The meter on the manual clock against a loopback server: the test feeds the body piece by piece,
// waits (in real time, bounded) until the bytes reached the meter, and only then moves the clock.
class MeasurNetToolsTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        server.server().Get("/small", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(700, 'x'), "application/octet-stream");
        });
        server.server().Get("/stream", [this](const httplib::Request&, httplib::Response& response) {
            NimbravaTest::BodyFeed::serve(feed, response);
        });
        NSURLConnection::setObserverForTesting([this](NSURLConnection&, NSURLConnection::Event event, size_t bytes) {
            if (event == NSURLConnection::Event::Data) delivered += bytes;
            if (event == NSURLConnection::Event::Finish || event == NSURLConnection::Event::Failure) ended = true;
        });
        setUpMeter();
    }
    void setUpMeter() {
        if (meter) meter->stopMeasur();
        perSecond.clear();
        finals.clear();
        failures.clear();
        ended = false;
        meter = NSAlloc<MeasurNetTools>();
        meter->initWithblock([this](float bytes) { perSecond.push_back(bytes); },
                             [this](float average) { finals.push_back(average); },
                             [this](const NSError& error) { failures.push_back(error.code); });
    }
    void TearDown() override {
        feed->end();
        meter->stopMeasur();
        meter = nullptr;
        NSURLConnection::setObserverForTesting(nullptr);
        RunLoopTest::TearDown();
    }
    // Feeds a piece and waits until the meter has it.
    void deliver(size_t bytes) {
        const size_t target = delivered + bytes;
        feed->feed(std::string(bytes, 'p'));
        ASSERT_TRUE(loop->runUntil([&] { return delivered >= target; }, 10)) << "the bytes did not arrive";
    }
    void waitForEnd() { ASSERT_TRUE(loop->runUntil([&] { return ended; }, 10)) << "the download did not end"; }

    std::shared_ptr<NimbravaTest::BodyFeed> feed = std::make_shared<NimbravaTest::BodyFeed>();
    std::shared_ptr<MeasurNetTools> meter;
    size_t delivered = 0;
    bool ended = false;
    std::vector<float> perSecond, finals;
    std::vector<long> failures;
    // Last, so it stops before the members its handlers use go.
    NimbravaTest::LoopbackServer server;
};

// Ticks at 0, 1, 2 and 3 s; the fourth ends the measure with the bytes over the three seconds.
TEST_F(MeasurNetToolsTest, ALongDownloadReportsEachSecondAndTheAverageAtTheFourthTick) {
    meter->startMeasur(server.url("/stream"));
    EXPECT_EQ(perSecond, std::vector<float>{0});  // the first tick runs at once
    for (size_t second = 1; second <= 3; ++second) {
        deliver(second * 1000);
        EXPECT_TRUE(finals.empty()) << "still measuring before tick " << second + 1;
        loop->advance(1.0);
    }
    EXPECT_EQ(perSecond, (std::vector<float>{0, 1000, 2000, 3000}));
    EXPECT_EQ(finals, std::vector<float>{float(6000 / 3.0)});
    EXPECT_EQ(meter->receivedBytes(), 6000u);
    EXPECT_TRUE(meter->isFinished());
    // The download is cancelled: later bytes count nowhere, and finishing again reports nothing.
    feed->feed(std::string(5000, 'q'));
    loop->runUntilIdle();
    meter->stopMeasur();
    loop->advance(3.0);
    EXPECT_EQ(finals.size(), 1u);
    EXPECT_EQ(perSecond.size(), 4u);
    EXPECT_EQ(meter->receivedBytes(), 6000u);
}

TEST_F(MeasurNetToolsTest, ADownloadThatEndsAfterTwoSecondsAveragesOverTwo) {
    meter->startMeasur(server.url("/stream"));
    deliver(1000);
    loop->advance(1.0);
    deliver(3000);
    loop->advance(1.0);
    deliver(500);
    feed->end();
    waitForEnd();
    EXPECT_EQ(perSecond, (std::vector<float>{0, 1000, 3000}));
    EXPECT_EQ(finals, std::vector<float>{4500 / 2});
    loop->advance(3.0);
    EXPECT_EQ(perSecond.size(), 3u);
    EXPECT_EQ(finals.size(), 1u);
}

// Done in a quarter of a second: four times its size a second, not its size.
TEST_F(MeasurNetToolsTest, ADownloadDoneWithinTheFirstSecondIsTimedByItsOwnSeconds) {
    meter->startMeasur(server.url("/stream"));
    deliver(700);
    loop->advance(0.25);
    feed->end();
    waitForEnd();
    EXPECT_EQ(finals, std::vector<float>{700 * 4});
    loop->advance(5.0);
    EXPECT_EQ(perSecond, std::vector<float>{0});
    EXPECT_EQ(finals.size(), 1u);
}

// Done before the clock moved at all: the shortest timing keeps the rate finite.
TEST_F(MeasurNetToolsTest, ADownloadDoneAtOnceStillReports) {
    meter->startMeasur(server.url("/small"));
    waitForEnd();
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_FLOAT_EQ(finals[0], float(700 / MeasurNetTools::kShortestTiming));
}

// Many pieces, each counted once, the average over the three seconds (the page test watches the memory).
TEST_F(MeasurNetToolsTest, ItCountsThirtyTwoMegabytesAsTheyCome) {
    meter->startMeasur(server.url("/stream"));
    for (int piece = 0; piece < 32; ++piece) deliver(1 << 20);
    EXPECT_EQ(meter->receivedBytes(), uint64_t(32) << 20);
    loop->advance(3.0);
    EXPECT_EQ(finals, std::vector<float>{float((uint64_t(32) << 20) / 3.0)});
}

TEST_F(MeasurNetToolsTest, StopBeforeTheFirstSecondReportsNothing) {
    meter->startMeasur(server.url("/stream"));
    meter->stopMeasur();
    loop->advance(5.0);
    EXPECT_EQ(perSecond, std::vector<float>{0});
    EXPECT_TRUE(finals.empty());
    meter->stopMeasur();
    EXPECT_TRUE(finals.empty());
}

TEST_F(MeasurNetToolsTest, AFailedDownloadIsReportedAndTheMeterStillFinishesAtTheFourthTick) {
    for (const char* url : {"", "not a url"}) {
        SCOPED_TRACE(url);
        setUpMeter();
        meter->startMeasur(url);
        waitForEnd();
        EXPECT_EQ(failures, std::vector<long>{NSURLErrorUnsupportedURL});
        loop->advance(2.0);
        EXPECT_TRUE(finals.empty());
        loop->advance(1.0);
        EXPECT_EQ(perSecond, (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(finals, std::vector<float>{0});
    }
}

}  // namespace
