/*
 * Keeps one process-wide permission record and one contact list, and plays the permission prompt
 * against them. A request settles an undetermined status from the preset answer and reports the
 * result on a global queue. Enumeration checks that status and then hands out filtered copies,
 * while the picker's list skips the check. The state sits in function-local statics rather than in
 * store objects, so two stores see the same data.
 */
#include "Contacts/CNContactStore.h"

#include <algorithm>
#include <mutex>

#include "Foundation/NSDispatch.h"

namespace {

// The member defaults are also the reset state, because a reset assigns a fresh ContactsState.
struct ContactsState {
    CNAuthorizationStatus status = CNAuthorizationStatusNotDetermined;
    bool promptAnswer = true;
    std::optional<NSError> promptError;
    int prompts = 0;
};

// Guards both the permission record and the contact list. It is not recursive, so code holding it
// must not call a function here that locks it again.
std::mutex& contactsMutex() {
    static std::mutex mutex;
    return mutex;
}

ContactsState& authorization() {
    static ContactsState state;
    return state;
}

std::vector<CNContact::Ptr>& storedContacts() {
    static std::vector<CNContact::Ptr> contacts;
    return contacts;
}

bool allowsReading(CNAuthorizationStatus status) {
    return status == CNAuthorizationStatusAuthorized || status == CNAuthorizationStatusLimited;
}

NSError deniedError() { return NSError::errorWithDomain(CNErrorDomain, CNErrorCodeAuthorizationDenied); }

}  // namespace

CNPhoneNumber::Ptr CNPhoneNumber::phoneNumberWithStringValue(const std::string& stringValue) {
    auto number = NSAlloc<CNPhoneNumber>();
    number->_stringValue = stringValue;
    return number;
}

CNContact::Ptr CNContact::contactWithGivenName(std::string givenName, std::string familyName,
                                               std::vector<CNLabeledValue> phoneNumbers) {
    auto contact = NSAlloc<CNContact>();
    contact->_givenName = std::move(givenName);
    contact->_familyName = std::move(familyName);
    contact->_phoneNumbers = std::move(phoneNumbers);
    return contact;
}

CNAuthorizationStatus CNContactStore::authorizationStatusForEntityType(CNEntityType) {
    std::lock_guard lock(contactsMutex());
    return authorization().status;
}

void CNContactStore::requestAccessForEntityType(CNEntityType, AccessHandler completionHandler) {
    bool granted = false;
    std::optional<NSError> error;
    {
        std::lock_guard lock(contactsMutex());
        auto& state = authorization();
        // A preset error counts as a prompt but leaves the status undetermined, so the next
        // request prompts again. An answer settles the status, and later requests skip this block.
        if (state.status == CNAuthorizationStatusNotDetermined) {
            ++state.prompts;
            if (state.promptError)
                error = state.promptError;
            else
                state.status = state.promptAnswer ? CNAuthorizationStatusAuthorized : CNAuthorizationStatusDenied;
        }
        granted = !error && allowsReading(state.status);
        // Fills in the error for a decided refusal: with Denied or Restricted, granted is false
        // and the handler gets the denied error. A prompt's own error is kept.
        if (!error && !granted && state.status != CNAuthorizationStatusNotDetermined) error = deniedError();
    }
    // Without a handler the prompt has still been counted and the status changed.
    if (!completionHandler) return;
    // Queued after the lock is released, so the handler may call the store. The block holds its
    // own copy of the error, and the pointer passed is good only during the call.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [handler = std::move(completionHandler), granted, error] { handler(granted, error ? &*error : nullptr); });
}

bool CNContactStore::enumerateContactsWithFetchRequest(const CNContactFetchRequest& fetchRequest, NSError* error,
                                                       const EnumerationBlock& block) {
    std::vector<CNContact::Ptr> all;
    {
        std::lock_guard lock(contactsMutex());
        if (!allowsReading(authorization().status)) {
            NSErrorSet(error, deniedError());
            return false;
        }
        // Copies the pointers so that the block below runs without the lock and a list replaced
        // meanwhile does not disturb the loop.
        all = storedContacts();
    }
    auto& keys = fetchRequest.keysToFetch();
    auto wants = [&](const CNKeyDescriptor& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    for (auto& stored : all) {
        if (!stored) continue;
        // A new object per contact keeps the stored one out of the caller's hands; keys not asked
        // for stay empty strings or an empty list.
        auto contact = NSAlloc<CNContact>();
        if (wants(CNContactGivenNameKey)) contact->_givenName = stored->_givenName;
        if (wants(CNContactFamilyNameKey)) contact->_familyName = stored->_familyName;
        if (wants(CNContactPhoneNumbersKey)) contact->_phoneNumbers = stored->_phoneNumbers;
        bool stop = false;
        if (block) block(contact, &stop);
        if (stop) break;
    }
    return true;
}

// Returns the stored objects themselves, not filtered copies. Null entries are dropped from the
// returned list only.
std::vector<CNContact::Ptr> CNContactStore::contactsForPicker() {
    std::vector<CNContact::Ptr> all;
    {
        std::lock_guard lock(contactsMutex());
        all = storedContacts();
    }
    all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
    return all;
}

void CNContactStore::setAuthorizationStatusForTesting(CNAuthorizationStatus status) {
    std::lock_guard lock(contactsMutex());
    authorization().status = status;
}

// The setting lasts until it is replaced or reset, and an error takes precedence over the answer.
void CNContactStore::setPromptAnswerForTesting(bool granted, std::optional<NSError> error) {
    std::lock_guard lock(contactsMutex());
    authorization().promptAnswer = granted;
    authorization().promptError = std::move(error);
}

int CNContactStore::promptCountForTesting() {
    std::lock_guard lock(contactsMutex());
    return authorization().prompts;
}

void CNContactStore::resetAuthorizationForTesting() {
    std::lock_guard lock(contactsMutex());
    authorization() = ContactsState{};
}

void CNContactStore::setContactsForTesting(std::vector<CNContact::Ptr> contacts) {
    std::lock_guard lock(contactsMutex());
    storedContacts() = std::move(contacts);
}
