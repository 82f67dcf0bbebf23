/*
 * Passes the keyboard's show and hide notifications on to one delegate, with the end frame and the
 * animation time. The shared instance registers both observers in init, and each handler looks up
 * the delegate when a notification arrives, so the delegate can change without registering again.
 */
#include "common/XXKeyboardManager.h"

#include <mutex>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIKeyboard.h"

namespace {

struct KeyboardChange {
    CGRect endFrame;
    NSTimeInterval duration;
};

KeyboardChange readChange(const NSNotification& notification) {
    const auto& info = notification.userInfo();
    auto value = [&](const std::string& key) -> const PlistValue& {
        // Static because the lambda returns a reference, which must stay valid after the call when
        // the key is absent.
        static const PlistValue none;
        auto found = info.find(key);
        return found == info.end() ? none : found->second;
    };
    return {CGRectFromString(value(UIKeyboardFrameEndUserInfoKey).stringValue()),
            value(UIKeyboardAnimationDurationUserInfoKey).doubleValue()};
}

}  // namespace

XXKeyboardManager::Ptr XXKeyboardManager::sharedInstance() {
    static std::once_flag once;
    static Ptr instance;
    // Creation happens once even if several threads ask at the same time.
    std::call_once(once, [] { instance = NSNew<XXKeyboardManager>(); });
    return instance;
}

void XXKeyboardManager::init() {
    // shared_from_this needs an owning shared pointer, which is why this is done in init and not
    // in a constructor.
    std::weak_ptr<XXKeyboardManager> weakSelf = std::static_pointer_cast<XXKeyboardManager>(shared_from_this());
    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(
        weakSelf,
        [weakSelf](const NSNotification& notification) {
            auto self = weakSelf.lock();
            auto delegate = self ? self->_delegate.lock() : nullptr;
            // Without a delegate the notification is dropped before its values are parsed.
            if (!delegate) return;
            auto change = readChange(notification);
            delegate->showKeyboardWithRect(change.endFrame, change.duration);
        },
        UIKeyboardWillShowNotification, nullptr);
    center->addObserver(
        weakSelf,
        [weakSelf](const NSNotification& notification) {
            auto self = weakSelf.lock();
            auto delegate = self ? self->_delegate.lock() : nullptr;
            if (!delegate) return;
            auto change = readChange(notification);
            delegate->hiddenKeyboardWithRect(change.endFrame, change.duration);
        },
        UIKeyboardWillHideNotification, nullptr);
}

// Removal goes by raw pointer, since weak pointers to the object have already expired in its
// destructor.
XXKeyboardManager::~XXKeyboardManager() { NSNotificationCenter::defaultCenter()->removeObserver(this); }
