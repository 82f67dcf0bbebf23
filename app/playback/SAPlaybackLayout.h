#pragma once

#include <functional>
#include <string>

#include "UIKit/UIButton.h"
#include "live/SALiveScreen.h"
#include "network/devicelink/SAVideoView.h"

// Views and places the playback pages that play through the player SDK share: the screen's sides in either
// orientation, the portrait video height (1080 / 1980 of the width), the video window, the landscape back
// button, the date header's bottom border, the privacy badge and the portrait column under the video.
namespace SAPlaybackLayout {

using SALiveScreen::longSide;
using SALiveScreen::shortSide;
CGFloat videoHeight();

// The black window at the top of the portrait page, drawing `channel`, named `identifier` for the tests and
// the steps.
SAVideoView::Ptr makeWindow(int channel, const std::string& identifier);
// The landscape "tvm_go_back" button, hidden until the page turns; `identifier` may be empty.
UIButton::Ptr makeLandBackButton(const std::string& identifier, std::function<void()> action);
// The 1-point "#F7F7F8" line along the header's bottom, added on first use.
void placeDateHeaderBorder(const UIView::Ptr& header, CGFloat width);
// Right edge at the page's (44 points inside it in landscape), top 16, height 18, width at least 74.
void placePrivacyBadge(const UIView::Ptr& badge, bool landscape);

// The portrait column under the video, top down: the video's panel over its bottom, the tool bar, the separator,
// the date header with its border; and the bottom bar with the back-to-live button. Returns the space between
// the header and the bar for the page's own ruler or axis.
struct PortraitColumn {
    UIView::Ptr video, panel, toolBar, separator, dateHeader, bottomBar, backToLive;
};
struct PortraitSpace {
    CGFloat top = 0, bottom = 0;
};
PortraitSpace placePortraitColumn(const PortraitColumn& column, CGFloat height);

}  // namespace SAPlaybackLayout
