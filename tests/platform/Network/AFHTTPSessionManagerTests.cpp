/*
 * Runs the session manager's requests against an HTTPS server on the same machine and checks what
 * was sent, what came back and how errors are reported. Echo handlers return the request as JSON,
 * fixed ones return broken or refused replies, and one holds its reply at a gate so that timing
 * and cancelling can be tested. A test starts a task with callbacks that fill an Answer, then runs
 * the loop until one of them has come. A callback is expected once and on the main thread.
 */
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLError.h"
#include "Network/AFHTTPSessionManager.h"
#include "support/HTTPSLoopbackServer.h"
#include "support/RunLoopTest.h"

namespace {

struct Answer {
    int successes = 0;
    int failures = 0;
    // Starts true and is combined with each callback's thread, so one callback off the main thread
    // leaves it false for good.
    bool onMainThread = true;
    bool hadTask = false;
    PlistValue object;
    NSError error;

    // Counting both kinds together lets wait() notice a task that reports success and failure, or
    // the same one twice.
    int calls() const { return successes + failures; }
};

class AFHTTPSessionManagerTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        auto& http = server.server();
        // What the request carried, as JSON.
        auto echo = [](const httplib::Request& request, httplib::Response& response) {
            PlistValue answer = PlistValue::dictionary({
                {"method", request.method},
                {"path", request.path},
                {"a", request.get_param_value("a")},
                {"type", request.get_header_value("Content-Type")},
                {"token", request.get_header_value("X-Token")},
                {"body", request.body},
            });
            response.set_content(*NSJSONSerialization::stringWithJSONObject(answer), "application/json");
        };
        // One path lies under the base and one at the root, so the echoed path tells whether the
        // base was joined or replaced.
        for (const char* path : {"/api/v1/echo", "/echo"}) {
            http.Get(path, echo);
            http.Post(path, echo);
            http.Put(path, echo);
            http.Patch(path, echo);
            http.Delete(path, echo);
        }
        auto fixed = [&http](const std::string& path, int status, std::string body, std::string type) {
            // The status, body and type are copied into the handler, which runs after this call
            // has returned.
            http.Get(path, [=](const httplib::Request&, httplib::Response& response) {
                response.status = status;
                response.set_content(body, type);
            });
        };
        // Status and type are good here, so the failure has to come from parsing the body. The
        // next reply, cut off inside an array, does the same with text that begins as JSON.
        fixed("/api/html", 200, "<html></html>", "application/json");
        fixed("/api/truncated", 200, "{\"code\":0,\"data\":[1,", "application/json");
        // The body is valid JSON, which leaves the content type as the reason for refusal.
        fixed("/api/type", 200, "{\"code\":0}", "text/html");
        fixed("/api/status", 503, "{\"code\":5}", "application/json");
        http.Get("/api/held", [this](const httplib::Request&, httplib::Response& response) {
            // The handler blocks on the server's side until the gate opens, so the client has a
            // request that was received but gets no reply.
            gate.wait();
            response.set_content("{}", "application/json");
        });
        http.Get("/api/dropped", [](const httplib::Request&, httplib::Response& response) {
            // The reply announces 400 bytes but writes 18. The next call has offset 18 and returns
            // false, which ends the reply early, so the client sees a lost connection and not a
            // short JSON text.
            response.set_content_provider(400, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                return sink.write("{\"code\":0,\"data\":\"", 18);
            });
        });
        auto configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
        // The session needs the server's CA file to accept its certificate, and gets it before the
        // manager takes the configuration.
        configuration->trustedCertificatesFile = server.caFile();
        manager = NSAlloc<AFHTTPSessionManager>();
        // The base has no trailing slash, yet "v1/echo" is expected at /api/v1/echo. The manager
        // has to treat "api" as a directory, where plain URL resolution would replace it.
        manager->initWithBaseURL(NSURL::URLWithString(server.url("/api")), configuration);
    }
    void TearDown() override {
        // Opening the gate first frees handlers still waiting there, because the server stops
        // later, when the members are destroyed. The manager goes next, while the base fixture is
        // still set up.
        gate.open();
        manager.reset();
        RunLoopTest::TearDown();
    }

    // The callback writes through a reference, so the Answer must outlive the task.
    AFHTTPSessionManager::Success success(Answer& answer) {
        return [&answer](const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& object) {
            ++answer.successes;
            answer.onMainThread = answer.onMainThread && NSThread::isMainThread();
            answer.hadTask = bool(task);
            answer.object = object;
        };
    }
    AFHTTPSessionManager::Failure failure(Answer& answer) {
        return [&answer](const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error) {
            ++answer.failures;
            answer.onMainThread = answer.onMainThread && NSThread::isMainThread();
            answer.hadTask = bool(task);
            answer.error = error;
        };
    }
    void wait(const Answer& answer) {
        // Up to 10 s are allowed for the first callback. Running the loop until idle afterwards
        // lets a second one arrive, which the count of exactly 1 would then reject.
        ASSERT_TRUE(loop->runUntil([&] { return answer.calls() > 0; }, 10));
        loop->runUntilIdle();
        EXPECT_EQ(answer.calls(), 1);
        EXPECT_TRUE(answer.onMainThread);
    }
    Answer call(const std::string& method, const std::string& path, const PlistValue& parameters = PlistValue()) {
        Answer answer;
        manager->dataTaskWithHTTPMethod(method, path, parameters, 0, success(answer), failure(answer));
        wait(answer);
        return answer;
    }

    NimbravaTest::Gate gate;
    std::shared_ptr<AFHTTPSessionManager> manager;
    // Last, so it stops before the members its handlers use go.
    NimbravaTest::HTTPSLoopbackServer server;
};

