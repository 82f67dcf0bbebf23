/*
 * Exercises how the application's settings are read from JSON, how a bad file is reported, and
 * what installing a set of settings changes elsewhere. Loading alone returns a value or an error;
 * setShared() and reload() go further and alter process-wide state, namely the shared settings and
 * the default trusted certificates file. The fixture therefore snapshots both before each test and
 * puts them back afterwards. Files are written into a temporary home, against which relative CA
 * paths are resolved.
 */
#include <gtest/gtest.h>

#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSURLSession.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "network/SAAppSettings.h"
#include "support/DateTestSupport.h"
#include "support/TestSupport.h"

namespace {

class SAAppSettingsTest : public testing::Test {
protected:
    void TearDown() override {
        // The order matters: setShared() itself replaces the default trusted certificates file
        // with the settings' caFile, so restoring the certificates file first would let this call
        // overwrite it.
        SAAppSettings::setShared(_before);
        NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(_trustedBefore);
    }
    // Returns the absolute path of the file it wrote, so a call can sit directly inside
    // loadFromFile() or a scoped environment variable.
    std::string write(const std::string& name, const std::string& contents) {
        std::string path = home.path() + "/" + name;
        NimbravaTest::writeFile(path, contents);
        return path;
    }
    NimbravaTest::ScopedTemporaryHome home;
    // Initialised when the fixture is constructed, after home and before the test body, so these
    // two hold the state from before the test changed it. They must stay declared below home if
    // they are to be read with the temporary home in force.
    SAAppSettings _before = SAAppSettings::shared();
    std::string _trustedBefore = NSURLSessionConfiguration::defaultTrustedCertificatesFile();
};

TEST_F(SAAppSettingsTest, TheBundledDefaultsPointAtTheLocalService) {
    auto settings = SAAppSettings::loadFromFile(NimbravaResourcesDirectory() + "/Settings.json", nullptr);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->accountBaseURL, "https://localhost:47443");
    EXPECT_EQ(settings->deviceBaseURL, "https://localhost:47443");
    EXPECT_EQ(settings->webBaseURL, "https://localhost:47443");
    EXPECT_EQ(settings->realm, "202612160000000000000001");
    EXPECT_EQ(settings->tenantId, "5a4e1c9b");
    EXPECT_EQ(settings->clientId, "100000000000000000000007");
    EXPECT_EQ(settings->probeHost, "localhost:47443");
    EXPECT_EQ(settings->deviceStreamHost, "127.0.0.1");
    EXPECT_EQ(settings->deviceStreamPort, 47444);
    EXPECT_EQ(settings->relayURL, "https://localhost:47443/relay");
    EXPECT_EQ(settings->pushBaseURL, "https://localhost:47443");
    EXPECT_FALSE(settings->requestLog);
    // Relative to the application's home, whatever home is in force when the file is read.
    EXPECT_EQ(settings->caFile, home.path() + "/localcloud/ca.pem");
}

// A caFile that starts at the root is not joined to the home, and members absent from the JSON
// fall back to empty texts and port 0 without failing the load.
TEST_F(SAAppSettingsTest, AbsoluteCaFileStaysAndAbsentMembersKeepTheirDefaults) {
    auto settings = SAAppSettings::loadFromFile(
        write("s.json", R"({"accountBaseURL": "https://127.0.0.1:1", "caFile": "/etc/ca.pem", "requestLog": true})"),
        nullptr);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->accountBaseURL, "https://127.0.0.1:1");
    EXPECT_EQ(settings->caFile, "/etc/ca.pem");
    EXPECT_TRUE(settings->requestLog);
    EXPECT_EQ(settings->realm, "");
    EXPECT_EQ(settings->deviceStreamPort, 0);
    EXPECT_EQ(settings->relayURL, "");
    // An empty caFile must stay empty. Joining it to the home like a relative path would yield a
    // folder name and lose the meaning checked below.
    auto noCa = SAAppSettings::loadFromFile(write("n.json", R"({"caFile": ""})"), nullptr);
    ASSERT_TRUE(noCa);
    EXPECT_EQ(noCa->caFile, "") << "empty: the system's store";
}

