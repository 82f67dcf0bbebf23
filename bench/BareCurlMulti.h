/*
 * Moves each request from the calling thread to a worker and its result to the main run loop.
 * start() appends to a list under the mutex and wakes the worker, which turns each entry into a
 * curl easy handle, drives them all together and posts each completion as a block. Only the
 * waiting list and the quit flag are shared between threads; the running transfers belong to the
 * worker until it is joined.
 */
#pragma once
// The bare side of the benchmarks whose pages run several requests at once: one curl multi handle on a worker
// thread of its own, as the URL session runs its transfers. start() hands it a request from the main thread (any
// number in flight), each completion comes on the main run loop with the HTTP status and the reply. The multi
// handle keeps its connections between requests, as the session does.

#include <curl/curl.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Foundation/NSRunLoop.h"

namespace BenchSupport {

class BareCurlMulti {
public:
    struct Request {
        std::string url;
        std::string method = "POST";
        std::vector<std::string> headerLines;
        std::string body;
    };
    // On the main run loop: the HTTP status (0 when the transfer failed) and the reply's bytes.
    using Done = std::function<void(long status, std::string reply)>;

    explicit BareCurlMulti(std::string caFile) : _caFile(std::move(caFile)), _multi(curl_multi_init()) {
        // Started in the constructor's body, when the members run() uses are all initialised.
        _thread = std::thread([this] { run(); });
    }
    // Requests still waiting or running are dropped without their `done` being called. The join
    // comes before the handles are touched, since the worker uses them without a lock.
    ~BareCurlMulti() {
        {
            std::lock_guard lock(_mutex);
            _quit = true;
        }
        curl_multi_wakeup(_multi);
        _thread.join();
        for (auto& [easy, transfer] : _running) {
            curl_multi_remove_handle(_multi, easy);
            finish(easy, transfer);
        }
        curl_multi_cleanup(_multi);
    }
    // The thread holds `this`, and a copy would clean up the same curl handles twice.
    BareCurlMulti(const BareCurlMulti&) = delete;
    BareCurlMulti& operator=(const BareCurlMulti&) = delete;

    void start(Request request, Done done) {
        {
            std::lock_guard lock(_mutex);
            _waiting.push_back({std::move(request), std::move(done)});
        }
        // curl_multi_wakeup may be called from another thread. If the worker is not polling yet,
        // its next poll returns at once, so a request added just before is not left until the
        // timeout.
        curl_multi_wakeup(_multi);
    }

private:
    struct Transfer {
        Request request;
        Done done;
        std::string reply;
        curl_slist* fields = nullptr;
    };

    static size_t keep(char* bytes, size_t size, size_t count, void* context) {
        static_cast<std::string*>(context)->append(bytes, size * count);
        // curl takes a count other than the one it passed in as a write error and ends the
        // transfer.
        return size * count;
    }

    static void finish(CURL* easy, Transfer* transfer) {
        curl_slist_free_all(transfer->fields);
        curl_easy_cleanup(easy);
        delete transfer;
    }

    // curl does not copy the body or the header list, so both live in the heap-allocated Transfer
    // until finish() frees it after the easy handle.
    void add(Transfer* transfer) {
        CURL* easy = curl_easy_init();
        for (const auto& line : transfer->request.headerLines) transfer->fields = curl_slist_append(transfer->fields, line.c_str());
        curl_easy_setopt(easy, CURLOPT_URL, transfer->request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, _caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->fields);
        if (transfer->request.method != "GET") {
            // Setting the fields makes the request a POST; other methods, such as PUT, then
            // replace only the verb. The explicit size lets a body contain zero bytes. A GET
            // ignores `body`.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->request.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(transfer->request.body.size()));
            if (transfer->request.method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, transfer->request.method.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keep);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->reply);
        _running[easy] = transfer;
        curl_multi_add_handle(_multi, easy);
    }

    void run() {
        for (;;) {
            std::vector<Transfer*> fresh;
            {
                std::lock_guard lock(_mutex);
                if (_quit) return;
                for (auto& [request, done] : _waiting) fresh.push_back(new Transfer{std::move(request), std::move(done), {}, nullptr});
                _waiting.clear();
            }
            // Handles are set up outside the lock, so start() is not held up meanwhile.
            for (Transfer* transfer : fresh) add(transfer);
            int active = 0;
            curl_multi_perform(_multi, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                Transfer* transfer = _running[easy];
                _running.erase(easy);
                long status = 0;
                // An HTTP error still counts as a completed transfer: a 404 arrives as status 404.
                // A failed one gives status 0 with whatever bytes had come in. The result must be
                // read before the handle is removed, which invalidates the message.
                if (message->data.result == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                curl_multi_remove_handle(_multi, easy);
                // The block owns the callback and the reply, so it can run after the transfer is
                // freed below.
                NSRunLoop::mainRunLoop()->performBlock(
                    [done = std::move(transfer->done), status, reply = std::move(transfer->reply)]() mutable {
                        done(status, std::move(reply));
                    });
                finish(easy, transfer);
            }
            // Returns early on socket activity or a wakeup; otherwise the loop comes round after
            // at most a second.
            curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
        }
    }

    std::string _caFile;
    CURLM* _multi = nullptr;
    std::mutex _mutex;
    std::vector<std::pair<Request, Done>> _waiting;
    std::map<CURL*, Transfer*> _running;
    bool _quit = false;
    std::thread _thread;
};

}  // namespace BenchSupport
