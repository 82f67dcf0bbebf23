#pragma once
// Shared by the layer tests: changes without implicit animations, and moving the manual clock with its frames.
// Pixels come from support/Pixels.h.

#include "Foundation/NSRunLoop.h"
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

}  // namespace LayerTest
