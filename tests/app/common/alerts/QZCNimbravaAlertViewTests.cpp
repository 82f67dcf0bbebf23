/*
 * Covers the newer alert class in its two shapes, a sheet at the bottom for lists and a box in the
 * middle for the other styles. Each test builds an alert with one of the initialisers, presses its
 * controls or sends their events, and compares the recorded answers. An answer carries the button
 * index together with the edit text, chosen row, time and number, so one comparison covers all
 * that the delegate hears. Pressing the other button reports and leaves the alert up, while cancel
 * reports and closes it. Device orientation, user defaults and the error presenter are shared
 * state, so the fixture or the test puts them back.
 */
#include <gtest/gtest.h>

#include "Foundation/NSRunLoop.h"

#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/QZAlertView.h"
#include "common/alerts/QZCNimbravaAlertView.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/KeyWindowTest.h"

namespace {

using NimbravaTest::Pixel;
using NimbravaTest::pixelAtPoint;

// One call to the delegate with all its values. The time is optional because styles without a
// picker report none, which differs from an empty string.
struct Answer {
    NSInteger index;
    std::string editText;
    int32_t selectIndex;
    std::optional<std::string> time;
    int32_t value;
    // The generated comparison goes through the members in order, so whole vectors of answers can
    // be compared at once.
    bool operator==(const Answer&) const = default;
};

// Lets GoogleTest print a failed comparison in readable form; "nil" keeps a missing time apart
// from an empty one.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << "(" << a.index << ", \"" << a.editText << "\", " << a.selectIndex << ", "
               << (a.time ? *a.time : "nil") << ", " << a.value << ")";
}

// Answers and dismissals are kept apart, so this recorder tells how many of each came but not
// which came first.
class AnswerRecorder : public QZCNimbravaAlertViewDelegate {
public:
    void nimbravaAlertView(QZCNimbravaAlertView&, NSInteger index, const std::string& editText, int32_t selectIndex,
                           const std::optional<std::string>& time, int32_t value) override {
        answers.push_back({index, editText, selectIndex, time, value});
    }
    void dissMiss() override { ++dismissals; }
    std::vector<Answer> answers;
    int dismissals = 0;
};

class QZCNimbravaAlertViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that the base class already sees it when SetUp() runs.
    QZCNimbravaAlertViewTest() { delegateWindow = true; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The orientation tests count begins from none, whatever an earlier test's views gave back late.
        UIDevice::currentDevice()->resetForTesting();
        recorder = std::make_shared<AnswerRecorder>();
    }
    void TearDown() override {
        // The keyboard goes first: an alert it left paused gives its begins back (and sets "autoLand")
        // before the device and the defaults are reset.
        resetInput();
        loop->advance(1);
        for (const char* key : {"updateDeviceVersion", "autoLand"}) NSUserDefaults::standardUserDefaults()->removeObjectForKey(key);
        UIDevice::currentDevice()->resetForTesting();
        UIApplication::sharedApplication()->resetForTesting();
        KeyWindowTest::TearDown();
    }
    // Builds a list sheet with empty title and message. The index is the preselected row, and -1
    // stands for no choice. The row texts decide between a wheel and tappable rows.
    QZCNimbravaAlertView::Ptr list(const std::vector<std::string>& rows, int32_t index) {
        auto alert = NSAlloc<QZCNimbravaAlertView>();
        alert->initWithTableView("", "", recorder, rows, index, std::string("Cancel"), std::string("OK"));
        return alert;
    }
    // One way to reach the box styles by number. Styles 4 and 5 are given a custom view, the
    // others null. A cancel title is passed for all of them, although style 5 makes no button from
    // it.
    QZCNimbravaAlertView::Ptr styled(NSInteger style, const std::string& title = "Title",
                                     const std::string& message = "Message") {
        auto alert = NSAlloc<QZCNimbravaAlertView>();
        alert->initWithStyle(style, style == 4 || style == 5 ? custom() : nullptr, title, message, "", "", "", {}, {},
                             0, std::nullopt, 10, 0, recorder, std::string("Cancel"), std::string("OK"));
        return alert;
    }
    static UIView::Ptr custom() {
        auto view = NSNew<UIView>();
        view->setFrame(CGRectMake(0, 0, 200, 60));
        return view;
    }
    // Cells come into being during layout, so layout runs first. The button is found by its tag,
    // 1000 plus the row, so row 2 is looked up as 1002. The result is null when the table has no
    // cell for that row at the moment.
    UIButton::Ptr rowButton(const QZCNimbravaAlertView::Ptr& alert, NSInteger row) {
        window->layoutIfNeeded();
        auto cell = alert->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
        if (!cell) return nullptr;
        return std::dynamic_pointer_cast<UIButton>(cell->contentView()->viewWithTag(1000 + row));
    }
    NimbravaTest::ScopedTemporaryHome home;
    std::shared_ptr<AnswerRecorder> recorder;
};

