/*
 * Draws image views in the fixture's window and reads pixels back to check where each content mode
 * puts the picture, how a template image takes the tint, and how a resizable image keeps its caps.
 * Animation is checked without drawing: the displayed contents are compared with the CGImage of
 * the expected frame. Its time is moved by UIEventInjector::advance, and the elapsed times add up
 * from one call to the next, so the order of the steps decides which frame is due.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIImageView.h"
#include "support/TestSupport.h"

namespace {

using ControlTest::imageOfColor;
using NimbravaTest::Pixel;

class UIImageViewTest : public ControlTest::Fixture {};

// Components run alpha, red, green, blue, so the first 255 is the opacity.
const Pixel kRed{255, 255, 0, 0}, kBlue{255, 0, 0, 255}, kWhite{255, 255, 255, 255};

TEST_F(UIImageViewTest, ContentModesPlaceTheImage) {
    // A 20 x 10 picture, red on the left, blue on the right, in 40 x 40 views; each row of the table
    // names points of a view and the colour expected there.
    auto image = imageOfColor(UIColor::redColor(), {20, 10}, 2, UIColor::blueColor());
    // Positions are points from the view's own origin; the checking loop adds the frame's origin
    // to reach window coordinates.
    struct Probe {
        CGFloat x, y;
        Pixel colour;
    };
    // Aspect fit, for example, scales by min(40 / 20, 40 / 10) = 2, giving a 40 x 20 picture at y
    // 10 ... 30. That is why y 5 and y 35 expect the white behind it and y 20 expects the picture.
    struct Case {
        UIViewContentMode mode;
        std::vector<Probe> probes;
    } cases[] = {
        {UIViewContentModeScaleToFill, {{5, 2, kRed}, {35, 38, kBlue}}},
        {UIViewContentModeScaleAspectFit, {{5, 5, kWhite}, {5, 20, kRed}, {35, 20, kBlue}, {20, 35, kWhite}}},
        // Four times as large, 80 x 40, centred: x -20 ... 60.
        {UIViewContentModeScaleAspectFill, {{5, 2, kRed}, {15, 38, kRed}, {25, 2, kBlue}, {38, 20, kBlue}}},
        {UIViewContentModeCenter, {{5, 20, kWhite}, {12, 20, kRed}, {28, 20, kBlue}, {20, 12, kWhite}}},
        {UIViewContentModeTop, {{12, 2, kRed}, {28, 8, kBlue}, {20, 15, kWhite}}},
        {UIViewContentModeBottom, {{12, 38, kRed}, {20, 25, kWhite}}},
        {UIViewContentModeLeft, {{2, 20, kRed}, {18, 20, kBlue}, {30, 20, kWhite}}},
        {UIViewContentModeRight, {{22, 20, kRed}, {38, 20, kBlue}, {10, 20, kWhite}}},
        {UIViewContentModeTopLeft, {{2, 2, kRed}, {18, 8, kBlue}, {30, 20, kWhite}}},
        {UIViewContentModeTopRight, {{22, 2, kRed}, {38, 8, kBlue}, {10, 5, kWhite}}},
        {UIViewContentModeBottomLeft, {{2, 38, kRed}, {10, 20, kWhite}}},
        {UIViewContentModeBottomRight, {{38, 38, kBlue}, {30, 20, kWhite}}},
    };
    std::vector<UIImageView::Ptr> views;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto view = UIImageView::imageViewWithImage(image);
        // Six views to a row, 60 points apart: case 7 lands at x 70, y 140. The 20-point gaps
        // matter for aspect fill, whose picture may reach 20 points past each side and still ends
        // where the neighbouring views begin.
        view->setFrame(CGRectMake(10 + (i % 6) * 60, 80 + (i / 6) * 60, 40, 40));
        view->setContentMode(cases[i].mode);
        window->addSubview(view);
        views.push_back(view);
    }
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("controls-image-modes.png")));
    auto bitmap = window->snapshotBitmap();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].mode);
        CGPoint o = views[i]->frame().origin;
        for (auto& p : cases[i].probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
            EXPECT_TRUE(pixel(bitmap, o.x + p.x, o.y + p.y).near(p.colour)) << pixel(bitmap, o.x + p.x, o.y + p.y);
        }
    }
    // Shown through the layer's contents: no backing store is drawn.
    window->render();
    // The render before this leaves nothing pending, and the origin stays put, so a redraw caused
    // by the new size alone would show in the count.
    views[0]->setFrame(CGRectMake(10, 80, 50, 50));
    window->render();
    EXPECT_EQ(window->renderer()->stats().layersDisplayed, 0u);
}

TEST_F(UIImageViewTest, TemplatesTakeTheTintAndSizesFollowTheImage) {
    // The picture itself is black, so green or red in the snapshot can only have come from the
    // tint.
    auto image = imageOfColor(UIColor::blackColor(), {16, 16}, 2)->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
    auto view = NSAlloc<UIImageView>();
    view->initWithImage(image);
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 16, 16));
    EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(16, 16));
    view->setCenter({100, 100});
    view->setTintColor(UIColor::greenColor());
    window->addSubview(view);
    EXPECT_TRUE(pixel(window->snapshotBitmap(), 100, 100).near({255, 0, 255, 0}));
    view->setTintColor(UIColor::redColor());
    EXPECT_TRUE(pixel(window->snapshotBitmap(), 100, 100).near(kRed));

    // Highlighted shows the highlighted image.
    auto blue = imageOfColor(UIColor::blueColor(), {16, 16}, 2);
    // This image is not a template, so it must appear blue although the tint is still red.
    view->setHighlightedImage(blue);
    view->setHighlighted(true);
    EXPECT_TRUE(pixel(window->snapshotBitmap(), 100, 100).near(kBlue));

    // A nine-part image stretches its middle to the bounds, and again when they change.
    UIGraphicsBeginImageContextWithOptions({12, 12}, false, 2);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 12, 12));
    UIColor::blueColor()->setFill();
    UIRectFill(CGRectMake(4, 4, 4, 4));
    // Caps of 4 on a 12-point image leave exactly the blue square, 4 ... 8 on both axes, as the
    // part that stretches.
    auto framed = UIGraphicsGetImageFromCurrentImageContext()->resizableImageWithCapInsets(UIEdgeInsetsMake(4, 4, 4, 4),
                                                                                          UIImageResizingModeStretch);
    UIGraphicsEndImageContext();
    auto panel = UIImageView::imageViewWithImage(framed);
    panel->setFrame(CGRectMake(200, 100, 60, 30));
    window->addSubview(panel);
    auto bitmap = window->snapshotBitmap();
    EXPECT_TRUE(pixel(bitmap, 201, 101).near(kRed));
    EXPECT_TRUE(pixel(bitmap, 202, 115).near(kRed));   // the left cap keeps 4 points
    EXPECT_TRUE(pixel(bitmap, 230, 115).near(kBlue));  // the middle stretched
    // With the caps kept, the middle now spans x 204 ... 296, so 290 is blue. Scaling the whole
    // picture would end the blue near 267 and make this point red.
    panel->setFrame(CGRectMake(200, 100, 100, 30));
    EXPECT_TRUE(pixel(window->snapshotBitmap(), 290, 115).near(kBlue));

    // The view is still highlighted, so both images have to go before it has no size of its own.
    view->setImage(nullptr);
    view->setHighlightedImage(nullptr);
    EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric));
}

TEST_F(UIImageViewTest, FrameAnimationsStepOnTheClock) {
    std::vector<UIImage::Ptr> frames{imageOfColor(UIColor::redColor(), {4, 4}), imageOfColor(UIColor::greenColor(), {4, 4}),
                                     imageOfColor(UIColor::blueColor(), {4, 4})};
    auto view = UIImageView::imageViewWithImage(frames[0]);
    window->addSubview(view);
    view->setAnimationImages(frames);
    EXPECT_DOUBLE_EQ(view->animationDuration(), 0.1);  // three frames at 1/30 s
    // Three frames in 0.3 s last 0.1 s each, which the steps below count on.
    view->setAnimationDuration(0.3);
    EXPECT_FALSE(view->isAnimating());
    view->startAnimating();
    EXPECT_TRUE(view->isAnimating());

    auto shows = [&](size_t frame) { return view->displayedContents() == frames[frame]->CGImage(); };
    // The running times are 0.05, 0.15, 0.25, 0.35 and 0.45 s. Each falls in the middle of a
    // frame, so rounding at a frame boundary cannot change the result, and the fourth shows the
    // wrap back to frame 0.
    const double steps[] = {0.05, 0.1, 0.1, 0.1, 0.1};
    const size_t expected[] = {0, 1, 2, 0, 1};
    for (size_t i = 0; i < std::size(steps); ++i) {
        UIEventInjector::advance(steps[i]);
        EXPECT_TRUE(shows(expected[i])) << "step " << i;
    }
    // Frame 1 was showing at the last step, so finding frame 0 afterwards proves that stopping
    // changed the contents.
    view->stopAnimating();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_TRUE(shows(0));  // back to the still image

    // A repeat count ends the animation after that many cycles.
    view->setAnimationRepeatCount(2);
    view->startAnimating();
    // Two cycles take 0.6 s from the new start. At 0.55 s the second cycle is 0.25 s old and shows
    // frame 2; the next advance reaches 0.65 s, past the end.
    UIEventInjector::advance(0.55);
    EXPECT_TRUE(view->isAnimating());
    EXPECT_TRUE(shows(2));
    UIEventInjector::advance(0.1);
    EXPECT_FALSE(view->isAnimating());

    // An animated image plays by itself.
    auto animated = UIImage::animatedImageWithImages(frames, 0.6);
    auto player = UIImageView::imageViewWithImage(animated);
    window->addSubview(player);
    // No startAnimating call is made here. The image's 0.6 s gives each frame 0.2 s, so frame 1 is
    // due at 0.25 s.
    EXPECT_TRUE(player->isAnimating());
    UIEventInjector::advance(0.25);
    EXPECT_EQ(player->displayedContents(), frames[1]->CGImage());
}

}  // namespace
