/*
 * Turns the keyboard's will-show and will-hide notifications into calls on one weakly held
 * delegate. init registers a block per notification; when one is posted, its block reads the frame
 * and duration from the user info and passes them to the delegate method it was registered with.
 * While no delegate is alive, notifications are dropped.
 */
#include "common/tools/XXKeyboardManager.h"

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
        // Static because the lambda returns a reference: a local value would be gone before the
        // caller reads it.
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
    std::call_once(once, [] { instance = NSNew<XXKeyboardManager>(); });
    return instance;
}

void XXKeyboardManager::init() {
    auto weakSelf = NSWeak(this);
    // Each notification goes to its own delegate method, with the keyboard's end frame and duration.
    using Report = void (XXKeyboardManagerShowHiddenNotificationDelegate::*)(CGRect, NSTimeInterval);
    // The block captures the weak pointer, so the registration by itself does not keep the manager
    // alive.
    auto observe = [&weakSelf](const std::string& name, Report report) {
        NSNotificationCenter::defaultCenter()->addObserver(
            weakSelf,
            [weakSelf, report](const NSNotification& notification) {
                auto self = weakSelf.lock();
                // Locking gives a strong pointer that keeps the delegate alive until its method
                // returns.
                auto delegate = self ? self->_delegate.lock() : nullptr;
                if (!delegate) return;
                auto change = readChange(notification);
                ((*delegate).*report)(change.endFrame, change.duration);
            },
            name, nullptr);
    };
    observe(UIKeyboardWillShowNotification, &XXKeyboardManagerShowHiddenNotificationDelegate::showKeyboardWithRect);
    observe(UIKeyboardWillHideNotification, &XXKeyboardManagerShowHiddenNotificationDelegate::hiddenKeyboardWithRect);
}

XXKeyboardManager::~XXKeyboardManager() { NSNotificationCenter::defaultCenter()->removeObserver(this); }
