/*
 * Simulates the tracking permission prompt with one process-wide state behind one mutex. A request
 * made while the status is undetermined either decides it at once from the preset answer or, when
 * prompts are made to wait, queues its handler until answerPromptForTesting. Handlers are sent to
 * a global queue after the lock is released, so they may call back into this class.
 */
#include "AppTrackingTransparency/ATTrackingManager.h"

#include <mutex>
#include <vector>

#include "Foundation/NSDispatch.h"

namespace {

struct TrackingState {
    ATTrackingManagerAuthorizationStatus status = ATTrackingManagerAuthorizationStatusNotDetermined;
    bool promptAnswer = true;
    bool promptWaits = false;
    bool promptShowing = false;
    int prompts = 0;
    std::vector<ATTrackingManager::Handler> waiting;
};

std::mutex& trackingMutex() {
    static std::mutex mutex;
    return mutex;
}

TrackingState& tracking() {
    static TrackingState state;
    return state;
}

ATTrackingManagerAuthorizationStatus statusFor(bool authorized) {
    return authorized ? ATTrackingManagerAuthorizationStatusAuthorized : ATTrackingManagerAuthorizationStatusDenied;
}

// An empty handler is accepted and dropped; the status is captured by value, so later changes do
// not alter an answer already sent.
void answer(ATTrackingManager::Handler handler, ATTrackingManagerAuthorizationStatus status) {
    if (!handler) return;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [handler = std::move(handler), status] { handler(status); });
}

}  // namespace

ATTrackingManagerAuthorizationStatus ATTrackingManager::trackingAuthorizationStatus() {
    std::lock_guard lock(trackingMutex());
    return tracking().status;
}

void ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler(Handler completion) {
    ATTrackingManagerAuthorizationStatus status;
    {
        std::lock_guard lock(trackingMutex());
        auto& state = tracking();
        if (state.status == ATTrackingManagerAuthorizationStatusNotDetermined) {
            // Only the request that brings the prompt up is counted: three requests during one
            // waiting prompt give 1 prompt and 3 waiting handlers.
            if (!state.promptShowing) ++state.prompts;
            // Once a prompt is up, later requests join it even if setPromptWaitsForTesting(false)
            // was called in between; only an answer or a reset takes it down.
            if (state.promptWaits || state.promptShowing) {
                state.promptShowing = true;
                state.waiting.push_back(std::move(completion));
                return;
            }
            state.status = statusFor(state.promptAnswer);
        }
        status = state.status;
    }
    answer(std::move(completion), status);
}

void ATTrackingManager::setTrackingAuthorizationStatusForTesting(ATTrackingManagerAuthorizationStatus status) {
    std::lock_guard lock(trackingMutex());
    tracking().status = status;
}

void ATTrackingManager::setPromptAnswerForTesting(bool authorized) {
    std::lock_guard lock(trackingMutex());
    tracking().promptAnswer = authorized;
}

void ATTrackingManager::setPromptWaitsForTesting(bool waits) {
    std::lock_guard lock(trackingMutex());
    tracking().promptWaits = waits;
}

// Does nothing unless a prompt is up, so an early answer is not remembered;
// setPromptAnswerForTesting is the way to choose one beforehand.
void ATTrackingManager::answerPromptForTesting(bool authorized) {
    std::vector<Handler> waiting;
    ATTrackingManagerAuthorizationStatus status = statusFor(authorized);
    {
        std::lock_guard lock(trackingMutex());
        auto& state = tracking();
        if (!state.promptShowing) return;
        state.promptShowing = false;
        state.status = status;
        // Takes the handlers out under the lock, leaving the list empty for the next prompt, and
        // answers them in the order they asked.
        waiting.swap(state.waiting);
    }
    for (auto& handler : waiting) answer(std::move(handler), status);
}

int ATTrackingManager::promptCountForTesting() {
    std::lock_guard lock(trackingMutex());
    return tracking().prompts;
}

int ATTrackingManager::waitingRequestCountForTesting() {
    std::lock_guard lock(trackingMutex());
    return static_cast<int>(tracking().waiting.size());
}

// Handlers still waiting are discarded without being called.
void ATTrackingManager::resetForTesting() {
    std::lock_guard lock(trackingMutex());
    tracking() = TrackingState{};
}
