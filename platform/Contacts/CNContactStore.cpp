#include "Contacts/CNContactStore.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "Foundation/NSDispatch.h"

namespace {

struct ContactsState {
    std::mutex mutex;
    CNAuthorizationStatus status = CNAuthorizationStatusNotDetermined;
    std::optional<bool> promptAnswer = true;
    NSInteger prompts = 0;
    std::vector<CNContactStore::AccessCompletion> waiting;
    std::vector<CNContact::Ptr> contacts;
};

ContactsState& state() {
    static ContactsState contacts;
    return contacts;
}

std::optional<NSError> deniedError() {
    return NSError::errorWithDomain(CNErrorDomain, CNErrorCodeAuthorizationDenied,
                                    {{NSLocalizedDescriptionKey, "Access Denied"}});
}

void deliver(std::vector<CNContactStore::AccessCompletion> completions, bool granted) {
    for (auto& completion : completions)
        if (completion)
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                           [completion = std::move(completion), granted] {
                               completion(granted, granted ? std::nullopt : deniedError());
                           });
}

std::vector<CNContactStore::AccessCompletion> settle(ContactsState& contacts, bool granted) {
    contacts.status = granted ? CNAuthorizationStatusAuthorized : CNAuthorizationStatusDenied;
    return std::exchange(contacts.waiting, {});
}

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
    std::lock_guard lock(state().mutex);
    return state().status;
}

void CNContactStore::requestAccessForEntityType(CNEntityType, AccessCompletion completionHandler) {
    auto& contacts = state();
    std::vector<AccessCompletion> answered;
    bool granted = false;
    {
        std::lock_guard lock(contacts.mutex);
        if (contacts.status != CNAuthorizationStatusNotDetermined) {
            answered.push_back(std::move(completionHandler));
            granted = contacts.status == CNAuthorizationStatusAuthorized;
        } else {
            if (contacts.waiting.empty()) ++contacts.prompts;
            contacts.waiting.push_back(std::move(completionHandler));
            if (contacts.promptAnswer) {
                granted = *contacts.promptAnswer;
                answered = settle(contacts, granted);
            }
        }
    }
    deliver(std::move(answered), granted);
}

bool CNContactStore::enumerateContactsWithFetchRequest(const CNContactFetchRequest& fetchRequest, NSError* error,
                                                       const EnumerationBlock& block) {
    std::vector<CNContact::Ptr> all;
    {
        std::lock_guard lock(state().mutex);
        if (state().status != CNAuthorizationStatusAuthorized) {
            NSErrorSet(error, *deniedError());
            return false;
        }
        all = state().contacts;
    }
    auto& keys = fetchRequest.keysToFetch();
    auto wants = [&](const CNKeyDescriptor& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    for (auto& stored : all) {
        if (!stored) continue;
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

void CNContactStore::setAuthorizationStatus(CNAuthorizationStatus status) {
    std::lock_guard lock(state().mutex);
    state().status = status;
}

void CNContactStore::setPromptAnswer(std::optional<bool> granted) {
    std::lock_guard lock(state().mutex);
    state().promptAnswer = granted;
}

void CNContactStore::answerPrompt(bool granted) {
    std::vector<AccessCompletion> answered;
    {
        std::lock_guard lock(state().mutex);
        if (state().waiting.empty()) return;
        answered = settle(state(), granted);
    }
    deliver(std::move(answered), granted);
}

NSInteger CNContactStore::promptCount() {
    std::lock_guard lock(state().mutex);
    return state().prompts;
}

void CNContactStore::setContacts(std::vector<CNContact::Ptr> contacts) {
    std::lock_guard lock(state().mutex);
    state().contacts = std::move(contacts);
}

void CNContactStore::resetForTesting() {
    std::lock_guard lock(state().mutex);
    auto& contacts = state();
    contacts.status = CNAuthorizationStatusNotDetermined;
    contacts.promptAnswer = true;
    contacts.prompts = 0;
    contacts.waiting.clear();
    contacts.contacts.clear();
}
