// The portrait pan-tilt panels and the landscape pad, driven by touches on the manual clock: the knob's zones
// and what each reports, the clamp, the spring back, the zoom and focus columns, the stored speed, the buttons,
// the layouts; pictures under artifacts/.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "ptz/SAPTZDirectionView.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SARTVideoLanDirectionControlView.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Allocates and initialises in two steps, as UIKit code does, and returns the concrete type so
// that tests can call the view's own methods.
template <class T> std::shared_ptr<T> framed(CGRect frame) {
    auto view = NSAlloc<T>();
    view->initWithFrame(frame);
    return view;
}

using Report = std::pair<NSInteger, float>;

// Shared ground for the panel tests. The blocks passed to the views append to reports and count
// cancels, while the tests move a finger through input and time through loop. Nothing happens
// between steps unless the loop is advanced.
class SAPTZPanelsTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that it is already in place when the base class's SetUp runs.
    SAPTZPanelsTest() { delegateWindow = true; }
    void SetUp() override {
        // Loads the repeat-tap guard before any control is used; the zoom and focus test relies on
        // it being active for its quick second press.
        LVFixMultiClick::load();
        KeyWindowTest::SetUp();
        // The defaults and the progress HUD are shared by the whole process. A speed left under
        // "SN1_0" by one test would replace the 120 that others expect, so both are reset before
        // and after.
        NSUserDefaults::resetStandardUserDefaults();
        SVProgressHUD::resetForTesting();
    }
    void TearDown() override {
        // Walks over a copy, because removing a view changes the window's own list of subviews
        // during the loop.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        SVProgressHUD::resetForTesting();
        NSUserDefaults::resetStandardUserDefaults();
        KeyWindowTest::TearDown();
        // The layout test switches to an 812-point screen; this puts back the 667-point one that
        // the other tests start from.
        UIScreen::mainScreen()->setPortraitSize({375, 667});
    }
    // Shows the portrait panel with its blocks wired to the fixture. The key names the stored
    // speed, and settings decides whether the settings button is visible.
    SARTVideoDirectionControlView::Ptr panel(bool settings = true, const std::string& key = "SN1_0") {
        auto shown = SARTVideoDirectionControlView::showVideoDirectionViewBlock(
            [this](NSInteger code, float rate) { reports.emplace_back(code, rate); }, [this] { ++cancels; }, key,
            settings);
        // Lets the pop-in finish, so that positions read afterwards are the resting ones.
        loop->advance(0.3);
        return shown;
    }
    // A point of a view in the window's coordinates.
    CGPoint inWindow(const UIView::Ptr& view, CGPoint point) const { return view->convertPointToView(point, nullptr); }
    CGPoint centre(const UIView::Ptr& view) const {
        // Uses the bounds and then converts, so the result also holds when the view or one above
        // it is scaled.
        const CGRect b = view->bounds();
        return inWindow(view, CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
    }
    // Drags from the view's centre by (dx, dy) in steps, then lifts the finger unless told not to.
    void drag(const UIView::Ptr& knob, std::vector<CGPoint> offsets, bool lift = true) {
        // Taken once, before the touch. The knob follows the finger, so reading its centre again
        // in the loop would add up the offsets instead of measuring them from the starting point.
        const CGPoint start = centre(knob);
        input->touchDown(start);
        loop->advance(0.02);
        for (const CGPoint& offset : offsets) {
            input->touchMove(CGPointMake(start.x + offset.x, start.y + offset.y));
            loop->advance(0.02);
        }
        // Without the lift the touch stays down after the call, and the test has to end it with
        // touchUp or touchCancel itself.
        if (lift) input->touchUp();
        loop->advance(0.02);
    }
    // Drops the rates, for tests that care about the order of the codes alone.
    std::vector<NSInteger> codes() const {
        std::vector<NSInteger> found;
        for (const auto& report : reports) found.push_back(report.first);
        return found;
    }
    // Code and rate in order of arrival. Tests clear it between phases so that an assertion sees
    // the latest phase alone.
    std::vector<Report> reports;
    int cancels = 0;
};

