/*
 * Checks aspect-keeping scaling, the lookup of image paths in bundles, and image views that run a
 * block when tapped. Scaling is judged by alpha, since the source is opaque and clear pixels can
 * only come from the margins around it. The path test points the resource folder at a temporary
 * directory through an environment variable and restores the variable at the end. The tap test
 * makes its own window and injector, because its fixture supplies only the run loop.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Foundation/NSBundle.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIImage+Extension.h"
#include "common/categories/UIImageView+HBExtension.h"
#include "support/GeometryPrinters.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

UIImage::Ptr filled(CGSize size) {
    // Opaque and at scale 1, so points equal pixels and the source has no clear pixel of its own.
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    // The image has to be taken before the context ends, because ending it removes the current
    // context.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

uint32_t alphaAt(const UIImage::Ptr& image, size_t x, size_t y) { return uint32_t(NimbravaTest::pixelAt(image, x, y).a); }

TEST(UIImageExtension, ScalingKeepsTheAspectAndCentres) {
    // The factor is the smaller of 100 / 200 and 100 / 100, which is 0.5. The picture becomes 100
    // x 50 and covers y 25 to 75, leaving y 10 and y 90 clear.
    auto wide = UIImageExtension::imageByScalingToSize(filled({200, 100}), {100, 100});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), CGSizeMake(100, 100));
    EXPECT_EQ(wide->scale(), 1);
    EXPECT_EQ(alphaAt(wide, 50, 10), 0u);    // the band above stays clear
    EXPECT_EQ(alphaAt(wide, 50, 50), 255u);  // the picture, 100 x 50, centred
    EXPECT_EQ(alphaAt(wide, 50, 90), 0u);
    auto same = UIImageExtension::imageByScalingToSize(filled({40, 40}), {40, 40});
    EXPECT_EQ(alphaAt(same, 0, 0), 255u);
    EXPECT_FALSE(UIImageExtension::imageByScalingToSize(nullptr, {10, 10}));
    EXPECT_FALSE(UIImageExtension::imageByScalingToSize(filled({4, 4}), {0, 10}));
}

TEST(UIImageExtension, BundlePaths) {
    const std::string folder = NimbravaTest::makeTemporaryDirectory();
    NimbravaTest::writeFile(folder + "/logo.png", "x");
    NimbravaTest::writeFile(folder + "/icon@2x.png", "x");
    const char* previous = std::getenv("NIMBRAVA_RESOURCES");
    // Copied into a string because setenv may invalidate the pointer getenv returned; the pointer
    // is used later only to tell set from unset.
    const std::string saved = previous ? previous : "";
    setenv("NIMBRAVA_RESOURCES", folder.c_str(), 1);
    // Read after the variable is set, and used for the expectations so that they follow the
    // bundle's own spelling of the path.
    const std::string resources = NSBundle::mainBundle()->resourcePath();
    EXPECT_EQ(UIImageExtension::imageBundlePath("logo.png"), resources + "/logo.png");
    // Only the @2x file exists, so the lookup falls back from the plain name to the one with the
    // suffix.
    EXPECT_EQ(UIImageExtension::imageBundlePath("icon.png"), resources + "/icon@2x.png");
    EXPECT_EQ(UIImageExtension::imageBundlePath("missing.png"), "");
    // A name without an extension is not completed to logo.png; the result is empty, as for a
    // missing file.
    EXPECT_EQ(UIImageExtension::imageBundlePath("logo"), "");
    EXPECT_EQ(UIImageExtension::imageBundlePath("logo.big.png"), "");
    // No Emoji.bundle was written, so this path is built from the names without looking for a
    // file: @2x goes before the extension, and a name without an extension is left as it is.
    EXPECT_EQ(UIImageExtension::getBundleImagePath("arrow.png", "Emoji.bundle"), resources + "/Emoji.bundle/arrow@2x.png");
    EXPECT_EQ(UIImageExtension::getBundleImagePath("arrow", "Emoji.bundle"), resources + "/Emoji.bundle/arrow");
    if (previous) setenv("NIMBRAVA_RESOURCES", saved.c_str(), 1);
    else unsetenv("NIMBRAVA_RESOURCES");
    std::filesystem::remove_all(folder);
}

class TappableImageTest : public NimbravaTest::RunLoopTest {};

TEST_F(TappableImageTest, ATapRunsTheBlockWithTheImageView) {
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    UIEventInjector input(window);
    // Keeps the view handed to the block, so the test can check that it is the tapped view itself
    // and not merely that the block ran.
    HBExImageView::Ptr tapped;
    auto view = UIImageViewHBExtension::hb_imageViewWithFrame(CGRectMake(50, 50, 60, 60), "LV_hud_warning", 6,
                                                              UIColor::redColor(), 1,
                                                              [&](const HBExImageView::Ptr& v) { tapped = v; });
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_EQ(view->layer()->cornerRadius(), 6);
    EXPECT_EQ(view->layer()->borderWidth(), 1);
    EXPECT_TRUE(view->image());
    window->addSubview(view);
    input.tap(CGPointMake(80, 80));
    loop->advance(1);
    EXPECT_EQ(tapped, view);

    auto sized = UIImageViewHBExtension::hb_imageViewWithImageName("LV_hud_warning", nullptr);
    // Without a frame argument the view takes its size from the image.
    EXPECT_EQ(sized->frame().size, sized->image()->size());
    auto plain = UIImageViewHBExtension::hb_imageViewWithFrame(CGRectMake(0, 0, 10, 10), "LV_hud_warning");
    // Interaction is on even when no block is given.
    EXPECT_TRUE(plain->isUserInteractionEnabled());
    window->setHidden(true);
    loop->advance(1);
}

}  // namespace
