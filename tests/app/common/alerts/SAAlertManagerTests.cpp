/*
 * Exercises the show methods of SAAlertManager together with the pages they put up. Most calls
 * present a page on the root controller; the test runs the loop, casts the presented controller to
 * the expected class, drives it with injected touches and compares what the block received. The
 * update prompt takes another route: its controller becomes a child of root and its view goes
 * straight on the window, so tests remove it by hand unless a button does. Network status, opened
 * URLs, label appearance and the progress HUD are shared between tests, so those that touch them
 * reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "OverlayTestSupport.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIViewFinder.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "network/SARequestManager.h"
#include "adddevice/SAScaneHelpAlertVC.h"
#include "alarm/settings/SADeviceSetSensitivityVC.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAHomeDeviceSetVC.h"
#include "mine/SAAppUController.h"
#include "mine/SANotDisturbVC.h"
#include "settings/general/SADeviceDeleteAlertVC.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/general/SADeviceEditNameVC.h"
#include "settings/general/SADeviceTransAlertVC.h"
#include "settings/general/SADeviceUpgradeStatusVC.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Pixel;

class SAAlertManagerTest : public NimbravaTest::OverlayTest {
protected:
    // Waits out the presentation first. The result is null both when nothing is presented and when
    // the page is of another class, so callers assert on it before use.
    template <class Page> std::shared_ptr<Page> presented() {
        loop->advance(1);
        return std::dynamic_pointer_cast<Page>(root->presentedViewController());
    }
    // Runs the loop for a second after the tap, so a page that closes has finished its dismissal
    // and the caller can check root straight away. A failed ASSERT_TRUE leaves this helper alone,
    // not the test.
    void tapTitle(const std::string& title) {
        auto view = UIViewFinder::viewWithText(window, title, true);
        ASSERT_TRUE(view) << title;
        UIEventInjector(window).tap(view);
        loop->advance(1);
    }
    // The over-full-screen style keeps the presenting page's view in the window, which a
    // see-through pop-up needs; a plain full-screen style would take it out after the transition.
    static void expectPopUp(const UIViewController::Ptr& page) {
        EXPECT_EQ(page->modalPresentationStyle(), UIModalPresentationOverFullScreen);
        EXPECT_EQ(page->modalTransitionStyle(), UIModalTransitionStyleCrossDissolve);
    }
};

TEST_F(SAAlertManagerTest, TheSensitivityPageShowsTheDefaultAndHandsBackTheValueOnConfirm) {
    std::vector<std::pair<float, NSInteger>> got;
    // 57 is the starting value, 100 the maximum, and 1 a number that comes back unchanged as the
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
    // The number's right edge follows value / maximum: at 57 of 100 it stands at 57 % of the
    // slider's width, and the label's own width is taken off to get its left edge. The minimum of
    // 1 plays no part; counting from it would give 56 / 99, about 56.6 %.
    CGFloat expected = 0.57 * slider.size.width - page->numLab()->frame().size.width;
    EXPECT_NEAR(page->numLab()->frame().origin.x - slider.origin.x, expected, 0.01);

    page->slider()->setValue(42.7f);
    // Setting the value in code sends no event, so the test sends the one a drag would cause; the
    // label is updated from it.
    page->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(page->numLab()->text(), "42");
    tapTitle(NSLocalizedString("sure", ""));
    ASSERT_EQ(got.size(), 1u);
    // The label cuts 42.7 down to "42", but the block gets the slider's own value with its
    // fraction.
    EXPECT_FLOAT_EQ(got[0].first, 42.7f);
    EXPECT_EQ(got[0].second, 1);
    EXPECT_FALSE(root->presentedViewController());

    SAAlertManager::showDeviceSensitivitySetAlertWithTitle("Volume", 0, 100, 0, [&](float value, NSInteger type) {
        got.emplace_back(value, type);
    });
    auto volume = presented<SADeviceSetSensitivityVC>();
    ASSERT_TRUE(volume);
    // The formula alone would give 0 minus the label's width, so the result has to be held at 0 or
    // the number would hang out on the left.
    EXPECT_DOUBLE_EQ(volume->getLeadingCons(), 0);  // at 0 the number sits at the left edge
    tapTitle(NSLocalizedString("cancel", ""));
    // Cancel closes the page without a call, so the list keeps its one entry.
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(root->presentedViewController());

    SAAlertManager::showDeviceSensitivitySetAlertWithTitle("No block", 5, 0, 0, nullptr);
    auto unbounded = presented<SADeviceSetSensitivityVC>();
    ASSERT_TRUE(unbounded);
    EXPECT_DOUBLE_EQ(unbounded->getLeadingCons(), 0);  // a zero maximum does not divide by zero
    // With a null block, confirm still has to close the page.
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
    // This page has no text to hand back, so the block gets an empty string and the number 1.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, NSInteger>>{{"", 1}}));
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SAAlertManagerTest, SheetsAndTipsAreForwarded) {
    std::vector<std::string> got;
    SAAlertManager::homeAddSheetWithTitles({"Add device", "Scan"}, [&](const std::string& title, NSInteger index) {
        // Title and index are joined into one string, so the first row is recorded as "Add
        // device0" and a wrong index shows up in the final comparison.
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
    // The tip has a single button in the cancel style, and it reports 0 where the scan help's
    // button reports 1.
    ASSERT_EQ(tip->actions().size(), 1u);
    EXPECT_EQ(tip->actions()[0]->style(), UIAlertActionStyleCancel);
    tapTitle(NSLocalizedString("cloud_service_alert_sub", ""));
    EXPECT_EQ(got, (std::vector<std::string>{"Add device0", "tip[]0"}));
    // The label appearance is static and would carry over into later tests, so it goes back to its
    // default value.
    UIAlertController::labelAppearance() = {};
}


using Got = std::vector<std::pair<std::string, NSInteger>>;

// Type 0 and type 1 differ in their help text. The first half follows the tick through on, off and
// on again before confirming; the second looks at the two-coloured text and then cancels.
TEST_F(SAAlertManagerTest, TheDeleteConfirmationIsEnabledOnlyWhileItsTickIsSelected) {
    Got got;
    SAAlertManager::showDeviceDeleteWithType(0, [&](const std::string& text, NSInteger type) { got.emplace_back(text, type); });
    auto page = presented<SADeviceDeleteAlertVC>();
    ASSERT_TRUE(page);
    expectPopUp(page);
    EXPECT_EQ(page->contentLab()->text(), NSLocalizedString("device_delete_help1", ""));
    EXPECT_FALSE(page->sureBtn()->isEnabled());
    UIEventInjector injector(window);
    // The button is still disabled here, so this tap must not reach the block.
    injector.tap(page->sureBtn());
    EXPECT_TRUE(got.empty());
    // Taps half a second apart: the repeat-tap guard of plain buttons may be in force.
    injector.tap(page->agreeBtn());
    EXPECT_TRUE(page->agreeBtn()->isSelected());
    EXPECT_TRUE(page->sureBtn()->isEnabled());
    NSRunLoop::mainRunLoop()->advance(0.6);
    injector.tap(page->agreeBtn());
    EXPECT_FALSE(page->sureBtn()->isEnabled());
    NSRunLoop::mainRunLoop()->advance(0.6);
    // The third tap leaves the tick on again, as an odd number of taps does, so the confirm button
    // works below.
    injector.tap(page->agreeBtn());
    NSRunLoop::mainRunLoop()->advance(0.6);
    tapTitle(NSLocalizedString("mine_delete_title", ""));
    EXPECT_EQ(got, (Got{{"", 1}}));
    EXPECT_FALSE(root->presentedViewController());

    SAAlertManager::showDeviceDeleteWithType(1, [&](const std::string& text, NSInteger type) { got.emplace_back(text, type); });
    auto nvr = presented<SADeviceDeleteAlertVC>();
    ASSERT_TRUE(nvr);
    const std::string help = NSLocalizedString("device_delete_help2", "");
    EXPECT_EQ(nvr->contentLab()->text(), help);
    // Black up to the first "4", blue from there on.
    auto& attributed = nvr->contentLab()->attributedText();
    // The position comes from the localised text itself, so the test doesn't depend on where a
    // translation puts the "4".
    NSRange four = NSString::rangeOfString(help, "4");
    // Without a "4" the location would be no valid index, so the test stops here before using it.
    ASSERT_GT(four.length, 0u);
    auto colorAt = [&](NSUInteger index) {
        auto value = attributed.attributesAtIndex(index, nullptr).at(NSForegroundColorAttributeName);
        return std::dynamic_pointer_cast<UIColor>(value.object());
    };
    CGFloat r, g, b, a;
    colorAt(0)->getRed(&r, &g, &b, &a);
    // The blue component alone tells the two colours apart: 0 in black, 1 in the highlighted part.
    EXPECT_NEAR(b, 0, 0.01);
    colorAt(four.location)->getRed(&r, &g, &b, &a);
    EXPECT_NEAR(b, 1, 0.01);
    EXPECT_NEAR(r, 70 / 255.0, 0.01);
    tapTitle(NSLocalizedString("msg_filter_cancel_btn", ""));
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SAAlertManagerTest, TheTransferConfirmationReportsTheTick) {
    // show decides whether the page offers a tick at all, and tick whether the test taps it. The
    // block gets 1 for a ticked box and 2 otherwise, also when no box was offered.
    struct Case {
        bool show, tick;
        NSInteger expected;
    };
    // The pairing of no box with a tap is left out, since there would be no button to tap.
    for (auto c : std::vector<Case>{{false, false, 2}, {true, false, 2}, {true, true, 1}}) {
        Got got;
        SAAlertManager::showDeviceTransWithType(1, c.show, [&](const std::string& text, NSInteger type) {
            got.emplace_back(text, type);
        });
        auto page = presented<SADeviceTransAlertVC>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->contentLab()->text(), NSLocalizedString("device_trans_help2", ""));
        // Without the option the button isn't created, so agreeBtn() is null; code that uses it
        // has to check first.
        EXPECT_EQ(bool(page->agreeBtn()), c.show);
        if (c.tick) UIEventInjector(window).tap(page->agreeBtn());
        tapTitle(NSLocalizedString("device_sure_trans", ""));
        EXPECT_EQ(got, (Got{{"", c.expected}}));
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(SAAlertManagerTest, TheTextConfirmationShowsItsTextAndReportsConfirmOnly) {
    Got got;
    // Both pages share this block, so the final comparison also proves that the cancelled one
    // added nothing.
    auto record = [&](const std::string& text, NSInteger type) { got.emplace_back(text, type); };
    SAAlertManager::showDeviceTipsAlertWithText("Format the memory card?", record);
    auto page = presented<SADeviceDeleteVC>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLab()->text(), "Format the memory card?");
    EXPECT_EQ(page->cancelBtn()->tag(), 0);
    EXPECT_EQ(page->sureBtn()->tag(), 1);
    tapTitle(NSLocalizedString("cancel", ""));
    EXPECT_TRUE(got.empty());
    SAAlertManager::showDeviceTipsAlertWithText("Restart the device?", record);
    // The call inside the assertion also runs the loop, so the page is up before its button is
    // looked for.
    ASSERT_TRUE(presented<SADeviceDeleteVC>());
    tapTitle(NSLocalizedString("sure", ""));
    EXPECT_EQ(got, (Got{{"", 1}}));
}

TEST_F(SAAlertManagerTest, TheUpgradePageShowsTheRoundedPercentAndFillsItsTrack) {
    // Hands the page back to the caller, which needs it to report further progress through
    // setProgress.
    auto page = SAAlertManager::showUpgradeProgress(12);
    ASSERT_TRUE(page);
    loop->advance(1);
    EXPECT_EQ(root->presentedViewController(), page);
    EXPECT_EQ(page->titleLab()->text(), NSLocalizedString("device_is_updating", "") + "12%");
    page->setProgress(45.6);
    EXPECT_EQ(page->titleLab()->text(), NSLocalizedString("device_is_updating", "") + "46%");
    // Text and bar treat the value differently: 45.6 is rounded to "46%" for the title, while the
    // bar takes the unrounded 0.456 of its track's width.
    EXPECT_NEAR(page->progressView()->frame().size.width, page->bottomView()->bounds().size.width * 0.456, 1e-9);
    // Out-of-range reports keep the bar inside its track (the text shows the absolute value).
    page->setProgress(-5);
    EXPECT_EQ(page->titleLab()->text(), NSLocalizedString("device_is_updating", "") + "5%");
    // For -5 the title drops the sign, but the bar's width is held at 0; in the same way 150 stops
    // at the full track below.
    EXPECT_DOUBLE_EQ(page->progressView()->frame().size.width, 0);
    page->setProgress(150);
    EXPECT_DOUBLE_EQ(page->progressView()->frame().size.width, page->bottomView()->bounds().size.width);
    page->dismissViewControllerAnimated(false);

    auto early = NSNew<SADeviceUpgradeStatusVC>();
    // The title label may not exist yet, so the page has to keep the value and apply it when its
    // view loads. The text after view() proves that 30 wasn't lost.
    early->setProgress(30);  // before the view loads
    early->view();
    EXPECT_EQ(early->titleLab()->text(), NSLocalizedString("device_is_updating", "") + "30%");
}

TEST_F(SAAlertManagerTest, TheUpdatePromptNormalisesTheModelAndGoesOnTheWindow) {
    std::vector<NSInteger> choices;
    auto record = [&](NSInteger choice) { choices.push_back(choice); };
    size_t subviews = window->subviews().size();
    SAAlertManager::showAppUpdateAlert(nullptr, record);
    // A null model counts as no update: the block gets 0 at once, the number the later button
    // reports, and nothing is added to the window.
    EXPECT_EQ(choices, (std::vector<NSInteger>{0}));
    EXPECT_EQ(window->subviews().size(), subviews);

    // aa gets a "V" in front unless it already starts with a capital one, so "v2.0" becomes
    // "Vv2.0". ee gets "MB" behind it unless it is empty or already holds those letters anywhere,
    // so "12MBytes" stays as it is.
    struct Case {
        std::string aa, ee, aaShown, eeShown;
    };
    for (auto& c : std::vector<Case>{{"2.3.1", "35", "V2.3.1", "35MB"},
                                     {"V2.3.1", "35 MB", "V2.3.1", "35 MB"},
                                     {"v2.0", "", "Vv2.0", ""},
                                     {"3.0", "12MBytes", "V3.0", "12MBytes"}}) {
        auto model = NSNew<SAAppUpdateModel>();
        model->aa = c.aa;
        model->ee = c.ee;
        SAAlertManager::showAppUpdateAlert(model, record);
        // The texts are rewritten in the caller's own model, not in a copy, and passing the same
        // model again leaves a "V" or "MB" that is already there alone.
        EXPECT_EQ(model->aa, c.aaShown);
        EXPECT_EQ(model->ee, c.eeShown);
        // The prompt isn't presented, so it is found as the child added last to root.
        auto page = std::dynamic_pointer_cast<SAAppUController>(root->childViewControllers().back());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->view()->superview(), window);
        EXPECT_EQ(page->versionLabel()->text(), c.aaShown);
        // Controller and view were attached separately and have to be removed separately;
        // otherwise the prompts of earlier rounds would pile up on the window.
        page->removeFromParentViewController();
        page->view()->removeFromSuperview();
    }
}

TEST_F(SAAlertManagerTest, TheUpdatePromptsButtons) {
    // Set up before the prompt appears, because the later button writes to the user defaults.
    NimbravaTest::ScopedTemporaryHome home;
    std::vector<NSInteger> choices;
    auto model = NSNew<SAAppUpdateModel>();
    model->aa = "2.0";
    model->bb = "https://example.com/app";
    model->dd = "yes";  // not "YES": optional
    SAAlertManager::showAppUpdateAlert(model, [&](NSInteger choice) { choices.push_back(choice); });
    auto page = std::dynamic_pointer_cast<SAAppUController>(root->childViewControllers().back());
    ASSERT_TRUE(page && page->laterButton());
    UIEventInjector injector(window);
    // The application object is shared, so the test counts from its present number of opened URLs
    // instead of expecting zero.
    const size_t openedBefore = UIApplication::sharedApplication()->openedURLs().size();
    injector.tap(page->updateButton());
    EXPECT_EQ(choices, (std::vector<NSInteger>{1}));
    ASSERT_EQ(UIApplication::sharedApplication()->openedURLs().size(), openedBefore + 1);
    // The update button reports 1 and opens the URL but leaves the prompt up; the later button
    // reports 0 and takes away both view and controller.
    EXPECT_EQ(page->view()->superview(), window);  // stays
    injector.tap(page->laterButton());
    EXPECT_EQ(choices, (std::vector<NSInteger>{1, 0}));
    EXPECT_FALSE(page->view()->superview());
    EXPECT_FALSE(page->parentViewController());
    // The later button stores the current day under this key. A missing entry reads as an empty
    // string and fails the comparison instead of throwing.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("ackey1").value_or(""),
              LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy:MM:dd"));

    auto forced = NSNew<SAAppUpdateModel>();
    forced->dd = "YES";
    forced->bb = "ab";  // too short to open
    SAAlertManager::showAppUpdateAlert(forced, [&](NSInteger choice) { choices.push_back(choice); });
    auto lock = std::dynamic_pointer_cast<SAAppUController>(root->childViewControllers().back());
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->laterButton());
    // With "YES" there is no later button, and the update button takes over the whole width of the
    // card.
    EXPECT_DOUBLE_EQ(lock->updateButton()->frame().size.width, lock->card()->frame().size.width);
    injector.tap(lock->updateButton());
    // The block gets its 1 even though no URL is opened, so the choice is reported independently
    // of the link.
    EXPECT_EQ(choices.back(), 1);
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), openedBefore + 1) << "too short to open";
    // A forced prompt offers no button that closes it, so the test takes it down itself.
    lock->removeFromParentViewController();
    lock->view()->removeFromSuperview();
    UIApplication::sharedApplication()->resetForTesting();
    // Set after the reset, so the fixture's delegate is in place whatever the reset did to it.
    UIApplication::sharedApplication()->setDelegate(delegate);
}

// ---- The device's quick settings ----

NSDictionary menuItem(const std::string& titleKey, const std::string& key) {
    // The image name is built from the key, so "Share" asks for "home_Share". The key entry is
    // also what HomeSetRecord stores to tell the items apart.
    return {{"title", NSLocalizedString(titleKey, "")}, {"image", "home_" + key}, {"selectImage", "home_switch_on"},
            {"key", key}};
}

// Keeps the model and the item key of each call in order, so tests can check how often, for which
// device and for which item the block ran.
struct HomeSetRecord {
    std::vector<std::pair<SADeviceBaseModel::Ptr, std::string>> calls;
    SAHomeDeviceSetVC::Block block() {
        // The block points back to this record, which therefore has to outlive the page and must
        // not be moved or copied in between.
        return [this](const SADeviceBaseModel::Ptr& model, const NSDictionary& item) {
            auto key = item.find("key");
            // An item without a key is recorded as an empty string, so the call still counts.
            calls.emplace_back(model, key == item.end() ? "" : key->second.stringValue());
        };
    }
};

class SAHomeDeviceSetTest : public SAAlertManagerTest {
protected:
    void TearDown() override {
        // Done here rather than in the tests, since a failed ASSERT leaves a test early and would
        // hand its offline status on to the next one.
        SARequestManager::sharedManager()->setStatus(2);
        SAAlertManagerTest::TearDown();
    }
    // Seven items, the privacy switch fifth.
    static std::vector<NSDictionary> sevenItems() {
        // Tests address these by position: 0 carries the cloud tag, 1 the unread badge, 3 is
        // playback, 4 the privacy switch and 6 delete. A new order means changing those numbers
        // too.
        return {menuItem("tvm_cloud_save", "CloudStorage"), menuItem("tvm_alarm_message", "AlarmMessage"),
                menuItem("home_share", "Share"),          menuItem("home_playback", "Playback"),
                menuItem("home_private_on", "PrivatePattern"), menuItem("home_settings", "Settings"),
                menuItem("home_delete", "Delete")};
    }
};

TEST_F(SAHomeDeviceSetTest, SevenItemsLayOutInThreeRowsOnACentredCard) {
    auto model = NSNew<SADeviceBaseModel>();
    model->cloudStorageStatus = "OPEN";
    model->unreadCount = 3;
    SAAlertManager::showHomeSetAlertWithContent(sevenItems(), model, nullptr);
    auto page = presented<SAHomeDeviceSetVC>();
    ASSERT_TRUE(page);
    expectPopUp(page);
    EXPECT_EQ(page->model(), model);
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    CGFloat W = screen.width;
    // The measures are scaled from a 375-point width and rounded up. At exactly 375 they are 20,
    // 10 and 15, which leaves (375 - 30 - 80) / 3, about 88.33, for a button's side.
    CGFloat e = std::ceil(W / 375 * 20), g = std::ceil(W / 375 * 10), inset = std::ceil(W / 375 * 15);
    CGFloat l = (W - 2 * inset - 4 * e) / 3;
    CGRect card = page->card()->frame();
    EXPECT_DOUBLE_EQ(card.origin.x, inset);
    // Rounded once from 30, not taken as twice the inset: at a width of 428 two insets make 36 but
    // this makes 35. The two forms can't be exchanged.
    EXPECT_DOUBLE_EQ(card.size.width, W - std::ceil(W / 375 * 30));
    // One gap on top plus three rows, each with its own gap: 10 + 3 * 98.33 = 305 at a width of
    // 375. On a 667-point screen the card then starts at (667 - 305) / 2 = 181.
    EXPECT_DOUBLE_EQ(card.size.height, g + 3 * (g + l));
    EXPECT_DOUBLE_EQ(card.origin.y, (screen.height - card.size.height) / 2);
    ASSERT_EQ(page->buttons().size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        auto frame = page->buttons()[i]->frame();
        EXPECT_DOUBLE_EQ(frame.origin.x, e + (e + l) * CGFloat(i % 3));
        // i / 3 has to stay an integer division inside the cast to give the row. Item 6 falls in
        // column 0 of row 2, at x = 20 and y = 10 + 2 * 98.33, about 206.67.
        EXPECT_DOUBLE_EQ(frame.origin.y, g + (g + l) * CGFloat(i / 3));
        EXPECT_DOUBLE_EQ(frame.size.width, l);
        EXPECT_DOUBLE_EQ(frame.size.height, l);
        // The tag is the item's index.
        EXPECT_EQ(page->buttons()[i]->tag(), NSInteger(i));
        // The title spans the button below its image.
        auto title = page->buttons()[i]->titleLabel();
        EXPECT_DOUBLE_EQ(title->frame().origin.x, 0);
        EXPECT_DOUBLE_EQ(title->frame().size.width, l);
        EXPECT_EQ(title->textAlignment(), NSTextAlignmentCenter);
    }
    EXPECT_EQ(page->privateBtn(), page->buttons()[4]);
    EXPECT_FALSE(page->privateBtn()->isSelected());
    ASSERT_TRUE(page->cloudTag());
    // The "OPEN" status set above selects the tag and gives it the in-use title; a model without
    // it is checked in the next test.
    EXPECT_TRUE(page->cloudTag()->isSelected());
    EXPECT_EQ(page->cloudTag()->currentTitle(), NSLocalizedString("device_using", ""));
    EXPECT_FALSE(page->buttons()[1]->badgeView()->isHidden());  // three unread alarms
    EXPECT_TRUE(page->buttons()[0]->badgeView()->isHidden());

    // The white card on the page beneath, dimmed by black at 20 %.
    loop->advance(1);
    // Half a gap below the card's top edge lies above the first row of buttons, so the pixel shows
    // the bare card.
    EXPECT_EQ(windowPixel(W / 2, card.origin.y + g / 2), NimbravaTest::kWhite);
    // Halfway between the screen's top and the card only the dimmed page shows: 255 * 0.8 = 204.
    Pixel veil = windowPixel(W / 2, card.origin.y / 2);
    EXPECT_NEAR(veil.b, 204, 2);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeDeviceSetVC.png")));
}

TEST_F(SAHomeDeviceSetTest, MarksFollowTheRecord) {
    auto model = NSNew<SADeviceBaseModel>();
    model->enable = true;  // privacy cover on
    SAAlertManager::showHomeSetAlertWithContent(sevenItems(), model, nullptr);
    auto page = presented<SAHomeDeviceSetVC>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->privateBtn()->isSelected());
    EXPECT_FALSE(page->cloudTag()->isSelected());
    EXPECT_EQ(page->cloudTag()->currentTitle(), NSLocalizedString("tvm_no_have_open", ""));
    EXPECT_TRUE(page->buttons()[1]->badgeView()->isHidden());  // no unread alarms
    // Closed without animation, so root is free to present the second pop-up.
    page->dismissViewControllerAnimated(false);

    // Without a privacy item nothing is selected.
    SAAlertManager::showHomeSetAlertWithContent({menuItem("home_share", "Share"), menuItem("home_settings", "Settings")},
                                                model, nullptr);
    auto plain = presented<SAHomeDeviceSetVC>();
    ASSERT_TRUE(plain);
    // Both special buttons are null when their items are missing, so code that uses them must
    // allow for that.
    EXPECT_FALSE(plain->privateBtn());
    EXPECT_FALSE(plain->cloudTag());
    for (auto& button : plain->buttons()) EXPECT_FALSE(button->isSelected());
}

TEST_F(SAHomeDeviceSetTest, ThePrivacySwitchFlipsAndStaysWhereverItStands) {
    // 4 swaps the item with itself and keeps the usual order; 5 exchanges the privacy switch with
    // settings. The switch has to be recognised by its item and not by a fixed position.
    for (size_t position : {4u, 5u}) {
        SCOPED_TRACE(position);
        auto items = sevenItems();
        std::swap(items[4], items[position]);
        auto model = NSNew<SADeviceBaseModel>();
        HomeSetRecord record;
        SAAlertManager::showHomeSetAlertWithContent(items, model, record.block());
        auto page = presented<SAHomeDeviceSetVC>();
        ASSERT_TRUE(page);
        ASSERT_EQ(page->privateBtn(), page->buttons()[position]);
        UIEventInjector injector(window);
        injector.tap(page->privateBtn());
        loop->advance(1);
        EXPECT_TRUE(page->privateBtn()->isSelected());
        // The recording block doesn't touch the model, so it is the page that flips enable, and it
        // does so in the caller's own object.
        EXPECT_TRUE(model->enable);
        EXPECT_EQ(root->presentedViewController(), page);
        injector.tap(page->privateBtn());
        loop->advance(1);
        EXPECT_FALSE(page->privateBtn()->isSelected());
        EXPECT_FALSE(model->enable);
        // The switch reports each flip while the pop-up stays open, unlike the other buttons,
        // which close it.
        ASSERT_EQ(record.calls.size(), 2u);  // once a flip
        EXPECT_EQ(record.calls[0].first, model);
        EXPECT_EQ(record.calls[1].second, "PrivatePattern");
        EXPECT_EQ(root->presentedViewController(), page);

        // Any other button closes the pop-up and reports its item.
        injector.tap(page->buttons()[3]);
        loop->advance(1);
        ASSERT_EQ(record.calls.size(), 3u);
        EXPECT_EQ(record.calls[2].second, "Playback");
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(SAHomeDeviceSetTest, OfflineATapOnlyShowsTheNetworkError) {
    // Both 0 and -1 count as offline.
    for (NSInteger status : {0, -1}) {
        SCOPED_TRACE(status);
        auto model = NSNew<SADeviceBaseModel>();
        HomeSetRecord record;
        SAAlertManager::showHomeSetAlertWithContent(sevenItems(), model, record.block());
        auto page = presented<SAHomeDeviceSetVC>();
        ASSERT_TRUE(page);
        // Changed after the page is up, so the status has to be read at the time of the tap and
        // not when the pop-up opens.
        SARequestManager::sharedManager()->setStatus(status);
        UIEventInjector injector(window);
        // One switch and one ordinary button, because they take different paths once online and
        // both have to be stopped before that.
        for (size_t index : {4u, 6u}) {
            injector.tap(page->buttons()[index]);
            loop->advance(1);
            EXPECT_TRUE(SVProgressHUD::isVisible());
            EXPECT_EQ(SVProgressHUD::sharedView()->statusLabel()->text(), NSLocalizedString("network_error", ""));
            STProgressHUD::dismiss();  // its mask would take the next tap
            loop->advance(1);
            EXPECT_FALSE(SVProgressHUD::isVisible());
        }
        // The refused tap must leave no trace: no flipped switch, no changed model, no call and no
        // dismissal.
        EXPECT_FALSE(page->privateBtn()->isSelected());
        EXPECT_FALSE(model->enable);
        EXPECT_TRUE(record.calls.empty());
        EXPECT_EQ(root->presentedViewController(), page);
        SARequestManager::sharedManager()->setStatus(1);  // mobile data
        // The same button that was refused above now reports and closes, so the page remains
        // usable after the error.
        injector.tap(page->buttons()[6]);
        loop->advance(1);
        EXPECT_EQ(record.calls.size(), 1u);
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(SAHomeDeviceSetTest, ATouchOutsideTheButtonsClosesWithoutTheBlock) {
    HomeSetRecord record;
    SAAlertManager::showHomeSetAlertWithContent(sevenItems(), NSNew<SADeviceBaseModel>(), record.block());
    auto page = presented<SAHomeDeviceSetVC>();
    ASSERT_TRUE(page);
    // This point lies to the left of the card and well above it, on the dimmed area. The pop-up
    // closes there, and the block hears nothing about it.
    UIEventInjector(window).tap(CGPointMake(10, 20));
    loop->advance(1);
    EXPECT_TRUE(record.calls.empty());
    EXPECT_FALSE(root->presentedViewController());
}

// ---- The rename page ----

class SADeviceEditNameTest : public SAAlertManagerTest {
protected:
    // text fills the field in advance and the third argument is its placeholder. Results of
    // successive pages collect in got, so a test can open several and compare the whole list.
    SADeviceEditNameVC::Ptr show(const std::string& text) {
        SAAlertManager::showEditNameAlertWithTitle("Rename", text, "Device name", [this](const std::string& name,
                                                                                         NSInteger type) {
            got.emplace_back(name, type);
        });
        return presented<SADeviceEditNameVC>();
    }
    Got got;
};

TEST_F(SADeviceEditNameTest, ShowsItsInputsAndKeepsTheNameWithinThirtyBytes) {
    auto page = show("");
    ASSERT_TRUE(page);
    expectPopUp(page);
    EXPECT_EQ(page->titleLab()->text(), "Rename");
    EXPECT_EQ(page->textField()->placeholder(), "Device name");
    EXPECT_EQ(page->cancelBtn()->tag(), 0);
    EXPECT_EQ(page->sureBtn()->tag(), 1);
    struct Case {
        const char* name;
        std::string typed, kept;
    };
    const std::string hanzi = "摄像头";  // three characters of three bytes each
    // The limit counts UTF-8 bytes, not characters. Ten characters of three bytes fill the 30
    // exactly and are kept; twelve make 36 and are cut back to ten. After 29 letters another three
    // bytes would make 32, so the character is dropped whole rather than split, and 29 bytes
    // remain.
    for (const auto& c : std::vector<Case>{
             {"thirty-five letters", std::string(35, 'a'), std::string(30, 'a')},
             {"eleven CJK characters", hanzi + hanzi + hanzi + "门", hanzi + hanzi + hanzi + "门"},
             {"twelve CJK characters", hanzi + hanzi + hanzi + hanzi, hanzi + hanzi + hanzi + "摄"},
             {"twenty-nine letters and one CJK", std::string(29, 'b') + "门", std::string(29, 'b')}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty field, otherwise the text kept from the previous one
        // would use up the limit.
        page->textField()->setText("");
        ASSERT_TRUE(page->textField()->becomeFirstResponder());
        // Typed through the keyboard rather than set directly, so the input passes through the
        // field's editing path, where the limit is checked.
        UIKeyboard::typeText(c.typed);
        EXPECT_EQ(page->textField()->text(), c.kept);
        EXPECT_LE(page->textField()->text().size(), 30u);
    }
    EXPECT_TRUE(got.empty());
}

TEST_F(SADeviceEditNameTest, ConfirmWithAnEmptyNameShowsTheErrorAndStays) {
    auto page = show("Front door");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->textField()->text(), "Front door");
    loop->advance(1);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SADeviceEditNameVC.png")));
    // Clears the name that was filled in, so that confirm meets an empty field. The page must then
    // show the error, stay open and call nothing.
    page->textField()->setText("");
    tapTitle(NSLocalizedString("sure", ""));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(SVProgressHUD::isVisible());
    EXPECT_EQ(SVProgressHUD::sharedView()->statusLabel()->text(), NSLocalizedString("device_input_dname", ""));
    EXPECT_EQ(root->presentedViewController(), page);
    // The HUD would otherwise lie over the page and take the tap on confirm.
    STProgressHUD::dismiss();
    loop->advance(1);

    ASSERT_TRUE(page->textField()->becomeFirstResponder());
    UIKeyboard::typeText("Garage");
    loop->advance(0.6);  // the repeat-tap guard of plain buttons
    tapTitle(NSLocalizedString("sure", ""));
    // The earlier refusal left no entry, so the list holds just the name typed after it.
    EXPECT_EQ(got, (Got{{"Garage", 1}}));
    EXPECT_FALSE(root->presentedViewController());

    auto cancelled = show("Yard");
    ASSERT_TRUE(cancelled);
    tapTitle(NSLocalizedString("msg_filter_cancel_btn", ""));
    // Cancel doesn't report the unchanged "Yard"; the count stays at the one confirmed name.
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(root->presentedViewController());
}

// ---- The offer to stop alarm pushes ----

TEST_F(SAAlertManagerTest, TheDoNotDisturbPageReportsItsTickAndButtonOnce) {
    // The block's text is the tick's state, "1" or "0", and its number the button, 1 for cancel
    // and 2 for confirm. Cancel reports too here, unlike on the other confirmation pages. Two taps
    // bring the tick back to off, hence "0" in the third case.
    struct Case {
        int tickTaps;
        bool sure;
        Got expected;
    };
    for (const auto& c : std::vector<Case>{{0, false, {{"0", 1}}}, {1, true, {{"1", 2}}}, {2, true, {{"0", 2}}},
                                           {1, false, {{"1", 1}}}}) {
        SCOPED_TRACE(std::to_string(c.tickTaps) + (c.sure ? " sure" : " cancel"));
        Got got;
        SAAlertManager::showNotDistroAlertWithBlock([&](const std::string& text, NSInteger type) {
            got.emplace_back(text, type);
        });
        auto page = presented<SANotDisturbVC>();
        ASSERT_TRUE(page);
        expectPopUp(page);
        EXPECT_EQ(page->agreeBtn()->tag(), 0);
        // The exact tag values are left open; the three buttons only have to differ from one
        // another, with 0 kept for the tick.
        EXPECT_NE(page->cancelBtn()->tag(), 0);
        EXPECT_NE(page->sureBtn()->tag(), 0);
        EXPECT_NE(page->sureBtn()->tag(), page->cancelBtn()->tag());
        // One case is enough for the picture, and this one is taken before the tick is tapped.
        if (c.tickTaps == 1 && c.sure) {
            loop->advance(1);
            EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SANotDisturbVC.png")));
        }
        UIEventInjector injector(window);
        for (int i = 0; i < c.tickTaps; ++i) {
            injector.tap(page->agreeBtn());
            loop->advance(0.6);  // the repeat-tap guard of plain buttons
        }
        EXPECT_EQ(page->agreeBtn()->isSelected(), c.tickTaps % 2 == 1);
        // Ticking alone reports nothing; the state is read when one of the two buttons is tapped.
        EXPECT_TRUE(got.empty());
        auto button = c.sure ? page->sureBtn() : page->cancelBtn();
        injector.tap(button);
        loop->advance(0.05);
        EXPECT_EQ(root->presentedViewController(), page);  // still fading out
        // A second tap during the fade-out must not report again. The page is still presented 0.05
        // s after the first, so the page itself has to guard against it, and the one-entry lists
        // in the cases would expose a repeat.
        injector.tap(button);
        loop->advance(1);
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(root->presentedViewController());
    }
}

}  // namespace
