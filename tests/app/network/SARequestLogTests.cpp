/*
 * Checks the request log: what it masks, when it writes, and which files it produces.
 * recordDictWithIn() combines a request and its reply into a masked record with the members "in"
 * and "out", and write() appends it to a file for the day if the switch is on, masking once more
 * on the way. The masking tests work on values alone and need no fixture. The file tests use a
 * temporary home, a fixed time zone and a run loop whose clock they move forward, and read the
 * results back from disk.
 */
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "common/tools/XQFastMethod.h"
#include "network/SAAppSettings.h"
#include "network/SARequestLog.h"
#include "network/SAUserInfo.h"
#include "support/DateTestSupport.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

const std::string kMask = SARequestLog::kMask;

PlistValue json(const std::string& text) { return NSJSONSerialization::JSONObjectWithData(std::string_view(text)); }

// Keys are sorted so the output is stable, and fragments are allowed so that a bare text or number
// can be written too.
std::string jsonText(const PlistValue& value) {
    return NSJSONSerialization::stringWithJSONObject(value, NSJSONWritingSortedKeys | NSJSONWritingFragmentsAllowed)
        .value_or("?");
}

// A text given as a request's member: its secret goes, what is around it stays, the mask stands in.
struct TextCase {
    const char* text;
    const char* secret;
    // Usually stands right beside the secret, so a mask that swallows too much fails just as one
    // that covers too little.
    const char* kept;
};

template <size_t N>
void expectMaskedInTexts(const TextCase (&cases)[N]) {
    for (const auto& c : cases) {
        // The member is called "field", which is not a secret name, so any masking has to come
        // from reading the text itself.
        PlistValue record = SARequestLog::recordDictWithIn(PlistValue::dictionary({{"field", c.text}}), {});
        std::string masked = record["in"]["field"].stringValue();
        EXPECT_EQ(masked.find(c.secret), std::string::npos) << c.text << "\n -> " << masked;
        EXPECT_NE(masked.find(c.kept), std::string::npos) << c.text << "\n -> " << masked;
        EXPECT_NE(masked.find(kMask), std::string::npos) << c.text << "\n -> " << masked;
    }
}

TEST(SARequestLogMasking, SecretMembersAreFoundByNameInAnyCaseAndSpelling) {
    struct Case {
        const char* name;
        bool secret;
    };
    // Capitals and the separators '_', '-' and '.' make no difference, and a secret word may be
    // part of a longer name, as in devicePassword. The bare word "code" is different: it has to be
    // the whole name, so codec and errorcode stay readable while smsCode and verifyCode are
    // masked. AWSAccessKeyId and Expires stay because only the signature is treated as secret in a
    // signed address.
    const Case cases[] = {
        {"password", true},
        {"newPassword", true},
        {"oldPassword", true},
        {"PASSWORD", true},
        {"user_password", true},
        {"loginPwd", true},
        {"passwd", true},
        {"devicePassword", true},
        {"device-pwd", true},
        {"accessToken", true},
        {"refresh_token", true},
        {"access.token", true},
        {"controlToken", true},
        {"UserToken", true},
        {"tiken", true},
        {"clientSecret", true},
        {"Cookie", true},
        {"set-cookie", true},
        {"Authorization", true},
        {"authValue", true},
        {"verifyValue", true},
        {"oldVerifyValue", true},
        {"newVerifyValue", true},
        {"verifyCode", true},
        {"verification_code", true},
        {"smsCode", true},
        {"code", true},
        {"CODE", true},
        {"account", false},
        {"grantType", false},
        {"deviceSn", false},
        {"msg", false},
        {"codec", false},
        {"errorcode", false},
        {"nickname", false},
        {"tenantId", false},
        {"workingKey", true},
        {"working_key", true},
        {"encryptIv", true},
        {"ENCRYPT-IV", true},
        {"Signature", true},
        {"X-Amz-Signature", true},
        {"signature", true},
        {"AWSAccessKeyId", false},
        {"Expires", false},
        {"url", false},
        {"photoUrl", false},
    };
    for (const auto& c : cases) {
        PlistValue in = PlistValue::dictionary({{c.name, "s3cr3t"}});
        PlistValue record = SARequestLog::recordDictWithIn(in, {});
        // Compares two booleans, so masking an innocent name fails the test as much as missing a
        // secret one.
        EXPECT_EQ(record["in"][c.name].stringValue() == kMask, c.secret) << c.name;
    }
}