TEST_F(AFHTTPSessionManagerTest, JSONRoundTripsPutParametersWhereTheMethodWants) {
    // One text and one number, so the JSON body also shows that 2 stays a number while "1" stays
    // quoted.
    const PlistValue parameters = PlistValue::dictionary({{"a", "1"}, {"b", 2}});
    struct Case {
        std::string method;
        bool inQuery;
    };
    for (const Case& c : std::vector<Case>{{"GET", true}, {"POST", false}, {"PUT", false}, {"PATCH", false},
                                           {"DELETE", true}}) {
        SCOPED_TRACE(c.method);
        const Answer answer = call(c.method, "v1/echo", parameters);
        ASSERT_EQ(answer.successes, 1) << answer.error.code;
        EXPECT_TRUE(answer.hadTask);
        EXPECT_EQ(answer.object["method"].stringValue(), c.method);
        EXPECT_EQ(answer.object["path"].stringValue(), "/api/v1/echo");
        // The server looks the parameter up by name, so it is found for the methods that use the
        // query, GET and DELETE.
        EXPECT_EQ(answer.object["a"].stringValue(), c.inQuery ? "1" : "");
        EXPECT_EQ(answer.object["body"].stringValue(), c.inQuery ? "" : "{\"a\":\"1\",\"b\":2}");
        EXPECT_EQ(answer.object["type"].stringValue(), c.inQuery ? "" : "application/json");
    }
    // The verbs are the same road.
    Answer posted;
    manager->POST("v1/echo", parameters, success(posted), failure(posted));
    wait(posted);
    EXPECT_EQ(posted.object["method"].stringValue(), "POST");
    // A leading "/" replaces the base's path; an absolute address ignores the base.
    EXPECT_EQ(call("GET", "/echo").object["path"].stringValue(), "/echo");
    EXPECT_EQ(call("GET", server.url("/echo")).object["path"].stringValue(), "/echo");
}

TEST_F(AFHTTPSessionManagerTest, TheBuildersFieldsGoWithEveryRequestUntilRemoved) {
    // The value comes first and the field name second. The field is kept in the serializer, which
    // is why the GET and the POST that follow both carry it.
    manager->requestSerializer()->setValueForHTTPHeaderField("t-1", "X-Token");
    EXPECT_EQ(call("GET", "v1/echo").object["token"].stringValue(), "t-1");
    EXPECT_EQ(call("POST", "v1/echo").object["token"].stringValue(), "t-1");
    manager->requestSerializer()->setValueForHTTPHeaderField("", "X-Token");
    EXPECT_EQ(call("GET", "v1/echo").object["token"].stringValue(), "");
}

