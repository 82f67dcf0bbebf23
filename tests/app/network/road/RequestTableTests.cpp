/*
 * Checks the request operations of the login and account modules against the wire: which method,
 * path and parameters each one sends, and how the picture uploads behave. Operations share one
 * signature, so a table can run them through sendOne, which waits for the answer and returns what
 * the service received. The uploads go straight to a full address with their own completion
 * blocks, and are checked by decoding the bytes that arrive. The last test needs no service and
 * feeds bytes directly to the JSON reader.
 */
#include <gtest/gtest.h>

#include "Foundation/NSUserDefaults.h"
#include "RoadTestSupport.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "common/tools/XQFastMethod.h"
#include "network/SAPushToken.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ReceivedRequest;
using NimbravaTest::ScriptedReply;

using RequestOperation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

// Builds on the shared fixture, whose service records each request, with a way to run one
// operation and a way to make a test picture.
class RequestTableTest : public NimbravaTest::RoadTest {
protected:
    // Runs one operation to its answer and returns the request it caused. The count is taken first
    // because the service keeps earlier requests; exactly one more must arrive, so an operation
    // that sends an extra request fails here. Whether the answer was a success is not checked.
    ReceivedRequest sendOne(RequestOperation operation, const NSDictionary& parame) {
        size_t before = service.count();
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        auto received = service.received();
        EXPECT_EQ(received.size(), before + 1);
        return received.back();
    }
    // Draws an opaque red picture at scale 1, so that a point equals a pixel and sizes can be
    // compared after a round trip through an encoded file. The image has to be taken before the
    // context is ended.
    static UIImage::Ptr picture(CGSize size) {
        UIGraphicsBeginImageContextWithOptions(size, true, 1);
        UIColor::redColor()->setFill();
        UIRectFill(CGRectMake(0, 0, size.width, size.height));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }
};

