/*
 * Alerts, action sheets, the share sheet and the image picker are driven here the way a user
 * would: a root controller presents them in the fixture's window, the clock is advanced past the
 * animation, and a tap or a testing hook makes the choice. The tests then check the order of
 * dismissal and handler, and that nothing stays presented. Some settings are static and shared by
 * all alerts, such as the label appearance and the rotation hooks, so the tests that change them
 * also put them back.
 */
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIBarLabel.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UIViewFinder.h"
#include "support/TestSupport.h"

using namespace ControllerTest;

namespace {

class Alerts : public Fixture {};

// Both styles run through the same presenter, so the first alert has to be fully dismissed before
// the second pass presents its own. The handlers append to ran by reference, and the list is
// cleared at the start of each pass so that a leftover title can't satisfy the check.
TEST_F(Alerts, AnActionTappedByTitleDismissesThenRunsItsHandler) {
    auto a = make("A", log);
    window->setRootViewController(a);
    std::vector<std::string> ran;
    for (auto style : {UIAlertControllerStyleAlert, UIAlertControllerStyleActionSheet}) {
        SCOPED_TRACE(style);
        ran.clear();
        auto alert = UIAlertController::alertControllerWithTitle("Delete device?", "It leaves every list.", style);
        alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel,
                                                        [&](UIAlertAction& x) { ran.push_back(x.title()); }));
        auto remove = UIAlertAction::actionWithTitle("Delete", UIAlertActionStyleDestructive,
                                                     [&](UIAlertAction& x) { ran.push_back(x.title()); });
        // Key-value access reports whether the key is known: titleTextColor is accepted, while an
        // unknown key returns false instead of throwing.
        EXPECT_TRUE(remove->setValueForKey(UIColor::orangeColor(), "titleTextColor"));
        EXPECT_FALSE(remove->setValueForKey(UIColor::orangeColor(), "somethingElse"));
        alert->addAction(remove);
        a->presentViewController(alert, true);
        advance(1);
        EXPECT_TRUE(alert->isAppeared());
        EXPECT_TRUE(a->isAppeared());  // over full screen: the presenter stays
        ASSERT_TRUE(UIViewFinder::viewWithText(window, "Delete device?"));
        ASSERT_TRUE(UIViewFinder::viewWithText(window, "It leaves every list."));
        auto button = UIViewFinder::viewWithText(window, "Delete");
        ASSERT_TRUE(button);
        // The tap only starts the dismissal. The handler waits for it to end, so code in a handler
        // can present something else without meeting the outgoing alert; the clock has to move
        // before ran fills.
        UIEventInjector(window).tap(button);
        EXPECT_TRUE(ran.empty());  // after the dismissal
        advance(1);
        EXPECT_EQ(ran, std::vector<std::string>{"Delete"});
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(alert->view()->superview(), nullptr);
    }
}

TEST_F(Alerts, AnActionSheetsCancelButtonTakesTaps) {
    auto a = make("A", log);
    window->setRootViewController(a);
    bool cancelled = false;
    auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyleActionSheet);
    // A null handler is allowed. This row gives the sheet a second action, so the tap has to find
    // the cancel button and not simply the sole button there.
    sheet->addAction(UIAlertAction::actionWithTitle("Row", UIAlertActionStyleDefault, nullptr));
    sheet->addAction(UIAlertAction::actionWithTitle("Never mind", UIAlertActionStyleCancel,
                                                    [&](UIAlertAction&) { cancelled = true; }));
    a->presentViewController(sheet, true);
    advance(1);
    auto button = UIViewFinder::viewWithText(window, "Never mind", true);
    ASSERT_TRUE(button);
    UIEventInjector(window).tap(button);
    advance(1);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(a->presentedViewController());
}

