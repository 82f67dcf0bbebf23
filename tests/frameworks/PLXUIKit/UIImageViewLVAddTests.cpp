/*
 * Checks the image view helpers by their visible results: frames, cap sizes, converted coordinates
 * and drawn pixels. The images are small and mostly of one solid colour, so an expected value can
 * be worked out by hand. viewShowing supplies the conversion and reflection tests with views of a
 * known image, frame and content mode, while samePixels compares drawn letters with a reference
 * snapshot. Pixel coordinates are twice the point coordinates wherever the result has scale 2. The
 * main screen's scale is shared state, so the test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PLXUIKit/UIImageView+LVAdd.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "support/GeometryPrinters.h"
#include "UIImageLVImageTestSupport.h"

using namespace LVImageTest;
using namespace NimbravaTest;

namespace {

// The image size and the frame are independent here, which gives the conversion tests a scale or
// an offset to work with. The view comes from the factory under test, so a fault there also shows
// up in the tests that use this helper.
UIImageView::Ptr viewShowing(CGSize imageSize, CGRect frame, UIViewContentMode mode) {
    auto view = UIImageViewLVAdd::lv_imageViewWithFrame(frame);
    view->setImage(solid(imageSize, CGColor::rgb(1, 0, 0)));
    view->setContentMode(mode);
    return view;
}

// Compares the encoded PNG bytes, so a different size or a single different pixel counts as a
// difference. A missing image on either side gives false, even when both are missing, and keeps
// null from being dereferenced.
bool samePixels(const UIImage::Ptr& a, const UIImage::Ptr& b) {
    if (!a || !b) return false;
    return *UIImagePNGRepresentation(a) == *UIImagePNGRepresentation(b);
}

}  // namespace

TEST(UIImageViewLVAdd, FactoriesFromNamesFramesAndStretchableImages) {
    ScopedResources resources;
    // Odd sizes make the rounding of the caps visible: half of 21 x 11 is 10.5 x 5.5, and the caps
    // expected below are 10 and 5.
    resources.addPNG("badge.png", solid({21, 11}, CGColor::rgb(1, 0, 0)));

    auto named = UIImageViewLVAdd::lv_imageViewWithImageNamed("badge");
    ASSERT_TRUE(named && named->image());
    EXPECT_EQ(named->frame(), CGRectMake(0, 0, 21, 11)) << "sized to the image";
    // An unknown name still yields a view, just one without an image. The list factory in the next
    // test differs: an empty list gives null.
    auto missing = UIImageViewLVAdd::lv_imageViewWithImageNamed("nothing");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->image());

    auto framed = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(1, 2, 30, 40));
    EXPECT_EQ(framed->frame(), CGRectMake(1, 2, 30, 40));
    EXPECT_FALSE(framed->image());

    // The frame comes from the argument and not from the 21 x 11 image, since this image is meant
    // to be stretched.
    auto stretched = UIImageViewLVAdd::lv_imageViewWithStretchableImage("badge", CGRectMake(0, 0, 100, 30));
    EXPECT_EQ(stretched->frame(), CGRectMake(0, 0, 100, 30));
    ASSERT_TRUE(stretched->image());
    EXPECT_EQ(stretched->image()->leftCapWidth(), 10);
    EXPECT_EQ(stretched->image()->topCapHeight(), 5);

    auto later = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(0, 0, 50, 50));
    // Setting the image on an existing view must give the same caps as the factory above.
    UIImageViewLVAdd::lv_setImageWithStretchableImage(later, "badge");
    ASSERT_TRUE(later->image());
    EXPECT_EQ(later->image()->leftCapWidth(), 10);
    EXPECT_EQ(later->image()->topCapHeight(), 5);
}

TEST(UIImageViewLVAdd, FrameListsHoldTheNamedImagesAndDoNotStart) {
    ScopedResources resources;
    resources.addPNG("f1.png", solid({8, 6}, CGColor::rgb(1, 0, 0)));
    resources.addPNG("f2.png", solid({8, 6}, CGColor::rgb(0, 1, 0)));
    resources.addPNG("f3.png", solid({8, 6}, CGColor::rgb(0, 0, 1)));

    EXPECT_FALSE(UIImageViewLVAdd::lv_imageViewWithImageArray({}, 1));
    auto view = UIImageViewLVAdd::lv_imageViewWithImageArray({"f1", "f2", "f3"}, 0.9);
    ASSERT_TRUE(view);
    // No frame is passed in, so the view takes the size of its images, 8 x 6, at the origin.
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 8, 6));
    ASSERT_EQ(view->animationImages().size(), 3u);
    // The first frame doubles as the still image, so the view has something to show while the
    // animation is not running.
    EXPECT_EQ(view->image(), view->animationImages()[0]);
    EXPECT_TRUE(pixelAt(view->animationImages()[2], 0, 0).near(kBlue));
    EXPECT_DOUBLE_EQ(view->animationDuration(), 0.9);
    EXPECT_EQ(view->animationRepeatCount(), 0) << "endless";
    EXPECT_FALSE(view->isAnimating());

    // The missing name is in the middle, so this also covers carrying on after a gap. Two images
    // remain for three names, so an index into the names is not an index into animationImages.
    auto gaps = UIImageViewLVAdd::lv_imageViewWithImageArray({"f1", "missing", "f3"}, 1);
    ASSERT_TRUE(gaps);
    EXPECT_EQ(gaps->animationImages().size(), 2u) << "names without an image are left out";
}

// A 200 x 100 image in a 100 x 100 view, the point (10, 10) of the image, for every content mode.
TEST(UIImageViewLVAdd, PointsConvertForEveryContentModeAndBack) {
    // Scale to fill halves x only: (5, 10). Aspect fit scales by 0.5 and centres the 100 x 50
    // result, so y is 10 * 0.5 + 25 = 30. Aspect fill keeps scale 1 and overflows by 50 on each
    // side, so x is 10 - 50 = -40. Modes aligned right shift the image by 100 - 200 = -100, which
    // gives -90.
    struct Case {
        UIViewContentMode mode;
        CGPoint expected;
    } cases[] = {
        {UIViewContentModeScaleToFill, {5, 10}},       {UIViewContentModeRedraw, {5, 10}},
        {UIViewContentModeScaleAspectFit, {5, 30}},    {UIViewContentModeScaleAspectFill, {-40, 10}},
        {UIViewContentModeCenter, {-40, 10}},          {UIViewContentModeTop, {-40, 10}},
        {UIViewContentModeBottom, {-40, 10}},          {UIViewContentModeLeft, {10, 10}},
        {UIViewContentModeRight, {-90, 10}},           {UIViewContentModeTopLeft, {10, 10}},
        {UIViewContentModeTopRight, {-90, 10}},        {UIViewContentModeBottomLeft, {10, 10}},
        {UIViewContentModeBottomRight, {-90, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "content mode " << c.mode);
        auto view = viewShowing({200, 100}, CGRectMake(0, 0, 100, 100), c.mode);
        CGPoint inView = UIImageViewLVAdd::lv_convertPointFromImage(view, {10, 10});
        EXPECT_NEAR(inView.x, c.expected.x, 1e-9);
        EXPECT_NEAR(inView.y, c.expected.y, 1e-9);
        // Feeds the computed point back, not the expected one, so this checks that the two
        // conversions undo each other even if the first one is off.
        CGPoint back = UIImageViewLVAdd::lv_convertPointFromView(view, inView);
        EXPECT_NEAR(back.x, 10, 1e-9);
        EXPECT_NEAR(back.y, 10, 1e-9);
    }
    // The vertical offsets, in a view taller than the image.
    struct Vertical {
        // In the table above the unscaled image is as high as the view, so top, centre and bottom
        // could not be told apart. Here 100 points of height are spare: top adds 0, centre 50 and
        // bottom 100 to the image's y of 10. Left is centred vertically, hence 60.
        UIViewContentMode mode;
        CGFloat y;
    } verticals[] = {{UIViewContentModeTop, 10}, {UIViewContentModeBottom, 110}, {UIViewContentModeCenter, 60},
                     {UIViewContentModeLeft, 60}, {UIViewContentModeBottomRight, 110}};
    for (const auto& v : verticals) {
        auto view = viewShowing({200, 100}, CGRectMake(0, 0, 300, 200), v.mode);
        EXPECT_NEAR(UIImageViewLVAdd::lv_convertPointFromImage(view, {10, 10}).y, v.y, 1e-9) << v.mode;
    }
}

TEST(UIImageViewLVAdd, RectsConvertThroughTheirCornersAndNoImageLeavesThemAlone) {
    auto fit = viewShowing({200, 100}, CGRectMake(0, 0, 100, 100), UIViewContentModeScaleAspectFit);
    // Scale 0.5 and a vertical offset of 25 take the origin (20, 10) to (10, 30) and halve the
    // size to 20 x 10. The next line runs the same numbers backwards.
    EXPECT_EQ(UIImageViewLVAdd::lv_convertRectFromImage(fit, CGRectMake(20, 10, 40, 20)), CGRectMake(10, 30, 20, 10));
    EXPECT_EQ(UIImageViewLVAdd::lv_convertRectFromView(fit, CGRectMake(10, 30, 20, 10)), CGRectMake(20, 10, 40, 20));

    // Without an image there is no size to scale by, so both directions return the point
    // unchanged.
    auto empty = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(0, 0, 100, 100));
    EXPECT_EQ(UIImageViewLVAdd::lv_convertPointFromImage(empty, {3, 4}), CGPointMake(3, 4));
    EXPECT_EQ(UIImageViewLVAdd::lv_convertPointFromView(empty, {3, 4}), CGPointMake(3, 4));
    // A width of 0 makes the aspect-fit scale 0 / 200 = 0, and converting back to the image would
    // divide by it. The point has to come back as it was.
    auto flat = viewShowing({200, 100}, CGRectMake(0, 0, 0, 100), UIViewContentModeScaleAspectFit);
    CGPoint p = UIImageViewLVAdd::lv_convertPointFromView(flat, {3, 4});
    EXPECT_EQ(p, CGPointMake(3, 4)) << "a view of no size gives no infinities";
}

TEST(UIImageViewLVAdd, WaterMarksReplaceTheImage) {
    auto base = solid({40, 20}, CGColor::white(1));
    auto view = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(0, 0, 40, 20));
    // The 5 x 5 mark is scaled up to fill the 10 x 10 rect.
    UIImageViewLVAdd::lv_setImage(view, base, solid({5, 5}, CGColor::rgb(1, 0, 0)), CGRectMake(30, 10, 10, 10));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), CGSizeMake(40, 20));
    EXPECT_EQ(view->image()->scale(), 2);
    // At scale 2 this is the point (35, 15), the middle of the rect. A mark drawn at its own size
    // would end at x 35 and leave this pixel white.
    EXPECT_TRUE(pixelAt(view->image(), 70, 30).near(kRed));
    EXPECT_TRUE(pixelAt(view->image(), 10, 10).near(kWhite));

    auto font = UIFont::boldSystemFontOfSize(16);
    // Scans the whole image because the exact place of a glyph depends on the font's metrics. The
    // tolerance of 10 lets slightly blended pixels count as blue.
    auto countBlue = [](const UIImage::Ptr& image) {
        int blue = 0;
        for (size_t y = 0; y < pixelHeight(image); ++y)
            for (size_t x = 0; x < pixelWidth(image); ++x) blue += pixelAt(image, int(x), int(y)).near(kBlue, 10);
        return blue;
    };
    // U+2588 is the full block, which gives a large solid area to count where a thin letter would
    // be mostly blended edges. The base is passed again, so the red mark from before is not part
    // of this result.
    UIImageViewLVAdd::lv_setImage(view, base, std::string("\u2588"), CGRectMake(0, 0, 40, 20), UIColor::blueColor(), font);
    EXPECT_GT(countBlue(view->image()), 50) << "the text in the colour, in the rect";
    savePNG(view->image(), "LVAdd_stringWaterMark.png");
    // This overload takes a point instead of a rect. The text starts at x 20, which is pixel 40,
    // so pixel 4 further down must still be white.
    UIImageViewLVAdd::lv_setImage(view, base, std::string("\u2588"), CGPointMake(20, 0), UIColor::blueColor(), font);
    EXPECT_GT(countBlue(view->image()), 50) << "at the point";
    EXPECT_TRUE(pixelAt(view->image(), 4, 20).near(kWhite)) << "left of the point";
}

// Initials: compared with the snapshot of the expected letters on the same colour.
TEST(UIImageViewLVAdd, LetterImagesShowTheInitials) {
    // The initials are the first letters of the first and last words, in upper case: "anna maria
    // lee" gives AL. A single word gives one letter, and spaces at either end do not count as
    // words. "É" checks that a letter of more than one byte is taken whole. Empty text still has
    // to produce an image, with no letter on it.
    struct Case {
        const char* text;
        const char* initials;
    } cases[] = {
        {"john smith", "JS"}, {"john", "J"}, {"John Smith  ", "JS"}, {" john", "J"},
        {"anna maria lee", "AL"}, {"émile zola", "ÉZ"}, {"", ""},
    };
    auto colour = UIColor::colorWithRed(0.2, 0.4, 0.6, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto view = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(0, 0, 60, 60));
        UIImageViewLVAdd::lv_setImageWithString(view, c.text, colour);
        ASSERT_TRUE(view->image());
        // These have to match the defaults of lv_setImageWithString, or the pixels differ: white
        // system font at 0.42 of the view's side. The factor is a float widened to CGFloat, which
        // is not quite the same number as a plain 0.42.
        NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(CGFloat(0.42f) * 60)},
                                {NSForegroundColorAttributeName, UIColor::whiteColor()}};
        EXPECT_TRUE(samePixels(view->image(), UIImageViewLVAdd::lv_imageSnapshotFromText(view, c.initials, colour, false, attributes)));
        // The counter-check: if no text were drawn at all, the comparison above would still
        // succeed, but this one would fail.
        EXPECT_FALSE(samePixels(view->image(), UIImageViewLVAdd::lv_imageSnapshotFromText(view, "Q", colour, false, attributes)));
    }
    auto view = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(0, 0, 60, 60));
    UIImageViewLVAdd::lv_setImageWithString(view, "ab cd", colour);
    savePNG(view->image(), "LVAdd_letters.png");
}

TEST(UIImageViewLVAdd, LetterImageColoursFontsAndCircles) {
    auto view = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(0, 0, 50, 50));
    // One draw could land in the range by luck, so many are taken.
    for (int i = 0; i < 200; ++i) {
        CGFloat r, g, b, a;
        ASSERT_TRUE(UIImageViewLVAdd::lv_letter_randomColor(view)->getRed(&r, &g, &b, &a));
        EXPECT_TRUE(r >= 0.1 && r <= 0.84 && g >= 0.1 && g <= 0.84 && b >= 0.1 && b <= 0.84) << r << " " << g << " " << b;
        EXPECT_EQ(a, 1);
    }
    UIImageViewLVAdd::lv_setImageWithString(view, "x");
    // The corner is clear of the centred letter and therefore shows the background, here a random
    // colour because none was passed.
    Pixel background = pixelAt(view->image(), 1, 1);
    EXPECT_EQ(background.a, 255);
    // The limits 0.1 and 0.84 become 25.5 and 214.2 out of 255; 25 and 215 leave room for rounding
    // either way.
    EXPECT_TRUE(background.r >= 25 && background.r <= 215) << background;

    EXPECT_DOUBLE_EQ(UIImageViewLVAdd::lv_fontForFontName(view, "")->pointSize(), CGFloat(0.42f) * 50);
    EXPECT_TRUE(UIImageViewLVAdd::lv_fontForFontName(view, "No Such Font Family")) << "falls back to the system font";

    UIImageViewLVAdd::lv_setImageWithString(view, "Nim Bra", UIColor::redColor(), true);
    ASSERT_TRUE(view->image());
    // The 50-point view gives a 100-pixel image, so the circle has its centre near (50, 50) and
    // radius 50. Both corners lie outside it, while (50, 4) is about 46 from the centre and above
    // the letters.
    EXPECT_EQ(pixelAt(view->image(), 1, 1).a, 0) << "outside the circle";
    EXPECT_EQ(pixelAt(view->image(), 98, 98).a, 0);
    EXPECT_TRUE(pixelAt(view->image(), 50, 4).near(kRed)) << "inside the circle";
    savePNG(view->image(), "LVAdd_circularLetters.png");

    UIImageViewLVAdd::lv_setImageWithString(view, "Nim Bra", UIColor::redColor(), false, std::string("Noto Sans"));
    ASSERT_TRUE(view->image());
    // With the circle off again, the colour reaches the corner.
    EXPECT_TRUE(pixelAt(view->image(), 1, 1).near(kRed));
}

TEST(UIImageViewLVAdd, LetterSnapshotsRoundScaledModesToWholePixels) {
    UIScreen::mainScreen()->setScale(3);
    // 10.5 points at scale 3 are 31.5 pixels, so the two ways of rounding give different widths.
    // This view keeps UIKit's default mode, scale to fill, which is one of the rounded ones.
    auto fill = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(0, 0, 10.5, 10.5));
    auto centred = UIImageViewLVAdd::lv_imageViewWithFrame(CGRectMake(0, 0, 10.5, 10.5));
    centred->setContentMode(UIViewContentModeCenter);
    NSAttributes attributes;
    auto rounded = UIImageViewLVAdd::lv_imageSnapshotFromText(fill, "A", UIColor::redColor(), false, attributes);
    auto exact = UIImageViewLVAdd::lv_imageSnapshotFromText(centred, "A", UIColor::redColor(), false, attributes);
    // Restored before the assertion below, because a failed ASSERT leaves the test at once and
    // later tests would then run at scale 3.
    UIScreen::mainScreen()->setScale(2);
    ASSERT_TRUE(rounded && exact);
    EXPECT_EQ(pixelWidth(rounded), 31u) << "floor(3 x 10.5) pixels";
    EXPECT_EQ(pixelWidth(exact), 32u) << "the context rounds 31.5 up";
}

TEST(UIImageViewLVAdd, ReflectAddsAFadingFlippedCopyBelow) {
    auto superview = NSAlloc<UIView>();
    superview->initWithFrame(CGRectMake(0, 0, 300, 300));
    auto view = viewShowing({100, 50}, CGRectMake(10, 20, 100, 50), UIViewContentModeScaleAspectFit);
    superview->addSubview(view);
    UIImageViewLVAdd::lv_reflect(view);

    EXPECT_TRUE(view->clipsToBounds());
    ASSERT_EQ(superview->subviews().size(), 2u);
    auto reflection = std::dynamic_pointer_cast<UIImageView>(superview->subviews()[1]);
    ASSERT_TRUE(reflection);
    // One point of space separates the two: 20 + 50 + 1 = 71.
    EXPECT_EQ(reflection->frame(), CGRectMake(10, 71, 100, 50));
    EXPECT_EQ(reflection->image(), view->image());
    EXPECT_EQ(reflection->contentMode(), UIViewContentModeScaleAspectFit);
    // The flip is a transform on the view, not a redrawn image, which is why the image above can
    // be the very same object. Flipping about the centre leaves the frame as it is.
    EXPECT_TRUE(CGAffineTransformEqualToTransform(reflection->transform(), CGAffineTransformMakeScale(1, -1)));
    auto mask = std::dynamic_pointer_cast<CAGradientLayer>(reflection->layer()->mask());
    ASSERT_TRUE(mask);
    // The mask is placed in the layer's own coordinates, so it starts at 0 and its position is the
    // centre, (50, 25).
    EXPECT_EQ(mask->bounds(), CGRectMake(0, 0, 100, 50));
    EXPECT_EQ(mask->position(), CGPointMake(50, 25));
    ASSERT_EQ(mask->colors().size(), 2u);
    // The mask runs from clear at mid-height to 0.3 at the layer's bottom edge. The flip puts that
    // edge on top, next to the original, so the reflection is strongest there and has faded out
    // halfway down, at y 71 + 25 = 96.
    EXPECT_EQ(mask->colors()[0].alpha, 0);
    EXPECT_DOUBLE_EQ(mask->colors()[1].alpha, 0.3);
    EXPECT_EQ(mask->startPoint(), CGPointMake(0.5, 0.5));
    EXPECT_EQ(mask->endPoint(), CGPointMake(0.5, 1.0));

    auto alone = viewShowing({10, 10}, CGRectMake(0, 0, 10, 10), UIViewContentModeScaleToFill);
    UIImageViewLVAdd::lv_reflect(alone);  // no superview: nothing to add to
    EXPECT_TRUE(alone->clipsToBounds());
}
