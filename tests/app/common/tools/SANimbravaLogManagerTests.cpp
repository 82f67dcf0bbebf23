#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Foundation/NSPathUtilities.h"
#include "UIKit/UIDevice.h"
#include "common/tools/SANimbravaLogManager.h"
#include "support/TestSupport.h"

namespace {

class SANimbravaLogManagerTest : public testing::Test {
protected:
    std::string logPath(const std::string& day) const {
        return home.path() + "/Documents/RequestManageLOG/AcoountLOG/" + day + "/" + day + ".log";
    }
    bool exists(const std::string& path) const {
        struct stat info;
        return ::stat(path.c_str(), &info) == 0;
    }
    void write(const std::string& day, const std::string& text) {
        SANimbravaLogManager::sharedManager()->redirectLogToDocumentsWithMainDirect("RequestManageLOG", "AcoountLOG",
                                                                                   day, day, text);
    }
    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(SANimbravaLogManagerTest, FirstWriteMakesTheDayFolderLaterOnesAppend) {
    write("2026-12-15", "\n[first]");
    write("2026-12-15", "\n[second]");
    EXPECT_EQ(NimbravaTest::readFile(logPath("2026-12-15")), "\n[first]\n[second]");
    write("2026-12-16", "");
    EXPECT_TRUE(exists(logPath("2026-12-16")));
    EXPECT_EQ(NimbravaTest::readFile(logPath("2026-12-16")), "");
}

TEST_F(SANimbravaLogManagerTest, SimulatorWritesNothing) {
    auto device = UIDevice::currentDevice();
    device->setModel("Simulator");
    write("2026-12-15", "entry");
    device->setModel("iPhone");
    EXPECT_FALSE(exists(home.path() + "/Documents/RequestManageLOG"));
}

TEST_F(SANimbravaLogManagerTest, NamesThatLeaveTheFolderAreRefused) {
    auto manager = SANimbravaLogManager::sharedManager();
    manager->redirectLogToDocumentsWithMainDirect("..", "x", "y", "z", "escape");
    manager->redirectLogToDocumentsWithMainDirect("RequestManageLOG", "a/../../..", "y", "z", "escape");
    manager->redirectLogToDocumentsWithMainDirect("RequestManageLOG", "AcoountLOG", "", "z", "escape");
    EXPECT_FALSE(exists(home.path() + "/x"));
    EXPECT_FALSE(exists(home.path() + "/Documents/RequestManageLOG"));
}

TEST_F(SANimbravaLogManagerTest, SecretsAreMaskedOnDisk) {
    write("2026-12-15", R"({"in":{"account":"13800000000","password":"hunter2"},"out":{"accessToken":"eyJ.a.b"}})");
    std::string written = NimbravaTest::readFile(logPath("2026-12-15"));
    EXPECT_EQ(written.find("hunter2"), std::string::npos);
    EXPECT_EQ(written.find("eyJ"), std::string::npos);
    EXPECT_NE(written.find("13800000000"), std::string::npos);
}

TEST(SANimbravaLogMasking, EveryFormASecretCanStandIn) {
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {R"({"password":"hunter2","account":"u1"})", R"({"password":"***","account":"u1"})"},
        {R"({"refreshToken" : "r-1", "code":1000})", R"({"refreshToken" : "***", "code":1000})"},
        {R"({"verifyCode":123456})", R"({"verifyCode":***})"},
        {R"({"pwd":"a\"b","x":1})", R"({"pwd":"***","x":1})"},
        // A JSON text held as a string: the inner quotes are escaped, once or twice.
        {R"({"data":"{\"method\":\"login\",\"param\":{\"devicePwd\":\"admin123\"}}"})",
         R"({"data":"{\"method\":\"login\",\"param\":{\"devicePwd\":\"***\"}}"})"},
        {R"({"a":"{\"b\":\"{\\\"accessToken\\\":\\\"t0k\\\"}\"}"})",
         R"({"a":"{\"b\":\"{\\\"accessToken\\\":\\\"***\\\"}\"}"})"},
        // The platform's description of a dictionary, and query pairs.
        {"{\n    account = u1;\n    password = \"p w\";\n    newPassword = abc;\n}",
         "{\n    account = u1;\n    password = \"***\";\n    newPassword = ***;\n}"},
        {"/user/login?account=u1&password=s3cret&grantType=1", "/user/login?account=u1&password=***&grantType=1"},
        // Names are matched by pattern: without case, "_", "-" and ".", any name that holds a secret word.
        {R"({"loginPwd":"p1","refresh_token":"r1","user_password":"p2"})",
         R"({"loginPwd":"***","refresh_token":"***","user_password":"***"})"},
        {R"({"passwordRule":"6-16","tokenType":"IOS","clientSecret":"c1","Set-Cookie":"k1"})",
         R"({"passwordRule":"***","tokenType":"***","clientSecret":"***","Set-Cookie":"***"})"},
        {"{\n    device-pwd = abc;\n    access.token = \"t 1\";\n}",
         "{\n    device-pwd = ***;\n    access.token = \"***\";\n}"},
        {"oldVerifyValue=v1&smsCode=2&next=1", "oldVerifyValue=***&smsCode=***&next=1"},
        // The whole value under a secret name goes, an object or a list too.
        {R"({"password":{"value":"p1","salt":"x"},"tokens":["t1","t2"],"n":1})",
         R"({"password":***,"tokens":***,"n":1})"},
        // Brackets inside its strings do not end it, escaped or not.
        {R"({"password":{"a":"}x1","b":"]\"x2"},"n":1})", R"({"password":***,"n":1})"},
        {R"({"data":"{\"token\":[\"]x3\\\"}\",{\"b\":\"}\"}],\"n\":1}"})", R"({"data":"{\"token\":***,\"n\":1}"})"},
        // Percent-encoded forms and a bearer credential.
        {"data=%7B%22user_password%22%3A%22pw%22%7D", "data=%7B%22user_password%22%3A%22***%22%7D"},
        {"password%3Dpw%26account%3Dme", "password%3D***%26account%3Dme"},
        {"Authorization: Bearer eyJ.a.b\nnote: bearer tk", "Authorization: ***\nnote: bearer ***"},
        // Not secrets: other names, a value that reads like a secret name, and codes (the reply's own code
        // reaches this log from the request log, which masks every other code before).
        {R"({"grantType":"password","account":"u1","codec":"h264","errorcode":3,"code":2301})",
         R"({"grantType":"password","account":"u1","codec":"h264","errorcode":3,"code":2301})"},
        {R"({"field":"password"})", R"({"field":"password"})"},
        // Cut off in the middle of a secret: the rest is masked.
        {R"({"token":"abc)", R"({"token":"***)"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SANimbravaLogManager::maskedSecrets(c.text), c.masked) << c.text;
}

}  // namespace

#include "common/tools/SAPathComponent.h"

namespace {

TEST(SAPathComponent, NamesAndRelativePathsThatStayInside) {
    struct Case {
        std::string text;
        bool component, relative;
    } cases[] = {
        {"SN01", true, true},          {"v1.2", true, true},
        {".hidden", true, true},       {"", false, true},
        {".", false, true},            {"..", false, false},
        {"x..y", false, true},         {"a/b", false, true},
        {"a/../b", false, false},      {"a\\b", false, false},
        {std::string("a\0b", 3), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SAIsSafePathComponent(c.text), c.component) << c.text;
        EXPECT_EQ(SAIsSafeRelativePath(c.text), c.relative) << c.text;
    }
}

}  // namespace