TEST_F(SAPTZPanelsTest, KnobOffsetsReportTheirZoneOnBothPads) {
    struct Case {
        int x, y;
        NSInteger code;  // 0: nothing
    };
    // A zone needs one axis beyond 25 and the other below 25: (26, 0) is right and (25, 0)
    // nothing, (30, 24) is right and (30, 25) nothing. Corners such as (26, 26) report nothing. Up
    // is negative y. The codes are 1 up, 2 left, 3 down and 4 right.
    const Case cases[] = {{30, 10, 4}, {30, 24, 4}, {30, 25, 0}, {25, 0, 0},  {26, 0, 4},
                          {-26, 24, 2}, {0, 26, 3}, {0, -26, 1}, {26, 26, 0}, {-26, -30, 0}};
    auto portrait = panel();
    // Not added to the window: the command is called directly, so no touch has to reach this pad.
    auto pad = framed<SARTVideoLanDirectionControlView>(CGRectMake(0, 0, lvAdaptedWidth(180), lvAdaptedWidth(180)));
    pad->setVideoLanDirectionControlBlock([this](NSInteger code, float rate) { reports.emplace_back(code, rate); });
    for (const auto& item : cases) {
        SCOPED_TRACE(std::to_string(item.x) + "," + std::to_string(item.y));
        reports.clear();
        portrait->sendCommandX(item.x, item.y);
        pad->sendCommandX(item.x, item.y);
        // The lights are not checked for a dead offset, because they keep the previous zone there.
        if (item.code == 0) {
            EXPECT_TRUE(reports.empty());
            continue;
        }
        // The portrait panel was called first and reports the slider's 120; the landscape pad
        // reports its fixed 0.5.
        EXPECT_EQ(reports, (std::vector<Report>{{item.code, 120.f}, {item.code, 0.5f}}));
        EXPECT_EQ(int(portrait->quadNum()), item.code);
        EXPECT_EQ(int(pad->quadNum()), item.code);
        // Both arrays follow the order of the codes, so zone 1 to 4 maps to index zone - 1.
        const UIImageView::Ptr images[] = {portrait->upImgView(), portrait->leftImgView(), portrait->downImgView(),
                                           portrait->rightImgView()};
        const UIButton::Ptr arrows[] = {portrait->upBtn(), portrait->leftBtn(), portrait->downBtn(), portrait->rightBtn()};
        for (int zone = 1; zone <= 4; ++zone) {
            // Checks the four zones each time, so that the light left by the previous case must
            // have gone out.
            EXPECT_EQ(images[zone - 1]->isHidden(), zone != item.code) << zone;
            EXPECT_EQ(arrows[zone - 1]->isHighlighted(), zone == item.code) << zone;
        }
        EXPECT_FALSE(pad->upBtn()->isHighlighted() || pad->rightBtn()->isHighlighted()) << "the pad lights no arrow";
    }
}

TEST_F(SAPTZPanelsTest, ADragIsClampedReportsOnEveryMoveAndOneStopOnRelease) {
    auto shown = panel();
    // The knob's resting centre in the pad's own coordinates, half the pad's width.
    const CGFloat rest = shown->cViewW() / 2;
    drag(shown->circleImgView(), {{20, 0}, {40, 0}, {80, 0}, {140, 0}, {160, 0}});
    ASSERT_FALSE(reports.empty());
    // The release sends 12, the stop, with the slider's speed. It must come last and once: a later
    // direction code would follow the stop.
    EXPECT_EQ(reports.back(), Report(12, 120.f));
    const auto all = codes();
    EXPECT_EQ(std::count(all.begin(), all.end(), 12), 1);
    EXPECT_GE(std::count(all.begin(), all.end(), 4), 2) << "a held direction is told again and again";
    for (NSInteger code : all) EXPECT_TRUE(code == 4 || code == 12) << code;
    EXPECT_FALSE(shown->rightImgView()->isHidden()) << "the highlight waits for the spring back";
    // The light, the zone and the highlighted arrow are cleared when the spring back ends, not at
    // the moment of release, when the check above still sees the light.
    loop->advance(0.3);
    EXPECT_TRUE(shown->rightImgView()->isHidden());
    EXPECT_EQ(shown->quadNum(), 0);
    EXPECT_FALSE(shown->rightBtn()->isHighlighted());
    EXPECT_NEAR(shown->circleImgView()->center().x, rest, 0.5);

    // Held at the far right, the knob stops at the pad's limit.
    reports.clear();
    // The finger stays down, because a release would start the spring back before the limit can be
    // measured.
    drag(shown->circleImgView(), {{30, 0}, {90, 0}, {200, 0}}, false);
    const CGFloat d = shown->cViewW(), knob = shown->circleImgView()->frame().size.width;
    // The finger is 200 points out, but the knob's centre may travel no further than this
    // distance, which depends on the pad and knob widths. The result is scaled once more as a
    // whole, so the 15 inside it is scaled too.
    EXPECT_NEAR(shown->circleImgView()->center().x - rest, lvAdaptedWidth(d / 2 - knob / 2 - lvAdaptedWidth(35) + 15),
                0.01);
    input->touchUp();
    loop->advance(0.3);
}

