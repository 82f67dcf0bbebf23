/*
 * Simulates service browsing with an in-process registry and one eventfd per browse. Starting a
 * browse records the request, creates its descriptor and may queue a first reply; tests can post
 * more replies to the open browses. A caller waits on the descriptor, then
 * DNSServiceProcessResult() takes one reply and runs the callback. One mutex guards the registry
 * and the reply queues, so the descriptor's counter and its queue grow together. A browse lives
 * until DNSServiceRefDeallocate().
 */
#include "DNSServiceDiscovery/dns_sd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

struct _DNSServiceRef_t {
    struct Reply {
        DNSServiceErrorType code;
        std::string serviceName;
    };
    int fd = -1;
    DNSServiceFlags flags = 0;
    uint32_t interfaceIndex = 0;
    std::string regtype;
    std::string domain;
    DNSServiceBrowseReply callback = nullptr;
    void* context = nullptr;
    std::deque<Reply> replies;  // guarded by the registry's mutex
};

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    // Raw pointers that do not own: the caller ends each browse through DNSServiceRefDeallocate(),
    // which removes it here and deletes it.
    std::vector<DNSServiceRef> open;
    std::vector<DNSServiceBrowseRequest> record;
    // An empty optional means a new browse hears nothing until a reply is posted.
    std::optional<DNSServiceErrorType> answer = kDNSServiceErr_NoError;
    DNSServiceErrorType startError = kDNSServiceErr_NoError;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

// Queues a reply and makes the socket readable; the registry's mutex is held.
void queueReply(DNSServiceRef ref, DNSServiceErrorType code, const std::string& name) {
    // Each queued reply adds one to the eventfd counter, so three waiting replies allow three
    // reads before the next one blocks.
    ref->replies.push_back({code, name});
    uint64_t one = 1;
    ssize_t written = write(ref->fd, &one, sizeof one);
    (void)written;
}

}  // namespace

DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                     const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                     void* context) {
    if (!sdRef) return kDNSServiceErr_BadParam;
    *sdRef = nullptr;
    if (!regtype || !*regtype || !callBack) return kDNSServiceErr_BadParam;
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    // Recorded before the start error is looked at, so a start refused by it also appears in the
    // record. A null domain is recorded as "", although the browse itself uses "local.".
    shared.record.push_back({flags, interfaceIndex, regtype, domain ? domain : ""});
    if (shared.startError != kDNSServiceErr_NoError) return shared.startError;
    // Semaphore mode makes each read take 1 from the counter instead of clearing it, which matches
    // taking one reply per call.
    int fd = eventfd(0, EFD_SEMAPHORE | EFD_CLOEXEC);
    if (fd < 0) return kDNSServiceErr_NoMemory;
    auto* ref = new _DNSServiceRef_t;
    ref->fd = fd;
    ref->flags = flags;
    ref->interfaceIndex = interfaceIndex;
    ref->regtype = regtype;
    ref->domain = domain && *domain ? domain : "local.";
    ref->callback = callBack;
    ref->context = context;
    // The reply is only queued here; the callback runs later, from DNSServiceProcessResult().
    if (shared.answer) queueReply(ref, *shared.answer, "");
    shared.open.push_back(ref);
    *sdRef = ref;
    shared.changed.notify_all();
    return kDNSServiceErr_NoError;
}

int DNSServiceRefSockFD(DNSServiceRef sdRef) { return sdRef ? sdRef->fd : -1; }

DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef) {
    if (!sdRef) return kDNSServiceErr_BadParam;
    uint64_t count = 0;
    // Blocks without holding the mutex, because a thread posting a reply needs that mutex to make
    // the descriptor readable.
    if (read(sdRef->fd, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return kDNSServiceErr_Unknown;
    _DNSServiceRef_t::Reply reply;
    {
        std::lock_guard lock(registry().mutex);
        if (sdRef->replies.empty()) return kDNSServiceErr_Unknown;
        // Copied out so the lock is released before the callback, which can then call functions
        // that take the same non-recursive mutex.
        reply = sdRef->replies.front();
        sdRef->replies.pop_front();
    }
    DNSServiceFlags flags = 0;
    // Only a successful reply with a name counts as an added service. The default first reply has
    // no error and an empty name, so its flags are 0; a posted "printer" without error gets
    // kDNSServiceFlagsAdd.
    if (reply.code == kDNSServiceErr_NoError && !reply.serviceName.empty()) flags = kDNSServiceFlagsAdd;
    sdRef->callback(sdRef, flags, sdRef->interfaceIndex, reply.code, reply.serviceName.c_str(), sdRef->regtype.c_str(),
                    sdRef->domain.c_str(), sdRef->context);
    return kDNSServiceErr_NoError;
}

void DNSServiceRefDeallocate(DNSServiceRef sdRef) {
    if (!sdRef) return;
    auto& shared = registry();
    {
        std::lock_guard lock(shared.mutex);
        // Unlisted under the lock before the descriptor closes, so a later post cannot write to a
        // closed or reused descriptor.
        shared.open.erase(std::remove(shared.open.begin(), shared.open.end(), sdRef), shared.open.end());
        shared.changed.notify_all();
    }
    close(sdRef->fd);
    delete sdRef;
}

void DNSServiceSetBrowseAnswerForTesting(std::optional<DNSServiceErrorType> code) {
    std::lock_guard lock(registry().mutex);
    registry().answer = code;
}

void DNSServiceSetBrowseStartErrorForTesting(DNSServiceErrorType code) {
    std::lock_guard lock(registry().mutex);
    registry().startError = code;
}

size_t DNSServicePostBrowseReplyForTesting(DNSServiceErrorType code, const std::string& serviceName) {
    std::lock_guard lock(registry().mutex);
    for (auto* ref : registry().open) queueReply(ref, code, serviceName);
    return registry().open.size();
}

size_t DNSServiceOpenBrowseCountForTesting() {
    std::lock_guard lock(registry().mutex);
    return registry().open.size();
}

bool DNSServiceWaitForOpenBrowsesForTesting(size_t count) {
    auto& shared = registry();
    std::unique_lock lock(shared.mutex);
    // The predicate is tested before waiting, so enough open browses return true at once;
    // otherwise each start or end wakes it for another test.
    return shared.changed.wait_for(lock, std::chrono::seconds(5), [&] { return shared.open.size() >= count; });
}

std::vector<DNSServiceBrowseRequest> DNSServiceBrowseRecordForTesting() {
    std::lock_guard lock(registry().mutex);
    return registry().record;
}

void DNSServiceResetForTesting() {
    std::lock_guard lock(registry().mutex);
    registry().answer = kDNSServiceErr_NoError;
    registry().startError = kDNSServiceErr_NoError;
    registry().record.clear();
}
