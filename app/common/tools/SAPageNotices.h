#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "Foundation/NSNotificationCenter.h"

// A page's own handlers for the application's notices, by name. The page is held weakly, and the centre
// drops its entries once it has gone, so a page need not remove them.
namespace SAPageNotices {

template <class Page>
void observe(const std::shared_ptr<Page>& page,
             std::initializer_list<std::pair<NSNotificationName, void (Page::*)()>> handlers) {
    auto centre = NSNotificationCenter::defaultCenter();
    const std::weak_ptr<Page> weak = page;
    const std::weak_ptr<NSObject> observer = std::static_pointer_cast<NSObject>(page);
    for (const auto& [name, handler] : handlers) {
        centre->addObserver(observer, [weak, handler = handler](const NSNotification&) {
            if (auto shown = weak.lock()) ((*shown).*handler)();
        }, name, nullptr);
    }
}

}  // namespace SAPageNotices
