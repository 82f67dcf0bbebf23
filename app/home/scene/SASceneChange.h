#pragma once
// The object of "SANotificationSceneChangeIndex": what the editor saved, "add" or "update".

#include <memory>
#include <string>

#include "Foundation/NSNotification.h"
#include "Foundation/NSObject.h"

class SASceneChange : public NSObject {
public:
    using Ptr = std::shared_ptr<SASceneChange>;
    static Ptr make(std::string kind) {
        auto change = NSNew<SASceneChange>();
        change->kind = std::move(kind);
        return change;
    }
    // The kind a notification carries; empty for any other object.
    static std::string kindOf(const NSNotification& notification) {
        auto change = std::dynamic_pointer_cast<SASceneChange>(notification.object());
        return change ? change->kind : std::string();
    }
    std::string kind;
};
