#pragma once
// A vector animation view. An animation is a JSON file of our own format, drawn through CoreGraphics:
//
//   {"w": 236, "h": 28, "fps": 25, "frames": 50,
//    "shapes": [{"type": "ellipse" | "rect", "x": 0, "y": 0, "w": 10, "h": 10, "radius": 2 (rect corners),
//                "color": [r, g, b, a] (0 to 1),
//                "keys": [{"f": 0, "opacity": 1, "scale": 1, "dx": 0, "dy": 0}, ...]}]}
//
// Coordinates are in the animation's own w by h space, fitted into the view's bounds (aspect kept, centred).
// Keys are frames in ascending order; between two keys each value moves linearly, outside them it holds.
// A file that does not read as this format gives no animation (nil from the makers), never a crash.
// The clock is the main run loop's: while playing and in a window, the view redraws at its frame rate; off
// screen it schedules nothing. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIView.h"

class LOTAnimationView : public UIView {
public:
    using Ptr = std::shared_ptr<LOTAnimationView>;
    ~LOTAnimationView() override;

    // From the main bundle's resource name.json; nil when missing or malformed.
    static Ptr animationNamed(const std::string& name);
    // From a parsed JSON object; nil when it is not the format above.
    static Ptr animationWithJSON(const PlistValue& json);

    bool loopAnimation() const { return _loopAnimation; }
    void setLoopAnimation(bool loop) { _loopAnimation = loop; }
    // From frame 0.
    void play();
    void stop();
    bool isAnimationPlaying() const { return _playing; }
    // The frame now shown (0 to frames - 1), by the run loop's clock since play.
    double currentFrame() const;
    int frameCount() const { return _frames; }
    double framesPerSecond() const { return _fps; }

    void drawRect(CGRect rect) override;
    void didMoveToWindow() override;

private:
    struct Key {
        double frame = 0, opacity = 1, scale = 1, dx = 0, dy = 0;
    };
    struct Shape {
        bool ellipse = false;
        CGRect rect{};
        double radius = 0;
        double color[4] = {1, 1, 1, 1};
        std::vector<Key> keys;
    };
    static std::optional<Shape> shapeFrom(const PlistValue& json);
    static Key keyAt(const Shape& shape, double frame);
    void scheduleTick();

    double _width = 0, _height = 0, _fps = 25;
    int _frames = 1;
    std::vector<Shape> _shapes;
    bool _loopAnimation = false;
    bool _playing = false;
    double _startUptime = 0;
    double _stoppedFrame = 0;
    NSRunLoop::TaskID _tick = 0;
};
