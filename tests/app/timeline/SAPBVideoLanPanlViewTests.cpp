// The landscape playback panel: its parts on screens with and without a home-indicator area, the slider it
// hosts (settings passed on, the drag flag mirrored, the label during a drag, pinches), its reports and
// the observers it drops with itself.
#include "PLXMacros/LVCGCommon.h"
#include "TimelineViewTest.h"
#include "UIKit/UIScreen.h"
#include "timeline/SAPBVideoLanPanlView.h"

namespace {

using NimbravaTest::TimelineViewTest;

// Stands in for the page: it keeps the arguments of the delegate calls in call order, so a test
// can check how many calls came as well as what they carried.
struct LanPanelPage : PBVideoLanPanlViewDelegate {
    std::vector<std::pair<NSInteger, bool>> taps;
    std::vector<std::optional<NSDate>> times;
    std::vector<std::pair<NSInteger, double>> scales;
    void clickPBLanPanlItemWithType(NSInteger type, bool select) override { taps.emplace_back(type, select); }
    void timeSliderSelectedTime(const std::optional<NSDate>& t) override { times.push_back(t); }
    void timeSliderSelectedScale(NSInteger c, double s) override { scales.emplace_back(c, s); }
};

class SAPBVideoLanPanlViewTest : public TimelineViewTest {
protected:
    // Set in the constructor because gtest builds the fixture before it calls SetUp, so the flag
    // is already in place when the base class's SetUp runs.
    SAPBVideoLanPanlViewTest() { delegateWindow = true; }
    void SetUp() override {
        // The full-screen picture's page: the screen turned, the window as wide as its long side.
        UIScreen::mainScreen()->setInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
        // Runs after the screen is turned and before make(), which needs the base's window to put
        // the panel in.
        TimelineViewTest::SetUp();
        make(false);
    }
    // Orientation and insets belong to the one main screen. Without the two resets, the next test
    // in the process would start on a turned screen or with a home indicator.
    void TearDown() override {
        if (panel) panel->removeFromSuperview();
        TimelineViewTest::TearDown();
        UIScreen::mainScreen()->setInterfaceOrientation(UIInterfaceOrientationPortrait);
        UIScreen::mainScreen()->setPortraitSafeAreaInsets(UIEdgeInsetsZero);
    }
    // Puts a fresh panel in place of the current one, if there is one. Records and times given to
    // the old panel are not carried over. panelHeight() differs with the screen's insets, so a
    // test that changes them must do it before this call.
    void make(bool nimbrava) {
        if (panel) panel->removeFromSuperview();
        panel = NSAlloc<SAPBVideoLanPanlView>();
        panel->initWithNimbrava(nimbrava);
        const CGFloat height = SAPBVideoLanPanlView::panelHeight();
        // The lower edge stays at 375 for either height, since the height is taken off the top.
        panel->setFrame(CGRectMake(0, 375 - height, 667, height));
        panel->setDelegate(page);
        window->addSubview(panel);
        // Laid out at once, so that the parts' frames can be read straight after make().
        window->layoutIfNeeded();
    }
    // A window point 70 pt below the slider's top edge, inside its 90 pt. Without a home indicator
    // that is 375 - height + (height - 90) + 70 = 355, whatever the panel's height. The x is
    // passed through as it is.
    CGPoint onSlider(CGFloat x) const {
        const CGRect slider = panel->sliderView()->frame();
        return CGPointMake(x, panel->frame().origin.y + slider.origin.y + 70);
    }

