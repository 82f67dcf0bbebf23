// The download overlay: its card in the screen's units, the percentage and bar, and what cancel and close do.
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/NSBundle.h"
#include "UIKit/UIScreen.h"
#include "playback/SADownProgressView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

using NimbravaTest::KeyWindowTest;
using NimbravaTest::RunLoopTest;

// Counts the delegate's calls, so a test can tell the delegate's path from the call-back block's,
// which has a counter of its own.
class Deleting : public ClickBackDelegate {
public:
    void performDeletFile() override { ++deleted; }
    int deleted = 0;
};

class SADownProgressViewTest : public KeyWindowTest<RunLoopTest> {
protected:
    // Set in the constructor because gtest builds the fixture before it calls SetUp, so the flag
    // already holds there.
    SADownProgressViewTest() { delegateWindow = true; }
    SADownProgressView::Ptr show() {
        auto overlay = SADownProgressView::showProgressView();
        // A fatal ASSERT can't be used in a function that returns a value. This only records the
        // failure, and a test that goes on to use the overlay must stop itself on null.
        EXPECT_TRUE(overlay);
        return overlay;
    }
};

TEST_F(SADownProgressViewTest, TheCardTakesTheScreensUnitsOverTheWholeWindow) {
    auto overlay = show();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_TRUE(CGRectEqualToRect(overlay->frame(), window->bounds()));
    // 375 points wide: the unit is a half point.
    EXPECT_DOUBLE_EQ(overlay->scale(), 0.5);
    // At half a point to the unit, 300 by 162 points is a card of 600 by 324 units.
    EXPECT_DOUBLE_EQ(overlay->backView()->frame().size.width, 300);
    EXPECT_DOUBLE_EQ(overlay->backView()->frame().size.height, 162);
    EXPECT_DOUBLE_EQ(overlay->backView()->center().x, window->bounds().size.width / 2);
    EXPECT_EQ(overlay->progressLabel()->text(), NSLocalizedString("tvm_downning", "") + "0%");
    EXPECT_DOUBLE_EQ(overlay->closeButton()->frame().origin.x, 300 - 44);
    EXPECT_DOUBLE_EQ(overlay->cancelButton()->frame().origin.y, 117 + 0.6);
}

TEST_F(SADownProgressViewTest, ProgressShowsWholePercentsAndABarHeldToTheTrack) {
    auto overlay = show();
    ASSERT_TRUE(overlay);
    struct Case {
        double given, kept;
        const char* shown;
    };
    // 0.456 is 45.6 percent and must show as 46%, so cutting off the fraction would fail here.
    // Values outside 0 to 1 are held to the nearer end, and NaN counts as 0.
    for (const Case& c : {Case{0.456, 0.456, "46%"}, Case{0, 0, "0%"}, Case{1, 1, "100%"}, Case{1.7, 1, "100%"},
                          Case{-0.2, 0, "0%"}, Case{std::nan(""), 0, "0%"}}) {
        overlay->setProgress(c.given);
        EXPECT_DOUBLE_EQ(overlay->progress(), c.kept) << c.given;
        EXPECT_EQ(overlay->progressLabel()->text(), NSLocalizedString("tvm_downning", "") + c.shown) << c.given;
        // The full track is 514 units, or 257 points; 0.456 of it is 117.192.
        EXPECT_NEAR(overlay->progressView()->frame().size.width, c.kept * 514 * 0.5, 1e-9) << c.given;
    }
}

TEST_F(SADownProgressViewTest, CancelReachesTheOwnerEvenAtAShownHundredAndCloses) {
    auto overlay = show();
    ASSERT_TRUE(overlay);
    int cancelled = 0;
    overlay->setCallBackBlock([&] { ++cancelled; });
    // The device can report the whole before its end event: the download is still running.
    overlay->setProgress(1);
    input->tap(overlay->cancelButton());
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(overlay->superview());
}

TEST_F(SADownProgressViewTest, CloseTellsTheDelegateWhenThereIsOneAndAlwaysCloses) {
    auto overlay = show();
    ASSERT_TRUE(overlay);
    auto deleting = std::make_shared<Deleting>();
    // The local shared pointer keeps the delegate alive through the tap, however the overlay holds
    // it.
    overlay->setDelegate(deleting);
    int cancelled = 0;
    overlay->setCallBackBlock([&] { ++cancelled; });
    input->tap(overlay->closeButton());
    EXPECT_EQ(deleting->deleted, 1);
    // Close must not run the block that cancel runs: the two buttons report by separate paths.
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(overlay->superview());

    // A plain delegate, and none at all, only close.
    for (const std::shared_ptr<ClickBackDelegate>& plain : {std::make_shared<ClickBackDelegate>(), std::shared_ptr<ClickBackDelegate>()}) {
        // Each turn needs a new overlay, since the close tap takes the last one off its superview.
        auto again = show();
        again->setDelegate(plain);
        input->tap(again->closeButton());
        EXPECT_FALSE(again->superview());
    }
    auto hidden = show();
    hidden->closeButtonHidden();
    EXPECT_TRUE(hidden->closeButton()->isHidden());
    hidden->hide();
    EXPECT_FALSE(hidden->superview());
}

TEST_F(SADownProgressViewTest, TurningLaysTheOverlayOnTheScreensSidesAndRecentresTheCard) {
    auto overlay = show();
    ASSERT_TRUE(overlay);
    overlay->changeViewFrameLand(true);
    EXPECT_TRUE(CGRectEqualToRect(overlay->frame(), CGRectMake(0, 0, 667, 375)));
    EXPECT_DOUBLE_EQ(overlay->backView()->center().x, 333.5);
    EXPECT_DOUBLE_EQ(overlay->backView()->center().y, 187.5);
    // The card keeps its size when turned. A unit taken from the 667 side (667 / 750) would make
    // it about 533.6 points wide.
    EXPECT_DOUBLE_EQ(overlay->backView()->frame().size.width, 300);
    // Turning back must undo the first turn: the centre's y goes from 375 / 2 to 667 / 2.
    overlay->changeViewFrameLand(false);
    EXPECT_TRUE(CGRectEqualToRect(overlay->frame(), CGRectMake(0, 0, 375, 667)));
    EXPECT_DOUBLE_EQ(overlay->backView()->center().y, 333.5);
}

}  // namespace
