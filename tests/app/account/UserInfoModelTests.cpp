/*
 * Checks how a profile reply becomes the held user model, and when an avatar may be fetched.
 * applyProfile builds a new model, makes it the held one and stores the user id as a default,
 * which survives sign-out. An avatar fetch depends on the usrId default too, so that test changes
 * it between calls.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "account/SAUserInfoModel.h"
#include "network/SAUserInfo.h"

namespace {

PlistValue json(const std::string& text) { return NSJSONSerialization::JSONObjectWithData(std::string_view(text)); }

class UserInfoModelTest : public AccountTest::PageTest {};

TEST_F(UserInfoModelTest, TheProfileMapsItsTwoRenamedKeysAndReplacesTheHeldOne) {
    auto before = SAUserInfo::userInfo()->userInfoModel();
    // userID and icon win over the keys named like the fields. The icon wins even when empty, so
    // headPictureUrl ends up empty instead of taking the other value. The flags come as true, 1
    // and "NO" to cover mixed types.
    auto model = SAUserInfoModel::applyProfile(
        json(R"({"userID": "100001", "userId": "ignored", "icon": "", "headPictureUrl": "ignored", "nickname": "Nim",
                 "phone": "", "pwdSet": "yes", "wxBind": true, "qqBind": 1, "iosBind": "NO", "isSwitchEngineer": false})"),
        false);
    EXPECT_EQ(SAUserInfo::userInfo()->userInfoModel(), model);
    EXPECT_NE(model, before) << "replaced whole, never merged";
    EXPECT_EQ(model->userId, "100001");
    EXPECT_EQ(model->headPictureUrl, "");
    EXPECT_EQ(model->pwdSet, "yes") << "kept as sent; only \"YES\" means a password";
    EXPECT_TRUE(model->wxBind);
    EXPECT_TRUE(model->qqBind);
    EXPECT_FALSE(model->iosBind);
    EXPECT_EQ(SAUserInfo::getNickname(), "Nim");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("SA_USERID_KEY"), "100001");

    // Sign-out empties the profile; the user id default stays.
    SAUserInfo::clearUserToken();
    EXPECT_EQ(SAUserInfo::userInfo()->userInfoModel()->userId, "");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("SA_USERID_KEY"), "100001");
}

TEST_F(UserInfoModelTest, AvatarsComeOnlyOverHttpsAndOnlyForASafeAccountName) {
    const std::pair<const char*, bool> addresses[] = {
        {"https://localhost/storage/object?name=a.png", true}, {"http://localhost/a.png", false},
        {"file:///etc/passwd", false}, {"https://", false}, {"", false}, {"ftp://host/a.png", false},
    };
    for (const auto& [url, fetchable] : addresses) EXPECT_EQ(SAUserInfoModel::isFetchableAvatarURL(url), fetchable) << url;

    // Returns what the completion reported before fetchAvatar came back, or nothing if it had not
    // run yet, so comparing with false also proves an immediate refusal. Use it for refused
    // addresses alone: a later completion would write to a local that is gone.
    const auto fetch = [&](const std::string& url) {
        std::optional<bool> saved;
        SAUserInfoModel::fetchAvatar(url, [&](bool result) { saved = result; });
        return saved;
    };
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("13812345678"), "usrId");
    EXPECT_EQ(fetch("http://localhost/a.png"), false) << "refused before anything is sent";
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("../../escape"), "usrId");
    EXPECT_EQ(fetch("https://localhost/a.png"), false) << "no file named from an unsafe account";
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("usrId");
    // Without an account there is nothing to name the file after, so even an https address is
    // refused.
    EXPECT_EQ(fetch("https://localhost/a.png"), false);
}

}  // namespace
