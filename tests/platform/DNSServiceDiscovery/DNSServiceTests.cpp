/*
 * Exercises the DNSServiceBrowse calls against replies scripted through the testing hooks. A
 * browse gives a reference with a socket; a reply makes that socket readable, and
 * DNSServiceProcessResult then calls heard, which writes into the Heard passed as context. The
 * scripted answer, the start error and the log of requests are shared by all browses, so the
 * fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

#include "DNSServiceDiscovery/dns_sd.h"

namespace {

// Codes and names gain one entry per callback, while domain and flags hold those of the latest
// one.
struct Heard {
    std::vector<DNSServiceErrorType> codes;
    std::vector<std::string> names;
    std::string domain;
    DNSServiceFlags flags = 0;
};

// The context is the Heard given to the browse, so it has to outlive the reference. Name and
// domain go into std::string, which cannot be built from null, so even an error reply has to carry
// both.
void heard(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType code, const char* name, const char*,
           const char* domain, void* context) {
    auto* record = static_cast<Heard*>(context);
    record->codes.push_back(code);
    record->names.push_back(name);
    record->domain = domain;
    record->flags = flags;
}

bool readable(DNSServiceRef ref) {
    // A timeout of 0 asks only whether a reply is waiting now. POLLIN is tested separately because
    // poll also returns 1 for a hang-up or an error.
    pollfd wait{DNSServiceRefSockFD(ref), POLLIN, 0};
    return poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN);
}

class DNSServiceTest : public testing::Test {
protected:
    void SetUp() override { DNSServiceResetForTesting(); }
    void TearDown() override { DNSServiceResetForTesting(); }
};

TEST_F(DNSServiceTest, NewBrowseHearsTheAnswerAtOnce) {
    // Set before the browse so that the reply is waiting when it returns. The denial reaches the
    // callback only; the browse and the processing call both report no error.
    DNSServiceSetBrowseAnswerForTesting(kDNSServiceErr_PolicyDenied);
    Heard record;
    DNSServiceRef ref = nullptr;
    ASSERT_EQ(DNSServiceBrowse(&ref, 0, kDNSServiceInterfaceIndexAny, "_IPC-T._tcp", nullptr, heard, &record),
              kDNSServiceErr_NoError);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(DNSServiceOpenBrowseCountForTesting(), 1u);
    EXPECT_TRUE(readable(ref));
    EXPECT_EQ(DNSServiceProcessResult(ref), kDNSServiceErr_NoError);
    EXPECT_EQ(record.codes, std::vector<DNSServiceErrorType>{kDNSServiceErr_PolicyDenied});
    EXPECT_EQ(record.domain, "local.");
    EXPECT_FALSE(readable(ref));
    DNSServiceRefDeallocate(ref);
    EXPECT_EQ(DNSServiceOpenBrowseCountForTesting(), 0u);

    // The log outlives the reference. It shows the null domain as an empty string, although the
    // callback was told "local.".
    auto requests = DNSServiceBrowseRecordForTesting();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].regtype, "_IPC-T._tcp");
    EXPECT_EQ(requests[0].flags, 0u);
    EXPECT_EQ(requests[0].interfaceIndex, kDNSServiceInterfaceIndexAny);
    EXPECT_EQ(requests[0].domain, "");
}

TEST_F(DNSServiceTest, WithheldRepliesComeWhenPosted) {
    DNSServiceSetBrowseAnswerForTesting(std::nullopt);
    Heard record;
    DNSServiceRef ref = nullptr;
    ASSERT_EQ(DNSServiceBrowse(&ref, 0, 0, "_http._tcp", "example.", heard, &record), kDNSServiceErr_NoError);
    EXPECT_TRUE(DNSServiceWaitForOpenBrowsesForTesting(1));
    EXPECT_FALSE(readable(ref));
    // The result is the number of open browses reached: 1 here, and 0 once the reference is
    // deallocated.
    EXPECT_EQ(DNSServicePostBrowseReplyForTesting(kDNSServiceErr_NoError, "Camera"), 1u);
    EXPECT_EQ(DNSServicePostBrowseReplyForTesting(kDNSServiceErr_Unknown), 1u);
    EXPECT_TRUE(readable(ref));
    // Two replies are waiting, and the two calls deliver them in the order they were posted.
    DNSServiceProcessResult(ref);
    DNSServiceProcessResult(ref);
    EXPECT_EQ(record.codes, (std::vector<DNSServiceErrorType>{kDNSServiceErr_NoError, kDNSServiceErr_Unknown}));
    EXPECT_EQ(record.names.front(), "Camera");
    EXPECT_EQ(record.domain, "example.");
    DNSServiceRefDeallocate(ref);
    EXPECT_EQ(DNSServicePostBrowseReplyForTesting(kDNSServiceErr_NoError), 0u);
}

TEST_F(DNSServiceTest, BadArgumentsAndStartErrors) {
    Heard record;
    // Starts out non-null so that the check below proves the failed browse cleared it.
    DNSServiceRef ref = reinterpret_cast<DNSServiceRef>(1);
    EXPECT_EQ(DNSServiceBrowse(&ref, 0, 0, nullptr, nullptr, heard, &record), kDNSServiceErr_BadParam);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(DNSServiceBrowse(&ref, 0, 0, "_x._tcp", nullptr, nullptr, &record), kDNSServiceErr_BadParam);
    EXPECT_EQ(DNSServiceBrowse(nullptr, 0, 0, "_x._tcp", nullptr, heard, &record), kDNSServiceErr_BadParam);
    EXPECT_EQ(DNSServiceProcessResult(nullptr), kDNSServiceErr_BadParam);
    EXPECT_EQ(DNSServiceRefSockFD(nullptr), -1);
    DNSServiceRefDeallocate(nullptr);

    // Unlike a scripted answer, a start error is the return value of the browse itself, which
    // leaves no reference and no open browse behind.
    DNSServiceSetBrowseStartErrorForTesting(kDNSServiceErr_ServiceNotRunning);
    EXPECT_EQ(DNSServiceBrowse(&ref, 0, 0, "_x._tcp", nullptr, heard, &record), kDNSServiceErr_ServiceNotRunning);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(DNSServiceOpenBrowseCountForTesting(), 0u);
}

}  // namespace