// The knob reads the finger in the pad's own points, also while a view above it is scaled (the panel's pop-in):
// 30 window points right are a zone's 30 at rest, but only 15 of the pad's under a container shown twice as large.
TEST_F(SAPTZPanelsTest, TheKnobReadsTheFingerInThePadsPointsWhenAViewAboveIsScaled) {
    for (const CGFloat scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        reports.clear();
        auto shown = panel();
        // Applied after panel() has waited for the pop-in, so the scale under test is the one in
        // effect during the drag.
        shown->containerView()->setTransform(CGAffineTransformMakeScale(scale, scale));
        drag(shown->circleImgView(), {{10, 0}, {20, 0}, {30, 0}}, false);
        const auto all = codes();
        // At scale 1 the knob reaches 30, beyond the limit of 25, and reports right. At scale 2
        // the same finger path is 15 points in the pad and stays in the dead zone.
        EXPECT_EQ(std::count(all.begin(), all.end(), 4) > 0, scale == 1.0);
        const CGFloat rest = shown->cViewW() / 2;
        EXPECT_NEAR(shown->circleImgView()->center().x - rest, 30 / scale, 0.01);
        input->touchUp();
        loop->advance(0.3);
        // Takes this round's panel away before the next one is shown.
        shown->hideAlertview();
    }
}

TEST_F(SAPTZPanelsTest, ComingBackToTheCentreKeepsTheLightAndReportsOnlyTheStop) {
    auto shown = panel();
    // Goes out to the right and returns to 11 points, inside the dead zone, with the finger still
    // down.
    drag(shown->circleImgView(), {{20, 0}, {60, 0}, {90, 0}, {40, 0}, {12, 0}, {11, 0}}, false);
    const auto before = codes();
    ASSERT_FALSE(before.empty());
    // The last code comes from the way out or from the 40-point step back; the steps at 12 and 11
    // add nothing after it.
    EXPECT_EQ(before.back(), 4);
    reports.clear();
    // Measured from the pad and not from the knob, whose centre has moved with the finger.
    input->touchMove(CGPointMake(centre(shown->cView()).x + 11, centre(shown->cView()).y));
    loop->advance(0.02);
    EXPECT_TRUE(reports.empty()) << "the dead zone reports nothing";
    EXPECT_FALSE(shown->rightImgView()->isHidden());
    input->touchUp();
    loop->advance(0.02);
    // A release inside the dead zone must still send the stop, since the last direction reported
    // was never ended.
    EXPECT_EQ(codes(), (std::vector<NSInteger>{12}));
    loop->advance(0.3);
}

TEST_F(SAPTZPanelsTest, TheZoomAndFocusColumnsReportPressAndRelease) {
    auto shown = panel();
    // The tag of a column button is also the code it reports when pressed.
    for (NSInteger tag : {10, 11, 8, 9}) {
        SCOPED_TRACE(tag);
        reports.clear();
        auto button = shown->changeButtonWithTag(tag);
        ASSERT_TRUE(button);
        input->touchDown(centre(button));
        loop->advance(0.05);
        input->touchUp();
        loop->advance(0.05);
        // A second press at once is not swallowed by the repeat-tap guard.
        input->touchDown(centre(button));
        loop->advance(0.05);
        // The finger leaves the button before lifting. The release outside has to send the stop as
        // well, or the movement begun by the press would go on.
        input->touchMove(CGPointMake(centre(button).x + 200, centre(button).y + 200));
        input->touchUp();
        loop->advance(0.05);
        EXPECT_EQ(codes(), (std::vector<NSInteger>{tag, 12, tag, 12})) << "released inside, then outside";
    }
}

