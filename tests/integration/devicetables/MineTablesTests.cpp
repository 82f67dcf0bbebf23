// The mine tab's paths through the application's own request tables against the local cloud service: the
// profile, the avatar's upload address, its PUT and the profile change (and its clearing), the version check,
// the agreement links with their expiry, and the company record; each member the pages read checked by name and
// type, the bodies and queries the service heard, and every path answered, refused, failed and malformed.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "ReplyShapes.h"
#include "TablesTestSupport.h"
#include "account/SAAgreementLinks.h"
#include "account/SAUserInfoModel.h"
#include "account/SAUserInfoViewController.h"
#include "mine/SAAppUpdateModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "support/TestSupport.h"

// A named namespace: in a unity batch the other files' helpers stand beside these.
namespace mine_tables {

using NimbravaTest::expectShape;
using NimbravaTest::ForcedReply;
using NimbravaTest::replyKind;

// The profile the mine tab and the user pages read, by example (digits in a text stand for a number text).
const NSDictionary kProfileShape{{"realmID", "2026"},  {"userID", "100001"},      {"account", "account"},
                                 {"nickname", "name"}, {"icon", "url"},           {"phone", "phone"},
                                 {"mail", "mail"},     {"agreementVersion", "v"}, {"privacyVersion", "v"},
                                 {"pwdSet", "YES"},    {"wxBind", false},         {"qqBind", false},
                                 {"iosBind", false},   {"isEngineer", false},     {"isSwitchEngineer", false}};
// The version check's reply: version, link, notes, forced flag and size, each a text.
const NSDictionary kVersionShape{{"aa", "V"}, {"bb", "link"}, {"cc", "notes"}, {"dd", "NO"}, {"ee", "MB"}};

long long secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The "Expires" of a link (the value after the last "?"), or nothing.
std::optional<long long> expiresOf(const std::string& link) {
    const auto mark = link.rfind('?');
    if (mark == std::string::npos) return std::nullopt;
    const std::string query = "&" + link.substr(mark + 1);
    const auto at = query.find("&Expires=");
    if (at == std::string::npos) return std::nullopt;
    const std::string value = query.substr(at + 9, query.find('&', at + 9) - at - 9);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(value);
}

class MineTablesTest : public NimbravaTest::ServiceTablesTest {
protected:
    void signInAs(const std::string& account, const std::string& password) {
        SAUserInfo::clearUserToken();
        signInWithPassword(account, password, cloud.clientId(), cloud.tenantId());
        SAUserInfo::saveAccount(account);
    }
    void SetUp() override {
        ServiceTablesTest::SetUp();
        // The account the avatar's file is kept for.
        SAUserInfo::saveAccount(cloud.demoAccount());
    }
    std::optional<NSError> put(const std::string& url) {
        return putPicture(url, NimbravaTest::filledPicture(240, 240, UIColor::greenColor()));
    }
    std::pair<long, std::string> get(const std::string& url) { return download(url); }
    PlistValue profile() {
        const PlistValue data = send(SAMineModuleRequest::getUserInfoWithParame, {})["data"];
        expectShape(data, kProfileShape);
        return data;
    }
    // The avatar's whole road for the signed-in account: address, PUT, profile change; the name used.
    std::string changeAvatar(const std::string& account) {
        using M = SAMineModuleRequest;
        const std::string name = SAUserInfoViewController::avatarObjectName("1766275200", account);
        const PlistValue address = send(M::getUploadAvatarUrlWithParame, {{"fileName", name}})["data"];
        expectShape(address, NSDictionary{{"url", "https://"}, {"fileName", "name.png"}});
        EXPECT_EQ(address["fileName"].stringValue(), name);
        EXPECT_EQ(lastRequest("GET", "/user/icon")["query"]["fileName"].stringValue(), name);
        const std::string url = address["url"].stringValue();
        EXPECT_TRUE(url.starts_with(cloud.baseURL() + "/")) << url;
        EXPECT_FALSE(put(url)) << url;
        const PlistValue changed = send(M::changeAvatarWithParame, {{"fileName", name}})["data"];
        EXPECT_EQ(lastRequest("PUT", "/user/icon")["body"], PlistValue(NSDictionary{{"fileName", name}}));
        EXPECT_EQ(replyKind(changed["icon"]), "text") << changed.description();
        return name;
    }
};

TEST_F(MineTablesTest, TheProfileNamesTheAccountWithEveryMemberThePagesRead) {
    const PlistValue data = profile();
    EXPECT_EQ(data["account"].stringValue(), cloud.demoAccount());
    EXPECT_EQ(data["realmID"].stringValue(), cloud.realm());
    // The model the mine tab keeps takes the same members, the avatar's address from "icon".
    const auto model = SAUserInfoModel::applyProfile(data, false);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->userId, data["userID"].stringValue());
    EXPECT_EQ(model->nickname, data["nickname"].stringValue());
    EXPECT_EQ(model->headPictureUrl, data["icon"].stringValue());
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("SA_USERID_KEY"), data["userID"].stringValue());
    // A nickname changed elsewhere is what the next profile reads.
    send(SAMineModuleRequest::changeUsernameWithParame, {{"nickname", "Mine76"}});
    EXPECT_EQ(profile()["nickname"].stringValue(), "Mine76");
}

