// A small POST of the device client through the whole request road (settings, token check, bearer header,
// JSON body, send, parse, reply code, delivery on the main queue), beside a bare curl easy handle that posts
// the same body with the same headers to the same local cloud service. Both reuse their connection.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLSession.h"
#include "network/SAAppSettings.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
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
        SAAppSettings settings = SAAppSettings::shared();
        settings.accountBaseURL = settings.deviceBaseURL = made->baseURL();
        settings.realm = made->realm();
        settings.tenantId = made->tenantId();
        settings.clientId = made->clientId();
        settings.caFile = made->caFile();
        SAAppSettings::setShared(settings);
        bool done = false;
        PlistValue reply;
        SALoginModuleRequest::userLoginWithParame(
            {{"account", made->demoAccount()},
             {"password", made->demoPassword()},
             {"grantType", "PASSWORD"},
             {"clientID", made->clientId()},
             {"attributes", NSDictionary{{"tenantId", made->tenantId()}}}},
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& r) {
                reply = r;
                done = true;
            },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
        NSRunLoop::mainRunLoop()->runUntil([&] { return done; }, 20);
        NSDictionary record = reply["data"].dictionaryValue();
        record["dateStamp"] = NSDate::date().timeIntervalSince1970();
        SAUserInfo::saveToken(record);
        return made;
    }();
    return *shared;
}

size_t keep(char* bytes, size_t size, size_t count, void* context) {
    static_cast<std::string*>(context)->append(bytes, size * count);
    return size * count;
}

void Bare_ServicePost(benchmark::State& state) {
    auto& service = cloud();
    const std::string url = service.baseURL() + path;
    const std::string caFile = service.caFile();
    const std::string body = NSJSONSerialization::stringWithJSONObject(parameters).value_or("{}");
    const std::string bearer = "Authorization: Bearer " + SAUserInfo::userInfo()->token();
    curl_slist* fields = curl_slist_append(nullptr, "Content-Type: application/json");
    fields = curl_slist_append(fields, bearer.c_str());
    CURL* curl = curl_easy_init();
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    for (auto _ : state) {
        reply.clear();
        if (curl_easy_perform(curl) != CURLE_OK || reply.find("1000") == std::string::npos)
            state.SkipWithError("bare request failed");
        benchmark::DoNotOptimize(reply);
    }
    curl_slist_free_all(fields);
    curl_easy_cleanup(curl);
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
