/*
 * Checks how images are decoded, looked up by name, scaled, oriented, tinted, blended and drawn.
 * Most tests draw a small source picture, draw it again into a fresh context with the feature
 * under test and compare single pixels; a picture with a red left half and a blue right half shows
 * turns, mirroring and tiling at a glance. Sizes are in points, while pixel positions count from
 * the top left, so the scale has to be kept in mind when the two are compared.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "Foundation/NSBundle.h"
#include "ImageIO/CGImageDestination.h"
#include "platform/ImageIO/GIFTestWriter.h"
#include "support/TestSupport.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITraitCollection.h"
#include "support/Pixels.h"

using namespace NimbravaTest;

namespace {

// A picture drawn in an image context of the size (points) and scale.
template <class F> UIImage::Ptr draw(CGSize size, CGFloat scale, F actions) {
    // The begin and end calls frame the actions, which must leave the context stack as they found
    // it, or the image would be taken from another context. The context is not opaque, so
    // untouched pixels stay clear.
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    actions(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void fill(CGContextRef c, UIColor::Ptr color, CGRect rect) {
    CGContextSetFillColorWithColor(c, color->CGColor());
    CGContextFillRect(c, rect);
}

// Red left half, blue right half.
UIImage::Ptr halves(CGSize size, CGFloat scale = 1) {
    return draw(size, scale, [&](CGContextRef c) {
        fill(c, UIColor::redColor(), CGRectMake(0, 0, size.width / 2, size.height));
        fill(c, UIColor::blueColor(), CGRectMake(size.width / 2, 0, size.width / 2, size.height));
    });
}

// Returns void because the ASSERT macros contain a plain return. A failure inside leaves this
// helper but does not stop the calling test.
void savePNG(const UIImage::Ptr& image, const std::string& name) {
    auto data = UIImagePNGRepresentation(image);
    ASSERT_TRUE(data);
    data->writeToFile(NimbravaTest::artifactPath(name), true);
}

TEST(UIImage, DataRoundTripsAndOrientation) {
    auto image = halves(CGSizeMake(8, 4));
    auto png = UIImagePNGRepresentation(image);
    ASSERT_TRUE(png);
    // The same 8 x 4 pixels read at scale 2 measure 4 x 2 points.
    auto back = UIImage::imageWithData(*png, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), CGSizeMake(4, 2));
    EXPECT_EQ(back->scale(), 2);
    EXPECT_EQ(back->imageOrientation(), UIImageOrientationUp);

    // An image turned right shows its left half at the top; JPEG keeps the orientation, PNG does not.
    auto turned = UIImage::imageWithCGImage(image->CGImage(), 1, UIImageOrientationRight);
    // A quarter turn swaps width and height: 8 x 4 pixels show as 4 x 8. The pixel data stays as
    // it was, and the turn is applied when the image is drawn.
    EXPECT_EQ(turned->size(), CGSizeMake(4, 8));
    auto shown = draw(turned->size(), 1, [&](CGContextRef) { turned->drawAtPoint(CGPointZero); });
    EXPECT_TRUE(pixelAt(shown, 2, 1).near(kRed));
    EXPECT_TRUE(pixelAt(shown, 2, 6).near(kBlue));
    auto jpeg = UIImageJPEGRepresentation(turned, 0.9);
    ASSERT_TRUE(jpeg);
    auto fromJPEG = UIImage::imageWithData(*jpeg);
    EXPECT_EQ(fromJPEG->imageOrientation(), UIImageOrientationRight);
    EXPECT_EQ(fromJPEG->size(), CGSizeMake(4, 8));
    EXPECT_EQ(UIImage::imageWithData(*UIImagePNGRepresentation(turned))->imageOrientation(), UIImageOrientationUp);

    // Other orientations by where the red half ends up.
    struct Case { UIImageOrientation o; CGPoint red, blue; };
    Case cases[] = {
        {UIImageOrientationDown, {6, 2}, {1, 2}},      {UIImageOrientationLeft, {2, 6}, {2, 1}},
        {UIImageOrientationUpMirrored, {6, 2}, {1, 2}}, {UIImageOrientationLeftMirrored, {2, 1}, {2, 6}},
    };
    for (const auto& k : cases) {
        auto o = UIImage::imageWithCGImage(image->CGImage(), 1, k.o);
        auto picture = draw(o->size(), 1, [&](CGContextRef) { o->drawInRect({CGPointZero, o->size()}); });
        EXPECT_TRUE(pixelAt(picture, size_t(k.red.x), size_t(k.red.y)).near(kRed)) << k.o;
        EXPECT_TRUE(pixelAt(picture, size_t(k.blue.x), size_t(k.blue.y)).near(kBlue)) << k.o;
    }

    // Broken input gives null, not a partly decoded image: half a PNG, a GIF signature without a
    // GIF behind it, and a null source.
    EXPECT_FALSE(UIImage::imageWithData(png->subdataWithRange(0, png->length() / 2)));
    EXPECT_FALSE(UIImage::imageWithData(NSData::dataWithString("GIF89a but nothing else")));
    EXPECT_FALSE(UIImage::imageWithCGImage(nullptr));
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr));
}

TEST(UIImage, NamedImagesFromTheBundle) {
    NimbravaTest::ScopedTemporaryHome home;
    std::string folder = home.path() + "/Bundle";
    auto write = [&](const std::string& name, const UIImage::Ptr& image, bool asJPEG = false) {
        auto data = asJPEG ? UIImageJPEGRepresentation(image, 0.9) : UIImagePNGRepresentation(image);
        NimbravaTest::writeFile(folder + "/" + name, data->string());
    };
    // Both icon variants measure 4 x 4 points, as 4 pixels at scale 1 and 8 at scale 2. The size
    // cannot tell which file was picked, so the checks below look at the scale.
    write("icon.png", halves(CGSizeMake(4, 4)));
    write("icon@2x.png", halves(CGSizeMake(8, 8)));
    write("images/photo.jpg", halves(CGSizeMake(6, 6)), true);
    write("only@3x.png", halves(CGSizeMake(9, 9)));
    auto bundle = NSBundle::bundleWithPath(folder);
    ASSERT_TRUE(bundle);

    auto icon = UIImage::imageNamed("icon", bundle, nullptr);  // the main screen is scale 2
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), CGSizeMake(4, 4));
    // The second lookup returns the very same object, not a new decoding of the file.
    EXPECT_EQ(UIImage::imageNamed("icon", bundle, nullptr), icon);  // kept
    EXPECT_EQ(UIImage::imageNamed("icon.png", bundle, nullptr)->scale(), 2);
    // The trait collection's display scale takes the place of the screen's, which selects the
    // plain file.
    auto one = UIImage::imageNamed("icon", bundle, UITraitCollection::traitCollectionWithDisplayScale(1));
    EXPECT_EQ(one->scale(), 1);
    EXPECT_EQ(one->size(), CGSizeMake(4, 4));
    EXPECT_EQ(UIImage::imageNamed("icon@2x", bundle, nullptr)->scale(), 2);
    // Found without an extension and without naming the images folder it lies in.
    auto photo = UIImage::imageNamed("photo", bundle, nullptr);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), CGSizeMake(6, 6));
    // The fallback keeps the scale of the file it found, so the 9 pixels count as 3 points.
    EXPECT_EQ(UIImage::imageNamed("only", bundle, nullptr)->scale(), 3);  // a higher variant when no @2x
    EXPECT_FALSE(UIImage::imageNamed("missing", bundle, nullptr));
    // This path leads back to a file that exists, so the null result comes from refusing names
    // that step out of the bundle.
    EXPECT_FALSE(UIImage::imageNamed("../Bundle/icon", bundle, nullptr));
    EXPECT_FALSE(UIImage::imageNamed("", bundle, nullptr));

    // Files: the @2x file beside a plain one is preferred on a scale-2 screen.
    auto file = UIImage::imageWithContentsOfFile(folder + "/icon.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale(), 2);
    EXPECT_EQ(UIImage::imageWithContentsOfFile(folder + "/only@3x.png")->scale(), 3);
    EXPECT_FALSE(UIImage::imageWithContentsOfFile(folder + "/none.png"));
    UIImage::purgeNamedImageCache();
    // The first image is still held here, so a newly loaded one cannot have its address, and the
    // comparison shows that the cache was emptied.
    EXPECT_NE(UIImage::imageNamed("icon", bundle, nullptr), icon);
}

TEST(UIImage, AnimatedImagesAndGIFFrames) {
    auto a = halves(CGSizeMake(4, 2), 2), b = halves(CGSizeMake(4, 2), 2);
    // The null entry is skipped, which leaves two frames. The 1.5 s are the duration of the whole
    // animation, and size and scale come from the frames.
    auto animated = UIImage::animatedImageWithImages({a, b, nullptr}, 1.5);
    ASSERT_TRUE(animated);
    EXPECT_EQ(animated->images().size(), 2u);
    EXPECT_EQ(animated->duration(), 1.5);
    EXPECT_EQ(animated->size(), CGSizeMake(4, 2));
    EXPECT_EQ(animated->scale(), 2);
    EXPECT_TRUE(a->images().empty());
    // Without frames there is nothing to show, so the result is null.
    EXPECT_FALSE(UIImage::animatedImageWithImages({}, 1));

    using GIFTest::Frame;
    std::vector<Frame> frames(3);
    frames[0] = {0, 0, 2, 2, {1, 1, 1, 1}, 0};  // no delay: 0.1 s
    frames[1] = {0, 0, 2, 2, {2, 2, 2, 2}, 2};  // 0.02 s stays
    frames[2] = {0, 0, 2, 2, {3, 3, 3, 3}, 1};  // 0.01 s is too short: 0.1 s
    auto gif = UIImage::animatedImageWithGIFData(GIFTest::write(2, 2, frames), 2);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->images().size(), 3u);
    // The corrected delays add up to 0.1 + 0.02 + 0.1 = 0.22 s.
    EXPECT_NEAR(gif->duration(), 0.22, 1e-6);
    EXPECT_TRUE(pixelAt(gif->images()[1], 0, 0).near(kGreen));
    // At scale 2 the 2 x 2 pixels of each frame measure 1 x 1 point.
    EXPECT_EQ(gif->size(), CGSizeMake(1, 1));
    // One frame is a still image; plain image data of a GIF gives its first frame.
    auto still = UIImage::animatedImageWithGIFData(GIFTest::write(2, 2, {frames[0]}));
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->images().empty());
    auto first = UIImage::imageWithData(GIFTest::write(2, 2, frames));
    EXPECT_TRUE(pixelAt(first, 1, 1).near(kRed));
}

// Cap insets split an image into nine parts: corners keep their size, edges grow in one direction
// and the middle in both.
TEST(UIImage, NinePartDrawingKeepsTheCorners) {
    // 30 x 30: corners of 10 in four colours, grey edges, white middle.
    auto source = draw(CGSizeMake(30, 30), 1, [](CGContextRef c) {
        fill(c, UIColor::grayColor(), CGRectMake(0, 0, 30, 30));
        fill(c, UIColor::whiteColor(), CGRectMake(10, 10, 10, 10));
        fill(c, UIColor::redColor(), CGRectMake(0, 0, 10, 10));
        fill(c, UIColor::greenColor(), CGRectMake(20, 0, 10, 10));
        fill(c, UIColor::blueColor(), CGRectMake(0, 20, 10, 10));
        fill(c, UIColor::yellowColor(), CGRectMake(20, 20, 10, 10));
    });
    // The channels are in the order alpha, red, green, blue.
    const Pixel gray{255, 128, 128, 128}, yellow{255, 255, 255, 0};
    // Tiling and stretching must agree at the sampled points, because each of the nine parts has a
    // single colour.
    for (auto mode : {UIImageResizingModeTile, UIImageResizingModeStretch}) {
        auto resizable = source->resizableImageWithCapInsets(UIEdgeInsetsMake(10, 10, 10, 10), mode);
        EXPECT_EQ(resizable->capInsets(), UIEdgeInsetsMake(10, 10, 10, 10));
        EXPECT_EQ(resizable->resizingMode(), mode);
        // In the 100 x 60 target the right corners start at column 90 and the lower ones at row
        // 50. The samples at columns 9, 10 and 90 sit right beside those borders, so a corner
        // scaled by mistake would show.
        auto wide = draw(CGSizeMake(100, 60), 1, [&](CGContextRef) { resizable->drawInRect(CGRectMake(0, 0, 100, 60)); });
        EXPECT_TRUE(pixelAt(wide, 5, 5).near(kRed)) << mode;
        EXPECT_TRUE(pixelAt(wide, 9, 9).near(kRed)) << mode;
        EXPECT_TRUE(pixelAt(wide, 10, 5).near(gray)) << mode;
        EXPECT_TRUE(pixelAt(wide, 95, 5).near(kGreen)) << mode;
        EXPECT_TRUE(pixelAt(wide, 90, 5).near(kGreen)) << mode;
        EXPECT_TRUE(pixelAt(wide, 5, 55).near(kBlue)) << mode;
        EXPECT_TRUE(pixelAt(wide, 95, 55).near(yellow)) << mode;
        EXPECT_TRUE(pixelAt(wide, 50, 5).near(gray)) << mode;
        EXPECT_TRUE(pixelAt(wide, 50, 30).near(kWhite)) << mode;
        EXPECT_TRUE(pixelAt(wide, 5, 30).near(gray)) << mode;
        if (mode == UIImageResizingModeStretch) savePNG(wide, "uikit-nine-part-stretched.png");
    }
    // The platform's stretchable caps: the stretched part is the column and row after them.
    auto odd = draw(CGSizeMake(21, 11), 1, [](CGContextRef) {});
    auto stretchable = odd->stretchableImageWithLeftCapWidth(10, 5);
    EXPECT_EQ(stretchable->leftCapWidth(), 10);
    EXPECT_EQ(stretchable->topCapHeight(), 5);
    // One column and one row are left to stretch: the right inset is 21 - 10 - 1 = 10 and the
    // bottom inset 11 - 5 - 1 = 5.
    EXPECT_EQ(stretchable->capInsets(), UIEdgeInsetsMake(5, 10, 5, 10));
    EXPECT_EQ(stretchable->resizingMode(), UIImageResizingModeStretch);
    // Zero caps mean that the whole image stretches. Without this special case the rule above
    // would give a right inset of 20 and a bottom inset of 10.
    EXPECT_EQ(odd->stretchableImageWithLeftCapWidth(0, 0)->capInsets(), UIEdgeInsetsZero);
}

TEST(UIImage, TemplatesTakeTheTintColour) {
    // An opaque black disc on transparent ground.
    auto disc = draw(CGSizeMake(20, 20), 1, [](CGContextRef c) {
        CGContextSetGrayFillColor(c, 0, 1);
        CGContextFillEllipseInRect(c, CGRectMake(0, 0, 20, 20));
    });
    EXPECT_EQ(disc->renderingMode(), UIImageRenderingModeAutomatic);
    auto templ = disc->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(templ->renderingMode(), UIImageRenderingModeAlwaysTemplate);
    auto red = UIColor::redColor();
    // A template gives its alpha as a shape and takes its colour from the tint, so the black disc
    // comes out red.
    auto tinted = draw(CGSizeMake(20, 20), 1, [&](CGContextRef) { templ->drawInRect(CGRectMake(0, 0, 20, 20), red); });
    EXPECT_TRUE(pixelAt(tinted, 10, 10).near(kRed));
    // The pixel at (1, 1) is about 12 points from the centre of a disc of radius 10, so the tint
    // must not reach it.
    EXPECT_TRUE(pixelAt(tinted, 1, 1).near(kClear));
    // Images that are not templates keep their colours; plain drawing never tints.
    auto original = draw(CGSizeMake(20, 20), 1, [&](CGContextRef) { disc->drawInRect(CGRectMake(0, 0, 20, 20), red); });
    EXPECT_TRUE(pixelAt(original, 10, 10).near(kBlack));
    auto plain = draw(CGSizeMake(20, 20), 1, [&](CGContextRef) { templ->drawInRect(CGRectMake(0, 0, 20, 20)); });
    EXPECT_TRUE(pixelAt(plain, 10, 10).near(kBlack));
    // An image with its own tint draws in it everywhere.
    auto blue = disc->imageWithTintColor(UIColor::blueColor());
    // The colour is already part of this image. Its mode is therefore always original, and the red
    // tint passed below has no effect.
    EXPECT_EQ(blue->renderingMode(), UIImageRenderingModeAlwaysOriginal);
    auto own = draw(CGSizeMake(20, 20), 1, [&](CGContextRef) { blue->drawInRect(CGRectMake(0, 0, 20, 20), red); });
    EXPECT_TRUE(pixelAt(own, 10, 10).near(kBlue));
}

TEST(UIImage, DrawingWithBlendModeAlphaAndPattern) {
    auto image = halves(CGSizeMake(4, 4));
    auto half = draw(CGSizeMake(4, 4), 1, [&](CGContextRef) { image->drawAtPoint(CGPointZero, kCGBlendModeNormal, 0.5); });
    // Pixels hold colour multiplied by alpha, so red at half opacity reads 128 in both the alpha
    // and the red channel.
    EXPECT_TRUE(pixelAt(half, 1, 1).near({128, 128, 0, 0}));
    auto multiplied = draw(CGSizeMake(4, 4), 1, [&](CGContextRef c) {
        fill(c, UIColor::colorWithRed(1, 1, 0, 1), CGRectMake(0, 0, 4, 4));
        image->drawInRect(CGRectMake(0, 0, 4, 4), kCGBlendModeMultiply, 1);
    });
    // Multiplying works per channel: yellow (1, 1, 0) times red (1, 0, 0) stays red, and times
    // blue (0, 0, 1) it gives black.
    EXPECT_TRUE(pixelAt(multiplied, 1, 1).near(kRed));
    EXPECT_TRUE(pixelAt(multiplied, 3, 1).near(kBlack));
    auto tiles = draw(CGSizeMake(12, 4), 1, [&](CGContextRef c) {
        // Without interpolation neighbouring pixels are not mixed, so the colours stay pure next
        // to the seams.
        CGContextSetInterpolationQuality(c, kCGInterpolationNone);
        image->drawAsPatternInRect(CGRectMake(0, 0, 12, 4));
    });
    // The tile is 4 pixels wide and repeats from the left edge: column 5 shows its column 1,
    // column 7 its column 3 and column 9 its column 1 again.
    EXPECT_TRUE(pixelAt(tiles, 5, 1).near(kRed));
    EXPECT_TRUE(pixelAt(tiles, 7, 1).near(kBlue));
    EXPECT_TRUE(pixelAt(tiles, 9, 1).near(kRed));
    // Shadows of the context fall under images too.
    auto shadowed = draw(CGSizeMake(10, 10), 1, [&](CGContextRef c) {
        // With an offset of 4 and no blur, the shadow of the 4 x 4 image covers pixels 4 to 7 with
        // hard edges. The sample at (6, 6) lies outside the image and can be black only through
        // the shadow.
        CGContextSetShadowWithColor(c, CGSizeMake(4, 4), 0, CGColor::rgb(0, 0, 0, 1));
        image->drawAtPoint(CGPointZero);
    });
    EXPECT_TRUE(pixelAt(shadowed, 6, 6).near(kBlack));
}

}  // namespace

#include "UIKit/NSTextAttachment.h"

namespace {

TEST(UIImage, TextAttachmentsMeasureAndDrawImages) {
    auto image = halves(CGSizeMake(6, 4), 2);
    auto attachment = NSTextAttachment::textAttachmentWithImage(image);
    // The bounds are in points: the image has 12 x 8 pixels at scale 2 but takes up 6 x 4 in the
    // text.
    EXPECT_EQ(attachment->layoutBounds(), CGRectMake(0, 0, 6, 4));
    // The attachment is handed the context to draw in. The colours meet at column 3, so columns 1
    // and 5 fall on either side.
    auto picture = draw(CGSizeMake(6, 4), 1, [&](CGContextRef c) { attachment->drawInRect(c, CGRectMake(0, 0, 6, 4)); });
    EXPECT_TRUE(pixelAt(picture, 1, 1).near(kRed));
    EXPECT_TRUE(pixelAt(picture, 5, 1).near(kBlue));
}

}  // namespace
