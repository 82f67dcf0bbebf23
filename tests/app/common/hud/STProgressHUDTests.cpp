/*
 * Checks how long STProgressHUD keeps its spinner and texts on screen, and how they look. It shows
 * them through the shared SVProgressHUD view, so a new text or spinner takes the place of the old
 * one. A plain spinner carries a 30 s safety dismissal, which a later show restarts and a text or
 * a dismiss cancels; a text has a stay that grows with its length. Several tests place a later
 * show just before an old timer would have fired, to prove that the timer is really gone.
 */
#include <gtest/gtest.h>

#include <string>

#include "OverlayTestSupport.h"
#include "common/hud/STProgressHUD.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Pixel;

class STProgressHUDTest : public NimbravaTest::OverlayTest {
protected:
    void TearDown() override {
        // The pending dismissal is reached through static calls and is not tied to the fixture, so
        // a spinner left by one test could otherwise hide something in the next.
        STProgressHUD::cancelAfterDismiss();
        OverlayTest::TearDown();
    }
    static bool shows() { return SVProgressHUD::isVisible(); }
    static SVProgressHUDView::Ptr hud() { return SVProgressHUD::sharedView(); }
};

TEST_F(STProgressHUDTest, TheSpinnerHidesThirtySecondsAfterTheLastShow) {
    STProgressHUD::show();
    EXPECT_TRUE(shows());
    EXPECT_EQ(hud()->superview(), window);
    ASSERT_TRUE(hud()->activityIndicator());
    EXPECT_TRUE(hud()->activityIndicator()->isAnimating());
    loop->advance(20);
    // Restarts the count: the spinner now ends at 20 + 30 = 50 s and must survive the first
    // deadline at 30 s.
    STProgressHUD::show();
    loop->advance(10.5);  // 30.5 s
    EXPECT_TRUE(shows());
    loop->advance(19.4);  // 49.9 s
    EXPECT_TRUE(shows());
    loop->advance(0.1);  // 50 s
    EXPECT_FALSE(shows());
    EXPECT_FALSE(STProgressHUD::hasPendingAfterDismiss());
}

TEST_F(STProgressHUDTest, ATextReplacesTheSpinnerAndTheSafetyDismissalIsCancelled) {
    STProgressHUD::show();
    loop->advance(10);
    STProgressHUD::saas_otherShowErrorWithStatus("Done");
    EXPECT_FALSE(STProgressHUD::hasPendingAfterDismiss());
    EXPECT_FALSE(hud()->activityIndicator());
    EXPECT_TRUE(hud()->imageView()->isHidden());
    EXPECT_EQ(hud()->statusLabel()->text(), "Done");
    // A short text stays the minimum of 2 s, checked just before and right at the end.
    loop->advance(1.99);
    EXPECT_TRUE(shows());
    loop->advance(0.01);
    EXPECT_FALSE(shows());

    // A text shown just before the spinner's 30 s would have passed stays its own time.
    STProgressHUD::show();
    loop->advance(29);
    // Shown at 29 s, the text should last until 31 s. The check at 30.5 s falls after the
    // spinner's old deadline and before the text's own end.
    STProgressHUD::saas_showWithStatus("Saved");
    loop->advance(1.5);  // 30.5 s after the show
    EXPECT_TRUE(shows());
    loop->advance(0.5);
    EXPECT_FALSE(shows());
}

TEST_F(STProgressHUDTest, DismissCancelsTheSafetyDismissal) {
    STProgressHUD::show();
    loop->advance(5);
    STProgressHUD::dismiss();
    EXPECT_FALSE(STProgressHUD::hasPendingAfterDismiss());
    // Brings the clock to 29 s after the show, so the long text covers the moment at 30 s when the
    // cancelled dismissal would have fired.
    loop->advance(24);
    STProgressHUD::saas_otherShowErrorWithStatus(std::string(60, 'x'));  // stays 0.5 + 3.6 s
    loop->advance(2);  // 31 s after the show: nothing hid the text
    EXPECT_TRUE(shows());
    loop->advance(2.1);
    EXPECT_FALSE(shows());
}

