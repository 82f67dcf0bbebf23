#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSString.h"
#include "support/KeyWindowTest.h"
#include "common/categories/NSString+XXTextField.h"
#include "common/tools/SDTextLimitTool.h"
#include "UIKit/UIPasteboard.h"
#include "UIKit/UITextView.h"
#include "common/controls/XXTextField.h"

namespace {

// ---- The character rules ----

struct EmojiCase {
    const char* name;
    std::string text;
    bool containsEmoji;
    bool hasEmoji;
};

TEST(SDTextLimitToolTest, EmojiTests) {
    const EmojiCase cases[] = {
        {"one emoji", "😀", true, true},
        {"letter then emoji", "a😀", true, false},
        {"keycap", "1\u20E3", true, false},
        {"circled one", "\u2460", false, true},
        {"smiling face U+263B", "\u263B", false, true},
        {"copyright sign", "\u00A9", true, false},
        {"white star", "\u2606", true, true},
        {"CJK", "中文", false, false},
        {"ASCII", "abc 123", false, false},
        {"empty", "", false, false},
        {"family sequence", "👨\u200D👩\u200D👧", true, false},
        {"emoji after CJK", "名字🐱", true, false},
        {"musical symbol U+1D11E", "\U0001D11E", true, true},
        {"supplementary ideograph U+20000", "\U00020000", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SDTextLimitTool::isContainsEmoji(c.text), c.containsEmoji);
        EXPECT_EQ(SDTextLimitTool::hasEmoji(c.text), c.hasEmoji);
    }
}

TEST(SDTextLimitToolTest, CleaningAndCutting) {
    // Everything outside the emoji set goes, and the joiners of emoji sequences with it.
    EXPECT_EQ(SDTextLimitTool::disableEmoji("a😀b★c"), "abc");
    EXPECT_EQ(SDTextLimitTool::disableEmoji("x👨\u200D👩\u200D👧y"), "xy");
    EXPECT_EQ(SDTextLimitTool::disableEmoji("中文，ok\r\n"), "中文，ok\r\n");
    EXPECT_EQ(SDTextLimitTool::filterCharactors("a_b-c€d·中文(1)"), "a_b-cd中文(1)");
    EXPECT_EQ(SDTextLimitTool::filterCharactors("名 字\t!"), "名 字\t!");
    EXPECT_TRUE(SDTextLimitTool::isContainsSpecialCharacters("ab€"));
    EXPECT_FALSE(SDTextLimitTool::isContainsSpecialCharacters("`~!@#$%^&*()-_=+|[{}];:'\",<.>/?"));
    EXPECT_EQ(SDTextLimitTool::filterCharactor("abc", "("), "abc") << "a bad pattern leaves the text";

    struct Cut {
        std::string text;
        uint64_t index;
        std::string expected;
    };
    const Cut cuts[] = {
        {"ab😀", 3, "ab"},        // inside the surrogate pair
        {"ab😀", 2, "ab"},
        {"ab😀", 4, "ab😀"},      // not below the length
        {"abe\u0301", 3, "ab"},  // inside a decomposed é
        {"a👨\u200D👩\u200D👧", 5, "a"},
        {"中文字", 2, "中文"},
        {"", 0, ""},
    };
    for (const auto& c : cuts) EXPECT_EQ(SDTextLimitTool::subStringWith(c.text, c.index), c.expected) << c.text;
}

TEST(SDTextLimitToolTest, NumberPatternsMatchTheWholeText) {
    EXPECT_TRUE(NSStringXXTextField::isTextFieldIntValue("-"));
    EXPECT_TRUE(NSStringXXTextField::isTextFieldIntValue("-12"));
    EXPECT_TRUE(NSStringXXTextField::isTextFieldIntValue(""));
    EXPECT_FALSE(NSStringXXTextField::isTextFieldIntValue("1-"));
    EXPECT_TRUE(NSStringXXTextField::isTextFieldUnsignedIntValue("0123"));
    EXPECT_FALSE(NSStringXXTextField::isTextFieldUnsignedIntValue(""));
    EXPECT_FALSE(NSStringXXTextField::isTextFieldUnsignedIntValue("-1"));
    EXPECT_FALSE(NSStringXXTextField::isTextFieldMatchWithRegularExpression("a", "("));
}

// ---- The field, typed into through the keyboard ----

class XXTextFieldTest : public NimbravaTest::KeyWindowTest<> {
protected:
    XXTextField::Ptr makeField(uint64_t inputType) {
        auto field = NSAlloc<XXTextField>();
        field->initWithFrame(CGRectMake(20, 100, 300, 40));
        field->setInputType(inputType);
        window->addSubview(field);
        field->becomeFirstResponder();
        return field;
    }
};

// One step of a user's editing.
struct Step {
    enum Kind { Type, Paste, Compose, Commit, Select, Delete } kind;
    std::string text;
    NSRange range{};
};
Step type(std::string text) { return {Step::Type, std::move(text)}; }
Step paste(std::string text) { return {Step::Paste, std::move(text)}; }
Step compose(std::string text) { return {Step::Compose, std::move(text)}; }
Step commit(std::string text) { return {Step::Commit, std::move(text)}; }
Step select(NSUInteger location, NSUInteger length) { return {Step::Select, "", NSMakeRange(location, length)}; }
Step del() { return {Step::Delete, ""}; }

struct LimitCase {
    const char* name;
    uint64_t inputType;
    int64_t maxLength;
    int64_t maxBytes;
    const char* language;
    std::vector<Step> steps;
    std::string expected;
    NSRange selection;
    int64_t tag = 0;
};

TEST_F(XXTextFieldTest, LimitsTable) {
    const LimitCase cases[] = {
        {"10 bytes, English keyboard: 10 letters", 0, SDTextLimitNone, 10, "en-US", {type("abcdefghijkl")},
         "abcdefghij", {10, 0}},
        {"10 bytes, zh-Hans: four ideographs (12 bytes) cut to three", 0, SDTextLimitNone, 10, "zh-Hans",
         {type("中文字符")}, "中文字", {3, 0}},
        {"10 bytes, English keyboard: still bytes", 0, SDTextLimitNone, 10, "en-US", {paste("中文字符")}, "中文字",
         {3, 0}},
        {"device-name field counts GB18030 bytes", 0, SDTextLimitNone, 6, "zh-Hans", {type("中文字符")}, "中文字",
         {3, 0}, SADeviceNameTextFieldTag},
        {"device-name field, mixed", 0, SDTextLimitNone, 5, "zh-Hans", {paste("a中b文c")}, "a中b", {3, 0},
         SADeviceNameTextFieldTag},
        {"bytes never split an emoji", 0, SDTextLimitNone, 5, "zh-Hans", {type("a😀b")}, "a😀", {3, 0}},
        {"characters: emoji counts two units", 0, 5, SDTextLimitNone, "en-US", {type("ab😀cd")}, "ab😀c", {5, 0}},
        {"characters: a pair is never split", 0, 4, SDTextLimitNone, "en-US", {type("abc😀")}, "abc", {3, 0}},
        {"characters, zh-Hans: a pair is never split", 0, 4, SDTextLimitNone, "zh-Hans", {type("abc😀")}, "abc",
         {3, 0}},
        {"characters: a joined emoji goes whole", 0, 5, SDTextLimitNone, "en-US", {type("a"), paste("👨\u200D👩\u200D👧")},
         "a", {1, 0}},
        {"characters: a decomposed letter goes whole", 0, 4, SDTextLimitNone, "en-US", {paste("abce\u0301")}, "abc",
         {3, 0}},
        {"paste over a selection keeps the caret", 0, 6, SDTextLimitNone, "en-US",
         {type("abcdef"), select(2, 2), paste("中文字符")}, "ab中文字符", {6, 0}},
        {"paste over a selection, caret inside the kept text", 0, 6, SDTextLimitNone, "en-US",
         {type("abcdef"), select(0, 1), paste("XY")}, "XYbcde", {2, 0}},
        {"composing is left alone, the commit is cut", 0, 3, SDTextLimitNone, "zh-Hans",
         {type("中文"), compose("n"), compose("ni"), compose("nih"), compose("niha"), compose("nihao")}, "中文nihao",
         {7, 0}},
        {"the committed text is cut", 0, 3, SDTextLimitNone, "zh-Hans",
         {type("中文"), compose("ni"), compose("nihao"), commit("你好")}, "中文你", {3, 0}},
        {"any input method: composing is left alone", 0, 2, SDTextLimitNone, "ja-JP",
         {compose("に"), compose("にほ"), compose("にほん")}, "にほん", {3, 0}},
        {"any input method: the commit is cut", 0, 2, SDTextLimitNone, "ja-JP", {compose("にほん"), commit("日本語")},
         "日本", {2, 0}},
        {"bytes: composing is left alone", 0, SDTextLimitNone, 6, "zh-Hans",
         {type("中"), compose("wen"), compose("wenzi")}, "中wenzi", {6, 0}},
        {"bytes: the commit is cut", 0, SDTextLimitNone, 6, "zh-Hans", {type("中"), compose("wenzi"), commit("文字")},
         "中文", {2, 0}},
        {"mask: an emoji goes, the limit waits", 3, 1, SDTextLimitNone, "en-US", {paste("x😀y★")}, "xy", {2, 0}},
        {"mask: the next edit is cut", 3, 1, SDTextLimitNone, "en-US", {paste("x😀y★"), type("z")}, "x", {1, 0}},
        {"mask: special characters go", 3, SDTextLimitNone, SDTextLimitNone, "en-US", {type("ab€c·d")}, "abcd",
         {4, 0}},
        {"mask: a sign counted as emoji but kept by the emoji set", 3, 3, SDTextLimitNone, "en-US", {type("ab©cd")},
         "abc", {3, 0}},
        {"mask, zh-Hans: composing is left alone", 3, 2, SDTextLimitNone, "zh-Hans",
         {type("中"), compose("wen"), commit("文字")}, "中文", {2, 0}},
        {"forbid emoji: the caret returns where the emoji went in", 4, SDTextLimitNone, SDTextLimitNone, "en-US",
         {type("abcd"), select(2, 0), type("😀")}, "abcd", {2, 0}},
        {"forbid emoji: a supplementary ideograph typed goes too", 4, SDTextLimitNone, SDTextLimitNone, "en-US",
         {type("ab\U00020000")}, "ab", {2, 0}},
        {"forbid emoji: plain text is cut", 4, 3, SDTextLimitNone, "en-US", {type("abcd")}, "abc", {3, 0}},
        {"forbid emoji: a kept sign does not stop the cut or move the caret", 4, 3, SDTextLimitNone, "en-US",
         {type("©abc")}, "©ab", {3, 0}},
        {"integer: minus sign first, digits after", 1, SDTextLimitNone, SDTextLimitNone, "en-US", {type("-12-3")},
         "-123", {4, 0}},
        {"unsigned: minus signs refused", 2, SDTextLimitNone, SDTextLimitNone, "en-US", {type("-1-2")}, "12", {2, 0}},
        {"unsigned: deleting everything is accepted", 2, SDTextLimitNone, SDTextLimitNone, "en-US",
         {type("12"), del(), del()}, "", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIKeyboard::setCurrentInputModeLanguage(c.language);
        auto field = makeField(c.inputType);
        field->setTag(c.tag);
        field->setMaxLength(c.maxLength);
        field->setMaxBytesLength(c.maxBytes);
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case Step::Type: ASSERT_TRUE(UIKeyboard::typeText(step.text)); break;
            case Step::Paste:
                UIPasteboard::generalPasteboard()->setString(step.text);
                field->paste();
                break;
            case Step::Compose: ASSERT_TRUE(UIKeyboard::compose(step.text)); break;
            case Step::Commit: ASSERT_TRUE(UIKeyboard::commit(step.text)); break;
            case Step::Select: field->setSelectedRange(step.range); break;
            case Step::Delete: UIKeyboard::pressDelete(); break;
            }
        }
        EXPECT_EQ(field->text(), c.expected);
        EXPECT_EQ(field->selectedRange(), c.selection) << NSStringFromRange(field->selectedRange());
        field->resignFirstResponder();
        field->removeFromSuperview();
    }
}