// MARK: - The list sheet

TEST_F(QZCNimbravaAlertViewTest, MinuteRowsFromFiveGiveTheWheel) {
    auto alert = list({"5 min", "10 min", "20 min", "30 min"}, 2);
    EXPECT_FALSE(alert->isTableViewImage());
    // Four rows count as five: (4 + 1) * 40 = 200.
    EXPECT_DOUBLE_EQ(alert->customHeight(), 200);  // 5 rows of 40
    alert->show();
    loop->advance(0.6);
    CGRect sheet = alert->contentView()->frame();
    // The sheet sits on the bottom edge, 667 - 200 = 467, across the full width. Its button bar is
    // at the top, 45 high, and the wheel starts right under it.
    EXPECT_EQ(sheet, CGRectMake(0, 667 - 200, 375, 200));
    EXPECT_EQ(alert->bottomView()->frame(), CGRectMake(0, 0, 375, 45));
    EXPECT_TRUE(alert->tableView()->isHidden());
    ASSERT_TRUE(alert->pickView());
    EXPECT_DOUBLE_EQ(alert->customView()->frame().origin.y, 45);
    EXPECT_EQ(alert->pickView()->selectedRowInComponent(0), 2);
    // The row views are asked for directly, with no view to reuse. The selected row is recognised
    // by its larger font, 16 against 15.
    auto chosen = std::dynamic_pointer_cast<UILabel>(alert->viewForRow(*alert->pickView(), 2, 0, nullptr));
    auto other = std::dynamic_pointer_cast<UILabel>(alert->viewForRow(*alert->pickView(), 1, 0, nullptr));
    ASSERT_TRUE(chosen && other);
    EXPECT_TRUE(chosen->font()->isEqual(UIFont::systemFontOfSize(16)));
    EXPECT_TRUE(other->font()->isEqual(UIFont::systemFontOfSize(15)));

    // Confirming without turning reports the preselected row and keeps the sheet up.
    alert->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Read the answer as button 1, no edit text, row 2, no time and number 0.
    EXPECT_EQ(recorder->answers, (std::vector<Answer>{{1, "", 2, std::nullopt, 0}}));
    EXPECT_TRUE(alert->isOnShowing());
    // Turning the wheel chooses a row; cancel closes the sheet and reports it.
    alert->didSelectRow(*alert->pickView(), 3, 0);
    EXPECT_EQ(alert->tableViewIndex(), 3);
    alert->buttonCancel()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->answers.back(), (Answer{0, "", 3, std::nullopt, 0}));
    // The single dismissal belongs to cancel, as confirming before did not hide the sheet.
    EXPECT_EQ(recorder->dismissals, 1);
    loop->advance(0.6);
    EXPECT_FALSE(alert->superview());
}

TEST_F(QZCNimbravaAlertViewTest, SheetClearsTheHomeIndicator) {
    auto screen = UIScreen::mainScreen();
    // The screen is resized before the alert is built, and all windows are updated, so that the
    // alert measures itself against the taller screen.
    screen->setPortraitSize(CGSizeMake(375, 812));
    window->layoutIfNeeded();
    UIWindow::updateAllWindows();
    auto alert = list({"5 min", "10 min", "20 min", "30 min"}, 2);
    EXPECT_DOUBLE_EQ(alert->bottomMargin(), 34);
    alert->show();
    loop->advance(0.6);
    // The bottom margin of 34 is added to the sheet's height, 200 + 34 = 234, and moves its top to
    // 812 - 234 = 578. The content therefore stays above the indicator while the sheet still
    // reaches the edge.
    EXPECT_EQ(alert->contentView()->frame(), CGRectMake(0, 812 - 200 - 34, 375, 234));
    // Hiding without animation finishes at once, so the sheet is gone before the shared screen
    // gets its usual size back.
    alert->setWithOutAnimation(true);
    alert->hide();
    screen->setPortraitSize(CGSizeMake(375, 667));
}

