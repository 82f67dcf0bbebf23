/*
 * Exercises the alert from its measured layout to its closing, on a window and a run loop that the
 * test steps by hand. Callbacks land in one shared list of strings, so a test can compare the
 * order in which closing, the delegate and the block are heard. Most cases build an alert with a
 * helper, show it, send real taps or notifications, and then advance the loop past the fade. The
 * "is showing" state changes at once while the view leaves the window later, so the two are
 * checked at different times. Two user defaults decide whether the video button works and have to
 * be set before the alert is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "OverlayTestSupport.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIViewFinder.h"
#include "common/alerts/QZAlertView.h"
#include "common/tools/QZCUserDefaultsTools.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Pixel;

// Both callbacks append to the same vector, which is what makes their relative order testable: a
// confirmed tap reads "dissMiss", "clicked 1". Tests clear the list before a new scenario, because
// an earlier hide() has already added its own "dissMiss".
struct AlertRecorder : QZAlertViewDelegate {
    std::vector<std::string> calls;
    void alertView(QZAlertView&, NSInteger index) override { calls.push_back("clicked " + std::to_string(index)); }
    void dissMiss() override { calls.push_back("dissMiss"); }
};

class QZAlertViewTest : public NimbravaTest::OverlayTest {
protected:
    // Both flags start as false, so a "watchVideo" button is inactive unless a test sets the
    // address flag itself. The base set-up runs first.
    void SetUp() override {
        OverlayTest::SetUp();
        recorder = std::make_shared<AlertRecorder>();
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool(false, "isVideoAddress");
        defaults->setBool(false, "isDownLoadAlarmApic");
    }
    // Builds an alert without showing it. An absent title is std::nullopt, which is how a case
    // asks for no cancel or no other button. The custom view comes last here so that it can be
    // left out, though the initialiser takes it third.
    QZAlertView::Ptr alert(NSInteger style, int headType, QZAlertView::Title title, QZAlertView::Title message,
                           QZAlertView::Title cancel, QZAlertView::Title other, UIView::Ptr custom = nullptr) {
        auto view = NSAlloc<QZAlertView>();
        view->initWithStyle(style, headType, custom, title, message, std::nullopt, std::nullopt, std::nullopt,
                            recorder, cancel, other);
        return view;
    }
    // The 255.0 matters: with integer division every component below 255 would become 0.
    static UIColor::Ptr rgb(int r, int g, int b) {
        return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1);
    }
    // A missing colour compares as false, so the expectation fails instead of following a null
    // pointer.
    static bool sameColor(const UIColor::Ptr& a, const UIColor::Ptr& b) { return a && b && a->isEqual(b); }
    // This point lies on the veil beside the panel; the drawing test reads its dimmed pixel at the
    // same place.
    void tapOutside() { UIEventInjector(window).tap(CGPointMake(20, 40)); }

    NimbravaTest::ScopedTemporaryHome home;
    std::shared_ptr<AlertRecorder> recorder;
};

// The content height is a sum of head, top padding, body and button bar, and each row supplies the
// parts that its style and head type should give. The message height is measured, not tabulated,
// so the table does not depend on font metrics.
TEST_F(QZAlertViewTest, TheLayoutNumbersFollowTheStyleHeadAndContent) {
    // Expected heads come from the pictures' own sizes, so exchanging a picture moves both sides
    // of the comparison. For the "error" row, head and padding add up to head + (head2 - head +
    // 15) = head2 + 15.
    const CGFloat head = UIImage::imageNamed("title_popup_01")->size().height - 8;
    const CGFloat head2 = UIImage::imageNamed("title_popup_02")->size().height;
    auto custom = UIView::viewWithFrame(CGRectMake(0, 0, 280, 120));
    struct Case {
        const char* name;
        NSInteger style;
        int headType;
        bool message;
        bool withCustom;
        CGFloat imgHeight, padding, customHeightWithoutMessage, bar;
    };
    // Worked through the sum: "edit" gives head + 0 + 48 + 46 = head + 94, "login" gives head + 86
    // + 46 = head + 132, and "head type 7" gives head + 10 + 120 + 46 = head + 176. Style 6 has no
    // button bar, hence its 0 although both button titles are passed.
    const std::vector<Case> cases = {
        {"plain", 0, 0, true, false, head, 0, 0, 46},
        {"error", 3, -1, true, false, head, head2 - head + 15, 0, 46},
        {"no head", 0, 2, true, false, 0, 0, 0, 46},
        {"head type 7", 4, 7, false, true, head + 10, 0, 120, 46},
        {"custom without bar", 6, 1, false, true, head, 0, 120, 0},
        {"edit", 1, 1, false, false, head, 0, 48, 46},
        {"login", 5, 1, false, false, head, 0, 86, 46},
        {"empty", 0, 1, false, false, head, 0, 0, 46},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is wrapped in Title explicitly because a string literal and std::nullopt have
        // no common type for the conditional operator.
        auto view = alert(c.style, c.headType, "Title", c.message ? QZAlertView::Title("A short message") : std::nullopt,
                          "Cancel", "OK", c.withCustom ? custom : nullptr);
        EXPECT_DOUBLE_EQ(view->contentWidth(), 280);
        EXPECT_DOUBLE_EQ(view->titleImgHeight(), c.imgHeight);
        EXPECT_DOUBLE_EQ(view->paddingTop(), c.padding);
        EXPECT_DOUBLE_EQ(view->titleHeight(), 25);
        // A message adds its measured height plus a gap of 10 to whatever else the body holds.
        CGFloat body = c.customHeightWithoutMessage + (c.message ? view->messageHeight() + 10 : 0);
        EXPECT_DOUBLE_EQ(view->customHeight(), body);
        EXPECT_DOUBLE_EQ(view->contentHeight(), c.imgHeight + c.padding + body + c.bar);
        EXPECT_EQ(view->contentView()->frame().size, CGSizeMake(280, view->contentHeight()));
        // The expected height above is built from messageHeight() itself, so a message measured as
        // 0 would still satisfy it; this check rules that out.
        if (c.message) {
            EXPECT_GT(view->messageHeight(), 10);
        }
    }
    // The panel is centred and raised by half the title height.
    auto view = alert(0, 0, "Title", "Message", "Cancel", std::nullopt);
    // Half of the title's 25 is 12.5, so the centre sits at 333.5 - 12.5 = 321.
    EXPECT_DOUBLE_EQ(view->contentView()->center().y, 667 / 2.0 - 12.5);
    EXPECT_DOUBLE_EQ(alert(0, 0, std::nullopt, "Message", "Cancel", std::nullopt)->titleHeight(), 0);
}

// A cancel button that stands alone takes style 1 under heads 1 and -1 and style 2 under heads 3
// and 0; beside a second button it has style 2. The title colour depends on the head as well:
// heads 3 and 7 keep style 2 but show a colour other than the (112, 112, 130) that style 2 gives
// by itself.
TEST_F(QZAlertViewTest, ButtonsTakeTheirStylesFramesAndColours) {
    struct Case {
        const char* name;
        int headType;
        QZAlertView::Title cancel, other;
        NSInteger cancelStyle;
        UIColor::Ptr cancelColor;
    };
    const std::vector<Case> cases = {
        {"only cancel, head 1", 1, "Cancel", std::nullopt, 1, rgb(44, 158, 254)},
        {"only cancel, head -1", -1, "Cancel", std::nullopt, 1, rgb(44, 158, 254)},
        {"only cancel, head 3", 3, "Cancel", std::nullopt, 2, rgb(44, 158, 254)},
        {"only cancel, head 0", 0, "Cancel", std::nullopt, 2, rgb(112, 112, 130)},
        {"both, head 1", 1, "Cancel", "OK", 2, rgb(112, 112, 130)},
        {"both, head 7", 7, "Cancel", "OK", 2, rgb(51, 51, 51)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = alert(0, c.headType, "T", "M", c.cancel, c.other);
        // An assertion, since the lines below dereference the button.
        ASSERT_TRUE(view->buttonCancel());
        EXPECT_EQ(view->cancelButtonIndex(), 0);
        EXPECT_EQ(view->buttonCancel()->buttonStyle(), c.cancelStyle);
        EXPECT_TRUE(sameColor(view->buttonCancel()->titleColorForState(UIControlStateNormal), c.cancelColor));
        EXPECT_DOUBLE_EQ(view->buttonCancel()->titleLabel()->font()->pointSize(), 16);
        // Two buttons halve the 280 wide bar, 140 each. One alone is inset by 30 on both sides,
        // 280 - 60 = 220. Asking for the title of a button that does not exist gives an empty
        // string.
        if (c.other) {
            EXPECT_EQ(view->buttonCancel()->frame(), CGRectMake(0, 0, 140, 46));
            EXPECT_EQ(view->buttonOther()->frame(), CGRectMake(140, 0, 140, 46));
            EXPECT_EQ(view->buttonTitleAtIndex(1), "OK");
        } else {
            EXPECT_EQ(view->buttonCancel()->frame(), CGRectMake(30, 0, 220, 46));
            EXPECT_FALSE(view->buttonOther());
            EXPECT_EQ(view->buttonTitleAtIndex(1), "");
        }
        EXPECT_EQ(view->buttonTitleAtIndex(0), "Cancel");
        EXPECT_EQ(view->buttonCancel()->superview(), view->bottomView());
    }
    // Head type 6 fills the buttons with a background colour, so the other button's title turns
    // white.
    auto both6 = alert(0, 6, "T", "M", "No", "Yes");
    EXPECT_TRUE(sameColor(both6->buttonOther()->backgroundColor(), rgb(44, 158, 254)));
    EXPECT_TRUE(sameColor(both6->buttonOther()->titleColorForState(UIControlStateNormal), UIColor::whiteColor()));
    EXPECT_TRUE(sameColor(both6->buttonCancel()->backgroundColor(), rgb(247, 247, 247)));
    // Without a cancel title there is no button, and its index is -1 instead of 0.
    auto none = alert(0, 1, "T", "M", std::nullopt, std::nullopt);
    EXPECT_EQ(none->cancelButtonIndex(), -1);
    EXPECT_FALSE(none->buttonCancel());
    // Style 6 drops the whole bar even though both titles are given, so bottomView() is null and
    // no button is made.
    EXPECT_TRUE(alert(6, 1, "T", std::nullopt, "Cancel", "OK")->bottomView() == nullptr);
    EXPECT_FALSE(alert(6, 1, "T", std::nullopt, "Cancel", "OK")->buttonCancel());
}

TEST_F(QZAlertViewTest, TheWatchVideoButtonIsActiveOnlyWithAVideoAddressAndNoPictureDownload) {
    const std::string watch = NSLocalizedString("watchVideo", "");
    auto picture = UIView::viewWithFrame(CGRectMake(0, 0, 280, 160));
    // Neither flag is set yet, so there is no video address and the button gets the pale title.
    auto pale = alert(4, 7, "Alarm", std::nullopt, "Close", watch, picture);
    EXPECT_TRUE(sameColor(pale->buttonOther()->titleColorForState(UIControlStateNormal), rgb(176, 218, 254)));
    pale->show(root);
    UIEventInjector(window).tap(pale->buttonOther());
    // The tap on the pale button is swallowed: it neither reports a click nor counts as a touch
    // outside, although head type 7 closes on such touches.
    EXPECT_TRUE(pale->isOnShowing());
    EXPECT_TRUE(recorder->calls.empty());
    pale->hide();
    loop->advance(0.6);

    struct Case {
        bool address, downloading, active;
    };
    // Together with the pale alert above, where both flags are false, these rows cover the four
    // combinations. The flags are written before alert() builds the view, and the button is active
    // just for address without download.
    for (auto c : std::vector<Case>{{true, false, true}, {true, true, false}, {false, true, false}}) {
        NSUserDefaults::standardUserDefaults()->setBool(c.address, "isVideoAddress");
        NSUserDefaults::standardUserDefaults()->setBool(c.downloading, "isDownLoadAlarmApic");
        auto view = alert(4, 7, "Alarm", std::nullopt, "Close", watch, picture);
        // An inactive button has no action registered at all, so the list of actions tells the two
        // states apart without a tap.
        EXPECT_EQ(!view->buttonOther()->actions().empty(), c.active);
    }
    NSUserDefaults::standardUserDefaults()->setBool(true, "isVideoAddress");
    NSUserDefaults::standardUserDefaults()->setBool(false, "isDownLoadAlarmApic");
    auto watchAlert = alert(4, 7, "Alarm", std::nullopt, "Close", watch, picture);
    EXPECT_TRUE(sameColor(watchAlert->buttonOther()->titleColorForState(UIControlStateNormal), rgb(0, 149, 255)));
    // Hiding the pale alert has left a "dissMiss" in the list, which would spoil the exact
    // comparison below.
    recorder->calls.clear();
    watchAlert->show(root);
    UIEventInjector(window).tap(watchAlert->buttonOther());
    // Closing is reported before the click, so a delegate that handles the index already finds the
    // alert hidden.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"dissMiss", "clicked 1"}));
    loop->advance(0.6);
    EXPECT_FALSE(watchAlert->superview());
}

TEST_F(QZAlertViewTest, CancelHidesThenTellsTheDelegateThenTheBlock) {
    auto view = alert(0, 1, "Delete", "Delete the device?", "Cancel", "OK");
    // The block writes into the delegate's list, which puts its place after "clicked 0" under
    // test.
    view->setClickedButtonAtIndex([this](NSInteger index) { recorder->calls.push_back("block " + std::to_string(index)); });
    view->show(root);
    // The alert is added to the window, not to the view of the controller passed to show().
    EXPECT_EQ(view->superview(), window);
    EXPECT_EQ(view->alertWindow(), window);
    EXPECT_TRUE(view->isOnShowing());
    auto cancel = UIViewFinder::viewWithText(window, "Cancel", true);
    ASSERT_TRUE(cancel);
    UIEventInjector(window).tap(cancel);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"dissMiss", "clicked 0", "block 0"}));
    // The state and the observers go at the tap itself, before any time passes; the view stays for
    // its fade. It is still there after 0.29 s and gone after 0.29 + 0.25 = 0.54 s, which is why
    // the other tests advance by 0.6.
    EXPECT_FALSE(view->isOnShowing());
    EXPECT_FALSE(view->hasAddObservers());
    loop->advance(0.29);
    EXPECT_EQ(view->superview(), window);  // fading
    loop->advance(0.25);
    EXPECT_FALSE(view->superview());

    // The other button with clickHidden leaves the alert open.
    recorder->calls.clear();
    auto stays = alert(0, 1, "T", "M", "Cancel", "OK");
    // Despite its name the flag keeps the alert up: the click is reported with no "dissMiss"
    // before it, and the test has to call hide() itself.
    stays->setClickHidden(true);
    stays->show(root);
    UIEventInjector(window).tap(stays->buttonOther());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked 1"}));
    EXPECT_TRUE(stays->isOnShowing());
    stays->hide();
    loop->advance(0.6);
}

TEST_F(QZAlertViewTest, TouchesOutsideTheButtonsCloseOnlyAlertsOfTheOpenHeadTypes) {
    // Head type -1 ignores touches both on the veil and on the panel's own background, so nothing
    // reaches the delegate.
    auto error = alert(3, -1, "", "The password is wrong", "OK", std::nullopt);
    error->show(root);
    tapOutside();
    UIEventInjector(window).tap(error->contentBg());
    EXPECT_TRUE(error->isOnShowing());
    EXPECT_TRUE(recorder->calls.empty());
    error->hide();
    loop->advance(0.6);

    recorder->calls.clear();
    auto picture = alert(4, 7, "Alarm", std::nullopt, "Close", NSLocalizedString("check_pic", ""),
                         UIView::viewWithFrame(CGRectMake(0, 0, 280, 100)));
    picture->show(root);
    tapOutside();
    EXPECT_FALSE(picture->isOnShowing());
    // Closing by a touch outside sends no index. A delegate that waits for a click hears of this
    // way out through dissMiss() alone.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"dissMiss"}));
    loop->advance(0.6);
    EXPECT_FALSE(picture->superview());
}

TEST_F(QZAlertViewTest, AnAlertWithoutAButtonThatClosesItClosesOnATouchWhateverItsHead) {
    // A picker in the button-less style with a head type that ignores touches could never be closed.
    auto picker = alert(6, 1, "Time", std::nullopt, "Cancel", "OK", UIView::viewWithFrame(CGRectMake(0, 0, 280, 200)));
    picker->show(root);
    tapOutside();
    EXPECT_FALSE(picker->isOnShowing());
    loop->advance(0.6);

    // Likewise an alert whose only button is the inactive "watchVideo".
    auto onlyPale = alert(4, 1, "Alarm", std::nullopt, std::nullopt, NSLocalizedString("watchVideo", ""),
                          UIView::viewWithFrame(CGRectMake(0, 0, 280, 100)));
    onlyPale->show(root);
    tapOutside();
    EXPECT_FALSE(onlyPale->isOnShowing());
    loop->advance(0.6);
}

TEST_F(QZAlertViewTest, ShowingTwiceAndHidingWhenHiddenChangeNothing) {
    auto view = alert(0, 0, "T", "M", "Cancel", std::nullopt);
    // Hiding an alert that was not shown must not send "dissMiss".
    view->hide();
    EXPECT_TRUE(recorder->calls.empty());
    view->show(root);
    // The flag is raised between the two calls to prove that the second show() still clears it,
    // even though it does not add the view again.
    QZCUserDefaultsTools::keyboardShowStatus(true);
    view->show(root);
    EXPECT_FALSE(QZCUserDefaultsTools::isKeyboardShow());
    size_t count = 0;
    for (auto& subview : window->subviews()) count += subview == view;
    EXPECT_EQ(count, 1u);
    view->hide();
    view->hide();
    // Three calls to hide(), one before showing and two after, leave a single "dissMiss".
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"dissMiss"}));
    loop->advance(0.6);
}

TEST_F(QZAlertViewTest, NotificationsHideShowingAlerts) {
    auto first = alert(0, 1, "A", "M", "Cancel", std::nullopt);
    auto second = alert(0, 1, "B", "M", "Cancel", std::nullopt);
    first->show(root);
    second->show(root);
    // Observers run during the post, so the state is checked with no loop step in between; the
    // fade alone needs time.
    NSNotificationCenter::defaultCenter()->postNotificationName("QZAlertViewHideNotification");
    EXPECT_FALSE(first->isOnShowing());
    EXPECT_FALSE(second->isOnShowing());
    loop->advance(0.6);
    EXPECT_FALSE(first->superview());

    // The two notifications differ: "removeAlertView" passes over an alert with this flag set,
    // which therefore has to be hidden by hand at the end.
    auto keeps = alert(0, 1, "C", "M", "Cancel", std::nullopt);
    keeps->setIsNotAutoHideWhenEnterBackground(true);
    auto leaves = alert(0, 1, "D", "M", "Cancel", std::nullopt);
    keeps->show(root);
    leaves->show(root);
    NSNotificationCenter::defaultCenter()->postNotificationName("removeAlertView");
    EXPECT_TRUE(keeps->isOnShowing());
    EXPECT_FALSE(leaves->isOnShowing());  // also with head type 1, which ignores touches
    keeps->hide();
    loop->advance(0.6);
}

// This alert does not bring its own fields here: the test creates them, hands them over and places
// them in the custom view. Focus then drives the panel up by 120 and back, and the shared keyboard
// flag follows.
TEST_F(QZAlertViewTest, TheKeyboardRaisesThePanelAndReturnMovesToThePassword) {
    auto view = NSAlloc<QZAlertView>();
    view->initWithLoginAndPassword("Sign in", 1, "Device login", "User", "Password", recorder, "Cancel", "OK");
    auto user = NSNew<UITextField>();
    auto password = NSNew<UITextField>();
    user->setFrame(CGRectMake(15, 40, 250, 30));
    password->setFrame(CGRectMake(15, 78, 250, 30));
    view->setUserTextField(user);
    view->setPwdTextField(password);
    view->customView()->addSubview(user);
    view->customView()->addSubview(password);
    view->setUserName("admin");
    view->setPassword("secret");
    EXPECT_EQ(view->userName(), "admin");
    EXPECT_EQ(view->password(), "secret");
    EXPECT_EQ(view->editText(), "");  // no edit field
    view->setUserEditEnable(false);
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(view->userEditEnable());
    // The field must be enabled again, because a disabled text field refuses to become first
    // responder further down.
    view->setUserEditEnable(true);
    view->show(root);

    // The resting position is read after show() and before the keyboard, as the base for both
    // later comparisons.
    CGFloat y = view->contentView()->center().y;
    ASSERT_TRUE(user->becomeFirstResponder());
    loop->advance(0.3);
    EXPECT_TRUE(view->keyboardIsVisible());
    EXPECT_TRUE(QZCUserDefaultsTools::isKeyboardShow());
    EXPECT_DOUBLE_EQ(view->contentView()->center().y, y - 120);
    // Return in the user field passes focus on, so the keyboard stays up; return in the password
    // field gives focus away and lets the panel come back down.
    EXPECT_TRUE(view->textFieldShouldReturn(*user));
    EXPECT_TRUE(password->isFirstResponder());
    EXPECT_TRUE(view->textFieldShouldReturn(*password));
    loop->advance(0.3);
    EXPECT_FALSE(password->isFirstResponder());
    EXPECT_FALSE(view->keyboardIsVisible());
    EXPECT_FALSE(QZCUserDefaultsTools::isKeyboardShow());
    EXPECT_DOUBLE_EQ(view->contentView()->center().y, y);
    view->hide();
    loop->advance(0.6);
}

TEST_F(QZAlertViewTest, DrawsTheDimmedWindowWithTheWhitePanel) {
    auto view = alert(0, 1, "Tips", "The device is offline. Check its power and network, then try again.", "Cancel",
                      "OK");
    view->show(root);
    loop->runUntilIdle();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("qz_alert_view.png")));
    Pixel veil = windowPixel(20, 40);  // white under black at 50 %
    // White under half-opaque black is 255 * 0.5 = 127.5, with a tolerance of 3.
    EXPECT_NEAR(veil.r, 128, 3);
    CGRect panel = view->contentView()->frame();
    // The bar takes the lowest 46 points, so 60 above the bottom edge is 14 above the bar, and 5
    // from the left edge keeps clear of the text.
    Pixel inside = windowPixel(CGRectGetMinX(panel) + 5, CGRectGetMaxY(panel) - 60);
    EXPECT_TRUE(inside.r == 255 && inside.g == 255 && inside.b == 255) << inside;
    view->hide();
    loop->advance(0.6);
}

// Giving a view controller in the data is enough to show the alert during initialisation; show()
// is not called. The empty cancel title makes no button, so "OK" gets the single-button frame, and
// the empty title takes no height.
TEST_F(QZAlertViewTest, TheDataFormTreatsEmptyTitlesAsAbsentAndShowsAtOnce) {
    QZAlertView::Data data;
    data.customStyle = 4;
    data.headType = 1;
    data.title = "";
    data.custom = UIView::viewWithFrame(CGRectMake(0, 0, 280, 90));
    data.cancelTitle = "";
    data.otherTitle = "OK";
    data.viewController = root;
    auto view = NSAlloc<QZAlertView>();
    view->initWithData(data);
    EXPECT_TRUE(view->isOnShowing());
    EXPECT_EQ(view->superview(), window);
    EXPECT_FALSE(view->buttonCancel());
    EXPECT_EQ(view->buttonOther()->frame(), CGRectMake(30, 0, 220, 46));
    EXPECT_DOUBLE_EQ(view->titleHeight(), 0);
    EXPECT_EQ(data.custom->superview(), view->customView());
    UIEventInjector(window).tap(view->buttonOther());
    EXPECT_FALSE(view->isOnShowing());
    loop->advance(0.6);
}

TEST(QZAlertButtonTest, TheStyleSetsTheTitleColour) {
    auto rgb = [](int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); };
    struct Case {
        NSInteger style;
        UIColor::Ptr color;
    };
    // Style 5 is not one the button knows, so the red set beforehand survives. For 0, 1 and 2 the
    // style overwrites it, which means a custom title colour has to be set after the style.
    for (auto& c : std::vector<Case>{{0, rgb(112, 112, 130)}, {2, rgb(112, 112, 130)}, {1, rgb(44, 158, 254)},
                                     {5, UIColor::redColor()}}) {
        auto button = QZAlertButton::button();
        button->setTitleColor(UIColor::redColor(), UIControlStateNormal);
        button->setButtonStyle(c.style);
        EXPECT_EQ(button->buttonStyle(), c.style);
        EXPECT_TRUE(button->titleColorForState(UIControlStateNormal)->isEqual(c.color));
        EXPECT_TRUE(button->positiveColor()->isEqual(rgb(19, 206, 167)));
        EXPECT_TRUE(button->negativeColor()->isEqual(UIColor::whiteColor()));
    }
}

}  // namespace
