/*
 * Tests gestures that call a block, added to a view under string ids. Each add call gives the view
 * a recogniser and files one registration in two tables, by id and by the text of the recogniser's
 * hash; the tests check that recognisers and tables stay in step. Injected touches drive the
 * recognisers, whose blocks append to vectors local to each test, so those vectors must outlive
 * the touches sent. Other tests call the action handlers directly, or let go of the view and watch
 * through weak pointers what is released with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

using namespace LVGesture;

namespace {

// What a block saw: the recogniser's state, the recogniser and the id.
struct Call {
    // Copied during the call, because the recogniser's own state moves on as the touch continues.
    UIGestureRecognizerState state;
    // A strong reference: a recorded call keeps its recogniser alive even after the view has
    // dropped it.
    UIGestureRecognizer::Ptr gesture;
    std::string gestureId;
};

// Places a 200 by 200 view at (50, 100) of the window, so touches with x from 50 to 250 and y from
// 100 to 300 land on it.
class BlockGestures : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    BlockGestures() {
        // Both flags are set in the constructor because the base SetUp runs after it and must
        // already find them.
        whiteWindow = false;
        frontmostInput = true;
    }
    void SetUp() override {
        // The base goes first: the window that takes the view below has to exist.
        KeyWindowTest::SetUp();
        view = UIView::viewWithFrame(CGRectMake(50, 100, 200, 200));
        window->addSubview(view);
    }

    // Builds a block for one kind of recogniser that appends what it saw to the given vector. The
    // vector is held by reference, so it must still exist whenever a touch can reach the block.
    template <class Recognizer>
    std::function<void(const std::shared_ptr<Recognizer>&, const std::string&)> record(std::vector<Call>& calls) {
        return [&calls](const std::shared_ptr<Recognizer>& g, const std::string& id) { calls.push_back({g->state(), g, id}); };
    }
    // Puts both fingers down before either lifts, 20 points apart around the centre of the view,
    // then drains the loop so that the outcome is settled when the caller checks it.
    void twoFingerTap() {
        input->touchesDown({{0, {140, 200}}, {1, {160, 200}}});
        input->touchesUp({0, 1});
        loop->runUntilIdle();
    }

    UIView::Ptr view;
    // The centre of the view in window coordinates: 50 + 200 / 2 = 150 and 100 + 200 / 2 = 200.
    const CGPoint inside{150, 200};
};

// Tells whether a text has the form of a generated id: exactly 12 letters or digits. The empty id
// returned for a null view fails on its length.
bool isIdText(const std::string& id) {
    if (id.size() != 12) return false;
    // The cast in the loop matters: isalnum is undefined for negative values, which a plain char
    // can hold.
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

TEST_F(BlockGestures, TapsUnderNewIdsEachCallTheirOwnBlock) {
    std::vector<Call> one, two;
    std::string first = addTapGestureRecognizer(view, record<UITapGestureRecognizer>(one));
    // The numbers are taps, then touches: this one wants a single tap with two fingers, so a
    // one-finger tap must not reach it.
    std::string second = addTapGestureRecognizer(view, record<UITapGestureRecognizer>(two), 1, 2);
    EXPECT_TRUE(isIdText(first)) << first;
    EXPECT_TRUE(isIdText(second)) << second;
    EXPECT_NE(first, second);
    // An assertion that stops the test, since element 0 of this list is read further down.
    ASSERT_EQ(view->gestureRecognizers().size(), 2u);

    input->tap(inside);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(two.empty());
    EXPECT_EQ(one[0].state, UIGestureRecognizerStateRecognized);
    EXPECT_EQ(one[0].gestureId, first);
    EXPECT_EQ(one[0].gesture, view->gestureRecognizers()[0]);
    EXPECT_EQ(one[0].gesture, (*gestures(view))[first]->gesture());

    // The mirror case: the one-finger block stays at its single call while the two-finger block
    // gets its first.
    twoFingerTap();
    EXPECT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].gestureId, second);
}

// An id names at most one registration on a view. Adding again under it has to clear the old
// recogniser and both table entries, or a single tap would still reach the old block.
TEST_F(BlockGestures, AddingUnderAnIdInUseReplacesTheRegistration) {
    std::vector<Call> old, now;
    addTapGestureRecognizer(view, record<UITapGestureRecognizer>(old), "card");
    addTapGestureRecognizer(view, record<UITapGestureRecognizer>(now), "card");
    ASSERT_EQ(view->gestureRecognizers().size(), 1u);
    EXPECT_EQ(gestures(view)->size(), 1u);
    ASSERT_EQ(gestureKeysHash(view)->size(), 1u);
    auto registration = (*gestures(view))["card"];
    // The second table is keyed by the recogniser's hash as decimal text, which leads from a
    // recogniser back to its registration.
    EXPECT_EQ(gestureKeysHash(view)->begin()->first, std::to_string(registration->gesture()->hash()));
    // Both tables hold the very same registration object, not two equal ones.
    EXPECT_EQ(gestureKeysHash(view)->begin()->second, registration);

    input->tap(inside);
    EXPECT_TRUE(old.empty());
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].gestureId, "card");

    // Of any kind: a tap under a pan's id takes the pan's place.
    std::vector<Call> pans;
    // A pan limited to one finger, which the one-finger drag below would trigger if it were still
    // registered.
    addPanGestureRecognizer(view, record<UIPanGestureRecognizer>(pans), "drag", 1, 1);
    addTapGestureRecognizer(view, record<UITapGestureRecognizer>(now), "drag");
    for (auto& g : view->gestureRecognizers()) EXPECT_TRUE(g->isMemberOfClass<UITapGestureRecognizer>());
    // Two remain: the tap under "card" and the tap that took over "drag".
    EXPECT_EQ(view->gestureRecognizers().size(), 2u);
    input->pan(inside, {150, 280});
    EXPECT_TRUE(pans.empty());
}

// Runs each of the six removal functions against a pan. The id alone decides what goes, so even
// the function named for taps takes the pan away.
TEST_F(BlockGestures, RemovingByIdIgnoresTheKind) {
    const std::vector<std::pair<const char*, void (*)(const UIView::Ptr&, const std::string&)>> removals{
        {"tap", removeTapGesture},           {"pinch", removePinchGesture},
        {"pan", removePanGesture},           {"swipe", removeSwipeGesture},
        {"rotation", removeRotationGesture}, {"long press", removeLongPressGesture},
    };
    for (auto& [name, remove] : removals) {
        SCOPED_TRACE(name);
        std::vector<Call> pans;
        // Every round starts with a fresh pan on an empty view, as the round before removed its
        // own.
        std::string id = addPanGestureRecognizer(view, record<UIPanGestureRecognizer>(pans));
        // Weak, so that the test itself does not keep the recogniser alive and spoil the check for
        // its release.
        std::weak_ptr<UIGestureRecognizer> recognizer = view->gestureRecognizers().back();
        // An unknown id must leave the existing registration alone.
        remove(view, "no such id");
        EXPECT_EQ(view->gestureRecognizers().size(), 1u);
        remove(view, id);
        EXPECT_TRUE(view->gestureRecognizers().empty());
        EXPECT_TRUE(gestures(view)->empty());
        EXPECT_TRUE(gestureKeysHash(view)->empty());
        // Expired means that the view and both tables let go. No recorded call holds the
        // recogniser either, because no touch has been sent yet.
        EXPECT_TRUE(recognizer.expired());
        input->pan(inside, {150, 280});
        EXPECT_TRUE(pans.empty());
    }
}

// A recogniser of a subclass, registered by hand: not of the kind's exact class.
class CustomTap : public UITapGestureRecognizer {};

// Removal by kind compares the exact class. Every case fills a new view with two taps, one of each
// other kind and a hand-registered subclass of the tap, eight recognisers in all. Removing the
// taps leaves 6, removing another kind leaves 7.
TEST_F(BlockGestures, RemovingAllOfAKindTakesOnlyThatExactClass) {
    struct Case {
        const char* name;
        void (*removeAll)(const UIView::Ptr&);
        // The same exact-class test in the test's own words, used to count how many recognisers
        // should go and to check that none stayed.
        std::function<bool(const UIGestureRecognizer&)> isKind;
    };
    const Case cases[] = {
        {"tap", removeAllTapGestures, [](auto& g) { return g.template isMemberOfClass<UITapGestureRecognizer>(); }},
        {"pinch", removeAllPinchGestures, [](auto& g) { return g.template isMemberOfClass<UIPinchGestureRecognizer>(); }},
        {"pan", removeAllPanGestures, [](auto& g) { return g.template isMemberOfClass<UIPanGestureRecognizer>(); }},
        {"swipe", removeAllSwipeGestures, [](auto& g) { return g.template isMemberOfClass<UISwipeGestureRecognizer>(); }},
        {"rotation", removeAllRotationGestures,
         [](auto& g) { return g.template isMemberOfClass<UIRotationGestureRecognizer>(); }},
        {"long press", removeAllLongPressGestures,
         [](auto& g) { return g.template isMemberOfClass<UILongPressGestureRecognizer>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
        // A null block is accepted: the recogniser is still added and registered, which is all
        // this test needs.
        addTapGestureRecognizer(v, nullptr);
        addTapGestureRecognizer(v, nullptr);
        addPinchGestureRecognizer(v, nullptr);
        addPanGestureRecognizer(v, nullptr);
        addSwipeGestureRecognizer(v, nullptr, UISwipeGestureRecognizerDirectionLeft);
        addRotationGestureRecognizer(v, nullptr);
        addLongPressGestureRecognizer(v, nullptr);
        auto custom = NSNew<CustomTap>();
        // Repeats by hand what an add call does: one registration, entered under its id and under
        // its recogniser's hash. Without both entries the size checks below would not add up.
        auto values = NSNew<GestureCallbackValues>();
        values->setGesture(custom);
        values->setGestureId("custom");
        (*gestures(v))["custom"] = values;
        (*gestureKeysHash(v))[std::to_string(custom->hash())] = values;
        v->addGestureRecognizer(custom);

        const size_t before = v->gestureRecognizers().size();
        // Counted before the removal, since the list no longer holds these recognisers afterwards.
        const size_t ofKind = size_t(std::count_if(v->gestureRecognizers().begin(), v->gestureRecognizers().end(),
                                                   [&](auto& g) { return c.isKind(*g); }));
        c.removeAll(v);
        EXPECT_EQ(v->gestureRecognizers().size(), before - ofKind);
        for (auto& g : v->gestureRecognizers()) EXPECT_FALSE(c.isKind(*g));
        EXPECT_EQ(gestures(v)->size(), before - ofKind);
        EXPECT_EQ(gestureKeysHash(v)->size(), before - ofKind);
        // The subclass survives every case, the removal of taps included, although it is a tap by
        // inheritance.
        EXPECT_TRUE(gestures(v)->count("custom"));
    }
}

// Clearing one kind must not disturb another: after both taps are gone the pan still runs from
// began through changed to ended.
TEST_F(BlockGestures, RemovingAllTapsLeavesThePanWorking) {
    std::vector<Call> taps, pans;
    addTapGestureRecognizer(view, record<UITapGestureRecognizer>(taps));
    addTapGestureRecognizer(view, record<UITapGestureRecognizer>(taps));
    std::string pan = addPanGestureRecognizer(view, record<UIPanGestureRecognizer>(pans));
    removeAllTapGestures(view);
    input->tap(inside);
    EXPECT_TRUE(taps.empty());
    input->pan(inside, {150, 280});
    // At least one call each for began, changed and ended; the number of changed calls in between
    // is left open.
    ASSERT_GE(pans.size(), 3u);
    EXPECT_EQ(pans.front().state, UIGestureRecognizerStateBegan);
    EXPECT_EQ(pans[1].state, UIGestureRecognizerStateChanged);
    EXPECT_EQ(pans.back().state, UIGestureRecognizerStateEnded);
    for (auto& call : pans) EXPECT_EQ(call.gestureId, pan);
    auto recognizer = std::dynamic_pointer_cast<UIPanGestureRecognizer>(pans.back().gesture);
    ASSERT_TRUE(recognizer);
    // The drag went from y 200 to y 280, so 80 points, and the recogniser still reports them after
    // the gesture has ended.
    EXPECT_NEAR(recognizer->translationInView(view).y, 80, 1e-6);
}

// Follows a press on the injected clock: silent at 0.45 s, begun by 0.55 s, then one call for the
// move and one for the release.
TEST_F(BlockGestures, LongPressFiresAfterHalfASecondAtEveryStateChange) {
    std::vector<Call> calls;
    std::vector<double> times;
    std::string id = addLongPressGestureRecognizer(view, [&](const UILongPressGestureRecognizer::Ptr& g, const std::string& gid) {
        calls.push_back({g->state(), g, gid});
        // Kept in step with calls, so times[0] belongs to calls[0].
        times.push_back(elapsed());
    });
    input->touchDown(inside);
    UIEventInjector::advance(0.45);
    EXPECT_TRUE(calls.empty());
    UIEventInjector::advance(0.1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state, UIGestureRecognizerStateBegan);
    // The clock jumped from 0.45 to 0.55, but the narrow tolerance rules out 0.55: the block must
    // run at the moment the press falls due, not at the end of the jump.
    EXPECT_NEAR(times[0], 0.5, 0.02);
    // A move of 20 points, beyond the default allowance of 10. Once the press has begun it counts
    // as a change and no longer cancels it.
    input->touchMove({170, 200});
    input->touchUp();
    loop->runUntilIdle();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].state, UIGestureRecognizerStateChanged);
    EXPECT_EQ(calls[2].state, UIGestureRecognizerStateEnded);
    for (auto& call : calls) {
        EXPECT_EQ(call.gestureId, id);
        EXPECT_TRUE(call.gesture->isMemberOfClass<UILongPressGestureRecognizer>());
    }

    // Moving more than 10 points before the time is up: no press.
    calls.clear();
    input->touchDown(inside);
    UIEventInjector::advance(0.2);
    // 15 points off after 0.2 s. The finger then stays down until 0.8 s, well past the half
    // second, so only the movement can have prevented the press.
    input->touchMove({150, 215});
    UIEventInjector::advance(0.6);
    input->touchUp();
    loop->runUntilIdle();
    EXPECT_TRUE(calls.empty());
}

// Runs the remaining kinds one after the other on the same view. Each must hand its block the
// registered recogniser and id on every call and finish in the state listed for it.
TEST_F(BlockGestures, EveryKindPassesItsRecognizerAndId) {
    struct Case {
        const char* name;
        std::function<std::string(std::vector<Call>&)> add;
        std::function<void(UIEventInjector&)> gesture;
        // The state expected in the final call; the calls before it are checked for recogniser and
        // id only.
        UIGestureRecognizerState last;
    };
    const Case cases[] = {
        {"pinch",
         [&](std::vector<Call>& c) { return addPinchGestureRecognizer(view, record<UIPinchGestureRecognizer>(c)); },
         [](UIEventInjector& in) { in.pinch({150, 200}, 1.8, 10, 0.3, 60); }, UIGestureRecognizerStateEnded},
        {"rotation",
         [&](std::vector<Call>& c) { return addRotationGestureRecognizer(view, record<UIRotationGestureRecognizer>(c)); },
         [](UIEventInjector& in) { in.rotate({150, 200}, 1.0); }, UIGestureRecognizerStateEnded},
        {"swipe",
         [&](std::vector<Call>& c) {
             return addSwipeGestureRecognizer(view, record<UISwipeGestureRecognizer>(c),
                                              UISwipeGestureRecognizerDirectionUp);
         },
         [](UIEventInjector& in) { in.swipe({150, 280}, UISwipeGestureRecognizerDirectionUp, 120); },
         UIGestureRecognizerStateRecognized},
        {"pan", [&](std::vector<Call>& c) { return addPanGestureRecognizer(view, record<UIPanGestureRecognizer>(c), 1, 2); },
         [](UIEventInjector& in) { in.pan({150, 200}, {220, 200}); }, UIGestureRecognizerStateEnded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Call> calls;
        std::string id = c.add(calls);
        c.gesture(*input);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().state, c.last);
        for (auto& call : calls) {
            EXPECT_EQ(call.gestureId, id);
            EXPECT_EQ(call.gesture, (*gestures(view))[id]->gesture());
        }
        // Empties the view for the next case. The swipe goes here; the other kinds go through the
        // call below, which takes any kind by its id and does nothing once the swipe's id is gone.
        removeAllSwipeGestures(view);
        removeTapGesture(view, id);
        EXPECT_TRUE(view->gestureRecognizers().empty());
    }
    // A swipe the other way does not call the block.
    std::vector<Call> calls;
    addSwipeGestureRecognizer(view, record<UISwipeGestureRecognizer>(calls), UISwipeGestureRecognizerDirectionUp, 1);
    input->swipe({150, 150}, UISwipeGestureRecognizerDirectionDown, 120);
    EXPECT_TRUE(calls.empty());
}

// Reads the settings back from the recognisers, first with the arguments left out and then with
// explicit ones.
TEST_F(BlockGestures, RecognizersGetTheGivenOrDefaultSettings) {
    // Looks a tap up by id; the cast gives null if another kind is registered there.
    auto tap = [&](const std::string& id) { return std::dynamic_pointer_cast<UITapGestureRecognizer>((*gestures(view))[id]->gesture()); };
    std::string a = addTapGestureRecognizer(view, nullptr);
    std::string b = addTapGestureRecognizer(view, nullptr, 2, 3);
    EXPECT_EQ(tap(a)->numberOfTapsRequired(), 1u);
    EXPECT_EQ(tap(a)->numberOfTouchesRequired(), 1u);
    EXPECT_EQ(tap(b)->numberOfTapsRequired(), 2u);
    EXPECT_EQ(tap(b)->numberOfTouchesRequired(), 3u);

    auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>((*gestures(view))[addPanGestureRecognizer(view, nullptr)]->gesture());
    EXPECT_EQ(pan->minimumNumberOfTouches(), 1u);
    // The largest value of the type, which in effect sets no upper limit on the fingers.
    EXPECT_EQ(pan->maximumNumberOfTouches(), std::numeric_limits<NSUInteger>::max());

    auto swipe = std::dynamic_pointer_cast<UISwipeGestureRecognizer>(
        (*gestures(view))[addSwipeGestureRecognizer(view, nullptr, UISwipeGestureRecognizerDirectionLeft)]->gesture());
    EXPECT_EQ(swipe->direction(), UISwipeGestureRecognizerDirectionLeft);
    EXPECT_EQ(swipe->numberOfTouchesRequired(), 1u);

    auto press = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(
        (*gestures(view))[addLongPressGestureRecognizer(view, nullptr)]->gesture());
    // No tap is needed before the press itself.
    EXPECT_EQ(press->numberOfTapsRequired(), 0u);
    EXPECT_EQ(press->numberOfTouchesRequired(), 1u);
    EXPECT_DOUBLE_EQ(press->minimumPressDuration(), 0.5);
    EXPECT_DOUBLE_EQ(press->allowableMovement(), 10);
    // After the id come taps, touches, seconds and points of movement, each different from its
    // default so that a mixed-up order would show.
    addLongPressGestureRecognizer(view, nullptr, "slow", 1, 2, 1.5, 20);
    press = std::dynamic_pointer_cast<UILongPressGestureRecognizer>((*gestures(view))["slow"]->gesture());
    EXPECT_EQ(press->numberOfTapsRequired(), 1u);
    EXPECT_EQ(press->numberOfTouchesRequired(), 2u);
    EXPECT_DOUBLE_EQ(press->minimumPressDuration(), 1.5);
    EXPECT_DOUBLE_EQ(press->allowableMovement(), 20);

    // Exactly one callback is filled, the one of the kind.
    auto registration = (*gestures(view))["slow"];
    EXPECT_FALSE(registration->tapCallback());
    EXPECT_FALSE(registration->panCallback());
}

// Calls the action handlers directly with arguments that match no callback: an unregistered
// recogniser, the wrong kind, a null recogniser and a null view. Each must return without reaching
// the block.
TEST_F(BlockGestures, ActionsWithoutAMatchingRegistrationDoNothing) {
    std::vector<Call> taps;
    std::string id = addTapGestureRecognizer(view, record<UITapGestureRecognizer>(taps));
    auto registered = (*gestures(view))[id]->gesture();
    // A recogniser that is not registered, and a registered one sent the action of another kind.
    tapHandler(view, NSNew<UITapGestureRecognizer>());
    panHandler(view, registered);
    longPressHandler(view, registered);
    tapHandler(view, nullptr);
    tapHandler(nullptr, registered);
    EXPECT_TRUE(taps.empty());
    // The matching call goes through exactly once, which shows that the silence before was not due
    // to a dead registration.
    tapHandler(view, registered);
    EXPECT_EQ(taps.size(), 1u);
}

// A block may take away the registration it is being called from. The registration must therefore
// be kept alive for the length of the call, or the block's captures would vanish while it runs.
TEST_F(BlockGestures, ABlockMayRemoveItsOwnRegistration) {
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    bool aliveAfterRemoval = false;
    std::string id;
    // The id is captured by reference because it is only filled in when this call returns, before
    // any tap can run the block.
    id = addTapGestureRecognizer(view, [this, sentinel, watch, &id, &aliveAfterRemoval](const UITapGestureRecognizer::Ptr&,
                                                                                       const std::string& gid) {
        removeTapGesture(view, gid);
        // The block (and what it holds) lives until it returns.
        aliveAfterRemoval = !watch.expired() && *sentinel == 0;
        // Read after the removal, so the text behind this reference must outlast the entry in the
        // tables as well.
        EXPECT_EQ(gid, id);
    });
    // Leaves the copy inside the block as the only owner, so the weak pointer now tells whether
    // the block still exists.
    sentinel.reset();
    input->tap(inside);
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(view->gestureRecognizers().empty());
    EXPECT_TRUE(watch.expired());  // released once the call is over
}

// The view owns its recognisers and tables, and they go when it goes.
TEST_F(BlockGestures, RegistrationsGoWithTheView) {
    auto v = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    std::weak_ptr<UIView> weakView = v;
    // The block holds the view weakly. A strong reference would close a circle from view to
    // registration to block and back, and nothing would be released.
    addTapGestureRecognizer(v, [weakView](const UITapGestureRecognizer::Ptr&, const std::string&) { (void)weakView.lock(); });
    std::weak_ptr<UIGestureRecognizer> recognizer = v->gestureRecognizers().front();
    std::weak_ptr<GestureDictionary> table = gestures(v);
    v.reset();
    EXPECT_TRUE(weakView.expired());
    EXPECT_TRUE(recognizer.expired());
    EXPECT_TRUE(table.expired());
}

// Reading a dictionary creates it if need be, so callers can use the result without a null check.
TEST_F(BlockGestures, DictionariesAreNeverNil) {
    auto v = UIView::viewWithFrame(CGRectZero);
    auto table = gestures(v);
    ASSERT_TRUE(table);
    EXPECT_EQ(gestures(v), table);  // stored on first use
    setGestures(v, nullptr);
    ASSERT_TRUE(gestures(v));
    // The old table is still held here, so its address cannot be reused and a different pointer
    // does mean a new table.
    EXPECT_NE(gestures(v), table);
    auto replaced = std::make_shared<GestureDictionary>();
    setGestureKeysHash(v, replaced);
    EXPECT_EQ(gestureKeysHash(v), replaced);

    // A null view gets no registration, which the empty id reports; its dictionary can still be
    // read and is empty.
    EXPECT_EQ(addTapGestureRecognizer(nullptr, nullptr), "");
    EXPECT_TRUE(gestures(nullptr)->empty());
}

// Lengths of zero or below give an empty text, others exactly the number of characters asked for.
TEST_F(BlockGestures, RandomStringsUseLettersAndDigits) {
    EXPECT_EQ(randomStringWithLength(view, 0), "");
    EXPECT_EQ(randomStringWithLength(view, -5), "");
    std::string text = randomStringWithLength(view, 2000);
    ASSERT_EQ(text.size(), 2000u);
    // Reduces the text to its distinct characters: 26 small letters, 26 capitals and 10 digits
    // make the 62 expected below.
    std::set<char> seen(text.begin(), text.end());
    for (char c : seen) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    EXPECT_EQ(seen.size(), 62u);  // 2000 draws miss one of 62 characters with odds below 1e-25
    // With 62 to the power of 12, about 3e21, possible texts, two equal draws in a row would point
    // to a generator that repeats itself.
    EXPECT_NE(randomStringWithLength(view, 12), randomStringWithLength(view, 12));
}

}  // namespace
