/*
 * Tests the signed-in session and the data kept beside it: the token record in the keychain, the
 * account list, the nickname, the avatar file and the clean-up at sign-out. The shared objects
 * live as long as the process, so state is reset around the tests, and a temporary home keeps
 * stored files apart. Storage is checked by saving, dropping the in-memory instance with
 * resetDefaultValue and calling loadUserToken, so that what is read next can only come from the
 * keychain. Time passes by advancing the loop, which lets token ages be checked without waiting.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "Security/SAMKeychain.h"
#include "account/SAUserInfoModel.h"
#include "account/SAUserListManager.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SAReNewTokenTools.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SAPreConnect.h"
#include "shell/SAPushUploadMarker.h"
#include "support/DateTestSupport.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// The two periods differ in type on purpose: 7200 is a number and "604800" a string, so one record
// covers both forms a period can arrive in.
NSDictionary loginData(const std::string& dateStr) {
    return {{"accessToken", "access-AAA"},    {"accessTokenExpire", 7200}, {"refreshToken", "refresh-RRR"},
            {"refreshTokenExpire", "604800"}, {"dateStr", dateStr},        {"userId", "u-1"}};
}

class SAUserInfoTest : public NimbravaTest::RunLoopTest {
protected:
    // The members home and zone are built before SetUp runs, so these resets already work on the
    // temporary home. Clearing the connection record lets a test compare the whole record and not
    // just its tail.
    void SetUp() override {
        RunLoopTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        SAUserInfo::resetDefaultValue();
        QZSPlayerSDK::shareInstanceSDK()->clearConnectionRecord();
    }
    // Runs while home and zone still exist, since gtest destroys the fixture only afterwards.
    // Queued requests are dropped here too, or they would be seen by the next test through the
    // shared manager.
    void TearDown() override {
        SAUserInfo::resetDefaultValue();
        SAReNewTokenTools::sharedManager()->clearSaceRequest();
        NSUserDefaults::resetStandardUserDefaults();
        RunLoopTest::TearDown();
    }
    // Reads the keychain without going through SAUserInfo, so a test can tell what is stored from
    // what the session holds in memory. The optional is empty when there is no item.
    static std::optional<std::string> storedItem() {
        return SAMKeychain::passwordForService("SA_TOKEN_KEY", "SA_TOKEN_KEY");
    }

    NimbravaTest::ScopedTemporaryHome home;
    // Shanghai keeps one offset from UTC all year, so a "dateStr" without a zone has exactly one
    // reading here.
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
};

TEST_F(SAUserInfoTest, SaveTokenFillsTheSessionAndStoresTheRecordOnlyInTheKeychain) {
    EXPECT_FALSE(SAUserInfo::exitsToken());
    SAUserInfo::saveToken(loginData("20251215 20:00:00"));
    auto session = SAUserInfo::userInfo();
    EXPECT_EQ(session->token(), "access-AAA");
    EXPECT_EQ(session->tokenValidPeriod().integerValue(), 7200);
    EXPECT_EQ(session->tiken(), "refresh-RRR");
    EXPECT_EQ(session->tikenValidPeriod().stringValue(), "604800");
    EXPECT_EQ(session->dateStr(), "20251215 20:00:00");
    EXPECT_TRUE(SAUserInfo::exitsToken());
    ASSERT_TRUE(storedItem());
    // A substring search, because the item is a whole record in which the token is one member.
    EXPECT_NE(storedItem()->find("access-AAA"), std::string::npos);

    // Nothing of the record reaches the user defaults or a file of the home but the keychain's own.
    NSUserDefaults::standardUserDefaults()->synchronize();
    // The in-memory view is searched first and the written file after it, so a token that reached
    // only one of them is still found.
    for (const auto& [key, value] : NSUserDefaults::standardUserDefaults()->dictionaryRepresentation())
        EXPECT_EQ(value.description().find("access-AAA"), std::string::npos) << key;
    std::string defaultsFile = NimbravaTest::readFile(NSUserDefaults::standardUserDefaults()->path());
    EXPECT_EQ(defaultsFile.find("access-AAA"), std::string::npos);
    EXPECT_EQ(defaultsFile.find("refresh-RRR"), std::string::npos);

    // A new process reads it back.
    SAUserInfo::resetDefaultValue();
    // Shows that resetting emptied the session and that userInfo() does not load by itself.
    // Without this check the two expectations after loadUserToken could pass on leftover memory.
    EXPECT_TRUE(SAUserInfo::userInfo()->token().empty());
    SAUserInfo::loadUserToken();
    EXPECT_EQ(SAUserInfo::userInfo()->token(), "access-AAA");
    EXPECT_EQ(SAUserInfo::userInfo()->tiken(), "refresh-RRR");
}

TEST_F(SAUserInfoTest, MissingOrWrongTypedMembersEmptyTheFieldsWithoutFailing) {
    // An old value is set first to prove that a member of the wrong type overwrites the field
    // instead of leaving it as it was.
    SAUserInfo::userInfo()->setToken("old");
    // Three outcomes: an array given for a string becomes "", a dictionary given for a period
    // becomes null, and the number 12345 given for a string is converted to "12345".
    SAUserInfo::userInfo()->setValueWithDict({{"accessToken", PlistValue::array({"x"})},
                                              {"accessTokenExpire", PlistValue::dictionary({{"a", 1}})},
                                              {"refreshToken", 12345}});
    auto session = SAUserInfo::userInfo();
    EXPECT_EQ(session->token(), "");
    EXPECT_TRUE(session->tokenValidPeriod().isNull());
    EXPECT_EQ(session->tiken(), "12345");
    EXPECT_EQ(session->dateStr(), "");
    // With neither a stamp nor a "dateStr" the age is an empty optional, not 0, which would look
    // like a token saved just now.
    EXPECT_FALSE(session->secondsSinceTokenSaved());
}

TEST_F(SAUserInfoTest, AStoredItemThatIsNotARecordCountsAsSignedOutAndStays) {
    // JSON cut off in the middle of a string. The item exists, so exitsToken must look at its
    // content and not only at its presence.
    ASSERT_TRUE(SAMKeychain::setPassword("{\"accessToken\": \"cut", "SA_TOKEN_KEY", "SA_TOKEN_KEY"));
    EXPECT_FALSE(SAUserInfo::exitsToken());
    SAUserInfo::loadUserToken();
    EXPECT_EQ(SAUserInfo::userInfo()->token(), "");
    // A failed load neither deletes nor rewrites the item.
    EXPECT_EQ(storedItem(), "{\"accessToken\": \"cut");
}

TEST_F(SAUserInfoTest, ExitsTokenHoldsForALongExpiredRecord) {
    SAUserInfo::saveToken(loginData("20200101 00:00:00"));
    EXPECT_TRUE(SAUserInfo::exitsToken());
    // The age follows the record's "dateStr" and not the moment of saveToken, which would give
    // about 0. It is years here, far above the 7200 s period, and still exitsToken is true: it
    // does not judge expiry.
    EXPECT_GT(*SAUserInfo::userInfo()->secondsSinceTokenSaved(), 7200.0);
}

TEST_F(SAUserInfoTest, TokenAgeDoesNotMoveWithTheTimeZone) {
    // Signed in "now" in Shanghai.
    std::string now = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
    SAUserInfo::saveToken(loginData(now));
    loop->advance(100);
    // The text holds whole seconds only, so the age may exceed 100 by the fraction that was cut
    // off; hence the tolerance of 1.
    EXPECT_NEAR(*SAUserInfo::userInfo()->secondsSinceTokenSaved(), 100.0, 1.0);
    // The phone travels to New York: "dateStr" read there would be 13 hours off; the age is not.
    DateTest::ScopedDefaultTimeZone travelled("America/New_York");
    EXPECT_NEAR(*SAUserInfo::userInfo()->secondsSinceTokenSaved(), 100.0, 1.0);
    // Loads again while New York is the default zone. The age stays right only if the moment fixed
    // at saving is stored with the record and "dateStr" is not parsed anew.
    SAUserInfo::resetDefaultValue();
    SAUserInfo::loadUserToken();
    EXPECT_NEAR(*SAUserInfo::userInfo()->secondsSinceTokenSaved(), 100.0, 1.0);
    EXPECT_EQ(SAUserInfo::userInfo()->dateStr(), now);
}

TEST_F(SAUserInfoTest, ARecordOfBeforeIsReadInTheLocalTimeZone) {
    // Only "dateStr" (as an older version stored it), written 300 s ago in Shanghai.
    std::string before =
        NSDateExtension::stringWithFormat(NSDate::dateWithTimeIntervalSinceNow(-300), "yyyyMMdd HH:mm:ss");
    auto session = SAUserInfo::userInfo();
    // setValueWithDict makes no stamp out of "dateStr", so the age falls back to parsing the text
    // in the current zone.
    session->setValueWithDict({{"accessToken", "a"}, {"dateStr", before}});
    EXPECT_FALSE(session->dateStamp());
    EXPECT_NEAR(*session->secondsSinceTokenSaved(), 300.0, 1.0);
    // Text that cannot be parsed gives no age at all, the same result as a missing date.
    session->setValueWithDict({{"accessToken", "a"}, {"dateStr", "not a date"}});
    EXPECT_FALSE(session->secondsSinceTokenSaved());
}

TEST_F(SAUserInfoTest, RenewalKeepsTheRefreshTokenAndResetsTheMoment) {
    SAUserInfo::saveToken(loginData("20200101 00:00:00"));
    loop->advance(30);
    // Only the access token and its period are taken over. The refresh values in this dictionary
    // differ from the stored ones to show that they are ignored, and the date is set from the
    // clock, as none is passed.
    SAUserInfo::reNewToken({{"accessToken", "access-BBB"},
                            {"accessTokenExpire", "3600"},
                            {"refreshToken", "refresh-NEW"},
                            {"refreshTokenExpire", 1}});
    auto session = SAUserInfo::userInfo();
    EXPECT_EQ(session->token(), "access-BBB");
    EXPECT_EQ(session->tokenValidPeriod().integerValue(), 3600);
    EXPECT_EQ(session->tiken(), "refresh-RRR");
    EXPECT_EQ(session->tikenValidPeriod().stringValue(), "604800");
    EXPECT_EQ(session->dateStr(), NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss"));
    // The tight tolerance shows that the age comes from an exact stamp; "dateStr" alone could be
    // off by almost a second.
    EXPECT_NEAR(*session->secondsSinceTokenSaved(), 0.0, 1e-6);
    // Reloading shows that the merged record, old refresh token with new access token, was written
    // back to the keychain.
    SAUserInfo::resetDefaultValue();
    SAUserInfo::loadUserToken();
    EXPECT_EQ(SAUserInfo::userInfo()->tiken(), "refresh-RRR");
    EXPECT_EQ(SAUserInfo::userInfo()->token(), "access-BBB");
}

TEST_F(SAUserInfoTest, ResetGivesANewEmptyInstance) {
    // Holding the old pointer keeps that object alive, so the new instance cannot reuse its
    // address and the comparison below means something.
    auto old = SAUserInfo::userInfo();
    old->setIsWeakPwd(true);
    old->userInfoModel()->userId = "u-1";
    SAUserInfo::resetDefaultValue();
    auto fresh = SAUserInfo::userInfo();
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(fresh->isWeakPwd());
    ASSERT_TRUE(fresh->userInfoModel());
    EXPECT_EQ(fresh->userInfoModel()->userId, "");
}

TEST_F(SAUserInfoTest, SaveAccountRemembersItAndIgnoresEmptyText) {
    SAUserInfo::saveAccount("13800000000");
    // Empty text must change neither the remembered account nor the list.
    SAUserInfo::saveAccount("");
    EXPECT_EQ(SAUserInfo::getAccount(), "13800000000");
    EXPECT_EQ(SAUserListManager::accounts(), std::vector<std::string>{"13800000000"});
}

// A full list loses its last entry first, then an equal entry is removed, then the new one goes to
// the front. Adding "c" to a b c d e gives a b c d, then a b d, then c a b d. Adding "b" to a b
// drops nothing for size and gives b a.
TEST(SAUserListManager, KeepsFiveNewestFirstDroppingTheOldestBeforeRemovingAnEqualOne) {
    NimbravaTest::ScopedTemporaryHome home;
    NSUserDefaults::resetStandardUserDefaults();
    struct Case {
        std::vector<std::string> before;
        std::string added;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{}, "a", {"a"}},
        {{"a", "b"}, "b", {"b", "a"}},
        {{"a", "b", "c", "d"}, "e", {"e", "a", "b", "c", "d"}},
        {{"a", "b", "c", "d", "e"}, "f", {"f", "a", "b", "c", "d"}},
        // Full: the oldest goes first, so an account already stored leaves only four behind it.
        {{"a", "b", "c", "d", "e"}, "c", {"c", "a", "b", "d"}},
        {{"a", "b"}, "", {"a", "b"}},
    };
    for (const auto& c : cases) {
        // Writes the stored list directly, so each case starts from its own "before" and not from
        // the result of the previous one.
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue(NSArray(c.before.begin(), c.before.end())),
                                                          "usrIdList");
        SAUserListManager::addAccount(c.added);
        EXPECT_EQ(SAUserListManager::accounts(), c.after) << "adding \"" << c.added << "\"";
    }
    NSUserDefaults::resetStandardUserDefaults();
}

TEST_F(SAUserInfoTest, NicknameIsStoredAndFlushed) {
    EXPECT_FALSE(SAUserInfo::getNickname());
    SAUserInfo::saveNickname("Nim");
    EXPECT_EQ(SAUserInfo::getNickname(), "Nim");
    // Drops the shared defaults object, so the nickname read next has to come from what was
    // already written out.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(SAUserInfo::getNickname(), "Nim");
}

TEST_F(SAUserInfoTest, ClearUserTokenCleansUpInOrderAndKeepsTheAccountAndAvatar) {
    SAUserInfo::saveToken(loginData("20251215 20:00:00"));
    SAUserInfo::saveAccount("user@example.com");
    SAUserInfo::saveNickname("Nim");
    // A picture of its own, told from the default one by its size.
    auto picture = UIImage::imageNamed("cell_arrow");
    ASSERT_TRUE(picture);
    // The avatar is recognised by size further down, so the test would prove nothing if both
    // pictures were equally wide.
    ASSERT_NE(picture->size().width, UIImage::imageNamed("home_header")->size().width);
    ASSERT_TRUE(SAUserInfo::saveUserAvatarWithImage(picture));
    SAPreConnect::preconnectDic()["SN1"] = "{}";
    // Marked with the same token that loginData puts in the session, which is what ties the marker
    // to this sign-in.
    SAPushUploadMarker::markUploaded("push-1", "access-AAA");
    SAReNewTokenTools::sharedManager()->saveRequest("/user/info", "", {}, "GET", false, nullptr, nullptr);
    auto before = SAUserInfo::userInfo();

    SAUserInfo::clearUserToken();

    EXPECT_TRUE(SAPreConnect::preconnectDic().empty());
    EXPECT_FALSE(SAPushUploadMarker::isUploaded("push-1", "access-AAA"));
    EXPECT_FALSE(SAUserInfo::exitsToken());
    EXPECT_FALSE(storedItem());
    EXPECT_FALSE(SAUserInfo::getNickname());
    EXPECT_NE(SAUserInfo::userInfo(), before);
    EXPECT_EQ(SAUserInfo::userInfo()->token(), "");
    EXPECT_TRUE(SAReNewTokenTools::sharedManager()->requests().empty());
    // Seventeen entries: the preconnection clear, then channels 1 to 16. Comparing the whole
    // vector also catches an extra, missing or reordered call.
    std::vector<std::string> expected{"playerPreconnectionClear"};
    for (int ch = 1; ch <= 16; ++ch) expected.push_back("disconnect:" + std::to_string(ch));
    EXPECT_EQ(QZSPlayerSDK::shareInstanceSDK()->connectionRecord(), expected);

    EXPECT_EQ(SAUserInfo::getAccount(), "user@example.com");
    auto avatar = SAUserInfo::getUserAvatar();
    ASSERT_TRUE(avatar);
    // Compares pixels, not points, because a picture read back from a file may carry another
    // scale: 20 points at 2x and 40 points at 1x are both 40 pixels.
    EXPECT_EQ(avatar->size().width * avatar->scale(), picture->size().width * picture->scale());
    EXPECT_EQ(avatar->size().height * avatar->scale(), picture->size().height * picture->scale());
    EXPECT_TRUE(
        NSFileManager::defaultManager()->fileExistsAtPath(*SAUserInfo::avatarPathForAccount("user@example.com")));
}

TEST_F(SAUserInfoTest, ThePushMarkerStaysWhenNoTokenWasHeld) {
    SAPushUploadMarker::markUploaded("push-1", "access-OLD");
    SAUserInfo::clearUserToken();
    EXPECT_TRUE(SAPushUploadMarker::isUploaded("push-1", "access-OLD"));
    // The marker outlives clearUserToken in this case, so the test removes it itself.
    SAPushUploadMarker::forget();
}

TEST_F(SAUserInfoTest, AvatarFileFollowsTheAccountAndItsName) {
    EXPECT_FALSE(SAUserInfo::saveUserAvatarWithImage(UIImage::imageNamed("home_header")));  // no account yet
    SAUserInfo::saveAccount("13800000000");
    auto fallback = SAUserInfo::getUserAvatar();
    ASSERT_TRUE(fallback);
    // Without a file the getter hands out the default picture, the very same object, and not null.
    EXPECT_EQ(fallback, UIImage::imageNamed("home_header"));
    EXPECT_FALSE(SAUserInfo::clearUserAvatar());
    EXPECT_FALSE(SAUserInfo::updateUserAvatarWithName("13900000000"));  // no source

    ASSERT_TRUE(SAUserInfo::saveUserAvatarWithImage(UIImage::imageNamed("home_header")));
    std::string path = lvPathDocument() + "/avatar_13800000000.png";
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask removes the file type bits; what remains must be read and write for the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    auto png = NimbravaTest::readFile(path);
    // A PNG file starts with one non-text byte followed by these three letters, so the comparison
    // begins at index 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");

    ASSERT_TRUE(SAUserInfo::updateUserAvatarWithName("13900000000"));
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    // Gives both accounts a file and ends with 13800000000 as the current one, so the update below
    // has a source and fails only because its target is taken.
    SAUserInfo::saveAccount("13900000000");
    ASSERT_TRUE(SAUserInfo::saveUserAvatarWithImage(UIImage::imageNamed("home_header")));
    SAUserInfo::saveAccount("13800000000");
    ASSERT_TRUE(SAUserInfo::saveUserAvatarWithImage(UIImage::imageNamed("home_header")));
    EXPECT_FALSE(SAUserInfo::updateUserAvatarWithName("13900000000"));  // the target exists
    EXPECT_TRUE(SAUserInfo::clearUserAvatar());
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
}

TEST_F(SAUserInfoTest, AnAccountThatIsNotASafeFileNameGetsNoAvatarFile) {
    for (std::string account : {"../escape", "a/b", "..", "a\\b"}) {
        // Stored directly under the key, so the result does not depend on how saveAccount treats
        // such names.
        NSUserDefaults::standardUserDefaults()->setObject(account, "usrId");
        EXPECT_FALSE(SAUserInfo::avatarPathForAccount(account)) << account;
        EXPECT_FALSE(SAUserInfo::saveUserAvatarWithImage(UIImage::imageNamed("home_header"))) << account;
        EXPECT_TRUE(SAUserInfo::getUserAvatar()) << account;  // the default picture
    }
    SAUserInfo::saveAccount("13800000000");
    EXPECT_FALSE(SAUserInfo::updateUserAvatarWithName("../13900000000"));
    // Dots inside a name are fine; it is path separators and the name ".." that yield no path.
    EXPECT_EQ(*SAUserInfo::avatarPathForAccount("a.b@example.com"), lvPathDocument() + "/avatar_a.b@example.com.png");
}

TEST_F(SAUserInfoTest, ClearPlayerLinkDisconnectsTheSixteenWindowsInOrder) {
    SAUserInfo::userInfo()->clearPlayerLink();
    auto record = QZSPlayerSDK::shareInstanceSDK()->connectionRecord();
    // Unlike clearUserToken, this leaves no preconnection entry, so the count is 16 and not 17.
    ASSERT_EQ(record.size(), 16u);
    EXPECT_EQ(record.front(), "disconnect:1");
    EXPECT_EQ(record.back(), "disconnect:16");
}

}  // namespace
