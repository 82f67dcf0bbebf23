/*
 * Checks how labels behave under layout constraints when their sizes come from their text instead
 * of from explicit width or height constraints. Each test builds a small view tree, activates
 * constraints, runs a layout or fitting pass, and compares the frames with what the labels report
 * through intrinsicContentSize or sizeThatFits. Because the expected text sizes are asked of the
 * labels themselves, the tests do not depend on the metrics of a particular font. Most tolerances
 * are half a point, which leaves room for edges rounded to the pixel grid. The labels come from
 * one helper, which must run before any constraint that ties them to their parent is activated.
 */
#include <gtest/gtest.h>

#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "support/GeometryPrinters.h"

namespace {

// The label is added to its parent here so that it already shares an ancestor with the views it
// will be constrained to. Turning the autoresizing translation off keeps its zero starting frame
// from becoming constraints that would compete with the ones under test.
UILabel::Ptr constrainedLabel(const std::string& text, const UIView::Ptr& parent) {
    auto label = UILabel::labelWithFrame(CGRectZero);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setText(text);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(label);
    return label;
}

using C = NSLayoutConstraint;

TEST(NSLayoutConstraintLabels, RowOfTitleAndValueHugsAndResists) {
    auto row = UIView::viewWithFrame(CGRectMake(0, 0, 320, 44));
    auto title = constrainedLabel("Recording schedule", row);
    auto value = constrainedLabel("Every day", row);
    // One step above the usual low priority of 250, so the value would be the last of the two to
    // stretch if the row had to give somebody extra width.
    value->setContentHuggingPriority(UILayoutPriorityDefaultLow + 1, UILayoutConstraintAxisHorizontal);
    C::activateConstraints({title->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor(), 15),
                            title->centerYAnchor().constraintEqualToAnchor(row->centerYAnchor()),
                            value->leadingAnchor().constraintGreaterThanOrEqualToAnchor(title->trailingAnchor(), 8),
                            value->trailingAnchor().constraintEqualToAnchor(row->trailingAnchor(), -15),
                            value->centerYAnchor().constraintEqualToAnchor(row->centerYAnchor())});
    row->layoutIfNeeded();
    // The natural sizes are taken while both texts are short. The value's size is used again after
    // the title changes, since the value must not shrink.
    CGSize titleSize = title->intrinsicContentSize(), valueSize = value->intrinsicContentSize();
    // The row is 320 wide and the value ends 15 before its edge: 320 - 15 = 305.
    EXPECT_NEAR(CGRectGetMaxX(value->frame()), 305, 0.01);
    EXPECT_NEAR(value->frame().size.width, valueSize.width, 0.5);
    // Both keep their natural widths; the gap between them takes the slack.
    EXPECT_NEAR(title->frame().size.width, titleSize.width, 0.5);
    // The gap is only bounded from below by 8, so with short texts it must come out strictly
    // larger.
    EXPECT_GT(value->frame().origin.x - CGRectGetMaxX(title->frame()), 8);
    EXPECT_NEAR(CGRectGetMidY(title->frame()), 22, 0.5);
    EXPECT_NEAR(title->frame().size.height, titleSize.height, 0.5);

    // A long title is compressed before the value (749 against 750).
    title->setText("A recording schedule with a very long name indeed");
    // Lowering the priority by one is enough to break the tie with the value, whose resistance is
    // left alone.
    title->setContentCompressionResistancePriority(UILayoutPriorityDefaultHigh - 1, UILayoutConstraintAxisHorizontal);
    row->layoutIfNeeded();
    EXPECT_NEAR(value->frame().size.width, valueSize.width, 0.5);
    // With no slack left, the lower bound on the gap is met exactly: the value starts 8 after the
    // title's end.
    EXPECT_NEAR(CGRectGetMaxX(title->frame()) + 8, value->frame().origin.x, 0.5);
}

TEST(NSLayoutConstraintLabels, WrappingLabelTakesTheHeightOfItsWidth) {
    auto content = UIView::viewWithFrame(CGRectMake(0, 0, 200, 10));
    auto text = constrainedLabel("Motion was detected at the front door camera several times this morning", content);
    // Zero lines means no limit, so the text may wrap as often as the width demands.
    text->setNumberOfLines(0);
    // No bottom or height constraint is given, so the height can only come from the label's text
    // once its width is known: 200 - 10 - 10 = 180.
    C::activateConstraints({text->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 10),
                            text->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor(), -10),
                            text->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10)});
    content->layoutIfNeeded();
    EXPECT_EQ(text->frame().size.width, 180);
    CGFloat wrapped = text->sizeThatFits({180, 0}).height;
    EXPECT_GT(wrapped, 40);  // more than two lines
    EXPECT_NEAR(text->frame().size.height, wrapped, 0.5);
}

}  // namespace

