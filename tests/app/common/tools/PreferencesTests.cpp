/*
 * Checks that the settings helpers store switches, flags and login data where expected and read
 * them back, in part after the defaults were reset and loaded again from disk. Defaults and
 * keychain are shared by the whole process, so the fixture clears both around each test and puts
 * the files in a temporary home. The helpers are static and work directly on that shared state,
 * which makes the order of calls within a test its setup. The run loop supplies the clock for the
 * one test that depends on the date.
 */
#include <gtest/gtest.h>

#include "Foundation/NSUserDefaults.h"
#include "Security/SecItem.h"
#include "common/tools/QZCUserDefaultsTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

class PreferencesTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        NimbravaTest::RunLoopTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        NimbravaKeychainResetForTesting();
    }
    void TearDown() override {
        // A reset also saves the current values, so it has to happen while the temporary home is
        // still in place. As a member of the fixture, home is destroyed only after TearDown has
        // returned.
        NSUserDefaults::resetStandardUserDefaults();
        NimbravaKeychainResetForTesting();
        NimbravaTest::RunLoopTest::TearDown();
    }
    std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }
    // Constructed before SetUp runs, so the first reset and load already use the temporary folder.
    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(PreferencesTest, AFreshInstallationHasEverythingOn) {
    // The switches store the closed sense and a missing key reads as false, so an installation
    // that has stored nothing counts as not closed, which means on.
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMessagePush());
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMobileNetwork());
    EXPECT_FALSE(SAUserDefaultsTools::isEchoSuppressio());
    EXPECT_FALSE(SAUserDefaultsTools::getHomeListPicType());
    EXPECT_FALSE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
}

TEST_F(PreferencesTest, SwitchesStoreTheClosedSenseUnderTheirKeysAndReachTheDisk) {
    // The key is written out in each row because its name does not show the stored sense:
    // "isOpenMessagePush" holds true when the push is closed. An update and a read that shared a
    // wrong key would still agree with each other, so the stored key is checked separately.
    struct Case {
        void (*update)(bool);
        bool (*read)();
        const char* key;
    } cases[] = {
        {SAUserDefaultsTools::updateNeedWarnMessagePushStatus, SAUserDefaultsTools::isCloseWarnMessagePush, "isOpenWarnMessagePush"},
        {SAUserDefaultsTools::updateNeedMessagePushStatus, SAUserDefaultsTools::isCloseMessagePush, "isOpenMessagePush"},
        {SAUserDefaultsTools::updateNeedOnLinePushStatus, SAUserDefaultsTools::isCloseOnlieMessagePush, "isOpenOnliePushShake"},
        {SAUserDefaultsTools::updateNeedMessagePushVoiceStatus, SAUserDefaultsTools::isCloseMessagePushVoice, "isOpenMessagePushVoice"},
        {SAUserDefaultsTools::updateNeedMobileNetworkStatus, SAUserDefaultsTools::isCloseMobileNetwork, "isNeedMobileNetwork"},
        {SAUserDefaultsTools::updateEchoSuppressioStatus, SAUserDefaultsTools::isEchoSuppressio, "isEchoSuppressio"},
    };
    for (const auto& c : cases) {
        c.update(true);
        EXPECT_TRUE(c.read()) << c.key;
        // A fresh reader of the file sees the value: the reset saved it.
        NSUserDefaults::resetStandardUserDefaults();
        EXPECT_TRUE(defaults()->boolForKey(c.key)) << c.key;
        // Going back to false shows that an update replaces the stored value and does not merely
        // set it once.
        c.update(false);
        EXPECT_FALSE(c.read()) << c.key;
    }
}