TEST_F(QZCNimbravaAlertViewTest, OtherRowsGiveTappableRowsEndingInCancel) {
    auto alert = list({"1 min", "3 min"}, 0);
    EXPECT_TRUE(alert->isTableViewImage());
    // Two rows and the added cancel row at 50 each make 150.
    EXPECT_DOUBLE_EQ(alert->customHeight(), 150);
    alert->show();
    loop->advance(0.6);
    EXPECT_TRUE(alert->bottomView()->isHidden());
    EXPECT_EQ(alert->numberOfRowsInSection(*alert->tableView(), 0), 3);
    auto second = rowButton(alert, 1);
    ASSERT_TRUE(second);
    UIEventInjector(window).tap(second);
    // The tapped row arrives twice, as button index 1 for "not cancel" and as row 1 in
    // selectIndex. Row 1 happens to make both equal; the cancel row below shows the difference
    // with index 0 and row 2.
    EXPECT_EQ(recorder->answers, (std::vector<Answer>{{1, "", 1, std::nullopt, 0}}));
    EXPECT_TRUE(alert->isOnShowing()) << "the delegate hides it";

    auto cancel = rowButton(alert, 2);
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(UIViewFinder::viewWithText(cancel->superview(), "Cancel"));
    cancel->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->answers.back(), (Answer{0, "", 2, std::nullopt, 0}));
    EXPECT_FALSE(alert->isOnShowing());
}

// With no delegate a choice has nobody to report to, so an ordinary row leaves the sheet open. The
// cancel row must still close it, or the user would have no button to leave by.
TEST_F(QZCNimbravaAlertViewTest, CancelRowClosesWithoutADelegate) {
    auto alert = NSAlloc<QZCNimbravaAlertView>();
    alert->initWithTableView("", "", {}, {"1 min", "3 min"}, 0, std::string("Cancel"), std::nullopt);
    alert->show();
    loop->advance(0.6);
    auto row = rowButton(alert, 0);
    ASSERT_TRUE(row);
    row->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(alert->isOnShowing()) << "a row without a delegate does nothing";
    rowButton(alert, 2)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(alert->isOnShowing());
}

// Tappable lists measure (rows + 1) * 50, so six rows give 350, and seven are held at 6 * 50 =
// 300. Wheels measure (rows + 1) * 40 up to six heights: eight rows give 240, and an empty list
// gives the one height of 40 and counts as a wheel.
TEST_F(QZCNimbravaAlertViewTest, ListSizesAndVariants) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool tappable;
        CGFloat height;
    } cases[] = {
        {"seven tappable rows stop at six heights", {"1", "2", "3", "4", "6", "7", "8"}, true, 300},
        {"six tappable rows", {"1", "2", "3", "4", "6", "7"}, true, 350},
        {"eight wheel rows", {"5", "10", "15", "20", "25", "30", "35", "40"}, false, 240},
        {"no rows", {}, false, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alert = list(c.rows, 0);
        EXPECT_EQ(alert->isTableViewImage(), c.tappable);
        EXPECT_DOUBLE_EQ(alert->customHeight(), c.height);
    }
    // The isShow twin chooses by its flag, whatever the rows read.
    auto wheel = NSAlloc<QZCNimbravaAlertView>();
    // "1 min" would give tappable rows through the plain initialiser, as in the tests above; the
    // final true forces the wheel.
    wheel->initWithShowCancelSureTableView("", "", recorder, {"1 min"}, 0, std::string("C"), std::string("O"), true);
    EXPECT_FALSE(wheel->isTableViewImage());
}

// The wheel has to rest somewhere, so it shows row 0, but the stored choice remains -1 until the
// user turns it. The answer passes -1 on, and a delegate has to expect that before using it as an
// index.
TEST_F(QZCNimbravaAlertViewTest, WheelWithoutAChoiceReportsMinusOne) {
    auto alert = list({"5", "10"}, -1);
    alert->show();
    loop->advance(0.6);
    EXPECT_EQ(alert->pickView()->selectedRowInComponent(0), 0);
    for (NSInteger row = 0; row < 2; ++row) {
        auto label = std::dynamic_pointer_cast<UILabel>(alert->viewForRow(*alert->pickView(), row, 0, nullptr));
        EXPECT_TRUE(label->font()->isEqual(UIFont::systemFontOfSize(15))) << "no row is drawn dark";
    }
    alert->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->answers.back().selectIndex, -1);
    alert->hide();
}

