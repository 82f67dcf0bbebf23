/*
 * Exercises the Utils object and its static helpers: toasts and the held progress HUD on a key
 * window, version comparison, QR images, pictures of views, model names and the WeChat check. The
 * HUD tests share a fixture whose clock moves by loop->advance, so showing and hiding times are
 * checked without real waiting. Images are read back with zxing or sampled pixel by pixel instead
 * of being compared with stored pictures. Utils::instance(), the application and the process info
 * outlive a single test, so whatever a test changes in them is cleared at its end.
 */
#include <gtest/gtest.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>
#include <cairo.h>

#include "Foundation/NSProcessInfo.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "common/tools/Utils.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"

namespace {

// Looks at direct subviews only, in their order. The cast gives null for other kinds of view, so
// an empty result means that no HUD sits on this view itself.
std::vector<MBProgressHUD::Ptr> hudsIn(const UIView::Ptr& view) {
    std::vector<MBProgressHUD::Ptr> found;
    for (auto& subview : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<MBProgressHUD>(subview)) found.push_back(hud);
    return found;
}

class UtilsToasts : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that it is in place before SetUp runs.
    UtilsToasts() { whiteWindow = false; }
    void SetUp() override {
        // The base must run first, because the page takes its size from the window.
        KeyWindowTest::SetUp();
        page->initWithFrame(window->bounds());
        window->addSubview(page);
    }
    void TearDown() override {
        // The Utils instance is shared, so a HUD still held here would make showProgressHUD do
        // nothing in the next test.
        utils->hiddenProgressHUD();
        // Longer than a toast's 1.5 s and its hiding animation, so none is pending when the window
        // goes.
        loop->advance(5);
        UIApplication::sharedApplication()->resetForTesting();
        KeyWindowTest::TearDown();
    }
    // What a finger at the window's centre would touch.
    UIView::Ptr touched() { return window->hitTest(CGPointMake(187, 333), nullptr); }

    // Fills the window, so a hit test at the centre gives this view unless something above it
    // takes the touch.
    UIView::Ptr page = NSAlloc<UIView>();
    std::shared_ptr<Utils> utils = Utils::instance();
};

TEST_F(UtilsToasts, TheToastShowsOnTheKeyWindowLetsTouchesThroughAndGoesAfterItsTime) {
    // With no view given, the toast goes to the key window.
    utils->showHUD(nullptr, "Saved");
    auto huds = hudsIn(window);
    ASSERT_EQ(huds.size(), 1u);
    auto hud = huds.front();
    EXPECT_EQ(hud->mode(), MBProgressHUDModeText);
    EXPECT_EQ(hud->label()->text(), "Saved");
    EXPECT_EQ(hud->label()->font()->pointSize(), 15);
    EXPECT_EQ(hud->bezelView()->style(), MBProgressHUDBackgroundStyleSolidColor);
    EXPECT_EQ(touched(), page) << "the page below stays usable";
    // 1.4 s is still within the 1.5 s of showing. The next step ends at 1.9 s, which leaves 0.4 s
    // for the animation.
    loop->advance(1.4);
    EXPECT_EQ(hud->superview(), window);
    loop->advance(0.5);  // 1.5 s, then the hiding animation
    EXPECT_FALSE(hud->superview());
    EXPECT_TRUE(hudsIn(window).empty());
}

TEST_F(UtilsToasts, TheTextToastWrapsItsTextAndHoldsTheTouches) {
    utils->showTextHUD(page, "The region could not be saved because it overlaps another region");
    auto huds = hudsIn(page);
    ASSERT_EQ(huds.size(), 1u);
    auto hud = huds.front();
    EXPECT_EQ(hud->mode(), MBProgressHUDModeCustomView);
    // Custom view mode without a custom view leaves just the text. It goes to the details label,
    // which wraps over several lines, while the title label stays empty.
    EXPECT_FALSE(hud->customView());
    EXPECT_EQ(hud->detailsLabel()->text(), "The region could not be saved because it overlaps another region");
    EXPECT_EQ(hud->label()->text(), "");
    EXPECT_EQ(hud->animationType(), MBProgressHUDAnimationFade);
    UIView::Ptr hit = touched();
    // A null hit would also differ from the page, so this check makes sure that something really
    // took the touch.
    ASSERT_TRUE(hit);
    EXPECT_NE(hit, page) << "the page waits for the toast";
    loop->advance(1.9);
    EXPECT_FALSE(hud->superview());
    EXPECT_EQ(touched(), page);
}

TEST_F(UtilsToasts, ANewToastTakesThePlaceOfTheShowingOne) {
    utils->showHUD(nullptr, "first");
    loop->advance(1.0);
    // At 1.0 s the first toast still has half a second left, so without a replacement two HUDs
    // would be found.
    utils->showTextHUD(nullptr, "second");
    auto huds = hudsIn(window);
    ASSERT_EQ(huds.size(), 1u) << "never two toasts on top of each other";
    EXPECT_EQ(huds.front()->detailsLabel()->text(), "second");
    // The first toast's time ran out at 1.5 s. Had its timer hidden whatever was showing, the
    // second would be gone by now.
    loop->advance(1.4);  // 2.4 s: the second's own 1.5 s are not over
    EXPECT_EQ(hudsIn(window).size(), 1u);
    loop->advance(0.5);
    EXPECT_TRUE(hudsIn(window).empty());
}

