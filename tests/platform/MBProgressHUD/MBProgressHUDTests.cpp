/*
 * Checks the progress panel from its showing to its removal: when it appears, how long it stays,
 * what each mode displays, and how it is laid out and drawn. The tests put a panel on the
 * fixture's window, move the clock with UIEventInjector::advance and look at the state in between.
 * Grace time, minimum show time, hide delay and animations all run on that clock, so steps just
 * short of and just past a limit show on which side of it something happens. Sizes and positions
 * are read only after a layout pass.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "UIKit/NSLayoutConstraint.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIVisualEffectView.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

class MBProgressHUDTest : public NimbravaTest::KeyWindowTest<> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        // Taken after the base class has set up, so that elapsed() counts only the time the test
        // itself lets pass.
        start = NSClock::uptime();
    }
    void TearDown() override {
        // Takes down the HUDs one by one, topmost first, until none is found. This comes before
        // the base class's teardown, while the window can still be searched; the run loop is then
        // emptied before the count is checked.
        while (MBProgressHUD::hideHUDForView(window, false)) {
        }
        KeyWindowTest::TearDown();
        NSRunLoop::mainRunLoop()->runUntilIdle();
        EXPECT_EQ(NSRunLoop::mainRunLoop()->pendingCount(), 0u) << "a HUD left a timer or animation behind";
    }
    // Seconds since the test began.
    double elapsed() const { return std::round((NSClock::uptime() - start) * 1e6) / 1e6; }
    bool onWindow(const MBProgressHUD::Ptr& hud) const { return hud->superview() == window; }
    void layOut() { window->layoutIfNeeded(); }

    double start = 0;
};

// Notes at the moment of the call whether the HUD still has a superview, so a test can tell if the
// delegate hears before or after the removal.
struct Recorder : MBProgressHUDDelegate {
    std::vector<std::string> calls;
    void hudWasHidden(const std::shared_ptr<MBProgressHUD>& hud) override {
        calls.push_back(hud->superview() ? "hidden, still added" : "hidden, removed");
    }
};

TEST_F(MBProgressHUDTest, ShowsOnTopOfTheViewAndLeavesAfterTheHideAnimation) {
    auto below = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    window->addSubview(below);
    auto hud = MBProgressHUD::showHUDAddedTo(window, true);
    ASSERT_TRUE(hud);
    // The last subview is the topmost one, so the HUD lies over the view added before it.
    EXPECT_EQ(window->subviews().back(), hud);
    EXPECT_EQ(hud->frame(), window->bounds());
    EXPECT_TRUE(hud->removeFromSuperViewOnHide());
    EXPECT_EQ(hud->mode(), MBProgressHUDModeIndeterminate);
    EXPECT_TRUE(std::dynamic_pointer_cast<UIActivityIndicatorView>(hud->indicator()));
    EXPECT_EQ(MBProgressHUD::HUDForView(window), hud);

    UIEventInjector::advance(0.35);
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_EQ(hud->bezelView()->alpha(), 1);

    auto recorder = std::make_shared<Recorder>();
    hud->setDelegate(recorder);
    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });
    hud->hideAnimated(true);
    // Finished means that hiding has begun, not that the HUD is gone: it is true at once, while
    // the HUD stays on the window until the fade ends.
    EXPECT_TRUE(hud->hasFinished());
    EXPECT_FALSE(MBProgressHUD::HUDForView(window));  // a hiding HUD is not found again
    // Two steps of 0.2 enclose the end of the fade. After the first the HUD is still there and the
    // block has not run; after the second it is gone and the block has run once.
    UIEventInjector::advance(0.2);
    EXPECT_TRUE(onWindow(hud));  // still fading
    EXPECT_EQ(completions, 0);
    UIEventInjector::advance(0.2);
    EXPECT_FALSE(onWindow(hud));
    EXPECT_EQ(completions, 1);
    // The removal comes before the delegate call, so a delegate sees the HUD already without a
    // superview.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"hidden, removed"});
    EXPECT_EQ(below->superview(), window);
}

// A null view is answered quietly with a null HUD or with false, the same as a window that has no
// HUD on it.
TEST_F(MBProgressHUDTest, NilViewGivesNoHUD) {
    EXPECT_FALSE(MBProgressHUD::showHUDAddedTo(nullptr, true));
    EXPECT_FALSE(MBProgressHUD::hideHUDForView(nullptr, true));
    EXPECT_FALSE(MBProgressHUD::HUDForView(nullptr));
    EXPECT_FALSE(MBProgressHUD::hideHUDForView(window, true));  // no HUD on the window
}

TEST_F(MBProgressHUDTest, HideForViewTakesTheTopmostAndSkipsThoseAlreadyHiding) {
    auto first = MBProgressHUD::showHUDAddedTo(window, false);
    auto second = MBProgressHUD::showHUDAddedTo(window, false);
    auto plain = UIView::viewWithFrame(CGRectMake(0, 0, 5, 5));
    window->addSubview(plain);  // a view above the HUDs does not hide them
    EXPECT_EQ(MBProgressHUD::HUDForView(window), second);
    // An animated hide leaves the HUD on the window but marks it finished, so the next search
    // passes over it and finds the first one. The third call below returns false although both are
    // still fading.
    EXPECT_TRUE(MBProgressHUD::hideHUDForView(window, true));
    EXPECT_TRUE(second->hasFinished());
    EXPECT_EQ(MBProgressHUD::HUDForView(window), first);
    EXPECT_TRUE(MBProgressHUD::hideHUDForView(window, true));
    EXPECT_FALSE(MBProgressHUD::hideHUDForView(window, true));
    UIEventInjector::advance(0.5);
    EXPECT_FALSE(onWindow(first));
    EXPECT_FALSE(onWindow(second));
    EXPECT_EQ(plain->superview(), window);
}

TEST_F(MBProgressHUDTest, HiddenBeforeItsGraceTimeItNeverShows) {
    // Built by hand, because showHUDAddedTo shows the HUD at once and leaves no moment to set a
    // grace time before that.
    auto hud = NSAlloc<MBProgressHUD>();
    hud->initWithView(window);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setGraceTime(0.5);
    window->addSubview(hud);
    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });
    hud->showAnimated(true);
    // 0.3 is inside the grace time of 0.5: the HUD is on the window but still fully transparent.
    UIEventInjector::advance(0.3);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(hud->bezelView()->alpha(), 0);
    hud->hideAnimated(true);
    EXPECT_FALSE(onWindow(hud));  // never shown: nothing to animate away
    EXPECT_EQ(completions, 1);
    // Goes past the point where the grace time would have ended, to show that its timer can no
    // longer bring up the hidden HUD.
    UIEventInjector::advance(1);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(hud->bezelView()->alpha(), 0);
}

TEST_F(MBProgressHUDTest, AfterItsGraceTimeItShows) {
    auto hud = NSAlloc<MBProgressHUD>();
    hud->initWithView(window);
    hud->setGraceTime(0.5);
    window->addSubview(hud);
    hud->showAnimated(false);
    // 0.49 and then 0.51 lie on either side of the grace time of 0.5, so the HUD must appear
    // between the two checks.
    UIEventInjector::advance(0.49);
    EXPECT_EQ(hud->bezelView()->alpha(), 0);
    UIEventInjector::advance(0.02);
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_EQ(hud->bezelView()->alpha(), 1);
    hud->hideAnimated(false);
    EXPECT_TRUE(onWindow(hud));  // it does not remove itself unless asked
    EXPECT_EQ(hud->alpha(), 0);
    auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(hud->indicator());
    EXPECT_FALSE(spinner->isAnimating());  // nothing turns while hidden
    // The same HUD can be shown again, and its spinner, stopped by the hide, has to start turning
    // once more.
    hud->showAnimated(false);
    UIEventInjector::advance(0.51);  // its grace time again
    EXPECT_TRUE(spinner->isAnimating());
    // Hiding would leave this HUD on the window, so the test takes it off itself.
    hud->removeFromSuperview();
}

TEST_F(MBProgressHUDTest, ADelayedHideOutlastsTheGraceTime) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    hud->hideAnimated(false);
    auto late = NSAlloc<MBProgressHUD>();
    late->initWithView(window);
    late->setRemoveFromSuperViewOnHide(true);
    late->setGraceTime(0.5);
    window->addSubview(late);
    late->showAnimated(false);
    // A hide with a delay must leave the grace timer running, unlike an immediate one. So the HUD
    // is up at 0.6, past its grace time of 0.5, and gone at 1.1, past the delay of 1.0.
    late->hideAnimated(false, 1.0);
    UIEventInjector::advance(0.6);
    EXPECT_EQ(late->bezelView()->alpha(), 1);  // shown after its grace time
    UIEventInjector::advance(0.5);
    EXPECT_FALSE(onWindow(late));  // and still hidden at the delay
}

TEST_F(MBProgressHUDTest, StaysUpForItsMinimumShowTime) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    // The minimum is set after the HUD is up and still counts from the showing: at 0.2 + 0.79 =
    // 0.99 it is there, at 1.01 it is gone. The request to hide is marked at once and only carried
    // out later.
    hud->setMinShowTime(1);
    UIEventInjector::advance(0.2);
    hud->hideAnimated(false);
    EXPECT_TRUE(hud->hasFinished());
    UIEventInjector::advance(0.79);
    EXPECT_TRUE(onWindow(hud));
    EXPECT_EQ(hud->bezelView()->alpha(), 1);
    UIEventInjector::advance(0.02);
    EXPECT_FALSE(onWindow(hud));

    // Shown longer than the minimum: hides at once.
    auto later = MBProgressHUD::showHUDAddedTo(window, false);
    later->setMinShowTime(1);
    UIEventInjector::advance(1.5);
    later->hideAnimated(false);
    EXPECT_FALSE(onWindow(later));
}

TEST_F(MBProgressHUDTest, HidesAfterTheDelay) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, true);
    hud->setAnimationType(MBProgressHUDAnimationZoom);
    // The delay and the fade follow each other. At 1.19 hiding has not begun, at 1.21 it has but
    // the HUD is still on the window, and at 1.51 the fade is over.
    hud->hideAnimated(true, 1.2);
    UIEventInjector::advance(1.19);
    EXPECT_FALSE(hud->hasFinished());
    UIEventInjector::advance(0.02);
    EXPECT_TRUE(hud->hasFinished());
    EXPECT_TRUE(onWindow(hud));
    UIEventInjector::advance(0.3);
    EXPECT_FALSE(onWindow(hud));
    // The sum of the steps, 1.19 + 0.02 + 0.3; the clock moves by what the test advances and by
    // nothing else.
    EXPECT_NEAR(elapsed(), 1.51, 1e-6);

    // A later delay replaces the earlier one.
    auto other = MBProgressHUD::showHUDAddedTo(window, false);
    other->hideAnimated(false, 5);
    other->hideAnimated(false, 0.5);
    // 0.6 is past the second delay only, so the HUD can be gone here only if the 0.5 took effect
    // in place of the 5.
    UIEventInjector::advance(0.6);
    EXPECT_FALSE(onWindow(other));
}

TEST_F(MBProgressHUDTest, ZoomGrowsTheBezelInFromHalfSize) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    hud->hideAnimated(false);
    auto zoomed = NSAlloc<MBProgressHUD>();
    zoomed->initWithView(window);
    zoomed->setAnimationType(MBProgressHUDAnimationZoom);
    window->addSubview(zoomed);
    zoomed->showAnimated(true);
    // The presentation layer holds the value on its way during an animation, while the layer
    // itself already has the final one. m11 is the horizontal scale, so 0.5 is half width.
    auto presented = [&] { return zoomed->bezelView()->layer()->presentationLayer()->transform().m11; };
    EXPECT_NEAR(presented(), 0.5, 1e-6);
    UIEventInjector::advance(0.15);
    EXPECT_GT(presented(), 0.5);
    EXPECT_LT(presented(), 1);
    UIEventInjector::advance(0.2);
    EXPECT_NEAR(presented(), 1, 1e-6);
    zoomed->removeFromSuperview();
}

TEST_F(MBProgressHUDTest, ModesPickTheirIndicator) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    // The progress is set while the spinner is still the indicator, so the HUD has to keep it and
    // pass it to the round view made by the mode change.
    hud->setProgress(0.4f);
    hud->setMode(MBProgressHUDModeDeterminate);
    auto round = std::dynamic_pointer_cast<MBRoundProgressView>(hud->indicator());
    ASSERT_TRUE(round);
    EXPECT_FALSE(round->isAnnular());
    EXPECT_FLOAT_EQ(round->progress(), 0.4f);
    hud->setMode(MBProgressHUDModeAnnularDeterminate);
    EXPECT_EQ(hud->indicator(), round);  // the same view, now a ring
    EXPECT_TRUE(round->isAnnular());
    // Progress above 1 is cut to 1, and the bar made below starts from that value, not from 2.
    hud->setProgress(2);
    EXPECT_FLOAT_EQ(round->progress(), 1);

    hud->setMode(MBProgressHUDModeDeterminateHorizontalBar);
    auto bar = std::dynamic_pointer_cast<MBBarProgressView>(hud->indicator());
    ASSERT_TRUE(bar);
    // The indicator of the earlier mode is taken out of the bezel when another kind of view
    // replaces it.
    EXPECT_FALSE(round->superview());
    EXPECT_FLOAT_EQ(bar->progress(), 1);

    auto custom = UIView::viewWithFrame(CGRectMake(0, 0, 30, 20));
    hud->setMode(MBProgressHUDModeCustomView);
    EXPECT_FALSE(hud->indicator());  // no custom view yet
    // Already in the custom mode, so the view goes into the bezel at once, without another mode
    // change.
    hud->setCustomView(custom);
    EXPECT_EQ(hud->indicator(), custom);
    EXPECT_EQ(custom->superview(), hud->bezelView());
    // Over the blurred backdrop, under the texts.
    const auto& parts = hud->bezelView()->subviews();
    // Checked with ASSERT, because the two lines below would read past the end of a shorter list.
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[0], hud->bezelView()->effectView());
    EXPECT_EQ(parts[1], custom);

    hud->setMode(MBProgressHUDModeText);
    EXPECT_FALSE(hud->indicator());
    EXPECT_FALSE(custom->superview());
    hud->setMode(MBProgressHUDMode(9));  // not a mode
    EXPECT_EQ(hud->mode(), MBProgressHUDModeText);
    hud->setMode(MBProgressHUDModeIndeterminate);
    EXPECT_TRUE(std::dynamic_pointer_cast<UIActivityIndicatorView>(hud->indicator()));
}

TEST_F(MBProgressHUDTest, ContentColourReachesTextsIndicatorAndButton) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    hud->setContentColor(UIColor::redColor());
    EXPECT_TRUE(hud->label()->textColor()->isEqual(UIColor::redColor()));
    EXPECT_TRUE(hud->detailsLabel()->textColor()->isEqual(UIColor::redColor()));
    EXPECT_TRUE(hud->button()->titleColorForState(UIControlStateNormal)->isEqual(UIColor::redColor()));
    auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(hud->indicator());
    EXPECT_TRUE(spinner->color()->isEqual(UIColor::redColor()));
    hud->setMode(MBProgressHUDModeDeterminate);  // a new indicator takes the colour too
    auto round = std::dynamic_pointer_cast<MBRoundProgressView>(hud->indicator());
    EXPECT_TRUE(round->progressTintColor()->isEqual(UIColor::redColor()));
    // A text colour of its own stays through mode changes.
    hud->label()->setTextColor(UIColor::blueColor());
    hud->setMode(MBProgressHUDModeDeterminateHorizontalBar);
    EXPECT_TRUE(hud->label()->textColor()->isEqual(UIColor::blueColor()));
}

TEST_F(MBProgressHUDTest, BezelFitsItsContentWithMargins) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    layOut();
    // A spinner alone: 37 + 2 x 20.
    EXPECT_EQ(hud->bezelView()->bounds().size, CGSizeMake(77, 77));
    // The middle of the 375 x 667 window, the point from which offsets are counted in the tests
    // further down.
    EXPECT_EQ(hud->bezelView()->center(), CGPointMake(187.5, 333.5));
    EXPECT_TRUE(hud->label()->isHidden());
    EXPECT_TRUE(hud->button()->isHidden());

    hud->label()->setText("Loading");
    UIEventInjector::advance(0.01);  // a text change lays the HUD out in the next pass
    CGSize text = hud->label()->bounds().size;
    EXPECT_FALSE(hud->label()->isHidden());
    EXPECT_GT(text.width, 0);
    // From top to bottom: margin 20, spinner 37, gap 4, the text, margin 20. The label therefore
    // starts at 20 + 37 + 4 = 61.
    EXPECT_EQ(hud->bezelView()->bounds().size.height, 20 + 37 + 4 + text.height + 20);
    EXPECT_EQ(hud->label()->frame().origin.y, 20 + 37 + 4);

    hud->setSquare(true);
    layOut();
    CGSize bezel = hud->bezelView()->bounds().size;
    EXPECT_EQ(bezel.width, bezel.height);

    hud->setSquare(false);
    hud->setMode(MBProgressHUDModeText);
    hud->setMinSize(CGSizeMake(200, 100));
    layOut();
    // The short text needs less room than this, so the minimum size decides both sides.
    EXPECT_EQ(hud->bezelView()->bounds().size, CGSizeMake(200, 100));
    // The content is centred in a larger bezel.
    EXPECT_NEAR(CGRectGetMidY(hud->label()->frame()), 50, 0.5);

    hud->button()->setTitle("Cancel", UIControlStateNormal);
    layOut();
    // The button has been hidden until now for want of a title; given one, it takes its place
    // below the label.
    EXPECT_FALSE(hud->button()->isHidden());
    EXPECT_GT(hud->button()->frame().origin.y, CGRectGetMaxY(hud->label()->frame()));
}

TEST_F(MBProgressHUDTest, LongTextsWrapWithinTheMargins) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    hud->setMode(MBProgressHUDModeText);
    hud->detailsLabel()->setText(std::string(40, 'w') + " " + std::string(40, 'w') + " " + std::string(40, 'w'));
    layOut();
    CGRect bezel = hud->bezelView()->frame();
    EXPECT_GE(bezel.origin.x, 20);
    EXPECT_LE(CGRectGetMaxX(bezel), 375 - 20);
    // The margin of 20 counts four times, outside and inside the bezel on each side, which leaves
    // 375 - 80 = 295 for the text.
    EXPECT_LE(hud->detailsLabel()->bounds().size.width, 375 - 4 * 20);
    EXPECT_GT(hud->detailsLabel()->bounds().size.height, 30);  // several lines
}

TEST_F(MBProgressHUDTest, ConstraintsOnTheBezelAndItsTextsAreKept) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    hud->setMode(MBProgressHUDModeText);
    hud->label()->setText("A tip");
    hud->setOffset({0, -40});
    auto bezel = hud->bezelView();
    auto label = hud->label();
    // Without this the views' own frames would be turned into constraints, which would compete
    // with the ones activated below.
    bezel->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    NSLayoutConstraint::activateConstraints({
        bezel->heightAnchor().constraintEqualToConstant(44),
        label->topAnchor().constraintEqualToAnchor(bezel->topAnchor()),
        label->bottomAnchor().constraintEqualToAnchor(bezel->bottomAnchor()),
    });
    UIEventInjector::advance(0.01);
    EXPECT_EQ(bezel->bounds().size.height, 44);
    // The constraints set only the height, so the HUD still places the bezel by its offset: 333.5
    // - 40 = 293.5.
    EXPECT_EQ(bezel->center().y, 333.5 - 40);
    // Pinned to the top and bottom of the bezel, the label takes its full height of 44 and gives
    // up the vertical margins. Nothing constrains it sideways, so there it stays centred with 20
    // on each side, 40 in all.
    EXPECT_EQ(label->frame().origin.y, 0);
    EXPECT_EQ(label->frame().size.height, 44);
    EXPECT_GT(label->frame().size.width, 20);
    EXPECT_NEAR(CGRectGetMidX(label->frame()), bezel->bounds().size.width / 2, 0.5);
    EXPECT_EQ(bezel->bounds().size.width, label->frame().size.width + 40);
}

// The application's toasts: a text on a solid rounded bezel above the centre, replaced at once by the next.
MBProgressHUD::Ptr showToast(const UIView::Ptr& view, const std::string& text) {
    auto hud = MBProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(MBProgressHUDModeText);
    hud->label()->setText(text);
    hud->label()->setFont(UIFont::systemFontOfSize(15));
    hud->label()->setTextColor(UIColor::whiteColor());
    // 0 means no limit on the number of lines, which lets a long toast wrap.
    hud->label()->setNumberOfLines(0);
    hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->bezelView()->setBackgroundColor(UIColor::colorWithWhite(0, 0.65));
    hud->bezelView()->layer()->setCornerRadius(10);
    hud->bezelView()->setClipsToBounds(true);
    hud->setOffset({0, -40});
    hud->setTag(54545554);
    // The 1.5 seconds count from this call, and the fade comes after them, so a toast stays on the
    // view a little longer than that.
    hud->hideAnimated(true, 1.5);
    return hud;
}

TEST_F(MBProgressHUDTest, ToastsReplaceEachOther) {
    auto first = showToast(window, "Saved");
    UIEventInjector::advance(0.5);
    // The first toast still has a delayed hide waiting, 1.0 of its 1.5 seconds away. Hiding it now
    // must take it off at once, so that the search by tag below finds only the second.
    first->hideAnimated(false);
    EXPECT_FALSE(onWindow(first));  // gone at once, without animation
    auto second = showToast(window, std::string(30, 'x') + " " + std::string(30, 'y') + " " + std::string(30, 'z'));
    EXPECT_EQ(window->viewWithTag(54545554), second);
    layOut();
    EXPECT_TRUE(second->bezelView()->color()->isEqual(UIColor::colorWithWhite(0, 0.65)));
    EXPECT_EQ(second->bezelView()->layer()->cornerRadius(), 10);
    EXPECT_EQ(second->bezelView()->center().y, 333.5 - 40);
    EXPECT_GT(second->label()->bounds().size.height, 2 * UIFont::systemFontOfSize(15)->lineHeight());  // wraps
    // 1.49 is just short of the delay of 1.5; the 0.35 that follows covers the rest of it and the
    // fade, 1.84 in all.
    UIEventInjector::advance(1.49);
    EXPECT_TRUE(onWindow(second));
    UIEventInjector::advance(0.35);
    EXPECT_FALSE(onWindow(second));
}

TEST_F(MBProgressHUDTest, ACustomViewModeWithoutACustomViewShowsTheDetails) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, true);
    hud->setMode(MBProgressHUDModeCustomView);
    hud->detailsLabel()->setText("Blocked while shown");
    hud->setBackgroundColor(UIColor::clearColor());
    layOut();
    EXPECT_FALSE(hud->indicator());
    EXPECT_FALSE(hud->detailsLabel()->isHidden());
    // With no indicator to place, the details begin right at the top margin of 20.
    EXPECT_EQ(hud->detailsLabel()->frame().origin.y, 20);  // the first item
}

TEST_F(MBProgressHUDTest, OffsetsAreClampedToTheMargins) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    layOut();
    UIEdgeInsets safe = hud->safeAreaInsets();
    // Read once before the loop, because an offset moves the bezel and does not change its size.
    CGSize size = hud->bezelView()->bounds().size;
    // Small offsets are added to the centre, as in 333.5 + 50 = 383.5. The largest ones stop at a
    // margin of 20 from the edge, with the safe area counted as well at top and bottom. For the
    // spinner's bezel, 77 wide, the right stop is 375 - 20 - 38.5 = 316.5.
    struct Case {
        CGPoint offset;
        CGPoint centre;
    } cases[] = {
        {{0, 0}, {187.5, 333.5}},
        {{0, 50}, {187.5, 383.5}},
        {{-30, 0}, {157.5, 333.5}},
        {{0, -MBProgressMaxOffset}, {187.5, safe.top + 20 + size.height / 2}},
        {{0, MBProgressMaxOffset}, {187.5, 667 - safe.bottom - 20 - size.height / 2}},
        {{MBProgressMaxOffset, 0}, {375 - 20 - size.width / 2, 333.5}},
        {{-MBProgressMaxOffset, -MBProgressMaxOffset}, {20 + size.width / 2, safe.top + 20 + size.height / 2}},
    };
    for (const auto& c : cases) {
        hud->setOffset(c.offset);
        layOut();
        EXPECT_EQ(hud->bezelView()->center(), c.centre) << NSStringFromCGPoint(c.offset);
    }
}

TEST_F(MBProgressHUDTest, BackgroundStylesSolidAndBlurred) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    EXPECT_EQ(hud->bezelView()->style(), MBProgressHUDBackgroundStyleBlur);
    EXPECT_TRUE(hud->bezelView()->effectView());
    EXPECT_EQ(hud->backgroundView()->style(), MBProgressHUDBackgroundStyleSolidColor);
    EXPECT_FALSE(hud->backgroundView()->effectView());
    // Changing to the solid style takes the effect view away, and the colour then appears as the
    // bezel's own background.
    hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->bezelView()->setColor(UIColor::blackColor());
    EXPECT_FALSE(hud->bezelView()->effectView());
    EXPECT_TRUE(hud->bezelView()->backgroundColor()->isEqual(UIColor::blackColor()));
    hud->backgroundView()->setColor(UIColor::colorWithWhite(0, 0.5));
    EXPECT_TRUE(hud->backgroundView()->backgroundColor()->isEqual(UIColor::colorWithWhite(0, 0.5)));
}

TEST_F(MBProgressHUDTest, TakesTouchesUnlessInteractionIsOff) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    layOut();
    // The point is far from the small bezel in the middle, so it is the whole HUD that catches
    // touches and not only its panel.
    EXPECT_TRUE(window->hitTest({10, 600}, nullptr)->isDescendantOfView(hud));
    hud->setUserInteractionEnabled(false);
    // With interaction off the touch goes through the HUD and its subviews to the window beneath.
    EXPECT_EQ(window->hitTest({10, 600}, nullptr), window);
}

// Premultiplied ARGB of the window's picture at a point.
using NimbravaTest::Pixel;
using NimbravaTest::pixelAtPoint;

TEST_F(MBProgressHUDTest, DrawsADarkPanelWithARoundProgress) {
    auto hud = MBProgressHUD::showHUDAddedTo(window, false);
    hud->setMode(MBProgressHUDModeAnnularDeterminate);
    hud->setProgress(0.75f);
    hud->setContentColor(UIColor::whiteColor());
    hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->bezelView()->setColor(UIColor::blackColor());
    hud->label()->setText("Downloading");
    // Lets the layout pass for the new text run before the snapshot; otherwise the bezel would be
    // drawn and measured at its old size.
    UIEventInjector::advance(0.01);
    auto bitmap = window->snapshotBitmap();
    // The PNG is there to be looked at; the test checks only that it was written, and takes its
    // pixels from the bitmap above.
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("MBProgressHUD-annular.png")));
    CGRect bezel = hud->bezelView()->frame();
    // 8 points in from both edges is past the rounding of the corner. Black sums to 0 and white to
    // 765, so the limits of 30 here and 740 below leave room for small deviations.
    Pixel corner = pixelAtPoint(bitmap, bezel.origin.x + 8, bezel.origin.y + 8);
    EXPECT_LT(corner.r + corner.g + corner.b, 30);  // black panel
    Pixel outside = pixelAtPoint(bitmap, bezel.origin.x - 5, bezel.origin.y - 5);
    EXPECT_GT(outside.r + outside.g + outside.b, 740);  // white window around it
    // The ring: its left part (three quarters done, clockwise from the top) is drawn white.
    CGRect ring = hud->indicator()->convertRectToView(hud->indicator()->bounds(), nullptr);
    // One point in from the left edge at mid height, in window coordinates like the bitmap. White
    // there is the ring's own drawing, since the panel behind it is black.
    Pixel left = pixelAtPoint(bitmap, ring.origin.x + 1, CGRectGetMidY(ring));
    EXPECT_GT(left.r, 200);
}

}  // namespace
