/*
 * Helpers for working with views: frame geometry, snapshots, walks through the hierarchy, animated
 * adding and removing, and coordinate conversion across windows. The geometry setters read the
 * frame or centre, change one part and write it back, so the order of calls matters when size and
 * edges are both set. The hierarchy walks go depth first through subviews or climb through
 * superviews and responders. Conversion between two windows goes through both of them. A null view
 * is accepted throughout the public functions and yields zero, null, false or no action.
 */
#include "PLXUIKit/UIView+LVAdd.h"

#include "CoreGraphics/CGPDFContext.h"
#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIWindow.h"

namespace {

// Null when the view is not a window, so the result doubles as the test for one.
UIWindow::Ptr asWindow(const UIView::Ptr& view) { return std::dynamic_pointer_cast<UIWindow>(view); }

// The view itself when it is a window, else its window.
UIWindow::Ptr windowOf(const UIView::Ptr& view) {
    // A null view fails this cast and would then be dereferenced below, so callers check for null
    // first.
    if (auto window = asWindow(view)) return window;
    return view->window();
}

// Text fields are controls and take the first branch; text views are not, so they are switched
// through their editable flag. Earlier states are not remembered: enabling after disabling also
// turns on controls that were off before.
void setControlsEnabled(const UIView::Ptr& view, bool enabled) {
    UIViewLVAdd::lv_runBlockOnAllSubviews(view, [enabled](const UIView::Ptr& each) {
        if (auto control = std::dynamic_pointer_cast<UIControl>(each)) control->setEnabled(enabled);
        else if (auto textView = std::dynamic_pointer_cast<UITextView>(each)) textView->setEditable(enabled);
    });
}

}  // namespace

namespace UIViewLVAdd {

UIEdgeInsets lv_safeAreaInsets(const UIView::Ptr& view) {
    // The property exists from iOS 11 on, so the version test has to come before the call; older
    // systems get zero insets.
    if (!view || !NSProcessInfo::systemVersionAtLeast("11.0")) return UIEdgeInsetsZero;
    return view->safeAreaInsets();
}

CGFloat left(const UIView::Ptr& view) { return view ? view->frame().origin.x : 0; }

// Moves the view without resizing it; the changed copy takes effect only through setFrame.
void setLeft(const UIView::Ptr& view, CGFloat x) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.origin.x = x;
    view->setFrame(frame);
}

CGFloat top(const UIView::Ptr& view) { return view ? view->frame().origin.y : 0; }

void setTop(const UIView::Ptr& view, CGFloat y) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.origin.y = y;
    view->setFrame(frame);
}

CGFloat right(const UIView::Ptr& view) {
    if (!view) return 0;
    CGRect frame = view->frame();
    return frame.origin.x + frame.size.width;
}

// Moves the view and keeps its width: a right edge of 300 with a width of 120 puts x at 180.
void setRight(const UIView::Ptr& view, CGFloat right) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.origin.x = right - frame.size.width;
    view->setFrame(frame);
}

CGFloat bottom(const UIView::Ptr& view) {
    if (!view) return 0;
    CGRect frame = view->frame();
    return frame.origin.y + frame.size.height;
}

// Likewise moves rather than stretches: a bottom of 200 with a height of 50 puts y at 150.
void setBottom(const UIView::Ptr& view, CGFloat bottom) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.origin.y = bottom - frame.size.height;
    view->setFrame(frame);
}

CGFloat width(const UIView::Ptr& view) { return view ? view->frame().size.width : 0; }

// The left edge stays and the right one moves, so set the width before the right edge. With a
// width of 100, setRight(110) gives x = 10, and a later setWidth(60) pulls the right edge back to
// 70.
void setWidth(const UIView::Ptr& view, CGFloat width) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.size.width = width;
    view->setFrame(frame);
}

CGFloat height(const UIView::Ptr& view) { return view ? view->frame().size.height : 0; }

// The top edge stays, so a bottom edge set earlier moves with the new height.
void setHeight(const UIView::Ptr& view, CGFloat height) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.size.height = height;
    view->setFrame(frame);
}

