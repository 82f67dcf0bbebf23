/*
 * Answers a safe-area guide from its living owner, otherwise from the stored frame.
 */
#include "UIKit/UILayoutGuide.h"

#include "UIKit/UIView.h"

CGRect UILayoutGuide::layoutFrame() const {
    if (_safeArea)
        if (auto owner = owningView()) return owner->safeAreaFrame();
    return _frame;
}