// MARK: - Showing and hiding

TEST_F(QZCNimbravaAlertViewTest, ShowAndHideOnlyOnce) {
    auto alert = styled(0);
    alert->hide();
    EXPECT_EQ(recorder->dismissals, 0) << "hiding one that does not show changes nothing";
    alert->show();
    alert->show();
    // The second show() adds no second view to the window.
    EXPECT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(alert->alertWindow(), window);
    EXPECT_TRUE(alert->hasAddObservers());
    loop->advance(0.6);
    // The opening animation works on the transform, which must end at identity for the frames read
    // later to be true sizes.
    EXPECT_TRUE(CGAffineTransformIsIdentity(alert->contentView()->transform()));
    EXPECT_DOUBLE_EQ(alert->contentView()->center().x, 187.5);

    // A tap on the box leaves it; a tap on the veil hides it and sends only dissMiss.
    UIEventInjector injector(window);
    // Five points below the top edge on the centre line is inside the box and above its buttons.
    // The veil tap at (20, 20) is left of the box, whose edge is at (375 - 280) / 2 = 47.5.
    injector.tap(CGPointMake(187.5, alert->contentView()->frame().origin.y + 5));
    EXPECT_TRUE(alert->isOnShowing());
    injector.tap(CGPointMake(20, 20));
    EXPECT_FALSE(alert->isOnShowing());
    EXPECT_FALSE(alert->hasAddObservers());
    EXPECT_EQ(recorder->dismissals, 1);
    EXPECT_TRUE(recorder->answers.empty());
    alert->hide();
    EXPECT_EQ(recorder->dismissals, 1);
    loop->advance(0.6);
    EXPECT_FALSE(alert->superview());
}

TEST_F(QZCNimbravaAlertViewTest, WithoutAnimationTheSheetGoesAtOnce) {
    auto alert = list({"1 min", "3 min"}, 0);
    alert->setWithOutAnimation(true);
    alert->show();
    // A step of zero time is enough here: the sheet is already at its final place, 667 - 150 =
    // 517.
    loop->advance(0);
    EXPECT_DOUBLE_EQ(alert->contentView()->frame().origin.y, 667 - 150);
    alert->hide();
    // No loop step comes before this check, so the view has to leave the window inside hide()
    // itself.
    EXPECT_FALSE(alert->superview());
}

// Both classes listen for the same notification, so one post clears a mixture of them. The older
// alert is made with plain init() and no recorder, hence two dismissals for three alerts.
TEST_F(QZCNimbravaAlertViewTest, OnePostHidesBothAlertClasses) {
    auto first = styled(0), second = list({"5", "10"}, 0);
    auto older = NSAlloc<QZAlertView>();
    older->init();
    first->show();
    second->show();
    older->show(nullptr);
    loop->advance(0.6);
    NSNotificationCenter::defaultCenter()->postNotificationName(QZCNimbravaAlertView::hideNotification);
    EXPECT_FALSE(first->isOnShowing());
    EXPECT_FALSE(second->isOnShowing());
    EXPECT_FALSE(older->isOnShowing());
    EXPECT_EQ(recorder->dismissals, 2);
    loop->advance(1);
    EXPECT_TRUE(window->subviews().empty());
}

// Every style shows, answers its other button and stays, and closes by its cancel button or, for the
// style without one, by the notification.
TEST_F(QZCNimbravaAlertViewTest, EveryStyleShowsAndCloses) {
    for (NSInteger style : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}) {
        SCOPED_TRACE("style " + std::to_string(style));
        // Cleared per style so that the count of exactly one answer below holds in each round.
        recorder->answers.clear();
        auto alert = styled(style);
        alert->show();
        loop->advance(0.6);
        ASSERT_TRUE(alert->isOnShowing());
        EXPECT_DOUBLE_EQ(alert->contentView()->frame().size.width, 280);
        ASSERT_TRUE(alert->buttonOther());
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "OK");
        alert->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_EQ(recorder->answers.size(), 1u);
        EXPECT_EQ(recorder->answers[0].index, 1);
        // The two picker styles, 10 and 11, are the ones that fill in a time.
        EXPECT_EQ(recorder->answers[0].time.has_value(), style == 10 || style == 11);
        EXPECT_TRUE(alert->isOnShowing());
        // Style 5 has no cancel button despite the title passed in, and its index is -1. It is
        // closed through the notification, which sends no answer.
        if (style == 5) {
            EXPECT_FALSE(alert->buttonCancel());
            EXPECT_EQ(alert->cancelButtonIndex(), -1);
            NSNotificationCenter::defaultCenter()->postNotificationName(QZCNimbravaAlertView::hideNotification);
        } else {
            ASSERT_TRUE(alert->buttonCancel());
            EXPECT_EQ(alert->cancelButtonIndex(), 0);
            alert->buttonCancel()->sendActionsForControlEvents(UIControlEventTouchUpInside);
            EXPECT_EQ(recorder->answers.back().index, 0);
        }
        EXPECT_FALSE(alert->isOnShowing());
        loop->advance(0.6);
        EXPECT_FALSE(alert->superview());
    }
}

