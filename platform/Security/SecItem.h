#pragma once
// The keychain: generic passwords, found by service and account, and RSA keys, found by application
// tag, behind the platform's four item functions. Queries, attributes and results are property-list dictionaries whose keys are the
// constants below.
//
// Items live in one store file, <home>/Library/Keychains/keychain.json (mode 0600, folder 0700),
// replaced atomically on every change. The whole item list, names and values, is encrypted with
// AES-256-GCM under a random 32-byte key kept beside it in keychain.key (0600), made on the first
// write. This protects against the store file alone leaking (a backup, a copied file); it does not
// protect against someone who can read the whole home folder, key file included. A store that cannot
// be read back (corrupt, or not made with the key beside it) is moved aside, never overwritten, and
// reported through the problem handler; the keychain then starts empty.
//
// The store follows the home folder: after $NIMBRAVA_HOME changes, the next call loads the store of
// the new home. All functions are thread-safe, and safe between processes sharing a home: each call
// holds keychain.lock and reads the store again when another process replaced it, and a second process
// takes the key the first one made. Item values never reach a log or an error text.

#include <functional>
#include <string>

#include "Foundation/NSError.h"
#include "Foundation/PlistValue.h"
#include "Security/SecBase.h"
#include "Security/SecKey.h"

// Item class. Generic passwords and keys are kept; the other classes answer errSecUnimplemented.
inline constexpr const char* kSecClass = "class";
inline constexpr const char* kSecClassGenericPassword = "genp";
inline constexpr const char* kSecClassInternetPassword = "inet";
inline constexpr const char* kSecClassCertificate = "cert";
inline constexpr const char* kSecClassKey = "keys";
inline constexpr const char* kSecClassIdentity = "idnt";

// Attributes (texts). Service, account and access group together name an item.
inline constexpr const char* kSecAttrService = "svce";
inline constexpr const char* kSecAttrAccount = "acct";
inline constexpr const char* kSecAttrAccessGroup = "agrp";  // stored; there is no sharing between programs
inline constexpr const char* kSecAttrLabel = "labl";
inline constexpr const char* kSecAttrAccessible = "pdmn";   // stored and matched, not enforced
inline constexpr const char* kSecAttrCreationDate = "cdat";      // read only (dates)
inline constexpr const char* kSecAttrModificationDate = "mdat";  // read only (dates)

// Attributes of keys. The application tag is data (a text is taken as its UTF-8 bytes); the type and
// class are texts of the values below. A key's name is its tag, type, class and access group.
inline constexpr const char* kSecAttrKeyType = "type";
inline constexpr const char* kSecAttrApplicationTag = "atag";
inline constexpr const char* kSecAttrKeyClass = "kcls";
inline constexpr const char* kSecAttrKeyTypeRSA = "42";  // the only type kept
inline constexpr const char* kSecAttrKeyClassPublic = "0";
inline constexpr const char* kSecAttrKeyClassPrivate = "1";
inline constexpr const char* kSecAttrKeyClassSymmetric = "2";  // not kept: errSecUnimplemented

// Values of kSecAttrAccessible. An item added without one gets kSecAttrAccessibleWhenUnlocked.
inline constexpr const char* kSecAttrAccessibleWhenUnlocked = "ak";
inline constexpr const char* kSecAttrAccessibleAfterFirstUnlock = "ck";
inline constexpr const char* kSecAttrAccessibleAlways = "dk";
inline constexpr const char* kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly = "akpu";
inline constexpr const char* kSecAttrAccessibleWhenUnlockedThisDeviceOnly = "aku";
inline constexpr const char* kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly = "cku";
inline constexpr const char* kSecAttrAccessibleAlwaysThisDeviceOnly = "dku";

// The secret (data). For a key its PKCS#1 DER: RSAPublicKey or RSAPrivateKey, by its key class; an
// add whose data is not such a key answers errSecDecode.
inline constexpr const char* kSecValueData = "v_Data";

// What a search or an add returns (booleans), and how many (kSecMatchLimitOne, the default,
// kSecMatchLimitAll, or a number).
inline constexpr const char* kSecReturnData = "r_Data";
inline constexpr const char* kSecReturnAttributes = "r_Attributes";
inline constexpr const char* kSecReturnRef = "r_Ref";  // keys, through the SecKeyRef forms below
inline constexpr const char* kSecMatchLimit = "m_Limit";
inline constexpr const char* kSecMatchLimitOne = "m_LimitOne";
inline constexpr const char* kSecMatchLimitAll = "m_LimitAll";

// Every key of a query or attribute dictionary must be one that the function takes (else errSecParam);
// attribute values must be texts and kSecValueData data. The query's attributes must all be equal
// for an item to match; a missing attribute matches any value.
//
// Result of a search (and of an add, when it asks for a return): with kSecReturnAttributes a
// dictionary of the attributes (kSecClass, service, account, access group when set, label when set,
// accessibility, the two dates) plus kSecValueData when kSecReturnData is also asked; with only
// kSecReturnData the data; nothing asked, null. With more than one allowed by kSecMatchLimit, an
// array of those in the order the items were added. result may be null.
// A query for a key's class, type or tag needs kSecClassKey; one for service or account a generic
// password (errSecParam otherwise). kSecReturnRef here answers errSecParam.
OSStatus SecItemAdd(const NSDictionary& attributes, PlistValue* result);
OSStatus SecItemCopyMatching(const NSDictionary& query, PlistValue* result);
inline OSStatus SecItemAdd(const NSDictionary& attributes, std::nullptr_t) {
    return SecItemAdd(attributes, static_cast<PlistValue*>(nullptr));
}
inline OSStatus SecItemCopyMatching(const NSDictionary& query, std::nullptr_t) {
    return SecItemCopyMatching(query, static_cast<PlistValue*>(nullptr));
}
// The key forms: kSecClassKey with kSecReturnRef YES, one item, nothing else returned (errSecParam
// otherwise). *result is the key (nil on failure); errSecDecode when the stored key does not load.
OSStatus SecItemAdd(const NSDictionary& attributes, SecKeyRef* result);
OSStatus SecItemCopyMatching(const NSDictionary& query, SecKeyRef* result);
// Changes every matching item (errSecDuplicateItem, changing none, when that would give two items
// the same name).
OSStatus SecItemUpdate(const NSDictionary& query, const NSDictionary& attributesToUpdate);
// Removes every matching item.
OSStatus SecItemDelete(const NSDictionary& query);

// Where the store of the current home lives.
std::string NimbravaKeychainStorePath();

// Told, once per incident, when a store could not be read and was moved aside; the error says which
// file and where it went (never an item's contents). By default the note goes to standard error.
// Pass an empty function to go back to the default.
void NimbravaKeychainSetProblemHandler(std::function<void(const NSError&)> handler);

// Tests only: forgets the loaded store, so that the next call reads it from disk again.
void NimbravaKeychainResetForTesting();
