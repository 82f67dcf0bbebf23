/*
 * Checks a text field by driving it as a user would, through injected taps and the simulated
 * keyboard, and comparing what its observers saw. Tests share a field in a window and a delegate
 * that logs what it is asked and answers from flags the test sets. Delegate calls, control events
 * and notifications are mostly compared as whole sequences, so order counts as much as content.
 * Notification observers and the init hook outlive a field, so tests that capture locals in them
 * take them out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "ControlTestSupport.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/UIPasteboard.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITextField.h"

namespace {

using ControlTest::EventLog;
using ControlTest::Events;

// One question put to the delegate about an edit. Memberwise equality lets a test compare a whole
// list of edits in one expectation.
struct Change {
    NSRange range;
    std::string replacement;
    bool operator==(const Change&) const = default;
};
// Found by gtest through argument-dependent lookup, so a failed comparison prints ranges and
// replacements instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Change& c) {
    return out << NSStringFromRange(c.range) << " '" << c.replacement << "'";
}

// A delegate that records what it is asked and answers as told.
class RecordingTextFieldDelegate : public NSObject, public UITextFieldDelegate {
public:
    std::vector<Change> changes;
    std::vector<std::string> calls;
    // All bits set means no limit, since no length can exceed it.
    NSUInteger maxLength = ~NSUInteger(0);  // in UTF-16 units
    bool allowBegin = true, allowEnd = true, allowClear = true, returns = true;

    bool textFieldShouldBeginEditing(UITextField&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(UITextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(UITextField&) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(UITextField&) override { calls.push_back("didEnd"); }
    // The field still holds the old text when it asks, so the length to come is the old length
    // less the replaced range plus the replacement: 5 - 0 + 1 = 6 for a "d" typed after "ab😀c",
    // which a limit of 5 refuses. The question is logged before the answer, so refused edits show
    // up too. A deletion, with its empty replacement, always passes, even when the text is already
    // over the limit.
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override {
        changes.push_back({range, replacement});
        NSUInteger after = NSString::length(field.text()) - range.length + NSString::length(replacement);
        return replacement.empty() || after <= maxLength;
    }
    bool textFieldShouldClear(UITextField&) override {
        calls.push_back("shouldClear");
        return allowClear;
    }
    bool textFieldShouldReturn(UITextField&) override {
        calls.push_back("shouldReturn");
        return returns;
    }
};

class UITextFieldTest : public ControlTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        field = UITextField::textFieldWithFrame(CGRectMake(20, 100, 300, 40));
        field->setBorderStyle(UITextBorderStyleRoundedRect);
        window->addSubview(field);
        delegate = NSNew<RecordingTextFieldDelegate>();
        field->setDelegate(delegate);
    }
    UITextField::Ptr field;
    std::shared_ptr<RecordingTextFieldDelegate> delegate;
};

TEST_F(UITextFieldTest, TheDelegateVetoesChangesByUtf16Range) {
    EventLog log;
    log.attach(field, UIControlEventAllEditingEvents);
    int notified = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        UITextFieldTextDidChangeNotification, field, nullptr, [&](const NSNotification&) { ++notified; });

    delegate->maxLength = 5;
    input->tap(field);
    ASSERT_TRUE(field->isEditing());
    ASSERT_TRUE(UIKeyboard::typeText("ab😀cd"));
    // The emoji is two UTF-16 units: "ab😀c" is 5 long and "d" would make 6.
    EXPECT_EQ(field->text(), "ab😀c");
    // Each composed character is asked about on its own, at the caret. The emoji moves the caret
    // from 2 to 4, and the refused "d" is listed last because the delegate logs it before saying
    // no.
    EXPECT_EQ(delegate->changes, (std::vector<Change>{{{0, 0}, "a"}, {{1, 0}, "b"}, {{2, 0}, "😀"}, {{4, 0}, "c"},
                                                      {{5, 0}, "d"}}));
    EXPECT_EQ(field->selectedRange(), NSMakeRange(5, 0));
    EXPECT_EQ(notified, 4);
    Events changed(4, "edit-changed");
    changed.insert(changed.begin(), "edit-begin");
    EXPECT_EQ(log.take(), changed);

    // Deleting backward takes one composed character: the c, then the whole emoji.
    delegate->changes.clear();
    UIKeyboard::pressDelete(2);
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(delegate->changes, (std::vector<Change>{{{4, 1}, ""}, {{2, 2}, ""}}));
    // Text set from code asks nobody and sends nothing.
    field->setText("from code");
    EXPECT_EQ(delegate->changes.size(), 2u);
    // Four insertions and two deletions make six; the refused "d" and setText add none.
    EXPECT_EQ(notified, 6);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(UITextFieldTest, MarkedTextComposesThenCommits) {
    // The application's length limit: one character, applied only when nothing is being composed.
    std::vector<bool> sawMarked;
    field->addTarget(nullptr, [&](const UIControl::Ptr& sender, UIEvent*) {
        auto f = std::static_pointer_cast<UITextField>(sender);
        sawMarked.push_back(f->markedTextRange().has_value());
        // Without the marked-text test the limit would cut "nih" down to "n" in the middle of
        // composition. setText sends no editing event, so shortening the text here does not call
        // this handler again.
        if (!f->markedTextRange() && NSString::length(f->text()) > 1) f->setText(NSString::substringToIndex(f->text(), 1));
    }, UIControlEventEditingChanged);
    field->becomeFirstResponder();
    UIKeyboard::setCurrentInputModeLanguage("zh-Hans");
    EXPECT_EQ(field->textInputMode()->primaryLanguage(), "zh-Hans");

    UIKeyboard::compose("n");
    UIKeyboard::compose("ni");
    UIKeyboard::compose("nih");
    EXPECT_EQ(field->text(), "nih");
    ASSERT_TRUE(field->markedTextRange());
    EXPECT_EQ(*field->markedTextRange(), NSMakeRange(0, 3));
    EXPECT_EQ(field->selectedRange(), NSMakeRange(3, 0));
    UIKeyboard::commit("你好");
    EXPECT_FALSE(field->markedTextRange());
    EXPECT_EQ(field->text(), "你");  // the limit applied once the text was committed
    // Three composing steps ran with a mark and the commit without one. A fifth entry would mean
    // that the handler's own setText had triggered it.
    EXPECT_EQ(sawMarked, (std::vector<bool>{true, true, true, false}));
    // Each step replaces the whole marked run of the step before, so the replaced length grows 0,
    // 1, 2, 3 while the location stays at 0.
    EXPECT_EQ(delegate->changes, (std::vector<Change>{{{0, 0}, "n"}, {{0, 1}, "ni"}, {{0, 2}, "nih"}, {{0, 3}, "你好"}}));

    // Deleting while composing shrinks the marked text; unmarking keeps what is there.
    UIKeyboard::compose("ha");
    // The text is "你ha" here, with the mark at {1, 2}; the deletion takes the "a" and leaves the
    // mark at {1, 1}.
    UIKeyboard::pressDelete();
    EXPECT_EQ(field->text(), "你h");
    EXPECT_EQ(*field->markedTextRange(), NSMakeRange(1, 1));
    field->unmarkText();
    EXPECT_FALSE(field->markedTextRange());
    // With the mark gone the handler's limit counts again: "你h" is two units long, so it is cut to
    // one.
    EXPECT_EQ(field->text(), "你");
}

// Puts a plain field of the same size and style below the secure one, fills it with bullets, and
// expects the two drawings to match pixel for pixel. A wrong bullet count would show as a
// difference.
TEST_F(UITextFieldTest, SecureEntryDrawsBulletsAndNeverShowsTheText) {
    auto plain = UITextField::textFieldWithFrame(CGRectMake(20, 200, 300, 40));
    plain->setBorderStyle(UITextBorderStyleRoundedRect);
    window->addSubview(plain);
    field->setSecureTextEntry(true);
    field->setText("pa😀ss");
    plain->setText("\u2022\u2022\u2022\u2022\u2022");  // one bullet a composed character
    auto bitmap = window->snapshotBitmap();
    size_t differing = 0;
    // The bitmap has two pixels a point: the fields at y 100 and 200 start at rows 200 and 400, 40
    // points of height are 80 rows, and x runs from 20 to 320 points. Rows are found by byte
    // offset before the cast, because bytesPerRow counts bytes, not pixels.
    for (size_t y = 0; y < 80; ++y) {
        const uint32_t* secure = reinterpret_cast<const uint32_t*>(bitmap->data() + (200 + y) * bitmap->bytesPerRow());
        const uint32_t* bullets = reinterpret_cast<const uint32_t*>(bitmap->data() + (400 + y) * bitmap->bytesPerRow());
        for (size_t x = 40; x < 640; ++x) differing += secure[x] != bullets[x];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(field->text(), "pa😀ss");
    EXPECT_EQ(field->description().find("pa"), std::string::npos);
    EXPECT_EQ(field->description().find("ss"), std::string::npos);
    // Set after the searches above, because "Password" contains "ss" itself.
    field->setPlaceholder("Password");
    // The placeholder is given although the field has text, so secure text does not get out this
    // way either.
    EXPECT_EQ(field->textForFinding(), "Password");
    EXPECT_NE(plain->description().find("\u2022"), std::string::npos);
}

TEST_F(UITextFieldTest, TheClearButtonEmptiesTheField) {
    field->setClearButtonMode(UITextFieldViewModeAlways);
    field->setText("hello");
    field->layoutIfNeeded();
    CGRect clear = field->clearButtonRectForBounds(field->bounds());
    // The button is 19 points square and 6 from the right edge, so x is 275; y centres it in the
    // height of 40: (40 - 19) / 2 = 10.5.
    EXPECT_EQ(clear, CGRectMake(300 - 6 - 19, 10.5, 19, 19));
    EXPECT_LE(CGRectGetMaxX(field->textRectForBounds(field->bounds())), clear.origin.x);
    // A null view converts to window coordinates, which the injected tap uses.
    CGPoint at = field->convertPointToView({CGRectGetMidX(clear), CGRectGetMidY(clear)}, nullptr);

    delegate->allowClear = false;
    input->tap(at);
    EXPECT_EQ(field->text(), "hello");
    delegate->allowClear = true;
    EventLog log;
    log.attach(field, UIControlEventEditingChanged);
    UIEventInjector::advance(1);
    input->tap(at);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(log.take(), (Events{"edit-changed"}));
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "shouldClear"), 2);
    // An empty field shows no clear button; while-editing shows it only while editing.
    EXPECT_EQ(field->textRectForBounds(field->bounds()).size.width, 300 - 14);
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    field->resignFirstResponder();
    // Text is put back so that only the lack of editing can keep the button away.
    field->setText("again");
    EXPECT_EQ(field->textRectForBounds(field->bounds()).size.width, 300 - 14);
    field->becomeFirstResponder();
    EXPECT_LT(field->textRectForBounds(field->bounds()).size.width, 300 - 14);
}

TEST_F(UITextFieldTest, BecomingAndResigningFirstResponderPostsTheKeyboard) {
    std::vector<std::string> seen;
    std::vector<NSDictionary> infos;
    std::vector<std::shared_ptr<NSObject>> tokens;
    for (auto& name : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, UIKeyboardWillHideNotification,
                       UIKeyboardDidHideNotification})
        tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
            name, nullptr, nullptr, [&](const NSNotification& n) {
                seen.push_back(n.name());
                infos.push_back(n.userInfo());
            }));
    auto second = UITextField::textFieldWithFrame(CGRectMake(20, 200, 300, 40));
    window->addSubview(second);

    input->tap(field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(seen, (std::vector<std::string>{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification}));
    ASSERT_FALSE(infos.empty());
    // The keyboard is 260 high and slides up from just below the 667-point screen, so it ends at
    // 667 - 260 = 407.
    EXPECT_EQ(CGRectFromString(infos[0][UIKeyboardFrameEndUserInfoKey].stringValue()), CGRectMake(0, 407, 375, 260));
    EXPECT_EQ(CGRectFromString(infos[0][UIKeyboardFrameBeginUserInfoKey].stringValue()), CGRectMake(0, 667, 375, 260));
    EXPECT_DOUBLE_EQ(infos[0][UIKeyboardAnimationDurationUserInfoKey].doubleValue(), 0.25);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldBegin", "didBegin"}));
    EXPECT_TRUE(UIKeyboard::isVisible());

    // Focus moving to another field keeps the keyboard up and announces it again.
    seen.clear();
    input->tap(second);
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(seen, (std::vector<std::string>{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification}));

    seen.clear();
    window->endEditing(true);
    EXPECT_EQ(seen, (std::vector<std::string>{UIKeyboardWillHideNotification, UIKeyboardDidHideNotification}));
    EXPECT_FALSE(UIKeyboard::isVisible());
    for (auto& t : tokens) NSNotificationCenter::defaultCenter()->removeObserver(t);
}

TEST_F(UITextFieldTest, TheDelegateDecidesOnBeginningAndEnding) {
    delegate->allowBegin = false;
    input->tap(field);
    EXPECT_FALSE(field->isFirstResponder());
    delegate->allowBegin = true;
    UIEventInjector::advance(1);
    input->tap(field);
    ASSERT_TRUE(field->isEditing());

    delegate->allowEnd = false;
    delegate->calls.clear();
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // Without force, endEditing passes the delegate's refusal on as its own result.
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(field->isEditing());
    // Forced: the field ends editing whatever the delegate says, and says so.
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->calls.back(), "didEnd");
}

// Whoever resigns the field (focus moving on, endEditing, the field itself), the delegate is asked
// once, and not at all when the end is forced.
TEST_F(UITextFieldTest, EachResignAsksTheDelegateOnce) {
    auto second = UITextField::textFieldWithFrame(CGRectMake(20, 200, 300, 40));
    window->addSubview(second);
    // Clears the log after counting, so a call reports only the questions since the last clearing.
    auto shouldEnds = [&] {
        auto n = std::count(delegate->calls.begin(), delegate->calls.end(), "shouldEnd");
        delegate->calls.clear();
        return n;
    };
    // One way to end editing. asked is the expected number of shouldEnd calls, one in every row,
    // the forced one included; ends is both the result expected from resign and whether the field
    // stops editing.
    struct Case {
        const char* name;
        bool allowEnd;
        std::function<bool()> resign;
        long asked;
        bool ends;
    };
    const std::vector<Case> cases{
        {"focus moves, allowed", true, [&] { return second->becomeFirstResponder(); }, 1, true},
        {"focus moves, refused", false, [&] { return second->becomeFirstResponder(); }, 1, false},
        {"endEditing, allowed", true, [&] { return window->endEditing(false); }, 1, true},
        {"endEditing, refused", false, [&] { return window->endEditing(false); }, 1, false},
        {"endEditing forced, refused", false, [&] { return window->endEditing(true); }, 1, true},
        {"resign, allowed", true, [&] { return field->resignFirstResponder(); }, 1, true},
        {"resign, refused", false, [&] { return field->resignFirstResponder(); }, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one field, so each starts from a known state: a refused row leaves the field
        // editing, and an allowed focus move leaves the second field editing. The forced end
        // covers both.
        window->endEditing(true);
        delegate->allowEnd = true;
        ASSERT_TRUE(field->becomeFirstResponder());
        // Drops the questions of the set-up itself. The row's own answer is put in place only
        // after that, so that it cannot disturb the set-up.
        delegate->calls.clear();
        delegate->allowEnd = c.allowEnd;
        EXPECT_EQ(c.resign(), c.ends);
        EXPECT_EQ(shouldEnds(), c.asked);
        EXPECT_EQ(field->isEditing(), !c.ends);
        // A refused resign does not turn the next one into a forced one.
        if (!c.ends) {
            EXPECT_FALSE(field->resignFirstResponder());
            EXPECT_TRUE(field->isEditing());
        }
    }
    delegate->allowEnd = true;
}

TEST_F(UITextFieldTest, ATapOnTheBackgroundEndsEditingAndATapOnAFieldStartsIt) {
    // The pages' pattern: a tap recognizer on the background ends editing.
    auto tap = NSNew<UITapGestureRecognizer>();
    // The window keeps the recognizer and the recognizer keeps this block, so a strong reference
    // would form a cycle and the window would not be freed.
    std::weak_ptr<UIWindow> weak = window;
    tap->addTarget(nullptr, [weak](UIGestureRecognizer& r) {
        if (r.state() == UIGestureRecognizerStateRecognized)
            if (auto w = weak.lock()) w->endEditing(true);
    });
    window->addGestureRecognizer(tap);
    input->tap(field);
    EXPECT_TRUE(field->isEditing());
    UIEventInjector::advance(1);
    input->tap({200, 500});
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(UIKeyboard::isVisible());
}

TEST_F(UITextFieldTest, ReturnAsksTheDelegateAndEndsOnExit) {
    EventLog log;
    log.attach(field, UIControlEventEditingDidEndOnExit | UIControlEventEditingDidEnd);
    field->becomeFirstResponder();
    UIKeyboard::typeText("go\n");
    EXPECT_EQ(field->text(), "go");  // no line break enters the text
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "shouldReturn"), 1);
    // Someone listens to the exit event: the field resigns.
    EXPECT_EQ(log.take(), (Events{"edit-exit", "edit-end"}));
    EXPECT_FALSE(field->isFirstResponder());

    // A refused return sends no exit event, and the field keeps the focus.
    delegate->returns = false;
    field->becomeFirstResponder();
    UIKeyboard::pressReturn();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(log.take().empty());
}

TEST_F(UITextFieldTest, PlaceholderIsGreyUntilThereIsText) {
    field->setPlaceholder("Device name");
    field->setFont(UIFont::systemFontOfSize(30));
    auto bitmap = window->snapshotBitmap();
    // The darkest pixel of the field is the placeholder's grey, never black.
    int darkest = 255;
    for (size_t y = 200; y < 280; ++y)
        for (size_t x = 60; x < 600; ++x) {
            uint32_t w = reinterpret_cast<const uint32_t*>(bitmap->data() + y * bitmap->bytesPerRow())[x];
            darkest = std::min(darkest, int((w >> 8) & 0xFF));
        }
    // 0.7 * 255 is 178.5, rounded to 179; the tolerance leaves room for rendering.
    EXPECT_NEAR(darkest, 179, 8);  // 70 % grey
    EXPECT_EQ(field->textForFinding(), "Device name");
    field->setText("Cam");
    EXPECT_EQ(field->textForFinding(), "Cam");
}

TEST_F(UITextFieldTest, InitHookRunsForEveryNewField) {
    int runs = 0;
    // The hook belongs to the class, not to one field, so it is taken out again as soon as the
    // field is made; left in, it would write to a dead counter in later tests.
    UITextField::setInitHook([&](UITextField& f) {
        ++runs;
        f.setTintColor(UIColor::redColor());
    });
    auto made = UITextField::textFieldWithFrame(CGRectMake(0, 0, 100, 30));
    UITextField::setInitHook(nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(made->tintColor()->isEqual(UIColor::redColor()));
    // A colour set on the field afterwards wins, as over the appearance proxy.
    made->setTintColor(UIColor::greenColor());
    EXPECT_TRUE(made->tintColor()->isEqual(UIColor::greenColor()));
    UITextField::textFieldWithFrame(CGRectZero);
    EXPECT_EQ(runs, 1);
}

TEST_F(UITextFieldTest, PasteReplacesTheSelectionInOneChange) {
    UIPasteboard::generalPasteboard()->setString(std::string("中文\n😀"));
    field->paste();
    EXPECT_EQ(field->text(), "") << "not editing";
    field->becomeFirstResponder();
    UIKeyboard::typeText("abcdef");
    field->setSelectedRange(NSMakeRange(2, 2));
    delegate->changes.clear();
    field->paste();
    // The selected "cd" is replaced, and the line break arrives as a space, since a field has one
    // line.
    EXPECT_EQ(field->text(), "ab中文 😀ef");
    EXPECT_EQ(delegate->changes, (std::vector<Change>{{{2, 2}, "中文 😀"}}));
    // The caret follows the pasted text: 2 + 5, counting two units for 中文, one for the space and
    // two for the emoji.
    EXPECT_EQ(field->selectedRange(), NSMakeRange(7, 0));
    // A refused paste changes nothing; an empty pasteboard offers nothing.
    delegate->maxLength = 8;
    field->paste();
    EXPECT_EQ(field->text(), "ab中文 😀ef");
    UIPasteboard::generalPasteboard()->setString(std::nullopt);
    delegate->changes.clear();
    field->paste();
    EXPECT_TRUE(delegate->changes.empty());
}

}  // namespace
