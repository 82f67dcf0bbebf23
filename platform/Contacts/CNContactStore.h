#pragma once
// The contacts store, as far as the application uses it: whether it may read the person's contacts,
// the system prompt that asks, and reading the contacts a test put in the store.
//
// The status is kept per process: not determined until a test sets it or a prompt is answered. A
// prompt answers with what a test set (granted until set; or an error, which leaves the status as it
// was), on a global queue, never on the caller's thread, as on the platform. Asking again once the
// status is decided shows no prompt and answers with the status. Thread-safe.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum CNEntityType : NSInteger {
    CNEntityTypeContacts = 0,
};

enum CNAuthorizationStatus : NSInteger {
    CNAuthorizationStatusNotDetermined = 0,
    CNAuthorizationStatusRestricted = 1,
    CNAuthorizationStatusDenied = 2,
    CNAuthorizationStatusAuthorized = 3,
    CNAuthorizationStatusLimited = 4,
};

inline constexpr const char* CNErrorDomain = "CNErrorDomain";
inline constexpr long CNErrorCodeAuthorizationDenied = 100;

using CNKeyDescriptor = std::string;
inline const CNKeyDescriptor CNContactGivenNameKey = "givenName";
inline const CNKeyDescriptor CNContactFamilyNameKey = "familyName";
inline const CNKeyDescriptor CNContactPhoneNumbersKey = "phoneNumbers";

class CNPhoneNumber : public NSObject {
public:
    using Ptr = std::shared_ptr<CNPhoneNumber>;
    static Ptr phoneNumberWithStringValue(const std::string& stringValue);
    const std::string& stringValue() const { return _stringValue; }

private:
    std::string _stringValue;
};

struct CNLabeledValue {
    std::string label;  // "_$!<Mobile>!$_" and kin, or the person's own
    CNPhoneNumber::Ptr value;
};

// A contact as the store hands it out: only the keys fetched are filled.
class CNContact : public NSObject {
public:
    using Ptr = std::shared_ptr<CNContact>;
    static Ptr contactWithGivenName(std::string givenName, std::string familyName,
                                    std::vector<CNLabeledValue> phoneNumbers = {});

    const std::string& givenName() const { return _givenName; }
    const std::string& familyName() const { return _familyName; }
    const std::vector<CNLabeledValue>& phoneNumbers() const { return _phoneNumbers; }

private:
    friend class CNContactStore;
    std::string _givenName;
    std::string _familyName;
    std::vector<CNLabeledValue> _phoneNumbers;
};

class CNContactFetchRequest : public NSObject {
public:
    using Ptr = std::shared_ptr<CNContactFetchRequest>;
    void initWithKeysToFetch(std::vector<CNKeyDescriptor> keys) { _keysToFetch = std::move(keys); }
    const std::vector<CNKeyDescriptor>& keysToFetch() const { return _keysToFetch; }

private:
    std::vector<CNKeyDescriptor> _keysToFetch;
};

class CNContactStore : public NSObject {
public:
    using Ptr = std::shared_ptr<CNContactStore>;
    // The error is null when the request completed.
    using AccessHandler = std::function<void(bool granted, const NSError* error)>;
    using EnumerationBlock = std::function<void(const CNContact::Ptr& contact, bool* stop)>;

    static CNAuthorizationStatus authorizationStatusForEntityType(CNEntityType entityType);
    void requestAccessForEntityType(CNEntityType entityType, AccessHandler completionHandler);
    // Every contact in the store's order, with the request's keys, until *stop; false with an
    // authorisation-denied error, and no call of the block, unless access is authorised (or limited).
    bool enumerateContactsWithFetchRequest(const CNContactFetchRequest& fetchRequest, NSError* error,
                                           const EnumerationBlock& block);

    // What the system's contact picker lists: every stored contact with every key, whatever the status (the
    // picker runs apart from the application's permission).
    static std::vector<CNContact::Ptr> contactsForPicker();

    // Tests: the status, the next prompts' answer (an error instead of an answer when given), how many
    // prompts were shown; reset: not determined, prompts granted, none counted.
    static void setAuthorizationStatusForTesting(CNAuthorizationStatus status);
    static void setPromptAnswerForTesting(bool granted, std::optional<NSError> error = std::nullopt);
    static int promptCountForTesting();
    static void resetAuthorizationForTesting();
    // Tests: the contacts the store holds (none until set; the reset above leaves them).
    static void setContactsForTesting(std::vector<CNContact::Ptr> contacts);
};
