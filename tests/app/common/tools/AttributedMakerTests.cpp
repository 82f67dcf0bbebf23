/*
 * Builds styled texts through ysy_Attributed and reads the attributes back by character index, so
 * each test sees exactly which characters a styling call reached. A maker starts with one piece,
 * the text passed in, and append, insertImage and merge change what the calls after them act on.
 * The order of calls inside each lambda is therefore part of what is tested. The last test uses a
 * maker that was given no text.
 */
#include <gtest/gtest.h>

#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "common/tools/AttributedMaker.h"

namespace {

using ysy_Attributed::ysy_Attributed;

// The result is null where the character has no paragraph style, so callers assert it before
// reading from it.
std::shared_ptr<NSParagraphStyle> paragraphAt(const NSAttributedString& text, NSUInteger index) {
    return text.attribute(NSParagraphStyleAttributeName, index).objectAs<NSParagraphStyle>();
}

TEST(AttributedMaker, StylingActsOnTheLastPiece) {
    auto grey = UIColor::grayColor(), blue = UIColor::blueColor();
    auto small = UIFont::systemFontOfSize(12), big = UIFont::boldSystemFontOfSize(16);
    auto text = ysy_Attributed("剩余 ", [&](AttributedMaker& make) {
        // The first piece is characters 0 to 2, its trailing space included, and "30" is 3 and 4.
        // Calls before append style the first piece and calls after it the second, so index 2 is
        // still grey while index 3 already has the bold font.
        make.font()(small)->foregroundColor()(grey)->append()("30")->font()(big)->foregroundColor()(blue);
    });
    EXPECT_EQ(text.string(), "剩余 30");
    EXPECT_EQ(text.attribute(NSFontAttributeName, 0).objectAs<UIFont>(), small);
    EXPECT_EQ(text.attribute(NSForegroundColorAttributeName, 2).objectAs<UIColor>(), grey);
    EXPECT_EQ(text.attribute(NSFontAttributeName, 3).objectAs<UIFont>(), big);
    EXPECT_EQ(text.attribute(NSForegroundColorAttributeName, 4).objectAs<UIColor>(), blue);
}

TEST(AttributedMaker, ParagraphSettingsCarryForwardExceptZero) {
    auto text = ysy_Attributed("first", [](AttributedMaker& make) {
        // "first" takes indexes 0 to 4, so index 5 opens "second". The spacing set before append
        // reappears there, while the centring set after it does not reach back to the first piece.
        make.lineSpacing()(5)->append()("second")->textAlignment()(NSTextAlignmentCenter);
    });
    auto first = paragraphAt(text, 0), second = paragraphAt(text, 5);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->lineSpacing(), 5);
    EXPECT_EQ(first->alignment(), NSTextAlignmentNatural);  // the default style
    EXPECT_EQ(second->lineSpacing(), 5);
    EXPECT_EQ(second->alignment(), NSTextAlignmentCenter);
}

TEST(AttributedMaker, AnInsertedImageShiftsTheStyledRange) {
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto font = UIFont::systemFontOfSize(20);
    auto text = ysy_Attributed("abcd", [&](AttributedMaker& make) {
        // The image becomes one character at index 0 and pushes "abcd" to 1 to 4. The piece keeps
        // its styled length of four, so the font covers 0 to 3, the image with "a", "b" and "c",
        // and misses "d".
        make.insertImage()(image, CGRectMake(0, 0, 10, 10), 0)->font()(font);
        make.insertImage()(image, CGRectMake(0, 0, 10, 10), 99);  // past the end: appended
    });
    EXPECT_EQ(text.length(), 6u);
    EXPECT_EQ(text.attribute(NSFontAttributeName, 0).objectAs<UIFont>(), font);  // the image
    EXPECT_EQ(text.attribute(NSFontAttributeName, 3).objectAs<UIFont>(), font);  // "c"
    EXPECT_EQ(text.attribute(NSFontAttributeName, 4).objectAs<UIFont>(), nullptr);  // "d"
}

TEST(AttributedMaker, MergeLetsLaterCallsStyleEverything) {
    auto text = ysy_Attributed("ab", [](AttributedMaker& make) {
        // After merge the two pieces are one, so the underline reaches index 0 as well as index 3.
        // The link text is no URL, yet the chain goes on and kern still applies.
        make.append()("cd")->merge()->underlineStyle()(1)->link()("not a url with spaces")->kern()(1.5f);
        EXPECT_EQ(make.stringArr(), std::vector<std::string>{"abcd"});
    });
    EXPECT_EQ(text.attribute(NSUnderlineStyleAttributeName, 0).integerValue(), 1);
    EXPECT_EQ(text.attribute(NSUnderlineStyleAttributeName, 3).integerValue(), 1);
    EXPECT_DOUBLE_EQ(text.attribute(NSKernAttributeName, 2).doubleValue(), 1.5);
}

TEST(AttributedMaker, WithoutAPieceNothingChanges) {
    auto maker = NSNew<AttributedMaker>();
    // Each call returns the maker itself even with nothing to style, so a chain never has to be
    // broken up by checks.
    EXPECT_EQ(maker->font()(UIFont::systemFontOfSize(10))->lineSpacing()(3), maker);
    EXPECT_EQ(maker->joined().length(), 0u);
}

}  // namespace
