/*
 * Checks the helper functions that add shadow properties to UIView and a ready-made constructor,
 * placeholder colour and change block to UITextField. The shadow values are kept in the view's
 * layer, so they are read back both through the helpers and from the layer itself. The order of
 * the shadow setters matters, because some of them change other properties as well.
 */
#include <gtest/gtest.h>

#include "common/UIView+Shadow.h"
#include "common/UITextField+Add.h"
#include "support/GeometryPrinters.h"

namespace {

TEST(UIViewShadow, PropertiesLiveInTheLayer) {
    auto view = NSNew<UIView>();
    UIViewShadow::setShadowOffset(view, CGSizeMake(0, 3));
    UIViewShadow::setShadowColor(view, UIColor::redColor());  // after the offset: the offset goes back to zero
    EXPECT_EQ(UIViewShadow::shadowOffset(view), CGSizeZero);
    EXPECT_EQ(view->layer()->shadowColor(), UIColor::redColor()->CGColor());
    EXPECT_EQ(UIViewShadow::shadowColor(view)->CGColor(), UIColor::redColor()->CGColor());
    // Set again after the colour, the offset now stays, so callers set the colour first.
    UIViewShadow::setShadowOffset(view, CGSizeMake(0, 3));
    EXPECT_EQ(view->layer()->shadowOffset(), CGSizeMake(0, 3));
    UIViewShadow::setShadowOpacity(view, 0.4f);
    EXPECT_FLOAT_EQ(UIViewShadow::shadowOpacity(view), 0.4f);
    // A layer that masks to its bounds cuts off its own shadow, so setting the radius has to
    // switch the clipping off again.
    view->setClipsToBounds(true);
    UIViewShadow::setShadowRadius(view, 6);
    EXPECT_DOUBLE_EQ(UIViewShadow::shadowRadius(view), 6);
    EXPECT_FALSE(view->clipsToBounds());
    EXPECT_FALSE(view->layer()->masksToBounds());
    UIViewShadow::setShadowColor(nullptr, UIColor::redColor());  // nothing
}

TEST(UITextFieldAdd, BorderedFieldWithPlaceholderColourAndChangeBlock) {
    auto superView = NSNew<UIView>();
    superView->setFrame(CGRectMake(0, 0, 300, 100));
    // The 1 and 4 are the border width and the corner radius, as the layer checks below show. The
    // block adds the constraints, which need the field to be inside superView already.
    auto field = UITextFieldAdd::hb_textFieldWithFont(
        UIFont::systemFontOfSize(15), UIColor::blackColor(), UIColor::grayColor(), 1, 4, nullptr, "ignored", superView,
        [&](MASConstraintMaker& make) {
            make.left().top().equalTo(superView).offset(10);
            make.width().equalTo(200);
            make.height().equalTo(30);
        });
    EXPECT_EQ(field->superview(), superView);
    superView->layoutIfNeeded();
    EXPECT_EQ(field->frame(), CGRectMake(10, 10, 200, 30));
    EXPECT_DOUBLE_EQ(field->layer()->borderWidth(), 1);
    EXPECT_DOUBLE_EQ(field->layer()->cornerRadius(), 4);
    EXPECT_EQ(field->placeholder(), "");  // placeText is not applied
    CGFloat r, g, b, a;
    UITextFieldAdd::placeholderColor(field)->getRed(&r, &g, &b, &a);
    // 0.0980392 is 25 / 255. The gray passed in above would have a blue of 0.5, so it is not what
    // colours the placeholder.
    EXPECT_NEAR(b, 0.0980392, 1e-6);
    EXPECT_NEAR(a, 0.22, 1e-6);

    // The colour is an attribute of the placeholder's text, so there must be at least one
    // character to read it from at index 0.
    field->setPlaceholder("Name");
    UITextFieldAdd::hb_setPlaceholderColor(field, UIColor::redColor());
    auto colour = field->attributedPlaceholder().attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->CGColor(), UIColor::redColor()->CGColor());

    int changes = 0;
    UITextFieldAdd::setTextFieldChangeBlock(field, [&](const UITextField::Ptr&) { ++changes; });
    // The editing event alone has to reach the block, which shows that setting the block also
    // connects the field's action.
    field->sendActionsForControlEvents(UIControlEventEditingChanged);
    EXPECT_EQ(changes, 1);
    // Marked text is what an input method has not yet committed. The change handler is called
    // directly while it is present, and the count must stay at 1.
    field->setMarkedText("ni", NSMakeRange(2, 0));  // composing: not yet
    UITextFieldAdd::textFieldTextChange(field);
    EXPECT_EQ(changes, 1);
    // A null field must be accepted without a crash.
    UITextFieldAdd::textFieldTextChange(nullptr);
}

}  // namespace
