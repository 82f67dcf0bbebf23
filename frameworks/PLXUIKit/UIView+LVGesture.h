#pragma once
// Gesture recognisers with blocks: each recogniser this category adds to a view is registered under a
// gesture id (the caller's, or 12 random letters and digits not yet used on the view), so that it can
// be removed later by id or with all others of its kind. The recogniser sends its action to the view,
// which calls the registration's block with the recogniser and the id: once per tap or swipe, and at
// every state change of a pan, pinch, rotation or long press.
//
// Ownership: the view keeps its registrations (in two dictionaries held as associated values), a
// registration keeps its recogniser and block, the recogniser refers to the view weakly. A block that
// holds the view strongly keeps it alive; hold the view or its controller weakly in blocks.
// One gesture id names at most one registration per view: adding under an id in use replaces the old
// registration, of any kind. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIPinchGestureRecognizer.h"
#include "UIKit/UIRotationGestureRecognizer.h"
#include "UIKit/UISwipeGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIView.h"

// One registration: the recogniser, its id and the block of its kind (the other five stay empty).
class GestureCallbackValues : public NSObject {
public:
    using Ptr = std::shared_ptr<GestureCallbackValues>;
    using TapCallback = std::function<void(const UITapGestureRecognizer::Ptr& gesture, const std::string& gestureId)>;
    using PinchCallback =
        std::function<void(const UIPinchGestureRecognizer::Ptr& gesture, const std::string& gestureId)>;
    using PanCallback = std::function<void(const UIPanGestureRecognizer::Ptr& gesture, const std::string& gestureId)>;
    using SwipeCallback =
        std::function<void(const UISwipeGestureRecognizer::Ptr& gesture, const std::string& gestureId)>;
    using RotationCallback =
        std::function<void(const UIRotationGestureRecognizer::Ptr& gesture, const std::string& gestureId)>;
    using LongPressCallback =
        std::function<void(const UILongPressGestureRecognizer::Ptr& gesture, const std::string& gestureId)>;

    const TapCallback& tapCallback() const { return _tapCallback; }
    void setTapCallback(TapCallback callback) { _tapCallback = std::move(callback); }
    const PinchCallback& pinchCallback() const { return _pinchCallback; }
    void setPinchCallback(PinchCallback callback) { _pinchCallback = std::move(callback); }
    const PanCallback& panCallback() const { return _panCallback; }
    void setPanCallback(PanCallback callback) { _panCallback = std::move(callback); }
    const SwipeCallback& swipeCallback() const { return _swipeCallback; }
    void setSwipeCallback(SwipeCallback callback) { _swipeCallback = std::move(callback); }
    const RotationCallback& rotationCallback() const { return _rotationCallback; }
    void setRotationCallback(RotationCallback callback) { _rotationCallback = std::move(callback); }
    const LongPressCallback& longPressCallback() const { return _longPressCallback; }
    void setLongPressCallback(LongPressCallback callback) { _longPressCallback = std::move(callback); }
    const UIGestureRecognizer::Ptr& gesture() const { return _gesture; }
    void setGesture(UIGestureRecognizer::Ptr gesture) { _gesture = std::move(gesture); }
    const std::string& gestureId() const { return _gestureId; }
    void setGestureId(const std::string& gestureId) { _gestureId = gestureId; }

private:
    TapCallback _tapCallback;
    PinchCallback _pinchCallback;
    PanCallback _panCallback;
    SwipeCallback _swipeCallback;
    RotationCallback _rotationCallback;
    LongPressCallback _longPressCallback;
    UIGestureRecognizer::Ptr _gesture;
    std::string _gestureId;
};

namespace LVGesture {

// The view's mutable dictionaries: gesture id → registration, and the recogniser's hash written as an
// unsigned decimal number → the same registration.
using GestureDictionary = std::map<std::string, GestureCallbackValues::Ptr>;
inline constexpr const char* UIView_GestureCallback_gesturesKey = "UIView_GestureCallback_gesturesKey";
inline constexpr const char* UIView_GestureCallback_gestureKeysHashKey = "UIView_GestureCallback_gestureKeysHashKey";

// Never nil: a view without one gets an empty dictionary (stored through the setter).
std::shared_ptr<GestureDictionary> gestures(const UIView::Ptr& view);
void setGestures(const UIView::Ptr& view, std::shared_ptr<GestureDictionary> gestures);
std::shared_ptr<GestureDictionary> gestureKeysHash(const UIView::Ptr& view);
void setGestureKeysHash(const UIView::Ptr& view, std::shared_ptr<GestureDictionary> gestureKeysHash);

// The forms without an id draw a new one and answer it; nil view: nothing added, the empty text.
// Tap: 1 tap, 1 touch unless given.
std::string addTapGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::TapCallback tapCallback);
std::string addTapGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::TapCallback tapCallback,
                                    NSUInteger numberOfTapsRequired, NSUInteger numberOfTouchesRequired);
void addTapGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::TapCallback tapCallback,
                             const std::string& tapGestureId);
void addTapGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::TapCallback tapCallback,
                             const std::string& tapGestureId, NSUInteger numberOfTapsRequired,
                             NSUInteger numberOfTouchesRequired);
std::string addPinchGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::PinchCallback pinchCallback);
void addPinchGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::PinchCallback pinchCallback,
                               const std::string& pinchGestureId);
// Pan: at least 1 touch and no upper limit unless given.
std::string addPanGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::PanCallback panCallback);
std::string addPanGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::PanCallback panCallback,
                                    NSUInteger minimumNumberOfTouches, NSUInteger maximumNumberOfTouches);
void addPanGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::PanCallback panCallback,
                             const std::string& panGestureId, NSUInteger minimumNumberOfTouches,
                             NSUInteger maximumNumberOfTouches);
// Swipe: 1 touch unless given.
std::string addSwipeGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::SwipeCallback swipeCallback,
                                      UISwipeGestureRecognizerDirection direction);
std::string addSwipeGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::SwipeCallback swipeCallback,
                                      UISwipeGestureRecognizerDirection direction, NSUInteger numberOfTouchesRequired);
void addSwipeGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::SwipeCallback swipeCallback,
                               const std::string& swipeGestureId, UISwipeGestureRecognizerDirection direction,
                               NSUInteger numberOfTouchesRequired);
std::string addRotationGestureRecognizer(const UIView::Ptr& view,
                                         GestureCallbackValues::RotationCallback rotationCallback);
void addRotationGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::RotationCallback rotationCallback,
                                  const std::string& rotationGestureId);
// Long press: 0 taps, 1 touch, 0.5 s, 10 points unless given.
std::string addLongPressGestureRecognizer(const UIView::Ptr& view,
                                          GestureCallbackValues::LongPressCallback longPressCallback);
std::string addLongPressGestureRecognizer(const UIView::Ptr& view,
                                          GestureCallbackValues::LongPressCallback longPressCallback,
                                          NSUInteger numberOfTapsRequired, NSUInteger numberOfTouchesRequired,
                                          NSTimeInterval minimumPressDuration, CGFloat allowableMovement);
void addLongPressGestureRecognizer(const UIView::Ptr& view, GestureCallbackValues::LongPressCallback longPressCallback,
                                   const std::string& longPressGestureId, NSUInteger numberOfTapsRequired,
                                   NSUInteger numberOfTouchesRequired, NSTimeInterval minimumPressDuration,
                                   CGFloat allowableMovement);

// All six remove the registration under the id, whatever its kind; an unknown id changes nothing.
void removeTapGesture(const UIView::Ptr& view, const std::string& tapGestureId);
void removePinchGesture(const UIView::Ptr& view, const std::string& pinchGestureId);
void removePanGesture(const UIView::Ptr& view, const std::string& panGestureId);
void removeSwipeGesture(const UIView::Ptr& view, const std::string& swipeGestureId);
void removeRotationGesture(const UIView::Ptr& view, const std::string& rotationGestureId);
void removeLongPressGesture(const UIView::Ptr& view, const std::string& longPressGestureId);
// Remove every registration whose recogniser is exactly of the kind's class (not a subclass).
void removeAllTapGestures(const UIView::Ptr& view);
void removeAllPinchGestures(const UIView::Ptr& view);
void removeAllPanGestures(const UIView::Ptr& view);
void removeAllSwipeGestures(const UIView::Ptr& view);
void removeAllRotationGestures(const UIView::Ptr& view);
void removeAllLongPressGestures(const UIView::Ptr& view);

// length characters, each uniformly one of a-z, A-Z, 0-9; the empty text below 1.
std::string randomStringWithLength(const UIView::Ptr& view, NSInteger length);

// The recognisers' actions: call the block registered for the recogniser, when there is one of the
// action's kind. A block may remove its own registration (or add others) while it runs.
void tapHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture);
void pinchHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture);
void panHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture);
void swipeHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture);
void rotationHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture);
void longPressHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture);

}  // namespace LVGesture