// Each operation's method, client and path; account paths go under the default realm.
TEST_F(RequestTableTest, EveryOperationNamesItsMethodClientAndPath) {
    struct Case {
        RequestOperation operation;
        std::string method;
        std::string path;
    };
    // Marks the rows that go under the default realm; a row with a bare string expects the path
    // exactly as written.
    auto account = [](const std::string& path) { return realmPath(path); };
    // The prefix does not tell the client: several /v1/ums paths and one /v1/udms path go under
    // the account realm, while others are sent bare. Nor does the name tell the method:
    // deleteTerminalDeviceWithParame goes out as a POST, and shares its path with the PUT that
    // edits a terminal. When an operation changes, its row must follow.
    const std::vector<Case> cases{
        {SALoginModuleRequest::smsSendCodeWithParame, "POST", account("/send_verify_code")},
        {SALoginModuleRequest::checkCodeisRightWithParame, "POST", account("/check_verify_code")},
        {SALoginModuleRequest::userLoginWithParame, "POST", account("/user/login")},
        {SALoginModuleRequest::registerAccountWithParame, "POST", account("/user/register")},
        {SALoginModuleRequest::resetPwdWithParame, "POST", account("/user/reset_pwd")},
        {SALoginModuleRequest::reNewTokenWithParame, "POST", account("/user/renewal")},
        {SALoginModuleRequest::getOpenIDBindWithParame, "POST", account("/user/check_social_type")},
        {SALoginModuleRequest::noLoginBindWXWithParame, "POST", account("/user/bind_social_type")},
        {SALoginModuleRequest::stopPushMsgWithParame, "POST", "/v1/mns/stop_push_msg"},
        {SAMineModuleRequest::changePhoneWithParame, "PUT", account("/user/change/auth_info")},
        {SAMineModuleRequest::bindPhoneWithParame, "POST", account("/user/bind/auth_info")},
        {SAMineModuleRequest::getChangePhoneAuthCodeWithParame, "POST", account("/v1/ums/get_modify_phone_auth_code")},
        {SAMineModuleRequest::changePasswordWithParame, "POST", account("/user/modify_pwd")},
        {SAMineModuleRequest::settingPasswordWithParame, "POST", account("/user/set_pwd")},
        {SAMineModuleRequest::cancelAccountWithParame, "POST", "/v1/ums/cancel"},
        {SAMineModuleRequest::accountHasDeviceWithParame, "POST", "/v1/udms/device/has_device"},
        {SAMineModuleRequest::checkMultiBindWithParam, "POST", "/v1/udms/safe/check_multi_bind"},
        {SAMineModuleRequest::clearMultiBind, "POST", "/v1/udms/safe/clear_multi_bind"},
        {SAMineModuleRequest::transferDeviceWithParame, "POST", account("/v1/udms/device/transfer_device")},
        {SAMineModuleRequest::getUserInfoWithParame, "GET", account("/user/info")},
        {SAMineModuleRequest::getSUserInfoWithParame, "POST", "/v1/ums/get_user_info"},
        {SAMineModuleRequest::changeAvatarWithParame, "PUT", account("/user/icon")},
        {SAMineModuleRequest::changeUsernameWithParame, "PUT", account("/user/nickname")},
        {SAMineModuleRequest::getUploadAvatarUrlWithParame, "GET", account("/user/icon")},
        {SAMineModuleRequest::logoutWithParame, "POST", account("/user/logout")},
        {SAMineModuleRequest::addFeedbackWithParame, "POST", "/v1/ums/feedback/add"},
        {SAMineModuleRequest::getUploadFeedbackUrlWithParame, "POST", "/v1/ums/get_upload_file_url"},
        {SAMineModuleRequest::getLoginBindStatusWithParame, "POST", account("/v1/ums/get_bind_status")},
        {SAMineModuleRequest::loginedUnBindWXWithParame, "POST", account("/v1/ums/unbind_openid")},
        {SAMineModuleRequest::loginedBindWXWithParame, "POST", account("/user/social_type")},
        {SAMineModuleRequest::getTerminalListWithParame, "GET", account("/user/terminals")},
        {SAMineModuleRequest::deleteTerminalDeviceWithParame, "POST", account("/user/terminal")},
        {SAMineModuleRequest::editTerminalDeviceWithParame, "PUT", account("/user/terminal")},
        {SAMineModuleRequest::getFeedbackListWithParame, "POST", "/v1/ums/feedback/list"},
        {SAMineModuleRequest::getFeedbackInfoWithParame, "POST", "/v1/ums/feedback/info"},
        {SAMineModuleRequest::getCompanyCertificationStateWithParam, "POST", "/v1/ums/enterprise/get"},
        {SAMineModuleRequest::addCompanyCertificationWithParam, "POST", "/v1/ums/enterprise/add"},
        {SAMineModuleRequest::getCertificationFileUploadAdressWithParam, "POST",
         "/v1/ums/get_upload_enterprise_file_url"},
        {SAMineModuleRequest::changeTypeWithParam, "POST", "/v1/ums/engineer/switch"},
        {SAMineModuleRequest::getSupportRemoteListWithParam, "POST", "/v1/udms/enterprise/support_remote_list"},
        {SAMineModuleRequest::applyRemoteOperationWithParam, "POST",
         "/v1/udms/enterprise/request_remote_operations"},
        {SAMineModuleRequest::acceptRemoteOperationWithParam, "POST",
         "/v1/udms/enterprise/accept_remote_operations"},
        {SAMineModuleRequest::getSupportRemoteListForContractorsWithParam, "POST",
         "/v1/udms/enterprise/remote_operations_list"},
    };
    // Signed out, only some paths are sent without waiting for a session, so without this sendOne
    // could wait for an answer that does not come.
    signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto received = sendOne(c.operation, NSDictionary{{"k", "v"}});
        EXPECT_EQ(received.method, c.method);
        EXPECT_EQ(received.path, c.path);
        // The marker parameter k must arrive with the request: in the query for a GET, in the body
        // for the rest.
        if (c.method == "GET") {
            EXPECT_EQ(received.query.count("k"), 1u);
        } else {
            EXPECT_EQ(received.body["k"].stringValue(), "v");
        }
    }
}

