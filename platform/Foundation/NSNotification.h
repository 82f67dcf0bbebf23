/*
 * Bundles what a post carries into one copyable value with read-only accessors. The sender is held
 * strongly, so it stays alive as long as a copy does, for instance one waiting in a queue.
 */
#pragma once
// A notification: a value of name, sending object (may be nil) and user info.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

using NSNotificationName = std::string;

class NSNotification {
public:
    NSNotification() = default;
    // Not explicit: an NSNotificationName alone converts to a notification with a nil object and
    // empty user info.
    NSNotification(NSNotificationName name, std::shared_ptr<NSObject> object = nullptr, NSDictionary userInfo = {})
        : _name(std::move(name)), _object(std::move(object)), _userInfo(std::move(userInfo)) {}
    static NSNotification notificationWithName(NSNotificationName name, std::shared_ptr<NSObject> object = nullptr,
                                               NSDictionary userInfo = {}) {
        return NSNotification(std::move(name), std::move(object), std::move(userInfo));
    }

    const NSNotificationName& name() const { return _name; }
    const std::shared_ptr<NSObject>& object() const { return _object; }
    const NSDictionary& userInfo() const { return _userInfo; }

private:
    NSNotificationName _name;
    std::shared_ptr<NSObject> _object;
    NSDictionary _userInfo;
};
