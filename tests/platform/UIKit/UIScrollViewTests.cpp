/*
 * Puts scroll views in a key window, moves them with injected touches, and steps the clock to see
 * where they come to rest. A recording delegate keeps the order of the callbacks, the offsets and
 * the predicted target, which the tests compare with the decay formula, the content edges or a
 * page. Motion goes on after the finger lifts, so a test has to advance the clock before it reads
 * a final offset. Further tests cover zooming, insets, nested views and recognizers that work
 * together; some swap in delegates of their own that change the offset from inside a callback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UIKit/UIEventInjector.h"
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"

namespace {

// Records the delegate calls, by name.
class ScrollRecorder : public UIScrollViewDelegate {
public:
    std::vector<std::string> log;
    // Holds every reported offset, whereas log folds a run of scroll calls into one entry.
    std::vector<CGPoint> offsets;
    // All three are taken when the finger lifts. The target is the scroll view's own prediction,
    // saved before newTarget can replace it.
    CGPoint releaseOffset{}, velocity{}, target{};
    bool overrideTarget = false;
    CGPoint newTarget{};
    // Null until a test sets it, so the scroll view has nothing to zoom by default.
    UIView::Ptr zoomView;
    bool allowTop = true;

    void scrollViewDidScroll(UIScrollView& s) override {
        offsets.push_back(s.contentOffset());
        // Folding repeats keeps the expected logs the same however many frames a motion takes.
        if (log.empty() || log.back() != "scroll") log.push_back("scroll");
    }
    void scrollViewWillBeginDragging(UIScrollView& s) override {
        // The dragging flag has to be up already when the delegate hears of the drag.
        EXPECT_TRUE(s.isDragging());
        log.push_back("willBeginDragging");
    }
    void scrollViewWillEndDragging(UIScrollView& s, CGPoint v, CGPoint* t) override {
        releaseOffset = s.contentOffset();
        velocity = v;
        target = *t;
        // Writing through the pointer is how a delegate chooses another place to stop.
        if (overrideTarget) *t = newTarget;
        log.push_back("willEndDragging");
    }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
        log.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { log.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView&) override { log.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { log.push_back("didEndScrollingAnimation"); }
    UIView::Ptr viewForZoomingInScrollView(UIScrollView&) override { return zoomView; }
    void scrollViewWillBeginZooming(UIScrollView&, const UIView::Ptr&) override { log.push_back("willBeginZooming"); }
    void scrollViewDidZoom(UIScrollView&) override {
        if (log.empty() || log.back() != "zoom") log.push_back("zoom");
    }
    void scrollViewDidEndZooming(UIScrollView&, const UIView::Ptr& v, CGFloat scale) override {
        EXPECT_EQ(v, zoomView);
        // The scale is logged as a rounded percentage, so 4 becomes 400 and 1.996 becomes 200.
        log.push_back("didEndZooming " + std::to_string(int(std::lround(scale * 100))));
    }
    bool scrollViewShouldScrollToTop(UIScrollView&) override { return allowTop; }
    void scrollViewDidScrollToTop(UIScrollView&) override { log.push_back("didScrollToTop"); }
};

using ScrollLog = std::vector<std::string>;

class ScrollViews : public NimbravaTest::KeyWindowTest<> {
protected:
    ScrollViews() {
        // These are set before the base SetUp runs, as that is called after construction.
        whiteWindow = false;
        frontmostInput = true;
        settleTime = 5;
    }
    void SetUp() override {
        KeyWindowTest::SetUp();
        scroll = NSAlloc<UIScrollView>();
        scroll->initWithFrame(CGRectMake(0, 100, 300, 400));
        // With the adjustment off, offset 0 is the top and the safe area does not shift the
        // numbers in the tests.
        scroll->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        // The view is 400 high, so the largest offset is 4000 - 400 = 3600.
        scroll->setContentSize({300, 4000});
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
        UIWindow::updateAllWindows();
    }

    // Window point of a point in the scroll view's frame.
    static CGPoint at(CGFloat x, CGFloat y) { return {x, 100 + y}; }

    UIScrollView::Ptr scroll;
    std::shared_ptr<ScrollRecorder> recorder = std::make_shared<ScrollRecorder>();
};

TEST_F(ScrollViews, FlickDeceleratesToThePredictedOffsetWithTheDelegateInOrder) {
    // The finger goes up 200 points in a tenth of a second, fast enough to leave a velocity when
    // it lifts.
    input->pan(at(150, 350), at(150, 150), 10, 0.1);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_FALSE(scroll->verticalScrollIndicator()->isHidden());
    // The prediction: the release offset plus v · r / (1 − r), v in points a millisecond.
    EXPECT_GT(recorder->velocity.y, 1.0);
    // At 2 points a millisecond this is 2 · 0.998 / 0.002 = 998 points past the release offset.
    CGFloat predicted = recorder->releaseOffset.y + recorder->velocity.y * 0.998 / (1 - 0.998);
    EXPECT_NEAR(recorder->target.y, predicted, 0.01);
    EXPECT_EQ(recorder->target.x, 0);
    EXPECT_GT(recorder->target.y, 400);  // it goes on well beyond the finger

    UIEventInjector::advance(0.5);
    // Half a second in, the view must be strictly between release and target, which rules out a
    // jump to the end.
    CGFloat midway = scroll->contentOffset().y;
    EXPECT_GT(midway, recorder->releaseOffset.y);
    EXPECT_LT(midway, recorder->target.y);
    UIEventInjector::advance(8);
    // Compared exactly: the decay has to finish on the predicted target, not just near it.
    EXPECT_EQ(scroll->contentOffset(), recorder->target);
    EXPECT_FALSE(scroll->isDecelerating());
    // The first "scroll" stands for the drag and the second for the deceleration, each folded from
    // many calls.
    EXPECT_EQ(recorder->log, (ScrollLog{"willBeginDragging", "scroll", "willEndDragging", "didEndDragging(decelerate)",
                                        "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    // The offsets only grow: an exponential decay, no overshoot.
    for (size_t i = 1; i < recorder->offsets.size(); ++i) EXPECT_GE(recorder->offsets[i].y, recorder->offsets[i - 1].y);
    EXPECT_TRUE(scroll->verticalScrollIndicator()->isHidden());  // gone a moment after the end

    // The bounds origin is the offset: the content moves, the scroll view stays.
    EXPECT_EQ(scroll->bounds().origin, scroll->contentOffset());
    EXPECT_EQ(scroll->frame(), CGRectMake(0, 100, 300, 400));
}

TEST_F(ScrollViews, FastRateStopsSoonerAndTheDelegateMayMoveTheTarget) {
    scroll->setDecelerationRate(UIScrollViewDecelerationRateFast);
    recorder->overrideTarget = true;
    recorder->newTarget = {0, 777};
    input->pan(at(150, 350), at(150, 150), 10, 0.1);
    // The factor is 0.99 / 0.01 = 99 here against 499 at the rate of 0.998, so the same velocity
    // carries about a fifth as far.
    CGFloat predicted = recorder->releaseOffset.y + recorder->velocity.y * 0.99 / (1 - 0.99);
    // The recorder saved the prediction before replacing it, so this still tests the formula,
    // while the resting offset below tests the replacement.
    EXPECT_NEAR(recorder->target.y, predicted, 0.01);
    UIEventInjector::advance(3);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 777));
}

TEST_F(ScrollViews, TouchDownStopsTheMotion) {
    input->pan(at(150, 350), at(150, 150), 10, 0.1);
    // A fifth of a second leaves the fling well under way when the finger comes down.
    UIEventInjector::advance(0.2);
    input->touchDown(at(150, 200));
    CGPoint held = scroll->contentOffset();
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_TRUE(scroll->isTracking());
    UIEventInjector::advance(1);
    // A whole second passes with the finger down, and the offset must not creep.
    EXPECT_EQ(scroll->contentOffset(), held);
    input->touchUp();
    EXPECT_FALSE(scroll->isTracking());
}

// A recentring wheel: whenever the offset passes 300 the delegate moves it back by 200 while the finger
// still drags; the drag goes on from there instead of jumping back to where the finger would put it.
class Recentring : public UIScrollViewDelegate {
public:
    int recentred = 0;
    void scrollViewDidScroll(UIScrollView& s) override {
        // Setting the offset below may lead back into this method. An offset just over 300 becomes
        // one just over 100, so a nested call returns here and the recentring does not repeat.
        if (s.contentOffset().y <= 300) return;
        ++recentred;
        s.setContentOffset({0, s.contentOffset().y - 200});
    }
};

TEST_F(ScrollViews, AnOffsetSetWhileDraggingIsWhereTheDragGoesOn) {
    // Starting at 200, the drag needs a little over 100 points to pass the limit of 300.
    scroll->setContentOffset({0, 200});
    auto recentring = std::make_shared<Recentring>();
    scroll->setDelegate(recentring);
    input->touchDown(at(150, 350));
    for (int y = 340; y >= 150; y -= 10) input->touchMove(at(150, y));
    ASSERT_TRUE(scroll->isDragging());
    // 200 points of finger after the pan began (it begins after a few points): one recentring, and
    // the offset is the finger's distance less the 200 taken back.
    EXPECT_EQ(recentring->recentred, 1);
    // The offset is 200 + d - 200 = d, where d is the distance dragged since the pan began. It is
    // over 100, or the limit would not have been passed, and at most the finger's 200.
    EXPECT_GT(scroll->contentOffset().y, 100);
    EXPECT_LE(scroll->contentOffset().y, 200);
    input->touchUp();
    // Hands the role back to the fixture's recorder before the local delegate goes out of scope.
    scroll->setDelegate(recorder);
}

// A delegate that springs the content back to 0 when the finger lifts, with an animation of its own.
class SpringBack : public UIScrollViewDelegate {
public:
    std::vector<std::string> log;
    void scrollViewDidEndDragging(UIScrollView& s, bool decelerate) override {
        log.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
        // Starts the animation from inside the callback, between the end of the drag and the point
        // where deceleration would begin.
        s.setContentOffset({0, 0}, true);
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { log.push_back("willBeginDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { log.push_back("didEndScrollingAnimation"); }
};

TEST_F(ScrollViews, AnOffsetAnimatedWhenTheDragEndsTakesThePlaceOfTheFling) {
    auto spring = std::make_shared<SpringBack>();
    scroll->setDelegate(spring);
    input->pan(at(150, 350), at(150, 150), 10, 0.1);
    EXPECT_FALSE(scroll->isDecelerating());
    UIEventInjector::advance(2);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 0));
    // The delegate is still told that the view will decelerate, as that is settled before it can
    // act, but willBeginDecelerating does not follow: the animation has replaced the fling.
    EXPECT_EQ(spring->log, (ScrollLog{"didEndDragging(decelerate)", "didEndScrollingAnimation"}));
    scroll->setDelegate(recorder);
}

TEST_F(ScrollViews, OffsetObserversRunBeforeTheDelegateUntilRemoved) {
    int key = 0;
    std::vector<CGFloat> seen;
    // The address of key identifies the observer, and the same address removes it.
    scroll->addContentOffsetObserver(&key, [&](CGPoint, CGPoint offset) {
        seen.push_back(offset.y);
        // The recorder's last offset must differ from the one arriving now; if they were equal,
        // the delegate would have been told first.
        EXPECT_TRUE(recorder->offsets.empty() || recorder->offsets.back().y != offset.y);
    });
    scroll->setContentOffset({0, 10});
    input->pan(at(150, 300), at(150, 250), 5, 0.2);
    EXPECT_GE(seen.size(), 3u);
    // The first entry comes from the offset set by code, so observers hear of those changes as
    // well as of drags.
    EXPECT_EQ(seen.front(), 10);
    const size_t count = seen.size();
    scroll->removeContentOffsetObserver(&key);
    scroll->setContentOffset({0, 5});
    EXPECT_EQ(seen.size(), count);
    UIEventInjector::advance(3);
}

TEST_F(ScrollViews, BouncesBackAtTheEdges) {
    // Pulled down past the top: the content follows at less than the finger's distance.
    input->touchDown(at(150, 100));
    // Twenty moves of 10 points pull the content 200 points down. The offset has to end between
    // -190 and -40, so it follows the finger but lags behind it.
    for (int i = 1; i <= 20; ++i) {
        input->touchMove(at(150, 100 + i * 10));
        UIEventInjector::advance(0.05);
    }
    CGFloat pulled = scroll->contentOffset().y;
    EXPECT_LT(pulled, -40);
    EXPECT_GT(pulled, -190);
    UIEventInjector::advance(0.3);  // held still: no velocity left
    input->touchUp();
    // With no velocity left the target is the edge itself, and the way back to it is reported as a
    // deceleration.
    EXPECT_EQ(recorder->target, CGPointMake(0, 0));
    UIEventInjector::advance(2);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 0));
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");

    // A flick over the bottom edge runs past it and springs back.
    scroll->setContentOffset({0, 3500});
    // Forgets the offsets of the pull, so that the furthest one below belongs to this flick.
    recorder->offsets.clear();
    input->pan(at(150, 350), at(150, 150), 10, 0.1);
    // The prediction is cut off at the largest offset, 4000 - 400 = 3600, although the content
    // runs past it for a while.
    EXPECT_EQ(recorder->target.y, 3600);
    UIEventInjector::advance(4);
    EXPECT_EQ(scroll->contentOffset().y, 3600);
    CGFloat furthest = 0;
    // Finds how far the content ran; over 3601 means a real overshoot and not a rounding error.
    for (auto o : recorder->offsets) furthest = std::max(furthest, o.y);
    EXPECT_GT(furthest, 3601);

    // Without bounces the content stops at the edge.
    scroll->setBounces(false);
    scroll->setContentOffset({0, 0});
    // A pull of 200 points down from the top, where a bouncing view would show a negative offset.
    input->pan(at(150, 100), at(150, 300), 10, 0.5);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViews, PagingSnapsToPages) {
    auto pager = NSAlloc<UIScrollView>();
    pager->initWithFrame(CGRectMake(0, 100, 300, 200));
    // Five pages, each as wide as the view: 1500 / 300.
    pager->setContentSize({1500, 200});
    pager->setPagingEnabled(true);
    window->addSubview(pager);
    UIWindow::updateAllWindows();

    struct Case {
        CGFloat from, to;
        NSTimeInterval duration;
        CGFloat page;
    } cases[] = {
        {250, 150, 2.0, 0},   // a third of a page, slowly: back
        {250, 50, 2.0, 300},  // two thirds, slowly: on
        {250, 210, 0.05, 600}, // a short quick flick turns the page
        {50, 250, 0.05, 300},  // and back
    };
    // The cases run in order on one pager, each from the page where the last one stopped: 0, 0,
    // 300, 600, 300. The last flick covers 200 points quickly and still turns a single page.
    for (auto& c : cases) {
        input->pan(at(c.from, 100), at(c.to, 100), 10, c.duration);
        UIEventInjector::advance(3);
        EXPECT_EQ(pager->contentOffset(), CGPointMake(c.page, 0)) << c.from << " → " << c.to;
    }
}

TEST_F(ScrollViews, AnimatedOffsetReachesItsTargetOnTheClock) {
    scroll->setContentOffset({0, 1000}, true);
    // An animated change moves nothing until the clock advances.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    UIEventInjector::advance(0.15);
    CGFloat midway = scroll->contentOffset().y;
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 900);
    UIEventInjector::advance(0.2);
    // By 0.35 seconds in all, the animation is over and the offset is exact.
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 1000));
    EXPECT_EQ(recorder->log, (ScrollLog{"scroll", "didEndScrollingAnimation"}));
    // The log shows one "scroll", but the offsets show that the trip was made in many steps.
    EXPECT_GT(recorder->offsets.size(), 10u);

    // Made visible with the least movement; the top comes back on a status-bar tap.
    recorder->log.clear();
    scroll->scrollRectToVisible(CGRectMake(0, 1500, 10, 100), false);
    // The view shows 1000 to 1400 and the rectangle ends at 1600, so its lower edge is brought to
    // the view's: 1600 - 400 = 1200.
    EXPECT_EQ(scroll->contentOffset().y, 1200);
    scroll->scrollRectToVisible(CGRectMake(0, 1250, 10, 10), false);
    // The rectangle from 1250 to 1260 is already inside 1200 to 1600, so nothing moves.
    EXPECT_EQ(scroll->contentOffset().y, 1200);
    recorder->allowTop = false;
    // The delegate's refusal comes back as false, and true means that the trip has started; it
    // still needs the clock to arrive.
    EXPECT_FALSE(scroll->scrollToTop());
    recorder->allowTop = true;
    EXPECT_TRUE(scroll->scrollToTop());
    UIEventInjector::advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->log, (ScrollLog{"scroll", "didEndScrollingAnimation", "didScrollToTop"}));
}

TEST_F(ScrollViews, ZoomScaleClampsAndTheContentSizeFollows) {
    auto picture = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
    scroll->addSubview(picture);
    scroll->setContentSize({300, 200});
    recorder->zoomView = picture;
    // The pinch recognizer appears once the zoom limits leave a range to zoom in.
    EXPECT_EQ(scroll->pinchGestureRecognizer(), nullptr);
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(4);
    ASSERT_NE(scroll->pinchGestureRecognizer(), nullptr);

    struct Case {
        // The scale asked for and the one expected after clamping to 0.5 and 4.
        CGFloat asked, scale;
    } cases[] = {{2, 2}, {10, 4}, {0.1, 0.5}, {1, 1}};
    for (auto& c : cases) {
        scroll->setZoomScale(c.asked);
        EXPECT_EQ(scroll->zoomScale(), c.scale);
        // The content size is taken from the unzoomed 300 by 200 each time, so scales do not pile
        // up from case to case.
        EXPECT_EQ(scroll->contentSize(), CGSizeMake(300 * c.scale, 200 * c.scale));
        EXPECT_EQ(picture->frame(), CGRectMake(0, 0, 300 * c.scale, 200 * c.scale));
        EXPECT_TRUE(CGAffineTransformEqualToTransform(picture->transform(), CGAffineTransformMakeScale(c.scale, c.scale)));
    }

    // A rectangle of the picture fills the view, within the limits, on the clock.
    recorder->log.clear();
    // The view is 300 by 400, so both sides ask for the same scale: 300 / 75 = 4 and 400 / 100 =
    // 4, which is just the maximum.
    scroll->zoomToRect(CGRectMake(100, 50, 75, 100), true);
    UIEventInjector::advance(0.5);
    EXPECT_EQ(scroll->zoomScale(), 4);
    // The sum gives (550, 400) - (150, 200) = (400, 200).
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(400, 200));  // (137.5, 100) · 4 − half the view
    EXPECT_EQ(recorder->log.front(), "zoom");
    EXPECT_EQ(recorder->log.back(), "didEndZooming 400");

    // Pinching: the scale follows the fingers; past the limit it springs back to it.
    scroll->setZoomScale(1);
    recorder->log.clear();
    input->pinch(at(150, 100), 2, 10, 0.3, 100);
    EXPECT_NEAR(scroll->zoomScale(), 2, 0.05);
    EXPECT_EQ(recorder->log.front(), "willBeginZooming");
    // The expected text is built from the scale actually reached, since the pinch is only near 2.
    EXPECT_EQ(recorder->log.back(), "didEndZooming " + std::to_string(int(std::lround(scroll->zoomScale() * 100))));
    // Starting from about 2, spreading the fingers by 4 asks for about 8, well past the limit of
    // 4.
    input->pinch(at(150, 100), 4, 10, 0.3, 60);
    EXPECT_GT(scroll->zoomScale(), 4);
    // The scale goes back to the limit only as the clock runs, and the last zoom report carries
    // the final 400.
    UIEventInjector::advance(1);
    EXPECT_EQ(scroll->zoomScale(), 4);
    EXPECT_EQ(recorder->log.back(), "didEndZooming 400");
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(1200, 800));
}

TEST_F(ScrollViews, AdjustedInsetTakesTheSafeAreaByBehaviour) {
    auto full = NSAlloc<UIScrollView>();
    full->initWithFrame(window->bounds());
    full->setContentSize({375, 2000});
    full->setContentInset({0, 0, 10, 0});
    window->addSubview(full);
    UIWindow::updateAllWindows();
    CGFloat top = full->safeAreaInsets().top;
    ASSERT_GT(top, 0);  // the status bar
    // The sides are in the order top, left, bottom, right: the safe area is added at the top, and
    // the view's own 10 stays at the bottom.
    EXPECT_EQ(full->adjustedContentInset(), (UIEdgeInsets{top, 0, 10, 0}));
    EXPECT_EQ(full->contentOffset().y, -top);  // resting at the top of the new insets
    full->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    EXPECT_EQ(full->adjustedContentInset(), (UIEdgeInsets{0, 0, 10, 0}));
    // Without the safe area the resting place moves from -top back to 0.
    EXPECT_EQ(full->contentOffset().y, 0);
    // The bottom inset extends the range: 2000 + 10 - 667 = 1343.
    EXPECT_EQ(full->maximumContentOffset().y, 2000 + 10 - 667);
}

TEST_F(ScrollViews, DragAlongAnAxisThatCannotScrollIsLeftAlone) {
    auto row = NSAlloc<UIScrollView>();
    row->initWithFrame(CGRectMake(0, 0, 300, 100));
    row->setContentSize({1200, 100});
    row->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    scroll->addSubview(row);
    input->pan(at(150, 350), at(150, 150), 10, 0.3);  // vertical drag on the horizontal row
    EXPECT_EQ(row->contentOffset(), CGPointMake(0, 0));
    EXPECT_GT(scroll->contentOffset().y, 100);
    // Lets the outer view's fling run out before the reset, which brings the row back to the top
    // of the view for the next drag at y 50.
    UIEventInjector::advance(8);
    scroll->setContentOffset({0, 0});
    input->pan(at(250, 50), at(50, 50), 10, 0.5);
    // The sideways drag of 200 points starts on the row and moves it alone; the outer view has no
    // width to scroll.
    EXPECT_GT(row->contentOffset().x, 100);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViews, PanRecognizesWithAnEdgeSwipeThroughTheProcessHook) {
    // The application's rule: a scroll view's pan and a screen-edge pan recognize together.
    UIGestureRecognizer::setSimultaneousRecognitionHook([](UIGestureRecognizer& a, UIGestureRecognizer& b) -> std::optional<bool> {
        // The order of the pair counts: the pan must come first and the edge pan second. Any other
        // pair gets a plain false, not an empty answer.
        return dynamic_cast<UIPanGestureRecognizer*>(&a) && dynamic_cast<UIScreenEdgePanGestureRecognizer*>(&b);
    });
    auto pager = NSAlloc<UIScrollView>();
    pager->initWithFrame(window->bounds());
    pager->setContentSize({375 * 3, 667});
    window->addSubview(pager);
    // Starts on the middle of three pages, so there is content to the left for a swipe to the
    // right to uncover.
    pager->setContentOffset({375, 0});
    auto edge = NSNew<UIScreenEdgePanGestureRecognizer>();
    edge->setEdges(UIRectEdgeLeft);
    int edgeActions = 0;
    edge->addTarget(nullptr, [&](UIGestureRecognizer&) { ++edgeActions; });
    window->addGestureRecognizer(edge);

    // Starts 5 points from the left edge and goes 195 to the right, so both recognizers have
    // reason to begin.
    input->pan({5, 300}, {200, 300}, 10, 0.5);
    EXPECT_GT(edgeActions, 2);
    EXPECT_LT(pager->contentOffset().x, 375 - 100);  // the content followed too
    // The hook belongs to the whole process, so it has to be cleared or it would go on deciding
    // for the tests that follow.
    UIGestureRecognizer::setSimultaneousRecognitionHook(nullptr);
    window->removeGestureRecognizer(edge);
}

}  // namespace
