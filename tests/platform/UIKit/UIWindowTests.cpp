#include <gtest/gtest.h>

#include <cstdint>

#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

uint32_t wordAtPoint(CGContext& bitmap, CGFloat x, CGFloat y) {
    return NimbravaTest::pixelAt(bitmap.surface(), size_t(x * bitmap.scale()), size_t(y * bitmap.scale())).word();
}

TEST(UIWindow, RendersItsViewsToAPicture) {
    auto window = UIWindow::windowWithScreenBounds();
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, 375, 64));
    header->setBackgroundColor(UIColor::colorWithRed(0.27, 0.7, 1, 1));
    auto card = UIView::viewWithFrame(CGRectMake(20, 100, 335, 200));
    card->setBackgroundColor(UIColor::redColor());
    card->layer()->setCornerRadius(12);
    auto inner = UIView::viewWithFrame(CGRectMake(20, 20, 100, 100));
    inner->setBackgroundColor(UIColor::greenColor());
    inner->setAlpha(0.5);
    auto hidden = UIView::viewWithFrame(CGRectMake(200, 400, 100, 100));
    hidden->setBackgroundColor(UIColor::blackColor());
    hidden->setHidden(true);
    // Clipped: the blue child reaches outside its yellow parent but shows only inside it.
    auto clip = UIView::viewWithFrame(CGRectMake(20, 350, 100, 100));
    clip->setBackgroundColor(UIColor::yellowColor());
    clip->setClipsToBounds(true);
    auto sticking = UIView::viewWithFrame(CGRectMake(50, 50, 100, 100));
    sticking->setBackgroundColor(UIColor::blueColor());
    window->addSubview(header);
    window->addSubview(card);
    card->addSubview(inner);
    window->addSubview(hidden);
    window->addSubview(clip);
    clip->addSubview(sticking);

    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("window-views.png")));
    auto bitmap = window->snapshotBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixelWidth(), 750u);
    EXPECT_EQ(wordAtPoint(*bitmap, 10, 300), 0xffffffffu);   // window background
    EXPECT_EQ(wordAtPoint(*bitmap, 10, 10) & 0xff, 0xffu);   // header, blue at full
    EXPECT_EQ(wordAtPoint(*bitmap, 200, 200), 0xffff0000u);  // card
    EXPECT_EQ(wordAtPoint(*bitmap, 21, 101), 0xffffffffu);   // the card's rounded corner
    uint32_t mixed = wordAtPoint(*bitmap, 60, 160);          // half green over red
    EXPECT_NEAR(int((mixed >> 16) & 0xff), 128, 2);
    EXPECT_NEAR(int((mixed >> 8) & 0xff), 128, 2);
    EXPECT_EQ(wordAtPoint(*bitmap, 250, 450), 0xffffffffu);  // hidden view
    EXPECT_EQ(wordAtPoint(*bitmap, 100, 430), 0xff0000ffu);  // the child inside the clip
    EXPECT_EQ(wordAtPoint(*bitmap, 130, 430), 0xffffffffu);  // and clipped outside
    EXPECT_EQ(wordAtPoint(*bitmap, 30, 360), 0xffffff00u);

    auto image = window->snapshotImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(375, 667));
    EXPECT_EQ(image->scale(), 2);

    // The next frame redraws only what changed.
    window->render();
    inner->setBackgroundColor(UIColor::blueColor());
    window->render();
    EXPECT_LT(window->renderer()->stats().pixelsRecomposed, 750u * 1334u / 10);
}

TEST(UIWindow, DrawViewHierarchyDrawsASubtreeAtItsOwnOrigin) {
    auto window = UIWindow::windowWithScreenBounds();
    auto card = UIView::viewWithFrame(CGRectMake(100, 100, 20, 20));
    card->setBackgroundColor(UIColor::redColor());
    window->addSubview(card);
    auto bitmap = CGContext::makeBitmap(40, 40, 1);
    UIGraphicsPushContext(bitmap.get());
    EXPECT_TRUE(card->drawViewHierarchyInRect(CGRectMake(0, 0, 40, 40), true));
    UIGraphicsPopContext();
    EXPECT_EQ(wordAtPoint(*bitmap, 1, 1), 0xffff0000u);
    EXPECT_EQ(wordAtPoint(*bitmap, 39, 39), 0xffff0000u);
    EXPECT_FALSE(card->drawViewHierarchyInRect(CGRectMake(0, 0, 40, 40), false));  // no context
}

// With every view's layer a gradient layer (the application's hook), a frame after one small change redraws
// that change only: the update pass once asked every view that draws nothing to display again, each frame,
// so the whole window was recomposed for every video picture. A gradient with colours is drawn once.
TEST(UIWindow, AFrameAfterASmallChangeRedrawsOnlyItWhenViewsHaveGradientLayers) {
    UIView::setBaseLayerClassHook([] { return CAGradientLayer::layer(); });
    auto window = UIWindow::windowWithScreenBounds();
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    auto panel = UIView::viewWithFrame(CGRectMake(0, 300, 375, 300));
    panel->setBackgroundColor(UIColor::grayColor());
    window->addSubview(panel);
    auto shaded = UIView::viewWithFrame(CGRectMake(0, 0, 375, 100));
    std::static_pointer_cast<CAGradientLayer>(shaded->layer())->setColors({CGColor::rgb(1, 0, 0), CGColor::rgb(0, 0, 1)});
    window->addSubview(shaded);
    auto dot = UIView::viewWithFrame(CGRectMake(10, 200, 20, 20));
    dot->setBackgroundColor(UIColor::redColor());
    window->addSubview(dot);
    window->render();
    window->render();

    dot->setBackgroundColor(UIColor::blueColor());
    window->render();
    const auto& renderer = *window->renderer();
    for (const CGRect& r : renderer.lastDamage())
        EXPECT_TRUE(CGRectContainsRect(CGRectMake(16, 396, 48, 48), r))
            << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
    EXPECT_EQ(renderer.stats().layersDisplayed, 0u) << "nothing draws again, the gradient neither";
    EXPECT_EQ(NimbravaTest::windowPixelAt(window, 20, 210).word(), 0xff0000ffu);
    window->setHidden(true);
    UIView::setBaseLayerClassHook(nullptr);
}

}  // namespace