CGFloat centerX(const UIView::Ptr& view) { return view ? view->center().x : 0; }

// Works on the centre instead of the frame, so it also holds for a view with a transform, where
// the frame is not reliable.
void setCenterX(const UIView::Ptr& view, CGFloat centerX) {
    if (view) view->setCenter(CGPointMake(centerX, view->center().y));
}

CGFloat centerY(const UIView::Ptr& view) { return view ? view->center().y : 0; }

void setCenterY(const UIView::Ptr& view, CGFloat centerY) {
    if (view) view->setCenter(CGPointMake(view->center().x, centerY));
}

CGPoint origin(const UIView::Ptr& view) { return view ? view->frame().origin : CGPointZero; }

void setOrigin(const UIView::Ptr& view, CGPoint origin) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.origin = origin;
    view->setFrame(frame);
}

CGSize size(const UIView::Ptr& view) { return view ? view->frame().size : CGSizeZero; }

// Grows or shrinks from the top left corner, not about the centre.
void setSize(const UIView::Ptr& view, CGSize size) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.size = size;
    view->setFrame(frame);
}

UIImage::Ptr lv_snapshotImage(const UIView::Ptr& view) {
    if (!view) return nullptr;
    // The view's opaque flag decides whether the picture has an alpha channel; scale 0 takes the
    // main screen's scale.
    UIGraphicsBeginImageContextWithOptions(view->bounds().size, view->isOpaque(), 0);
    UIImage::Ptr image;
    if (CGContextRef context = UIGraphicsGetCurrentContext()) {
        view->layer()->renderInContext(context);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

UIImage::Ptr lv_snapshotImageAfterScreenUpdates(const UIView::Ptr& view, bool afterUpdates) {
    if (!view) return nullptr;
    UIGraphicsBeginImageContextWithOptions(view->bounds().size, view->isOpaque(), 0);
    UIImage::Ptr image;
    if (UIGraphicsGetCurrentContext()) {
        // Draws the hierarchy as shown on screen, where lv_snapshotImage renders the layer tree.
        // With afterUpdates true, pending changes are applied first; with false, the present state
        // is drawn.
        view->drawViewHierarchyInRect(view->bounds(), afterUpdates);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

std::optional<NSData> lv_snapshotPDF(const UIView::Ptr& view) {
    if (!view) return std::nullopt;
    CGRect bounds = view->bounds();
    NSData data;
    // The context writes into the local data, with the bounds as its page box, so data has to
    // outlive the drawing.
    auto context = CGPDFContextCreateWithData(&data, &bounds);
    if (!context) return std::nullopt;
    CGPDFContextBeginPage(context);
    // The PDF space is y up; the layer draws y down.
    CGContextTranslateCTM(context, 0, bounds.size.height);
    // Together with the translation this maps y to height - y: on a page 200 high, the layer's y =
    // 30 lands at 170. In the opposite order the content would be shifted off the page.
    CGContextScaleCTM(context, 1, -1);
    view->layer()->renderInContext(context);
    CGPDFContextEndPage(context);
    // Closing finishes the document, so it has to happen before data is returned.
    CGPDFContextClose(context);
    return data;
}

// Multiplies the alphas up to and including the window: 0.5 inside a parent of 0.8 gives 0.4. One
// hidden ancestor makes it 0, and so does not being in a window; a window itself counts by its own
// state alone.
CGFloat lv_visibleAlpha(const UIView::Ptr& view) {
    if (!view) return 0;
    if (asWindow(view)) return view->isHidden() ? 0 : view->alpha();
    if (!view->window()) return 0;
    CGFloat alpha = 1;
    for (UIView::Ptr each = view; each; each = each->superview()) {
        if (each->isHidden()) return 0;
        alpha *= each->alpha();
    }
    return alpha;
}

UIView::Ptr lv_findFirstResponder(const UIView::Ptr& view) {
    if (!view) return nullptr;
    // Other kinds of first responder are passed over and the search goes on below them, so null
    // does not mean that nothing in the tree has the focus.
    bool textInput = std::dynamic_pointer_cast<UITextField>(view) || std::dynamic_pointer_cast<UITextView>(view);
    if (textInput && view->isFirstResponder()) return view;
    for (const auto& subview : view->subviews())
        if (auto found = lv_findFirstResponder(subview)) return found;
    return nullptr;
}

bool lv_findAndResignFirstResponder(const UIView::Ptr& view) {
    if (!view) return false;
    // Accepts any view as first responder, unlike lv_findFirstResponder. The result says that one
    // was found, whatever resigning answered.
    if (view->isFirstResponder()) {
        view->resignFirstResponder();
        return true;
    }
    // A copy: resigning may change the hierarchy.
    auto subviews = view->subviews();
    for (const auto& subview : subviews)
        if (lv_findAndResignFirstResponder(subview)) return true;
    return false;
}

UIViewController::Ptr lv_viewController(const UIView::Ptr& view) {
    if (!view) return nullptr;
    // A view's next responder is its controller if it has one, else its superview, so the climb
    // meets the nearest controller first.
    for (auto responder = view->nextResponder(); responder; responder = responder->nextResponder())
        if (auto controller = std::dynamic_pointer_cast<UIViewController>(responder)) return controller;
    return nullptr;
}

UIView::Ptr lv_findViewRecursively(const UIView::Ptr& view, const LVFindBlock& recurse) {
    if (!view || !recurse) return nullptr;
    auto subviews = view->subviews();
    for (const auto& subview : subviews) {
        bool stop = false;
        // True from the block means descend: the search commits to this subview, and its later
        // siblings are not tried even if nothing is found there. The stop flag is read only after
        // false, and then makes this subview the result.
        if (recurse(subview, &stop)) return lv_findViewRecursively(subview, recurse);
        if (stop) return subview;
    }
    return nullptr;
}

void lv_runBlockOnAllSubviews(const UIView::Ptr& view, const std::function<void(const UIView::Ptr&)>& block) {
    if (!view || !block) return;
    block(view);
    // Copied after the block has run on the view, so subviews it added there are visited too, and
    // changes made while visiting the children do not disturb the loop.
    auto subviews = view->subviews();
    for (const auto& subview : subviews) lv_runBlockOnAllSubviews(subview, block);
}

void lv_runBlockOnAllSuperviews(const UIView::Ptr& view, const std::function<void(const UIView::Ptr&)>& block) {
    if (!block) return;
    // Starts with the view itself. The superview is read after the block returns, so a block that
    // removes the view ends the climb.
    for (UIView::Ptr each = view; each; each = each->superview()) block(each);
}

void lv_enableAllControlsInViewHierarchy(const UIView::Ptr& view) { setControlsEnabled(view, true); }

void lv_disableAllControlsInViewHierarchy(const UIView::Ptr& view) { setControlsEnabled(view, false); }

void lv_removeAllSubviews(const UIView::Ptr& view) {
    if (!view) return;
    while (!view->subviews().empty()) {
        // Held by a pointer of its own, so that the view outlives its removal from the list. The
        // loop ends because each removal shortens that list.
        UIView::Ptr last = view->subviews().back();
        last->removeFromSuperview();
    }
}

void lv_removeFromSuperviewWithFadeDuration(const UIView::Ptr& view, NSTimeInterval duration) {
    if (!view) return;
    UIView::beginAnimations();
    // A fade begun during another animation starts from the alpha now on screen instead of
    // jumping.
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDuration(duration);
    // The view is the animation's delegate, held until the fade stops.
    UIView::setAnimationDelegate(view);
    std::weak_ptr<UIView> weakView = view;
    // Runs when the fade ends, finished or cut short, as the flag is ignored. The weak pointer
    // keeps this block from owning the view.
    UIView::setAnimationDidStopSelector([weakView](const std::string&, bool, void*) {
        if (auto fading = weakView.lock()) fading->removeFromSuperview();
    });
    // Has to stand between begin and commit to be animated. The alpha stays 0 after the removal,
    // so a view that is added again needs it reset.
    view->setAlpha(0);
    UIView::commitAnimations();
}

void lv_addSubview(const UIView::Ptr& view, const UIView::Ptr& subview, UIViewAnimationTransition transition,
                   NSTimeInterval duration) {
    if (!view || !subview) return;
    UIView::beginAnimations();
    UIView::setAnimationDuration(duration);
    // The transition is set on the container, since that is the view whose content changes; adding
    // the subview inside the block makes it part of the animation.
    UIView::setAnimationTransition(transition, view, true);
    view->addSubview(subview);
    UIView::commitAnimations();
}

void lv_removeFromSuperviewWithTransition(const UIView::Ptr& view, UIViewAnimationTransition transition,
                                          NSTimeInterval duration) {
    if (!view) return;
    UIView::beginAnimations();
    UIView::setAnimationDuration(duration);
    // The superview must be read before the removal below, which clears it.
    UIView::setAnimationTransition(transition, view->superview(), true);
    view->removeFromSuperview();
    UIView::commitAnimations();
}

CGPoint lv_convertPointToViewOrWindow(const UIView::Ptr& view, CGPoint point, const UIView::Ptr& other) {
    if (!view) return CGPointZero;
    if (!other) {
        if (auto window = asWindow(view)) return window->convertPointToWindow(point, nullptr);
        return view->convertPointToView(point, nullptr);
    }
    // Plain view conversion holds within one window. For two, the point goes from the view to its
    // window, on to the other window and down to the other view: with windows at screen y 0 and
    // 100, (10, 150) in the first is (10, 50) in the second.
    UIWindow::Ptr from = windowOf(view), to = windowOf(other);
    if (!from || !to || from == to) return view->convertPointToView(point, other);
    CGPoint inFrom = view->convertPointToView(point, from);
    CGPoint inTo = to->convertPointFromWindow(inFrom, from);
    return other->convertPointFromView(inTo, to);
}

CGPoint lv_convertPointFromViewOrWindow(const UIView::Ptr& view, CGPoint point, const UIView::Ptr& other) {
    if (!view) return CGPointZero;
    if (!other) {
        if (auto window = asWindow(view)) return window->convertPointFromWindow(point, nullptr);
        return view->convertPointFromView(point, nullptr);
    }
    // The roles are swapped here: the point belongs to other, so its window is the start and the
    // view's window the goal.
    UIWindow::Ptr from = windowOf(other), to = windowOf(view);
    if (!from || !to || from == to) return view->convertPointFromView(point, other);
    CGPoint inFrom = from->convertPointFromView(point, other);
    CGPoint inTo = to->convertPointFromWindow(inFrom, from);
    return view->convertPointFromView(inTo, to);
}

CGRect lv_convertRectToViewOrWindow(const UIView::Ptr& view, CGRect rect, const UIView::Ptr& other) {
    if (!view) return CGRectZero;
    if (!other) {
        if (auto window = asWindow(view)) return window->convertRectToWindow(rect, nullptr);
        return view->convertRectToView(rect, nullptr);
    }
    // The same three steps as for points; if either side has no window or both share one, the
    // direct conversion is used.
    UIWindow::Ptr from = windowOf(view), to = windowOf(other);
    if (!from || !to || from == to) return view->convertRectToView(rect, other);
    CGRect inFrom = view->convertRectToView(rect, from);
    CGRect inTo = to->convertRectFromWindow(inFrom, from);
    return other->convertRectFromView(inTo, to);
}

CGRect lv_convertRectFromViewOrWindow(const UIView::Ptr& view, CGRect rect, const UIView::Ptr& other) {
    if (!view) return CGRectZero;
    if (!other) {
        if (auto window = asWindow(view)) return window->convertRectFromWindow(rect, nullptr);
        return view->convertRectFromView(rect, nullptr);
    }
    // As with points, the rect starts in other's window and ends in the view's.
    UIWindow::Ptr from = windowOf(other), to = windowOf(view);
    if (!from || !to || from == to) return view->convertRectFromView(rect, other);
    CGRect inFrom = from->convertRectFromView(rect, other);
    CGRect inTo = to->convertRectFromWindow(inFrom, from);
    return view->convertRectFromView(inTo, to);
}

}  // namespace UIViewLVAdd
