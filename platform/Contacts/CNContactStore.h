#pragma once
// The contacts store, as far as the application uses it: whether it may read the person's contacts,
// and the system prompt that asks. No contacts are held.
//
// The status is kept per process: not determined until a test sets it or a prompt is answered. A
// prompt answers with what a test set (granted until set; or an error, which leaves the status as it
// was), on a global queue, never on the caller's thread, as on the platform. Asking again once the
// status is decided shows no prompt and answers with the status. Thread-safe.

#include <functional>
#include <memory>
#include <optional>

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

class CNContactStore : public NSObject {
public:
    using Ptr = std::shared_ptr<CNContactStore>;
    // The error is null when the request completed.
    using AccessHandler = std::function<void(bool granted, const NSError* error)>;

    static CNAuthorizationStatus authorizationStatusForEntityType(CNEntityType entityType);
    void requestAccessForEntityType(CNEntityType entityType, AccessHandler completionHandler);

    // Tests: the status, the next prompts' answer (an error instead of an answer when given), how many
    // prompts were shown; reset: not determined, prompts granted, none counted.
    static void setAuthorizationStatusForTesting(CNAuthorizationStatus status);
    static void setPromptAnswerForTesting(bool granted, std::optional<NSError> error = std::nullopt);
    static int promptCountForTesting();
    static void resetAuthorizationForTesting();
};
