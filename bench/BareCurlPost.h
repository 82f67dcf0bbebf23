#pragma once
// The bare side of the request benchmarks: one curl easy handle, kept for every iteration so its connection
// is reused, posting the same body with the same header fields. It takes compressed replies too, as the
// URL session does. A reply that fails, or lacks `expected` when given, stops the benchmark with an error.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

namespace BenchSupport {

inline size_t keepReply(char* bytes, size_t size, size_t count, void* context) {
    static_cast<std::string*>(context)->append(bytes, size * count);
    return size * count;
}

inline void runBareCurlPost(benchmark::State& state, const std::string& url, const std::string& caFile,
                            const std::vector<std::string>& headerLines, const std::string& body,
                            const std::string& expected = {}) {
    curl_slist* fields = nullptr;
    for (const auto& line : headerLines) fields = curl_slist_append(fields, line.c_str());
    CURL* curl = curl_easy_init();
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keepReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    for (auto _ : state) {
        reply.clear();
        if (curl_easy_perform(curl) != CURLE_OK || (!expected.empty() && reply.find(expected) == std::string::npos))
            state.SkipWithError("bare request failed");
        benchmark::DoNotOptimize(reply);
    }
    curl_slist_free_all(fields);
    curl_easy_cleanup(curl);
}

}  // namespace BenchSupport