TEST(SARequestLogMasking, TheWholeValueUnderASecretNameGoesEvenAnObjectOrAList) {
    // Covers the shapes a secret can take: an object under "password", a list under the plural
    // "tokens", and members several levels down, including inside a list. Each is replaced as a
    // whole by one mask text, so neither the salt nor the number of tokens can be read from the
    // log.
    PlistValue in = json(R"({"account": "13800000000", "grantType": "password",
        "password": {"value": "p1", "salt": "x"}, "tokens": ["t1", "t2"],
        "attributes": {"tenantId": "5a4e1c9b", "inner": {"user_password": "p2", "list": [{"refreshToken": "r1"}]}}})");
    PlistValue record = SARequestLog::recordDictWithIn(in, {});
    EXPECT_EQ(record["in"]["account"].stringValue(), "13800000000");
    EXPECT_EQ(record["in"]["grantType"].stringValue(), "password") << "a value that merely reads 'password' stays";
    EXPECT_EQ(record["in"]["password"].stringValue(), kMask);
    EXPECT_EQ(record["in"]["tokens"].stringValue(), kMask);
    EXPECT_EQ(record["in"]["attributes"]["tenantId"].stringValue(), "5a4e1c9b");
    EXPECT_EQ(record["in"]["attributes"]["inner"]["user_password"].stringValue(), kMask);
    EXPECT_EQ(record["in"]["attributes"]["inner"]["list"][0]["refreshToken"].stringValue(), kMask);
    // The checks above look at known places; searching the whole serialised record also finds a
    // secret that was copied somewhere else.
    std::string all = jsonText(record);
    for (const char* secret : {"p1", "p2", "t1", "t2", "r1"}) EXPECT_EQ(all.find(secret), std::string::npos) << all;
}

TEST(SARequestLogMasking, TheRepliesOwnCodeStaysAndEveryOtherCodeIsMasked) {
    // In a request "code" can be a verification code, so it is masked at any depth. Only the code
    // at the top of the reply is the service's status and stays; one inside its "data" is masked
    // like the request's.
    PlistValue in = json(R"({"account": "a@b.c", "code": "482913", "extra": {"code": "555111"}})");
    PlistValue out = json(R"({"code": 1000, "msg": "success",
        "data": {"accessToken": "AT-1", "refreshToken": "RT-1", "accessTokenExpire": 7200, "code": "771122"}})");
    PlistValue record = SARequestLog::recordDictWithIn(in, out);
    EXPECT_EQ(record["in"]["code"].stringValue(), kMask);
    EXPECT_EQ(record["in"]["extra"]["code"].stringValue(), kMask);
    EXPECT_EQ(record["out"]["code"].integerValue(), 1000);
    EXPECT_EQ(record["out"]["msg"].stringValue(), "success");
    EXPECT_EQ(record["out"]["data"]["accessToken"].stringValue(), kMask);
    EXPECT_EQ(record["out"]["data"]["refreshToken"].stringValue(), kMask);
    EXPECT_EQ(record["out"]["data"]["code"].stringValue(), kMask);
    // A reply held as its JSON text keeps its code readable as well.
    PlistValue textual = SARequestLog::masked(R"({"code": 2301, "data": {"accessToken": "AT-2"}})");
    // A text goes in and a text comes out. It must still parse, with its code as the number 2301,
    // for the next check to read it.
    ASSERT_TRUE(textual.isString());
    EXPECT_EQ(json(textual.stringValue())["code"].integerValue(), 2301);
    EXPECT_EQ(textual.stringValue().find("AT-2"), std::string::npos);
}