TEST_F(Alerts, TextFieldsAndPreferredAction) {
    auto alert = UIAlertController::alertControllerWithTitle("Rename", "", UIAlertControllerStyleAlert);
    // The field's configuration has already been applied when textFields() is read below, although
    // the alert has not been presented yet.
    alert->addTextFieldWithConfigurationHandler([](UITextField& field) {
        field.setPlaceholder("Name");
        field.setText("Front door");
    });
    alert->addTextFieldWithConfigurationHandler([](UITextField& field) { field.setSecureTextEntry(true); });
    auto ok = UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault, nullptr);
    alert->addAction(ok);
    alert->setPreferredAction(ok);
    ASSERT_EQ(alert->textFields().size(), 2u);
    EXPECT_EQ(alert->textFields()[0]->text(), "Front door");
    EXPECT_TRUE(alert->textFields()[1]->isSecureTextEntry());
    EXPECT_EQ(alert->preferredAction(), ok);
    EXPECT_EQ(alert->modalPresentationStyle(), UIModalPresentationOverFullScreen);
    // Sheets take none.
    auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyleActionSheet);
    sheet->addTextFieldWithConfigurationHandler(nullptr);
    EXPECT_TRUE(sheet->textFields().empty());
    // The attributed title is set by key but read back through the ordinary accessor, so both must
    // reach the same value. It also replaces "Rename" as the text that the lookup below searches
    // for.
    EXPECT_TRUE(alert->setValueForKey(NSAttributedString("Renamed"), "attributedTitle"));
    EXPECT_EQ(alert->attributedTitle()->string(), "Renamed");

    auto grey = UIColor::colorWithRed(51 / 255.0, 51 / 255.0, 51 / 255.0, 1);
    // labelAppearance() hands out a reference to shared state, so the grey must be in place before
    // the alert is laid out. It is reset straight after layout to keep later alerts unaffected,
    // and the title label still carries the grey when it is read afterwards.
    UIAlertController::labelAppearance().textColor = grey;
    auto a = make("A", log);
    window->setRootViewController(a);
    a->presentViewController(alert, false);
    window->layoutIfNeeded();
    UIAlertController::labelAppearance() = {};
    auto title = std::dynamic_pointer_cast<UIBarLabel>(UIViewFinder::viewWithText(window, "Renamed"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->attributes().at(NSForegroundColorAttributeName).objectAs<UIColor>(), grey);
    EXPECT_TRUE(UIViewFinder::viewWithText(window, "Front door"));
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("alert-text-fields.png")));
    // Disabling takes effect even after the alert is on screen: choosing the action is then
    // refused with false.
    ok->setEnabled(false);
    EXPECT_FALSE(alert->selectAction(ok));
}

class AlertRecorder {
public:
    std::vector<std::string> lines;
};

TEST_F(Alerts, TheShareSheetKeepsItsItemsAndReportsTheChoice) {
    auto a = make("A", log);
    window->setRootViewController(a);
    struct Case {
        bool cancel;
        UIActivityType type;
        std::string expected;
    };
    // One case completes with Mail and the other cancels. Each builds a new share controller, and
    // the previous one must be gone before the next is presented from the same controller.
    for (const Case& test : std::vector<Case>{{false, UIActivityTypeMail, "com.apple.UIKit.activity.Mail 1"},
                                              {true, "", " 0"}}) {
        auto share = NSAlloc<UIActivityViewController>();
        // The items are wrapped in std::string on purpose. A bare literal would be stored in
        // std::any as const char*, and the any_cast to std::string below would throw.
        share->initWithActivityItems({std::string("Look at this"), std::string("https://example.com/clip")});
        share->setExcludedActivityTypes({UIActivityTypePrint});
        std::vector<std::string> reports;
        share->setCompletionWithItemsHandler(
            [&](const UIActivityType& type, bool completed, const std::vector<std::any>&, const NSError*) {
                // std::to_string promotes the bool to an int, so a finished Mail choice is
                // reported as "com.apple.UIKit.activity.Mail 1" and a cancelled one ends in 0.
                reports.push_back(type + " " + std::to_string(completed));
            });
        auto offered = share->offeredActivityTypes();
        EXPECT_EQ(std::find(offered.begin(), offered.end(), UIActivityTypePrint), offered.end());
        ASSERT_EQ(share->activityItems().size(), 2u);
        EXPECT_EQ(std::any_cast<std::string>(share->activityItems()[0]), "Look at this");
        a->presentViewController(share, true);
        advance(1);
        // Choosing an excluded type returns false and leaves the sheet open, since the real choice
        // that follows still has to work. The comparison with a one-element list also proves that
        // the refused attempt sent no report.
        EXPECT_FALSE(share->chooseActivityForTesting(UIActivityTypePrint));
        if (test.cancel) share->cancelForTesting();
        else EXPECT_TRUE(share->chooseActivityForTesting(test.type));
        advance(1);
        EXPECT_EQ(reports, std::vector<std::string>{test.expected});
        EXPECT_EQ(a->presentedViewController(), nullptr);
    }
}

