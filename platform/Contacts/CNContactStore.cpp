#include "Contacts/CNContactStore.h"

#include <mutex>

#include "Foundation/NSDispatch.h"

namespace {

struct ContactsAuthorization {
    CNAuthorizationStatus status = CNAuthorizationStatusNotDetermined;
    bool promptAnswer = true;
    std::optional<NSError> promptError;
    int prompts = 0;
};

std::mutex& authorizationMutex() {
    static std::mutex mutex;
    return mutex;
}

ContactsAuthorization& authorization() {
    static ContactsAuthorization state;
    return state;
}

}  // namespace

CNAuthorizationStatus CNContactStore::authorizationStatusForEntityType(CNEntityType) {
    std::lock_guard lock(authorizationMutex());
    return authorization().status;
}

void CNContactStore::requestAccessForEntityType(CNEntityType, AccessHandler completionHandler) {
    bool granted = false;
    std::optional<NSError> error;
    {
        std::lock_guard lock(authorizationMutex());
        auto& state = authorization();
        if (state.status == CNAuthorizationStatusNotDetermined) {
            ++state.prompts;
            if (state.promptError)
                error = state.promptError;
            else
                state.status = state.promptAnswer ? CNAuthorizationStatusAuthorized : CNAuthorizationStatusDenied;
        }
        granted = !error && (state.status == CNAuthorizationStatusAuthorized ||
                             state.status == CNAuthorizationStatusLimited);
        if (!error && !granted && state.status != CNAuthorizationStatusNotDetermined)
            error = NSError::errorWithDomain(CNErrorDomain, CNErrorCodeAuthorizationDenied);
    }
    if (!completionHandler) return;
    dispatch_async(dispatch_get_global_queue(0, 0), [handler = std::move(completionHandler), granted, error] {
        handler(granted, error ? &*error : nullptr);
    });
}

void CNContactStore::setAuthorizationStatusForTesting(CNAuthorizationStatus status) {
    std::lock_guard lock(authorizationMutex());
    authorization().status = status;
}

void CNContactStore::setPromptAnswerForTesting(bool granted, std::optional<NSError> error) {
    std::lock_guard lock(authorizationMutex());
    authorization().promptAnswer = granted;
    authorization().promptError = std::move(error);
}

int CNContactStore::promptCountForTesting() {
    std::lock_guard lock(authorizationMutex());
    return authorization().prompts;
}

void CNContactStore::resetAuthorizationForTesting() {
    std::lock_guard lock(authorizationMutex());
    authorization() = ContactsAuthorization{};
}