TEST_F(SAAppSettingsTest, AFileThatCannotBeUsedIsAnErrorNamingTheMemberNotItsValue) {
    struct Case {
        std::string contents;
        std::string named;
    };
    // Types are strict, with no conversion between texts, numbers and booleans, and an explicit
    // null is refused although leaving the member out is allowed. Ports must be whole numbers from
    // 1 to 65535, so 0 and 65536 test both edges; 0 is acceptable only as the default of an absent
    // member.
    const Case cases[] = {
        {"not json at all", "not a JSON object"},
        {R"(["https://x"])", "not a JSON object"},
        {R"({"realm": 202612160000000000000001})", "\"realm\""},
        {R"({"accountBaseURL": ["https://secret-host"]})", "\"accountBaseURL\""},
        {R"({"tenantId": null})", "\"tenantId\""},
        {R"({"requestLog": "yes"})", "\"requestLog\""},
        {R"({"relayURL": 5})", "\"relayURL\""},
        {R"({"deviceStreamHost": true})", "\"deviceStreamHost\""},
        {R"({"deviceStreamPort": "47444"})", "\"deviceStreamPort\""},
        {R"({"deviceStreamPort": 0})", "\"deviceStreamPort\""},
        {R"({"deviceStreamPort": 65536})", "\"deviceStreamPort\""},
        {R"({"deviceStreamPort": 47444.5})", "\"deviceStreamPort\""},
        {R"({"accountBaseURL": "https://ok", "realm": 1)", "not a JSON object"},  // cut off
    };
    for (const auto& c : cases) {
        // A new error for each case, so a text left by an earlier case cannot satisfy the checks
        // of this one.
        NSError error;
        EXPECT_FALSE(SAAppSettings::loadFromFile(write("bad.json", c.contents), &error)) << c.contents;
        std::string text = error.localizedDescription();
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_EQ(text.find("secret-host"), std::string::npos) << text;
    }
    // A path with no file also fails the load, and is told apart by its error code instead of by a
    // member name.
    NSError missing;
    EXPECT_FALSE(SAAppSettings::loadFromFile(home.path() + "/none.json", &missing));
    EXPECT_EQ(missing.code, 260);
}

TEST_F(SAAppSettingsTest, SettingTheSharedOnesSetsTheTrustedCAFile) {
    SAAppSettings settings;
    settings.caFile = "/tmp/some-ca.pem";
    settings.realm = "r";
    SAAppSettings::setShared(settings);
    EXPECT_EQ(SAAppSettings::shared().realm, "r");
    EXPECT_EQ(NSURLSessionConfiguration::defaultTrustedCertificatesFile(), "/tmp/some-ca.pem");
}

// Only the host part of each address counts: the port 8443 and the path /api are dropped. An
// address that cannot be parsed adds no host and does not disturb the others, while localhost is
// accepted without being named here.
TEST_F(SAAppSettingsTest, PicturesComeFromTheServiceHostsTheSettingsName) {
    SAAppSettings settings;
    settings.accountBaseURL = "https://account.nimbrava.test:8443/api";
    settings.deviceBaseURL = "https://device.nimbrava.test";
    settings.webBaseURL = "not an address";
    SAAppSettings::setShared(settings);
    for (const char* host : {"account.nimbrava.test", "device.nimbrava.test", "localhost"})
        EXPECT_TRUE(SDWebImageDownloader::allowsHost(host)) << host;
    EXPECT_FALSE(SDWebImageDownloader::allowsHost("cdn.example.com"));
    // Installed again in mid-test to show that the list of hosts is not fixed at the first lookup;
    // TearDown repeats the call harmlessly.
    SAAppSettings::setShared(_before);
    EXPECT_FALSE(SDWebImageDownloader::allowsHost("device.nimbrava.test")) << "the hosts follow the shared settings";
}

}  // namespace

namespace {

// Each step adds a source of higher rank while the lower ones remain in place, so a result also
// proves which source wins. The bundled file answers first, then settings.json in the home, then
// the file named by the environment variable.
TEST_F(SAAppSettingsTest, TheSharedOnesComeFromTheNamedFileElseTheHomesElseTheBundle) {
    DateTest::ScopedEnvironment unnamed("NIMBRAVA_SETTINGS", std::nullopt);
    EXPECT_EQ(SAAppSettings::reload().realm, "202612160000000000000001");
    EXPECT_EQ(NSURLSessionConfiguration::defaultTrustedCertificatesFile(), home.path() + "/localcloud/ca.pem");

    write("settings.json", R"({"realm": "home", "caFile": "mine/ca.pem"})");
    EXPECT_EQ(SAAppSettings::reload().realm, "home");
    EXPECT_EQ(NSURLSessionConfiguration::defaultTrustedCertificatesFile(), home.path() + "/mine/ca.pem");

    // The home's settings.json still exists here, so reading "named" shows that the variable
    // outranks it.
    DateTest::ScopedEnvironment named("NIMBRAVA_SETTINGS", write("named.json", R"({"realm": "named"})"));
    EXPECT_EQ(SAAppSettings::reload().realm, "named");

    // A broken file: nothing of another file stands in for it.
    DateTest::ScopedEnvironment broken("NIMBRAVA_SETTINGS", write("broken.json", R"({"realm": 5})"));
    // Neither "named" nor "home" nor the bundled realm may appear: once a file is chosen, its
    // failure leaves empty settings.
    const auto& empty = SAAppSettings::reload();
    EXPECT_EQ(empty.realm, "");
    EXPECT_EQ(empty.accountBaseURL, "");
}

}  // namespace
