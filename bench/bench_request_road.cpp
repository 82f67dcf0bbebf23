// A small POST of the device client through the whole request road (settings, token check, bearer header,
// JSON body, send, parse, reply code, delivery on the main queue), beside a bare curl easy handle that posts
// the same body with the same headers to the same local cloud service. Both reuse their connection.

#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "BareCurlPost.h"
#include "LocalCloudBench.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLSession.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

const std::string path = "/v1/udms/device/has_device";
const PlistValue parameters = NSDictionary{{"deviceSn", "NB-0001"}, {"channel", 1}};

// The service, signed in once with the demo account; kept for the process.
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud* shared = [] {
        static NimbravaTest::ScopedTemporaryHome home;
        auto* made = new NimbravaTest::LocalCloud();
        LocalCloudBench::signInDemo(*made);
        return made;
    }();
    return *shared;
}

void Bare_ServicePost(benchmark::State& state) {
    auto& service = cloud();
    BenchSupport::runBareCurlPost(state, service.baseURL() + path, service.caFile(),
                                  {"Content-Type: application/json",
                                   "Authorization: Bearer " + SAUserInfo::userInfo()->token()},
                                  NSJSONSerialization::stringWithJSONObject(parameters).value_or("{}"), "1000");
}

void Ours_ServicePost(benchmark::State& state) {
    cloud();
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        bool done = false;
        long long code = 0;
        SADeviceRequestManager::POST(
            path, parameters,
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                code = reply["code"].longLongValue();
                done = true;
            },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
        if (!loop->runUntil([&] { return done; }, 10) || code != 1000) state.SkipWithError("road request failed");
    }
}

// The URL session alone with the same request, for telling the session's share from the road's.
void Session_ServicePost(benchmark::State& state) {
    auto& service = cloud();
    auto configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
    configuration->trustedCertificatesFile = service.caFile();
    auto session = NSURLSession::sessionWithConfiguration(configuration);
    auto loop = NSRunLoop::mainRunLoop();
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(service.baseURL() + path));
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField("application/json", "Content-Type");
    request->setValueForHTTPHeaderField("Bearer " + SAUserInfo::userInfo()->token(), "Authorization");
    request->setHTTPBody(NSData::dataWithString(NSJSONSerialization::stringWithJSONObject(parameters).value_or("{}")));
    for (auto _ : state) {
        bool done = false;
        session->dataTaskWithRequest(request, [&](const NSData&, const std::shared_ptr<NSURLResponse>&,
                                                  const std::optional<NSError>&) { done = true; })
            ->resume();
        if (!loop->runUntil([&] { return done; }, 10)) state.SkipWithError("session request failed");
    }
}

}  // namespace

BENCHMARK(Session_ServicePost)->UseRealTime();
BENCHMARK(Bare_ServicePost)->UseRealTime();
BENCHMARK(Ours_ServicePost)->UseRealTime();

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(ServicePost, 1.2);