TEST_F(MineTablesTest, TheAvatarGoesFromItsAddressThroughThePutToTheProfileAndIsCleared) {
    // A tampered signature is refused, and the finish block hears it as an error.
    const std::string probe = SAUserInfoViewController::avatarObjectName("1", cloud.demoAccount());
    const std::string signedURL =
        send(SAMineModuleRequest::getUploadAvatarUrlWithParame, {{"fileName", probe}})["data"]["url"].stringValue();
    ASSERT_FALSE(signedURL.empty());
    EXPECT_TRUE(put(signedURL.substr(0, signedURL.size() - 1) + (signedURL.back() == '0' ? "1" : "0")));

    const std::string name = changeAvatar(cloud.demoAccount());
    const std::string icon = profile()["icon"].stringValue();
    ASSERT_TRUE(icon.starts_with(cloud.baseURL() + "/")) << icon;
    // The picture put is served back as a JPEG, and the mine tab's fetch keeps it as the account's avatar.
    const auto [status, bytes] = get(icon);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xD8")) << "the JPEG that was put";
    std::optional<bool> saved;
    SAUserInfoModel::fetchAvatar(icon, [&](bool done) { saved = done; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }, 20));
    EXPECT_TRUE(*saved);

    // Clearing sends an empty file name: no avatar in the answer nor in the profile.
    const PlistValue cleared = send(SAMineModuleRequest::changeAvatarWithParame, {{"fileName", ""}})["data"];
    EXPECT_EQ(lastRequest("PUT", "/user/icon")["body"], PlistValue(NSDictionary{{"fileName", ""}}));
    EXPECT_EQ(cleared["icon"].stringValue(), "");
    EXPECT_EQ(profile()["icon"].stringValue(), "");
    EXPECT_FALSE(name.empty());
}

// An account whose standard Base64 holds "+", "/", "=" and a line break: the name the page builds is URL-safe
// on one line, and the whole road takes it.
TEST_F(MineTablesTest, AnAccountWhoseBase64IsNotUrlSafeStillGetsItsAvatar) {
    const std::string account = "mine.>>>???.a-long-name-that-wraps-its-base64-once@example.test";
    cloud.setAccount(account, "Mine-pass-76");
    signInAs(account, "Mine-pass-76");
    const std::string name = changeAvatar(account);
    EXPECT_EQ(name.find_first_of("+/=\r\n"), std::string::npos) << name;
    const std::string icon = profile()["icon"].stringValue();
    EXPECT_NE(icon.find(name), std::string::npos) << icon << " names not " << name;
    EXPECT_EQ(get(icon).first, 200);
}

