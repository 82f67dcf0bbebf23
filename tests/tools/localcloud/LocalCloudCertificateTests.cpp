// The service's certificates: made at first start, kept, and made again near their end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Certificates.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"

using nlohmann::json;
using NimbravaTest::CloudClient;
using NimbravaTest::makeTemporaryDirectory;
using NimbravaTest::readFile;

namespace {

TEST(LocalCloudCertificateTest, CertificatesNearTheirEndAreMadeAgain) {
    const std::string home = makeTemporaryDirectory("nimbrava-localcloud-");
    std::string error;
    // Valid for less than a day from now.
    ASSERT_FALSE(::LocalCloud::makeCertificates(home, "Old CA", {"localhost"}, 0, &error).caCertificate.empty()) << error;
    const std::string old = readFile(home + "/ca.pem");
    {
        NimbravaTest::LocalCloud cloud(true, home);
        EXPECT_NE(readFile(cloud.caFile()), old);
        CloudClient client(cloud);
        EXPECT_EQ(client.account("POST", "/client/token").code(), 1000) << "served with the new certificate";
    }
    std::filesystem::remove_all(home);
}

}  // namespace
