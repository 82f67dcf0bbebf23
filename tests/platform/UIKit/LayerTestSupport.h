#pragma once
// Shared by the layer tests: pixels of a renderer, and moving the manual clock with its frames.

#include <cstdint>
#include <ostream>

#include "QuartzCore/CARenderer.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CATransaction.h"

namespace LayerTest {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};
inline void PrintTo(const Pixel& p, std::ostream* os) { *os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")"; }

// Premultiplied components of the target pixel.
inline Pixel pixel(const CARenderer& renderer, size_t x, size_t y) {
    uint32_t v = renderer.pixelAt(x, y);
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(v >> 24)};
}

inline bool near(const Pixel& p, const Pixel& q, int tolerance = 8) {
    auto d = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    return d(p.r, q.r) && d(p.g, q.g) && d(p.b, q.b) && d(p.a, q.a);
}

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