TEST(SARequestLogMasking, SecretsInsideTextsOfEveryFormAreMasked) {
    // Each row puts a secret in a different notation, and the end of the value has to be
    // recognised in that notation. In the percent-encoded row the value stops at %22, the encoded
    // quote, so %2C%22k%22 survives. In the row with "}s-14]" the brackets are inside a string and
    // must not count as the end of the object, or s-14 would remain. Where the text is cut off
    // before the closing quote, the mask covers what is left.
    const TextCase cases[] = {
        {R"({"password": "pw-1", "account": "acc"})", "pw-1", "acc"},  // JSON in a text
        {R"({"body": "{\"loginPwd\": \"pw-2\", \"deep\": \"{\\\"token\\\": \\\"tk-2\\\"}\"}", "n": 1})", "pw-2",
         "\"n\""},
        {R"(not json: {\"refresh_token\":\"tk-3\",\"k\":\"v\"})", "tk-3", "k"},  // escaped JSON
        {R"(x \\\"accessToken\\\":\\\"tk-4\\\" y)", "tk-4", "y"},                // escaped twice
        {"grant=1&password=pw-5&next=2", "pw-5", "next=2"},                      // a query
        {"user_password%22%3A%22pw-6%22%2C%22k%22", "pw-6", "%2C%22k%22"},       // percent-encoded
        {"password%3Dpw-7%26account%3Dme", "pw-7", "account%3Dme"},              // encoded query
        {"Authorization: Bearer eyJ.tk-8.sig", "tk-8", "Authorization"},         // a header line
        {"bearer tk-9", "tk-9", "bearer"},                                       // any case
        {"password = pw-10;", "pw-10", ";"},                                     // a description
        {R"(secret: {"a": "s-11", "b": [1]} tail)", "s-11", "tail"},             // an object in text
        {R"(secret: {"a": "}s-14]"} tail)", "s-14", "tail"},                    // brackets in its strings
        {R"({"cut": "x", "password": "pw-12)", "pw-12", "cut"},                  // cut off
        {"verifyCode='vc-13'", "vc-13", "verifyCode"},
    };
    expectMaskedInTexts(cases);
}

// An alarm picture's key and IV open its encrypted picture, and a signed address opens it for anyone until it
// expires: a log holds neither.
TEST(SARequestLogMasking, AlarmPictureKeysAndSignedAddressesAreMasked) {
    PlistValue reply = json(R"({"code": 1000, "data": {"list": [{"alarmId": "a-1", "photoUrl": {
        "url": "https://localhost:47443/alarm/p1.jpg?AWSAccessKeyId=AK01&Expires=1767225600&Signature=sig-01",
        "workingKey": "wk-01", "encryptIv": "iv-01"}}]}})");
    // Passes no request, so the record has only its "out" part.
    PlistValue out = SARequestLog::recordDictWithIn({}, reply)["out"];
    const PlistValue photo = out["data"]["list"][0]["photoUrl"];
    EXPECT_EQ(photo["workingKey"].stringValue(), kMask);
    EXPECT_EQ(photo["encryptIv"].stringValue(), kMask);
    // Compares the whole address, not a fragment: the host, the path and the other parameters must
    // come through unchanged, with only the signature's value replaced.
    EXPECT_EQ(photo["url"].stringValue(),
              "https://localhost:47443/alarm/p1.jpg?AWSAccessKeyId=AK01&Expires=1767225600&Signature=" + kMask);
    EXPECT_EQ(out["data"]["list"][0]["alarmId"].stringValue(), "a-1");
    EXPECT_EQ(out["code"].integerValue(), 1000);

    // A signature's value ends at '&', or at %26 when the address is itself encoded inside another
    // one. Other escapes belong to the value: in ab%2Bsig-04%3D, stopping at %2B would leave
    // sig-04 in the log. A text with both a key and an IV has two rows, because a row names a
    // single secret.
    const TextCase cases[] = {
        {"https://h/p.jpg?AWSAccessKeyId=AK02&Expires=17&Signature=sig-02", "sig-02", "AWSAccessKeyId=AK02&Expires=17"},
        {"https://h/p.jpg?Signature=sig-03&Expires=17", "sig-03", "&Expires=17"},               // not last
        {"https://h/p.jpg?Expires=17&Signature=ab%2Bsig-04%3D", "sig-04", "Expires=17"},        // encoded value
        {"next=https%3A%2F%2Fh%2Fp.jpg%3FExpires%3D1%26Signature%3Dsig-05%26k%3Dv", "sig-05", "%26k%3Dv"},
        {"https://s3/p.jpg?X-Amz-Date=20260101&X-Amz-Signature=sig-06&X-Amz-Expires=60", "sig-06", "X-Amz-Expires=60"},
        {"https://h/download?name=a.mp4&expires=9&signature=sig-07", "sig-07", "name=a.mp4&expires=9"},
        {R"({"workingKey": "wk-08", "encryptIv": "iv-08x", "url": "u-08"})", "wk-08", "u-08"},  // JSON in a text
        {R"({"workingKey": "wk-09", "encryptIv": "iv-09x", "url": "u-09"})", "iv-09x", "u-09"},
        {R"(cut {\"working_key\":\"wk-10\",\"n\":1})", "wk-10", R"(\"n\")"},             // escaped JSON
        {"encryptIv = iv-11; workingKey = wk-11x;", "iv-11", "encryptIv"},                    // a description
        {"encryptIv = iv-12x; workingKey = wk-12;", "wk-12", "workingKey"},
    };
    expectMaskedInTexts(cases);
}