TEST_F(UtilsToasts, OneHeldProgressHUDAtATime) {
    utils->showProgressHUD(page);
    auto held = utils->HUD();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->superview(), page);
    utils->showProgressHUD(nullptr);  // one is held: nothing new
    EXPECT_EQ(utils->HUD(), held);
    EXPECT_EQ(hudsIn(page).size(), 1u);
    EXPECT_TRUE(hudsIn(window).empty());
    utils->hiddenProgressHUD();
    EXPECT_FALSE(utils->HUD());
    // The local pointer keeps the HUD alive after Utils has let it go, so its superview can still
    // be asked. The clock has not moved, so the removal does not wait for an animation.
    EXPECT_FALSE(held->superview());
    utils->hiddenProgressHUD();  // none held: nothing
    // The slot is free again, so this call makes a new HUD, and with no view it lands on the key
    // window.
    utils->showProgressHUD(nullptr);
    ASSERT_TRUE(utils->HUD());
    EXPECT_EQ(utils->HUD()->superview(), window);
}

TEST(Utils, SharedAndCounting) {
    EXPECT_EQ(Utils::instance(), Utils::instance());
    // A fresh object, because the shared one may carry a count from elsewhere.
    auto utils = NSNew<Utils>();
    EXPECT_EQ(utils->upcomingCount(), 0);
    utils->setUpcomingCount(3);
    EXPECT_EQ(utils->upcomingCount(), 3);
}

TEST(Utils, NumericVersionComparison) {
    // True is expected only for a strictly greater first version. Parts compare as numbers: in
    // "1.10" against "1.9" the second parts are 10 and 9, so the first wins, although as text it
    // would lose. With equal leading parts the longer version is greater, and an empty one is
    // below "1".
    struct Case {
        const char *a, *b;
        bool greater;
    } cases[] = {
        {"1.10", "1.9", true}, {"1.9", "1.10", false}, {"2.0", "2.0", false}, {"2.0.1", "2.0", true},
        {"2.0", "2.0.1", false}, {"10.0", "9.9.9", true}, {"", "1", false}, {"1", "", true},
    };
    auto utils = Utils::instance();
    for (const auto& c : cases) EXPECT_EQ(utils->compareNum1(c.a, c.b), c.greater) << c.a << " vs " << c.b;
}

// ---- QR images, read back with zxing ----

ZXing::Result decode(const UIImage::Ptr& image) {
    // The pixels are read straight from the surface's memory, so cairo must first flush any
    // drawing still pending.
    cairo_surface_t* s = image->CGImage()->colorSurface();
    cairo_surface_flush(s);
    // On a little-endian machine cairo's 32-bit pixels lie in memory as blue, green, red and a
    // fourth byte, hence BGRX. The stride is passed because rows may be padded. The view only
    // borrows the pixels, so the image must stay alive while it is read.
    ZXing::ImageView view(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                          cairo_image_surface_get_height(s), ZXing::ImageFormat::BGRX, cairo_image_surface_get_stride(s));
    return ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
}

using NimbravaTest::Pixel;

using NimbravaTest::pixelAt;
// The wide margins leave room for smoothing and rounding in the drawing.
bool isRed(Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }

// Drawn at scale 1, so points and pixels are the same. The image has to be taken before the
// context ends.
UIImage::Ptr opaqueImage(CGSize size, const UIColor::Ptr& color) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    color->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(Utils, QRCodesReadBackAtTheirSide) {
    // The last characters are outside ASCII, so the round trip also covers the text encoding.
    const std::string text = "https://nimbrava.example/share?sn=NB2024&code=设备";
    auto plain = Utils::generateQRCodeWithData(text, 200);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), CGSizeMake(200, 200));
    EXPECT_EQ(plain->scale(), 1);
    auto decoded = decode(plain);
    ASSERT_TRUE(decoded.isValid());
    EXPECT_EQ(decoded.text(), text);
    EXPECT_EQ(decoded.ecLevel(), "H");

    auto coloured = Utils::generateQRCodeWithData(text, 180, UIColor::colorWithRed(0.1, 0.2, 0.5, 1),
                                                  UIColor::colorWithRed(1, 1, 0.85, 1));
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->size(), CGSizeMake(180, 180));
    // The background differs from white in blue alone: 0.85 * 255 = 216.75, which rounds to 217.
    Pixel corner = pixelAt(coloured, 0, 0);
    EXPECT_EQ(corner.b, 217) << "the quiet zone is in the background colour";
    ASSERT_TRUE(decode(coloured).isValid());
    EXPECT_EQ(decode(coloured).text(), text);

    EXPECT_FALSE(Utils::generateQRCodeWithData("", 200));
    // Lowercase letters need byte mode, where the largest QR symbol holds 1273 bytes at level H,
    // so 5000 cannot fit and no image comes back.
    EXPECT_FALSE(Utils::generateQRCodeWithData(std::string(5000, 'x'), 200));
}

