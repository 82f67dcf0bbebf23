/*
 * Lets a pan begin only when the drag belongs to a window edge named in _edges; the start point is
 * measured in window coordinates, so the view's own position has no effect.
 */
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"

#include <cmath>

#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

bool UIScreenEdgePanGestureRecognizer::shouldBeginDragWithTranslation(CGPoint t) {
    auto view = this->view();
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    CGRect b = window->bounds();
    CGPoint p = startLocationInWindow();
    // A tie counts as horizontal: a translation of (5, 5) can match the left edge but not the top.
    bool horizontal = std::fabs(t.x) >= std::fabs(t.y);
    if ((_edges & UIRectEdgeLeft) && p.x - CGRectGetMinX(b) <= edgeWidth && horizontal && t.x > 0) return true;
    if ((_edges & UIRectEdgeRight) && CGRectGetMaxX(b) - p.x <= edgeWidth && horizontal && t.x < 0) return true;
    if ((_edges & UIRectEdgeTop) && p.y - CGRectGetMinY(b) <= edgeWidth && !horizontal && t.y > 0) return true;
    if ((_edges & UIRectEdgeBottom) && CGRectGetMaxY(b) - p.y <= edgeWidth && !horizontal && t.y < 0) return true;
    return false;
}
