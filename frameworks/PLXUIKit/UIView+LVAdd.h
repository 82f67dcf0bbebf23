#pragma once
// View helpers: frame accessors by edge, centre, origin and size; snapshots; searches down and up the
// hierarchy and along the responder chain; enabling every control of a hierarchy; animated insertion
// and removal; point and rectangle conversion that also works between two windows.
//
// No state: each operation reads or writes the view's properties at the moment of the call. Each frame
// setter writes the whole frame (or the centre) once, so a view sees one geometry change per call.
// Calls on nil do nothing and answer zero, nil or NO. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "Foundation/NSData.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"

// Named after class and category: the image view category of this library is also called LVAdd.
namespace UIViewLVAdd {

// Initialises a freshly allocated view with initWithFrame at the origin with the size, and returns it.
template <class T> std::shared_ptr<T> lv_initWithSize(const std::shared_ptr<T>& view, CGSize size) {
    if (view) view->initWithFrame(CGRectMake(0, 0, size.width, size.height));
    return view;
}

// The view's safe-area insets; zero on systems before 11.
UIEdgeInsets lv_safeAreaInsets(const UIView::Ptr& view);

// Frame accessors (points, in the superview's coordinates).
CGFloat left(const UIView::Ptr& view);
void setLeft(const UIView::Ptr& view, CGFloat x);
CGFloat top(const UIView::Ptr& view);
void setTop(const UIView::Ptr& view, CGFloat y);
// right and bottom move the view and keep its size.
CGFloat right(const UIView::Ptr& view);
void setRight(const UIView::Ptr& view, CGFloat right);
CGFloat bottom(const UIView::Ptr& view);
void setBottom(const UIView::Ptr& view, CGFloat bottom);
CGFloat width(const UIView::Ptr& view);
void setWidth(const UIView::Ptr& view, CGFloat width);
CGFloat height(const UIView::Ptr& view);
void setHeight(const UIView::Ptr& view, CGFloat height);
CGFloat centerX(const UIView::Ptr& view);
void setCenterX(const UIView::Ptr& view, CGFloat centerX);
CGFloat centerY(const UIView::Ptr& view);
void setCenterY(const UIView::Ptr& view, CGFloat centerY);
CGPoint origin(const UIView::Ptr& view);
void setOrigin(const UIView::Ptr& view, CGPoint origin);
CGSize size(const UIView::Ptr& view);
void setSize(const UIView::Ptr& view, CGSize size);

// Snapshots at the main screen's scale, opaque when the view is. nil for an empty view.
UIImage::Ptr lv_snapshotImage(const UIView::Ptr& view);
UIImage::Ptr lv_snapshotImageAfterScreenUpdates(const UIView::Ptr& view, bool afterUpdates);
// One upright PDF page of the view's bounds, its layers drawn as vectors; nothing (not empty data) when
// the document cannot be made, as for an empty view.
std::optional<NSData> lv_snapshotPDF(const UIView::Ptr& view);

// How visible the view is: the product of the alphas up to its window, 0 when it or an ancestor is
// hidden or when it is in no window. A window answers its own alpha (0 when hidden).
CGFloat lv_visibleAlpha(const UIView::Ptr& view);

// The first direct subview (back to front) of the class or a subclass; grandchildren are not searched.
template <class T> std::shared_ptr<T> lv_findSubViewWithSubViewClass(const UIView::Ptr& view) {
    if (!view) return nullptr;
    for (const auto& subview : view->subviews())
        if (auto match = std::dynamic_pointer_cast<T>(subview)) return match;
    return nullptr;
}
// The nearest ancestor of the class or a subclass; the view itself never counts.
template <class T> std::shared_ptr<T> lv_findSuperViewWithSuperViewClass(const UIView::Ptr& view) {
    for (auto ancestor = view ? view->superview() : nullptr; ancestor; ancestor = ancestor->superview())
        if (auto match = std::dynamic_pointer_cast<T>(ancestor)) return match;
    return nullptr;
}
// The text field or text view in the hierarchy (the view included) that is first responder, depth
// first; other kinds of first responder are passed over.
UIView::Ptr lv_findFirstResponder(const UIView::Ptr& view);
// Asks the first responder of any kind in the hierarchy to resign; YES when there was one, whatever it
// answered.
bool lv_findAndResignFirstResponder(const UIView::Ptr& view);
// The first view controller on the responder chain after the view; nil when none.
UIViewController::Ptr lv_viewController(const UIView::Ptr& view);
// For each direct subview in order: stop is reset to NO and the block called. YES descends into that
// subview and its answer (even nil) is final; a block that sets stop makes the subview the answer.
using LVFindBlock = std::function<bool(const UIView::Ptr& subview, bool* stop)>;
UIView::Ptr lv_findViewRecursively(const UIView::Ptr& view, const LVFindBlock& recurse);

// The view, then every subview depth first (each before its subviews, in array order).
void lv_runBlockOnAllSubviews(const UIView::Ptr& view, const std::function<void(const UIView::Ptr&)>& block);
// The view, then each superview up to the root.
void lv_runBlockOnAllSuperviews(const UIView::Ptr& view, const std::function<void(const UIView::Ptr&)>& block);
// Every control of the hierarchy (the view included) enabled or disabled; text views editable or not.
void lv_enableAllControlsInViewHierarchy(const UIView::Ptr& view);
void lv_disableAllControlsInViewHierarchy(const UIView::Ptr& view);
// Removes the subviews front to back.
void lv_removeAllSubviews(const UIView::Ptr& view);

// Fades the view out from what it shows and removes it from its superview when the fade stops.
void lv_removeFromSuperviewWithFadeDuration(const UIView::Ptr& view, NSTimeInterval duration);
// Adds (removes) the view with an old-style transition of the container (the superview), cached.
void lv_addSubview(const UIView::Ptr& view, const UIView::Ptr& subview, UIViewAnimationTransition transition,
                   NSTimeInterval duration);
void lv_removeFromSuperviewWithTransition(const UIView::Ptr& view, UIViewAnimationTransition transition,
                                          NSTimeInterval duration);

// Conversion from the view to another view or window (and back), also between two windows; a nil
// other view means the view's window (the screen for a window).
CGPoint lv_convertPointToViewOrWindow(const UIView::Ptr& view, CGPoint point, const UIView::Ptr& other);
CGPoint lv_convertPointFromViewOrWindow(const UIView::Ptr& view, CGPoint point, const UIView::Ptr& other);
CGRect lv_convertRectToViewOrWindow(const UIView::Ptr& view, CGRect rect, const UIView::Ptr& other);
CGRect lv_convertRectFromViewOrWindow(const UIView::Ptr& view, CGRect rect, const UIView::Ptr& other);

}  // namespace UIViewLVAdd
