/*
 * Exercises a multi-line text view through taps and the simulated keyboard: editing, layout,
 * composed input, its placeholder label and its font hook. The delegate writes what it hears into
 * one list of strings, so a test sees questions, changes and the start and end of editing in a
 * single order. Expected heights are worked out from font metrics or from a separate layout run.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextView.h"

namespace {

class Delegate : public NSObject, public UITextViewDelegate {
public:
    std::vector<std::string> calls;
    bool returnDismisses = false;
    // Logs first, so a refused edit is listed too. When return dismisses, resigning here runs
    // textViewDidEndEditing before this call returns; answering false then keeps the line break
    // out of the text.
    bool shouldChangeTextInRange(UITextView& view, NSRange range, const std::string& text) override {
        calls.push_back("change " + NSStringFromRange(range) + " " + text);
        if (returnDismisses && text == "\n") {
            view.resignFirstResponder();
            return false;
        }
        return true;
    }
    void textViewDidChange(UITextView&) override { calls.push_back("didChange"); }
    void textViewDidBeginEditing(UITextView&) override { calls.push_back("didBegin"); }
    void textViewDidEndEditing(UITextView&) override { calls.push_back("didEnd"); }
};

class UITextViewTest : public ControlTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        view = UITextView::textViewWithFrame(CGRectMake(20, 100, 200, 120));
        window->addSubview(view);
        delegate = NSNew<Delegate>();
        view->setDelegate(delegate);
    }
    UITextView::Ptr view;
    std::shared_ptr<Delegate> delegate;
};

TEST_F(UITextViewTest, TypingAsksTheDelegateAndPostsChanges) {
    int notified = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        UITextViewTextDidChangeNotification, view, nullptr, [&](const NSNotification&) { ++notified; });
    input->tap(view);
    ASSERT_TRUE(view->isEditing());
    EXPECT_TRUE(UIKeyboard::isVisible());
    UIKeyboard::typeText("a\nb");
    EXPECT_EQ(view->text(), "a\nb");
    EXPECT_EQ(notified, 3);
    // A line break is a character like the others here, with its own question and change, unlike
    // in a single-line field.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didBegin", "change {0, 0} a", "didChange", "change {1, 0} \n",
                                                         "didChange", "change {2, 0} b", "didChange"}));
    // The common "return dismisses" delegate.
    delegate->returnDismisses = true;
    UIKeyboard::pressReturn();
    EXPECT_EQ(view->text(), "a\nb");
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    // A refused return brings no didChange, so the end of editing is the last entry.
    EXPECT_EQ(delegate->calls.back(), "didEnd");
    // Code that sets the text tells nobody.
    view->setText("set");
    EXPECT_EQ(notified, 3);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(UITextViewTest, InsetsAndPaddingFrameTheText) {
    EXPECT_EQ(view->textContainerInset(), UIEdgeInsetsMake(8, 0, 8, 0));
    EXPECT_EQ(view->lineFragmentPadding(), 5);
    EXPECT_FALSE(view->font());
    const CGFloat line = NSTextLayout::defaultFont()->lineHeight();
    // The insets of 8 above and 8 below make the 16.
    EXPECT_EQ(view->sizeThatFits({200, 0}).height, std::ceil(line) + 16);  // an empty view has one line
    view->setFont(UIFont::systemFontOfSize(17));
    view->setText("one two three four five six seven eight nine ten eleven twelve");
    CGSize size = view->sizeThatFits({200, 0});
    // Wrapped at 200 - 10 points: several lines, and the insets on top.
    NSTextLayout::Container c;
    // The reference layout gets the width left after padding, 200 - 2 * 5 = 190, and a height too
    // large to cut lines off.
    c.size = {190, 1e6};
    NSTextLayout layout(view->attributedText(), c);
    // Makes sure the text really wraps, or the height check would say nothing about the width.
    EXPECT_GE(layout.lines().size(), 3u);
    EXPECT_EQ(size.height, std::ceil(layout.usedSize().height) + 16);
    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST_F(UITextViewTest, MarkedTextComposesAsInFields) {
    view->becomeFirstResponder();
    UIKeyboard::compose("zh");
    EXPECT_EQ(*view->markedTextRange(), NSMakeRange(0, 2));
    UIKeyboard::commit("中");
    EXPECT_FALSE(view->markedTextRange());
    EXPECT_EQ(view->text(), "中");
    UIKeyboard::pressDelete();
    EXPECT_EQ(view->text(), "");
}

TEST_F(UITextViewTest, PlaceholderLabelShowsWhileTheTextIsEmpty) {
    auto label = NSNew<UILabel>();
    label->setText("Say something");
    view->setPlaceholderLabel(label);
    EXPECT_EQ(label->superview().get(), view.get());
    EXPECT_FALSE(label->isHidden());
    view->layoutIfNeeded();
    // Where the text begins: the container inset and the line padding.
    EXPECT_EQ(label->frame().origin.x, 5);
    EXPECT_EQ(label->frame().origin.y, 8);
    EXPECT_EQ(label->frame().size.width, view->bounds().size.width - 10);

    view->becomeFirstResponder();
    UIKeyboard::typeText("a");
    EXPECT_TRUE(label->isHidden());
    UIKeyboard::pressDelete();
    EXPECT_FALSE(label->isHidden());
    // setText tells the delegate nothing, yet it must update the label just as typing does.
    view->setText("from code");
    EXPECT_TRUE(label->isHidden());

    view->setPlaceholderLabel(nullptr);
    EXPECT_EQ(label->superview(), nullptr);
}

TEST_F(UITextViewTest, DidSetFontHookRunsAfterEverySetFont) {
    std::vector<CGFloat> sizes;
    // The hook is shared by the whole class and refers to a local list, so it is removed below
    // before the test ends. The 20-point font set after that must leave no entry.
    UITextView::setDidSetFontHook([&](UITextView& v, const UIFont::Ptr& font) {
        EXPECT_EQ(v.font(), font) << "the font is applied first";
        // A null font is logged as 0, so clearing the font shows up as a call of its own.
        sizes.push_back(font ? font->pointSize() : 0);
    });
    view->setFont(UIFont::systemFontOfSize(15));
    view->setFont(nullptr);
    UITextView::setDidSetFontHook(nullptr);
    view->setFont(UIFont::systemFontOfSize(20));
    EXPECT_EQ(sizes, (std::vector<CGFloat>{15, 0}));
}

}  // namespace