TEST(SARequestLogMasking, JSONTextsStayJSONAndDeepNestingEndsInTheMask) {
    PlistValue record = SARequestLog::recordDictWithIn(
        PlistValue::dictionary({{"field", R"({"a": {"password": "pw", "url": "https://x/y"}})"}}), {});
    // Parses the masked text again: replacing the password must leave quotes and braces balanced,
    // so the log entry can still be read as JSON.
    PlistValue inner = json(record["in"]["field"].stringValue());
    ASSERT_TRUE(inner.isDictionary()) << record["in"]["field"].stringValue();
    EXPECT_EQ(inner["a"]["password"].stringValue(), kMask);
    EXPECT_EQ(inner["a"]["url"].stringValue(), "https://x/y");

    // A value nested past any sensible depth is masked, not walked for ever.
    PlistValue deep = "token=tk-deep";
    // Wraps the text in 200 lists of one element each, far deeper than a real request, to reach
    // the limit of the walk.
    for (int i = 0; i < 200; ++i) deep = PlistValue(NSArray{deep});
    std::string all = jsonText(SARequestLog::recordDictWithIn(PlistValue::dictionary({{"d", deep}}), {}));
    EXPECT_EQ(all.find("tk-deep"), std::string::npos);
}

TEST(SARequestLogMasking, RecordHoldsOnlyWhatThereIs) {
    // Missing parts leave no trace in the record, and neither does an empty dictionary, so a
    // reader never meets an empty "in" or "out".
    EXPECT_EQ(SARequestLog::recordDictWithIn({}, {}).count(), 0u);
    EXPECT_EQ(SARequestLog::recordDictWithIn(PlistValue::dictionary({}), {}).count(), 0u);
    PlistValue onlyOut = SARequestLog::recordDictWithIn({}, json(R"({"code": 404})"));
    EXPECT_FALSE(onlyOut.contains("in"));
    EXPECT_EQ(onlyOut["out"]["code"].integerValue(), 404);
}

// Gives each file test its own home, cleared user defaults and the means to find the log's files.
// The shared settings are saved because the switch can come from them.
class SARequestLogFiles : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        _settings = SAAppSettings::shared();
    }
    void TearDown() override {
        SAAppSettings::setShared(_settings);
        NSUserDefaults::resetStandardUserDefaults();
        RunLoopTest::TearDown();
    }
    std::string logRoot() const { return lvPathDocument() + "/RequestManageLOG"; }
    // The day appears twice, as folder and as file name. For example, sub "SaasLOG" and day
    // "2026-01-02" give RequestManageLOG/SaasLOG/2026-01-02/2026-01-02.log under the documents
    // folder.
    std::string dayFile(const std::string& sub, const std::string& day) const {
        return logRoot() + "/" + sub + "/" + day + "/" + day + ".log";
    }
    // Returns only the permission bits. A path that cannot be examined gives 0, which differs from
    // the expected 0600 and 0700, so a missing file fails the comparison.
    static mode_t modeOf(const std::string& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
    }
    NimbravaTest::ScopedTemporaryHome home;
    // Fixes the local time zone, so the day boundary and the written times do not depend on the
    // machine running the tests.
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    SAAppSettings _settings;
};

TEST_F(SARequestLogFiles, TheSwitchIsTheUserDefaultElseTheSetting) {
    SAAppSettings settings = _settings;
    settings.requestLog = true;
    SAAppSettings::setShared(settings);
    EXPECT_TRUE(SARequestLog::isOn());
    // A stored false has to beat a setting of true. That requires telling "stored as false" from
    // "not stored", since only the latter falls back to the setting; the second half checks the
    // opposite pair.
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
    EXPECT_FALSE(SARequestLog::isOn());
    settings.requestLog = false;
    SAAppSettings::setShared(settings);
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    EXPECT_TRUE(SARequestLog::isOn());
}

TEST_F(SARequestLogFiles, NothingIsWrittenAndNoFolderMadeWhileTheSwitchIsOff) {
    // Switched off explicitly, so the setting in force does not decide the result.
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
    SARequestLog::write("AcoountLOG", "https://localhost:47443 /user/login", "1000",
                        SARequestLog::recordDictWithIn(json(R"({"password": "pw"})"), {}));
    EXPECT_FALSE(std::filesystem::exists(logRoot()));
}

TEST_F(SARequestLogFiles, EntriesOfADayGoToOneFileInOrderAndMidnightStartsAnother) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    PlistValue login = json(R"({"account": "13800000000", "grantType": "password", "password": "pw-login"})");
    PlistValue reply = json(R"({"code": 1000, "msg": "ok", "data": {"accessToken": "AT-x", "refreshToken": "RT-x"}})");
    // Early in a local day, whatever earlier tests did with the clock.
    std::string clock = XQFastMethod::getCurrentTime().substr(11);
    // The clock text reads HH:MM:SS once the date and the space after it are cut off. At 13:05:20
    // this gives 13 * 3600 + 5 * 60 + 20 = 47120 seconds.
    int secondsOfDay =
        std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 + std::stoi(clock.substr(6));
    // Moves on to one minute past the next midnight. With 47120 seconds gone the step is 86400 -
    // 47120 + 60 = 39340 seconds. The minute added between the two entries below then cannot cross
    // into another day.
    loop->advance(24 * 3600 - secondsOfDay + 60);
    std::string today = XQFastMethod::getCurrentTimeWithYMD();
    std::string firstTime = XQFastMethod::getCurrentTime();
    SARequestLog::write("AcoountLOG", "https://localhost:47443 /v1/whale/api/realm/1/user/login", "1000",
                        SARequestLog::recordDictWithIn(login, reply));
    // A minute apart, so the two entries carry different times and can be found separately in the
    // file.
    loop->advance(60);
    std::string secondTime = XQFastMethod::getCurrentTime();
    SARequestLog::write("AcoountLOG", "/user/renewal", "成功回调code:1000", SARequestLog::recordDictWithIn({}, reply));

    std::string file = dayFile("AcoountLOG", today);
    std::string contents = NimbravaTest::readFile(file);
    // Fixes the layout of an entry: a line break, the time in brackets, the address, two spaces,
    // the code, then the record as JSON on the next line. The leading line break belongs to the
    // entry, which is why the first one is expected at position 0.
    size_t first = contents.find("\n[" + firstTime +
                                 "] https://localhost:47443 /v1/whale/api/realm/1/user/login  ErrorCode:1000\n{");
    // The code is a text chosen by the caller and is written as given, including characters
    // outside ASCII.
    size_t second = contents.find("\n[" + secondTime + "] /user/renewal  ErrorCode:成功回调code:1000\n{");
    ASSERT_NE(first, std::string::npos) << contents;
    ASSERT_NE(second, std::string::npos) << contents;
    EXPECT_EQ(first, 0u);
    EXPECT_LT(first, second);
    EXPECT_NE(contents.find("13800000000"), std::string::npos);
    EXPECT_NE(contents.find("grantType"), std::string::npos);
    for (const char* secret : {"pw-login", "AT-x", "RT-x"})
        EXPECT_EQ(contents.find(secret), std::string::npos) << secret;
    // Only the owner may read or write the file, and only the owner may enter the folders.
    EXPECT_EQ(modeOf(file), 0600u);
    // Climbs from the day's folder through the sub folder to the log's root. Each parent path is
    // shorter, so the length comparison ends the loop after the root and leaves the folders above
    // it unchecked.
    for (std::string folder = std::filesystem::path(file).parent_path(); folder.size() >= logRoot().size();
         folder = std::filesystem::path(folder).parent_path())
        EXPECT_EQ(modeOf(folder), 0700u) << folder;

    // A day on (past midnight): a new folder and file; the day before is left as it was.
    loop->advance(24 * 3600);
    std::string tomorrow = XQFastMethod::getCurrentTimeWithYMD();
    // Makes sure the clock really crossed midnight; otherwise the new entry would land in the same
    // file and the checks below would mean nothing.
    ASSERT_NE(tomorrow, today);
    SARequestLog::write("AcoountLOG", "https://localhost:47443 /device/list", "2301",
                        SARequestLog::recordDictWithIn({}, reply));
    EXPECT_TRUE(std::filesystem::exists(dayFile("AcoountLOG", tomorrow)));
    // The earlier contents are compared in full, so an entry added to the old day's file would be
    // noticed.
    EXPECT_EQ(NimbravaTest::readFile(file), contents);
}

TEST_F(SARequestLogFiles, ARecordPassedUnmaskedIsMaskedOnTheWayAndItsRepliesCodeStays) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    // Built by hand, without recordDictWithIn(), so nothing in it is masked yet. write() has to do
    // that itself, and still recognise the code at the top of "out" as the reply's status.
    PlistValue raw = PlistValue::dictionary({{"in", json(R"({"verifyValue": "vv-1", "code": "cd-1"})")},
                                             {"out", json(R"({"code": 2205, "data": {"token": "tk-1"}})")}});
    // The address carries a token in its query, since write() must mask that text as well as the
    // record.
    SARequestLog::write("AcoountLOG", "https://localhost:47443 /user/x?token=tk-url", "2205", raw);
    std::string contents = NimbravaTest::readFile(dayFile("AcoountLOG", XQFastMethod::getCurrentTimeWithYMD()));
    for (const char* secret : {"vv-1", "cd-1", "tk-1", "tk-url"})
        EXPECT_EQ(contents.find(secret), std::string::npos) << secret;
    // The spaces on both sides of the colon come from the JSON writer's readable layout. The
    // number must appear without quotes, while the request's code appears as the mask, whose exact
    // text the next line pins.
    EXPECT_NE(contents.find(R"("code" : 2205)"), std::string::npos) << contents;
    EXPECT_NE(contents.find(R"("code" : "***")"), std::string::npos) << contents;
}

}  // namespace

