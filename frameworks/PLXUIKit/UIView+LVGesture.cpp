/*
 * Attaches gesture recognisers with callbacks to a view under string ids, and takes them off
 * again. A registration is one values object held in two tables that are stored on the view as
 * associated values: one keyed by id, used for replacing and removing, and one keyed by the
 * recogniser's hash, used to find the callback when the recogniser fires. Adding ends in
 * registerGesture, firing goes through the kind's handler to dispatch, and removing ends in
 * removeTapGesture whatever the kind. The two tables have to change together, or a recogniser
 * would stay attached without its callback or could no longer be removed by id.
 */
#include "PLXUIKit/UIView+LVGesture.h"

#include <limits>
#include <random>
#include <vector>

namespace LVGesture {

namespace {

using Values = GestureCallbackValues;

// Fetches the table under the key and creates it on first use, so callers can dereference the
// result without a test. The pointer returned shares the table the view holds, so changes made
// through it are seen by later calls.
std::shared_ptr<GestureDictionary> dictionary(const UIView::Ptr& view, const char* key) {
    // This table belongs to no view. It reads as empty, and anything written to it is gone once
    // the caller lets go of it.
    if (!view) return std::make_shared<GestureDictionary>();
    // The first test asks whether a table pointer is stored at all, the second whether it is null,
    // as it is after a setter was given null. Both cases lead to a new table.
    if (auto* held = view->associatedValueAs<std::shared_ptr<GestureDictionary>>(key); held && *held) return *held;
    auto made = std::make_shared<GestureDictionary>();
    view->setAssociatedValue(key, made);
    return made;
}

// The key is the hash in decimal, so hash 42 becomes "42". Registering, dispatching and removing
// must build it the same way, and it relies on the hash staying the same and being distinct among
// the view's registered recognisers.
std::string hashKey(const UIGestureRecognizer& gesture) { return std::to_string(gesture.hash()); }

// Every kind's action: the view's handler of that kind, reached through a weak view.
template <void (*Handler)(const UIView::Ptr&, const UIGestureRecognizer::Ptr&)>
UIGestureRecognizer::Action actionFor(const UIView::Ptr& view) {
    // A strong pointer in the action would let the view and its recogniser keep each other alive.
    std::weak_ptr<UIView> weak = view;
    return [weak](UIGestureRecognizer& gesture) {
        // The locked pointer keeps the view alive until the handler returns, even if the callback
        // drops the last other reference. If the view is already gone, nothing is called.
        if (auto v = weak.lock()) Handler(v, gesture.self<UIGestureRecognizer>());
    };
}

// Steps 1 to 5 of every add: replace what the id names, register, then attach the recogniser.
template <class Recognizer, void (*Handler)(const UIView::Ptr&, const UIGestureRecognizer::Ptr&)>
void registerGesture(const UIView::Ptr& view, const std::string& gestureId, const char* selector,
                     const std::function<void(Recognizer&)>& configure,
                     const std::function<void(Values&)>& setCallback) {
    if (!view) return;
    // Ids are shared by the gesture kinds, so this may remove a recogniser of another kind.
    // Without it the old one would stay attached and keep firing through its hash entry, with no
    // id left to remove it by.
    if (gestures(view)->count(gestureId)) removeTapGesture(view, gestureId);
    auto gesture = NSAlloc<Recognizer>();
    gesture->initWithTarget(view, actionFor<Handler>(view), selector);
    // The settings are made before the recogniser is attached, so it is never active on the view
    // with its defaults.
    configure(*gesture);
    auto values = NSNew<Values>();
    values->setGesture(gesture);
    setCallback(*values);
    // The id is kept in the registration as well, because dispatch passes it to the block and
    // removeAllOfClass removes by it.
    values->setGestureId(gestureId);
    (*gestureKeysHash(view))[hashKey(*gesture)] = values;
    (*gestures(view))[gestureId] = values;
    // Attaching comes last, so that both tables already know the recogniser by the time it can
    // fire.
    view->addGestureRecognizer(gesture);
}

// A new id, not yet a key of the view's gestures.
std::string newGestureId(const UIView::Ptr& view) {
    // The id is only found here, not reserved. The caller has to register under it before asking
    // for another.
    auto table = gestures(view);
    std::string id;
    // Twelve characters out of 62 make a clash very unlikely, but a clash would replace an
    // existing gesture, so the draw is repeated until the id is free.
    do id = randomStringWithLength(view, 12);
    while (table->count(id));
    return id;
}

// Matches the exact class, not subclasses. Only registrations in the view's table are looked at,
// so recognisers attached to the view by other means stay.
template <class Recognizer> void removeAllOfClass(const UIView::Ptr& view) {
    if (!view) return;
    // removeTapGesture erases from the same table, which would invalidate an iterator running over
    // it. The copies also keep each registration alive while it is being removed.
    std::vector<Values::Ptr> snapshot;
    for (auto& [id, values] : *gestures(view)) snapshot.push_back(values);
    for (auto& values : snapshot)
        if (values->gesture() && values->gesture()->isMemberOfClass<Recognizer>())
            removeTapGesture(view, values->gestureId());
}

// The registration of the recogniser with the block of the kind, or nil. The caller holds the result
// (and so the block) while the block runs, so a block that removes itself does not destroy itself.
template <class Recognizer, class Callback>
void dispatch(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture, const Callback& (Values::*callback)() const) {
    // The last parameter is the getter for the kind's block; the block's type is deduced from it,
    // so callers name only the recogniser class.
    if (!view || !gesture) return;
    auto table = gestureKeysHash(view);
    auto it = table->find(hashKey(*gesture));
    // A recogniser that was removed, or never registered, has no entry here and is ignored.
    if (it == table->end() || !it->second) return;
    Values::Ptr values = it->second;
    // The block is copied as well, so it stays whole while running even if the callback in the
    // registration is replaced meanwhile.
    Callback block = ((*values).*callback)();
    if (!block) return;
    // A recogniser of another class than the handler expects gives null here, and the block is not
    // called.
    auto recognizer = std::dynamic_pointer_cast<Recognizer>(values->gesture());
    if (!recognizer) return;
    // The block receives the recogniser from the registration, already cast to its own type, and
    // the id it can use to remove the gesture.
    block(recognizer, values->gestureId());
}

}  // namespace

// This is the live table, not a copy. Erasing from it directly leaves the recogniser attached and
// its hash entry in place, so removal should go through the remove functions.
std::shared_ptr<GestureDictionary> gestures(const UIView::Ptr& view) {
    return dictionary(view, UIView_GestureCallback_gesturesKey);
}

// Swaps the id table only: recognisers stay attached and the hash table is untouched, so earlier
// gestures still fire. After a null, the next call of gestures makes an empty table.
void setGestures(const UIView::Ptr& view, std::shared_ptr<GestureDictionary> gestures) {
    if (view) view->setAssociatedValue(UIView_GestureCallback_gesturesKey, std::move(gestures));
}

std::shared_ptr<GestureDictionary> gestureKeysHash(const UIView::Ptr& view) {
    return dictionary(view, UIView_GestureCallback_gestureKeysHashKey);
}

// dispatch reads only this table, so recognisers missing from the new one stay attached but no
// longer reach their callbacks.
void setGestureKeysHash(const UIView::Ptr& view, std::shared_ptr<GestureDictionary> gestureKeysHash) {
    if (view) view->setAssociatedValue(UIView_GestureCallback_gestureKeysHashKey, std::move(gestureKeysHash));
}

// Tap.

std::string addTapGestureRecognizer(const UIView::Ptr& view, Values::TapCallback tapCallback) {
    // One tap with one finger.
    return addTapGestureRecognizer(view, std::move(tapCallback), 1, 1);
}

std::string addTapGestureRecognizer(const UIView::Ptr& view, Values::TapCallback tapCallback,
                                    NSUInteger numberOfTapsRequired, NSUInteger numberOfTouchesRequired) {
    // An empty id tells the caller that nothing was added.
    if (!view) return {};
    // The id is fresh, so the overload called next finds nothing to replace.
    std::string id = newGestureId(view);
    addTapGestureRecognizer(view, std::move(tapCallback), id, numberOfTapsRequired, numberOfTouchesRequired);
    return id;
}

// If the id is already in use on this view, its gesture is replaced, whatever its kind.
void addTapGestureRecognizer(const UIView::Ptr& view, Values::TapCallback tapCallback, const std::string& tapGestureId) {
    addTapGestureRecognizer(view, std::move(tapCallback), tapGestureId, 1, 1);
}

void addTapGestureRecognizer(const UIView::Ptr& view, Values::TapCallback tapCallback, const std::string& tapGestureId,
                             NSUInteger numberOfTapsRequired, NSUInteger numberOfTouchesRequired) {
    // The lambdas may capture by reference, since registerGesture runs them before it returns. The
    // callback can be moved because the setter lambda runs at most once.
    registerGesture<UITapGestureRecognizer, tapHandler>(
        view, tapGestureId, "tapHandler:",
        [&](UITapGestureRecognizer& g) {
            g.setNumberOfTapsRequired(numberOfTapsRequired);
            g.setNumberOfTouchesRequired(numberOfTouchesRequired);
        },
        [&](Values& v) { v.setTapCallback(std::move(tapCallback)); });
}

// Pinch.

std::string addPinchGestureRecognizer(const UIView::Ptr& view, Values::PinchCallback pinchCallback) {
    if (!view) return {};
    std::string id = newGestureId(view);
    addPinchGestureRecognizer(view, std::move(pinchCallback), id);
    return id;
}

void addPinchGestureRecognizer(const UIView::Ptr& view, Values::PinchCallback pinchCallback,
                               const std::string& pinchGestureId) {
    // There is nothing to set for a pinch, so the configure step is empty and the recogniser keeps
    // its defaults.
    registerGesture<UIPinchGestureRecognizer, pinchHandler>(
        view, pinchGestureId, "pinchHandler:", [](UIPinchGestureRecognizer&) {},
        [&](Values& v) { v.setPinchCallback(std::move(pinchCallback)); });
}

// Pan.

std::string addPanGestureRecognizer(const UIView::Ptr& view, Values::PanCallback panCallback) {
    // One finger is enough, and the largest NSUInteger means there is no upper limit.
    return addPanGestureRecognizer(view, std::move(panCallback), 1, std::numeric_limits<NSUInteger>::max());
}

std::string addPanGestureRecognizer(const UIView::Ptr& view, Values::PanCallback panCallback,
                                    NSUInteger minimumNumberOfTouches, NSUInteger maximumNumberOfTouches) {
    if (!view) return {};
    std::string id = newGestureId(view);
    addPanGestureRecognizer(view, std::move(panCallback), id, minimumNumberOfTouches, maximumNumberOfTouches);
    return id;
}

void addPanGestureRecognizer(const UIView::Ptr& view, Values::PanCallback panCallback, const std::string& panGestureId,
                             NSUInteger minimumNumberOfTouches, NSUInteger maximumNumberOfTouches) {
    // The two limits are passed on unchecked, so the caller has to keep the minimum no larger than
    // the maximum.
    registerGesture<UIPanGestureRecognizer, panHandler>(
        view, panGestureId, "panHandler:",
        [&](UIPanGestureRecognizer& g) {
            g.setMinimumNumberOfTouches(minimumNumberOfTouches);
            g.setMaximumNumberOfTouches(maximumNumberOfTouches);
        },
        [&](Values& v) { v.setPanCallback(std::move(panCallback)); });
}

// Swipe.

std::string addSwipeGestureRecognizer(const UIView::Ptr& view, Values::SwipeCallback swipeCallback,
                                      UISwipeGestureRecognizerDirection direction) {
    // One finger, in the direction given.
    return addSwipeGestureRecognizer(view, std::move(swipeCallback), direction, 1);
}

std::string addSwipeGestureRecognizer(const UIView::Ptr& view, Values::SwipeCallback swipeCallback,
                                      UISwipeGestureRecognizerDirection direction, NSUInteger numberOfTouchesRequired) {
    if (!view) return {};
    std::string id = newGestureId(view);
    addSwipeGestureRecognizer(view, std::move(swipeCallback), id, direction, numberOfTouchesRequired);
    return id;
}

// To react to two directions with separate callbacks, register twice under different ids; the same
// id would replace the first swipe.
void addSwipeGestureRecognizer(const UIView::Ptr& view, Values::SwipeCallback swipeCallback,
                               const std::string& swipeGestureId, UISwipeGestureRecognizerDirection direction,
                               NSUInteger numberOfTouchesRequired) {
    registerGesture<UISwipeGestureRecognizer, swipeHandler>(
        view, swipeGestureId, "swipeHandler:",
        [&](UISwipeGestureRecognizer& g) {
            g.setDirection(direction);
            g.setNumberOfTouchesRequired(numberOfTouchesRequired);
        },
        [&](Values& v) { v.setSwipeCallback(std::move(swipeCallback)); });
}

// Rotation.

std::string addRotationGestureRecognizer(const UIView::Ptr& view, Values::RotationCallback rotationCallback) {
    if (!view) return {};
    std::string id = newGestureId(view);
    addRotationGestureRecognizer(view, std::move(rotationCallback), id);
    return id;
}

void addRotationGestureRecognizer(const UIView::Ptr& view, Values::RotationCallback rotationCallback,
                                  const std::string& rotationGestureId) {
    // As with a pinch, there is nothing to configure.
    registerGesture<UIRotationGestureRecognizer, rotationHandler>(
        view, rotationGestureId, "rotationHandler:", [](UIRotationGestureRecognizer&) {},
        [&](Values& v) { v.setRotationCallback(std::move(rotationCallback)); });
}

// Long press.

std::string addLongPressGestureRecognizer(const UIView::Ptr& view, Values::LongPressCallback longPressCallback) {
    // No tap before the press, one finger, held for half a second, with up to 10 points of
    // movement allowed.
    return addLongPressGestureRecognizer(view, std::move(longPressCallback), 0, 1, 0.5, 10);
}

std::string addLongPressGestureRecognizer(const UIView::Ptr& view, Values::LongPressCallback longPressCallback,
                                          NSUInteger numberOfTapsRequired, NSUInteger numberOfTouchesRequired,
                                          NSTimeInterval minimumPressDuration, CGFloat allowableMovement) {
    if (!view) return {};
    std::string id = newGestureId(view);
    addLongPressGestureRecognizer(view, std::move(longPressCallback), id, numberOfTapsRequired,
                                  numberOfTouchesRequired, minimumPressDuration, allowableMovement);
    return id;
}

void addLongPressGestureRecognizer(const UIView::Ptr& view, Values::LongPressCallback longPressCallback,
                                   const std::string& longPressGestureId, NSUInteger numberOfTapsRequired,
                                   NSUInteger numberOfTouchesRequired, NSTimeInterval minimumPressDuration,
                                   CGFloat allowableMovement) {
    registerGesture<UILongPressGestureRecognizer, longPressHandler>(
        view, longPressGestureId, "longPressHandler:",
        [&](UILongPressGestureRecognizer& g) {
            g.setNumberOfTapsRequired(numberOfTapsRequired);
            g.setNumberOfTouchesRequired(numberOfTouchesRequired);
            g.setMinimumPressDuration(minimumPressDuration);
            g.setAllowableMovement(allowableMovement);
        },
        [&](Values& v) { v.setLongPressCallback(std::move(longPressCallback)); });
}

// Removing.

void removeTapGesture(const UIView::Ptr& view, const std::string& tapGestureId) {
    // Serves the other kinds too, as they share one id table. An unknown id is ignored, so
    // removing twice does no harm.
    if (!view) return;
    auto table = gestures(view);
    auto it = table->find(tapGestureId);
    if (it == table->end()) return;
    // This copy keeps the registration and its recogniser alive after the erase below, as both are
    // still needed for the hash entry and for detaching.
    Values::Ptr values = it->second;
    table->erase(it);
    // An entry without a recogniser has no hash entry to find and nothing to detach, so dropping
    // the id is enough.
    if (!values || !values->gesture()) return;
    // With the hash entry gone, a late call from this recogniser finds nothing in dispatch.
    gestureKeysHash(view)->erase(hashKey(*values->gesture()));
    view->removeGestureRecognizer(values->gesture());
}

// The kind in the name is not checked: given the id of a tap, this removes the tap. The same holds
// for the other removers by id below.
void removePinchGesture(const UIView::Ptr& view, const std::string& pinchGestureId) { removeTapGesture(view, pinchGestureId); }
void removePanGesture(const UIView::Ptr& view, const std::string& panGestureId) { removeTapGesture(view, panGestureId); }
void removeSwipeGesture(const UIView::Ptr& view, const std::string& swipeGestureId) { removeTapGesture(view, swipeGestureId); }
void removeRotationGesture(const UIView::Ptr& view, const std::string& rotationGestureId) {
    removeTapGesture(view, rotationGestureId);
}
void removeLongPressGesture(const UIView::Ptr& view, const std::string& longPressGestureId) {
    removeTapGesture(view, longPressGestureId);
}

// Unlike the removers by id, these do go by kind, which is the class of the registered recogniser.
void removeAllTapGestures(const UIView::Ptr& view) { removeAllOfClass<UITapGestureRecognizer>(view); }
void removeAllPinchGestures(const UIView::Ptr& view) { removeAllOfClass<UIPinchGestureRecognizer>(view); }
void removeAllPanGestures(const UIView::Ptr& view) { removeAllOfClass<UIPanGestureRecognizer>(view); }
void removeAllSwipeGestures(const UIView::Ptr& view) { removeAllOfClass<UISwipeGestureRecognizer>(view); }
void removeAllRotationGestures(const UIView::Ptr& view) { removeAllOfClass<UIRotationGestureRecognizer>(view); }
void removeAllLongPressGestures(const UIView::Ptr& view) { removeAllOfClass<UILongPressGestureRecognizer>(view); }

// The view is not used, so null is fine here. A length below 1 gives an empty string.
std::string randomStringWithLength(const UIView::Ptr&, NSInteger length) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (length < 1) return {};
    // Each thread has its own engine, seeded on its first use, so no lock is needed.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // The array holds 62 characters and the closing zero, so its size is 63. Both bounds are
    // inclusive, and 63 - 2 = 61 is the last valid index; with - 1 the closing zero could be
    // drawn.
    std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string text(size_t(length), ' ');
    for (auto& c : text) c = kAlphabet[pick(engine)];
    return text;
}

// Dispatch.

void tapHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture) {
    // The handlers differ only in class and getter. They also serve as template arguments for
    // actionFor, so their signature has to match the one it expects.
    dispatch<UITapGestureRecognizer>(view, gesture, &Values::tapCallback);
}
void pinchHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture) {
    dispatch<UIPinchGestureRecognizer>(view, gesture, &Values::pinchCallback);
}
void panHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture) {
    dispatch<UIPanGestureRecognizer>(view, gesture, &Values::panCallback);
}
void swipeHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture) {
    dispatch<UISwipeGestureRecognizer>(view, gesture, &Values::swipeCallback);
}
void rotationHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture) {
    dispatch<UIRotationGestureRecognizer>(view, gesture, &Values::rotationCallback);
}
// Runs each time the recogniser calls its action, without filtering by state, so a callback that
// cares about the phase of the press has to ask the recogniser it is given.
void longPressHandler(const UIView::Ptr& view, const UIGestureRecognizer::Ptr& gesture) {
    dispatch<UILongPressGestureRecognizer>(view, gesture, &Values::longPressCallback);
}

}  // namespace LVGesture
