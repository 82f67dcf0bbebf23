/*
 * Offers simple password calls by service and account on top of the SecItem functions. Each call
 * builds a query with itemQuery, runs it and turns a failing status into an NSError through fail.
 * The one piece of shared state is the accessibility used when passwords are stored, guarded by
 * its own mutex.
 */
#include "Security/SAMKeychain.h"

#include <mutex>

#include "Security/SecItem.h"

namespace {

std::mutex accessibilityMutex;
std::string accessibility;

// Codes come from two sets: the bad-arguments code has its own text, and other codes are taken as
// an OSStatus and described by the Security library.
NSError keychainError(long code) {
    std::string text = code == SAMKeychainErrorBadArguments ? std::string("The service or the account is missing.")
                                                           : SecCopyErrorMessageString(static_cast<OSStatus>(code));
    return NSError::errorWithDomain(kSAMKeychainErrorDomain, code, {{NSLocalizedDescriptionKey, text}});
}

// Returns false so that a bool method can report and leave in one expression.
bool fail(NSError* error, long code) {
    NSErrorSet(error, keychainError(code));
    return false;
}

// An empty name is left out and so does not narrow the query. Callers that mean a single item must
// therefore reject empty names first.
NSDictionary itemQuery(const std::string& service, const std::string& account) {
    NSDictionary query = {{kSecClass, kSecClassGenericPassword}};
    if (!service.empty()) query[kSecAttrService] = service;
    if (!account.empty()) query[kSecAttrAccount] = account;
    return query;
}

// A failing status, errSecItemNotFound included, gives an empty array with error set.
NSArray accounts(const std::string& service, NSError* error) {
    NSDictionary query = itemQuery(service, "");
    query[kSecReturnAttributes] = true;
    query[kSecMatchLimit] = kSecMatchLimitAll;
    PlistValue result;
    OSStatus status = SecItemCopyMatching(query, &result);
    if (status != errSecSuccess) {
        fail(error, status);
        return {};
    }
    return result.arrayValue();
}

}  // namespace

std::optional<std::string> SAMKeychain::passwordForService(const std::string& service, const std::string& account,
                                                           NSError* error) {
    auto data = passwordDataForService(service, account, error);
    if (!data) return std::nullopt;
    return data->string();
}

std::optional<NSData> SAMKeychain::passwordDataForService(const std::string& service, const std::string& account,
                                                          NSError* error) {
    if (service.empty() || account.empty()) {
        fail(error, SAMKeychainErrorBadArguments);
        return std::nullopt;
    }
    NSDictionary query = itemQuery(service, account);
    query[kSecReturnData] = true;
    query[kSecMatchLimit] = kSecMatchLimitOne;
    PlistValue result;
    OSStatus status = SecItemCopyMatching(query, &result);
    if (status != errSecSuccess) {
        fail(error, status);
        return std::nullopt;
    }
    return result.dataValue();
}

bool SAMKeychain::setPassword(const std::string& password, const std::string& service, const std::string& account,
                              NSError* error) {
    return setPasswordData(NSData::dataWithString(password), service, account, error);
}

bool SAMKeychain::setPasswordData(const NSData& password, const std::string& service, const std::string& account,
                                  NSError* error) {
    if (service.empty() || account.empty()) return fail(error, SAMKeychainErrorBadArguments);
    const NSDictionary query = itemQuery(service, account);
    // Read once, so the update and the add below use the same value even if another thread changes
    // it meanwhile.
    const std::string type = accessibilityType();
    NSDictionary changes = {{kSecValueData, password}};
    // When none is set the attribute is left out, and an update does not touch the item's present
    // one.
    if (!type.empty()) changes[kSecAttrAccessible] = type;

    // Update comes first, so an existing item is changed in place. For a new account the path is
    // update, errSecItemNotFound, add; the last status decides the result.
    OSStatus status = SecItemUpdate(query, changes);
    if (status == errSecItemNotFound) {
        NSDictionary attributes = query;
        attributes.insert(changes.begin(), changes.end());
        status = SecItemAdd(attributes, nullptr);
        // Another thread added it in between: replace its password instead.
        if (status == errSecDuplicateItem) status = SecItemUpdate(query, changes);
    }
    return status == errSecSuccess || fail(error, status);
}

bool SAMKeychain::deletePasswordForService(const std::string& service, const std::string& account, NSError* error) {
    if (service.empty() || account.empty()) return fail(error, SAMKeychainErrorBadArguments);
    OSStatus status = SecItemDelete(itemQuery(service, account));
    return status == errSecSuccess || fail(error, status);
}

NSArray SAMKeychain::allAccounts(NSError* error) { return accounts("", error); }

// An empty service does not filter, so it lists the same accounts as allAccounts.
NSArray SAMKeychain::allAccountsForService(const std::string& service, NSError* error) {
    return accounts(service, error);
}

// Returns a copy made under the lock, so the caller never holds a reference to the shared string.
std::string SAMKeychain::accessibilityType() {
    std::lock_guard lock(accessibilityMutex);
    return accessibility;
}

// Takes effect with later setPassword and setPasswordData calls; nothing already stored is touched
// here.
void SAMKeychain::setAccessibilityType(const std::string& accessibilityType) {
    std::lock_guard lock(accessibilityMutex);
    accessibility = accessibilityType;
}
