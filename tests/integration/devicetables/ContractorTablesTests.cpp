// Contractor mode's paths through the application's own request tables against the local cloud service: the
// installer's service-centre groups, the company certification record, its licence address, the picture PUT and
// the submission, the mode switch and the profile's mode, and the Wi-Fi check's test file; each member the pages
// read checked by name and type, the bodies the service heard, and every path answered, refused, failed and
// malformed.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UIKit/UIColor.h"
#include "network/requests/SAContractorRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "support/TestSupport.h"
#include "ReplyShapes.h"
#include "TablesTestSupport.h"

// A named namespace: in a unity batch the other files' helpers stand beside these.
namespace contractor_tables {

using NimbravaTest::expectShape;
using NimbravaTest::isNumberOrNumberText;
using NimbravaTest::replyKind;

// The record the pages read, by example (digits in a text stand for a number text).
const NSDictionary kRecordShape{{"enterpriseId", "id"},      {"enterpriseName", "name"},  {"contacts", "name"},
                                {"phone", "account"},        {"city", "city"},            {"enterpriseSite", "site"},
                                {"korContacts", "name"},     {"status", 1},               {"businessLicenseUrl", "url"},
                                {"createTime", "2026-12-20 08:00:00"}};

class ContractorTablesTest : public NimbravaTest::ServiceTablesTest {
protected:
    // The licence PUT's outcome: nothing, or the error the finish block got.
    std::optional<NSError> put(const std::string& url) {
        return putPicture(url, NimbravaTest::filledPicture(300, 200, UIColor::orangeColor()));
    }
    PlistValue record() {
        return send(SAMineModuleRequest::getCompanyCertificationStateWithParam, {{"phone", cloud.demoAccount()}})["data"];
    }
};

TEST_F(ContractorTablesTest, TheInstallersServiceCentreListsItsGroupsWithEveryEntryThePageRoutes) {
    const NSDictionary ask{{"appType", "IOS_ENGINEER"}};
    const PlistValue data = send(SAHomeModuleRequest::getSeverItemWithParame, ask)["data"];
    EXPECT_EQ(lastBody("/v1/ums/service_centre/list"), PlistValue(ask));
    ASSERT_TRUE(data["engineers"].isArray()) << data.description();
    ASSERT_GE(data["engineers"].count(), 1u);
    std::set<std::string> types;
    for (const auto& group : data["engineers"].arrayValue()) {
        expectShape(group, NSDictionary{{"modeName", "Tools"}, {"mode", "TOOLS"}, {"serviceInfos", NSArray{}}});
        for (const auto& item : group["serviceInfos"].arrayValue()) {
            SCOPED_TRACE(item.description());
            EXPECT_TRUE(isNumberOrNumberText(item["type"]));
            EXPECT_TRUE(isNumberOrNumberText(item["status"]));
            EXPECT_TRUE(isNumberOrNumberText(item["serviceType"]));
            for (const char* key : {"title", "photoUrl", "serviceUrl"}) EXPECT_TRUE(item[key].isString()) << key;
            EXPECT_FALSE(item["title"].stringValue().empty());
            types.insert(item["type"].isInteger() ? std::to_string(item["type"].integerValue()) : item["type"].stringValue());
        }
    }
    // The Wi-Fi check, the LAN tool, the remote-operation list and the chat.
    for (const char* type : {"1", "2", "5", "6"}) EXPECT_TRUE(types.count(type)) << "no entry of type " << type;
    // The user tab's groups stay their own.
    const PlistValue user = send(SAHomeModuleRequest::getSeverItemWithParame, {{"appType", "IOS"}})["data"];
    EXPECT_TRUE(user["afterServices"].isArray()) << user.description();
    EXPECT_EQ(replyKind(user["engineers"]), "missing");
}

TEST_F(ContractorTablesTest, ACertificationGoesFromNoRecordThroughTheLicenceAndTheSubmissionToEachStatus) {
    using M = SAMineModuleRequest;
    // No record yet: code 1000 and no record in "data".
    EXPECT_FALSE(record().isDictionary() && record().count() > 0) << record().description();
    EXPECT_EQ(lastBody("/v1/ums/enterprise/get"), PlistValue(NSDictionary{{"phone", cloud.demoAccount()}}));

    const NSDictionary ask{{"fileSuffix", "png"}};
    const PlistValue address = send(M::getCertificationFileUploadAdressWithParam, ask)["data"];
    EXPECT_EQ(lastBody("/v1/ums/get_upload_enterprise_file_url"), PlistValue(ask));
    expectShape(address, NSDictionary{{"url", "https://"}, {"fileName", "name.png"}});
    const std::string url = address["url"].stringValue(), name = address["fileName"].stringValue();
    EXPECT_TRUE(name.ends_with(".png")) << name;
    EXPECT_TRUE(url.starts_with(cloud.baseURL())) << url;
    // A tampered signature is refused, and the finish block hears it as an error; the signed address takes it.
    EXPECT_TRUE(put(url.substr(0, url.size() - 1) + (url.back() == '0' ? "1" : "0")));
    EXPECT_FALSE(put(url));

    const NSDictionary submission{{"enterpriseName", "Nimbrava75"}, {"contacts", "LinWei"},
                                  {"phone", cloud.demoAccount()},   {"city", "Hangzhou"},
                                  {"enterpriseSite", "No1Road"},    {"korContacts", ""},
                                  {"fileName", name}};
    send(M::addCompanyCertificationWithParam, submission);
    EXPECT_EQ(lastBody("/v1/ums/enterprise/add"), PlistValue(submission));

    // Under review from the moment it is sent, with the texts as sent and the licence served back as a JPEG.
    const PlistValue review = record();
    expectShape(review, kRecordShape);
    EXPECT_EQ(review["status"].integerValue(), 2);
    for (const char* key : {"enterpriseName", "contacts", "phone", "city", "enterpriseSite", "korContacts"})
        EXPECT_EQ(review[key], submission.at(key)) << key;
    const auto [status, bytes] = download(review["businessLicenseUrl"].stringValue());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xD8")) << "the JPEG that was put";

    // Each status the service's review sets reads back as that number; the record stays.
    for (const long long set : {1LL, 3LL, 4LL, 2LL}) {
        SCOPED_TRACE(set);
        cloud.setCertificationStatus(set);
        const PlistValue now = record();
        expectShape(now, kRecordShape);
        EXPECT_EQ(now["status"].integerValue(), set);
        EXPECT_EQ(now["enterpriseName"], submission.at("enterpriseName"));
    }
    // A submission again (a re-certification) is under review again, with the new texts.
    NSDictionary again = submission;
    again["city"] = "Ningbo";
    cloud.setCertificationStatus(1);
    send(M::addCompanyCertificationWithParam, again);
    EXPECT_EQ(record()["status"].integerValue(), 2);
    EXPECT_EQ(record()["city"].stringValue(), "Ningbo");
    // The record removed: none again.
    cloud.setCertificationStatus(0);
    EXPECT_FALSE(record().isDictionary() && record().count() > 0) << record().description();
}

TEST_F(ContractorTablesTest, TheModeSwitchSetsWhatTheProfileReportsAsIsSwitchEngineer) {
    using M = SAMineModuleRequest;
    const auto profileSaysContractor = [&] {
        const PlistValue profile = send(M::getUserInfoWithParame, {})["data"];
        EXPECT_EQ(replyKind(profile["isSwitchEngineer"]), "truth value") << profile.description();
        return profile["isSwitchEngineer"].boolValue();
    };
    EXPECT_FALSE(profileSaysContractor());
    for (const bool contractor : {true, false, true}) {
        SCOPED_TRACE(contractor);
        const NSDictionary body{{"switchType", contractor ? "ENGINEER" : "USER"}};
        send(M::changeTypeWithParam, body);
        EXPECT_EQ(lastBody("/v1/ums/engineer/switch"), PlistValue(body));
        EXPECT_EQ(profileSaysContractor(), contractor);
    }
    // A type the service does not know is refused and changes nothing.
    send(M::changeTypeWithParam, {{"switchType", "ADMIN"}}, 1001);
    EXPECT_TRUE(profileSaysContractor());
    // The control the walks use sets the same flag.
    cloud.setContractorMode(false);
    EXPECT_FALSE(profileSaysContractor());
}

TEST_F(ContractorTablesTest, TheWifiChecksAddressNamesTheTestFileOnThisService) {
    const PlistValue data = send(SAContractorRequest::getServerDownloadSpeedUrlWithParame, {})["data"];
    // The empty parameters go as an empty body.
    EXPECT_EQ(lastBody("/v1/udms/enterprise/download_speed"), PlistValue(std::string()));
    ASSERT_EQ(replyKind(data["fileLink"]), "text") << data.description();
    // Only the local service is asked: no public download host.
    const std::string link = data["fileLink"].stringValue();
    EXPECT_TRUE(link.starts_with(cloud.baseURL() + "/")) << link;
    // The file at that address is the one the service serves for the check, of the length in force.
    EXPECT_EQ(cloud.setSpeedTestFile(4096, 0), link);
    const auto [status, bytes] = download(link);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(bytes.size(), 4096u);
}

// Every path of contractor mode, each refused with a forced code (which reaches the success block as the
// service's answer), dropped, malformed and answered with an HTTP error (each the fail block's), then answered.
TEST_F(ContractorTablesTest, EachPathIsRefusedFailedAndMalformedAsTheCallerSeesIt) {
    using M = SAMineModuleRequest;
    struct Path {
        std::string name;
        Operation operation;
        NSDictionary parame;
        std::string path;  // the end of the path the service is told to fault
    };
    const std::vector<Path> paths{
        {"service centre", SAHomeModuleRequest::getSeverItemWithParame, {{"appType", "IOS_ENGINEER"}},
         "/v1/ums/service_centre/list"},
        {"record", M::getCompanyCertificationStateWithParam, {{"phone", cloud.demoAccount()}}, "/v1/ums/enterprise/get"},
        {"licence address", M::getCertificationFileUploadAdressWithParam, {{"fileSuffix", "png"}},
         "/v1/ums/get_upload_enterprise_file_url"},
        {"submission", M::addCompanyCertificationWithParam,
         {{"enterpriseName", "Nimbrava75"}, {"contacts", "LinWei"}, {"phone", cloud.demoAccount()}, {"city", "Hangzhou"},
          {"enterpriseSite", "No1Road"}, {"korContacts", "Zhang"}, {"fileName", "enterprise_none.png"}},
         "/v1/ums/enterprise/add"},
        {"mode switch", M::changeTypeWithParam, {{"switchType", "ENGINEER"}}, "/v1/ums/engineer/switch"},
        {"test file", SAContractorRequest::getServerDownloadSpeedUrlWithParame, {}, "/v1/udms/enterprise/download_speed"},
        {"profile", M::getUserInfoWithParame, {}, "/user/info"},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        expectEachFault(path.operation, path.parame, path.path);
    }
    // The submission answered last is the record, under review.
    EXPECT_EQ(record()["status"].integerValue(), 2);
    EXPECT_EQ(record()["korContacts"].stringValue(), "Zhang");
}

}  // namespace contractor_tables
