// A small JSON POST over HTTPS on loopback through a URL session (worker thread, multi handle, completion on
// the main queue), beside a bare curl easy handle that posts the same body to the same server. Both reuse
// their connection.

#include <benchmark/benchmark.h>

#include "BareCurlPost.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLSession.h"
#include "support/HTTPSLoopbackServer.h"

namespace {

const std::string body = "{\"loginName\":\"demo@example.com\",\"terminalId\":\"bench\",\"realm\":\"r1\"}";

NimbravaTest::HTTPSLoopbackServer& server() {
    static NimbravaTest::HTTPSLoopbackServer* shared = [] {
        auto* made = new NimbravaTest::HTTPSLoopbackServer();  // kept for the process: threads of its own
        made->server().set_keep_alive_max_count(1000000);
        made->server().Post("/post", [](const httplib::Request&, httplib::Response& response) {
            // A type the server does not compress, so that its own work stays small beside the clients'.
            response.set_content("{\"code\":1000,\"msg\":\"success\"}", "application/octet-stream");
        });
        return made;
    }();
    return *shared;
}

void Bare_SmallPost(benchmark::State& state) {
    BenchSupport::runBareCurlPost(state, server().url("/post"), server().caFile(), {"Content-Type: application/json"},
                                  body);
}

void Ours_SmallPost(benchmark::State& state) {
    auto configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
    configuration->trustedCertificatesFile = server().caFile();
    auto session = NSURLSession::sessionWithConfiguration(configuration);
    auto loop = NSRunLoop::mainRunLoop();
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server().url("/post")));
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField("application/json", "Content-Type");
    request->setHTTPBody(NSData::dataWithString(body));
    for (auto _ : state) {
        bool done = false, failed = false;
        session
            ->dataTaskWithRequest(request, [&](const NSData& data, const std::shared_ptr<NSURLResponse>&,
                                               const std::optional<NSError>& error) {
                done = true;
                failed = bool(error);
                benchmark::DoNotOptimize(data.length());
            })
            ->resume();
        if (!loop->runUntil([&] { return done; }, 10) || failed) state.SkipWithError("session request failed");
    }
}

}  // namespace

BENCHMARK(Bare_SmallPost)->UseRealTime();
BENCHMARK(Ours_SmallPost)->UseRealTime();
