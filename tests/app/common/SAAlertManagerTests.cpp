/*
 * Drives the shared alert pages the way a user would: each test asks SAAlertManager for a page,
 * fetches it from the root controller, taps a button by its visible title, then checks what the
 * block received and that the page closed. The presented and tapTitle helpers move the manual
 * clock, so a page must be fetched before it is tapped. Blocks write into vectors local to the
 * test, which therefore have to outlive the page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "OverlayTestSupport.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIViewFinder.h"
#include "common/SAAlertManager.h"

namespace {

class SAAlertManagerTest : public NimbravaTest::OverlayTest {
protected:
    // Moves the clock on a second so the presentation can finish. The result is null both when
    // nothing is presented and when the page is of another type, so callers assert it before use.
    template <class Page> std::shared_ptr<Page> presented() {
        loop->advance(1);
        return std::dynamic_pointer_cast<Page>(root->presentedViewController());
    }
    // The ASSERT here leaves only this helper, not the calling test, so a missing title is
    // reported and the test carries on to its next check.
    void tapTitle(const std::string& title) {
        auto view = UIViewFinder::viewWithText(window, title, true);
        ASSERT_TRUE(view) << title;
        UIEventInjector(window).tap(view);
        loop->advance(1);
    }
    static void expectPopUp(const UIViewController::Ptr& page) {
        EXPECT_EQ(page->modalPresentationStyle(), UIModalPresentationOverFullScreen);
        EXPECT_EQ(page->modalTransitionStyle(), UIModalTransitionStyleCrossDissolve);
    }
};

TEST_F(SAAlertManagerTest, TheSensitivityPageShowsTheDefaultAndHandsBackTheValueOnConfirm) {
    std::vector<std::pair<float, NSInteger>> got;
    // 57 is the starting value, 100 the maximum, and 1 the type that comes back unchanged as the
    // block's second argument.
    SAAlertManager::showDeviceSensitivitySetAlertWithTitle("Sensitivity", 57, 100, 1, [&](float value, NSInteger type) {
        got.emplace_back(value, type);
    });
    auto page = presented<SADeviceSetSensitivityVC>();
    ASSERT_TRUE(page);
    expectPopUp(page);
    EXPECT_TRUE(root->view()->window());  // the page beneath stays drawn
    EXPECT_EQ(page->titleLab()->text(), "Sensitivity");
    EXPECT_EQ(page->numLab()->text(), "57");
    EXPECT_FLOAT_EQ(page->slider()->value(), 57);
    EXPECT_FLOAT_EQ(page->slider()->minimumValue(), 1);
    EXPECT_FLOAT_EQ(page->slider()->maximumValue(), 100);
    CGRect slider = page->slider()->frame();
    // The number's right edge sits at the value's share of the track, 57 / 100 = 0.57. With a
    // slider 200 wide and a label 30 wide, the label would start at 114 - 30 = 84 from the
    // slider's left edge.
    CGFloat expected = 0.57 * slider.size.width - page->numLab()->frame().size.width;
    EXPECT_NEAR(page->numLab()->frame().origin.x - slider.origin.x, expected, 0.01);

    // In UIKit, setting the value in code sends no control event, so the event is sent by hand.
    // The label cuts 42.7 down to "42", while the block still gets the full 42.7.
    page->slider()->setValue(42.7f);
    page->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(page->numLab()->text(), "42");
    tapTitle(NSLocalizedString("sure", ""));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FLOAT_EQ(got[0].first, 42.7f);
    EXPECT_EQ(got[0].second, 1);
    EXPECT_FALSE(root->presentedViewController());

    SAAlertManager::showDeviceSensitivitySetAlertWithTitle("Volume", 0, 100, 0, [&](float value, NSInteger type) {
        got.emplace_back(value, type);
    });
    auto volume = presented<SADeviceSetSensitivityVC>();
    ASSERT_TRUE(volume);
    // The formula checked above for 57 would give a negative offset here, 0 minus the label's
    // width, so this also pins the lower limit.
    EXPECT_DOUBLE_EQ(volume->getLeadingCons(), 0);  // at 0 the number sits at the left edge
    tapTitle(NSLocalizedString("cancel", ""));
    // The count is still 1 from the first page: cancelling closes the page without calling the
    // block.
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(root->presentedViewController());

    SAAlertManager::showDeviceSensitivitySetAlertWithTitle("No block", 5, 0, 0, nullptr);
    auto unbounded = presented<SADeviceSetSensitivityVC>();
    ASSERT_TRUE(unbounded);
    EXPECT_DOUBLE_EQ(unbounded->getLeadingCons(), 0);  // a zero maximum does not divide by zero
    // With a null block, confirming must still close the page.
    tapTitle(NSLocalizedString("sure", ""));
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SAAlertManagerTest, TheScanHelpButtonCallsTheBlockAndCloses) {
    std::vector<std::pair<std::string, NSInteger>> got;
    SAAlertManager::showScaneHelpTipsWithSureBlock([&](const std::string& text, NSInteger type) {
        got.emplace_back(text, type);
    });
    auto page = presented<SAScaneHelpAlertVC>();
    ASSERT_TRUE(page);
    expectPopUp(page);
    EXPECT_EQ(page->label2()->text(), NSLocalizedString("scan_help_tip_2", ""));
    tapTitle(NSLocalizedString("cloud_service_alert_sub", ""));
    // The page has no text to hand back, so the block gets an empty string with type 1.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, NSInteger>>{{"", 1}}));
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SAAlertManagerTest, SheetsAndTipsAreForwarded) {
    std::vector<std::string> got;
    SAAlertManager::homeAddSheetWithTitles({"Add device", "Scan"}, [&](const std::string& title, NSInteger index) {
        got.push_back(title + std::to_string(index));
    });
    auto sheet = presented<UIAlertController>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyleActionSheet);
    tapTitle("Add device");

    SAAlertManager::showScannerAlertWithContent("Scan the code on the device's label.",
                                                [&](const std::string& text, NSInteger type) {
                                                    got.push_back("tip[" + text + "]" + std::to_string(type));
                                                });
    auto tip = presented<UIAlertController>();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->message(), "Scan the code on the device's label.");
    ASSERT_EQ(tip->actions().size(), 1u);
    EXPECT_EQ(tip->actions()[0]->style(), UIAlertActionStyleCancel);
    tapTitle(NSLocalizedString("cloud_service_alert_sub", ""));
    EXPECT_EQ(got, (std::vector<std::string>{"Add device0", "tip[]0"}));
    // The label appearance is shared by the whole class, so it is emptied here to keep it from
    // reaching later tests.
    UIAlertController::labelAppearance() = {};
}

}  // namespace
