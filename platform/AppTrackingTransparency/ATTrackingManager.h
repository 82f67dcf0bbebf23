#pragma once
// Whether the person lets the application track them across other companies' applications, and the
// system prompt that asks; the advertising start waits for this answer.
//
// The status is kept per process: not determined until a test sets it or a prompt is answered. A prompt
// answers with what a test set (authorised until set) on a global queue, never on the caller's thread, as
// on the platform; asking once decided shows no prompt and answers with the status. A test may keep the
// prompt up (setPromptWaitsForTesting) and answer it later; requests made meanwhile wait on it.
// Thread-safe.

#include <functional>

#include "Foundation/NSObjCRuntime.h"

enum ATTrackingManagerAuthorizationStatus : NSUInteger {
    ATTrackingManagerAuthorizationStatusNotDetermined = 0,
    ATTrackingManagerAuthorizationStatusRestricted = 1,
    ATTrackingManagerAuthorizationStatusDenied = 2,
    ATTrackingManagerAuthorizationStatusAuthorized = 3,
};

class ATTrackingManager {
public:
    using Handler = std::function<void(ATTrackingManagerAuthorizationStatus status)>;

    static ATTrackingManagerAuthorizationStatus trackingAuthorizationStatus();
    static void requestTrackingAuthorizationWithCompletionHandler(Handler completion);

    // Tests. The prompt's answer is authorised or denied; other statuses are set directly.
    static void setTrackingAuthorizationStatusForTesting(ATTrackingManagerAuthorizationStatus status);
    static void setPromptAnswerForTesting(bool authorized);
    static void setPromptWaitsForTesting(bool waits);
    static void answerPromptForTesting(bool authorized);
    static int promptCountForTesting();
    static int waitingRequestCountForTesting();
    // Not determined, prompts authorised at once, nothing counted or waiting.
    static void resetForTesting();
};