// Keeps the last delivered info and counts cancellations. On a pick the delegate dismisses the
// picker itself; on a cancel it only counts and then hands over to the base implementation, so the
// test also covers that default behaviour.
class PickerDelegate : public UIImagePickerControllerDelegate {
public:
    UIImagePickerInfo info;
    int cancels = 0;
    void didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& i) override {
        info = i;
        picker.dismissViewControllerAnimated(true);
    }
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override {
        ++cancels;
        UIImagePickerControllerDelegate::imagePickerControllerDidCancel(picker);
    }
};

TEST_F(Alerts, TheImagePickerDeliversTheTestsPicture) {
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary));
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), true, 1);
    // The image has to be taken while the context is still open, before the matching end call
    // closes it.
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(picture);

    auto a = make("A", log);
    window->setRootViewController(a);
    auto delegate = std::make_shared<PickerDelegate>();
    // The picture is set before the picker is presented, and no tap follows: advancing the clock
    // is enough to deliver it.
    UIImagePickerController::setNextPickedImageForTesting(picture);
    auto picker = NSNew<UIImagePickerController>();
    picker->setAllowsEditing(true);
    picker->setDelegate(delegate);
    a->presentViewController(picker, true);
    advance(2);
    ASSERT_EQ(delegate->info.count(UIImagePickerControllerOriginalImage), 1u);
    EXPECT_EQ(delegate->info[UIImagePickerControllerOriginalImage], picture);
    // With editing allowed but no edit made, the edited entry holds the same picture as the
    // original.
    EXPECT_EQ(delegate->info[UIImagePickerControllerEditedImage], picture);
    EXPECT_EQ(a->presentedViewController(), nullptr);

    // The same delegate serves the second picker, so cancels must go from 0 to exactly 1.
    UIImagePickerController::setNextPickCancelledForTesting();
    auto second = NSNew<UIImagePickerController>();
    second->setDelegate(delegate);
    a->presentViewController(second, false);
    advance(2);
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

}  // namespace

namespace {

TEST(AlertRotationHooks, InstalledAnswersReplaceTheControllersOwnAndAnEmptyHookKeepsThem) {
    auto alert = UIAlertController::alertControllerWithTitle("T", "M", UIAlertControllerStyleAlert);
    // A plain view controller serves as the yardstick, so the test doesn't depend on what the
    // default answers are.
    UIViewController base;
    EXPECT_EQ(alert->shouldAutorotate(), base.shouldAutorotate());
    EXPECT_EQ(alert->supportedInterfaceOrientations(), base.supportedInterfaceOrientations());

    // Nothing is installed for the preferred orientation, so that answer must still match the
    // plain controller's while the other two are replaced.
    UIAlertController::RotationHooks hooks;
    hooks.shouldAutorotate = [](const UIAlertController&) { return false; };
    hooks.supportedInterfaceOrientations = [](const UIAlertController& controller) {
        return controller.title() == "portrait" ? UIInterfaceOrientationMaskPortrait
                                               : UIInterfaceOrientationMaskLandscape;
    };
    // The hooks are static and reach alerts that already exist, such as this one. They must be
    // cleared at the end or later tests would get these answers.
    UIAlertController::setRotationHooks(hooks);
    EXPECT_FALSE(alert->shouldAutorotate());
    EXPECT_EQ(alert->supportedInterfaceOrientations(), UIInterfaceOrientationMaskLandscape);
    // The hook is asked on each call and nothing is cached: the title "T" gives landscape, and the
    // renamed alert gives portrait at once.
    alert->setTitle("portrait");
    EXPECT_EQ(alert->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    EXPECT_EQ(alert->preferredInterfaceOrientationForPresentation(),
              base.preferredInterfaceOrientationForPresentation());
    UIAlertController::setRotationHooks({});
    EXPECT_EQ(alert->shouldAutorotate(), base.shouldAutorotate());
}

}  // namespace
