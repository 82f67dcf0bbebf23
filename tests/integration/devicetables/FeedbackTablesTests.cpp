// The paths of the service tab, feedback and the owner's remote-operation request through the application's
// own request tables against the local cloud service: the service-centre groups, the upload address, the
// picture PUT (only a 2xx counts), the feedback add, list and info with the stored picture served back, and
// the owner's device list and code request; each member the pages read checked by name and type.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ReplyShapes.h"
#include "TablesTestSupport.h"
#include "Foundation/NSBundle.h"
#include "UIKit/UIColor.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "support/TestSupport.h"

// A named namespace: in a unity batch the other files' helpers stand beside these.
namespace feedback_tables {

// Both uses share this id: the offered device list must contain it, and the code request names it.
const std::string kCamera = "NBV300000003";

bool isText(const PlistValue& value) { return value.isString(); }

class FeedbackTablesTest : public NimbravaTest::ServiceTablesTest {
protected:
    // The PUT's outcome: nothing, or the error the finish block got.
    std::optional<NSError> put(const std::string& url) {
        // The finish block writes into these two locals by reference, so the method has to wait
        // for it before it returns. A wait that runs out also returns nothing, just as a
        // successful PUT does; only the failed expectation on the wait tells the two apart.
        bool done = false;
        std::optional<NSError> failure;
        SAMineModuleRequest::uploadPhotoWithUrl(url, NimbravaTest::filledPicture(32, 24, UIColor::blueColor()),
                                                [&](const std::optional<PlistValue>&, const std::optional<NSError>& e) {
                                                    // The error is stored before the flag is raised, so
                                                    // the outcome is in place once the wait sees `done`.
                                                    failure = e;
                                                    done = true;
                                                });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        return failure;
    }
};

TEST_F(FeedbackTablesTest, TheServiceCentreListsItsGroupsWithTheMembersTheGridReads) {
    const PlistValue data = send(SAHomeModuleRequest::getSeverItemWithParame, {{"appType", "IOS"}})["data"];
    EXPECT_EQ(lastBody("/v1/ums/service_centre/list"), PlistValue(NSDictionary{{"appType", "IOS"}}));
    // Fatal, because the group lookups below mean nothing without a dictionary.
    ASSERT_TRUE(data.isDictionary()) << data.description();
    // The count runs over both groups, so the minimum at the end holds however the entries are
    // divided: three under "afterServices" and one under "tools" pass as well as two and two.
    size_t entries = 0;
    for (const char* group : {"afterServices", "tools"}) {
        SCOPED_TRACE(group);
        ASSERT_TRUE(data[group].isArray());
        for (const auto& item : data[group].arrayValue()) {
            ++entries;
            // These three may come as a number or as text holding one; the three after them must
            // be text.
            EXPECT_TRUE(NimbravaTest::isNumberOrNumberText(item["type"])) << item.description();
            EXPECT_TRUE(NimbravaTest::isNumberOrNumberText(item["status"])) << item.description();
            EXPECT_TRUE(NimbravaTest::isNumberOrNumberText(item["serviceType"])) << item.description();
            EXPECT_TRUE(isText(item["title"])) << item.description();
            EXPECT_TRUE(isText(item["photoUrl"])) << item.description();
            EXPECT_TRUE(isText(item["serviceUrl"])) << item.description();
        }
    }
    EXPECT_GE(entries, 4u) << "a feedback, a chat, a remote-operation and a web entry";
}

TEST_F(FeedbackTablesTest, AFeedbackWithAPictureGoesThroughEveryPathAndComesBack) {
    using M = SAMineModuleRequest;
    // One dictionary is both sent and compared with the body heard, so a member added, lost or
    // changed in kind on the way fails the test.
    const NSDictionary ask{{"businessType", 0}, {"fileSuffix", "jpg"}};
    const PlistValue address = send(M::getUploadFeedbackUrlWithParame, ask)["data"];
    EXPECT_EQ(lastBody("/v1/ums/get_upload_file_url"), PlistValue(ask));
    ASSERT_EQ(NimbravaTest::replyKind(address["url"]), "text");
    ASSERT_EQ(NimbravaTest::replyKind(address["fileName"]), "text");
    // The two go separate ways: the url is only for the PUT, while the name is what the feedback
    // carries in "pictures".
    const std::string url = address["url"].stringValue(), name = address["fileName"].stringValue();
    EXPECT_TRUE(name.ends_with(".jpg")) << name;

    // A tampered signature is refused with 403, and the finish block hears it as an error.
    const auto refused = put(url.substr(0, url.size() - 1) + (url.back() == '0' ? "1" : "0"));
    // The url just tried differs from the issued one in its last character alone: a final 0
    // becomes 1 and anything else becomes 0, so an ending of "3f" goes out as "30". The length
    // stays the same and the two can never be equal.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->localizedDescription(), NSLocalizedString("Feedback_Upload_Fail", ""));
    // No error means the picture was taken. The genuine url is tried after the altered one, so the
    // refusal must not have used it up.
    EXPECT_FALSE(put(url));

    // The picture has to be uploaded before this point, as the feedback refers to it by name only.
    const NSDictionary feedback{{"type", "EXCEPTION"}, {"problem", "the picture freezes"}, {"pictures", name},
                                {"appType", "IOS"},    {"appName", "NIMBRAVA"},          {"appVersion", "1.0.0"}};
    send(M::addFeedbackWithParame, feedback);
    EXPECT_EQ(lastBody("/v1/ums/feedback/add"), PlistValue(feedback));

    const NSDictionary page{{"pageStart", 1}, {"pageSize", 10}};
    const PlistValue list = send(M::getFeedbackListWithParame, page)["data"];
    EXPECT_EQ(lastBody("/v1/ums/feedback/list"), PlistValue(page));
    ASSERT_TRUE(list["items"].isArray());
    ASSERT_GE(list["items"].count(), 1u);
    // Row 0 is taken to be the feedback just added. The type and problem are compared with what
    // was sent, so the newest entry has to come first in the list.
    const PlistValue& item = list["items"][0];
    // Only "id" may be an integer instead of text. "answerTime" must be text too, although nothing
    // here has answered the feedback.
    for (const char* key : {"id", "type", "problem", "addTime", "answerTime", "contact"})
        EXPECT_TRUE(isText(item[key]) || (std::string(key) == "id" && item[key].isInteger())) << key << " " << item.description();
    EXPECT_TRUE(item["answerStatus"].isInteger()) << item.description();
    EXPECT_EQ(item["type"].stringValue(), "EXCEPTION");
    EXPECT_EQ(item["problem"].stringValue(), "the picture freezes");

    const NSDictionary which{{"feedbackId", item["id"].stringValue()}};
    const PlistValue info = send(M::getFeedbackInfoWithParame, which)["data"];
    EXPECT_EQ(lastBody("/v1/ums/feedback/info"), PlistValue(which));
    ASSERT_TRUE(info["pictures"].isArray());
    // One name was sent, so exactly one picture must come back, now as an address that can be
    // downloaded.
    ASSERT_EQ(info["pictures"].count(), 1u);
    ASSERT_TRUE(isText(info["pictures"][0]));
    const auto [status, bytes] = download(info["pictures"][0].stringValue());
    EXPECT_EQ(status, 200);
    // FF D8 are the two bytes that open every JPEG. Only this marker is compared, not the whole
    // picture.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xD8")) << "the JPEG that was put";

    send(M::getFeedbackInfoWithParame, {{"feedbackId", "99999999"}}, 1002);
}

TEST_F(FeedbackTablesTest, TheOwnersDeviceListAndCodeRequestCarryTheMembersThePageReads) {
    using M = SAMineModuleRequest;
    const PlistValue offered = send(M::getSupportRemoteListWithParam, {})["data"];
    ASSERT_TRUE(offered["deviceList"].isArray());
    // Other devices may be listed beside the camera. The flag is combined with its earlier value,
    // so a later device cannot clear it.
    bool listsCamera = false;
    for (const auto& device : offered["deviceList"].arrayValue()) {
        EXPECT_TRUE(isText(device["deviceId"])) << device.description();
        EXPECT_TRUE(isText(device["deviceName"])) << device.description();
        listsCamera = listsCamera || device["deviceId"].stringValue() == kCamera;
    }
    EXPECT_TRUE(listsCamera);
    // Each device is a dictionary of its own inside the array, even when there is only one.
    const NSDictionary request{{"deviceList", NSArray{NSDictionary{{"deviceId", kCamera}}}}};
    const PlistValue code = send(M::applyRemoteOperationWithParam, request)["data"];
    EXPECT_EQ(lastBody("/v1/udms/enterprise/request_remote_operations"), PlistValue(request));
    // As text the code keeps its leading zeros: "004217" has the six characters expected below,
    // while the integer would be 4217.
    EXPECT_EQ(NimbravaTest::replyKind(code["operationCode"]), "number text");
    EXPECT_EQ(code["operationCode"].stringValue().size(), 6u);
    EXPECT_EQ(NimbravaTest::replyKind(code["expiredTime"]), "text");
}

}  // namespace feedback_tables
