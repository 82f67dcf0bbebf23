/*
 * Checks the image helpers that fill, crop and round pictures, and the image view helper that
 * caches a rounded copy. The image tests draw simple colour blocks and then read single pixels at
 * places where a wrong crop or corner would show another colour. The image view tests first put an
 * original into the shared memory cache under its URL, then look at what the view shows and which
 * cache keys exist afterwards. Since that cache is shared by the process, they empty its memory
 * before they start.
 */
#include <gtest/gtest.h>

#include "SDWebImage/SDImageCache.h"
#include "common/categories/UIImage+Extension.h"
#include "common/categories/UIImageView+Extension.h"
#include "ImageDrawing.h"
#include "support/GeometryPrinters.h"
#include "support/TestSupport.h"

using namespace ImageDrawing;
using namespace NimbravaTest;

namespace {

// Left half red, right half blue; a green band in the middle quarter of the width.
UIImage::Ptr stripes(CGSize size) {
    return drawn(size, [&](CGContextRef c) {
        fill(c, CGRectMake(0, 0, size.width / 2, size.height), UIColor::redColor());
        fill(c, CGRectMake(size.width / 2, 0, size.width / 2, size.height), UIColor::blueColor());
    });
}

TEST(UIImageExtension, ImagesOfOneColour) {
    auto dot = UIImageExtension::createImageWithColor(UIColor::redColor());
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->size(), CGSizeMake(1, 1));
    EXPECT_EQ(pixelWidth(dot), 1u);
    EXPECT_TRUE(pixelAt(dot, 0, 0).near(kRed, 0));
    auto block = UIImageExtension::createImageWithColor(UIColor::blueColor(), CGSizeMake(30, 20));
    EXPECT_EQ(block->size(), CGSizeMake(30, 20));
    // Pixel (29, 19) is the last one of a 30 x 20 block, so the fill has to reach the far corner.
    EXPECT_TRUE(pixelAt(block, 29, 19).near(kBlue, 0));
    // A null colour or an empty size gives a null image, not a blank one.
    EXPECT_FALSE(UIImageExtension::createImageWithColor(nullptr));
    EXPECT_FALSE(UIImageExtension::createImageWithColor(UIColor::redColor(), CGSizeZero));
}

TEST(UIImageExtension, ScaleImageCutsTheCentreToTheRatio) {
    auto wide = drawn(CGSizeMake(400, 200), [](CGContextRef c) {
        fill(c, CGRectMake(0, 0, 400, 200), UIColor::redColor());
        // The green band is exactly the part a centred square crop should keep: (400 - 200) / 2 =
        // 100, so x 100 to 300. A crop even slightly off centre would show red at one edge.
        fill(c, CGRectMake(100, 0, 200, 200), UIColor::greenColor());
    });
    // The size is used only as a ratio: 50 x 50 means 1:1, and the result is the largest such part
    // of the picture, 200 x 200, with no resampling down to 50.
    auto square = UIImageExtension::scaleImage(wide, CGSizeMake(50, 50));
    ASSERT_TRUE(square);
    EXPECT_EQ(pixelWidth(square), 200u);
    EXPECT_EQ(pixelHeight(square), 200u);
    EXPECT_DOUBLE_EQ(square->scale(), 1);
    for (int x : {0, 100, 199}) EXPECT_TRUE(pixelAt(square, x, 100).near(kGreen, 0)) << x;

    // Ratio 100:200 keeps the full height, and the width becomes 200 x 0.5 = 100.
    auto tall = UIImageExtension::scaleImage(wide, CGSizeMake(100, 200));  // narrower: full height
    EXPECT_EQ(pixelWidth(tall), 100u);
    EXPECT_EQ(pixelHeight(tall), 200u);
    // Ratio 400:100 keeps the full width, and the height becomes 400 / 4 = 100.
    auto flat = UIImageExtension::scaleImage(wide, CGSizeMake(400, 100));  // wider: full width
    EXPECT_EQ(pixelWidth(flat), 400u);
    EXPECT_EQ(pixelHeight(flat), 100u);
    auto same = UIImageExtension::scaleImage(wide, CGSizeMake(2, 1));
    EXPECT_EQ(pixelWidth(same), 400u);
    EXPECT_FALSE(UIImageExtension::scaleImage(nullptr, CGSizeMake(1, 1)));
    // A zero width gives no usable ratio, so the result is null.
    EXPECT_FALSE(UIImageExtension::scaleImage(wide, CGSizeMake(0, 1)));
}

