#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "UIKit/UISwitch.h"

namespace {

class UISwitchTest : public ControlTest::Fixture {};

TEST_F(UISwitchTest, TapsAndDragsToggleAndTell) {
    auto s = UISwitch::switchWithFrame(CGRectMake(100, 100, 200, 200));
    EXPECT_EQ(s->frame(), CGRectMake(100, 100, 51, 31));
    EXPECT_EQ(s->intrinsicContentSize(), CGSizeMake(51, 31));
    window->addSubview(s);
    ControlTest::EventLog log;
    log.attach(s, UIControlEventValueChanged);

    input->tap(s);
    EXPECT_TRUE(s->isOn());
    EXPECT_EQ(log.take(), (ControlTest::Events{"value"}));
    UIEventInjector::advance(1);
    input->tap(s);
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(log.take().size(), 1u);

    // A drag to the on side turns it on; a drag back where it was changes nothing.
    UIEventInjector::advance(1);
    input->pan({108, 115}, {145, 115});
    EXPECT_TRUE(s->isOn());
    EXPECT_EQ(log.take().size(), 1u);
    UIEventInjector::advance(1);
    input->pan({140, 115}, {148, 115});
    EXPECT_TRUE(s->isOn());
    EXPECT_TRUE(log.take().empty());

    // From code: nothing is sent.
    s->setOn(false, true);
    EXPECT_FALSE(s->isOn());
    EXPECT_TRUE(log.take().empty());
}

TEST_F(UISwitchTest, DrawsThePill) {
    auto s = UISwitch::switchWithFrame(CGRectMake(100, 100, 0, 0));
    window->addSubview(s);
    s->setOn(true);
    auto on = window->snapshotBitmap();
    EXPECT_TRUE(pixel(on, 110, 115).near({255, 52, 199, 89}));   // the green track
    EXPECT_TRUE(pixel(on, 137, 115).near({255, 255, 255, 255}));  // the thumb at the right
    s->setOnTintColor(UIColor::blueColor());
    EXPECT_TRUE(pixel(window->snapshotBitmap(), 110, 115).near({255, 0, 0, 255}));
    s->setOn(false);
    auto off = window->snapshotBitmap();
    EXPECT_TRUE(pixel(off, 140, 115).near({255, 255, 255, 255}));  // clear inside the border
    EXPECT_TRUE(pixel(off, 100.5, 115).near({255, 229, 229, 234}, 30));  // the grey border
}

}  // namespace