TEST_F(RequestTableTest, SignInRegistrationAndBindingCarryThePhonesIdentifierAndModel) {
    // These three are used before there is a session, and the test accordingly makes no signIn
    // call. The same parameters serve for all of them.
    for (RequestOperation operation : {SALoginModuleRequest::userLoginWithParame, SALoginModuleRequest::registerAccountWithParame,
                                SALoginModuleRequest::noLoginBindWXWithParame}) {
        auto received = sendOne(operation, NSDictionary{{"account", "a@b.c"}, {"grantType", "SOCIAL"},
                                                        {"authValue", "open-id"}, {"socialType", "WX"}});
        EXPECT_EQ(received.body["terminalID"].stringValue(), XQFastMethod::generateUUID().value_or(""));
        // Guards the comparison above, which would also hold if both sides were empty because no
        // identifier could be made.
        EXPECT_FALSE(received.body["terminalID"].stringValue().empty());
        EXPECT_EQ(received.body["phoneModel"].stringValue(), XQFastMethod::deviceVersion());
        // What the caller passed must survive next to the added fields.
        EXPECT_EQ(received.body["authValue"].stringValue(), "open-id");
        EXPECT_EQ(received.body["account"].stringValue(), "a@b.c");
    }
}

TEST_F(RequestTableTest, PushRegistrationNeedsAStoredPushToken) {
    signIn();
    Answers none;
    // With no push token stored, the operation does nothing at all: no request, and neither block
    // is called. A caller must not wait for an answer in that case.
    SALoginModuleRequest::upLoadUserInfoWithParame(NSDictionary{}, none.success(), none.fail());
    loop->runUntilIdle();
    EXPECT_EQ(none.answered(), 0);
    EXPECT_EQ(service.count(), 0u);

    // From here on the same operation is sent. The coordinates set next are read from the shared
    // user info and not from the parameters.
    SAPushToken::saveToken("push-token-1");
    SAUserInfo::userInfo()->setLatitude(31.2304);
    SAUserInfo::userInfo()->setLongitude(121.4737);
    auto received = sendOne(SALoginModuleRequest::upLoadUserInfoWithParame, NSDictionary{{"extra", 1}});
    EXPECT_EQ(received.path, "/v1/ums/upload_userInfo");
    const PlistValue& body = received.body;
    EXPECT_EQ(body["thirdToken"].stringValue(), "push-token-1");
    EXPECT_EQ(body["tokenType"].stringValue(), "IOS");
    EXPECT_EQ(body["appType"].stringValue(), "IOS");
    EXPECT_EQ(body["appName"].stringValue(), "NIMBRAVA");
    // Coordinates travel as text with six decimals, so 31.2304 becomes 31.230400.
    EXPECT_EQ(body["latitude"].stringValue(), "31.230400");
    EXPECT_EQ(body["longitude"].stringValue(), "121.473700");
    EXPECT_EQ(body["language"].stringValue(), XQFastMethod::getCurrentLanguage());
    EXPECT_EQ(body["appVersion"].stringValue(), XQFastMethod::currentVersion());
    EXPECT_FALSE(body["phoneVersion"].stringValue().empty());
    // The caller's own parameter is merged into the built-in fields and keeps its type as a
    // number.
    EXPECT_EQ(body["extra"].integerValue(), 1);
}

TEST_F(RequestTableTest, TheAvatarIsUploadedAsA150PointJpegWithoutTheToken) {
    signIn();
    bool finished = false;
    std::optional<NSError> error;
    // The 600 by 300 picture is scaled by a quarter to 150 by 75, so the proportions are kept. The
    // address is given in full and does not pass through the realm or the clients' base address.
    SAMineModuleRequest::uploadAvatarUrlWithUrl(service.baseURL() + "/upload/avatar.png", picture(CGSizeMake(600, 300)),
                                                [&](const std::optional<NSData>&, const std::optional<NSError>& e) {
                                                    EXPECT_TRUE(NSThread::isMainThread());
                                                    finished = true;
                                                    error = e;
                                                });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_FALSE(error);
    auto received = service.receivedFor("/upload/avatar.png");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "PUT");
    // Although signed in, the upload must not carry the session's token.
    EXPECT_EQ(received[0].authorization, "");
    auto uploaded = UIImage::imageWithData(NSData::dataWithString(received[0].rawBody));
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->size(), CGSizeMake(150, 75));
    // FF D8 is the marker that opens a JPEG file. The address ends in .png, so the format
    // evidently does not follow the name.
    EXPECT_EQ(received[0].rawBody.substr(0, 2), std::string("\xFF\xD8"));  // JPEG
}

