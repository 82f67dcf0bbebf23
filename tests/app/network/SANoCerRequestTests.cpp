/*
 * Runs the request manager against a local HTTPS server to check its replies, its failures and its
 * certificate checks. The server's handler records the Authorization header it receives, and get()
 * collects what the manager's blocks report. The manager is a shared object, so whenever the
 * trusted CA changes it is dropped and made anew on the next use. Callbacks need the run loop,
 * which get() drives until the answer has come.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "Foundation/NSThread.h"
#include "Foundation/NSURLSession.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "network/SAAppSettings.h"
#include "network/SANoCerRequest.h"
#include "support/HTTPSLoopbackServer.h"
#include "support/RunLoopTest.h"

// cpp-httplib brings in the resolver's compatibility header, which defines DELETE as a macro.
#ifdef DELETE
#undef DELETE
#endif

namespace {

// Collects what the two blocks of one request report. Successes and failures are counted, not just
// flagged, so that a block called twice, or both blocks called, is noticed.
struct Answer {
    int successes = 0;
    int failures = 0;
    bool onMainThread = true;
    PlistValue object;
    NSError error;
    int calls() const { return successes + failures; }
};

class SANoCerRequestTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        _settings = SAAppSettings::shared();
        server.server().Get("/publicService/otherManage/getwzList.do", [this](const httplib::Request& request,
                                                                              httplib::Response& response) {
            authorization = request.get_header_value("Authorization");
            // The type parameter is echoed without quotes, so type=3 gives [{"type": 3}], a JSON
            // number. The content type is deliberately not a JSON one, which the manager has to
            // accept.
            response.set_content(R"({"code": 1000, "data": [{"type": )" + request.get_param_value("type") + "}]}",
                                 "text/html");
        });
        useTrustedCA(server.caFile());
    }
    void TearDown() override {
        // The shared manager goes before the settings are restored, so the next test does not
        // inherit one made for this server's CA.
        SANoCerRequest::destory();
        SAAppSettings::setShared(_settings);
        RunLoopTest::TearDown();
    }
    void useTrustedCA(const std::string& caFile) {
        SAAppSettings settings = _settings;
        settings.accountBaseURL = server.url("");
        settings.caFile = caFile;
        SAAppSettings::setShared(settings);
        // Dropped after the new settings are installed, so the manager created by the next
        // sharedManager() call works with the new CA file.
        SANoCerRequest::destory();
    }
    // Sends one GET and waits for its outcome. The blocks refer to the local answer, so the loop
    // has to run here, before the function returns.
    Answer get(const std::string& url, const PlistValue& params = {}) {
        Answer answer;
        SANoCerRequest::sharedManager()->GET(
            url, params,
            [&answer](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& object) {
                ++answer.successes;
                answer.onMainThread = answer.onMainThread && NSThread::isMainThread();
                answer.object = object;
            },
            [&answer](const std::shared_ptr<NSURLSessionDataTask>&, const NSError& error) {
                ++answer.failures;
                answer.onMainThread = answer.onMainThread && NSThread::isMainThread();
                answer.error = error;
            });
        EXPECT_TRUE(loop->runUntil([&] { return answer.calls() > 0; }, 10));
        // Gives a second, unwanted callback the chance to arrive before the count is checked.
        loop->runUntilIdle();
        EXPECT_EQ(answer.calls(), 1);
        EXPECT_TRUE(answer.onMainThread);
        return answer;
    }

    // Tells a request that never reached the handler, "unset", from one that arrived without the
    // header, which is recorded as an empty text.
    std::string authorization = "unset";
    SAAppSettings _settings;
    // Last, so it stops before the members its handlers use go.
    NimbravaTest::HTTPSLoopbackServer server;
};

TEST_F(SANoCerRequestTest, GetReadsAJSONReplyServedAsHTMLAndSendsNoAuthorization) {
    Answer answer = get(server.url("/publicService/otherManage/getwzList.do"), PlistValue::dictionary({{"type", 3}}));
    ASSERT_EQ(answer.successes, 1) << answer.error.description();
    EXPECT_EQ(answer.object["data"][0]["type"].integerValue(), 3);
    EXPECT_EQ(authorization, "");
    EXPECT_EQ(SANoCerRequest::sharedManager()->sessionManager()->requestSerializer()->timeoutInterval(), 30);
}

TEST_F(SANoCerRequestTest, AFailingURLCallsOnlyTheFailBlockAndShowsNoHUD) {
    // The server does answer here, but no handler is registered for the path; an HTTP error status
    // goes to the fail block just as a broken connection does.
    Answer missing = get(server.url("/no/such/page"));
    EXPECT_EQ(missing.failures, 1);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    // Nothing listens here (the port of a server that has gone).
    int port;
    {
        NimbravaTest::HTTPSLoopbackServer gone;
        port = gone.port();
    }
    Answer refused = get("https://localhost:" + std::to_string(port) + "/x");
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.error.domain, NSURLErrorDomain);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    // Blocks may be left out.
    SANoCerRequest::sharedManager()->GET(server.url("/no/such/page"), {}, nullptr, nullptr);
    // With no blocks to signal the end, the only sign of completion is that the session has no
    // tasks left.
    loop->runUntil([] { return SANoCerRequest::sharedManager()->sessionManager()->tasks().empty(); }, 10);
    loop->runUntilIdle();
}

TEST_F(SANoCerRequestTest, AWrongHostNameAndAnUntrustedCAAreRefused) {
    // The same server reached by its numeric address. The CA is trusted, so the name is the only
    // thing that can make the connection fail.
    Answer wrongName = get(server.url("/publicService/otherManage/getwzList.do", "127.0.0.1"));
    EXPECT_EQ(wrongName.failures, 1);
    EXPECT_EQ(authorization, "unset") << "the request never reached the handler";

    // Now the name matches, since the server is addressed as before, but the trusted file belongs
    // to a CA that did not issue its certificate.
    NimbravaTest::TestCertificates other({"localhost"}, "Another CA");
    useTrustedCA(other.caFile());
    Answer untrusted = get(server.url("/publicService/otherManage/getwzList.do"));
    EXPECT_EQ(untrusted.failures, 1);
    EXPECT_EQ(authorization, "unset");
}

}  // namespace