TEST_F(SAPTZPanelsTest, TheSpeedIsStoredPerChannel) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(panel(true, "SN1_0")->slider()->value(), 120) << "none stored";
    // A stored fraction is cut down, not rounded: 37.6 gives 37 for both the slider and the rate.
    defaults->setFloat(37.6f, "SN2_0");
    auto stored = panel(true, "SN2_0");
    EXPECT_EQ(stored->slider()->value(), 37);
    EXPECT_EQ(stored->controlRate(), 37);
    // A stored 0 counts as no stored speed and falls back to 120.
    defaults->setFloat(0, "SN3_0");
    EXPECT_EQ(panel(true, "SN3_0")->slider()->value(), 120) << "a stored 0";

    stored->slider()->setValue(200);
    // In UIKit, setting a slider's value from code sends no event, so the test sends the one a
    // user's drag would cause. That event leads to the store.
    stored->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_FLOAT_EQ(defaults->objectForKey("SN2_0").floatValue(), 200);
    reports.clear();
    // The next command already uses the new speed; the panel need not be shown again.
    stored->sendCommandX(0, -30);
    EXPECT_EQ(reports, (std::vector<Report>{{1, 200.f}}));
}

TEST_F(SAPTZPanelsTest, ButtonsReportTheirKindCloseCancelsAndArrowsOnlyHint) {
    std::vector<Report> clicks;
    auto shown = panel(true);
    // Separate from the direction block: these clicks carry a kind, 1 for the settings button and
    // 2 for the auto button, together with the current speed.
    shown->setPTZSetClickBlock([&](NSInteger type, float rate) { clicks.emplace_back(type, rate); });
    input->tap(centre(shown->setBtn()));
    loop->advance(0.6);
    input->tap(centre(shown->autoBtn()));
    loop->advance(0.6);
    EXPECT_EQ(clicks, (std::vector<Report>{{1, 120.f}, {2, 120.f}}));

    // A tap on an arrow moves nothing. It shows the hint, and the report list stays empty.
    input->tap(centre(shown->upBtn()));
    loop->advance(0.1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(SVProgressHUD::sharedView()->statusLabel()->text(), NSLocalizedString("cloud_control_tip", ""));

    auto second = panel(false);
    EXPECT_TRUE(second->setBtn()->isHidden());
    input->tap(centre(second->closeBtn()));
    loop->advance(0.1);
    // One cancel although two panels are removed and both were given the same counting block.
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(second->superview());
    EXPECT_FALSE(shown->superview()) << "closing removes every panel of the class";
}

TEST_F(SAPTZPanelsTest, HidingRemovesEveryPanelWithoutTheCancelBlock) {
    auto first = panel();
    auto second = panel();
    // A plain view in the same window. It must survive, because the removal picks views by class
    // and does not clear the window.
    auto other = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    window->addSubview(other);
    first->hideAlertview();
    EXPECT_FALSE(first->superview());
    EXPECT_FALSE(second->superview());
    EXPECT_TRUE(other->superview());
    // This is the difference from the close button, which removes the panels too but also runs the
    // cancel block.
    EXPECT_EQ(cancels, 0);
}

TEST_F(SAPTZPanelsTest, LayoutsBySpaceAndSettings) {
    // A 667-point phone leaves too little under the video: the compact layout.
    auto compact = panel(false);
    EXPECT_TRUE(compact->needFixUI());
    // The four scaled heights are the space kept for the other rows. What is left of the panel's
    // height is the pad's side, limited to the full pad of 210 design points.
    EXPECT_NEAR(compact->cViewW(), std::min(compact->frame().size.height - lvAdaptedWidth(30) - lvAdaptedWidth(26) -
                                                lvAdaptedWidth(2) - lvAdaptedWidth(33), lvAdaptedWidth(210)), 0.01)
        << "the pad takes the height there is, up to the full pad";
    EXPECT_NEAR(CGRectGetMidY(compact->leftLab()->frame()), CGRectGetMidY(compact->slider()->frame()), 1)
        << "the end labels sit beside the slider";
    window->render();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("ptz_panel_compact.png")));
    compact->hideAlertview();

    // The hotspot panel there has more height than the compact pad needs: the pad stays the full one, and the
    // zoom and focus column stays on the screen, right of the pad.
    auto roomy = SARTVideoDirectionControlView::showVideoDirectionViewfromAp(true, nullptr, nullptr, "SN1_0", false);
    // Still the compact layout, though the pad has its full size: the flag does not by itself mean
    // a smaller pad.
    EXPECT_TRUE(roomy->needFixUI());
    EXPECT_DOUBLE_EQ(roomy->cViewW(), lvAdaptedWidth(210));
    // Converted to window coordinates, so that it can be compared with the 375-point screen width
    // and with the pad, which may have a different parent.
    const CGRect column = roomy->changBackView()->convertRectToView(roomy->changBackView()->bounds(), nullptr);
    EXPECT_LE(CGRectGetMaxX(column), 375);
    EXPECT_GT(column.origin.x, CGRectGetMaxX(roomy->cView()->convertRectToView(roomy->cView()->bounds(), nullptr)));
    // The height the pad could have used. It is larger than the pad here, and the slider is placed
    // below this whole space instead of directly under the pad.
    const CGFloat room = roomy->frame().size.height - lvAdaptedWidth(30) - lvAdaptedWidth(26) - lvAdaptedWidth(2) -
                         lvAdaptedWidth(33);
    EXPECT_NEAR(roomy->slider()->frame().origin.y, roomy->cView()->frame().origin.y + room + lvAdaptedWidth(26), 0.01)
        << "the slider keeps its place at the bottom";
    EXPECT_GT(roomy->slider()->frame().origin.y, CGRectGetMaxY(roomy->autoBtn()->frame()));
    loop->advance(0.3);
    window->render();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("ptz_panel_hotspot_compact.png")));
    roomy->hideAlertview();

    // Changed before the next panels are made, since they are laid out for the screen they find.
    UIScreen::mainScreen()->setPortraitSize({375, 812});
    auto with = panel(true);
    auto without = panel(false);
    EXPECT_FALSE(with->needFixUI());
    EXPECT_DOUBLE_EQ(with->cViewW(), lvAdaptedWidth(210));
    // The settings button costs vertical room: with it the pad starts 8 design points lower.
    EXPECT_NEAR(with->cView()->frame().origin.y - without->cView()->frame().origin.y, lvAdaptedWidth(8), 0.01);
    EXPECT_GT(with->leftLab()->frame().origin.y, CGRectGetMaxY(with->slider()->frame()));
    // Under the bar (88 with the home indicator), the 16:9 video and s(20) + s(56).
    EXPECT_NEAR(with->frame().origin.y, 375.0 * 9 / 16 + 88 + lvAdaptedWidth(20) + lvAdaptedWidth(56), 0.01);
    // The panel reaches down to the bottom edge of the screen.
    EXPECT_NEAR(CGRectGetMaxY(with->frame()), 812, 0.01);
    drag(without->circleImgView(), {{30, 0}, {90, 0}, {200, 0}}, false);
    EXPECT_NEAR(without->circleImgView()->center().x - without->cViewW() / 2, lvAdaptedWidth(40), 0.5)
        << "40 design points on the full layout";
    window->render();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("ptz_panel.png")));
    input->touchUp();
    loop->advance(0.3);
    // Removes both panels, as hiding works on the whole class.
    with->hideAlertview();

    auto hotspot = SARTVideoDirectionControlView::showVideoDirectionViewfromAp(true, nullptr, nullptr, "SN1_0", false);
    // The hotspot panel starts 30 design points under the video, where the normal one leaves 20 +
    // 56.
    EXPECT_NEAR(hotspot->frame().origin.y, 375.0 * 9 / 16 + 88 + lvAdaptedWidth(30), 0.01);
    loop->advance(0.3);
    window->render();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("ptz_panel_hotspot.png")));
    hotspot->sendCommandX(40, 0);  // no block: nothing to report, the light still follows
    EXPECT_FALSE(hotspot->rightImgView()->isHidden());
}