TEST_F(MineTablesTest, TheVersionCheckAnswersThePublishedValuesAsTexts) {
    const NSDictionary ask{{"aa", "1.0.0"}, {"ff", "17.0"}};
    struct Case {
        const char* name;
        PlistValue published;
    };
    const std::vector<Case> cases{
        {"optional", PlistValue::dictionary({{"appVersion", "V2.3.4"},
                                             {"appLink", "https://localhost/app"},
                                             {"appNotes", "Faster start"},
                                             {"appForced", "NO"},
                                             {"appSize", "48.5"}})},
        {"forced", PlistValue::dictionary({{"appVersion", "2.4.0"},
                                           {"appLink", "https://localhost/app"},
                                           {"appNotes", ""},
                                           {"appForced", "YES"},
                                           {"appSize", "50MB"}})},
        {"none newer",
         PlistValue::dictionary(
             {{"appVersion", ""}, {"appLink", ""}, {"appNotes", ""}, {"appForced", "NO"}, {"appSize", ""}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.setPublished(c.published);
        const PlistValue reply = send(SAHomeModuleRequest::ACWithParame, ask);
        EXPECT_EQ(lastRequest("POST", "/app/aa")["body"], PlistValue(ask));
        const PlistValue data = reply["data"];
        ASSERT_TRUE(data.isDictionary()) << reply.description();
        for (const auto& [key, example] : kVersionShape)
            EXPECT_TRUE(data[key].isString()) << key << " in " << data.description();
        const auto model = mj_objectWithKeyValues<SAAppUpdateModel>(data);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->aa, c.published["appVersion"].stringValue());
        EXPECT_EQ(model->bb, c.published["appLink"].stringValue());
        EXPECT_EQ(model->cc, c.published["appNotes"].stringValue());
        EXPECT_EQ(model->dd, c.published["appForced"].stringValue());
        EXPECT_EQ(model->ee, c.published["appSize"].stringValue());
    }
}

TEST_F(MineTablesTest, TheAgreementLinksNameTheServicesPagesWithAnExpiryAndTheVersionsPublished) {
    cloud.setPublished(PlistValue::dictionary({{"agreementVersion", "2.0"}, {"privacyVersion", "1.5"}}));
    const long long before = secondsNow();
    const PlistValue data = send(SAShareRequest::getAgreementUrlWithParame, {})["data"];
    EXPECT_EQ(lastRequest("POST", "/v1/ums/agreement/get_enable_link")["body"],
              PlistValue(NSDictionary{{"tenantId", cloud.tenantId()}}));
    expectShape(data, NSDictionary{{"agreementLink", "https://"},
                                   {"privacyLink", "https://"},
                                   {"agreementVersion", "2.0"},
                                   {"privacyVersion", "1.5"}});
    EXPECT_EQ(data["agreementVersion"].stringValue(), "2.0");
    EXPECT_EQ(data["privacyVersion"].stringValue(), "1.5");
    const struct {
        const char* key;
        const char* page;
    } links[] = {{"agreementLink", "/web/agreement"}, {"privacyLink", "/web/privacy"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.key);
        const std::string address = data[link.key].stringValue();
        EXPECT_TRUE(address.starts_with(cloud.baseURL() + link.page)) << address;
        // Each link says until when it holds: the service's lifetime (an hour unless told) after now.
        const auto expires = expiresOf(address);
        ASSERT_TRUE(expires) << address;
        EXPECT_GE(*expires, before + 3600) << address;
        EXPECT_LE(*expires, secondsNow() + 3600) << address;
        // The page behind it is the service's own.
        const auto [status, body] = get(address);
        EXPECT_EQ(status, 200);
        EXPECT_NE(body.find("NimbravaPro"), std::string::npos) << body;
    }
    // What the about page keeps: the four values under their own names.
    std::optional<bool> stored;
    SAAgreementLinks::fetch([&](bool done) { stored = done; });
    ASSERT_TRUE(waitFor([&] { return stored.has_value(); }, 20));
    EXPECT_TRUE(*stored);
    const auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->stringForKey("agreementLink"), SAAgreementLinks::storedLink(1));
    EXPECT_TRUE(SAAgreementLinks::storedLink(1).starts_with(cloud.baseURL() + "/web/agreement"));
    EXPECT_TRUE(SAAgreementLinks::storedLink(2).starts_with(cloud.baseURL() + "/web/privacy"));
    EXPECT_EQ(defaults->stringForKey("agreementVersion"), "2.0");
    EXPECT_EQ(defaults->stringForKey("privacyVersion"), "1.5");
}

TEST_F(MineTablesTest, TheLinksExpireAfterThePublishedLifetimeOrComeAsNulls) {
    const auto links = [&] { return send(SAShareRequest::getAgreementUrlWithParame, {})["data"]; };
    struct Case {
        const char* now;
        const char* lifetime;
        long long expires;
    };
    for (const Case& c : {Case{"1766275200", "120", 1766275320}, Case{"1766275200", "0", 1766275200},
                          Case{"1700000000", "86400", 1700086400}}) {
        SCOPED_TRACE(c.lifetime);
        cloud.setPublished(
            PlistValue::dictionary({{"agreementLinkNow", c.now}, {"agreementLinkLifetime", c.lifetime}}));
        const PlistValue data = links();
        EXPECT_EQ(expiresOf(data["agreementLink"].stringValue()), c.expires) << data.description();
        EXPECT_EQ(expiresOf(data["privacyLink"].stringValue()), c.expires) << data.description();
    }
    // No links: both null, the versions still texts; what is kept is the empty text, so no page opens.
    cloud.setPublished(PlistValue::dictionary({{"agreementLinksNull", "YES"}}));
    const PlistValue data = links();
    expectShape(data, NSDictionary{{"agreementVersion", "1.0"}, {"privacyVersion", "1.0"}});
    EXPECT_TRUE(data["agreementLink"].isNull()) << data.description();
    EXPECT_TRUE(data["privacyLink"].isNull()) << data.description();
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue(std::string("https://old.example/agreement")),
                                                      "agreementLink");
    std::optional<bool> stored;
    SAAgreementLinks::fetch([&](bool done) { stored = done; });
    ASSERT_TRUE(waitFor([&] { return stored.has_value(); }, 20));
    EXPECT_TRUE(*stored);
    EXPECT_EQ(SAAgreementLinks::storedLink(1), "");
    EXPECT_EQ(SAAgreementLinks::storedLink(2), "");
}

