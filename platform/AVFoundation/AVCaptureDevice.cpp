#include "AVFoundation/AVCaptureDevice.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Foundation/NSDispatch.h"

namespace {

struct MediaPermission {
    AVAuthorizationStatus status = AVAuthorizationStatusNotDetermined;
    std::optional<bool> promptAnswer = true;
    NSInteger prompts = 0;
    std::vector<std::function<void(bool)>> waiting;
};

std::mutex& permissionMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<AVMediaType, MediaPermission>& permissions() {
    static std::map<AVMediaType, MediaPermission> table;
    return table;
}

void deliver(std::vector<std::function<void(bool)>> handlers, bool granted) {
    for (auto& handler : handlers)
        if (handler)
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                           [handler = std::move(handler), granted] { handler(granted); });
}

// Under the lock: the answer becomes the status; returns the requests it answers.
std::vector<std::function<void(bool)>> settle(MediaPermission& permission, bool granted) {
    permission.status = granted ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
    return std::exchange(permission.waiting, {});
}

}  // namespace

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const AVMediaType& mediaType) {
    std::lock_guard lock(permissionMutex());
    auto it = permissions().find(mediaType);
    return it == permissions().end() ? AVAuthorizationStatusNotDetermined : it->second.status;
}

void AVCaptureDevice::requestAccessForMediaType(const AVMediaType& mediaType, std::function<void(bool)> handler) {
    std::vector<std::function<void(bool)>> answered;
    bool granted = false;
    {
        std::lock_guard lock(permissionMutex());
        auto& permission = permissions()[mediaType];
        if (permission.status != AVAuthorizationStatusNotDetermined) {
            answered.push_back(std::move(handler));
            granted = permission.status == AVAuthorizationStatusAuthorized;
        } else {
            if (permission.waiting.empty()) ++permission.prompts;
            permission.waiting.push_back(std::move(handler));
            if (permission.promptAnswer) {
                granted = *permission.promptAnswer;
                answered = settle(permission, granted);
            }
        }
    }
    deliver(std::move(answered), granted);
}

void AVCaptureDevice::setAuthorizationStatus(const AVMediaType& mediaType, AVAuthorizationStatus status) {
    std::lock_guard lock(permissionMutex());
    permissions()[mediaType].status = status;
}

void AVCaptureDevice::setPromptAnswer(const AVMediaType& mediaType, std::optional<bool> granted) {
    std::lock_guard lock(permissionMutex());
    permissions()[mediaType].promptAnswer = granted;
}

void AVCaptureDevice::answerPrompt(const AVMediaType& mediaType, bool granted) {
    std::vector<std::function<void(bool)>> answered;
    {
        std::lock_guard lock(permissionMutex());
        auto& permission = permissions()[mediaType];
        if (permission.waiting.empty()) return;
        answered = settle(permission, granted);
    }
    deliver(std::move(answered), granted);
}

NSInteger AVCaptureDevice::promptCount(const AVMediaType& mediaType) {
    std::lock_guard lock(permissionMutex());
    auto it = permissions().find(mediaType);
    return it == permissions().end() ? 0 : it->second.prompts;
}

NSInteger AVCaptureDevice::pendingRequestCount(const AVMediaType& mediaType) {
    std::lock_guard lock(permissionMutex());
    auto it = permissions().find(mediaType);
    return it == permissions().end() ? 0 : NSInteger(it->second.waiting.size());
}

void AVCaptureDevice::resetForTesting() {
    std::lock_guard lock(permissionMutex());
    permissions().clear();
}