TEST_F(XXTextFieldTest, PlainInitialiserMasksAndHasNoLimits) {
    auto field = NSNew<XXTextField>();
    EXPECT_EQ(field->inputType(), 3u);
    EXPECT_EQ(field->maxLength(), 2147483647);
    EXPECT_EQ(field->maxBytesLength(), 2147483647);
    EXPECT_EQ(field->delegate().lock().get(), static_cast<UITextFieldDelegate*>(field.get()));
    auto framed = NSAlloc<XXTextField>();
    framed->initWithFrame(CGRectMake(0, 0, 100, 30));
    EXPECT_EQ(framed->inputType(), 0u);
    framed->setInputType(2);
    EXPECT_EQ(framed->keyboardType(), UIKeyboardTypeNumberPad);
    framed->setInputType(4);
    EXPECT_EQ(framed->keyboardType(), UIKeyboardTypeDefault);
}

TEST_F(XXTextFieldTest, BlocksSeeTheLimitedTextAndTheEditingEvents) {
    auto field = makeField(0);
    field->resignFirstResponder();
    field->setMaxLength(3);
    std::vector<std::string> changes, typed;
    std::vector<int64_t> events;
    std::vector<int64_t> locations;
    field->setTextFieldChange([&](XXTextField& f, const std::string& text) {
        changes.push_back(text);
        locations.push_back(f.preLocation());
    });
    field->setInputCharacter([&](XXTextField&, const std::string& text) { typed.push_back(text); });
    field->setNotifyEvent([&](XXTextField&, int64_t event) { events.push_back(event); });
    field->setIsResignKeyboardWhenTapReturn(true);

    field->becomeFirstResponder();
    UIKeyboard::typeText("abcd");
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "abc", "abc"}));
    EXPECT_EQ(typed, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(locations, (std::vector<int64_t>{0, 1, 2, 3}));
    UIKeyboard::pressReturn();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(events, (std::vector<int64_t>{XXTextField::EditingBegan, XXTextField::EditingEnded}));
}

