#pragma once
// The service clients against a scripted service on loopback: a plain HTTP server on 127.0.0.1 that
// records every request and answers as the test's responder says, and a fixture that points both clients
// at it, signs a session in and waits for replies on the run loop (the manual clock stands still while
// it waits; a test moves it itself).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PlistValue.h"
#include "Network/AFHTTPSessionManager.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UILabel.h"
#include "network/SAAppSettings.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAReNewTokenTools.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "support/KeyWindowTest.h"
#include "support/LoopbackServer.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

// cpp-httplib brings in the resolver's compatibility header, which defines DELETE as a macro.
#ifdef DELETE
#undef DELETE
#endif

namespace NimbravaTest {

// One request as the service received it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    std::string authorization;  // empty: no header
    std::string contentType;
    std::string rawBody;
    PlistValue body;  // the JSON body, null when there is none or it does not parse
};

// What the service answers. hold: the reply waits until release() (bounded, so a test cannot hang it).
struct ScriptedReply {
    int status = 200;
    std::string body = R"({"code":1000,"msg":"ok","data":{}})";
    std::string contentType = "application/json";
    bool hold = false;
    // A body the test feeds piece by piece instead (application/octet-stream, chunked).
    std::shared_ptr<BodyFeed> feed;

    static ScriptedReply json(const PlistValue& value) {
        ScriptedReply reply;
        reply.body = NSJSONSerialization::stringWithJSONObject(value).value_or("{}");
        return reply;
    }
    static ScriptedReply code(long code) { return json(NSDictionary{{"code", code}, {"msg", "m"}, {"data", NSDictionary{}}}); }
};

class ScriptedService {
public:
    using Responder = std::function<ScriptedReply(const ReceivedRequest&)>;

    ScriptedService() {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        _server.server().Get(".*", handler);
        _server.server().Post(".*", handler);
        _server.server().Put(".*", handler);
        _server.server().Delete(".*", handler);
        // The shared URL session keeps its connections: do not hold the server open for them at the end.
        _server.server().set_keep_alive_timeout(1);
    }
    // The handlers use the members below, which go before the server would stop by itself.
    ~ScriptedService() {
        release();
        _server.stop();
    }

    std::string baseURL() { return _server.url(""); }
    void setResponder(Responder responder) {
        std::lock_guard lock(_mutex);
        _responder = std::move(responder);
    }
    std::vector<ReceivedRequest> received() const {
        std::lock_guard lock(_mutex);
        return _received;
    }
    // The requests received whose path ends with the text.
    std::vector<ReceivedRequest> receivedFor(const std::string& pathEnd) const {
        std::vector<ReceivedRequest> found;
        for (auto& request : received())
            if (request.path.size() >= pathEnd.size() &&
                request.path.compare(request.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                found.push_back(request);
        return found;
    }
    size_t count() const { return received().size(); }
    // Lets every held reply go.
    void release() {
        {
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _changed.notify_all();
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response) {
        ReceivedRequest received;
        received.method = request.method;
        received.path = request.path;
        for (auto& [name, value] : request.params) received.query.emplace(name, value);
        received.authorization = request.has_header("Authorization") ? request.get_header_value("Authorization") : "";
        received.contentType = request.get_header_value("Content-Type");
        received.rawBody = request.body;
        if (!request.body.empty()) received.body = NSJSONSerialization::JSONObjectWithData(request.body);
        Responder responder;
        {
            std::lock_guard lock(_mutex);
            _received.push_back(received);
            responder = _responder;
        }
        ScriptedReply reply = responder ? responder(received) : ScriptedReply();
        if (reply.hold) {
            std::unique_lock lock(_mutex);
            _changed.wait_for(lock, std::chrono::seconds(10), [this] { return _released; });
        }
        response.status = reply.status;
        if (reply.feed)
            BodyFeed::serve(reply.feed, response);
        else
            response.set_content(reply.body, reply.contentType);
    }

    LoopbackServer _server;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    Responder _responder;
    std::vector<ReceivedRequest> _received;
    bool _released = false;
};

class RoadTest : public ServiceClientTest {
protected:
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(service.baseURL(), "", "202612160000000000000001", "5a4e1c9b", "");
    }
    void TearDown() override {
        service.release();
        ServiceClientTest::TearDown();
    }
    // A session whose token was stored now, with the lifetime in seconds.
    static void signIn(const std::string& token = "T1", long lifetime = 3600, const std::string& refresh = "R1") {
        SAUserInfo::saveToken({{"accessToken", token},
                               {"accessTokenExpire", lifetime},
                               {"refreshToken", refresh},
                               {"refreshTokenExpire", 86400},
                               {"dateStamp", NSDate::date().timeIntervalSince1970()}});
    }
    static std::string realmPath(const std::string& apiName) {
        return "/v1/whale/api/realm/202612160000000000000001" + apiName;
    }

    ScopedTemporaryHome home;
    ScriptedService service;
};

}  // namespace NimbravaTest
