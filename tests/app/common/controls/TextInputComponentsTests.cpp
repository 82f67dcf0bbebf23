#include <gtest/gtest.h>

#include "Masonry/MASConstraintMaker.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UILabel.h"
#include "support/KeyWindowTest.h"
#include "common/controls/SAInsetTextField.h"
#include "common/categories/UITextField+CustomField.h"
#include "common/categories/UITextView+HBExtension.h"
#include "common/controls/XXTextField.h"

namespace {

class TextInputComponentsTest : public NimbravaTest::KeyWindowTest<> {
protected:
    void TearDown() override {
        UITextField::setInitHook(nullptr);
        UITextView::setDidSetFontHook(nullptr);
        KeyWindowTest::TearDown();
    }
};

TEST_F(TextInputComponentsTest, EveryFieldTakesTheCaretColour) {
    CustomField::install();
    const auto blue = LVColor::lv_colorWithHexString("#4E92FF");
    auto plain = UITextField::textFieldWithFrame(CGRectMake(0, 0, 100, 30));
    auto limited = NSNew<XXTextField>();
    auto inset = NSNew<SAInsetTextField>();
    for (const UITextField::Ptr& field : {plain, std::static_pointer_cast<UITextField>(limited),
                                          std::static_pointer_cast<UITextField>(inset)}) {
        EXPECT_TRUE(field->tintColor()->isEqual(blue)) << field->className();
    }
}

TEST_F(TextInputComponentsTest, InsetFieldKeepsTwelvePointsAside) {
    auto field = NSNew<SAInsetTextField>();
    const CGRect bounds = CGRectMake(0, 0, 200, 40);
    for (CGRect rect : {field->textRectForBounds(bounds), field->placeholderRectForBounds(bounds),
                        field->editingRectForBounds(bounds)}) {
        EXPECT_EQ(rect, CGRectMake(12, 0, 176, 40));
    }
    EXPECT_EQ(field->leftViewRectForBounds(bounds), CGRectMake(12, 0, 40, 40));
}

TEST_F(TextInputComponentsTest, TextViewFactoryGivesAPlaceholderThatFollowsTheFont) {
    UITextViewHBExtension::install();
    auto container = UIView::viewWithFrame(CGRectMake(0, 0, 375, 400));
    window->addSubview(container);
    auto view = UITextViewHBExtension::hb_textViewWithFont(
        UIFont::systemFontOfSize(14), UIColor::blackColor(), UIColor::redColor(), 1, 6, UIColor::grayColor(),
        "Describe the problem", container, [&](MASConstraintMaker& make) {
            make.left().equalTo(container).offset(15);
            make.right().equalTo(container).offset(-15);
            make.top().equalTo(container).offset(20);
            make.height().equalTo(120);
        });
    ASSERT_EQ(view->superview(), container);
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(15, 20, 345, 120));
    EXPECT_EQ(view->layer()->borderWidth(), 1);
    EXPECT_EQ(view->layer()->cornerRadius(), 6);
    const auto& label = view->placeholderLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Describe the problem");
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->font()->pointSize(), 14);
    view->setFont(UIFont::systemFontOfSize(18));
    EXPECT_EQ(label->font()->pointSize(), 18);
    UITextViewHBExtension::was_setFont(*view, UIFont::systemFontOfSize(12));
    EXPECT_EQ(label->font()->pointSize(), 12);

    // Without a constraint block the view stays alone; without a placeholder label setFont does no more.
    auto loose = UITextViewHBExtension::hb_textViewWithFont(UIFont::systemFontOfSize(14), nullptr, nullptr, "x",
                                                           container, nullptr);
    EXPECT_EQ(loose->superview(), nullptr);
    EXPECT_EQ(loose->layer()->borderWidth(), 0);
    auto bare = UITextView::textViewWithFrame(CGRectZero);
    bare->setFont(UIFont::systemFontOfSize(15));
    EXPECT_EQ(bare->placeholderLabel(), nullptr);
}

}  // namespace