TEST(UIImageExtension, RoundedCopies) {
    auto picture = UIImageExtension::createImageWithColor(UIColor::redColor(), CGSizeMake(300, 200));
    // With no radius given, the result is a centred circle across the shorter side: radius 100
    // about (150, 100), so x 50 to 250, on a canvas that keeps its 300 x 200 size. The point (52,
    // 3) is about 138 from the centre and therefore clear.
    auto circle = UIImageExtension::imageByRoundCornerRadius(picture);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->size(), CGSizeMake(300, 200));
    EXPECT_TRUE(pixelAt(circle, 150, 100).near(kRed, 0));
    EXPECT_TRUE(pixelAt(circle, 150, 2).near(kRed, 0));    // the circle's top
    EXPECT_TRUE(pixelAt(circle, 30, 100).near(kClear, 0));  // the sides stay clear
    EXPECT_TRUE(pixelAt(circle, 52, 3).near(kClear, 0));    // outside the circle's corner

    // The picture shrinks by 0.2, from 200 x 100 to 40 x 20, which puts the change from red to
    // blue at x 20. Only the top left corner is rounded, by 10.
    auto card = UIImageExtension::imageWithCornerRadius(stripes(CGSizeMake(200, 100)), 10,
                                                        UIRectCornerTopLeft, CGSizeMake(40, 20));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->size(), CGSizeMake(40, 20));
    // Pixels are addressed through the scale because the card's size is in points and its scale is
    // not fixed by this test.
    CGFloat s = card->scale();
    EXPECT_TRUE(pixelAt(card, 0, 0).near(kClear, 0));                        // rounded corner
    EXPECT_TRUE(pixelAt(card, int(40 * s) - 1, 0).near(kBlue, 3));           // square corner
    EXPECT_TRUE(pixelAt(card, int(5 * s), int(15 * s)).near(kRed, 3));
}

TEST(UIImageViewExtension, TheRoundedCopyIsCachedAndShownNextTime) {
    NimbravaTest::ScopedTemporaryHome home;
    auto cache = SDImageCache::sharedImageCache();
    cache->clearMemory();
    const std::string url = "https://cdn.example.com/avatar.png";
    // With the original already in memory the view can be filled without a download, and the
    // checks below can follow the call directly.
    cache->storeImageToMemory(UIImageExtension::createImageWithColor(UIColor::redColor(), CGSizeMake(80, 80)), url);

    auto view = NSAlloc<UIImageView>();
    view->initWithFrame(CGRectMake(0, 0, 40, 40));
    UIImageViewExtension::sa_imageUrl(view, url, "", 20);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), CGSizeMake(40, 40));
    EXPECT_TRUE(pixelAt(view->image(), 0, 0).near(kClear, 0));  // rounded
    // The rounded copy is kept under the URL with a suffix, apart from the original, and has to be
    // on disk to outlive the clearing of memory below.
    ASSERT_TRUE(cache->diskImageDataForKey(url + "radiusCache"));

    cache->clearMemory();  // the original is gone; the rounded copy still shows
    auto again = NSAlloc<UIImageView>();
    again->initWithFrame(CGRectMake(0, 0, 40, 40));
    UIImageViewExtension::sa_imageUrl(again, url, "", 20);
    ASSERT_TRUE(again->image());
    // Samples the centre, 20 points in on both axes, where rounding cannot clear the pixel, so red
    // shows that the avatar's own picture came back.
    EXPECT_TRUE(pixelAt(again->image(), int(again->image()->scale() * 20), int(again->image()->scale() * 20)).near(kRed, 0));
}

TEST(UIImageViewExtension, RadiusZeroNeverTouchesTheRoundedKeys) {
    NimbravaTest::ScopedTemporaryHome home;
    auto cache = SDImageCache::sharedImageCache();
    cache->clearMemory();
    const std::string url = "https://cdn.example.com/plain.png";
    cache->storeImageToMemory(UIImageExtension::createImageWithColor(UIColor::blueColor(), CGSizeMake(8, 8)), url);
    auto view = NSAlloc<UIImageView>();
    view->initWithFrame(CGRectMake(0, 0, 40, 40));
    UIImageViewExtension::sa_imageUrl(view, url, "", 0);
    ASSERT_TRUE(view->image());
    // The view is 40 x 40 but the image keeps its 8 x 8 size, so with radius 0 the original is
    // shown as it is, with no resized copy.
    EXPECT_EQ(view->image()->size(), CGSizeMake(8, 8));
    EXPECT_FALSE(cache->diskImageDataForKey(url + "radiusCache"));
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey(url + "radiusCache"));
    // Leaves nothing in the shared memory cache for the tests that follow.
    cache->clearMemory();
}

}  // namespace