// MARK: - The styles

TEST_F(QZCNimbravaAlertViewTest, MessageSizes) {
    auto untitled = styled(0, "", "One line");
    // The untitled box adds up as 80 above the bar plus the bar's 50, which is 130. A title makes
    // the box 15 higher and starts the body at 40.
    EXPECT_DOUBLE_EQ(untitled->customHeight(), 50);
    EXPECT_DOUBLE_EQ(untitled->contentHeight(), 130);
    EXPECT_DOUBLE_EQ(untitled->bottomView()->frame().origin.y, 80);
    auto titled = styled(0, "Title", "One line");
    EXPECT_DOUBLE_EQ(titled->contentHeight(), 145);
    EXPECT_DOUBLE_EQ(titled->customView()->frame().origin.y, 40);
    // Two buttons share the bar with a divider; one alone sits in the middle.
    EXPECT_EQ(titled->buttonCancel()->frame(), CGRectMake(0, 0, 140, 50));
    EXPECT_EQ(titled->buttonOther()->frame(), CGRectMake(140, 0, 140, 50));
    auto single = NSAlloc<QZCNimbravaAlertView>();
    single->initWithTitle("T", "M", recorder, std::nullopt, std::string("OK"));
    // A lone button keeps its width of 140 and is centred, (280 - 140) / 2 = 70. The older alert
    // class widens it to 220 instead.
    EXPECT_EQ(single->buttonOther()->frame(), CGRectMake(70, 0, 140, 50));
    EXPECT_EQ(single->buttonTitleAtIndex(0), "OK") << "no cancel button: index 0 is the other";
}

TEST_F(QZCNimbravaAlertViewTest, EditFieldRefusesLongNames) {
    std::vector<std::string> errors;
    // The presenter is static and this lambda refers to a local vector, so it has to be cleared
    // before the test ends; otherwise a later refusal would write into a vector that no longer
    // exists.
    QZCNimbravaAlertView::setErrorPresenter([&](const std::string& text) { errors.push_back(text); });
    auto alert = NSAlloc<QZCNimbravaAlertView>();
    alert->initWithEdit("Name", "Type a name", recorder, std::string("Cancel"), std::string("OK"));
    auto field = alert->editTextField();
    EXPECT_EQ(field->placeholder(), "Type a name");
    // The fields of the other styles exist here too but are not placed in a view.
    EXPECT_FALSE(alert->userTextField()->superview());
    // The limit is 20 units, with a Chinese character counting as two: 19 + 1 = 20 passes and 21
    // does not; ten Chinese characters make 20 and pass, eleven make 22 and do not. These
    // characters take three bytes in UTF-8, so the count is not the string's byte size.
    struct Case {
        const char* name;
        std::string before, replacement;
        bool allowed;
    } cases[] = {
        {"20th single-byte character", std::string(19, 'a'), "b", true},
        {"21st single-byte character", std::string(20, 'a'), "b", false},
        {"10th two-byte character", "一二三四五六七八九", "十", true},
        {"11th two-byte character", "一二三四五六七八九十", "百", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.before);
        // An empty range at the end of the text means typing. Its position is measured with
        // NSString::length(), not with the std::string's size, which would lie beyond the end for
        // Chinese text.
        EXPECT_EQ(alert->shouldChangeCharactersInRange(*field, NSMakeRange(NSString::length(c.before), 0),
                                                       c.replacement),
                  c.allowed);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"The name is too long.", "The name is too long."}));
    // Setting the text from code is not checked, so the field can hold 25 characters. Deletion
    // must pass even then, or the user could not get back under the limit.
    field->setText(std::string(25, 'a'));
    EXPECT_TRUE(alert->shouldChangeCharactersInRange(*field, NSMakeRange(24, 1), "")) << "deleting always passes";
    QZCNimbravaAlertView::setErrorPresenter(nullptr);

    alert->setEditText("Garage");
    alert->show();
    alert->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->answers.back().editText, "Garage");
    alert->hide();
}