    SAPBVideoLanPanlView::Ptr panel;
    std::shared_ptr<LanPanelPage> page = std::make_shared<LanPanelPage>();
};

TEST_F(SAPBVideoLanPanlViewTest, PartsSpanTheLandscapeWidthWithoutAHomeIndicator) {
    auto plain = NSNew<SAPBVideoLanPanlView>();
    EXPECT_FALSE(plain->isNimbrava());
    EXPECT_EQ(plain->sliderView()->frame(), panel->sliderView()->frame()) << "init and initWithNimbrava NO agree";
    // The screen's height serves as the panel's width here, because the parts lie along the long
    // side.
    const CGFloat height = lvAdaptedWidth(129), width = lvScreenHeight();
    EXPECT_EQ(SAPBVideoLanPanlView::panelHeight(), height);
    EXPECT_EQ(panel->stripView()->frame(), CGRectMake(0, height - 40, width, 40));
    // Slider and strip both end at the panel's foot. The slider is 90 high and the strip 40, so
    // the slider reaches 50 pt above the strip.
    EXPECT_EQ(panel->sliderView()->frame(), CGRectMake(0, height - 90, width, 90));
    EXPECT_NEAR(CGRectGetMaxY(panel->timeLab()->frame()), height - 40, 1e-9) << "on the strip's upper edge";
    EXPECT_NEAR(CGRectGetMidX(panel->timeLab()->frame()), panel->bounds().size.width / 2, 1e-9);
    EXPECT_NEAR(panel->controlView()->frame().origin.y, lvAdaptedWidth(4), 1e-9);
    EXPECT_EQ(panel->sliderView()->scaleMinute(), 0);
    EXPECT_EQ(panel->timeLab()->text(), clock(NSDate::date())) << "the clock's time at first";
}

TEST_F(SAPBVideoLanPanlViewTest, AHomeIndicatorKeeps44FromEachSide) {
    // The insets are given for the portrait screen. The window's own ones are read after a new
    // layout, and the panel is made after that, so that it is built for a screen with an
    // indicator.
    UIScreen::mainScreen()->setPortraitSafeAreaInsets(UIEdgeInsetsMake(44, 0, 34, 0));
    window->setNeedsLayout();
    window->layoutIfNeeded();
    // Stops here if the window has no bottom inset, as the frames below would then be checked on
    // the wrong kind of screen.
    ASSERT_GT(window->safeAreaInsets().bottom, 0);
    make(true);
    // The indicator adds 20 to three measures: 129 becomes 149, the strip 40 becomes 60 and the
    // slider's top 90 becomes 110 above the foot. The slider itself stays 90 high, so it ends 20
    // pt above the panel's foot.
    const CGFloat height = lvAdaptedWidth(149), width = lvScreenHeight();
    EXPECT_EQ(SAPBVideoLanPanlView::panelHeight(), height);
    EXPECT_EQ(panel->stripView()->frame(), CGRectMake(44, height - 60, width - 88, 60));
    EXPECT_EQ(panel->sliderView()->frame(), CGRectMake(44, height - 110, width - 88, 90));
    EXPECT_TRUE(panel->sliderView()->isNimbrava());
    savePicture("timeline_landscape_panel_home_indicator.png");
}

TEST_F(SAPBVideoLanPanlViewTest, SettingsReachTheSlider) {
    panel->setHisBlockArray(aDay());
    EXPECT_EQ(panel->sliderView()->hisBlockArray().size(), 7u);
    // The list has to go two levels down, from the panel to the slider and from there to the ruler
    // that draws it.
    EXPECT_EQ(panel->sliderView()->timeView()->hisBlockArray().size(), 7u);
    panel->setStepSpace(7);
    panel->setScaleMinute(1);
    EXPECT_EQ(panel->sliderView()->stepSpace(), 7);
    // Scale code 1 stands for the factor 2, so a step of 7 gives 7 * 2 * 240 = 3360 pt for the
    // day.
    EXPECT_EQ(SATimeSliderZoom::landscape().length, 7 * 2 * 240);
    panel->setCurrentTime(at(14, 5, 9));
    EXPECT_EQ(panel->timeLab()->text(), "14:05:09");
    // The time is set as an offset and read back from it, so this also shows that no second is
    // lost on the way.
    EXPECT_EQ(panel->sliderView()->as_getDateForOffset(), at(14, 5, 9));
}

// A new slider shows the day on 1200 pt, or 50 pt an hour, so 10:00 is at offset 500. The finger
// goes left by 100 pt in ten moves, which brings later times under the pointer.
TEST_F(SAPBVideoLanPanlViewTest, ADragShowsItsTimeAndTheSettledOneIsReported) {
    panel->setCurrentTime(at(10));
    input->touchDown(onSlider(400));
    for (int i = 1; i <= 10; ++i) {
        input->touchMove(CGPointMake(400 - 10 * i, onSlider(0).y));
        loop->advance(0.016);
        // Checked after each move, so a label that catches up only when the finger lifts would
        // fail.
        EXPECT_EQ(panel->timeLab()->text(), clock(panel->sliderView()->as_getDateForOffset()));
    }
    EXPECT_TRUE(panel->isTimeDragging());
    // The finger stands still for half a second before it lifts, so that the lift does not throw
    // the slider on.
    loop->advance(0.5);
    input->touchMove(CGPointMake(300, onSlider(0).y));
    loop->advance(0.1);
    input->touchUp();
    loop->runUntilIdle();
    // One entry in all: the ten moves changed the label but reported nothing to the page.
    ASSERT_EQ(page->times.size(), 1u);
    EXPECT_GT(*page->times[0], at(10));
    EXPECT_EQ(panel->timeLab()->text(), clock(page->times[0]));
    // Playback times still change the label, but not the slider, until the page clears the flag.
    const double offset = panel->sliderView()->contentOffset().x;
    panel->setCurrentTime(at(2));
    EXPECT_EQ(panel->timeLab()->text(), "02:00:00");
    EXPECT_EQ(panel->sliderView()->contentOffset().x, offset);
    // A move without a finger leaves the label alone.
    panel->sliderView()->setContentOffset(CGPointMake(10, 0));
    EXPECT_EQ(panel->timeLab()->text(), "02:00:00");
    // Cleared on the slider, not on the panel. The panel's flag follows through its observer.
    panel->sliderView()->setIsTimeDragging(false);
    EXPECT_FALSE(panel->isTimeDragging());
}

// Each of the 24 events adds 0.25 to the step. The first twenty take it from 5 at factor 1 to 5 at
// factor 2, and the other four bring it to 6.
TEST_F(SAPBVideoLanPanlViewTest, APinchAnywhereOnThePanelZoomsTheSlider) {
    panel->setCurrentTime(at(20, 45));
    std::vector<double> scales;
    for (int i = 1; i <= 24; ++i) scales.push_back(1 + 0.02 * i);
    pinchThrough(CGPointMake(333, panel->frame().origin.y + 40), scales);
    const SATimeSliderZoom& zoom = SATimeSliderZoom::landscape();
    EXPECT_EQ(zoom.scale, 2);
    EXPECT_EQ(zoom.stepSpace, 6);
    ASSERT_EQ(page->scales.size(), 1u);
    // The page gets the scale code, not the factor: code 1 for factor 2. It hears of the whole
    // pinch once.
    EXPECT_EQ(page->scales[0], (std::pair<NSInteger, double>{1, 6}));
    EXPECT_EQ(panel->sliderView()->as_getDateForOffset(), at(20, 45));
    savePicture("timeline_landscape_panel_zoomed.png");
}

TEST_F(SAPBVideoLanPanlViewTest, PlayBoxTapsGoToThePage) {
    auto box = panel->controlView();
    box->pbVideoPlayBoxBlock(0, true);
    box->pbVideoPlayBoxBlock(1, false);
    box->pbVideoPlayBoxBlock(2, false);
    // A type of 9 reaches the page as 2, so the page sees no number beyond the three it knows from
    // the calls above.
    box->pbVideoPlayBoxBlock(9, true);
    EXPECT_EQ(page->taps, (std::vector<std::pair<NSInteger, bool>>{{0, true}, {1, false}, {2, false}, {2, true}}));
    // The calls above went straight to the block. This tap goes through the real button, to show
    // that it is wired to the same block.
    input->tap(box->playBtn());
    loop->runUntilIdle();
    EXPECT_EQ(page->taps.size(), 5u);
}

TEST_F(SAPBVideoLanPanlViewTest, ThePanelDropsItsObserversWithItself) {
    // This pointer keeps the slider alive after the panel has gone, so that its observer count can
    // still be read.
    auto slider = panel->sliderView();
    EXPECT_EQ(slider->isTimeDraggingObserverCount(), 1u);
    panel->removeFromSuperview();
    panel.reset();
    EXPECT_EQ(slider->isTimeDraggingObserverCount(), 0u);
    // A change of the flag and a scroll would both call into the destroyed panel if it had left an
    // observer behind.
    slider->setIsTimeDragging(true);
    slider->setContentOffset(CGPointMake(50, 0));
}

TEST_F(SAPBVideoLanPanlViewTest, Pictures) {
    using NimbravaTest::Pixel;
    using NimbravaTest::pixelAtPoint;
    // Alpha comes first, then red, green and blue. The pale blue is about halfway between band and
    // full blue: (74 + 70) / 2 = 72, (75 + 178) / 2 = 126, (91 + 255) / 2 = 173, within the
    // tolerance of 4 used below.
    const Pixel band{255, 74, 75, 91}, alarm{255, 163, 95, 76}, normal{255, 70, 178, 255}, paleNormal{255, 72, 125, 171};
    auto picture = [&] {
        window->layoutIfNeeded();
        return window->snapshotBitmap(2);
    };
    // The record band's colour at a time of the ruler, above its ticks; the time must be on screen.
    auto bandAt = [&](const std::shared_ptr<CGContext>& shown, NSDate time) {
        auto ruler = panel->sliderView()->timeView();
        const CGPoint at = ruler->convertPointToView(CGPointMake(ruler->offsetForDate(time), 8), window);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
        // return a pixel.
        EXPECT_TRUE(CGRectContainsPoint(CGRectInset(window->bounds(), 1, 1), at)) << clock(time) << " off screen";
        return pixelAtPoint(shown, at.x, at.y);
    };
    auto expectRecords = [&](const std::shared_ptr<CGContext>& shown, const Pixel& normalColour, const std::string& kind) {
        EXPECT_TRUE(bandAt(shown, at(5, 50)).near(band, 4)) << kind << " before the alarm: " << bandAt(shown, at(5, 50));
        EXPECT_TRUE(bandAt(shown, at(6, 2)).near(alarm, 4)) << kind << " alarm: " << bandAt(shown, at(6, 2));
        EXPECT_TRUE(bandAt(shown, at(6, 25)).near(alarm, 4)) << kind << " alarm: " << bandAt(shown, at(6, 25));
        EXPECT_TRUE(bandAt(shown, at(6, 40)).near(band, 4)) << kind << " between: " << bandAt(shown, at(6, 40));
        EXPECT_TRUE(bandAt(shown, at(8, 5)).near(normalColour, 4)) << kind << " normal: " << bandAt(shown, at(8, 5));
    };
    // The time label: its text, drawn white on black over the strip at the panel's middle.
    auto expectTimeLabel = [&](const std::shared_ptr<CGContext>& shown, const std::string& text) {
        auto label = panel->timeLab();
        EXPECT_EQ(label->text(), text);
        EXPECT_FALSE(label->isHidden());
        const CGRect at = label->convertRectToView(label->bounds(), window);
        // Square at its foot, its top corners rounded off.
        EXPECT_TRUE(pixelAtPoint(shown, at.origin.x + 0.5, CGRectGetMaxY(at) - 0.5).near(NimbravaTest::kBlack, 2));
        EXPECT_FALSE(pixelAtPoint(shown, at.origin.x + 0.25, at.origin.y + 0.25).near(NimbravaTest::kBlack, 10));
        int white = 0;
        // Half a point is one pixel of the bitmap, which is drawn at scale 2, so the loop visits
        // the label's pixels one by one.
        for (CGFloat y = at.origin.y; y < CGRectGetMaxY(at); y += 0.5)
            for (CGFloat x = at.origin.x; x < CGRectGetMaxX(at); x += 0.5)
                white += pixelAtPoint(shown, x, y).near(NimbravaTest::kWhite, 40);
        EXPECT_GT(white, 20) << text;
    };
    // The play box draws its buttons: hiding it changes its place.
    auto expectPlayBox = [&](const std::shared_ptr<CGContext>& shown) {
        auto box = panel->controlView();
        const CGRect at = box->convertRectToView(box->bounds(), window);
        // Hiding the box and taking a second picture shows what it drew: a box that drew nothing
        // would give a share of 0. It is shown again afterwards, as later pictures need it.
        box->setHidden(true);
        EXPECT_GT(NimbravaTest::differingShare(shown, picture(), at), 0.05);
        box->setHidden(false);
    };

    // A white of 0.15 is about 38 of 255, so this background cannot pass for black at the
    // tolerance of 10 used for the label's corner.
    window->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    savePicture("timeline_landscape_panel_empty.png");
    const auto empty = picture();
    expectTimeLabel(empty, clock(NSDate::date()));
    expectPlayBox(empty);
    // Without records the band holds no record's colour anywhere on screen.
    {
        auto ruler = panel->sliderView()->timeView();
        const CGFloat y = ruler->convertPointToView(CGPointMake(0, 8), window).y;
        int plain = 0;
        for (CGFloat x = 0; x < 667; x += 1) {
            const Pixel p = pixelAtPoint(empty, x, y);
            EXPECT_FALSE(p.near(alarm, 12) || p.near(normal, 12) || p.near(paleNormal, 12)) << x << ": " << p;
            plain += p.near(band, 4);
        }
        // Of the 667 samples, up to 66 may be something other than the bare band, such as the
        // parts drawn over it.
        EXPECT_GT(plain, 600);
    }

    panel->setHisBlockArray(aDay());
    panel->setCurrentTime(at(6, 10));
    savePicture("timeline_landscape_panel.png");
    const auto day = picture();
    expectRecords(day, normal, "plain");
    expectTimeLabel(day, "06:10:00");
    expectPlayBox(day);

    // The new panel starts without records or time, so both are set again before its picture.
    make(true);
    panel->setHisBlockArray(aDay());
    panel->setCurrentTime(at(6, 10));
    savePicture("timeline_landscape_panel_nimbrava.png");
    const auto nimbrava = picture();
    expectRecords(nimbrava, paleNormal, "second generation");
    expectTimeLabel(nimbrava, "06:10:00");
    expectPlayBox(nimbrava);
}

}  // namespace