TEST_F(AFHTTPSessionManagerTest, RepliesThatAreNotGoodJSONFail) {
    struct Case {
        std::string path, domain;
        long code;
    };
    // Three kinds of failure are told apart: Cocoa errors for a body that cannot be parsed,
    // serialization errors for a refused type or status, and URL errors for a broken connection.
    // No handler is registered for "missing", so the server answers 404 by itself, which is
    // treated like the 503.
    const std::vector<Case> cases{
        {"html", NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"truncated", NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"type", AFURLResponseSerializationErrorDomain, NSURLErrorCannotDecodeContentData},
        {"status", AFURLResponseSerializationErrorDomain, NSURLErrorBadServerResponse},
        {"dropped", NSURLErrorDomain, NSURLErrorNetworkConnectionLost},
        {"missing", AFURLResponseSerializationErrorDomain, NSURLErrorBadServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = call("GET", c.path);
        EXPECT_EQ(answer.failures, 1);
        EXPECT_TRUE(answer.hadTask);
        EXPECT_EQ(answer.error.domain, c.domain);
        EXPECT_EQ(answer.error.code, c.code);
    }
    // The service's own error reply stays readable.
    const Answer status = call("GET", "status");
    // The failure carries the status and the raw body, so a caller can still read the code 5 that
    // the service sent.
    EXPECT_EQ(status.error.userInfo.at(AFNetworkingOperationFailingURLResponseStatusKey).integerValue(), 503);
    EXPECT_EQ(status.error.userInfo.at(AFNetworkingOperationFailingURLResponseDataErrorKey).dataValue().string(),
              "{\"code\":5}");
}

TEST_F(AFHTTPSessionManagerTest, ATaskOfItsOwnTimeOutTimesOutOnTheRunLoopClock) {
    // The serializer's 60 s must lose to the 2 s given with the call.
    manager->requestSerializer()->setTimeoutInterval(60);
    Answer answer;
    auto task = manager->dataTaskWithHTTPMethod("GET", "held", PlistValue(), 2, success(answer), failure(answer));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->originalRequest()->timeoutInterval(), 2);
    // The clock is moved after the request has reached the server, so what times out is a held
    // reply.
    ASSERT_TRUE(gate.waitForArrivals(1));
    // At 1.9 s the limit is not reached and the task is still listed; the next 0.1 s makes 2 s and
    // fails it.
    loop->advance(1.9);
    EXPECT_EQ(answer.calls(), 0);
    EXPECT_EQ(manager->tasks().size(), 1u);
    loop->advance(0.1);
    wait(answer);
    EXPECT_EQ(answer.failures, 1);
    EXPECT_EQ(answer.error.code, NSURLErrorTimedOut);
    EXPECT_TRUE(manager->tasks().empty());
}

TEST_F(AFHTTPSessionManagerTest, CancelFailsOnceAndDroppingTheManagerCancelsItsTasks) {
    Answer cancelled;
    auto task = manager->GET("held", PlistValue(), success(cancelled), failure(cancelled));
    // Once the request is at the closed gate no reply can come, so cancelling is what ends the
    // task.
    ASSERT_TRUE(gate.waitForArrivals(1));
    task->cancel();
    wait(cancelled);
    EXPECT_EQ(cancelled.error.code, NSURLErrorCancelled);

    Answer dropped;
    manager->GET("held", PlistValue(), success(dropped), failure(dropped));
    // The first handler is still at the gate, so the second request makes two arrivals.
    ASSERT_TRUE(gate.waitForArrivals(2));
    // The failure is heard after the manager has gone, so its delivery must not depend on the
    // manager being alive.
    manager.reset();
    wait(dropped);
    EXPECT_EQ(dropped.failures, 1);
    EXPECT_EQ(dropped.error.code, NSURLErrorCancelled);
}

TEST_F(AFHTTPSessionManagerTest, ARequestThatCannotBeBuiltFailsWithoutATask) {
    Answer answer;
    // JSON has no way to write NaN, so building the body fails: no task is returned and the
    // failure callback gets a null one.
    EXPECT_FALSE(manager->POST("v1/echo", PlistValue::dictionary({{"x", std::nan("")}}), success(answer),
                               failure(answer)));
    EXPECT_EQ(answer.calls(), 0);  // on the main queue, not inside the call
    wait(answer);
    EXPECT_EQ(answer.failures, 1);
    EXPECT_FALSE(answer.hadTask);

    // This manager has no base, so a relative path cannot become a full URL.
    auto bare = AFHTTPSessionManager::manager();
    Answer relative;
    EXPECT_FALSE(bare->GET("no/base", PlistValue(), success(relative), failure(relative)));
    wait(relative);
    EXPECT_EQ(relative.error.code, NSURLErrorBadURL);
}

TEST_F(AFHTTPSessionManagerTest, TheReaderAndBuilderCanBeReplaced) {
    manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
    manager->setRequestSerializer(AFHTTPRequestSerializer::serializer());
    // The null comes after a real serializer was set, so the raw data checked below shows that the
    // earlier one stayed in use.
    manager->setResponseSerializer(nullptr);  // ignored
    const Answer answer = call("POST", "v1/echo", PlistValue::dictionary({{"a", "1"}}));
    ASSERT_EQ(answer.successes, 1);
    ASSERT_TRUE(answer.object.isData());
    // The plain reader hands over the bytes as they came, so the echoed JSON has to be parsed
    // here.
    const PlistValue echoed = NSJSONSerialization::JSONObjectWithData(answer.object.dataValue());
    EXPECT_EQ(echoed["body"].stringValue(), "a=1");
    EXPECT_EQ(echoed["type"].stringValue(), "application/x-www-form-urlencoded");
    // The plain reader takes any type; the status still counts.
    EXPECT_EQ(call("GET", "type").successes, 1);
    EXPECT_EQ(call("GET", "status").failures, 1);
}

}  // namespace