TEST_F(PreferencesTest, PerAccountKeysNeedTheStoredUserId) {
    // No user id is stored yet, so both updates are dropped. Otherwise the touch setting would
    // land under the bare prefix "touch_", which belongs to no account.
    SAUserDefaultsTools::updateTouchIdStatus(true);
    SAUserDefaultsTools::updateHomeListTypeBigPic(true);
    EXPECT_FALSE(SAUserDefaultsTools::isOpenTouchId());
    EXPECT_TRUE(defaults()->dictionaryRepresentation().empty() ||
                !defaults()->dictionaryRepresentation().contains("touch_"));
    // With the id "u1" the touch setting goes to "touch_u1" and the list type to "u1" itself, so
    // the two do not overwrite each other.
    defaults()->setObject(PlistValue("u1"), "SA_USERID_KEY");
    SAUserDefaultsTools::updateTouchIdStatus(true);
    SAUserDefaultsTools::updateHomeListTypeBigPic(true);
    EXPECT_TRUE(defaults()->boolForKey("touch_u1"));
    EXPECT_TRUE(SAUserDefaultsTools::isOpenTouchId());
    EXPECT_TRUE(defaults()->boolForKey("u1"));
    EXPECT_TRUE(SAUserDefaultsTools::getHomeListPicType());
    defaults()->setObject(PlistValue(""), "SA_USERID_KEY");  // empty: no account
    // "touch_u1" is still stored as true, but without an account it is not consulted.
    EXPECT_FALSE(SAUserDefaultsTools::isOpenTouchId());
}

TEST_F(PreferencesTest, TheMobileDataWarningCountsOncePerCalendarDay) {
    SAUserDefaultsTools::updateMobileNetworkShowDate();
    EXPECT_TRUE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
    // The helper's date follows the loop's clock, so moving it by 86400 seconds is enough to reach
    // another day without waiting.
    loop->advance(24 * 3600);
    EXPECT_FALSE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
}

TEST_F(PreferencesTest, OlderFlags) {
    // Asking changes the state: the first call answers false and leaves a mark, and the calls
    // after it answer true. An extra call placed before this one would break the test.
    EXPECT_FALSE(QZCUserDefaultsTools::isFirstInstall());
    EXPECT_TRUE(QZCUserDefaultsTools::isFirstInstall());
    EXPECT_TRUE(QZCUserDefaultsTools::isFirstInstall());
    QZCUserDefaultsTools::keyboardShowStatus(true);
    EXPECT_TRUE(QZCUserDefaultsTools::isKeyboardShow());
    EXPECT_FALSE(QZCUserDefaultsTools::isNeedShowOpenTouchFaceIdAlert());  // not logged in
    // The alert is wanted only while logged in and not yet shown, so the login turns the answer to
    // true and recording the alert as shown turns it back.
    QZCUserDefaultsTools::loginStatus(true);
    EXPECT_TRUE(QZCUserDefaultsTools::isNeedShowOpenTouchFaceIdAlert());
    QZCUserDefaultsTools::touchFaceIdAlertHasShow(true);
    EXPECT_FALSE(QZCUserDefaultsTools::isNeedShowOpenTouchFaceIdAlert());
    EXPECT_FALSE(QZCUserDefaultsTools::isNeedShowTouchFaceIdLogin());
    QZCUserDefaultsTools::guideShowPageAndNumberSave();
    EXPECT_TRUE(QZCUserDefaultsTools::guideShowPageAndNumberGet());
}

TEST_F(PreferencesTest, TheSavedPasswordLivesInTheKeychainOnly) {
    QZCUserDefaultsTools::savePhone("13800138000", "s3cret-pw");
    EXPECT_EQ(QZCUserDefaultsTools::phone(), "13800138000");
    EXPECT_EQ(QZCUserDefaultsTools::pwd(), "s3cret-pw");
    // Waits until the defaults are written, since a search in a missing or outdated file would
    // find no password and prove nothing.
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronizeAndWait());
    std::string onDisk = NimbravaTest::readFile(home.path() + "/Library/Preferences/preferences.json");
    EXPECT_EQ(onDisk.find("s3cret-pw"), std::string::npos);
    // The keychain refuses to add a second item with the same identity, so saving again for the
    // same phone has to replace the stored password.
    QZCUserDefaultsTools::savePhone("13800138000", "second");
    EXPECT_EQ(QZCUserDefaultsTools::pwd(), "second");
    QZCUserDefaultsTools::removePhoneAndPwd();
    // After removal both give no value at all, which differs from an empty string.
    EXPECT_FALSE(QZCUserDefaultsTools::phone());
    EXPECT_FALSE(QZCUserDefaultsTools::pwd());
}

}  // namespace
