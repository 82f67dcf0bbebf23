#include <gtest/gtest.h>

#include "UIKit/UIScreen.h"
#include "support/KeyWindowTest.h"
#include "common/controls/SASenSlider.h"
#include "common/controls/SASlider.h"
#include "common/hud/SYProgressView.h"

namespace {

class SASliderTest : public NimbravaTest::KeyWindowTest<> {
protected:
    void TearDown() override {
        UIScreen::mainScreen()->resetToDefaults();
        KeyWindowTest::TearDown();
    }
    // The window's picture at scale 1: red, green, blue of a point.
    static std::array<int, 3> rgb(const std::shared_ptr<CGContext>& bitmap, int x, int y) {
        auto p = NimbravaTest::pixelAt(bitmap, size_t(x), size_t(y));
        return {p.r, p.g, p.b};
    }
};

TEST_F(SASliderTest, TrackIsFlushWithTheTopAndTwoPointsHigh) {
    auto slider = NSNew<SASlider>();
    slider->setFrame(CGRectMake(50, 300, 200, 30));
    slider->setMinimumTrackTintColor(UIColor::redColor());
    slider->setMaximumTrackTintColor(UIColor::redColor());
    slider->setThumbTintColor(UIColor::clearColor());
    window->addSubview(slider);
    window->layoutIfNeeded();
    EXPECT_EQ(slider->trackRectForBounds(slider->bounds()), CGRectMake(0, 0, 200, 2));
    EXPECT_FLOAT_EQ(slider->layer()->cornerRadius(), 0.1);
    auto bitmap = window->snapshotBitmap(1);
    EXPECT_EQ(rgb(bitmap, 150, 300), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(bitmap, 150, 301), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(bitmap, 150, 302), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(bitmap, 150, 299), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(SASliderTest, TheGrabAreaReachesBeyondTheBounds) {
    auto slider = NSNew<SASlider>();
    slider->setFrame(CGRectMake(50, 300, 200, 10));
    slider->setMaximumValue(100);
    window->addSubview(slider);
    window->layoutIfNeeded();
    const CGRect thumb = slider->lastBounds();
    EXPECT_EQ(thumb, slider->UISlider::thumbRectForBounds(slider->bounds(), CGRectMake(0, 0, 200, 2), 0));
    struct Case {
        CGPoint point;  // in the slider's coordinates
        bool inside;
    };
    const Case cases[] = {
        {{thumb.origin.x - 8, 15}, true},                          // below the bounds, left of the thumb
        {{thumb.origin.x - 10, 15}, true},
        {{thumb.origin.x - 10.5, 15}, false},
        {{CGRectGetMaxX(thumb) + 10, 30}, true},
        {{CGRectGetMaxX(thumb) + 11, 30}, false},
        {{thumb.origin.x + 5, thumb.size.height + 19.5}, true},
        {{thumb.origin.x + 5, thumb.size.height + 20}, false},
        {{thumb.origin.x + 5, -9}, true},
        {{thumb.origin.x + 5, -10}, false},
        {{thumb.origin.x + 5, -30}, false},
        {{150, 5}, true},                                          // the bounds themselves
        {{150, 15}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slider->pointInside(c.point, nullptr), c.inside) << c.point.x << ", " << c.point.y;
    }
    // A touch there reaches the slider and drags the thumb.
    const CGPoint start = slider->convertPointToView({thumb.origin.x - 8, 15}, nullptr);
    EXPECT_EQ(window->hitTest(start, nullptr), slider);
    int changes = 0;
    slider->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++changes; }, UIControlEventValueChanged);
    input->pan(start, {start.x + 100, start.y}, 10, 0.3);
    EXPECT_GT(slider->value(), 40);
    EXPECT_GT(changes, 0);
}

TEST_F(SASliderTest, SenSliderTrackIsSixPointsCentred) {
    auto slider = NSNew<SASenSlider>();
    slider->setFrame(CGRectMake(10, 10, 120, 40));
    EXPECT_EQ(slider->trackRectForBounds(slider->bounds()), CGRectMake(0, 17, 120, 6));
}

TEST_F(SASliderTest, ProgressViewDefaultsAndLabel) {
    struct Case {
        CGSize screen;
        CGFloat fontSize;
    };
    for (const Case& c : {Case{{375, 667}, 18}, Case{{414, 896}, 19.872}}) {
        UIScreen::mainScreen()->setPortraitSize(c.screen);
        auto view = NSAlloc<SYProgressView>();
        view->initWithFrame(CGRectMake(0, 0, 80, 80));
        EXPECT_NEAR(view->label()->font()->pointSize(), c.fontSize, 1e-9);
        EXPECT_TRUE(view->label()->isHidden());
        EXPECT_EQ(view->label()->superview(), view);
        EXPECT_EQ(view->label()->frame(), CGRectMake(0, 0, 80, 80));
        EXPECT_EQ(view->label()->textAlignment(), NSTextAlignmentCenter);
        EXPECT_TRUE(view->clipsToBounds());
        EXPECT_TRUE(view->progressColor()->isEqual(UIColor::blueColor()));
        EXPECT_TRUE(view->defaultColor()->isEqual(UIColor::lightGrayColor()));
        EXPECT_TRUE(view->lineColor()->isEqual(UIColor::blackColor()));
        EXPECT_EQ(view->lineWidth(), 1);
        EXPECT_EQ(view->label().get(), view->label().get()) << "made once";
    }
}

}  // namespace
