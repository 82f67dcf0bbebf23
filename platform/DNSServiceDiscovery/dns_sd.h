#pragma once
// DNS service discovery, as far as the application uses it: browsing for a service type, which on the
// phone makes the system ask for local-network access. Nothing goes on the network here.
//
// A browse holds a queue of replies and a socket (DNSServiceRefSockFD) that is readable while a reply
// waits; DNSServiceProcessResult takes one reply, blocking until there is one, and calls the browse's
// callback on the calling thread. What a new browse hears is a test's choice: at once one reply with
// the code set (no error until set: this system asks nobody for local-network access), or nothing
// until a test posts replies to the open browses. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _DNSServiceRef_t;
using DNSServiceRef = _DNSServiceRef_t*;
using DNSServiceFlags = uint32_t;
using DNSServiceErrorType = int32_t;

enum : DNSServiceErrorType {
    kDNSServiceErr_NoError = 0,
    kDNSServiceErr_Unknown = -65537,
    kDNSServiceErr_NoSuchName = -65538,
    kDNSServiceErr_NoMemory = -65539,
    kDNSServiceErr_BadParam = -65540,
    kDNSServiceErr_BadReference = -65541,
    kDNSServiceErr_ServiceNotRunning = -65563,
    kDNSServiceErr_Timeout = -65568,
    kDNSServiceErr_PolicyDenied = -65570,
};

enum : DNSServiceFlags {
    kDNSServiceFlagsMoreComing = 0x1,
    kDNSServiceFlagsAdd = 0x2,
};

inline constexpr uint32_t kDNSServiceInterfaceIndexAny = 0;

using DNSServiceBrowseReply = void (*)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                       DNSServiceErrorType errorCode, const char* serviceName, const char* regtype,
                                       const char* replyDomain, void* context);

// Starts a browse; *sdRef is the new browse (nullptr on failure). regtype is required; a null domain
// means the default domain ("local.").
DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                     const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                     void* context);
// The socket to wait on; -1 for a null reference.
int DNSServiceRefSockFD(DNSServiceRef sdRef);
// Takes one reply (waiting for it) and calls the callback; kDNSServiceErr_BadParam for a null reference.
DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef);
// Ends the browse; its socket closes.
void DNSServiceRefDeallocate(DNSServiceRef sdRef);

// ---- Tests ----

struct DNSServiceBrowseRequest {
    DNSServiceFlags flags = 0;
    uint32_t interfaceIndex = 0;
    std::string regtype;
    std::string domain;  // "" for the default domain
};

// What a new browse hears at once: a reply with the code, or nothing (nullopt).
void DNSServiceSetBrowseAnswerForTesting(std::optional<DNSServiceErrorType> code);
// DNSServiceBrowse itself fails with the code (kDNSServiceErr_NoError: it starts).
void DNSServiceSetBrowseStartErrorForTesting(DNSServiceErrorType code);
// A reply to every open browse; how many there were.
size_t DNSServicePostBrowseReplyForTesting(DNSServiceErrorType code, const std::string& serviceName = "");
size_t DNSServiceOpenBrowseCountForTesting();
// Waits (a few seconds at most) until at least count browses are open; whether they are.
bool DNSServiceWaitForOpenBrowsesForTesting(size_t count);
// Every browse started so far, oldest first.
std::vector<DNSServiceBrowseRequest> DNSServiceBrowseRecordForTesting();
// Answers at once with no error, starts succeed, the record is empty. Open browses stay open.
void DNSServiceResetForTesting();
