#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "UIKit/UISlider.h"

namespace {

class UISliderTest : public ControlTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        slider = UISlider::sliderWithFrame(CGRectMake(50, 100, 200, 31));
        window->addSubview(slider);
        slider->addTarget(nullptr, [this](const UIControl::Ptr&, UIEvent*) { values.push_back(slider->value()); },
                          UIControlEventValueChanged);
    }
    UISlider::Ptr slider;
    std::vector<float> values;
};

TEST_F(UISliderTest, TrackAndThumbGeometry) {
    CGRect b = slider->bounds();
    CGRect track = slider->trackRectForBounds(b);
    EXPECT_EQ(track, CGRectMake(2, 14.5, 196, 2));
    // The thumb travels from 2 points before the track to 2 points past it.
    EXPECT_EQ(slider->thumbRectForBounds(b, track, 0), CGRectMake(0, 1.5, 28, 28));
    EXPECT_EQ(slider->thumbRectForBounds(b, track, 1), CGRectMake(172, 1.5, 28, 28));
    EXPECT_EQ(slider->thumbRectForBounds(b, track, 0.5), CGRectMake(86, 1.5, 28, 28));
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    slider->setValue(25);
    EXPECT_EQ(slider->value(), 20);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_TRUE(values.empty());  // code sends nothing
}

TEST_F(UISliderTest, DraggingTheThumbChangesTheValue) {
    // The thumb's centre is at x = 64 (window) for value 0; 172 points of travel for the range.
    input->pan({64, 115}, {150, 115}, 10);
    EXPECT_NEAR(slider->value(), 86.0 / 172, 1e-4);
    EXPECT_EQ(values.size(), 10u);  // continuous: every step
    EXPECT_NEAR(values.back(), slider->value(), 1e-6);

    values.clear();
    slider->setContinuous(false);
    UIEventInjector::advance(1);
    input->pan({150, 115}, {400, 115}, 10);  // past the end: clamped
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(values, (std::vector<float>{1}));  // once, at the end

    // A touch beside the thumb grabs nothing.
    values.clear();
    UIEventInjector::advance(1);
    input->pan({70, 115}, {30, 115}, 5);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_TRUE(values.empty());
}

}  // namespace
