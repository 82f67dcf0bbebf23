/*
 * Checks where the push token is kept and how an older copy in the user defaults is moved into the
 * keychain. Saving and reading go through the keychain alone; moveFromUserDefaults() empties the
 * old place only once the keychain holds a token or there is nothing worth keeping. Both stores
 * live under a temporary home and are reset around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Foundation/NSUserDefaults.h"
#include "Security/SAMKeychain.h"
#include "Security/SecItem.h"
#include "network/SAPushToken.h"
#include "support/TestSupport.h"

namespace {

class SAPushTokenTest : public testing::Test {
protected:
    void SetUp() override {
        NSUserDefaults::resetStandardUserDefaults();
        NimbravaKeychainResetForTesting();
    }
    void TearDown() override {
        NimbravaKeychainResetForTesting();
        NSUserDefaults::resetStandardUserDefaults();
    }
    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(SAPushTokenTest, TheTokenIsKeptSealedInTheKeychain) {
    EXPECT_EQ(SAPushToken::token(), "");
    ASSERT_TRUE(SAPushToken::saveToken("5a5a01"));
    ASSERT_TRUE(SAPushToken::saveToken("5a5a02"));
    EXPECT_EQ(SAPushToken::token(), "5a5a02");
    // Pins the service and account names under which the token is stored. Changing either would
    // leave tokens that were saved earlier unreachable.
    EXPECT_EQ(SAMKeychain::passwordForService("UserToken", "UserToken"), "5a5a02");
    EXPECT_EQ(NimbravaTest::readFile(NimbravaKeychainStorePath()).find("5a5a02"), std::string::npos);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("UserToken").isNull());
}

TEST_F(SAPushTokenTest, AClearTokenMovesOutOfThePreferences) {
    struct Case {
        const char* name;
        PlistValue inPreferences;
        std::string inKeychain;  // before the move
        std::string kept;
    };
    // A token already in the keychain wins over the one in the preferences, and an empty text is
    // not stored as a token. In each case the preferences entry has to be gone afterwards.
    const Case cases[] = {
        {"only in the preferences", PlistValue("cafe01"), "", "cafe01"},
        {"the keychain's is newer", PlistValue("cafe01"), "beef02", "beef02"},
        {"an empty text", PlistValue(""), "", ""},
        {"nothing to move", PlistValue(), "beef02", "beef02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one keychain, so the token kept by the previous case is removed first.
        SAMKeychain::deletePasswordForService("UserToken", "UserToken");
        if (!c.inKeychain.empty()) ASSERT_TRUE(SAPushToken::saveToken(c.inKeychain));
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject(c.inPreferences, "UserToken");
        // Puts the clear token into the file on disk, so that the search of that file below checks
        // a real removal.
        ASSERT_TRUE(defaults->synchronize());
        SAPushToken::moveFromUserDefaults();
        EXPECT_EQ(SAPushToken::token(), c.kept);
        EXPECT_TRUE(defaults->objectForKey("UserToken").isNull());
        EXPECT_EQ(NimbravaTest::readFile(defaults->path()).find("UserToken"), std::string::npos) << "still in the file";
    }
}

TEST_F(SAPushTokenTest, ATokenTheKeychainCannotTakeStaysWhereItIs) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject("cafe01", "UserToken");
    ASSERT_TRUE(defaults->synchronize());
    // A file where the keychain's folder would be: nothing can be stored.
    std::filesystem::create_directories(home.path() + "/Library");
    NimbravaTest::writeFile(home.path() + "/Library/Keychains", "");
    SAPushToken::moveFromUserDefaults();
    EXPECT_EQ(defaults->stringForKey("UserToken"), "cafe01");
    // A separate instance reads the value as well, so the token is still in the stored preferences
    // and not just in the first object's memory.
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("UserToken"), "cafe01");
}

}  // namespace