namespace {

// The alarm list's request as the device service client logs it: the day file keeps the alarms and the
// pictures' addresses, never their keys, IVs or signatures.
TEST_F(SARequestLogFiles, TheDeviceServiceLogKeepsNoAlarmPictureKeyNorSignature) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    PlistValue reply = json(R"({"code": 1000, "data": {"list": [
        {"alarmId": "al-1", "photoUrl": {"url": "https://localhost:47443/alarm/p1.jpg?AWSAccessKeyId=AK1&Expires=9&Signature=5f1e-sig",
                                          "workingKey": "0a1b2c3d-key", "encryptIv": "9e8d7c-iv"}}]}})");
    // The query holds another address in percent-encoded form, so its signature follows %3D
    // instead of '='. It sits in the address argument, outside the record, and has to be masked
    // there too.
    SARequestLog::write("SaasLOG",
                        "https://localhost:47443 /v1/message/list?next=https%3A%2F%2Fh%2Fp.jpg%3FSignature%3D77aa-sig", "1000",
                        SARequestLog::recordDictWithIn(json(R"({"deviceSn": "NBV300000003"})"), reply));
    const std::string contents =
        NimbravaTest::readFile(dayFile("SaasLOG", XQFastMethod::getCurrentTimeWithYMD()));
    for (const char* secret : {"5f1e-sig", "0a1b2c3d-key", "9e8d7c-iv", "77aa-sig"})
        EXPECT_EQ(contents.find(secret), std::string::npos) << secret << " in\n" << contents;
    // Masking must leave the log useful: the alarm's id, the device's number and the picture's
    // address up to its signature are still there.
    for (const char* kept : {"al-1", "NBV300000003", "https://localhost:47443/alarm/p1.jpg?AWSAccessKeyId=AK1&Expires=9"})
        EXPECT_NE(contents.find(kept), std::string::npos) << kept << " in\n" << contents;
}