TEST_F(SAPTZPanelsTest, ThePTZPagePadHidesItsSliderButKeepsTheSpeed) {
    // Stored before the pad is created, so that the pad can pick it up; the slider is hidden and
    // the report below still carries 88.
    NSUserDefaults::standardUserDefaults()->setFloat(88, "SN9_1");
    int cancelled = 0;
    auto pad = SAPTZDirectionView::showVideoDirectionViewBlock(
        [this](NSInteger code, float rate) { reports.emplace_back(code, rate); }, [&] { ++cancelled; }, "SN9_1", true);
    // Unlike the portrait panel's method of the same name, this one returns a pad that is in no
    // window yet; placing it is left to the caller.
    EXPECT_FALSE(pad->superview());
    EXPECT_TRUE(pad->slider()->isHidden());
    EXPECT_TRUE(pad->leftLab()->isHidden());
    EXPECT_FALSE(pad->setBtn()->isHidden());
    pad->sendCommandX(-30, 0);
    EXPECT_EQ(reports, (std::vector<Report>{{2, 88.f}}));
    int clicks = 0;
    // The block takes no arguments on this class, where the portrait panel passes a kind and a
    // rate.
    pad->setPTZSetClickBlock([&] { ++clicks; });
    // Called directly, because a pad outside the window cannot be touched.
    pad->setButtonAction();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(SAPTZPanelsTest, TheLandscapePadReportsAtHalfRateAndSpringsBack) {
    const CGFloat side = lvAdaptedWidth(180);
    auto pad = framed<SARTVideoLanDirectionControlView>(CGRectMake(100, 100, side, side));
    pad->setVideoLanDirectionControlBlock([this](NSInteger code, float rate) { reports.emplace_back(code, rate); });
    window->addSubview(pad);
    drag(pad->circleImgView(), {{20, 0}, {60, 0}, {120, 0}}, false);
    // The finger is 120 points out; the knob stops at 40 design points, as on the full portrait
    // layout.
    EXPECT_NEAR(pad->circleImgView()->center().x - side / 2, lvAdaptedWidth(40), 1.5);
    window->render();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("ptz_landscape_pad.png")));
    input->touchUp();
    loop->advance(0.02);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), Report(12, 0.5f));
    // The rate is the same for directions and the stop, and no stored speed enters into it.
    for (const auto& report : reports) EXPECT_FLOAT_EQ(report.second, 0.5f);
    loop->advance(0.3);
    EXPECT_NEAR(pad->circleImgView()->center().x, side / 2, 0.5);
    EXPECT_TRUE(pad->rightImgView()->isHidden());

    reports.clear();
    input->tap(centre(pad->leftBtn()));
    loop->advance(0.1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(SVProgressHUD::sharedView()->statusLabel()->text(), NSLocalizedString("cloud_control_tip", ""));
}

