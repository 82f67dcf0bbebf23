#pragma once
// The keychain wrapper the application uses: generic passwords by service and account, in class
// operations over SecItem.h. Passwords are texts stored as their UTF-8 bytes; the data forms take the
// bytes as they are. A missing item answers nothing, with *error (when asked) in kSAMKeychainErrorDomain
// carrying the keychain's OSStatus; an empty service or account is SAMKeychainErrorBadArguments.
// Error texts never hold a password. Thread-safe.

#include <optional>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/PlistValue.h"

inline constexpr const char* kSAMKeychainErrorDomain = "com.samsoffes.samkeychain";
enum SAMKeychainErrorCode : long { SAMKeychainErrorBadArguments = -1001 };

// Keys of the account dictionaries that allAccounts gives (the keychain's attribute keys).
inline constexpr const char* kSAMKeychainAccountKey = "acct";
inline constexpr const char* kSAMKeychainCreatedAtKey = "cdat";
inline constexpr const char* kSAMKeychainLabelKey = "labl";
inline constexpr const char* kSAMKeychainLastModifiedKey = "mdat";
inline constexpr const char* kSAMKeychainWhereKey = "svce";

class SAMKeychain {
public:
    SAMKeychain() = delete;

    static std::optional<std::string> passwordForService(const std::string& service, const std::string& account,
                                                         NSError* error = nullptr);
    static std::optional<NSData> passwordDataForService(const std::string& service, const std::string& account,
                                                        NSError* error = nullptr);

    // Adds the item, or replaces the password of the existing one. A set accessibility type goes with
    // the write (on a replaced item too).
    static bool setPassword(const std::string& password, const std::string& service, const std::string& account,
                            NSError* error = nullptr);
    static bool setPasswordData(const NSData& password, const std::string& service, const std::string& account,
                                NSError* error = nullptr);

    static bool deletePasswordForService(const std::string& service, const std::string& account,
                                         NSError* error = nullptr);

    // Attribute dictionaries (kSAMKeychainAccountKey ...) of every item, or of the service's items, in
    // the order they were added; empty, with *error set to errSecItemNotFound, when there is none.
    static NSArray allAccounts(NSError* error = nullptr);
    static NSArray allAccountsForService(const std::string& service, NSError* error = nullptr);

    // The process-wide accessibility (a kSecAttrAccessible... value) given to later writes; empty (the
    // default) leaves it to the keychain, which uses kSecAttrAccessibleWhenUnlocked for new items.
    static std::string accessibilityType();
    static void setAccessibilityType(const std::string& accessibilityType);
};
