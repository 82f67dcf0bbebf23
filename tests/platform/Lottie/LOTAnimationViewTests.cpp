// The vector-animation view: what reads as an animation, how its keys move with the run loop's clock, and
// what it draws.
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "Lottie/LOTAnimationView.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"

namespace {

PlistValue json(const char* text) { return NSJSONSerialization::JSONObjectWithData(std::string_view(text)); }

// One red square, fully visible at frame 0, gone at frame 10, moved 20 to the right by then.
constexpr const char* kFade =
    R"({"w": 40, "h": 20, "fps": 10, "frames": 20, "shapes": [{"type": "rect", "x": 0, "y": 0, "w": 10, "h": 10,
        "color": [1, 0, 0, 1], "keys": [{"f": 0, "opacity": 1}, {"f": 10, "opacity": 0, "dx": 20}]}]})";

// Draws the view straight into a bitmap, so no window is needed. At scale 1 a point is a pixel,
// and the bitmap is not opaque, so the alpha read back is that of the animation itself.
NimbravaTest::Pixel drawnAt(const LOTAnimationView::Ptr& view, CGFloat x, CGFloat y) {
    UIGraphicsBeginImageContextWithOptions(view->bounds().size, false, 1);
    view->drawRect(view->bounds());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return NimbravaTest::pixelAt(image, size_t(x), size_t(y));
}

class LOTAnimationViewTest : public NimbravaTest::RunLoopTest {};

TEST_F(LOTAnimationViewTest, OnlyTheFormatReadsAsAnAnimation) {
    // From the third text on, each is sound JSON with one thing out of place, such as a width
    // given as a string, a colour of two parts, or a key at frame 2 after one at frame 4.
    const char* refused[] = {
        "[]", "{}", R"({"w": 0, "h": 20, "fps": 10, "frames": 5, "shapes": []})",
        R"({"w": 10, "h": 20, "fps": -1, "frames": 5, "shapes": []})",
        R"({"w": 10, "h": 20, "fps": 10, "frames": 0, "shapes": []})",
        R"({"w": 10, "h": 20, "fps": 10, "frames": 5, "shapes": {}})",
        R"({"w": 10, "h": 20, "fps": 10, "frames": 5, "shapes": [{"type": "star", "x": 0, "y": 0, "w": 1, "h": 1}]})",
        R"({"w": 10, "h": 20, "fps": 10, "frames": 5, "shapes": [{"type": "rect", "x": 0, "y": 0, "w": -1, "h": 1}]})",
        R"({"w": 10, "h": 20, "fps": 10, "frames": 5, "shapes": [{"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1,
            "color": [1, 0]}]})",
        R"({"w": 10, "h": 20, "fps": 10, "frames": 5, "shapes": [{"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1,
            "keys": [{"f": 4}, {"f": 2}]}]})",
        R"({"w": "10", "h": 20, "fps": 10, "frames": 5, "shapes": []})",
    };
    for (const char* text : refused) EXPECT_FALSE(LOTAnimationView::animationWithJSON(json(text))) << text;
    EXPECT_FALSE(LOTAnimationView::animationWithJSON(PlistValue()));
    EXPECT_FALSE(LOTAnimationView::animationNamed("no-such-animation"));
    auto fade = LOTAnimationView::animationWithJSON(json(kFade));
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->frameCount(), 20);
    EXPECT_DOUBLE_EQ(fade->bounds().size.width, 40);
}

TEST_F(LOTAnimationViewTest, KeysMoveWithTheClock) {
    auto view = LOTAnimationView::animationWithJSON(json(kFade));
    ASSERT_TRUE(view);
    view->play();
    EXPECT_GT(drawnAt(view, 5, 5).r, 240);
    EXPECT_GT(drawnAt(view, 5, 5).a, 240);
    loop->advance(0.5);  // frame 5: half faded, 10 to the right
    EXPECT_NEAR(view->currentFrame(), 5, 0.01);
    // The square now covers x from 10 to 20, so 15 lies inside it and 2 has been left behind. Half
    // of 255 gives the alpha of about 128.
    const auto half = drawnAt(view, 15, 5);
    EXPECT_NEAR(half.a, 128, 8);
    EXPECT_LT(drawnAt(view, 2, 5).a, 5);
    loop->advance(0.5);
    EXPECT_LT(drawnAt(view, 25, 5).a, 5);
    // Without a loop it holds its last frame; with one it starts again.
    loop->advance(5);
    // 6 seconds at 10 frames a second would be frame 60; it stops at 19, the last of 20 frames
    // counted from 0.
    EXPECT_NEAR(view->currentFrame(), 19, 0.01);
    view->setLoopAnimation(true);
    view->play();
    loop->advance(2.5);
    // 2.5 seconds are 25 frames, and one round of 20 leaves frame 5. Playing again therefore
    // started from frame 0.
    EXPECT_NEAR(view->currentFrame(), 5, 0.01);
    view->stop();
    loop->advance(1);
    EXPECT_NEAR(view->currentFrame(), 5, 0.01);
}

TEST_F(LOTAnimationViewTest, RedrawsOnlyWhileInAWindow) {
    auto view = LOTAnimationView::animationWithJSON(json(kFade));
    ASSERT_TRUE(view);
    view->setLoopAnimation(true);
    // Counts are compared with this one, so other work already waiting in the loop does not
    // matter.
    const NSUInteger before = loop->pendingCount();
    view->play();
    EXPECT_EQ(loop->pendingCount(), before) << "off screen nothing is scheduled";
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 100, 100));
    window->addSubview(view);
    EXPECT_EQ(loop->pendingCount(), before + 1);
    loop->advance(1);
    view->removeFromSuperview();
    // A redraw still queued when the view was removed may run out here, but it must not queue
    // another.
    loop->advance(1);
    EXPECT_EQ(loop->pendingCount(), before);
}

}  // namespace
