/*
 * Drives the progress HUD through its class-wide calls and steps the run loop by set times to
 * check when it appears, fades and leaves. One shared view serves all calls: a new show changes
 * its contents, cancels a pending dismissal and takes back a fade. Two states have to be told
 * apart: isVisible turns false as soon as a dismissal begins, while the view stays in its parent
 * until the fade has ended. Settings are class-wide too, so each test ends with a reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

class SVProgressHUDTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void TearDown() override {
        // Masks, styles, times and the container would otherwise pass to the next test. The reset
        // comes before the base fixture is taken down.
        SVProgressHUD::resetForTesting();
        KeyWindowTest::TearDown();
    }
    // Stays true during the fade-out, unlike isVisible. It looks at the direct parent only, so a
    // HUD inside a container view gives false.
    bool onWindow() const {
        auto hud = SVProgressHUD::sharedView();
        return hud->superview() == window;
    }
};

TEST_F(SVProgressHUDTest, ShowsOneHUDOverTheKeyWindowAndFadesItInAndOut) {
    std::vector<std::string> seen;
    auto center = NSNotificationCenter::defaultCenter();
    std::vector<std::shared_ptr<NSObject>> tokens;
    for (auto& name : {SVProgressHUDWillAppearNotification, SVProgressHUDDidAppearNotification,
                       SVProgressHUDWillDisappearNotification, SVProgressHUDDidDisappearNotification})
        tokens.push_back(center->addObserverForName(name, nullptr, nullptr, [&seen](const NSNotification& note) {
            // Joins the name and the status, so the list shows both the order of the notifications
            // and the text at the moment each was posted.
            seen.push_back(note.name() + ":" + PlistValue(note.userInfo())[SVProgressHUDStatusUserInfoKey].stringValue());
        }));

    SVProgressHUD::showWithStatus("Loading");
    SVProgressHUD::showWithStatus("Still loading");  // the same HUD, new text
    auto hud = SVProgressHUD::sharedView();
    ASSERT_TRUE(onWindow());
    // The last subview is the frontmost one, so the HUD covers the window's other content.
    EXPECT_EQ(window->subviews().back(), hud);
    size_t huds = 0;
    for (auto& view : window->subviews()) huds += std::dynamic_pointer_cast<SVProgressHUDView>(view) != nullptr;
    EXPECT_EQ(huds, 1u);
    EXPECT_EQ(hud->statusLabel()->text(), "Still loading");
    EXPECT_TRUE(SVProgressHUD::isVisible());
    loop->advance(0.2);
    EXPECT_DOUBLE_EQ(hud->alpha(), 1);

    SVProgressHUD::dismiss();
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_TRUE(onWindow());  // fading out
    // Just longer than the fade-out, after which the view has left the window.
    loop->advance(0.16);
    EXPECT_FALSE(hud->superview());
    // The second show came before the loop ran. It therefore posts no WillAppear of its own, and
    // DidAppear already carries the new text.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        SVProgressHUDWillAppearNotification + ":Loading",
                        SVProgressHUDDidAppearNotification + ":Still loading",
                        SVProgressHUDWillDisappearNotification + ":Still loading",
                        SVProgressHUDDidDisappearNotification + ":Still loading",
                    }));
    // The blocks refer to a local list, so they must not stay registered after this test returns.
    for (auto& token : tokens) center->removeObserver(token);
}

TEST_F(SVProgressHUDTest, ImageFormsDismissThemselvesAfterATimeThatGrowsWithTheText) {
    struct Case {
        std::string text;
        NSTimeInterval minimum;
        NSTimeInterval expected;
    };
    // The time is 0.5 s plus 0.06 s a character, raised to the minimum: 5 characters give 0.8 and
    // 100 give 6.5. Characters are counted, not bytes. The Chinese text has 20 characters in 60
    // bytes of UTF-8, and counting bytes would give 0.5 + 3.6 = 4.1 s, past the minimum of 2.
    const std::vector<Case> cases = {
        {"Saved", 5, 5},                               // 0.8 s raised to the default minimum
        {"Saved", 2, 2},                               // a smaller minimum
        {std::string(50, 'x'), 2, 3.5},                // 0.5 + 50 x 0.06
        {"设备已离线，请检查网络后再试一次吧谢谢你", 2, 2},   // 20 characters: 1.7 s, raised to 2
        {std::string(100, 'y'), 2, 6.5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        SVProgressHUD::setMinimumDismissTimeInterval(c.minimum);
        EXPECT_DOUBLE_EQ(SVProgressHUD::displayDurationForString(c.text), c.expected);
        double shownAt = elapsed();
        SVProgressHUD::showSuccessWithStatus(c.text);
        // Stops a millisecond early, so that the next step shows the HUD leaving neither sooner
        // nor later than expected.
        loop->advance(c.expected - 0.001);
        EXPECT_TRUE(SVProgressHUD::isVisible());
        loop->advance(0.001);
        EXPECT_FALSE(SVProgressHUD::isVisible());
        // isVisible is false from the start of the fade. The view itself needs this extra time to
        // leave, and the next case then begins with an empty window.
        loop->advance(0.2);
        EXPECT_FALSE(onWindow());
        EXPECT_NEAR(elapsed() - shownAt, c.expected + 0.2, 1e-6);
    }
    // The maximum cuts the 6.5 s worked out for 100 characters down to 3; the minimum is still 2
    // from the last case.
    SVProgressHUD::setMaximumDismissTimeInterval(3);
    EXPECT_DOUBLE_EQ(SVProgressHUD::displayDurationForString(std::string(100, 'y')), 3);
}

TEST_F(SVProgressHUDTest, AShowCancelsAPendingDismissalAndTakesBackAFadingHUD) {
    SVProgressHUD::showErrorWithStatus("Failed");  // would leave after 5 s
    loop->advance(1);
    SVProgressHUD::show();  // a spinner replaces it and stays
    // Well past the 5 s at which the error would have left, so its timer must have been cancelled
    // by the new show.
    loop->advance(10);
    EXPECT_TRUE(SVProgressHUD::isVisible());
    EXPECT_TRUE(SVProgressHUD::sharedView()->imageView()->isHidden());

    SVProgressHUD::dismissWithDelay(2);
    // The fade begins at 2 s, which leaves it 0.05 s old when the next show arrives.
    loop->advance(2.05);  // fading out
    SVProgressHUD::showWithStatus("Again");
    // Longer than the rest of the fade, so a fade that was not taken back would have removed the
    // view by now.
    loop->advance(1);
    EXPECT_TRUE(onWindow());
    EXPECT_TRUE(SVProgressHUD::isVisible());
    EXPECT_DOUBLE_EQ(SVProgressHUD::sharedView()->alpha(), 1);

    bool done = false;
    // With a HUD on screen the completion waits for the end of the fade. With none it runs inside
    // the call, so the caller must be ready for both.
    SVProgressHUD::dismissWithCompletion([&] { done = true; });
    EXPECT_FALSE(done);
    loop->advance(0.2);
    EXPECT_TRUE(done);
    bool doneAtOnce = false;
    SVProgressHUD::dismissWithCompletion([&] { doneAtOnce = true; });  // nothing shows
    EXPECT_TRUE(doneAtOnce);
}

TEST_F(SVProgressHUDTest, TheMaskDecidesWhetherTouchesReachWhatIsBelow) {
    int taps = 0;
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    // Spans y 600 to 660, so the taps at (180, 630) land on the button unless the HUD takes them.
    button->setFrame(CGRectMake(0, 600, 375, 60));
    button->addTarget(nullptr, [&](auto&, auto*) { ++taps; }, UIControlEventTouchUpInside);
    window->addSubview(button);
    UIEventInjector injector(window);

    SVProgressHUD::show();
    loop->advance(0.2);
    injector.tap(CGPointMake(180, 630));
    EXPECT_EQ(taps, 1);  // the default mask lets touches through

    SVProgressHUD::setDefaultMaskType(SVProgressHUDMaskTypeClear);
    SVProgressHUD::show();
    injector.tap(CGPointMake(180, 630));
    // Still 1: under this mask the touch stops at the HUD.
    EXPECT_EQ(taps, 1);

    SVProgressHUD::setDefaultMaskType(SVProgressHUDMaskTypeBlack);
    SVProgressHUD::show();
    // No colour component is -1, so a call that filled in nothing would be noticed.
    CGFloat white = -1, alpha = -1;
    SVProgressHUD::sharedView()->backgroundColor()->getWhite(&white, &alpha);
    EXPECT_DOUBLE_EQ(alpha, 0.5);
    SVProgressHUD::dismiss();
    loop->advance(0.2);
    // The HUD has left the window, so even after the black mask the touch reaches the button
    // again.
    injector.tap(CGPointMake(180, 630));
    EXPECT_EQ(taps, 2);
}

TEST_F(SVProgressHUDTest, TheBoxIsStyledAndPlacedByTheClassWideSettings) {
    auto container = UIView::viewWithFrame(CGRectMake(0, 100, 300, 400));
    window->addSubview(container);
    SVProgressHUD::setContainerView(container);
    SVProgressHUD::setDefaultStyle(SVProgressHUDStyleCustom);
    SVProgressHUD::setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
    SVProgressHUD::setForegroundColor(UIColor::colorWithRed(1, 0, 0, 1));
    SVProgressHUD::setFont(UIFont::systemFontOfSize(20));
    SVProgressHUD::setOffsetFromCenter(UIOffsetMake(0, -40));
    SVProgressHUD::setDefaultAnimationType(SVProgressHUDAnimationTypeNative);
    SVProgressHUD::showWithStatus("Wait");
    auto hud = SVProgressHUD::sharedView();
    ASSERT_EQ(hud->superview(), container);
    // The frames read below are set by layout, so a pending one has to be carried out first.
    hud->layoutIfNeeded();
    // The HUD fills its container in the container's own coordinates, which begin at 0 although
    // the container sits at y 100.
    EXPECT_EQ(hud->frame(), container->bounds());
    CGRect box = hud->hudView()->frame();
    // The centre is 300 / 2 = 150 across and 400 / 2 - 40 = 160 down: a negative offset moves the
    // box up.
    EXPECT_NEAR(CGRectGetMidX(box), 150, 0.5);
    EXPECT_NEAR(CGRectGetMidY(box), 160, 0.5);
    EXPECT_TRUE(hud->hudView()->backgroundColor()->isEqual(UIColor::colorWithRed(0, 0, 1, 1)));
    EXPECT_TRUE(hud->statusLabel()->textColor()->isEqual(UIColor::colorWithRed(1, 0, 0, 1)));
    EXPECT_DOUBLE_EQ(hud->statusLabel()->font()->pointSize(), 20);
    ASSERT_TRUE(hud->activityIndicator());
    EXPECT_TRUE(hud->activityIndicator()->isAnimating());
    // Spinner above the label, both inside the box.
    EXPECT_LE(CGRectGetMaxY(hud->activityIndicator()->frame()), CGRectGetMinY(hud->statusLabel()->frame()));
    EXPECT_LE(CGRectGetMaxY(hud->statusLabel()->frame()), box.size.height);

    SVProgressHUD::showProgress(0.25, "Upload");
    // Each form replaces the one before it. Progress removes the spinner and shows the ring, and
    // the image form below hides the ring again.
    EXPECT_FALSE(hud->activityIndicator());
    EXPECT_FALSE(hud->ringView()->isHidden());
    EXPECT_FLOAT_EQ(hud->progress(), 0.25);
    // A null image is allowed and leaves the image view hidden.
    SVProgressHUD::showImage(nullptr, "Text alone");
    EXPECT_TRUE(hud->imageView()->isHidden());
    EXPECT_TRUE(hud->ringView()->isHidden());
    SVProgressHUD::dismiss();
    loop->advance(0.2);
}

TEST_F(SVProgressHUDTest, AHUDDismissedWithinItsGraceTimeNeverAppears) {
    // A show now waits half a second before anything appears, so a short task causes no flicker.
    SVProgressHUD::setGraceTimeInterval(0.5);
    SVProgressHUD::show();
    EXPECT_FALSE(SVProgressHUD::isVisible());
    loop->advance(0.3);
    SVProgressHUD::dismiss();
    // Runs well past the 0.5 s mark, where a show that the dismissal had not cancelled would come
    // up.
    loop->advance(1);
    EXPECT_FALSE(onWindow());

    SVProgressHUD::show();
    // Exactly the grace time, at the end of which the HUD already counts as visible.
    loop->advance(0.5);
    EXPECT_TRUE(SVProgressHUD::isVisible());
    SVProgressHUD::dismiss();
    loop->advance(0.2);
}

}  // namespace