TEST_F(QZCNimbravaAlertViewTest, LoginFields) {
    auto alert = NSAlloc<QZCNimbravaAlertView>();
    alert->initWithLoginAndPassword("Log in", "", "User", "Password", recorder, std::string("C"), std::string("O"));
    // The user name is filled in without being set, and the field does not react to touches from
    // the start. Enabling is a separate switch, so turning it off leaves the touch setting as it
    // was.
    EXPECT_EQ(alert->userName(), "admin");
    EXPECT_FALSE(alert->userTextField()->isUserInteractionEnabled());
    alert->setUserEditEnable(false);
    EXPECT_FALSE(alert->userTextField()->isEnabled());
    EXPECT_FALSE(alert->userTextField()->isUserInteractionEnabled()) << "only the enabled state changes";
    auto pwd = alert->pwdTextField();
    EXPECT_TRUE(pwd->isSecureTextEntry());
    EXPECT_EQ(pwd->placeholder(), "Password");
    // The eye is the password field's right-hand view, and each accepted press flips the secure
    // entry.
    auto eye = std::dynamic_pointer_cast<UIButton>(pwd->rightView());
    ASSERT_TRUE(eye);
    eye->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(pwd->isSecureTextEntry());
    NSRunLoop::mainRunLoop()->advance(0.6);  // past the repeat-tap guard of plain buttons
    eye->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(pwd->isSecureTextEntry());
    EXPECT_FALSE(alert->editTextField()->superview());
    alert->setPassword("secret");
    EXPECT_EQ(alert->password(), "secret");
    // The sum is 215; the 50 is the same bar height as in the message style.
    EXPECT_DOUBLE_EQ(alert->contentHeight(), 5 + 50 + 160);
}

TEST_F(QZCNimbravaAlertViewTest, AlarmTextAndCloudBadge) {
    // A record is a dictionary as it might arrive from outside, so its values may be strings or
    // numbers: "atype" is read as the string "0" in one record and as the number 0 in another.
    auto make = [&](const NSDictionary& record) {
        auto alert = NSAlloc<QZCNimbravaAlertView>();
        alert->initWithAlarm("Alarm", "", record, recorder, std::string("Ignore"), std::string("View"));
        return alert;
    };
    auto cloud = make({{"atss", PlistValue("2026-12-15 08:30:00")}, {"atype", PlistValue(101)}});
    EXPECT_TRUE(cloud->isCloudAlarm());
    // The message keeps the part of "atss" before the space, the date, and drops the time of day.
    EXPECT_EQ(cloud->messageLable()->text(), "On 2026-12-15: Motion detected (cloud recording)");
    ASSERT_TRUE(cloud->alarmCloudImageView());
    EXPECT_FALSE(cloud->alarmCloudImageView()->isHidden());
    EXPECT_TRUE(cloud->buttonOther()->titleColorForState(UIControlStateNormal)->isEqual(
        UIColor::colorWithRed(0x21 / 255.0, 0xC9 / 255.0, 0xB8 / 255.0, 1)));

    // With "atype" 0 the outcome turns on "cmdType": 5 makes it a sensor alarm, while the record
    // below without that key reads as motion. The colour of the other button changes along with
    // it.
    auto sensor = make({{"atss", PlistValue("2026-12-15 08:30:00")}, {"atype", PlistValue("0")},
                        {"cmdType", PlistValue(5)}});
    EXPECT_FALSE(sensor->isCloudAlarm());
    EXPECT_EQ(sensor->getAlarmMessage(), "On 2026-12-15: Sensor alarm");
    EXPECT_TRUE(sensor->buttonOther()->titleColorForState(UIControlStateNormal)->isEqual(
        UIColor::colorWithRed(1, 0x66 / 255.0, 0x66 / 255.0, 1)));
    auto motion = make({{"atss", PlistValue("2026-12-16 09:00:00")}, {"atype", PlistValue(0)}});
    EXPECT_EQ(motion->getAlarmMessage(), "On 2026-12-16: Motion detected");
}

