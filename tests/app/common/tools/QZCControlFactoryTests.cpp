/*
 * Creates labels, buttons, text fields and separator lines through QZCControlFactory and checks
 * the properties, gestures and pixels of what comes back. Most checks read the returned control
 * directly, but a control that is to be tapped must first be added to the window, because
 * UIEventInjector sends its touches through it. Colours are compared by their CGColor values, and
 * images by pointer or by sampling pixels. The fixture joins the key window with the run loop,
 * whose clock has to move on after a button press.
 */
#include <gtest/gtest.h>

#include "Foundation/NSRunLoop.h"

#include "UIKit/UIEventInjector.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIWindow.h"
#include "common/controls/ColorButton.h"
#include "common/tools/QZCControlFactory.h"
#include "common/tools/QZCCreatImage.h"
#include "ImageDrawing.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

using namespace ImageDrawing;
using namespace NimbravaTest;

namespace {

// Stands in for the object that owns an action and also serves as delegate of the tap recognizer.
// It needs no members, because the actions are passed as closures.
class Target : public NSObject, public UIGestureRecognizerDelegate {};

class QZCControlFactoryTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // The constructor runs before SetUp, so the flag is already in place when the base class
    // prepares the window.
    QZCControlFactoryTest() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        KeyWindowTest::TearDown();
    }
    // Held here for the whole test because the recognizer refers to its delegate only weakly; a
    // temporary target would be gone by the time of the tap.
    std::shared_ptr<Target> target = std::make_shared<Target>();
};

TEST_F(QZCControlFactoryTest, LabelsCarryTheirFrameFontAndColours) {
    auto plain = QZCControlFactory::creatLabelWithFrame(CGRectMake(1, 2, 30, 40), UIColor::redColor());
    EXPECT_EQ(plain->frame(), CGRectMake(1, 2, 30, 40));
    // Comparing the CGColor values makes it irrelevant whether two calls of redColor return the
    // same object.
    EXPECT_EQ(plain->backgroundColor()->CGColor(), UIColor::redColor()->CGColor());

    // Without target and action the label stays passive: no recognizer is attached and touches
    // remain off. The background is clear although no background colour was passed.
    auto text = QZCControlFactory::creatLabelWithFrame(CGRectMake(0, 0, 100, 20), "Device", UIFont::systemFontOfSize(13),
                                                       UIColor::blueColor(), nullptr, nullptr);
    EXPECT_EQ(text->text(), "Device");
    EXPECT_DOUBLE_EQ(text->font()->pointSize(), 13);
    EXPECT_EQ(text->textColor()->CGColor(), UIColor::blueColor()->CGColor());
    EXPECT_EQ(text->backgroundColor()->CGColor(), UIColor::clearColor()->CGColor());
    EXPECT_FALSE(text->isUserInteractionEnabled());
    EXPECT_TRUE(text->gestureRecognizers().empty());
}

TEST_F(QZCControlFactoryTest, ALabelWithATargetRunsItsActionOnATap) {
    int taps = 0;
    auto label = QZCControlFactory::creatLabelWithFrame(CGRectMake(20, 100, 120, 30), "Forgot password?",
                                                        UIFont::systemFontOfSize(14), UIColor::blackColor(), target,
                                                        [&](UIGestureRecognizer&) { ++taps; });
    window->addSubview(label);
    // A UIKit label ignores touches by default, so the recognizer would never fire if the factory
    // did not turn interaction on.
    EXPECT_TRUE(label->isUserInteractionEnabled());
    // Asserted rather than expected, since the next line takes the first element.
    ASSERT_EQ(label->gestureRecognizers().size(), 1u);
    auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(label->gestureRecognizers()[0]);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->numberOfTapsRequired(), 1u);
    EXPECT_EQ(tap->numberOfTouchesRequired(), 1u);
    // Target has two bases, and the cast picks the address of its delegate part, which is the one
    // the recognizer's weak pointer refers to.
    EXPECT_EQ(tap->delegate().lock().get(), static_cast<UIGestureRecognizerDelegate*>(target.get()));
    UIEventInjector(window).tap(label);
    EXPECT_EQ(taps, 1);
}

