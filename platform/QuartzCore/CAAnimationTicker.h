#pragma once
// The animation clock: one frame updates every animating layer's presentation at CACurrentMediaTime(),
// marks it damaged for the renderer, drops finished animations and then delivers the animation
// delegates' calls and transaction completions, in that order. Frames run on the main run loop at
// 60 a second while any animation is waiting or running, and stop when none is (animations held by
// their fill mode need no frames). On the manual clock, advancing the run loop runs the frames.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "QuartzCore/Forward.h"

namespace CAAnimationTicker {

inline constexpr double kFrameInterval = 1.0 / 60;

// Runs one frame now (the run loop calls it; tests may too).
void tick();
// Whether a frame is scheduled.
bool isRunning();
size_t animatingLayerCount();

// For the layer library: a layer got an animation; work to run in the next frame after the updates.
void layerDidAddAnimation(const std::shared_ptr<CALayer>& layer);
void enqueue(std::function<void()> work);

}  // namespace CAAnimationTicker

// For the layer library: the completion groups of the open transactions, held by each animation added
// now until it stops.
std::vector<std::shared_ptr<void>> CATransactionCompletionTokens();
