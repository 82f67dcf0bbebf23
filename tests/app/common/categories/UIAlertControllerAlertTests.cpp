/*
 * Checks the factories that build alerts and action sheets, their rotation rules and the styling
 * of their rows. Tests present a controller on the fixture's root, advance the run loop, tap a row
 * by its title and then look at which block ran and whether the controller has gone. Rotation
 * hooks and label appearance are static state on UIAlertController, shared by every alert in the
 * process, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "OverlayTestSupport.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIViewFinder.h"
#include "common/alerts/SASheetAlert.h"
#include "common/categories/UIAlertController+Alert.h"
#include "common/categories/UILabel+AlertActionFont.h"

namespace {

class AlertFactoryTest : public NimbravaTest::OverlayTest {
protected:
    void TearDown() override {
        // Alert::install() and the sheet alert change these; they are cleared before the base
        // fixture shuts down, so the next test starts from defaults.
        UIAlertController::setRotationHooks({});
        UIAlertController::labelAppearance() = {};
        OverlayTest::TearDown();
    }
    // The alert must already be on screen, with the loop advanced after presenting. The loop is
    // advanced again after the tap so that the block and the dismissal can take place. A missing
    // title ends this helper only; the calling test carries on.
    void tapTitle(const std::string& title) {
        auto view = UIViewFinder::viewWithText(window, title, true);
        ASSERT_TRUE(view) << title;
        UIEventInjector(window).tap(view);
        loop->advance(1);
    }
    static UIColor::Ptr rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
    // The blocks append to this in the order they run, so one comparison covers both which ran and
    // when.
    std::vector<std::string> ran;
};

TEST_F(AlertFactoryTest, TheOptionStyleChoosesTheActionsAndTheirColours) {
    // Option 1 gives a single confirming action, so the cancel title, colour and block passed here
    // add no second row.
    auto one = Alert::hb_alertControllerWithTitle("Saved", "The area was saved.", 1, "OK", "Cancel", UIColor::redColor(),
                                                  UIColor::blueColor(), [&] { ran.push_back("ok"); },
                                                  [&] { ran.push_back("cancel"); });
    ASSERT_EQ(one->actions().size(), 1u);
    EXPECT_EQ(one->preferredStyle(), UIAlertControllerStyleAlert);
    EXPECT_EQ(one->actions()[0]->title(), "OK");
    EXPECT_TRUE(one->actions()[0]->titleTextColor()->isEqual(UIColor::redColor()));

    // Option 0 gives both actions, with the cancel action first although its title is passed
    // second. Colours follow the title and not the position.
    auto two = Alert::hb_alertControllerWithTitle("Leave?", "Changes are lost.", 0, "Leave", "Stay",
                                                  UIColor::redColor(), rgb(51, 51, 51), [&] { ran.push_back("ok"); },
                                                  [&] { ran.push_back("cancel"); });
    ASSERT_EQ(two->actions().size(), 2u);
    EXPECT_EQ(two->actions()[0]->title(), "Stay");
    EXPECT_EQ(two->actions()[0]->style(), UIAlertActionStyleCancel);
    EXPECT_TRUE(two->actions()[0]->titleTextColor()->isEqual(rgb(51, 51, 51)));
    EXPECT_EQ(two->actions()[1]->title(), "Leave");

    root->presentViewController(two, true);
    loop->advance(1);
    tapTitle("Stay");
    // The same controller is presented again, which also relies on the first tap having dismissed
    // it.
    root->presentViewController(two, true);
    loop->advance(1);
    tapTitle("Leave");
    // One entry per tap: neither choice ran the other's block, and the first alert, never
    // presented, added nothing.
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel", "ok"}));

    auto sheet = Alert::hb_sheetAlertControllerWithTitle("Share", "", 2, "Send", "Cancel", nullptr, nullptr);
    EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyleActionSheet);
    ASSERT_EQ(sheet->actions().size(), 2u);
    root->presentViewController(sheet, true);
    loop->advance(1);
    tapTitle("Send");  // nil blocks: nothing runs
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(AlertFactoryTest, AlertControllersRotateOnlyAsTheApplicationAllows) {
    // Rotation answers below come from the application's rules; TearDown removes the hooks.
    Alert::install();
    auto alert = Alert::hb_alertControllerWithTitle("T", "M", 1, "OK", "", nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(alert->shouldAutorotate());
    EXPECT_EQ(alert->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
    EXPECT_EQ(alert->preferredInterfaceOrientationForPresentation(), UIInterfaceOrientationPortrait);

    root->presentViewController(alert, false);
    // While the alert itself presents something, its mask narrows to portrait, and it widens again
    // once that controller is dismissed. The assertion in between confirms the presentation took
    // place, or the narrower mask would prove nothing.
    auto inner = NSNew<UIViewController>();
    inner->setModalPresentationStyle(UIModalPresentationOverFullScreen);
    alert->presentViewController(inner, false);
    ASSERT_EQ(alert->presentedViewController(), inner);
    EXPECT_EQ(alert->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    alert->dismissViewControllerAnimated(false);
    EXPECT_EQ(alert->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
    root->dismissViewControllerAnimated(false);
}

TEST_F(AlertFactoryTest, TheSheetAlertReportsTheChosenTitleAndIndexAndStylesItsRows) {
    std::vector<std::pair<std::string, NSInteger>> chosen;
    // The block holds chosen by reference, so the list must outlive the sheet.
    SASheetAlert::showSheetWithTitles({"Add device", "Scan code"}, [&](const std::string& title, NSInteger index) {
        chosen.emplace_back(title, index);
    });
    loop->advance(1);
    // showSheetWithTitles returns nothing used here, so the sheet is picked up from the root after
    // the loop has run.
    auto sheet = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyleActionSheet);
    // Two titles plus the cancel row, which is added last.
    ASSERT_EQ(sheet->actions().size(), 3u);
    EXPECT_TRUE(sheet->actions()[0]->titleTextColor()->isEqual(rgb(51, 51, 51)));
    EXPECT_EQ(sheet->actions()[2]->title(), NSLocalizedString("msg_filter_cancel_btn", ""));
    EXPECT_TRUE(sheet->actions()[2]->titleTextColor()->isEqual(rgb(126, 129, 133)));
    auto& appearance = UIAlertController::labelAppearance();
    EXPECT_TRUE(appearance.textColor->isEqual(rgb(51, 51, 51)));
    ASSERT_TRUE(AlertActionFont::appearanceFont(appearance));
    EXPECT_DOUBLE_EQ(AlertActionFont::appearanceFont(appearance)->pointSize(), 17);

    tapTitle("Scan code");
    // Indexes count from zero in the order of the titles, so the second row reports 1.
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, NSInteger>>{{"Scan code", 1}}));

    // With no block a sheet must still close on cancel, and the earlier list stays at one entry.
    SASheetAlert::showSheetWithTitles({"A"}, nullptr);
    loop->advance(1);
    tapTitle(NSLocalizedString("msg_filter_cancel_btn", ""));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(chosen.size(), 1u);
}

TEST(AlertActionFontTest, ANilFontLeavesTheLabelsFont) {
    auto label = UILabel::labelWithFrame(CGRectZero);
    auto font = UIFont::systemFontOfSize(21);
    AlertActionFont::setAppearanceFont(label, font);
    EXPECT_EQ(AlertActionFont::appearanceFont(label), font);
    // Null means no change and not a reset: the 21-point font set before is still there.
    AlertActionFont::setAppearanceFont(label, nullptr);
    EXPECT_EQ(AlertActionFont::appearanceFont(label), font);
}

}  // namespace
