#pragma once
// The bare side of the request benchmarks: one curl easy handle, kept for every iteration so its connection
// is reused, posting the same body with the same header fields. It takes compressed replies too, as the
// URL session does. A reply that fails, or lacks `expected` when given, stops the benchmark with an error.
// runBareCurlPostOnWorker makes the same request on a worker thread of its own and posts its completion to the
// main run loop, which the benchmark runs until it arrives: the two hand-offs of the URL session.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSRunLoop.h"

namespace BenchSupport {

inline size_t keepReply(char* bytes, size_t size, size_t count, void* context) {
    static_cast<std::string*>(context)->append(bytes, size * count);
    return size * count;
}

inline curl_slist* headerFields(const std::vector<std::string>& headerLines) {
    curl_slist* fields = nullptr;
    for (const auto& line : headerLines) fields = curl_slist_append(fields, line.c_str());
    return fields;
}

// An easy handle posting `body` (kept by the caller while the handle lives) with the fields, replies to keepReply.
inline CURL* postingHandle(const std::string& url, const std::string& caFile, curl_slist* fields, const std::string& body) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keepReply);
    return curl;
}

inline void runBareCurlPost(benchmark::State& state, const std::string& url, const std::string& caFile,
                            const std::vector<std::string>& headerLines, const std::string& body,
                            const std::string& expected = {}) {
    curl_slist* fields = headerFields(headerLines);
    CURL* curl = postingHandle(url, caFile, fields, body);
    std::string reply;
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

// One easy handle on a thread of its own: post() hands it a request, its completion comes on the main run loop.
class BareCurlWorker {
public:
    BareCurlWorker(const std::string& url, const std::string& caFile, const std::vector<std::string>& headerLines,
                   std::string body)
        : _body(std::move(body)), _fields(headerFields(headerLines)), _curl(postingHandle(url, caFile, _fields, _body)) {
        curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);
        _thread = std::thread([this] { run(); });
    }
    ~BareCurlWorker() {
        {
            std::lock_guard lock(_mutex);
            _quit = true;
        }
        _wake.notify_one();
        _thread.join();
        curl_slist_free_all(_fields);
        curl_easy_cleanup(_curl);
    }
    BareCurlWorker(const BareCurlWorker&) = delete;
    BareCurlWorker& operator=(const BareCurlWorker&) = delete;

    // Starts one request; `done` runs on the main run loop with the reply, empty when it failed.
    void post(std::function<void(std::string)> done) {
        {
            std::lock_guard lock(_mutex);
            _done = std::move(done);
        }
        _wake.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void(std::string)> done;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [&] { return _quit || _done; });
                if (_quit) return;
                done = std::move(_done);
                _done = nullptr;
            }
            std::string reply;
            curl_easy_setopt(_curl, CURLOPT_WRITEDATA, &reply);
            if (curl_easy_perform(_curl) != CURLE_OK) reply.clear();
            NSRunLoop::mainRunLoop()->performBlock(
                [done = std::move(done), reply = std::move(reply)]() mutable { done(std::move(reply)); });
        }
    }

    std::string _body;
    curl_slist* _fields = nullptr;
    CURL* _curl = nullptr;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::function<void(std::string)> _done;
    bool _quit = false;
    std::thread _thread;
};

inline void runBareCurlPostOnWorker(benchmark::State& state, const std::string& url, const std::string& caFile,
                                    const std::vector<std::string>& headerLines, const std::string& body,
                                    const std::string& expected = {}) {
    BareCurlWorker worker(url, caFile, headerLines, body);
    auto loop = NSRunLoop::mainRunLoop();
    struct Answer {
        bool arrived = false;
        std::string reply;
    };
    for (auto _ : state) {
        // Shared with the completion, which may come after a late request was given up.
        auto answer = std::make_shared<Answer>();
        worker.post([answer](std::string reply) {
            answer->reply = std::move(reply);
            answer->arrived = true;
        });
        if (!loop->runUntil([&] { return answer->arrived; }, 10) || answer->reply.empty() ||
            (!expected.empty() && answer->reply.find(expected) == std::string::npos))
            state.SkipWithError("bare request failed");
        benchmark::DoNotOptimize(answer->reply);
    }
}

}  // namespace BenchSupport
