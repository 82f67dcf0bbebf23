// A small JSON POST over HTTPS on loopback through a URL session (worker thread, multi handle, completion on
// the main queue), beside a bare curl easy handle that posts the same body to the same server. Both reuse
// their connection.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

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

size_t keep(char* bytes, size_t size, size_t count, void* context) {
    static_cast<std::string*>(context)->append(bytes, size * count);
    return size * count;
}

void Bare_SmallPost(benchmark::State& state) {
    CURL* curl = curl_easy_init();
    const std::string url = server().url("/post");
    const std::string caFile = server().caFile();
    curl_slist* fields = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // The same request as the session's: it takes compressed replies too.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    for (auto _ : state) {
        reply.clear();
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("bare request failed");
        benchmark::DoNotOptimize(reply);
    }
    curl_slist_free_all(fields);
    curl_easy_cleanup(curl);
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
