#include <gtest/gtest.h>

#include "Security/SAMKeychain.h"
#include "Security/SecItem.h"
#include "support/TestSupport.h"

namespace {

const std::string service = "com.nimbrava.pro";

class SAMKeychainTest : public testing::Test {
protected:
    void SetUp() override { NimbravaKeychainResetForTesting(); }
    void TearDown() override {
        SAMKeychain::setAccessibilityType("");
        NimbravaKeychainResetForTesting();
    }
    static std::string accessibilityOf(const std::string& account) {
        PlistValue result;
        SecItemCopyMatching({{kSecClass, kSecClassGenericPassword},
                             {kSecAttrService, service},
                             {kSecAttrAccount, account},
                             {kSecReturnAttributes, true}},
                            &result);
        return result[kSecAttrAccessible].stringValue();
    }

    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(SAMKeychainTest, SetReadReplaceDelete) {
    NSError error;
    EXPECT_EQ(SAMKeychain::passwordForService(service, "keypwdlocal", &error), std::nullopt);
    EXPECT_EQ(error.domain, kSAMKeychainErrorDomain);
    EXPECT_EQ(error.code, errSecItemNotFound);

    ASSERT_TRUE(SAMKeychain::setPassword("first", service, "keypwdlocal"));
    EXPECT_EQ(SAMKeychain::passwordForService(service, "keypwdlocal"), "first");
    ASSERT_TRUE(SAMKeychain::setPassword("second", service, "keypwdlocal"));
    EXPECT_EQ(SAMKeychain::passwordForService(service, "keypwdlocal"), "second");
    NimbravaKeychainResetForTesting();
    EXPECT_EQ(SAMKeychain::passwordForService(service, "keypwdlocal"), "second");

    EXPECT_TRUE(SAMKeychain::deletePasswordForService(service, "keypwdlocal"));
    EXPECT_EQ(SAMKeychain::passwordForService(service, "keypwdlocal"), std::nullopt);
    error = {};
    EXPECT_FALSE(SAMKeychain::deletePasswordForService(service, "keypwdlocal", &error));
    EXPECT_EQ(error.code, errSecItemNotFound);
}

TEST_F(SAMKeychainTest, DataKeepsEveryByte) {
    const NSData bytes(std::vector<uint8_t>{0, 1, 0xff, 0, 'a'});
    ASSERT_TRUE(SAMKeychain::setPasswordData(bytes, service, "SA_TOKEN_KEY"));
    EXPECT_EQ(SAMKeychain::passwordDataForService(service, "SA_TOKEN_KEY"), bytes);
}

TEST_F(SAMKeychainTest, MissingServiceOrAccountIsABadArgument) {
    for (auto [serviceName, account] : {std::pair{"", "a"}, std::pair{"svc", ""}}) {
        NSError error;
        EXPECT_FALSE(SAMKeychain::setPassword("secret-value", serviceName, account, &error));
        EXPECT_EQ(error.code, SAMKeychainErrorBadArguments);
        EXPECT_EQ(error.localizedDescription().find("secret-value"), std::string::npos);
        error = {};
        EXPECT_EQ(SAMKeychain::passwordForService(serviceName, account, &error), std::nullopt);
        EXPECT_EQ(error.code, SAMKeychainErrorBadArguments);
        EXPECT_FALSE(SAMKeychain::deletePasswordForService(serviceName, account));
    }
}

TEST_F(SAMKeychainTest, Accounts) {
    NSError error;
    EXPECT_TRUE(SAMKeychain::allAccounts(&error).empty());
    EXPECT_EQ(error.code, errSecItemNotFound);

    ASSERT_TRUE(SAMKeychain::setPassword("a", service, "13800000001"));
    ASSERT_TRUE(SAMKeychain::setPassword("b", service, "DDKeychainUUIDAccount"));
    ASSERT_TRUE(SAMKeychain::setPassword("c", "other", "13800000002"));

    auto mine = SAMKeychain::allAccountsForService(service);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0][kSAMKeychainAccountKey].stringValue(), "13800000001");
    EXPECT_EQ(mine[1][kSAMKeychainAccountKey].stringValue(), "DDKeychainUUIDAccount");
    EXPECT_EQ(mine[0][kSAMKeychainWhereKey].stringValue(), service);
    EXPECT_FALSE(mine[0].contains(kSecValueData)) << "account lists never carry passwords";
    EXPECT_EQ(SAMKeychain::allAccounts().size(), 3u);
}

TEST_F(SAMKeychainTest, TheAccessibilityTypeGoesWithLaterWrites) {
    ASSERT_TRUE(SAMKeychain::setPassword("x", service, "before"));
    EXPECT_EQ(accessibilityOf("before"), kSecAttrAccessibleWhenUnlocked);

    SAMKeychain::setAccessibilityType(kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
    ASSERT_TRUE(SAMKeychain::setPassword("y", service, "DDKeychainUUIDAccount"));
    EXPECT_EQ(accessibilityOf("DDKeychainUUIDAccount"), kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
    ASSERT_TRUE(SAMKeychain::setPassword("z", service, "before"));
    EXPECT_EQ(accessibilityOf("before"), kSecAttrAccessibleWhenUnlockedThisDeviceOnly);

    SAMKeychain::setAccessibilityType("not a type");
    NSError error;
    EXPECT_FALSE(SAMKeychain::setPassword("w", service, "later", &error));
    EXPECT_EQ(error.code, errSecParam);
}

}  // namespace