TEST_F(XXTextFieldTest, ReturnKeepsTheKeyboardUnlessAsked) {
    auto field = makeField(0);
    EXPECT_TRUE(field->textFieldShouldReturn(*field));
    EXPECT_TRUE(field->isFirstResponder());
}

// ---- The text-view forms ----

TEST_F(XXTextFieldTest, TextViewCutsKeepWholeCharacters) {
    auto view = UITextView::textViewWithFrame(CGRectMake(0, 0, 200, 100));
    for (const char* language : {"zh-Hans", "en-US"}) {
        SCOPED_TRACE(language);
        UIKeyboard::setCurrentInputModeLanguage(language);
        view->setText("abc😀");
        SDTextLimitTool::restrictionInputTextView(*view, 4, false);
        EXPECT_EQ(view->text(), "abc");
    }
    view->setText("a😀b");
    SDTextLimitTool::restrictionInputTextViewMaskSpecialCharacter(*view, 1, false);
    EXPECT_EQ(view->text(), "ab") << "cleaned, not cut in the same step";
    view->setText("a€b");
    SDTextLimitTool::restrictionInputTextViewMaskSpecialCharacter(*view, 1, false);
    EXPECT_EQ(view->text(), "ab");
    SDTextLimitTool::restrictionInputTextViewMaskSpecialCharacter(*view, 1, false);
    EXPECT_EQ(view->text(), "a");
}

}  // namespace
