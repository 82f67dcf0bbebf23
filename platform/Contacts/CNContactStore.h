#pragma once
// The contacts store, as far as its permission and reading its contacts go. The store holds the
// contacts given to it (setContacts); nothing comes from the machine.
//
// Permission: not determined until set. A request while it is not determined shows the prompt, which
// the prompt answer in force (granted unless set) or, when that is cleared, answerPrompt answers; the
// answer becomes the status. A request with the status known answers at once with it (granted only
// when authorised). Completions run on a global queue, never on the caller's thread. Thread-safe.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum CNEntityType : NSInteger { CNEntityTypeContacts = 0 };

enum CNAuthorizationStatus : NSInteger {
    CNAuthorizationStatusNotDetermined = 0,
    CNAuthorizationStatusRestricted = 1,
    CNAuthorizationStatusDenied = 2,
    CNAuthorizationStatusAuthorized = 3,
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
    using AccessCompletion = std::function<void(bool granted, const std::optional<NSError>& error)>;
    using EnumerationBlock = std::function<void(const CNContact::Ptr& contact, bool* stop)>;

    static CNAuthorizationStatus authorizationStatusForEntityType(CNEntityType entityType);
    // A refusal carries an authorisation-denied error (CNErrorDomain 100).
    void requestAccessForEntityType(CNEntityType entityType, AccessCompletion completionHandler);
    // Every contact in order, with the request's keys, until *stop; false with an authorisation-denied
    // error and no call of the block unless access is authorised.
    bool enumerateContactsWithFetchRequest(const CNContactFetchRequest& fetchRequest, NSError* error,
                                           const EnumerationBlock& block);

    // Tests and the host.
    static void setAuthorizationStatus(CNAuthorizationStatus status);
    // What the person answers to the prompt; nothing keeps the prompt up until answerPrompt.
    static void setPromptAnswer(std::optional<bool> granted);
    static void answerPrompt(bool granted);
    static NSInteger promptCount();
    static void setContacts(std::vector<CNContact::Ptr> contacts);
    // Not determined, prompts answered "granted", no contacts, counts cleared, waiting requests dropped.
    static void resetForTesting();
};
