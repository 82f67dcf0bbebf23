/*
 * Checks what is written to the request log, and what must stay out of it. The fixture signs in,
 * turns on the "accountCenterLOG" switch and scripts the service; its post helper sends one
 * request and waits for the answer. The tests then read the day's file under
 * Documents/RequestManageLOG, where SARequestManager writes to "AcoountLOG" and
 * SADeviceRequestManager to "SaasLOG". The last test runs a whole session and searches the logs
 * and the preferences for its secrets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Foundation/NSPathUtilities.h"
#include "RoadTestSupport.h"
#include "common/tools/XQFastMethod.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ReceivedRequest;
using NimbravaTest::ScriptedReply;

// These values are unusual enough not to turn up by chance, so a plain text search for them in the
// files is meaningful.
const std::string password = "Pw-7f3a-secret";
const std::string accessToken = "AT-91c2-token";
const std::string refreshToken = "RT-44de-token";
const std::string renewedToken = "AT-renewed-5b1";
const std::string verifyCode = "402913";

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a check that
// some text is absent needs another check beside it that finds something.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RequestLogEntryTest : public NimbravaTest::RoadTest {
protected:
    // The base set-up runs first, since signIn and the responder build on what it prepares. The
    // switch has to be on before a request is sent for an entry to be expected.
    void SetUp() override {
        RoadTest::SetUp();
        signIn("T0");
        NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
        // Login and renewal hand out different access tokens, so a test can tell which of the two
        // is stored.
        service.setResponder([](const ReceivedRequest& request) {
            if (request.path.find("/user/login") != std::string::npos || request.path.find("/user/renewal") != std::string::npos)
                return ScriptedReply::json(NSDictionary{
                    {"code", 1000},
                    {"data", NSDictionary{{"accessToken", request.path.find("renewal") != std::string::npos ? renewedToken
                                                                                                            : accessToken},
                                          {"accessTokenExpire", 3600},
                                          {"refreshToken", refreshToken}}}});
            // The request itself succeeds here and only the code in its body is not 1000, unlike a
            // transport failure.
            if (request.path.find("/fails") != std::string::npos) return ScriptedReply::code(1234);
            return ScriptedReply::code(1000);
        });
    }
    // The day is both the folder and the file name. It is worked out at each call, so the path is
    // that of the day on which the test reads the file.
    static std::filesystem::path logFile(const std::string& folder) {
        std::string today = XQFastMethod::getCurrentTimeWithYMD();
        return std::filesystem::path(NSHomeDirectory()) / "Documents" / "RequestManageLOG" / folder / today /
               (today + ".log");
    }
    // An entry may be written after the callback has run, so the loop is run until idle before the
    // caller reads the file. A failed ASSERT_TRUE ends only this helper, not the test.
    void post(const std::function<void(Answers&)>& send) {
        Answers answers;
        send(answers);
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; })) << "request " << service.count();
        loop->runUntilIdle();
    }
};

TEST_F(RequestLogEntryTest, AnAccountPostIsLoggedAfterItsCallbackAndAgainBeforeWhenItFailed) {
    post([](Answers& a) { SARequestManager::POST("/user/ok", NSDictionary{{"x", 1}}, a.success(), a.fail()); });
    post([](Answers& a) { SARequestManager::POST("/user/fails", NSDictionary{}, a.success(), a.fail()); });
    std::string text = readFile(logFile("AcoountLOG"));
    std::string base = service.baseURL();
    // "\n[time] base path  ErrorCode:code\nrecord"
    std::regex entry("\n\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] ([^\n]*)  ErrorCode:([^\n]*)\n");
    // Pairs of base with path and the text after "ErrorCode:", in the order of the file, so the
    // comparison also checks which entry comes first.
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        entries.emplace_back((*it)[1], (*it)[2]);
    // Two requests give three entries: "/user/ok" has one from after its callback, while
    // "/user/fails" has one with the bare code and then the one from after its callback.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{
                           {base + " " + realmPath("/user/ok"), "成功回调-errorcode:1000"},
                           {base + " " + realmPath("/user/fails"), "1234"},
                           {base + " " + realmPath("/user/fails"), "成功回调-errorcode:1234"}}));
    EXPECT_NE(text.find("\"x\""), std::string::npos);  // the record holds "in"
    // The mask keeps the nine permission bits, which must be exactly read and write for the owner,
    // 0600.
    EXPECT_EQ(std::filesystem::status(logFile("AcoountLOG")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A device post with code 1234 leaves an entry with the bare code and none for the callback, in
// contrast to an account post.
TEST_F(RequestLogEntryTest, ADevicePostIsLoggedOnceAndATransportFailureWithItsError) {
    post([](Answers& a) { SADeviceRequestManager::POST("/v1/fails", NSDictionary{}, a.success(), a.fail()); });
    service.setResponder([](const ReceivedRequest&) {
        ScriptedReply reply;
        reply.status = 500;
        return reply;
    });
    post([](Answers& a) { SADeviceRequestManager::POST("/v1/broken", NSDictionary{}, a.success(), a.fail()); });
    std::string text = readFile(logFile("SaasLOG"));
    std::string base = service.baseURL();
    // The line break in the searched text makes sure that the code ends there, with nothing added
    // to it.
    EXPECT_NE(text.find(base + " /v1/fails  ErrorCode:1234\n"), std::string::npos);
    EXPECT_EQ(text.find("成功回调"), std::string::npos);
    EXPECT_NE(text.find(base + " /v1/broken  ErrorCode:请求失败回调"), std::string::npos);
    EXPECT_NE(text.find("请求异常了"), std::string::npos);
    // Only the device client was used, so the account log must not even have been created.
    EXPECT_FALSE(std::filesystem::exists(logFile("AcoountLOG")));
}

TEST_F(RequestLogEntryTest, NothingIsLoggedWithTheSwitchOff) {
    // Takes back what the set-up switched on, before the request is sent.
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
    post([](Answers& a) { SARequestManager::POST("/user/ok", NSDictionary{}, a.success(), a.fail()); });
    // Looks at the parent folder, so neither of the two logs may have been started.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(NSHomeDirectory()) / "Documents" / "RequestManageLOG"));
}

// A whole session with the log on: sign-in, requests with codes and secrets, a renewal, a password change,
// a sign-out. Neither the log folder nor the user defaults hold the password, a code or a token.
TEST_F(RequestLogEntryTest, AFullRunLeavesNoSecretInTheLogOrTheUserDefaults) {
    post([](Answers& a) {
        SALoginModuleRequest::smsSendCodeWithParame({{"receiver", "a@b.c"}, {"sendBy", "MAIL"}, {"type", "LOGIN"}},
                                                    a.success(), a.fail());
    });
    post([](Answers& a) {
        SALoginModuleRequest::checkCodeisRightWithParame({{"receiver", "a@b.c"}, {"verifyValue", verifyCode}},
                                                         a.success(), a.fail());
    });
    post([&](Answers& a) {
        SALoginModuleRequest::userLoginWithParame({{"account", "a@b.c"}, {"password", password}, {"grantType", "PASSWORD"}},
                                                  [&a](const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& reply) {
                                                      // The reply has no dateStamp, so the callback adds
                                                      // the present time before saving; the token's age is
                                                      // counted from it. The reply is passed on
                                                      // afterwards, because post waits for the Answers
                                                      // object to be called.
                                                      NSDictionary record = reply["data"].dictionaryValue();
                                                      record["dateStamp"] = NSDate::date().timeIntervalSince1970();
                                                      SAUserInfo::saveToken(record);
                                                      a.success()(task, reply);
                                                  },
                                                  a.fail());
    });
    post([&](Answers& a) {
        // The new password begins with the old one, so a search for the old one finds either.
        SAMineModuleRequest::changePasswordWithParame({{"password", password}, {"newPassword", password + "2"}},
                                                      a.success(), a.fail());
    });
    post([&](Answers& a) {
        // Secrets hidden in a text member as JSON, escaped, and in a query text.
        SADeviceRequestManager::POST("/v1/ums/enterprise/add",
                                     NSDictionary{{"note", "{\"pwd\":\"" + password + "\"}"},
                                      {"link", "https://x/?user_password=" + password + "&a=1"},
                                      {"header", "Bearer " + accessToken},
                                      {"cancel", NSDictionary{{"verificationCode", verifyCode}}}},
                                     a.success(), a.fail());
    });
    // The token ages past its lifetime: the next request waits for a renewal.
    loop->advance(3600);
    post([](Answers& a) { SAMineModuleRequest::getTerminalListWithParame({}, a.success(), a.fail()); });
    // Shows that the renewal really took place and its token was stored, so the later search for
    // that token means something.
    EXPECT_EQ(SAUserInfo::userInfo()->token(), renewedToken);
    // Requests to stop_push still succeed, while the others get 2206, which ends the session.
    service.setResponder([](const ReceivedRequest& request) {
        return ScriptedReply::code(request.path.find("stop_push") != std::string::npos ? 1000 : 2206);
    });
    Answers signedOut;  // 2206 is not handed on
    SAMineModuleRequest::getFeedbackListWithParame({}, signedOut.success(), signedOut.fail());
    // The helper post cannot be used here, as it would wait for an answer that does not come. The
    // end of the session is the sign to go on.
    ASSERT_TRUE(waitFor([] { return !SAUserInfo::exitsToken(); }));
    loop->runUntilIdle();

    // What the user defaults hold back is scanned too.
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronizeAndWait());
    std::filesystem::path logs = std::filesystem::path(NSHomeDirectory()) / "Documents" / "RequestManageLOG";
    // Checked first because the directory iterator below throws when its folder does not exist.
    ASSERT_TRUE(std::filesystem::exists(logs));
    std::vector<std::filesystem::path> scanned;
    EXPECT_EQ(service.receivedFor("/user/renewal").size(), 1u);
    for (auto& file : std::filesystem::recursive_directory_iterator(logs))
        if (file.is_regular_file()) scanned.push_back(file.path());
    for (auto& file : std::filesystem::recursive_directory_iterator(std::filesystem::path(NSHomeDirectory()) / "Library" / "Preferences"))
        if (file.is_regular_file()) scanned.push_back(file.path());
    // Two logs and at least one preferences file make three. With fewer, the search would have
    // passed over one of the places it is meant to cover.
    ASSERT_GE(scanned.size(), 3u);
    size_t entries = 0;
    for (auto& path : scanned) {
        std::string text = readFile(path);
        SCOPED_TRACE(path.string());
        for (const std::string& secret : {password, accessToken, refreshToken, renewedToken, verifyCode})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        // Counts the entries in all scanned files. Starting again at at + 1 steps past the current
        // hit, so the loop ends when no further one is found.
        for (size_t at = text.find("ErrorCode:"); at != std::string::npos; at = text.find("ErrorCode:", at + 1))
            ++entries;
    }
    // The test makes seven requests and causes one renewal, eight in all. The lower bound keeps
    // the search for secrets from passing on logs that are nearly empty.
    EXPECT_GE(entries, 8u);
}

}  // namespace
