/*
 * Carries the state that outlives a change between portrait and landscape: window zoom, drawing
 * size, stored orientation, button selection. The functions keep nothing between calls and act on
 * what the caller passes.
 */
#include "playback/SAPlaybackTurn.h"

#include "Foundation/NSUserDefaults.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"

namespace SAPlaybackTurn {

void resetZoom(SAVideoView& video, const std::weak_ptr<UIScrollViewDelegate>& delegate, bool landscape) {
    const auto& zoom = video.videoBackView();
    if (!zoom) return;
    zoom->setZoomScale(1);
    zoom->setMinimumZoomScale(1);
    zoom->setMaximumZoomScale(landscape ? 4 : 1);
    zoom->setDelegate(delegate);
}

void tellLayout(SAVideoView& video, int channel, bool landscape) {
    // Pending layout has to run first, or the SDK would be given the bounds from before the turn.
    video.layoutIfNeeded();
    QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(channel, video.bounds());
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(landscape, "GYLand");
    defaults->synchronize();
}

// Both buttons of a pair must exist, since neither pointer is tested.
void carrySelection(std::initializer_list<ButtonPair> pairs, bool landscape) {
    for (const ButtonPair& pair : pairs) {
        if (landscape) pair.landscape->setSelected(pair.portrait->isSelected());
        else pair.portrait->setSelected(pair.landscape->isSelected());
    }
}

}  // namespace SAPlaybackTurn