TEST(Utils, QRCodeLogoTakesAQuarterOfTheSideWhenTheRatioIsTooLarge) {
    auto logo = opaqueImage({40, 40}, UIColor::redColor());
    // Taken as given, 0.8 would make a logo of 160 points on the 200-point side.
    auto image = Utils::generateQRCodeWithData("logo", 200, logo, 0.8);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(200, 200));
    const int scale = int(image->scale());
    EXPECT_EQ(scale, 2);
    // Takes points and reads pixels: at scale 2 the point (100, 100) is the pixel (200, 200).
    auto at = [&](double x, double y) { return pixelAt(image, int(x * scale), int(y * scale)); };
    // A logo side of 50 points: 75 ... 125 in both directions, a white border of 5 on its edge.
    EXPECT_TRUE(isRed(at(100, 100)));
    EXPECT_TRUE(isRed(at(80, 120)));
    EXPECT_FALSE(isRed(at(72, 100)));
    EXPECT_FALSE(isRed(at(128, 100)));
    // A stroke of 5 centred on the edge at 75 covers 72.5 to 77.5, so 73.5 is white and 72 is
    // already outside it.
    Pixel border = at(73.5, 100);  // the outer half of the stroke; the logo covers the inner half
    EXPECT_GT(border.g, 200) << "white border";
    ASSERT_TRUE(decode(image).isValid()) << "error correction H reads through the logo";
    EXPECT_EQ(decode(image).text(), "logo");

    // Within bounds the ratio is taken as given.
    auto small = Utils::generateQRCodeWithData("logo", 200, logo, 0.1);
    // 0.1 * 200 gives 20 points, 90 to 110. The point 86 is therefore outside, while a
    // quarter-side logo would have covered it.
    EXPECT_TRUE(isRed(pixelAt(small, 200, 200)));
    EXPECT_FALSE(isRed(pixelAt(small, 2 * 86, 200)));
    // Without a logo: the plain image.
    auto none = Utils::generateQRCodeWithData("logo", 200, nullptr, 0.2);
    ASSERT_TRUE(none);
    // Scale 1 tells the plain image from one drawn with a logo, which has scale 2.
    EXPECT_EQ(none->scale(), 1);
}

TEST(Utils, ImageOfAView) {
    auto view = NSAlloc<UIView>();
    view->initWithFrame(CGRectMake(10, 10, 30, 20));
    view->setBackgroundColor(UIColor::redColor());
    auto image = Utils::makeImageWithView(view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(30, 20));
    EXPECT_EQ(image->scale(), 2);
    // The pixel (30, 20) is the point (15, 10), the middle of the view. The view's own offset of
    // 10 plays no part in the picture.
    EXPECT_TRUE(isRed(pixelAt(image, 30, 20)));
    EXPECT_FALSE(Utils::makeImageWithView(nullptr));
}

TEST(Utils, ModelNamesOfItsOwnTable) {
    // An identifier that the table lacks comes back unchanged, as "iPhone12,1" and the empty one
    // do. The underscores in the iPhone 8 names belong to the expected text.
    struct Case {
        const char *machine, *name;
    } cases[] = {
        {"iPhone3,3", "iPhone 4"},           {"iPhone5,2", "iPhone 5 (GSM+CDMA)"}, {"iPhone6,1", "iPhone 5s (GSM)"},
        {"iPhone8,4", "iPhone SE"},          {"iPhone9,3", "iPhone 7"},            {"iPhone9,4", "iPhone 7 Plus"},
        {"iPhone10,4", "iPhone_8"},          {"iPhone10,5", "iPhone_8_Plus"},      {"iPhone11,4", "iPhone XS Max"},
        {"iPad1,2", "iPad 3G"},              {"iPad2,4", "iPad 2"},                {"iPad6,8", "iPad Pro 12.9"},
        {"AppleTV3,2", "Apple TV 3"},        {"AppleTV5,3", "Apple TV 4"},         {"x86_64", "Simulator"},
        {"iPhone12,1", "iPhone12,1"},        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::deviceVersionForMachine(c.machine), c.name) << c.machine;
    auto info = NSProcessInfo::processInfo();
    // getDeviceVersion takes no argument and reads the identifier from the process info, so it is
    // set here and cleared afterwards.
    info->setMachineIdentifier("iPod5,1");
    EXPECT_EQ(Utils::instance()->getDeviceVersion(), "iPod Touch (5 Gen)");
    info->setMachineIdentifier("");
}

TEST(Utils, WeChatCheckAnswersNoOnlyWhenBothSchemesOpen) {
    auto application = UIApplication::sharedApplication();
    // A scheme left registered by another test would change the first answer.
    application->resetForTesting();
    auto utils = Utils::instance();
    EXPECT_TRUE(utils->checkInstallWechat());
    application->registerOpenableURLScheme("weixin");
    EXPECT_TRUE(utils->checkInstallWechat());
    application->registerOpenableURLScheme("wechat");
    EXPECT_FALSE(utils->checkInstallWechat());
    application->resetForTesting();
}

}  // namespace
