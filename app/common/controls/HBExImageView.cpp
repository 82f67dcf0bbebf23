/*
 * Passes taps on an image view to a stored block; the recognizer's handler holds the view weakly,
 * since the view owns the recognizer.
 */
#include "common/controls/HBExImageView.h"

#include "UIKit/UITapGestureRecognizer.h"

void HBExImageView::initWithFrame(CGRect frame) {
    UIImageView::initWithFrame(frame);
    auto weak = NSWeak(this);
    auto tap = NSAlloc<UITapGestureRecognizer>();
    tap->initWithTarget(shared_from_this(), [weak](UIGestureRecognizer&) {
        if (auto view = weak.lock()) view->tapImageBtnClick();
    }, "tapImageBtnClick");
    addGestureRecognizer(tap);
}

void HBExImageView::tapImageBtnClick() {
    if (!_action) return;
    // The copy stays valid if the running block replaces the view's action.
    auto action = _action;
    action(self<HBExImageView>());
}
