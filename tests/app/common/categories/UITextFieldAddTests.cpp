/*
 * Builds a text field through the one-call factory and checks its constraints, border and
 * placeholder colour, then the block that reports edits. The same field is used throughout, so the
 * change count carries on from step to step.
 */
#include <gtest/gtest.h>

#include "common/categories/UITextField+Add.h"
#include "support/GeometryPrinters.h"

namespace {

TEST(UITextFieldAdd, BorderedFieldWithPlaceholderColourAndChangeBlock) {
    auto superView = NSNew<UIView>();
    superView->setFrame(CGRectMake(0, 0, 300, 100));
    auto field = UITextFieldAdd::hb_textFieldWithFont(
        UIFont::systemFontOfSize(15), UIColor::blackColor(), UIColor::grayColor(), 1, 4, nullptr, "ignored", superView,
        [&](MASConstraintMaker& make) {
            make.left().top().equalTo(superView).offset(10);
            make.width().equalTo(200);
            make.height().equalTo(30);
        });
    EXPECT_EQ(field->superview(), superView);
    // The constraints give no frame until the superview lays out; the offset of 10 applies to both
    // left and top, hence the origin (10, 10).
    superView->layoutIfNeeded();
    EXPECT_EQ(field->frame(), CGRectMake(10, 10, 200, 30));
    EXPECT_DOUBLE_EQ(field->layer()->borderWidth(), 1);
    EXPECT_DOUBLE_EQ(field->layer()->cornerRadius(), 4);
    EXPECT_EQ(field->placeholder(), "");  // placeText is not applied
    CGFloat r, g, b, a;
    UITextFieldAdd::placeholderColor(field)->getRed(&r, &g, &b, &a);
    EXPECT_NEAR(b, 0.0980392, 1e-6);
    EXPECT_NEAR(a, 0.22, 1e-6);

    // The attribute is read at index 0, so the placeholder needs at least one character before its
    // colour can be looked up.
    field->setPlaceholder("Name");
    UITextFieldAdd::hb_setPlaceholderColor(field, UIColor::redColor());
    auto colour = field->attributedPlaceholder().attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->CGColor(), UIColor::redColor()->CGColor());

    int changes = 0;
    UITextFieldAdd::setTextFieldChangeBlock(field, [&](const UITextField::Ptr&) { ++changes; });
    field->sendActionsForControlEvents(UIControlEventEditingChanged);
    EXPECT_EQ(changes, 1);
    field->setMarkedText("ni", NSMakeRange(2, 0));  // composing: not yet
    // While marked text is being composed the handler does not call the block, so the count stays
    // at 1. A null field is accepted as well.
    UITextFieldAdd::textFieldTextChange(field);
    EXPECT_EQ(changes, 1);
    UITextFieldAdd::textFieldTextChange(nullptr);
}

}  // namespace
