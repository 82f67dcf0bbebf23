/*
 * Checks the ready-made HUDs: what each show call puts on screen, where, in which colours and for
 * how long. A show call given no view uses the application delegate's window, which the fixture
 * provides, and the tests fetch the new HUD from there when the call does not return it. Time
 * passes only when a test advances it, so delays and animations can be checked just before and
 * just after they end. HUDs may pile up on the window, so tests that loop hide each one before the
 * next and the fixture removes the rest.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PLXProgressHUD/LVHUDSuccessView.h"
#include "PLXProgressHUD/LVProgressHUD.h"
#include "PLXProgressHUD/MBProgressHUD+LVExtension.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "support/TestSupport.h"
#include "support/KeyWindowTest.h"

namespace {

// A visible 375 x 667 window that is the application delegate's window.
class LVProgressHUDTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // Set in the constructor because that runs before SetUp, where the window is prepared.
    LVProgressHUDTest() { delegateWindow = true; }
    void TearDown() override {
        // Each call hides one HUD without animation and returns false once none is left, which
        // ends the loop. It has to run while the window still exists, so before the base class
        // tears down.
        while (MBProgressHUD::hideHUDForView(window, false)) {
        }
        KeyWindowTest::TearDown();
        // Work that is already due may still run here; only what remains afterwards, such as a
        // timer still waiting, counts as left behind.
        NSRunLoop::mainRunLoop()->runUntilIdle();
        EXPECT_EQ(NSRunLoop::mainRunLoop()->pendingCount(), 0u) << "a HUD left a timer or animation behind";
    }
    // The HUD on top of the window, as an LVProgressHUD.
    LVProgressHUD::Ptr topHUD() const { return std::dynamic_pointer_cast<LVProgressHUD>(MBProgressHUD::HUDForView(window)); }
    // A missing colour counts as different, even when both are missing, so a HUD without a colour
    // cannot pass.
    static bool sameColour(const UIColor::Ptr& a, const UIColor::Ptr& b) { return a && b && a->isEqual(b); }
};

// One row of the table below, filled by position, so the order of the fields matters. hidesItself
// says whether the HUD goes away after the default delay or waits to be hidden.
struct ShowCase {
    const char* name;
    std::function<void()> show;
    MBProgressHUDMode mode;
    std::string text;
    std::string details;
    bool square;
    bool hidesItself;
};

// One table covers the show calls with their default delay. The common look (zoom, white content
// on a black blurred panel, bold 16-point details) is checked for every row; mode, texts, square
// panel and lifetime come from the row.
TEST_F(LVProgressHUDTest, EveryShowHasItsModeTextsPanelAndLifetime) {
    auto image = UIImage::imageNamed("LV_hud_warning.png");
    const ShowCase cases[] = {
        {"showMessage", [] { LVProgressHUD::showMessage("Saved"); }, MBProgressHUDModeText, "Saved", "", false, true},
        {"showMessage:view:", [] { LVProgressHUD::showMessage("Saved", nullptr); }, MBProgressHUDModeText, "Saved", "",
         false, true},
        {"showMessage:postion:view:", [] { LVProgressHUD::showMessagePostion("Top", 0, nullptr); },
         MBProgressHUDModeText, "Top", "", false, true},
        {"showMessage:contentStyle:view:", [] { LVProgressHUD::showMessageContentStyle("Kept", 1, nullptr); },
         MBProgressHUDModeText, "Kept", "", false, false},
        {"showDetailMessage:detail:", [] { LVProgressHUD::showDetailMessage("Title", "More"); }, MBProgressHUDModeText,
         "Title", "More", false, true},
        {"showDetailMessage:postion:detail:view:", [] { LVProgressHUD::showDetailMessage("Title", 2, "More", nullptr); },
         MBProgressHUDModeText, "Title", "More", false, true},
        {"showInfoMsg", [] { LVProgressHUD::showInfoMsg("Note"); }, MBProgressHUDModeCustomView, "Note", "", false, true},
        {"showWarningMsg", [] { LVProgressHUD::showWarningMsg("Careful"); }, MBProgressHUDModeCustomView, "Careful", "",
         true, true},
        {"showSuccess", [] { LVProgressHUD::showSuccess("Done"); }, MBProgressHUDModeCustomView, "Done", "", false, true},
        {"showFailure", [] { LVProgressHUD::showFailure("Failed"); }, MBProgressHUDModeCustomView, "Failed", "", true,
         true},
        {"showCustomView:text:view:", [image] { LVProgressHUD::showCustomView(image, "Custom", nullptr); },
         MBProgressHUDModeCustomView, "Custom", "", true, true},
        {"showLoading", [] { LVProgressHUD::showLoading(); }, MBProgressHUDModeIndeterminate, "", "", true, false},
        {"showLoading:", [] { LVProgressHUD::showLoading("Loading"); }, MBProgressHUDModeIndeterminate, "Loading", "",
         true, false},
        {"showDown:progressStyle:progress:view:", [] { LVProgressHUD::showDown("Down", 0, nullptr, nullptr); },
         MBProgressHUDModeDeterminate, "Down", "", false, false},
        {"showDownNSProgress", [] { LVProgressHUD::showDownNSProgress("Down", nullptr, nullptr, nullptr); },
         MBProgressHUDModeIndeterminate, "Down", "", false, false},
        {"showMessage:backgroundColor:view:",
         [] { LVProgressHUD::showMessageBackgroundColor("Wait", UIColor::redColor(), nullptr); },
         MBProgressHUDModeIndeterminate, "Wait", "", false, false},
        {"createHud:view:configHud:", [] { LVProgressHUD::createHud("Made", nullptr, nullptr); },
         MBProgressHUDModeIndeterminate, "Made", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        // Finds the right HUD only because the previous row's HUD has been removed by the end of
        // its turn.
        auto hud = topHUD();
        ASSERT_TRUE(hud);
        // The rows pass either no view or null, and both end up on the delegate's window.
        EXPECT_EQ(hud->superview(), window);
        EXPECT_EQ(hud->mode(), c.mode);
        EXPECT_EQ(hud->label()->text(), c.text);
        EXPECT_EQ(hud->label()->numberOfLines(), 0);
        EXPECT_EQ(hud->detailsLabel()->text(), c.details);
        EXPECT_EQ(hud->detailsLabel()->font()->pointSize(), 16);
        EXPECT_EQ(hud->detailsLabel()->font()->weight(), UIFontWeightBold);
        EXPECT_EQ(hud->isSquare(), c.square);
        EXPECT_TRUE(hud->removeFromSuperViewOnHide());
        EXPECT_EQ(hud->animationType(), MBProgressHUDAnimationZoom);
        EXPECT_TRUE(sameColour(hud->contentColor(), UIColor::whiteColor()));
        EXPECT_TRUE(sameColour(hud->tintColor(), UIColor::whiteColor()));
        EXPECT_TRUE(sameColour(hud->bezelView()->color(), UIColor::blackColor()));
        EXPECT_EQ(hud->bezelView()->style(), MBProgressHUDBackgroundStyleBlur);
        if (c.square) {
            // The panel has no usable size before a layout pass.
            window->layoutIfNeeded();
            CGSize panel = hud->bezelView()->bounds().size;
            EXPECT_EQ(panel.width, panel.height);
        }
        // Closes in on the default delay of 1.2 seconds: at 1.19 the HUD is still up, at 1.21 it
        // has finished if it hides itself. The 0.35 seconds after that cover the zoom out, since a
        // HUD counts as finished before it leaves its superview.
        UIEventInjector::advance(1.19);
        EXPECT_FALSE(hud->hasFinished());
        UIEventInjector::advance(0.02);
        EXPECT_EQ(hud->hasFinished(), c.hidesItself);
        UIEventInjector::advance(0.35);
        EXPECT_EQ(hud->superview() == nullptr, c.hidesItself);
        if (!c.hidesItself) {
            // HUDs that stay, such as the loading ones, need this call; it also empties the window
            // for the next row.
            LVProgressHUD::hideHUD();
            UIEventInjector::advance(0.35);
            EXPECT_FALSE(hud->superview());
        }
    }
}

TEST_F(LVProgressHUDTest, ShowsOnTheGivenViewAndForItsOwnDelay) {
    auto page = UIView::viewWithFrame(CGRectMake(0, 100, 375, 300));
    window->addSubview(page);
    // The 3.0 is the delay in seconds and replaces the default of 1.2.
    LVProgressHUD::showMessage("Page", 0, 3.0, page);
    auto hud = std::dynamic_pointer_cast<LVProgressHUD>(MBProgressHUD::HUDForView(page));
    ASSERT_TRUE(hud);
    // The search looks at a view's own HUDs, not at those deeper down, so the window has none
    // although page is inside it.
    EXPECT_FALSE(topHUD());
    // The HUD fills the page in the page's coordinates, so its origin is (0, 0) and not (0, 100).
    EXPECT_EQ(hud->frame(), page->bounds());
    // Content style 0 applied last: dark content on a light panel.
    EXPECT_TRUE(sameColour(hud->contentColor(), UIColor::blackColor()));
    EXPECT_TRUE(sameColour(hud->bezelView()->color(), UIColor::colorWithWhite(0.902, 1)));
    // 2.9 seconds is just short of the delay; 3.4 is past it with time for the closing animation.
    UIEventInjector::advance(2.9);
    EXPECT_FALSE(hud->hasFinished());
    UIEventInjector::advance(0.5);
    EXPECT_FALSE(hud->superview());
}

TEST_F(LVProgressHUDTest, WithoutAViewOrWindowNothingShows) {
    // Takes away only the way to find a window; the window itself is still visible. The calls then
    // have nowhere to put a HUD: those that return one give null, the others do nothing.
    UIApplication::sharedApplication()->setDelegate(nullptr);
    LVProgressHUD::showMessage("Nowhere");
    LVProgressHUD::showSuccess("Nowhere");
    EXPECT_FALSE(LVProgressHUD::showMessageContentStyle("Nowhere", 1, nullptr));
    EXPECT_FALSE(LVProgressHUD::showDown("Nowhere", 0, nullptr, nullptr));
    LVProgressHUD::hideHUD();
    EXPECT_FALSE(MBProgressHUD::HUDForView(window));
}

// 0 is the top, 1 the middle, and any other number the bottom, 5 and -1 included.
TEST_F(LVProgressHUDTest, PositionsPinThePanel) {
    struct Case {
        NSInteger position;
        CGFloat offset;
    } cases[] = {{0, -MBProgressMaxOffset}, {1, 0}, {2, MBProgressMaxOffset}, {5, MBProgressMaxOffset}, {-1, MBProgressMaxOffset}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        LVProgressHUD::showMessagePostion("Where", c.position, nullptr);
        auto hud = topHUD();
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->offset(), CGPointMake(0, c.offset));
        // The offset is far larger than the screen, and layout is what holds the panel back at the
        // edge. Without this call the frame would not yet show the position.
        window->layoutIfNeeded();
        CGRect panel = hud->bezelView()->frame();
        if (c.offset > 0) {
            // The panel stops 20 points above the bottom safe area, and in the same way 20 points
            // below the top one.
            EXPECT_EQ(CGRectGetMaxY(panel), 667 - hud->safeAreaInsets().bottom - 20);
        } else if (c.offset < 0) {
            EXPECT_EQ(CGRectGetMinY(panel), hud->safeAreaInsets().top + 20);
        } else {
            // Half of the window's height of 667.
            EXPECT_EQ(CGRectGetMidY(panel), 333.5);
        }
        // Removed at once, so the next round finds its own HUD.
        hud->hideAnimated(false);
    }
}

// All styles are applied to one HUD, one after another, so each has to overwrite all that the one
// before it set. Style 2 comes last because the check after the loop expects its colours to be
// still there.
TEST_F(LVProgressHUDTest, ContentStylesColourContentAndPanel) {
    auto hud = LVProgressHUD::showMessageContentStyle("Style", 1, nullptr);
    struct Case {
        NSInteger style;
        UIColor::Ptr content, panel;
    } cases[] = {
        {0, UIColor::blackColor(), UIColor::colorWithWhite(0.902, 1)},
        {1, UIColor::whiteColor(), UIColor::blackColor()},
        {2, UIColor::colorWithWhite(1, 0.7), UIColor::colorWithWhite(0, 0.7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // Set to the other style first, so that finding blur below proves that the content style
        // call put it back.
        hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
        // hudContentStyle returns a function bound to the HUD, and calling that returns the HUD
        // again, which allows chaining.
        EXPECT_EQ(LVExtension::hudContentStyle(hud)(c.style), hud);
        EXPECT_TRUE(sameColour(hud->contentColor(), c.content));
        EXPECT_TRUE(sameColour(hud->tintColor(), c.content));
        EXPECT_TRUE(sameColour(hud->label()->textColor(), c.content));
        EXPECT_TRUE(sameColour(hud->bezelView()->color(), c.panel));
        EXPECT_EQ(hud->bezelView()->style(), MBProgressHUDBackgroundStyleBlur);
    }
    // Any other value changes nothing, the panel's style included.
    hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    // Style 3 is not known: the 0.7 white and 0.7 black from style 2 stay, and so does the solid
    // panel set just above.
    LVExtension::hudContentStyle(hud)(3);
    EXPECT_TRUE(sameColour(hud->contentColor(), UIColor::colorWithWhite(1, 0.7)));
    EXPECT_TRUE(sameColour(hud->bezelView()->color(), UIColor::colorWithWhite(0, 0.7)));
    EXPECT_EQ(hud->bezelView()->style(), MBProgressHUDBackgroundStyleSolidColor);
}

// The two ways agree for 0 to 2 and differ beyond. showDown falls back to a spinner for any other
// number, while the chained call treats 3 as determinate and leaves the mode alone for 4 and -1.
TEST_F(LVProgressHUDTest, ProgressStylesMapToModes) {
    struct Case {
        NSInteger style;
        MBProgressHUDMode shown;    // by showDown
        MBProgressHUDMode chained;  // by hudProgressStyle on a text HUD
    } cases[] = {
        {0, MBProgressHUDModeDeterminate, MBProgressHUDModeDeterminate},
        {1, MBProgressHUDModeDeterminateHorizontalBar, MBProgressHUDModeDeterminateHorizontalBar},
        {2, MBProgressHUDModeAnnularDeterminate, MBProgressHUDModeAnnularDeterminate},
        {3, MBProgressHUDModeIndeterminate, MBProgressHUDModeDeterminate},
        {4, MBProgressHUDModeIndeterminate, MBProgressHUDModeText},
        {-1, MBProgressHUDModeIndeterminate, MBProgressHUDModeText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto hud = LVProgressHUD::showDown("Down", c.style, nullptr, nullptr);
        EXPECT_EQ(hud->mode(), c.shown);
        hud->hideAnimated(false);
        // Starts in text mode, so an unchanged mode can be told from one that the call set.
        auto text = LVProgressHUD::showMessageContentStyle("Text", 1, nullptr);
        EXPECT_EQ(LVExtension::hudProgressStyle(text)(c.style), text);
        EXPECT_EQ(text->mode(), c.chained);
        // Both HUDs of a round are removed without animation, so none pile up on the window.
        text->hideAnimated(false);
    }
}

TEST_F(LVProgressHUDTest, TheProgressBlockGetsTheHUDAtOnce) {
    LVProgressHUD::Ptr given;
    // The block runs before showDown returns, so given is already filled on the next line. A
    // caller can keep the HUD from there to report progress.
    auto hud = LVProgressHUD::showDown("Down", 1, [&](const LVProgressHUD::Ptr& h) { given = h; }, nullptr);
    EXPECT_EQ(given, hud);
    // Progress set on the HUD reaches its indicator, which for style 1 is the horizontal bar.
    hud->setProgress(0.5f);
    auto bar = std::dynamic_pointer_cast<MBBarProgressView>(hud->indicator());
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->progress(), 0.5f);

    LVProgressHUD::Ptr configured;
    // createHud calls its block in the same way, before it returns.
    auto other = LVProgressHUD::createHud("Made", nullptr, [&](const LVProgressHUD::Ptr& h) { configured = h; });
    EXPECT_EQ(configured, other);
}

// Pressing the button only calls the block; whether the HUD goes away is up to that block. Three
// HUDs show this: one whose block just records the call, the same one with a block that hides it,
// and one without a block.
TEST_F(LVProgressHUDTest, CancelButtonCallsTheBlockWithoutHiding) {
    std::vector<MBProgressHUD::Ptr> cancelled;
    auto hud = LVProgressHUD::showDown("Down", "Stop", 2, nullptr, nullptr,
                                       [&](const MBProgressHUD::Ptr& h) { cancelled.push_back(h); });
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->button()->titleForState(UIControlStateNormal), "Stop");
    UIEventInjector::advance(0.35);  // shown (a view animating in takes no touches)
    EXPECT_FALSE(hud->button()->isHidden());
    // A real tap through the window, so the button has to be visible and reachable; the later
    // presses send the action directly.
    UIEventInjector(window).tap(hud->button());
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0], hud);
    // Longer than the default delay, to show that a download HUD does not hide itself either.
    UIEventInjector::advance(2);
    EXPECT_EQ(hud->superview(), window);
    EXPECT_FALSE(hud->hasFinished());

    // A block that hides its HUD.
    LVExtension::setCancelation(hud, [](const MBProgressHUD::Ptr& h) { h->hideAnimated(true); });
    hud->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    UIEventInjector::advance(0.35);
    EXPECT_FALSE(hud->superview());

    // No cancel text: the localised "Cancel"; no block: a tap does nothing.
    auto plain = LVProgressHUD::showDown("Down", "", 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(plain->button()->titleForState(UIControlStateNormal),
              NSBundle::mainBundle()->localizedStringForKey("Cancel", "", ""));
    // With no block set the getter returns an empty function, which counts as false.
    EXPECT_FALSE(LVExtension::cancelation(plain));
    plain->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    UIEventInjector::advance(1);
    EXPECT_EQ(plain->superview(), window);
}

// HUDs are stacked and taken away from the top, whichever code added them. The test never lets
// time pass between the first two hides, so the first HUD to go is still on the window while the
// second is chosen.
TEST_F(LVProgressHUDTest, HideHUDTakesTheTopmostHUDOfTheWindow) {
    LVProgressHUD::hideHUD();  // none: nothing happens
    LVProgressHUD::showLoading("First");
    // Taken right after the show call, as showLoading returns nothing and a later HUD would be
    // found instead.
    auto first = topHUD();
    LVProgressHUD::showLoading("Second");
    auto second = topHUD();
    auto foreign = MBProgressHUD::showHUDAddedTo(window, true);  // other code's HUD of the package
    EXPECT_FALSE(std::dynamic_pointer_cast<LVProgressHUD>(foreign));

    LVProgressHUD::hideHUD();
    // hideHUD goes by position, not by type, so it also takes a HUD that is no LVProgressHUD.
    EXPECT_TRUE(foreign->hasFinished());
    EXPECT_FALSE(second->hasFinished());
    // The foreign HUD is still animating out above the others. It has finished already, so the
    // search passes over it and takes the next one down.
    LVProgressHUD::hideHUD();
    EXPECT_TRUE(second->hasFinished());
    EXPECT_FALSE(first->hasFinished());
    // Time enough for both closing animations; the first HUD was never asked to hide and stays.
    UIEventInjector::advance(0.35);
    EXPECT_FALSE(foreign->superview());
    EXPECT_FALSE(second->superview());
    EXPECT_EQ(first->superview(), window);
    // A null view means the delegate's window here too.
    LVProgressHUD::hideHUDForView(nullptr);
    UIEventInjector::advance(0.35);
    EXPECT_FALSE(first->superview());
    // With the window empty again, one more call has to do nothing, like the one at the start.
    LVProgressHUD::hideHUD();
}

// Info and warning use an image view, success and failure a drawn mark. Only the first HUD is
// hidden; the later ones pile up, and topHUD finds the newest each time.
TEST_F(LVProgressHUDTest, IconsAreTemplateImagesInTheContentColour) {
    LVProgressHUD::showInfoMsg("Info");
    auto info = std::dynamic_pointer_cast<UIImageView>(topHUD()->customView());
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->image());
    // A template image is drawn in the tint colour of its view, which is how the icon takes on the
    // content colour.
    EXPECT_EQ(info->image()->renderingMode(), UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(info->image()->scale(), 2);
    EXPECT_TRUE(sameColour(info->tintColor(), UIColor::whiteColor()));
    topHUD()->hideAnimated(false);

    LVProgressHUD::showWarningMsg("Warning");
    auto warning = std::dynamic_pointer_cast<UIImageView>(topHUD()->customView());
    ASSERT_TRUE(warning && warning->image());
    EXPECT_EQ(warning->image()->renderingMode(), UIImageRenderingModeAlwaysTemplate);

    LVProgressHUD::showSuccess("Done");
    auto tick = std::dynamic_pointer_cast<LVHUDSuccessView>(topHUD()->customView());
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->lv_animationType(), 1);
    // Would otherwise add constraints of its own that clash with the two set on the mark, which
    // hold it at 40 x 40.
    EXPECT_FALSE(tick->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(tick->constraints().size(), 2u);
    window->layoutIfNeeded();
    EXPECT_EQ(tick->bounds().size, CGSizeMake(40, 40));
    LVProgressHUD::showFailure("No");
    auto cross = std::dynamic_pointer_cast<LVHUDSuccessView>(topHUD()->customView());
    ASSERT_TRUE(cross);
    // Type 2 is the cross, type 1 the tick.
    EXPECT_EQ(cross->lv_animationType(), 2);
}

// The calls differ in which parts their colours go to: the content, the text alone, the panel, or
// the backdrop behind the panel. They all leave their HUDs on the window, where they stay side by
// side until TearDown.
TEST_F(LVProgressHUDTest, ColouredSpinners) {
    auto content = LVProgressHUD::showMessageContentColor("Wait", UIColor::redColor(), nullptr);
    EXPECT_EQ(content->mode(), MBProgressHUDModeIndeterminate);
    EXPECT_TRUE(sameColour(content->contentColor(), UIColor::redColor()));

    // With two colours the first is for the content and the second for the backdrop.
    auto both = LVProgressHUD::showMessage("Wait", UIColor::redColor(), UIColor::colorWithWhite(0, 0.4), nullptr);
    EXPECT_TRUE(sameColour(both->contentColor(), UIColor::redColor()));
    EXPECT_EQ(both->backgroundView()->style(), MBProgressHUDBackgroundStyleSolidColor);
    EXPECT_TRUE(sameColour(both->backgroundView()->color(), UIColor::colorWithWhite(0, 0.4)));

    auto three = LVProgressHUD::showMessage("Wait", UIColor::greenColor(), UIColor::blueColor(),
                                            UIColor::colorWithWhite(0, 0.4), nullptr);
    // With three colours the first is for the text alone: the label is green while the content
    // colour stays white. The second goes to the panel and the third to the backdrop.
    EXPECT_TRUE(sameColour(three->label()->textColor(), UIColor::greenColor()));
    EXPECT_TRUE(sameColour(three->contentColor(), UIColor::whiteColor()));
    EXPECT_TRUE(sameColour(three->bezelView()->color(), UIColor::blueColor()));
    EXPECT_TRUE(sameColour(three->backgroundView()->color(), UIColor::colorWithWhite(0, 0.4)));

    auto background = LVProgressHUD::showMessageBackgroundColor("Wait", UIColor::yellowColor(), nullptr);
    EXPECT_TRUE(sameColour(background->backgroundView()->color(), UIColor::yellowColor()));
    // A new HUD does not push out an earlier one, so all four are still there.
    for (const auto& hud : {content, both, three, background}) EXPECT_EQ(hud->superview(), window);
}

// The red, green and blue of the window's picture at a point, added up.
int sumAt(const std::shared_ptr<CGContext>& bitmap, CGFloat x, CGFloat y) {
    // White adds up to 765 (3 * 255) and black to 0, which is the scale for the limits in the
    // picture test.
    auto p = NimbravaTest::pixelAtPoint(bitmap, x, y);
    return p.r + p.g + p.b;
}

// A picture for people, and rough pixels: a dark panel in the middle of the white window.
TEST_F(LVProgressHUDTest, PicturesOfMessageSuccessAndLoading) {
    // The centre checks below, 187.5 and 333.5, are half of this size.
    ASSERT_EQ(window->bounds().size, CGSizeMake(375, 667));
    const std::pair<const char*, std::function<void()>> shows[] = {
        {"LVProgressHUD-message.png", [] { LVProgressHUD::showMessage("Saved to the album"); }},
        {"LVProgressHUD-success.png", [] { LVProgressHUD::showSuccess("Done"); }},
        {"LVProgressHUD-failure.png", [] { LVProgressHUD::showFailure("Failed"); }},
        {"LVProgressHUD-warning.png", [] { LVProgressHUD::showWarningMsg("Low battery"); }},
        {"LVProgressHUD-loading.png", [] { LVProgressHUD::showLoading("Loading"); }},
    };
    for (const auto& [file, show] : shows) {
        SCOPED_TRACE(file);
        // Shown on an otherwise empty window, so the picture has one HUD only.
        show();
        auto hud = topHUD();
        ASSERT_TRUE(hud);
        UIEventInjector::advance(0.5);  // zoomed in, the tick stroked
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(file)));
        // Taken after time was advanced and the layout done, so that the panel's frame and the
        // pixels belong to the same moment.
        auto bitmap = window->snapshotBitmap();
        CGRect panel = hud->bezelView()->frame();
        EXPECT_NEAR(CGRectGetMidX(panel), 187.5, 0.5);
        EXPECT_NEAR(CGRectGetMidY(panel), 333.5, 0.5);
        // Six points in from the corner is past the edge of the panel but still clear of its
        // content. The limit of 40 leaves room for a slight tint.
        EXPECT_LT(sumAt(bitmap, panel.origin.x + 6, panel.origin.y + 6), 40);  // black panel
        EXPECT_GT(sumAt(bitmap, panel.origin.x - 6, panel.origin.y - 6), 740);  // white around it
        // Something white is drawn inside the panel (text, mark or spinner).
        int white = 0;
        // Samples one pixel per point. Each comparison adds 1 or 0, so white is the number of
        // nearly white samples; text and thin strokes easily give more than 20.
        for (CGFloat y = panel.origin.y; y < CGRectGetMaxY(panel); y += 1)
            for (CGFloat x = panel.origin.x; x < CGRectGetMaxX(panel); x += 1) white += sumAt(bitmap, x, y) > 700;
        EXPECT_GT(white, 20);
        // The indicator (spinner, mark or icon) is drawn, not only the text.
        if (auto indicator = hud->indicator()) {
            // Converting to a null view gives window coordinates, the ones the bitmap is read in.
            // A HUD with text only has no indicator and skips this block.
            CGRect area = indicator->convertRectToView(indicator->bounds(), nullptr);
            int lit = 0;
            for (CGFloat y = area.origin.y; y < CGRectGetMaxY(area); y += 1)
                for (CGFloat x = area.origin.x; x < CGRectGetMaxX(area); x += 1) lit += sumAt(bitmap, x, y) > 300;
            // The limit of 300 per sample is lower than above, as thin lines and half-transparent
            // spinner parts blend with the black panel.
            EXPECT_GT(lit, 10);
        }
        // Without animation, so that nothing of this HUD is left in the next picture.
        hud->hideAnimated(false);
    }
}

}  // namespace