namespace {

// An alert's box: centred, 38 from the sides, its height from a title and a wrapping message.
TEST(NSLayoutConstraintLabels, BoxTakesTheHeightOfItsContent) {
    auto alert = UIView::viewWithFrame(CGRectMake(0, 0, 375, 667));
    auto box = UIView::viewWithFrame(CGRectZero);
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    alert->addSubview(box);
    auto title = constrainedLabel("Delete the device?", box);
    auto message = constrainedLabel("The recordings kept on the card stay on the card; the cloud ones are removed after thirty days.",
                                    box);
    message->setNumberOfLines(0);
    // Nothing sets the box's width outright. Its left edge at 38 and its centre on the alert's
    // centre imply 375 - 2 * 38 = 299, and the minimum of 130 stays slack. The height follows from
    // the vertical chain: 20, title, 10, message, 20.
    C::activateConstraints({box->centerXAnchor().constraintEqualToAnchor(alert->centerXAnchor()),
                            box->centerYAnchor().constraintEqualToAnchor(alert->centerYAnchor()),
                            box->leadingAnchor().constraintEqualToAnchor(alert->leadingAnchor(), 38),
                            box->widthAnchor().constraintGreaterThanOrEqualToConstant(130),
                            title->topAnchor().constraintEqualToAnchor(box->topAnchor(), 20),
                            title->centerXAnchor().constraintEqualToAnchor(box->centerXAnchor()),
                            message->topAnchor().constraintEqualToAnchor(title->bottomAnchor(), 10),
                            message->leadingAnchor().constraintEqualToAnchor(box->leadingAnchor(), 15),
                            message->trailingAnchor().constraintEqualToAnchor(box->trailingAnchor(), -15),
                            message->bottomAnchor().constraintEqualToAnchor(box->bottomAnchor(), -20)});
    alert->layoutIfNeeded();
    EXPECT_EQ(box->frame().origin.x, 38);
    EXPECT_EQ(box->frame().size.width, 299);
    // The message is inset by 15 on both sides of the box: 299 - 30 = 269. Its wrapping, and
    // through it the box's height, depends on this width being settled first.
    EXPECT_EQ(message->frame().size.width, 269);
    CGFloat messageHeight = message->sizeThatFits({269, 0}).height;
    EXPECT_GT(messageHeight, 2 * title->frame().size.height);
    EXPECT_NEAR(message->frame().size.height, messageHeight, 0.5);
    EXPECT_NEAR(box->frame().size.height, 20 + title->frame().size.height + 10 + message->frame().size.height + 20, 0.5);
    // Half of the alert's height, 667 / 2. It shows the box is still centred after its height grew
    // with the message.
    EXPECT_NEAR(CGRectGetMidY(box->frame()), 333.5, 0.5);
}

}  // namespace

namespace {

// A self-sizing row: its height for the table's width, with a message that wraps.
TEST(NSLayoutConstraintLabels, FittingWrapsTextAtTheTargetWidth) {
    auto content = UIView::viewWithFrame(CGRectMake(0, 0, 320, 44));
    auto message = constrainedLabel("Motion was detected at the front door camera several times this morning", content);
    message->setNumberOfLines(0);
    C::activateConstraints({message->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 10),
                            message->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor(), -10),
                            message->topAnchor().constraintEqualToAnchor(content->topAnchor(), 8),
                            message->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor(), -8)});
    // Neither width equals the content's own 320, so a result based on the current frame instead
    // of the target would not pass.
    for (CGFloat width : {200.0, 375.0}) {
        SCOPED_TRACE(width);
        // The width is held at the required priority while the height of 0 is only a weak wish, so
        // the vertical constraints decide the height.
        CGSize size = content->systemLayoutSizeFittingSize({width, 0}, UILayoutPriorityRequired,
                                                           UILayoutPriorityFittingSizeLevel);
        EXPECT_EQ(size.width, width);
        CGFloat text = message->sizeThatFits({width - 20, 0}).height;
        // The 16 is the inset of 8 above and below. The sum is rounded up to half a point: a text
        // of 50.3 gives 66.3, doubled 132.6, raised to 133, halved 66.5.
        EXPECT_NEAR(size.height, std::ceil((text + 16) * 2) / 2, 0.5);
    }
    // The same text needs more lines at the narrower width, so the fitted height must follow the
    // target of each call and not one kept from an earlier call.
    EXPECT_GT(content->systemLayoutSizeFittingSize({200, 0}, UILayoutPriorityRequired, UILayoutPriorityFittingSizeLevel).height,
              content->systemLayoutSizeFittingSize({375, 0}, UILayoutPriorityRequired, UILayoutPriorityFittingSizeLevel).height);
}

}  // namespace

namespace {

TEST(NSLayoutConstraintLabels, LabelsOfTwoSizesShareABaseline) {
    auto row = UIView::viewWithFrame(CGRectMake(0, 0, 320, 60));
    auto big = constrainedLabel("12", row), small = constrainedLabel("minutes", row);
    // The helper gave both labels size 15; the fonts are replaced before the first layout so the
    // baselines have to come from different metrics.
    big->setFont(UIFont::systemFontOfSize(30));
    small->setFont(UIFont::systemFontOfSize(12));
    C::activateConstraints({big->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor(), 10),
                            big->topAnchor().constraintEqualToAnchor(row->topAnchor(), 5),
                            small->leadingAnchor().constraintEqualToAnchor(big->trailingAnchor(), 4),
                            small->lastBaselineAnchor().constraintEqualToAnchor(big->lastBaselineAnchor()),
                            small->firstBaselineAnchor().constraintGreaterThanOrEqualToAnchor(row->topAnchor())});
    row->layoutIfNeeded();
    // A font's descender is negative in UIKit, so adding it to the bottom edge moves up to the
    // baseline of the last line.
    CGFloat bigBaseline = CGRectGetMaxY(big->frame()) + big->font()->descender();
    CGFloat smallBaseline = CGRectGetMaxY(small->frame()) + small->font()->descender();
    EXPECT_NEAR(bigBaseline, smallBaseline, 0.5);
    // With a shared baseline the smaller font rises less above it, so its label must begin lower
    // than the big one.
    EXPECT_GT(small->frame().origin.y, big->frame().origin.y);
}

}  // namespace
