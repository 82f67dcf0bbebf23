// The pan-tilt panels' texts on the narrow, the common and the wide phone: the live page's panel with its settings
// and auto buttons, the hotspot form, and the PTZ page's pad each show every text whole and apart.
#include <gtest/gtest.h>

#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "ptz/SAPTZDirectionView.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"

namespace {

class SAPTZPanelsTextFitTest : public NimbravaTest::PhoneSizeWindowTest {
protected:
    // Set in the constructor, so the flag already holds when PhoneSizeWindowTest::SetUp runs.
    SAPTZPanelsTextFitTest() { delegateWindow = true; }
    void SetUp() override {
        PhoneSizeWindowTest::SetUp();
        // The standard defaults are shared by the whole process, so they are reset before and
        // after a test to keep a stored setting from reaching the next width.
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override {
        // A copy of the list, because removing a view changes the window's own list during the
        // loop.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        NSUserDefaults::resetStandardUserDefaults();
        PhoneSizeWindowTest::TearDown();
    }
    // Lets 0.3 seconds of loop time pass and lays out before measuring. It checks the whole
    // window, so whatever else is on it counts too.
    void expectWhole(const char* what) {
        loop->advance(0.3);
        window->layoutIfNeeded();
        const auto faults = NimbravaTest::textFaults(window);
        EXPECT_TRUE(faults.empty()) << what << ", " << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
    }
};

TEST_P(SAPTZPanelsTextFitTest, TheLivePanelWithItsSettingsButton) {
    auto panel = SARTVideoDirectionControlView::showVideoDirectionViewBlock(nullptr, nullptr, "SN1_0", true);
    ASSERT_FALSE(panel->setBtn()->isHidden());
    expectWhole("the live page's panel");
    // The first panel is dismissed before the hotspot form opens, as the check takes in everything
    // on the window.
    panel->hideAlertview();
    SARTVideoDirectionControlView::showVideoDirectionViewfromAp(true, nullptr, nullptr, "SN1_0", false);
    expectWhole("the hotspot panel");

}

TEST_P(SAPTZPanelsTextFitTest, ThePTZPagesPad) {
    auto pad = SAPTZDirectionView::showVideoDirectionViewBlock(nullptr, nullptr, "SN1_0", true);
    // Keeps the pad's own size and puts its lower edge on the screen's: a pad 300 high on a 667
    // high screen starts at 367.
    pad->setFrame(CGRectMake(0, lvScreenHeight() - pad->frame().size.height, pad->frame().size.width,
                             pad->frame().size.height));
    window->addSubview(pad);
    expectWhole("the PTZ page's pad");
}

INSTANTIATE_TEST_SUITE_P(Widths, SAPTZPanelsTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
