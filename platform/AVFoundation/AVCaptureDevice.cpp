#include "AVFoundation/AVCaptureDevice.h"

#include <map>
#include <mutex>

#include "Foundation/NSDispatch.h"

namespace {

struct MediaAuthorization {
    AVAuthorizationStatus status = AVAuthorizationStatusNotDetermined;
    bool promptAnswer = true;
    int prompts = 0;
};

std::mutex& authorizationMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<AVMediaType, MediaAuthorization>& authorizations() {
    static std::map<AVMediaType, MediaAuthorization> table;
    return table;
}

}  // namespace

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const AVMediaType& mediaType) {
    std::lock_guard lock(authorizationMutex());
    auto found = authorizations().find(mediaType);
    return found == authorizations().end() ? AVAuthorizationStatusNotDetermined : found->second.status;
}

void AVCaptureDevice::requestAccessForMediaType(const AVMediaType& mediaType,
                                                std::function<void(bool granted)> handler) {
    bool granted = false;
    {
        std::lock_guard lock(authorizationMutex());
        auto& entry = authorizations()[mediaType];
        if (entry.status == AVAuthorizationStatusNotDetermined) {
            ++entry.prompts;
            entry.status = entry.promptAnswer ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
        }
        granted = entry.status == AVAuthorizationStatusAuthorized;
    }
    if (!handler) return;
    dispatch_async(dispatch_get_global_queue(0, 0), [handler = std::move(handler), granted] { handler(granted); });
}

void AVCaptureDevice::setAuthorizationStatusForTesting(const AVMediaType& mediaType, AVAuthorizationStatus status) {
    std::lock_guard lock(authorizationMutex());
    authorizations()[mediaType].status = status;
}

void AVCaptureDevice::setPromptAnswerForTesting(const AVMediaType& mediaType, bool granted) {
    std::lock_guard lock(authorizationMutex());
    authorizations()[mediaType].promptAnswer = granted;
}

int AVCaptureDevice::promptCountForTesting(const AVMediaType& mediaType) {
    std::lock_guard lock(authorizationMutex());
    auto found = authorizations().find(mediaType);
    return found == authorizations().end() ? 0 : found->second.prompts;
}

void AVCaptureDevice::resetAuthorizationForTesting() {
    std::lock_guard lock(authorizationMutex());
    authorizations().clear();
}