// A whole session as the clients write it: sign-in, a renewal, a device request, sign-out; afterwards no
// file of the home (log, user defaults, the keychain's encrypted store) holds the password or a token.
TEST_F(SARequestLogFiles, NoFileOfTheHomeHoldsThePasswordOrATokenAfterASession) {
    // Four distinct texts, so a failure tells which secret was left and in which file.
    const std::string password = "Pw-7f3e-secret", access = "AT-91c2-access", refresh = "RT-44aa-refresh",
                      renewed = "AT-0b7d-renewed";
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    PlistValue login =
        PlistValue::dictionary({{"account", "13800000000"}, {"password", password}, {"grantType", "password"}});
    PlistValue loginReply = PlistValue::dictionary(
        {{"code", 1000},
         {"data",
          PlistValue::dictionary({{"accessToken", access}, {"refreshToken", refresh}, {"accessTokenExpire", 7200}})}});
    SARequestLog::write("AcoountLOG", "https://localhost:47443 /v1/whale/api/realm/1/user/login", "1000",
                        SARequestLog::recordDictWithIn(login, loginReply));
    // Mirrors what is stored at sign-in: the reply's data plus the local time under "dateStr".
    NSDictionary record = loginReply["data"].dictionaryValue();
    record["dateStr"] = XQFastMethod::getCurrentTime();
    SAUserInfo::saveToken(record);
    SAUserInfo::saveAccount("13800000000");

    PlistValue renewal = PlistValue::dictionary(
        {{"refreshToken", refresh}, {"attributes", PlistValue::dictionary({{"tenantId", "5a4e1c9b"}})}});
    // This time the expiry is a text, where the sign-in reply had a number, so both forms pass
    // through the token store.
    PlistValue renewalReply = PlistValue::dictionary(
        {{"code", 1000}, {"data", PlistValue::dictionary({{"accessToken", renewed}, {"accessTokenExpire", "7200"}})}});
    SARequestLog::write("AcoountLOG", "/user/renewal", "成功回调code:1000",
                        SARequestLog::recordDictWithIn(renewal, renewalReply));
    // Replaces only the access token's data; the renewal reply carries no refresh token of its
    // own.
    SAUserInfo::reNewToken(renewalReply["data"].dictionaryValue());
    // The same token is given in two ways: under the name Authorization, which is masked by name,
    // and in "note", an ordinary name, where only the word Bearer in the text gives it away.
    SARequestLog::write(
        "SaasLOG", "https://localhost:47443 /device/list", "1000",
        SARequestLog::recordDictWithIn(
            PlistValue::dictionary({{"headers", PlistValue::dictionary({{"Authorization", "Bearer " + renewed}})},
                                    {"note", "Bearer " + renewed}}),
            PlistValue::dictionary({{"code", 1000}})));
    // Writes the user defaults to disk now, so the scan below examines what they hold.
    NSUserDefaults::standardUserDefaults()->synchronize();
    // Proves that the session was really stored. Without it, the scan could succeed simply because
    // no token had been saved.
    ASSERT_EQ(SAUserInfo::userInfo()->token(), renewed);

    size_t scanned = 0;
    // Walks the whole home instead of a list of known files, so a secret written to an unexpected
    // place is found as well.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (!entry.is_regular_file()) continue;
        ++scanned;
        std::string contents = NimbravaTest::readFile(entry.path());
        for (const std::string& secret : {password, access, refresh, renewed})
            EXPECT_EQ(contents.find(secret), std::string::npos) << secret << " in " << entry.path();
    }
    EXPECT_GE(scanned, 3u) << "the logs, the user defaults and the keychain's store were looked at";
    // Ends the session, so later tests do not start out signed in.
    SAUserInfo::clearUserToken();
}

}  // namespace