TEST_F(QZCControlFactoryTest, TheTwoColourLabelColoursEachTextWhole) {
    // The first text is nine characters, 0 to 8 with its trailing space, and the second is the
    // nine from 9 to 17. Probing 8 and 9 pins the border between the colours, and 0 and 17 pin the
    // outer ends.
    auto label = QZCControlFactory::creatLabelWithFrame(CGRectMake(0, 0, 200, 20), "Agree to ", "the terms",
                                                        UIFont::systemFontOfSize(12), UIColor::blackColor(),
                                                        UIColor::blueColor(), nullptr, nullptr);
    EXPECT_EQ(label->text(), "Agree to the terms");
    auto text = label->attributedText();
    // A character without a colour gives a default CGColor instead of a null dereference, so the
    // remaining checks still run.
    auto colourAt = [&](NSUInteger index) {
        auto color = text.attribute(NSForegroundColorAttributeName, index).objectAs<UIColor>();
        return color ? color->CGColor() : CGColor();
    };
    EXPECT_EQ(colourAt(0), UIColor::blackColor()->CGColor());
    EXPECT_EQ(colourAt(8), UIColor::blackColor()->CGColor());
    EXPECT_EQ(colourAt(9), UIColor::blueColor()->CGColor());
    EXPECT_EQ(colourAt(17), UIColor::blueColor()->CGColor());

    // An empty first text colours only the second.
    auto second = QZCControlFactory::creatLabelWithFrame(CGRectMake(0, 0, 200, 20), "", "terms",
                                                         UIFont::systemFontOfSize(12), UIColor::redColor(),
                                                         UIColor::blueColor(), nullptr, nullptr);
    // With nothing before it "terms" starts at index 0, so blue there shows that the red range
    // took no character.
    auto color = second->attributedText().attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>();
    ASSERT_TRUE(color);
    EXPECT_EQ(color->CGColor(), UIColor::blueColor()->CGColor());
}