TEST_F(QZCNimbravaAlertViewTest, UpdateCloseButtonHeldByTheSetting) {
    // With "1" stored here the close button is still shown, but pressing it does nothing and sends
    // no answer. TearDown() removes the key again so that other tests start without it.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("1"), "updateDeviceVersion");
    auto alert = styled(8);
    alert->show();
    loop->advance(0.6);
    EXPECT_EQ(alert->buttonCancel()->superview(), alert->backgroundView()) << "the close button sits on the veil";
    alert->buttonCancel()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(alert->isOnShowing());
    EXPECT_TRUE(recorder->answers.empty());
    // The reminder layout lets it close.
    alert->setIsReminder(true);
    ASSERT_TRUE(alert->checkBgBtn());
    alert->checkBgBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(alert->checkBtnSelected());
    alert->setHiddenSelectBtn(true);
    EXPECT_TRUE(alert->checkBtn()->isHidden());
    NSRunLoop::mainRunLoop()->advance(0.6);  // past the repeat-tap guard of plain buttons
    alert->buttonCancel()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(alert->isOnShowing());
}

TEST_F(QZCNimbravaAlertViewTest, PickersSliderAndProgressReport) {
    auto time = NSAlloc<QZCNimbravaAlertView>();
    // The second argument picks the form: 1 gives style 10 with a time of day, five characters
    // such as "08:30" with the colon at position 2, and 0 gives style 11 with the full date and
    // time. No start date is needed, as the second picker shows.
    time->initWithTimePicker("Start", 1, "", NSDate::dateWithTimeIntervalSince1970(0), recorder, std::string("C"),
                             std::string("O"));
    EXPECT_EQ(time->style(), 10);
    EXPECT_EQ(time->timePicker()->datePickerMode(), UIDatePickerModeTime);
    time->show();
    time->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(recorder->answers.back().time);
    EXPECT_EQ(recorder->answers.back().time->size(), 5u);
    EXPECT_EQ((*recorder->answers.back().time)[2], ':');
    time->hide();

    auto full = NSAlloc<QZCNimbravaAlertView>();
    full->initWithTimePicker("When", 0, "", std::nullopt, recorder, std::string("C"), std::string("O"));
    EXPECT_EQ(full->style(), 11);
    full->show();
    full->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(recorder->answers.back().time);
    EXPECT_EQ(recorder->answers.back().time->size(), 19u);  // yyyy-MM-dd HH:mm:ss
    full->hide();

    auto slider = NSAlloc<QZCNimbravaAlertView>();
    slider->initWithSlider("Sensitivity", "", 10.7f, recorder, std::string("C"), std::string("O"));
    // Fractions are cut off, not rounded: 10.7 becomes 10 and 42.9 becomes 42.
    EXPECT_EQ(slider->value(), 10);
    slider->slider()->setValue(42.9f);
    // Setting a slider's value from code sends no event, so the event is sent by hand to update
    // the label and the stored number.
    slider->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(slider->sliderLable()->text(), "42");
    // The label's right edge stays 10 inside the 280 wide box, whatever the width of its text.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(slider->sliderLable()->frame()), 270);
    slider->show();
    slider->buttonOther()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->answers.back().value, 42);
    slider->hide();

    auto progress = styled(13, "Download", "Waiting");
    // The total is set first, because the percentage is worked out when the value arrives: 30 / 60
    // = 50 %.
    progress->setTotal(60);
    progress->setValue(30);
    loop->advance(1);
    EXPECT_FLOAT_EQ(progress->progressView()->progress(), 0.5f);
    EXPECT_EQ(progress->messageLable()->text(), "Downloading 50%");
    // A total of 0 must not be divided by; the text shows 0 % whatever the value is.
    progress->setTotal(0);
    progress->setValue(5);
    EXPECT_EQ(progress->messageLable()->text(), "Downloading 0%") << "no total: nothing measured";
    loop->advance(1);
}

