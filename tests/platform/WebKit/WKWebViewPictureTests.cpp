/*
 * Draws a web view in a key window and counts dark pixels in one band near its top, before and
 * after a load, to check that a page is really painted and an empty one stays white.
 */
#include <gtest/gtest.h>

#include "WebKit/WKWebView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

class WKWebViewPictureTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {};

// Pixels darker than the white page in a band of the window.
int darkPixels(const UIWindow::Ptr& window, CGFloat top, CGFloat bottom) {
    // Rendering first makes the count belong to the present state of the views.
    window->render();
    const auto& renderer = *window->renderer();
    auto scale = renderer.scale();
    int dark = 0;
    for (CGFloat y = top; y < bottom; y += 1)
        for (CGFloat x = 0; x < 300; x += 1) {
            // The loops step in points, and the scale turns them into pixels: at scale 2, point
            // 150 is pixel 300.
            auto pixel = NimbravaTest::pixelAt(renderer, size_t(x * scale), size_t(y * scale));
            if (pixel.r < 160 && pixel.g < 160 && pixel.b < 160) ++dark;
        }
    return dark;
}

TEST_F(WKWebViewPictureTest, APageShowsItsTitleAndTextOnWhite) {
    auto webView = WKWebView::webViewWithFrame(CGRectMake(0, 100, 375, 300), nullptr);
    window->addSubview(webView);
    EXPECT_EQ(darkPixels(window, 100, 160), 0) << "an empty page is white";

    webView->loadHTMLString("<title>Privacy policy</title><p>We keep your recordings on your device.</p>"
                            "<p>第二段：说明</p>",
                            nullptr);
    loop->runUntilIdle();
    webView->layoutIfNeeded();
    EXPECT_GT(darkPixels(window, 100, 160), 100) << "the title and the first lines are drawn";
    window->render();
    NimbravaTest::savePNG(window->renderer()->context(), "webkit-page.png");
}

}  // namespace