TEST_F(RequestTableTest, TheUploadsFinishOnTheMainQueueWhenTheyFail) {
    bool avatarFinished = false;
    bool photoFinished = false;
    std::optional<NSError> photoError;
    std::optional<PlistValue> photoReply;
    // A port nobody listens on: a refused connection.
    std::string nowhere = "http://127.0.0.1:1/upload";
    SAMineModuleRequest::uploadAvatarUrlWithUrl(nowhere, picture(CGSizeMake(60, 60)),
                                                [&](const std::optional<NSData>&, const std::optional<NSError>& e) {
                                                    // The flag is set only if the block runs on the main
                                                    // thread and has an error, so either fault shows up
                                                    // as the wait below running out.
                                                    avatarFinished = NSThread::isMainThread() && e.has_value();
                                                });
    SAMineModuleRequest::uploadPhotoWithUrl(nowhere, picture(CGSizeMake(60, 60)),
                                            [&](const std::optional<PlistValue>& reply, const std::optional<NSError>& e) {
                                                // The flag records just the thread here; the error
                                                // and the missing reply are kept and checked
                                                // separately after the wait.
                                                photoFinished = NSThread::isMainThread();
                                                photoError = e;
                                                photoReply = reply;
                                            });
    ASSERT_TRUE(waitFor([&] { return avatarFinished && photoFinished; }));
    EXPECT_TRUE(photoError);
    EXPECT_FALSE(photoReply);
}

TEST_F(RequestTableTest, TheFeedbackPhotoReplyIsReadAsJson) {
    // The upload is answered with a small JSON object, which the completion block must receive
    // already parsed.
    service.setResponder([](const ReceivedRequest&) { return ScriptedReply::json(NSDictionary{{"ok", true}}); });
    std::optional<PlistValue> reply;
    bool finished = false;
    SAMineModuleRequest::uploadPhotoWithUrl(service.baseURL() + "/upload/p.png", picture(CGSizeMake(40, 20)),
                                            [&](const std::optional<PlistValue>& r, const std::optional<NSError>&) {
                                                reply = r;
                                                finished = true;
                                            });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_TRUE(reply);
    EXPECT_TRUE((*reply)["ok"].boolValue());
    // The upload is the first request this test makes, so its bytes are at index 0.
    auto uploaded = UIImage::imageWithData(NSData::dataWithString(service.received()[0].rawBody));
    ASSERT_TRUE(uploaded);
    // Unlike the avatar, the photo keeps its size: 40 by 20 goes in and comes out.
    EXPECT_EQ(uploaded->size(), CGSizeMake(40, 20));  // not redrawn
}

// Needs neither service nor run loop, so it is a plain test without the fixture. The reader takes
// raw bytes and gives back a value, or nothing if they cannot be read.
TEST(SAMineModuleRequestTest, ReturnDictionaryReadsOnlyUtf8Json) {
    struct Case {
        std::string bytes;
        bool read;
    };
    // An array at the top level counts as readable despite the method's name. In the last row C3
    // opens a two-byte UTF-8 sequence, but 28 is not a valid second byte, so the text is rejected
    // though its JSON structure is complete.
    for (const auto& c : std::vector<Case>{{R"({"a":[1,2]})", true},
                                           {"[1]", true},
                                           {"", false},
                                           {"not json", false},
                                           {R"({"a":)", false},
                                           {"{\"a\":\"\xC3\x28\"}", false}}) {
        SCOPED_TRACE(c.bytes);
        auto value = SAMineModuleRequest::returnDictionaryWithDataPath(NSData::dataWithString(c.bytes));
        // Compares only whether a value came back, not what it contains.
        EXPECT_EQ(value.has_value(), c.read);
    }
}

}  // namespace