TEST_F(QZCControlFactoryTest, ButtonsGetTheirStatesTagAndAction) {
    // Each image runs between two equal colours and is therefore solid. The state checks below
    // compare pointers, so a button must hand back the very image it was given, not a copy or a
    // redrawn one.
    auto normal = QZCCreatImage::creatImageFromColors({UIColor::redColor(), UIColor::redColor()}, 1, CGRectMake(0, 0, 4, 4));
    auto other = QZCCreatImage::creatImageFromColors({UIColor::blueColor(), UIColor::blueColor()}, 1, CGRectMake(0, 0, 4, 4));
    int pressed = 0;
    // All the buttons share this closure, but only the first is tapped, so the count of one
    // belongs to that button alone.
    auto press = [&](const std::shared_ptr<UIControl>&, UIEvent*) { ++pressed; };

    auto plain = QZCControlFactory::creatButtonWithFrame(CGRectMake(20, 20, 100, 44), "Next", target, press, 7,
                                                         UIColor::greenColor());
    EXPECT_EQ(plain->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(plain->frame(), CGRectMake(20, 20, 100, 44));
    EXPECT_EQ(plain->tag(), 7);
    EXPECT_EQ(plain->titleForState(UIControlStateNormal), "Next");
    EXPECT_EQ(plain->backgroundColor()->CGColor(), UIColor::greenColor()->CGColor());
    // The button has to be in the window before the injector can reach it with a tap.
    window->addSubview(plain);
    UIEventInjector(window).tap(plain);
    EXPECT_EQ(pressed, 1);
    NSRunLoop::mainRunLoop()->advance(0.6);  // the repeat-tap guard lets the button go again

    // An empty frame is enough for this and the next three buttons, because only their stored
    // states are read and nothing is drawn.
    auto backgrounds = QZCControlFactory::creatButtonWithFrameBackgroundHighlighted(CGRectZero, "a", target, press, 1,
                                                                                     normal, other);
    EXPECT_EQ(backgrounds->backgroundImageForState(UIControlStateNormal), normal);
    EXPECT_EQ(backgrounds->backgroundImageForState(UIControlStateHighlighted), other);

    auto selected = QZCControlFactory::creatButtonWithFrameBackgroundSelected(CGRectZero, "a", target, press, 1, normal,
                                                                               other);
    // Although the function name speaks of a background, both pictures are stored as the button's
    // images and the background stays unset. Moving them to the background would change how they
    // are laid out with the title.
    EXPECT_EQ(selected->imageForState(UIControlStateNormal), normal);
    EXPECT_EQ(selected->imageForState(UIControlStateSelected), other);
    EXPECT_FALSE(selected->backgroundImageForState(UIControlStateNormal));

    auto untitled = QZCControlFactory::creatButtonWithFrameImageSelected(CGRectZero, "", target, press, 1, normal, other);
    // An empty title is still stored, so reading it back gives an empty text.
    EXPECT_EQ(untitled->titleForState(UIControlStateNormal), "");
    EXPECT_EQ(untitled->imageForState(UIControlStateSelected), other);

    auto highlighted = QZCControlFactory::creatButtonWithFrameImageHighlighted(CGRectZero, "b", target, press, 1,
                                                                                normal, other);
    // This picture is a foreground image too, unlike the highlighted one above that was set as a
    // background.
    EXPECT_EQ(highlighted->imageForState(UIControlStateHighlighted), other);
    EXPECT_EQ(highlighted->titleForState(UIControlStateNormal), "b");

    auto gradient = QZCControlFactory::creatButtonWithFrame(CGRectMake(0, 0, 60, 30), "Go", target, press, 3,
                                                            {UIColor::redColor(), UIColor::blueColor()},
                                                            {UIColor::blueColor(), UIColor::redColor()}, 1);
    EXPECT_DOUBLE_EQ(gradient->layer()->cornerRadius(), 5);
    EXPECT_EQ(gradient->tag(), 3);
    // The left edge shows the first colour of the first list. Row 15 is halfway down the 30 rows,
    // clear of corners rounded by 5. Over 60 columns a fall from 255 to 0 is about 4 levels a
    // column, so a tolerance of 10 leaves room for the start of the gradient.
    EXPECT_TRUE(pixelAt(gradient->backgroundImageForState(UIControlStateNormal), 0, 15).near(kRed, 10));
}

TEST_F(QZCControlFactoryTest, TextFieldDrawsItsPlaceholderInTheColourGiven) {
    auto field = QZCControlFactory::creatTextFieldWithFrame(CGRectMake(0, 0, 200, 30), "Device name", {}, 4,
                                                            UIColor::blackColor(), UIColor::redColor());
    EXPECT_EQ(field->placeholder(), "Device name");
    EXPECT_EQ(field->tag(), 4);
    // The colour can be read only from the attributed placeholder. Its text is checked along with
    // the plain one, so that styling the placeholder is known not to have altered it.
    auto placeholder = field->attributedPlaceholder();
    EXPECT_EQ(placeholder.string(), "Device name");
    auto color = placeholder.attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>();
    // Asserted because a placeholder without a colour attribute would give null, which the next
    // line dereferences.
    ASSERT_TRUE(color);
    EXPECT_EQ(color->CGColor(), UIColor::redColor()->CGColor());
}

TEST_F(QZCControlFactoryTest, SeparatorLineIsASolidImageOfTheColour) {
    auto line = QZCControlFactory::creatLineWithFrame(CGRectMake(15, 43, 345, 1), UIColor::greenColor());
    EXPECT_EQ(line->frame(), CGRectMake(15, 43, 345, 1));
    ASSERT_TRUE(line->image());
    // The picture is as large as the frame, so the line is shown without stretching.
    EXPECT_EQ(line->image()->size(), CGSizeMake(345, 1));
    // Samples the first, middle and last of the 345 columns; 344 is the last valid index. The line
    // is one row high, so row 0 is the only one to look at.
    for (int x : {0, 172, 344}) EXPECT_TRUE(pixelAt(line->image(), x, 0).near(kGreen, 1)) << x;

    // An unknown picture name still gives a view, only without an image, so the call on the result
    // is valid.
    EXPECT_FALSE(QZCControlFactory::creatImageViewWithFrame(CGRectMake(0, 0, 10, 10), "no-such-picture")->image());
}

}  // namespace