TEST_F(STProgressHUDTest, ATextStaysLongerTheLongerItIs) {
    struct Case {
        std::string text;
        double seconds;
    };
    // The stay is 0.5 s plus 0.06 s per character, but at least 2 s: one character gives 0.56 and
    // is raised to 2, fifty give 0.5 + 3 = 3.5. Length is counted in characters, not bytes; the
    // Chinese text takes 75 bytes in UTF-8 and would otherwise stay 5 s.
    const std::vector<Case> cases = {
        {"x", 2},
        {std::string(25, 'a'), 2},          // 2.0 exactly
        {std::string(50, 'a'), 3.5},
        {"请检查设备网络连接是否正常然后再试一次或者联系客服", 2.0},  // 25 characters
        {std::string(100, 'a'), 6.5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        STProgressHUD::saas_otherShowErrorWithStatus(c.text);
        loop->advance(c.seconds - 0.01);
        EXPECT_TRUE(shows());
        loop->advance(0.01);
        EXPECT_FALSE(shows());
        // The hud stops counting as visible when its time is up, but its view leaves the window
        // only after the fade, so the next case waits for that.
        loop->advance(0.2);
        EXPECT_FALSE(hud()->superview());
    }
}

TEST_F(STProgressHUDTest, TheLookIsWhiteOnBlackOverAClearMaskThatTakesTheTouches) {
    int taps = 0;
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 375, 667));
    // The button fills the window below the hud and counts the touches that get through.
    button->addTarget(nullptr, [&](auto&, auto*) { ++taps; }, UIControlEventTouchUpInside);
    window->addSubview(button);

    STProgressHUD::show();
    STProgressHUD::saas_otherShowErrorWithStatus("Offline");
    EXPECT_EQ(hud()->superview(), window);
    size_t shown = 0;
    for (auto& view : window->subviews()) shown += std::dynamic_pointer_cast<SVProgressHUDView>(view) != nullptr;
    EXPECT_EQ(shown, 1u);  // the text took the spinner's place
    loop->advance(0.2);
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("st_progress_hud.png")));
    CGRect box = hud()->hudView()->frame();
    // Sampled 3 points inside the left edge at mid-height, clear of the text and the corners.
    // Black at 65 % over white leaves 255 * 0.35, about 89.
    Pixel boxPixel = windowPixel(CGRectGetMinX(box) + 3, CGRectGetMidY(box));  // black at 65 % over white
    EXPECT_NEAR(boxPixel.r, 89, 3);
    EXPECT_EQ(window->subviews().back(), hud());
    CGFloat white = -1, alpha = -1;
    hud()->hudView()->backgroundColor()->getWhite(&white, &alpha);
    EXPECT_DOUBLE_EQ(white, 0);
    EXPECT_DOUBLE_EQ(alpha, 0.65);
    EXPECT_TRUE(hud()->statusLabel()->textColor()->isEqual(UIColor::whiteColor()));
    hud()->backgroundColor()->getWhite(&white, &alpha);
    EXPECT_DOUBLE_EQ(alpha, 0);
    UIEventInjector injector(window);
    injector.tap(CGPointMake(100, 100));
    // The mask is fully transparent, yet it takes the touch before the button does.
    EXPECT_EQ(taps, 0);
    // Past the text's 2 s and its fade. The same tap now reaches the button, so the mask has gone
    // too.
    loop->advance(3);
    injector.tap(CGPointMake(100, 100));
    EXPECT_EQ(taps, 1);
}

TEST_F(STProgressHUDTest, TheFailureFormShowsItsImageAtItsOwnSize) {
    STProgressHUD::saas_showErrorWithStatus("Failed");
    hud()->layoutIfNeeded();
    EXPECT_FALSE(hud()->imageView()->isHidden());
    EXPECT_TRUE(hud()->imageView()->image());
    EXPECT_NEAR(hud()->imageView()->frame().size.width, STProgressHUD::failedImageSide, 1e-9);
    STProgressHUD::saas_showSuccessWithStatus("Saved");
    EXPECT_FALSE(hud()->imageView()->isHidden());
    // Covers the 2 s minimum stay and the 0.2 s fade.
    loop->advance(2.2);
    EXPECT_FALSE(hud()->superview());
}

TEST_F(STProgressHUDTest, TheTimeOutOfShowTimeOutDisappearHidesOnlyItsOwnSpinner) {
    STProgressHUD::showTimeOutDisappear();
    loop->advance(30);
    EXPECT_FALSE(shows());

    STProgressHUD::showTimeOutDisappear();
    loop->advance(10);
    // Dismissed at 10 s, while the time-out would have come at 30 s. The next spinner appears at
    // 25 s and is checked at 30.5 s, so a time-out still alive would have hidden it.
    STProgressHUD::dismiss();
    loop->advance(15);
    STProgressHUD::show();  // a later request's spinner
    loop->advance(5.5);      // past the first time-out
    EXPECT_TRUE(shows());
    STProgressHUD::dismiss();
}

}  // namespace
