/*
 * Checks an image-cropping view by laying it out in a 300 by 400 frame, sending it synthetic pans
 * and pinches, and reading back its crop frame, the cropped image or rendered pixels. Most numbers
 * follow from one setup: a 600 by 400 picture shown at half size, so it covers x 0 to 300 and y
 * 100 to 300. The view must be laid out after a picture is set and before its frames are read.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIWindow.h"
#include "TKImageView/TKImageView.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

// A red picture of the size with a green rectangle.
UIImage::Ptr picture(CGSize size, CGRect green) {
    // Opaque and at scale 1, so a point in the rectangles is one pixel of the picture.
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(c, UIColor::redColor()->CGColor());
    CGContextFillRect(c, CGRectMake(0, 0, size.width, size.height));
    CGContextSetFillColorWithColor(c, UIColor::greenColor()->CGColor());
    CGContextFillRect(c, green);
    // The image has to be taken while the context is still current, before it is ended.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Red and green of a pixel (opaque pictures).
std::pair<int, int> redGreen(const UIImage::Ptr& image, int x, int y) {
    auto p = NimbravaTest::pixelAt(image, size_t(x), size_t(y));
    return {p.r, p.g};
}

// Puts one crop view, with a square ratio, 44-point corner handles and a smallest side of 30, into
// a window before each test.
class TKImageViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // Set in the constructor so that the value is in place before the base class's SetUp runs.
    TKImageViewTest() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        crop->initWithFrame(CGRectMake(0, 0, 300, 400));
        window->addSubview(crop);
        crop->setCropAspectRatio(1);
        crop->setCropAreaCornerWidth(44);
        crop->setCropAreaCornerHeight(44);
        crop->setMinSpace(30);
    }
    TKImageView::Ptr crop = NSAlloc<TKImageView>();
};

TEST_F(TKImageViewTest, ThePictureFitsCentredAndTheFrameStartsAsACentredSquare) {
    crop->setToCropImage(picture(CGSizeMake(600, 400), CGRectZero));
    crop->layoutIfNeeded();
    // 600 by 400 fits 300 by 400 at scale 0.5, giving 300 by 200, and (400 - 200) / 2 leaves 100
    // above it.
    EXPECT_EQ(crop->imageFrame(), CGRectMake(0, 100, 300, 200));
    // The side is 0.8 * 200 = 160, so x is (300 - 160) / 2 = 70 and y is 100 + (200 - 160) / 2 =
    // 120.
    EXPECT_EQ(crop->cropAreaFrame(), CGRectMake(70, 120, 160, 160));  // 0.8 of the shorter side
    crop->setInitialScaleFactor(0.5);
    EXPECT_EQ(crop->cropAreaFrame(), CGRectMake(100, 150, 100, 100));
    crop->setCropAspectRatio(0);  // free: half the picture each way
    EXPECT_EQ(crop->cropAreaFrame(), CGRectMake(75, 150, 150, 100));
}

TEST_F(TKImageViewTest, CropsThePicturesOwnPixelsUnderTheFrame) {
    // The green rectangle is the start frame in picture pixels: x 70 * 2 = 140, y (120 - 100) * 2
    // = 40, side 160 * 2 = 320.
    crop->setToCropImage(picture(CGSizeMake(600, 400), CGRectMake(140, 40, 320, 320)));
    crop->layoutIfNeeded();
    auto cut = crop->currentCroppedImage();
    ASSERT_TRUE(cut);
    EXPECT_EQ(CGImageGetWidth(cut->CGImage()), 320u);
    EXPECT_EQ(CGImageGetHeight(cut->CGImage()), 320u);
    // Sampling the four extreme corners shows an offset of a single pixel, since red lies directly
    // outside the green.
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 319}, {319, 319}, {160, 160}})
        EXPECT_EQ(redGreen(cut, x, y), (std::pair{0, 255})) << x << "," << y;
}

TEST_F(TKImageViewTest, DraggingInsideMovesTheFrameWithinThePicture) {
    crop->setToCropImage(picture(CGSizeMake(600, 400), CGRectZero));
    crop->layoutIfNeeded();
    UIEventInjector fingers(window);
    // Moves by (30, -10), taking the origin from (70, 120) to (100, 110).
    fingers.pan(CGPointMake(150, 200), CGPointMake(180, 190));
    EXPECT_EQ(crop->cropAreaFrame(), CGRectMake(100, 110, 160, 160));
    // The largest origin is 300 - 160 = 140 both ways, as the picture ends at 300 in x and in y.
    fingers.pan(CGPointMake(150, 200), CGPointMake(400, 500));  // held at the picture's corner
    EXPECT_EQ(crop->cropAreaFrame(), CGRectMake(140, 140, 160, 160));
    fingers.pan(CGPointMake(10, 110), CGPointMake(40, 130));  // outside the frame: nothing
    EXPECT_EQ(crop->cropAreaFrame(), CGRectMake(140, 140, 160, 160));
}

TEST_F(TKImageViewTest, DraggingACornerResizesAndKeepsTheSquare) {
    crop->setToCropImage(picture(CGSizeMake(600, 400), CGRectZero));
    crop->layoutIfNeeded();
    UIEventInjector fingers(window);
    // The drag is 20 across and 10 down. The square follows the larger, 160 + 20 = 180, which
    // brings its bottom edge to 120 + 180 = 300, the picture's edge.
    fingers.pan(CGPointMake(230, 280), CGPointMake(250, 290));  // bottom-right handle
    CGRect f = crop->cropAreaFrame();
    EXPECT_EQ(f.origin, CGPointMake(70, 120));  // the opposite corner stays
    EXPECT_DOUBLE_EQ(f.size.width, f.size.height);
    EXPECT_DOUBLE_EQ(f.size.width, 180);
    fingers.pan(CGPointMake(250, 300), CGPointMake(400, 500));  // no further than the picture
    f = crop->cropAreaFrame();
    EXPECT_DOUBLE_EQ(f.size.width, f.size.height);
    EXPECT_LE(CGRectGetMaxY(f), 300);
    EXPECT_LE(CGRectGetMaxX(f), 300);
    // The smallest side is the 30 given to setMinSpace in SetUp.
    fingers.pan(CGPointMake(70, 120), CGPointMake(400, 400));  // top-left handle far past: the smallest size
    f = crop->cropAreaFrame();
    EXPECT_DOUBLE_EQ(f.size.width, 30);
    EXPECT_DOUBLE_EQ(f.size.height, 30);
}

TEST_F(TKImageViewTest, APinchResizesTheFrameAboutItsCentreWhenAllowed) {
    crop->setToCropImage(picture(CGSizeMake(600, 400), CGRectZero));
    crop->layoutIfNeeded();
    UIEventInjector fingers(window);
    // 160 * 0.5 = 80, with the centre staying at (150, 200).
    fingers.pinch(CGPointMake(150, 200), 0.5);
    CGRect f = crop->cropAreaFrame();
    EXPECT_NEAR(f.size.width, 80, 2);
    EXPECT_DOUBLE_EQ(f.size.width, f.size.height);
    EXPECT_NEAR(CGRectGetMidX(f), 150, 1e-6);
    EXPECT_NEAR(CGRectGetMidY(f), 200, 1e-6);
    // Tenfold would pass the picture, so the side stops at its shown height of 200.
    fingers.pinch(CGPointMake(150, 200), 10);  // up to the picture's height
    EXPECT_DOUBLE_EQ(crop->cropAreaFrame().size.height, 200);

    crop->setNeedScaleCrop(false);
    CGRect before = crop->cropAreaFrame();
    fingers.pinch(CGPointMake(150, 200), 0.5);
    EXPECT_EQ(crop->cropAreaFrame(), before);
}

TEST_F(TKImageViewTest, NothingToCropWithoutAPicture) {
    crop->layoutIfNeeded();
    EXPECT_FALSE(crop->currentCroppedImage());
    EXPECT_EQ(crop->cropAreaFrame(), CGRectZero);
    crop->setToCropImage(nullptr);
    EXPECT_FALSE(crop->currentCroppedImage());
    // With a zero-sized view there is a picture but no area to show it in, which also yields no
    // crop.
    auto unsized = NSAlloc<TKImageView>();
    unsized->initWithFrame(CGRectZero);
    unsized->setToCropImage(picture(CGSizeMake(10, 10), CGRectZero));
    EXPECT_FALSE(unsized->currentCroppedImage());
}

TEST_F(TKImageViewTest, TheLooksDrawOverThePicture) {
    crop->setToCropImage(picture(CGSizeMake(600, 400), CGRectZero));
    // The cross and middle lines are switched off so that they cannot cover the pixel sampled at
    // the centre.
    crop->setShowCrossLines(false);
    crop->setShowMidLines(false);
    crop->setCropAreaBorderLineWidth(4);
    crop->setCropAreaCornerLineWidth(6);
    // Scale 1 makes bitmap pixels equal to window points, so the samples below use view
    // coordinates.
    auto bitmap = window->snapshotBitmap(1);
    auto at = [&](int x, int y) {
        auto p = NimbravaTest::pixelAt(bitmap, size_t(x), size_t(y));
        return std::tuple{p.r, p.g, p.b};
    };
    EXPECT_EQ(at(150, 200), (std::tuple{255, 0, 0})) << "inside: the picture as it is";
    // (20, 200) lies on the picture but left of the frame, which starts at x 70.
    EXPECT_NEAR(std::get<0>(at(20, 200)), 128, 1) << "outside: dimmed by half";
    EXPECT_EQ(at(150, 121), (std::tuple{255, 255, 255})) << "the border";
    // (67, 117) is just outside the frame's corner at (70, 120), so the mark reaches beyond the
    // frame.
    EXPECT_EQ(at(67, 117), (std::tuple{255, 255, 255})) << "a corner mark";
    cairo_surface_write_to_png(bitmap->surface(), NimbravaTest::artifactPath("TKImageView.png").c_str());
}

}  // namespace
