#pragma once
// Shared by the layer tests: changes without implicit animations, moving the manual clock with its frames, and
// layers of one colour.
// Pixels come from support/Pixels.h.

#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CATransaction.h"

namespace LayerTest {

// Runs changes without implicit animations (layers on a renderer's screen animate otherwise).
template <class F> void withoutActions(F&& change) {
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    change();
    CATransaction::commit();
}

// Moves the manual clock on, running the animation frames and other timed work falling due.
inline void advance(double seconds) { NSRunLoop::mainRunLoop()->advance(seconds); }

inline CALayer::Ptr solid(CGRect frame, const CGColor& color) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

}  // namespace LayerTest
