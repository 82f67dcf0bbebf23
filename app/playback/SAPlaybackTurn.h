#pragma once

#include <initializer_list>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIScrollView.h"
#include "network/devicelink/SAVideoView.h"

// What the playback pages that play through the player SDK do alike on a turn of the phone, around their own
// layouts.
namespace SAPlaybackTurn {

// Before the new layout: the window's zoom back to 1, so the picture takes the new window's size (a zoomed
// picture keeps its geometry through a frame change); zoom up to 4 in landscape only, `delegate` naming the
// picture that zooms.
void resetZoom(SAVideoView& video, const std::weak_ptr<UIScrollViewDelegate>& delegate, bool landscape);

// After the new layout: the SDK draws into the window's new bounds, and "GYLand" (the pop-ups read it to place
// themselves) follows the turn.
void tellLayout(SAVideoView& video, int channel, bool landscape);

// The controls both layouts have, each as a portrait button and its landscape twin: the side turned to takes
// the other side's selection.
struct ButtonPair {
    UIButton::Ptr portrait, landscape;
};
void carrySelection(std::initializer_list<ButtonPair> pairs, bool landscape);

}  // namespace SAPlaybackTurn