TEST_F(QZCNimbravaAlertViewTest, SignOutCountdownAnswersByItself) {
    auto alert = styled(0, "Signed in elsewhere", "");
    alert->show();
    // The text starts at 15 at once and drops by one a second: after 14 s it reads 1, and at 15 s
    // it is emptied and the answer goes out by itself. That answer has index 0, the same as
    // pressing cancel.
    alert->setLogout(true);
    EXPECT_EQ(alert->messageLable()->text(), "15 s until you are signed out");
    loop->advance(14);
    EXPECT_EQ(alert->messageLable()->text(), "1 s until you are signed out");
    EXPECT_TRUE(recorder->answers.empty());
    loop->advance(1);
    EXPECT_EQ(alert->messageLable()->text(), "");
    EXPECT_EQ(recorder->answers, (std::vector<Answer>{{0, "", 0, std::nullopt, 0}}));
    loop->advance(3);
    EXPECT_EQ(recorder->answers.size(), 1u) << "the timer stopped";
    alert->hide();
}

// While the keyboard shows the box is 120 higher, "autoLand" is NO and orientation notifications are
// off; they come back when the keyboard hides and when the alert hides with the keyboard up.
TEST_F(QZCNimbravaAlertViewTest, KeyboardRaisesTheBoxAndOrientationComesBack) {
    auto device = UIDevice::currentDevice();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Begins and ends are counted, and this one is the test's own. Tracing the count: 1 here, 0
    // with the keyboard up, 1 when it hides, 0 on the second focus, 1 when the alert hides, and 0
    // after the final end. One begin too many by the alert would keep the device generating at the
    // last line.
    device->beginGeneratingDeviceOrientationNotifications();
    auto alert = NSAlloc<QZCNimbravaAlertView>();
    alert->initWithEdit("Name", "", recorder, std::string("Cancel"), std::string("OK"));
    alert->show();
    loop->advance(0.6);
    // Taken after the opening animation, so the 120 is measured from the resting place.
    const CGFloat top = alert->contentView()->frame().origin.y;

    ASSERT_TRUE(alert->editTextField()->becomeFirstResponder());
    loop->advance(0.3);
    EXPECT_DOUBLE_EQ(alert->contentView()->frame().origin.y, top - 120);
    EXPECT_TRUE(alert->keyboardIsVisible());
    EXPECT_FALSE(defaults->boolForKey("autoLand"));
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());

    alert->editTextField()->resignFirstResponder();
    loop->advance(0.3);
    EXPECT_DOUBLE_EQ(alert->contentView()->frame().origin.y, top);
    EXPECT_TRUE(defaults->boolForKey("autoLand"));
    EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());

    ASSERT_TRUE(alert->editTextField()->becomeFirstResponder());
    // No time has passed since the field took focus, so orientation stops with the focus and not
    // with the end of the keyboard's animation.
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
    // Here the alert goes while the keyboard is still up. Hiding must undo the pause itself, as
    // the keyboard's own hiding may come when the alert no longer listens.
    NSNotificationCenter::defaultCenter()->postNotificationName(QZCNimbravaAlertView::hideNotification);
    EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());
    EXPECT_TRUE(defaults->boolForKey("autoLand"));
    EXPECT_FALSE(alert->keyboardIsVisible());
    device->endGeneratingDeviceOrientationNotifications();
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications()) << "no begin was added";
}

TEST_F(QZCNimbravaAlertViewTest, Pictures) {
    auto sheet = list({"5 min", "10 min", "20 min", "30 min"}, 2);
    sheet->show();
    loop->advance(0.6);
    window->layoutIfNeeded();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("QZCNimbravaAlertView-list.png"), 2));
    // At scale 1 a pixel has the same coordinates as a point, so the positions below can use
    // layout numbers; the PNG is written at scale 2.
    auto bitmap = window->snapshotBitmap(1);
    Pixel veil = pixelAtPoint(bitmap, 10, 10);
    EXPECT_NEAR(veil.r, 128, 3) << "white under black at 50 %";
    // The point is 20 below the sheet's top, inside the 45 high bar and midway between its
    // buttons. Pure white sums to 765, so above 740 leaves a small margin.
    Pixel bar = pixelAtPoint(bitmap, 187, 667 - 200 + 20);
    EXPECT_GT(bar.r + bar.g + bar.b, 740) << "the sheet is white";
    sheet->hide();
    loop->advance(1);

    auto message = styled(0, "Format the SD card?", "Every recording on the card will be erased.");
    message->show();
    loop->advance(0.6);
    window->layoutIfNeeded();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("QZCNimbravaAlertView-message.png"), 2));
    message->hide();
}

}  // namespace