TEST_F(SAPTZPanelsTest, ACancelledDragStopsTheHeadToo) {
    auto shown = panel();
    drag(shown->circleImgView(), {{30, 0}, {90, 0}}, false);
    ASSERT_FALSE(reports.empty());
    // Cleared while the finger is still down, so the stop checked below can come only from the
    // cancel.
    reports.clear();
    // The system can take a touch away without a release. The cancel must then send the stop and
    // spring the knob back, just as a lift does.
    input->touchCancel();
    loop->advance(0.3);
    EXPECT_EQ(codes().back(), 12);
    EXPECT_EQ(shown->quadNum(), 0);
}

// Each pad arrow points its own way: the right arrow is the left one mirrored and the down arrow the up one
// flipped, in the grey, pressed and over-video sets alike (a copy of the other side would pass any size check).
TEST_F(SAPTZPanelsTest, ThePadArrowsPointTheirOwnWay) {
    using NimbravaTest::pixelAt;
    // When sideways is true the partner is compared as a left-right mirror, otherwise as a
    // top-bottom flip.
    struct Pair { const char *one, *other; bool sideways; };
    for (const Pair& pair : {Pair{"rt_pzt_arrow_l", "rt_pzt_arrow_r", true}, Pair{"rt_pzt_arrow_u", "rt_pzt_arrow_d", false},
                             Pair{"rt_pzt_arrow_left", "rt_pzt_arrow_right", true},
                             Pair{"rt_pzt_arrow_up", "rt_pzt_arrow_down", false},
                             Pair{"rt_pzt_arrow_l_w", "rt_pzt_arrow_r_w", true},
                             Pair{"rt_pzt_arrow_u_w", "rt_pzt_arrow_d_w", false}}) {
        SCOPED_TRACE(pair.other);
        const auto one = UIImage::imageNamed(pair.one), other = UIImage::imageNamed(pair.other);
        ASSERT_TRUE(one && other);
        // Equal sizes are asserted before the loop, because one pair of coordinates indexes both
        // images.
        const size_t w = NimbravaTest::pixelWidth(one), h = NimbravaTest::pixelHeight(one);
        ASSERT_EQ(NimbravaTest::pixelWidth(other), w);
        ASSERT_EQ(NimbravaTest::pixelHeight(other), h);
        size_t mismatches = 0, differences = 0;
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                // The index runs from the far edge: in a row 10 pixels wide, x = 0 reads pixel 9
                // and x = 9 reads pixel 0.
                const auto mirrored = pair.sideways ? pixelAt(one, w - 1 - x, y) : pixelAt(one, x, h - 1 - y);
                // Compared with a tolerance and not bit for bit.
                if (!pixelAt(other, x, y).near(mirrored)) ++mismatches;
                if (!pixelAt(other, x, y).near(pixelAt(one, x, y))) ++differences;
            }
        EXPECT_EQ(mismatches, 0u);
        // The mirror check alone would accept a symmetric picture used for both sides, so at least
        // one pixel must also differ from the unmirrored image.
        EXPECT_GT(differences, 0u);
    }
}

}  // namespace