TEST_F(MineTablesTest, TheCompanyRecordReadsEachStatusTheCertificationRowRoutes) {
    const auto record = [&] {
        const NSDictionary ask{{"phone", cloud.demoAccount()}};
        const PlistValue data = send(SAMineModuleRequest::getCompanyCertificationStateWithParam, ask)["data"];
        EXPECT_EQ(lastRequest("POST", "/v1/ums/enterprise/get")["body"], PlistValue(ask));
        return data;
    };
    // No record: the form.
    EXPECT_FALSE(record().isDictionary() && record().count() > 0) << record().description();
    for (const long long status : {2LL, 1LL, 3LL, 4LL}) {
        SCOPED_TRACE(status);
        cloud.setCertificationStatus(status);
        const PlistValue data = record();
        expectShape(data, NSDictionary{{"enterpriseId", "id"}, {"enterpriseName", "name"}, {"status", 1}});
        EXPECT_EQ(data["status"].integerValue(), status);
    }
    cloud.setCertificationStatus(0);
    EXPECT_FALSE(record().isDictionary() && record().count() > 0) << record().description();
}

// Every path of the mine tab, each refused with a forced code (which reaches the success block as the service's
// answer), dropped, malformed and answered with an HTTP error (each the fail block's), then answered.
TEST_F(MineTablesTest, EachPathIsRefusedFailedAndMalformedAsTheCallerSeesIt) {
    using M = SAMineModuleRequest;
    const std::string name = SAUserInfoViewController::avatarObjectName("1766275200", cloud.demoAccount());
    struct Path {
        std::string name;
        Operation operation;
        NSDictionary parame;
        std::string path;  // the end of the path the service is told to fault
    };
    const std::vector<Path> paths{
        {"profile", M::getUserInfoWithParame, {}, "/user/info"},
        {"avatar address", M::getUploadAvatarUrlWithParame, {{"fileName", name}}, "/user/icon"},
        {"avatar change", M::changeAvatarWithParame, {{"fileName", name}}, "/user/icon"},
        {"version check", SAHomeModuleRequest::ACWithParame, {{"aa", "1.0.0"}, {"ff", "17.0"}}, "/app/aa"},
        {"agreement links", SAShareRequest::getAgreementUrlWithParame, {}, "/v1/ums/agreement/get_enable_link"},
        {"company record",
         M::getCompanyCertificationStateWithParam,
         {{"phone", cloud.demoAccount()}},
         "/v1/ums/enterprise/get"},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        expectEachFault(path.operation, path.parame, path.path);
    }
    // The avatar's PUT to its signed address: only a 2xx counts; a dropped one is an error too.
    const std::string url = send(M::getUploadAvatarUrlWithParame, {{"fileName", name}})["data"]["url"].stringValue();
    ASSERT_FALSE(url.empty());
    for (const ForcedReply& fault : {ForcedReply{.path = "/storage/object", .httpStatus = 500},
                                     ForcedReply{.path = "/storage/object", .httpStatus = 403},
                                     ForcedReply{.path = "/storage/object", .drop = true, .times = 2}}) {
        SCOPED_TRACE(fault.httpStatus);
        cloud.force(fault);
        EXPECT_TRUE(put(url));
        cloud.reset();
    }
    EXPECT_FALSE(put(url));
    // The avatar changed last is the one the profile names.
    EXPECT_NE(profile()["icon"].stringValue().find(name), std::string::npos);
}

}  // namespace mine_tables
