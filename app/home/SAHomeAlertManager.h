#pragma once
// The home page's chain of start-up prompts: which prompt is on screen. The item's type is 1 privacy
// agreement, 2 application version, 3 bind phone, 4 change weak password, 5 delete user, 6 add-device
// guide, 7 biometric tip, 8 chain finished. Main thread only.

#include <memory>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

class SAHomeAlertManagerItem : public NSObject {
public:
    using Ptr = std::shared_ptr<SAHomeAlertManagerItem>;
    NSInteger type = 0;
};

class SAHomeAlertManager : public NSObject {
public:
    using Ptr = std::shared_ptr<SAHomeAlertManager>;
    // The prompt on screen; nil before the chain first ran.
    const SAHomeAlertManagerItem::Ptr& currentItem() const { return _currentItem; }
    void setCurrentItem(SAHomeAlertManagerItem::Ptr item) { _currentItem = std::move(item); }

private:
    SAHomeAlertManagerItem::Ptr _currentItem;
};
