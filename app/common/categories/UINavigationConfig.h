#pragma once
// The navigation bar's item spacing settings, one shared instance for the process.
//
// The platform keeps the first bar item sx_systemSpace points from the screen edge; the fix moves it to
// sx_defaultFixSpace, by the fix value sx_defaultFixSpace - sx_systemSpace (-16, or -20 on screens whose
// shorter side exceeds 375 points, with the defaults). Main thread, except shared().

#include <memory>

#include "Foundation/NSObject.h"
#include "UIKit/UIGeometry.h"

class UINavigationConfig : public NSObject {
public:
    using Ptr = std::shared_ptr<UINavigationConfig>;

    // Made once, on first use (thread-safe).
    static Ptr shared();
    void init();

    CGFloat sx_defaultFixSpace() const { return _sx_defaultFixSpace; }
    void setSx_defaultFixSpace(CGFloat space) { _sx_defaultFixSpace = space; }
    // YES turns the whole fix off from the next call or layout on.
    bool sx_disableFixSpace() const { return _sx_disableFixSpace; }
    void setSx_disableFixSpace(bool disable) { _sx_disableFixSpace = disable; }
    // 20 when the shorter side of the main screen's bounds exceeds 375 points, else 16.
    CGFloat sx_systemSpace() const;
    // sx_defaultFixSpace - sx_systemSpace.
    CGFloat sx_fixedSpace() const { return _sx_defaultFixSpace - sx_systemSpace(); }

private:
    CGFloat _sx_defaultFixSpace = 0;
    bool _sx_disableFixSpace = false;
};
