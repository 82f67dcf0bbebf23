#pragma once

// The turn check of the playback pages that zoom their landscape picture: a turn resets the zoom before the new
// layout, so a picture pinched to 3x in landscape fits the portrait window after the turn back (not its
// landscape size), and a portrait picture fills the landscape window after a turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIScreen.h"
#include "network/devicelink/SAVideoView.h"

namespace PlaybackZoomTurnCheck {

// `turnTo` turns the page and returns once it stands in the orientation asked; `hidePanels` takes the floating
// controls off the picture, so the pinch reaches it.
inline void run(const SAVideoView::Ptr& video, const std::function<void(bool landscape)>& turnTo,
                const std::function<void()>& hidePanels, UIEventInjector& input, NSRunLoop& loop) {
    const auto& zoom = video->videoBackView();
    const auto& picture = video->videoView();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat shortSide = std::min(screen.width, screen.height), longSide = std::max(screen.width, screen.height);
    auto expectFits = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1);
        EXPECT_TRUE(CGAffineTransformIsIdentity(picture->transform()));
        EXPECT_EQ(picture->frame(), video->bounds());
        EXPECT_EQ(zoom->frame(), video->bounds());
        EXPECT_EQ(zoom->contentSize(), video->bounds().size);
    };
    auto pictureCentre = [&] {
        const CGRect b = video->bounds();
        return video->convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), nullptr);
    };

    turnTo(true);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(video->bounds().size.height, shortSide);
    expectFits("portrait to landscape");
    hidePanels();
    input.pinch(pictureCentre(), 3, 10, 0.3, 60);
    loop.advance(1);
    ASSERT_NEAR(zoom->zoomScale(), 3, 0.1);
    ASSERT_GT(picture->frame().size.width, longSide * 2);

    turnTo(false);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(video->frame(), CGRectMake(0, 0, shortSide, shortSide * 1080 / 1980));
    expectFits("zoomed landscape to portrait");
    EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), 1);

    turnTo(true);
    if (::testing::Test::HasFatalFailure()) return;
    expectFits("portrait to landscape again");
    EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), 4);
}

}  // namespace PlaybackZoomTurnCheck
