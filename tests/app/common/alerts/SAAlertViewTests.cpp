/*
 * Drives SAAlertView in a key window on a run loop that the tests advance by hand, and checks its
 * layout, text fields, limits, callbacks and effect on the device's orientation notifications.
 * Each test builds alerts, then acts on them by calling their handlers directly or by sending
 * control events, keys and taps. Frames are read after layoutIfNeeded, and animated values after
 * the loop has been advanced past the animation. The device and the application are shared between
 * tests, so the fixture resets the device before and after each test and the application after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"
#include "Foundation/NSString.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIViewFinder.h"
#include "common/alerts/SAAlertView.h"
#include "common/tools/SACommonTools.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/KeyWindowTest.h"

namespace {

using NimbravaTest::Pixel;
using NimbravaTest::pixelAtPoint;

class SAAlertViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // gtest builds a new fixture for each test and calls SetUp after the constructor, so flags set
    // here already hold when KeyWindowTest::SetUp runs.
    SAAlertViewTest() {
        whiteWindow = false;
        delegateWindow = true;
    }
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The orientation test counts begins from none, whatever an earlier test's views gave back late.
        UIDevice::currentDevice()->resetForTesting();
    }
    // The steps depend on their order. The loop runs once for work the test left pending and again
    // for whatever resetInput sets going, so both are done before the device is reset. The base
    // class goes last because the lines above still use the loop.
    void TearDown() override {
        loop->advance(1);
        // The keyboard goes first: an alert it left paused gives its begins back before the device is reset.
        resetInput();
        loop->advance(1);
        UIDevice::currentDevice()->resetForTesting();
        UIApplication::sharedApplication()->resetForTesting();
        KeyWindowTest::TearDown();
    }
    // Buttons are tagged upwards from firstButtonTag in the order of their titles, so this index
    // is the one the click block receives. The result is null when no view has the tag or the view
    // is not a UIButton, which is why callers assert on it before using it.
    std::shared_ptr<UIButton> button(const SAAlertView::Ptr& alert, NSInteger index) {
        return std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index));
    }
};

TEST_F(SAAlertViewTest, BoxOverTheWindowWithTwoButtons) {
    std::vector<NSInteger> pressed;
    auto alert = SAAlertView::showWithTitle("Title", "Message", {"Cancel", "OK"},
                                            [&](NSInteger index) { pressed.push_back(index); });
    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(alert->tag(), SAAlertView::alertTag);
    window->layoutIfNeeded();
    EXPECT_EQ(alert->frame(), window->bounds());
    CGRect box = alert->contentView()->frame();
    EXPECT_DOUBLE_EQ(box.size.width, 300);
    // The window is 375 wide, so a centred box of 300 runs from 37.5 to 337.5 and its middle is
    // 187.5. The vertical middle gets half a point of tolerance, as the box height follows from
    // its content.
    EXPECT_DOUBLE_EQ(CGRectGetMidX(box), 187.5);
    EXPECT_NEAR(CGRectGetMidY(box), 333.5, 0.5);
    EXPECT_EQ(alert->buttonCount(), 2);

    auto cancel = button(alert, 0), ok = button(alert, 1);
    ASSERT_TRUE(cancel && ok);
    EXPECT_EQ(alert->sureButton(), ok);
    // Two buttons share the 300 of the box equally: the first covers 0 to 150 and the second
    // starts at 150.
    EXPECT_DOUBLE_EQ(cancel->frame().size.width, 150);
    EXPECT_DOUBLE_EQ(ok->frame().origin.x, 150);
    EXPECT_DOUBLE_EQ(ok->frame().size.height, 45);  // the divider is 45 above the bottom
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(ok->frame()), box.size.height);
    EXPECT_TRUE(ok->titleLabel()->font()->isEqual(UIFont::boldSystemFontOfSize(17)));
    EXPECT_TRUE(ok->titleColorForState(UIControlStateNormal)->isEqual(LVColor::lv_colorWithHexString("#46B2FF")));
    EXPECT_TRUE(cancel->titleColorForState(UIControlStateNormal)->isEqual(LVColor::lv_colorWithHexString("#333333")));

    // It pops in over 0.2 s.
    loop->advance(0.2);
    EXPECT_EQ(alert->alpha(), 1);
    EXPECT_TRUE(CGAffineTransformIsIdentity(alert->contentView()->transform()));

    // With notAutoHidden only the first button closes it; the block runs either way.
    alert->setNotAutoHidden(true);
    // The handler is called directly, so this checks what a click does and not how a touch reaches
    // the button.
    alert->buttonClicked(ok);
    EXPECT_EQ(alert->superview(), window);
    alert->buttonClicked(cancel);
    EXPECT_FALSE(alert->superview());
    // The order is that of the clicks: 1 from the button that left the alert open, then 0 from the
    // one that closed it.
    EXPECT_EQ(pressed, (std::vector<NSInteger>{1, 0}));
}

TEST_F(SAAlertViewTest, OneButtonSpansTheBoxAndAnUntitledMessageIsBold) {
    NSInteger pressed = -1;
    auto alert = SAAlertView::showWithTitle("", "Only a message", {"OK"}, [&](NSInteger index) { pressed = index; });
    window->layoutIfNeeded();
    auto only = button(alert, 0);
    ASSERT_TRUE(only);
    // sureButton is the last of several buttons, so an alert with a single button has none.
    EXPECT_FALSE(alert->sureButton());
    EXPECT_DOUBLE_EQ(only->frame().size.width, 300);
    std::shared_ptr<UILabel> message;
    // The label is found by its text among the direct children of the box. The cast gives null for
    // views of other kinds, hence the test of label before its text is read.
    for (const auto& view : alert->contentView()->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && label->text() == "Only a message")
            message = label;
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->font()->isEqual(UIFont::boldSystemFontOfSize(16)));
    // With an empty title the message moves up to 20 below the top of the box.
    EXPECT_DOUBLE_EQ(message->frame().origin.y, 20);
    // Unlike a direct call of buttonClicked, this also covers the button's registered action.
    // notAutoHidden is left at its default here, so the press closes the alert as well as running
    // the block.
    only->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(window->viewWithTag(SAAlertView::alertTag));
}


TEST_F(SAAlertViewTest, ContentTypesBuildTheirMiddle) {
    // Any type above 5 is the message alert.
    auto nine = NSAlloc<SAAlertView>();
    // Only the initialiser runs, so this alert is never put into the window and needs no removal.
    // The view finder searches below the alert itself.
    nine->initWithContentType(9, "T", "Body", {"OK"}, nullptr);
    EXPECT_TRUE(UIViewFinder::viewWithText(nine, "Body"));
    EXPECT_FALSE(nine->inputTextField());

    // The check box toggles and reports its state.
    std::vector<bool> states;
    auto box = SAAlertView::showWithTitle("T", "Remember", {"Cancel", "OK"},
                                          SAAlertView::TagSelectedBlock([&](bool on) { states.push_back(on); }),
                                          nullptr);
    auto found = UIViewFinder::viewWithText(box, "Remember");
    ASSERT_TRUE(found);
    // The text may be found on the button or on a label inside it. In the second case the cast
    // gives null and the parent is tried.
    auto check = std::dynamic_pointer_cast<UIButton>(found);
    if (!check) check = std::dynamic_pointer_cast<UIButton>(found->superview());
    ASSERT_TRUE(check);
    box->selButtonAction(check);
    box->selButtonAction(check);
    // The box starts unchecked: the first call reports true and the second, which clears it again,
    // reports false.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    box->removeFromSuperview();

    // Types 2 to 5: which fields exist and what they hold.
    auto empty = SAAlertView::showWithTitleInputTitle("T", "Name", 8, {"Cancel", "OK"}, nullptr, nullptr);
    EXPECT_FALSE(empty->inputTextField0());
    EXPECT_EQ(empty->inputTextField()->placeholder(), "Name");
    EXPECT_EQ(empty->inputTextField()->text(), "");
    EXPECT_EQ(empty->inputTextField()->maxLength(), 8);
    empty->removeFromSuperview();
    auto filled = SAAlertView::showWithTitleInputText("T", "Kitchen", "Room", 12, {"Cancel", "OK"}, nullptr, nullptr);
    EXPECT_EQ(filled->inputTextField()->text(), "Kitchen");
    EXPECT_EQ(filled->inputTextField()->placeholder(), "Room");
    filled->removeFromSuperview();
    // This alert stays in the window so that the layout pass at the end of the test gives its
    // fields their frames.
    auto two = SAAlertView::showWithTitleDesEditContentText("T", "Describe", "upper", "lower", 6, 4, {"Cancel", "OK"},
                                                            nullptr, nullptr);
    ASSERT_TRUE(two->inputTextField0());
    EXPECT_EQ(two->inputTextField0()->text(), "upper");
    EXPECT_FALSE(two->inputTextField0()->isUserInteractionEnabled());
    // The last of the two limits, 4, belongs to the upper field. That field still holds the five
    // letters of "upper", so the limit does not cut text the alert sets itself.
    EXPECT_EQ(two->inputTextField0()->maxLength(), 4);
    EXPECT_EQ(two->inputTextField()->text(), "lower");
    EXPECT_TRUE(two->sureButton()->isEnabled()) << "type 5 starts enabled";
    EXPECT_FALSE(two->inputTextField()->isSecureTextEntry());
    // The password prompt without an eye still hides what is typed.
    auto password = SAAlertView::showWithTitleDesContentText("Verify", "", "admin", "Password", 15, {"Cancel", "OK"},
                                                             nullptr, nullptr);
    EXPECT_TRUE(password->inputTextField()->isSecureTextEntry());
    EXPECT_FALSE(password->inputTextField()->rightView());
    password->removeFromSuperview();
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(two->inputTextField()->frame().origin.y, CGRectGetMaxY(two->inputTextField0()->frame()) + 10);
    EXPECT_DOUBLE_EQ(two->inputTextField()->frame().size.height, 25);
}

TEST_F(SAAlertViewTest, BiometricPromptHasTallButtonsAndNoSureButton) {
    NSInteger pressed = -1;
    auto alert = SAAlertView::showTouchIDWithTitle("Use Face ID", {"Cancel", "Password"},
                                                   [&](NSInteger index) { pressed = index; });
    window->layoutIfNeeded();
    // Two buttons would normally give a sureButton. Without one, no text field can hold back the
    // last button, so it is enabled from the start.
    EXPECT_FALSE(alert->sureButton());
    auto last = button(alert, 1);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isEnabled());
    EXPECT_DOUBLE_EQ(last->frame().size.height, 51);  // the divider stands 51 above the bottom
    EXPECT_DOUBLE_EQ(alert->contentView()->frame().origin.x, 38);
    // The box keeps 38 free on each side: 375 - 76 leaves 299, not the fixed 300 of the message
    // alert.
    EXPECT_DOUBLE_EQ(alert->contentView()->frame().size.width, 375 - 76);
    last->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(alert->superview());
}

// The last of several buttons follows the main field's text; a single button never does.
TEST_F(SAAlertViewTest, ConfirmButtonFollowsTheText) {
    std::vector<std::string> changes;
    // This overload takes no placeholder: "Hall" is the text the field starts with.
    auto alert = SAAlertView::showWithTitleInputText("Rename", "Hall", 10, {"Cancel", "OK"},
                                                     [&](const std::string& text) { changes.push_back(text); },
                                                     nullptr);
    auto field = alert->inputTextField();
    ASSERT_TRUE(field && alert->sureButton());
    EXPECT_FALSE(alert->sureButton()->isEnabled()) << "pre-filled, still disabled until an edit";
    ASSERT_TRUE(field->becomeFirstResponder());
    UIKeyboard::typeText("s");
    EXPECT_TRUE(alert->sureButton()->isEnabled());
    // "Hall" and the typed "s" make five characters, so five deletions empty the field exactly.
    UIKeyboard::pressDelete(5);
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(alert->sureButton()->isEnabled());
    // The block runs on deletions too: the first report is "Halls", and the last is the empty text
    // that disabled the button again.
    EXPECT_EQ(changes.back(), "");
    EXPECT_EQ(changes.front(), "Halls");
}

TEST_F(SAAlertViewTest, SingleButtonInputAlertCanAlwaysBeClosed) {
    NSInteger pressed = -1;
    auto alert = SAAlertView::showWithTitleInputTitle("Name", "Type a name", 10, {"Close"}, nullptr,
                                                      [&](NSInteger index) { pressed = index; });
    auto only = button(alert, 0);
    ASSERT_TRUE(only);
    EXPECT_FALSE(alert->sureButton());
    ASSERT_TRUE(alert->inputTextField()->becomeFirstResponder());
    UIKeyboard::typeText("ab");
    UIKeyboard::pressDelete(2);
    EXPECT_EQ(alert->inputTextField()->text(), "");
    EXPECT_TRUE(only->isEnabled()) << "an emptied field must not lock the only way out";
    loop->advance(0.3);  // popped in: it takes touches
    window->layoutIfNeeded();
    // The tap goes in through the window instead of calling the handler, so the button must be
    // laid out and enabled for the press to arrive.
    UIEventInjector(window).tap(only);
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(window->viewWithTag(SAAlertView::alertTag));
}

TEST_F(SAAlertViewTest, LimitsOfTheMainField) {
    // 31 handed to the initialiser is a byte limit beside the character limit; the other class methods
    // build with 10 and set a character limit only.
    auto bytes = SAAlertView::showWithTitleInputText("T", "", "p", 31, {"A", "B"}, nullptr, nullptr);
    EXPECT_EQ(bytes->inputTextField()->maxBytesLength(), 31);
    EXPECT_EQ(bytes->inputTextField()->maxLength(), 31);
    bytes->removeFromSuperview();
    // The same 31 through this class method stays a character limit, which shows that the byte
    // limit depends on how the alert is built as well as on the number.
    auto plain = SAAlertView::showWithTitleInputTitle("T", "p", 31, {"A", "B"}, nullptr, nullptr);
    EXPECT_EQ(plain->inputTextField()->maxBytesLength(), SDTextLimitNone);
    EXPECT_EQ(plain->inputTextField()->maxLength(), 31);
    plain->removeFromSuperview();
    auto chars = SAAlertView::showWithTitleInputTitle("T", "p", 30, {"A", "B"}, nullptr, nullptr);
    EXPECT_EQ(chars->inputTextField()->maxBytesLength(), SDTextLimitNone);
    chars->removeFromSuperview();
    // A limit of 0: the field's own limit takes the first key, then the alert makes it 10.
    auto zero = SAAlertView::showWithTitleInputTitle("T", "p", 0, {"A", "B"}, nullptr, nullptr);
    ASSERT_TRUE(zero->inputTextField()->becomeFirstResponder());
    UIKeyboard::typeText("#");
    EXPECT_EQ(zero->inputTextField()->text(), "");
    EXPECT_EQ(zero->inputLenth(), 10);
    EXPECT_EQ(zero->inputTextField()->maxLength(), 10);
    // Thirteen letters are sent against the new limit of 10: a to j stay, and k, l and m are
    // dropped.
    UIKeyboard::typeText("abcdefghijklm");
    EXPECT_EQ(zero->inputTextField()->text(), "abcdefghij");
}

TEST_F(SAAlertViewTest, InputRuleForFieldsThatAskTheAlert) {
    auto alert = SAAlertView::showWithTitleInputTitle("T", "p", 4, {"A", "B"}, nullptr, nullptr);
    // This field belongs to neither the alert nor the window. setText can therefore put any
    // starting text in place, and the rule is asked only by the explicit call below.
    auto field = NSNew<UITextField>();
    // Each row gives the text before the edit, the text to insert and the expected answer. The
    // last row takes its answer from SACommonTools, so it checks that the alert agrees with that
    // tool, whichever way the tool decides.
    struct Case {
        const char* name;
        std::string before, replacement;
        bool allowed;
    } cases[] = {
        {"letters", "", "ab", true},
        {"deletion at the limit", "abcd", "", true},
        {"typing at the limit", "abcd", "e", false},
        {"white space", "", "a b", false},
        {"ideographic space", "", "a\u3000", false},
        {"nine-key digit", "", "➌", true},
        {"nine-key digits in order", "", "➋➌", true},
        {"nine-key digits out of order", "", "➌➋", false},
        {"punctuation", "", "a/b", SACommonTools::checkUserNameFormatWithString("a/b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.before);
        // The range is empty and lies at the end of the text, so each case is an insertion there.
        // With a limit of 4, "abcd" plus "e" would make 5 and is refused, while an empty
        // replacement passes although the field is full.
        EXPECT_EQ(alert->shouldChangeCharactersInRange(*field, NSMakeRange(NSString::length(c.before), 0), c.replacement),
                  c.allowed);
    }
    // Both results are one more than the length of the text: 2 + 1 and 0 + 1.
    EXPECT_EQ(SAAlertView::convertToInt("ab"), 3);
    EXPECT_EQ(SAAlertView::convertToInt(""), 1);
}

TEST_F(SAAlertViewTest, PasswordPromptWithEyeReportsBothTexts) {
    std::vector<std::pair<std::string, std::string>> changes;
    NSInteger pressed = -1;
    SAAlertView::Text first, main;
    auto alert = SAAlertView::showWithTitleM(
        "Log in", "Device", "admin", "Password", 20, {"Cancel", "OK"}, UIColor::whiteColor(), true,
        [&](const std::string& a, const std::string& b) { changes.emplace_back(a, b); },
        [&](NSInteger index, const SAAlertView::Text& a, const SAAlertView::Text& b) {
            pressed = index;
            first = a;
            main = b;
        });
    auto field = alert->inputTextField();
    ASSERT_TRUE(field && alert->inputTextField0());
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_TRUE(alert->inputTextField0()->backgroundColor()->isEqual(UIColor::whiteColor()));
    // The eye is the first child of the field's right view, not the right view itself.
    auto eye = std::dynamic_pointer_cast<UIButton>(field->rightView()->subviews().front());
    ASSERT_TRUE(eye);
    alert->showHiddenPwd(eye);
    EXPECT_FALSE(field->isSecureTextEntry());
    alert->showHiddenPwd(eye);
    EXPECT_TRUE(field->isSecureTextEntry());

    ASSERT_TRUE(field->becomeFirstResponder());
    UIKeyboard::typeText("pw");
    EXPECT_TRUE(alert->sureButton()->isEnabled());
    ASSERT_FALSE(changes.empty());
    // The change block gets an empty first text although the upper field shows "admin". The click
    // block below does receive "admin", so the two callbacks differ in what they pass for that
    // field.
    EXPECT_EQ(changes.back(), (std::pair<std::string, std::string>{"", "pw"}));
    alert->buttonClicked(alert->sureButton());
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(first, SAAlertView::Text("admin"));
    EXPECT_EQ(main, SAAlertView::Text("pw"));
    // The alert lets go of its click block once it has closed, and with it of everything the block
    // captured.
    EXPECT_FALSE(alert->buttonClickedBlock());
}

// While the keyboard shows, the box stands 100 higher and the device's orientation notifications are
// off; they come back as they were when the keyboard hides and when the alert closes with it up.
TEST_F(SAAlertViewTest, OrientationNotificationsComeBack) {
    auto device = UIDevice::currentDevice();
    // Begins are counted, and two are made so that the test can tell whether the alert gives back
    // the full count or just switches the notifications on again.
    device->beginGeneratingDeviceOrientationNotifications();
    device->beginGeneratingDeviceOrientationNotifications();
    auto alert = SAAlertView::showWithTitleInputTitle("T", "p", 10, {"Cancel", "OK"}, nullptr, nullptr);
    window->layoutIfNeeded();
    // Taken before the keyboard appears, as both later positions are measured against it.
    const CGFloat centred = CGRectGetMidY(alert->contentView()->frame());

    ASSERT_TRUE(alert->inputTextField()->becomeFirstResponder());
    loop->advance(0.3);
    window->layoutIfNeeded();
    EXPECT_TRUE(alert->isRaisedForKeyboard());
    EXPECT_NEAR(CGRectGetMidY(alert->contentView()->frame()), centred - 100, 0.5);
    // This is false only if the alert has ended both begins; with one left the device would still
    // be generating.
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());

    alert->inputTextField()->resignFirstResponder();
    loop->advance(0.3);
    window->layoutIfNeeded();
    EXPECT_NEAR(CGRectGetMidY(alert->contentView()->frame()), centred, 0.5);
    EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());
    // The count should be 2 again. One end leaves 1 and the device stays on, whereas a single
    // restored begin would have dropped to 0 here.
    device->endGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications()) << "both begins were given back";
    // Brings the count back to 2 for the second half of the test.
    device->beginGeneratingDeviceOrientationNotifications();

    // Closed with the keyboard up.
    ASSERT_TRUE(alert->inputTextField()->becomeFirstResponder());
    // The loop has not been advanced since the field became first responder, so the pause must
    // take effect at once and not after the keyboard's animation.
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
    alert->buttonClicked(button(alert, 0));
    EXPECT_FALSE(alert->superview());
    EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());
    // Two ends take the count from 2 to 0. A begin given back twice would leave the device
    // generating.
    device->endGeneratingDeviceOrientationNotifications();
    device->endGeneratingDeviceOrientationNotifications();
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications()) << "no begin was added";
}

TEST_F(SAAlertViewTest, PictureOfTheAlert) {
    // The veil's brightness is measured below, which needs a known colour behind it.
    window->setBackgroundColor(UIColor::whiteColor());
    auto alert = SAAlertView::showWithTitleDesContentText("Device password", "Enter the device's password", "admin",
                                                          "Password", 20, {"Cancel", "OK"}, nullptr, nullptr);
    loop->advance(0.3);
    window->layoutIfNeeded();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAAlertView-input.png"), 2));
    // The first alert must go before the second is shown, or both would be in the picture and the
    // search by tag could find the wrong one.
    alert->removeFromSuperview();
    // The returned pointer is dropped because the window keeps the alert alive; it is found again
    // by its tag.
    SAAlertView::showWithTitle("Delete the recording?", "It cannot be restored.", {"Cancel", "Delete"}, nullptr);
    loop->advance(0.3);
    window->layoutIfNeeded();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAAlertView-message.png"), 2));
    // At scale 1 a pixel of the bitmap is one point, so frame coordinates can be used as they are.
    auto bitmap = window->snapshotBitmap(1);
    ASSERT_TRUE(bitmap);
    Pixel veil = pixelAtPoint(bitmap, 5, 5);
    // Black at 30 % over white leaves 255 * 0.7 = 178.5.
    EXPECT_NEAR(veil.r, 178, 3) << "white under black at 30 %";
    // The alert fills the window, so the frame of its first subview is also valid in the
    // coordinates of the bitmap.
    CGRect box = window->viewWithTag(SAAlertView::alertTag)->subviews().front()->frame();
    Pixel inside = pixelAtPoint(bitmap, box.origin.x + 8, CGRectGetMidY(box) + 12);
    // Pure white adds up to 765, so the box may fall short of it by less than 25 over the three
    // channels.
    EXPECT_GT(inside.r + inside.g + inside.b, 740);
}

}  // namespace
