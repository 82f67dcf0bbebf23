/*
 * Parses the JSON format into shapes with keys, then draws them for the frame that the clock
 * gives. Parsing is all or nothing: a shape that fails in shapeFrom makes animationWithJSON return
 * nil. No frame counter is advanced; currentFrame derives the frame from the uptime since play,
 * and each tick only asks for a redraw and books the next tick. drawRect asks keyAt for the
 * interpolated values of every shape and maps them into the bounds.
 */
#include "Lottie/LOTAnimationView.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGPath.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSJSONSerialization.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"

namespace {

// Bounds on what a file may hold: shapes for each animation, keys for each shape. Going over
// either refuses the whole animation rather than cutting it short.
constexpr size_t kMostShapes = 256, kMostKeys = 1024;
constexpr int kMostFrames = 100000;

std::optional<double> number(const PlistValue& object, const char* key) {
    const PlistValue& value = object[key];
    if (!value.isNumber()) return std::nullopt;
    const double n = value.doubleValue();
    // Range checks such as *w < 0 are false for NaN, so a non-finite number has to be stopped
    // here.
    if (!std::isfinite(n)) return std::nullopt;
    return n;
}

// A value of the wrong type counts as missing and gives the fallback too.
double numberOr(const PlistValue& object, const char* key, double fallback) { return number(object, key).value_or(fallback); }

}  // namespace

LOTAnimationView::~LOTAnimationView() {
    if (_tick) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_tick);
}

LOTAnimationView::Ptr LOTAnimationView::animationNamed(const std::string& name) {
    const std::string path = NSBundle::mainBundle()->pathForResource(name, "json");
    if (path.empty()) return nullptr;
    const auto data = NSData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    return animationWithJSON(NSJSONSerialization::JSONObjectWithData(*data));
}

std::optional<LOTAnimationView::Shape> LOTAnimationView::shapeFrom(const PlistValue& json) {
    if (!json.isDictionary()) return std::nullopt;
    Shape shape;
    const std::string type = json["type"].isString() ? json["type"].stringValue() : std::string();
    if (type != "ellipse" && type != "rect") return std::nullopt;
    shape.ellipse = type == "ellipse";
    const auto x = number(json, "x"), y = number(json, "y"), w = number(json, "w"), h = number(json, "h");
    if (!x || !y || !w || !h || *w < 0 || *h < 0) return std::nullopt;
    shape.rect = CGRectMake(*x, *y, *w, *h);
    shape.radius = std::max(0.0, numberOr(json, "radius", 0));
    const PlistValue& color = json["color"];
    // Without a colour array the shape stays opaque white. An array must hold exactly four
    // numbers, each clamped to 0 to 1.
    if (color.isArray()) {
        if (color.arrayValue().size() != 4) return std::nullopt;
        for (size_t i = 0; i < 4; ++i) {
            if (!color[i].isNumber()) return std::nullopt;
            shape.color[i] = std::clamp(color[i].doubleValue(), 0.0, 1.0);
        }
    }
    const PlistValue& keys = json["keys"];
    if (keys.isArray()) {
        if (keys.arrayValue().size() > kMostKeys) return std::nullopt;
        for (const auto& item : keys.arrayValue()) {
            if (!item.isDictionary()) return std::nullopt;
            const auto frame = number(item, "f");
            // keyAt relies on ascending frames. Equal frames are accepted and make a jump: the
            // value reaches the first key and goes on from the second.
            if (!frame || (!shape.keys.empty() && *frame < shape.keys.back().frame)) return std::nullopt;
            shape.keys.push_back({*frame, std::clamp(numberOr(item, "opacity", 1), 0.0, 1.0),
                                  std::max(0.0, numberOr(item, "scale", 1)), numberOr(item, "dx", 0), numberOr(item, "dy", 0)});
        }
    }
    return shape;
}

LOTAnimationView::Ptr LOTAnimationView::animationWithJSON(const PlistValue& json) {
    if (!json.isDictionary()) return nullptr;
    const auto w = number(json, "w"), h = number(json, "h"), fps = number(json, "fps"), frames = number(json, "frames");
    if (!w || !h || *w <= 0 || *h <= 0 || !fps || *fps <= 0 || *fps > 240 || !frames || *frames < 1 || *frames > kMostFrames)
        return nullptr;
    const PlistValue& shapes = json["shapes"];
    if (!shapes.isArray() || shapes.arrayValue().size() > kMostShapes) return nullptr;
    auto view = NSAlloc<LOTAnimationView>();
    view->initWithFrame(CGRectMake(0, 0, *w, *h));
    view->setBackgroundColor(UIColor::clearColor());
    view->setOpaque(false);
    view->_width = *w;
    view->_height = *h;
    view->_fps = *fps;
    // A fraction is cut off, so 50.9 frames become 50; the check above for at least 1 keeps this
    // from reaching 0.
    view->_frames = int(*frames);
    for (const auto& item : shapes.arrayValue()) {
        auto shape = shapeFrom(item);
        if (!shape) return nullptr;
        view->_shapes.push_back(std::move(*shape));
    }
    return view;
}

void LOTAnimationView::play() {
    _playing = true;
    // Calling play again while playing restarts at frame 0. The tick already pending is kept,
    // since scheduleTick books none beside it.
    _startUptime = NSClock::uptime();
    setNeedsDisplay();
    scheduleTick();
}

void LOTAnimationView::stop() {
    // Must be read before _playing is cleared, because currentFrame then returns _stoppedFrame
    // itself.
    _stoppedFrame = currentFrame();
    _playing = false;
    if (_tick) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_tick);
    _tick = 0;
}

double LOTAnimationView::currentFrame() const {
    if (!_playing) return _stoppedFrame;
    // After 3 seconds at 25 fps this is 75; with 50 frames a looping animation shows frame 25, and
    // one that does not loop holds frame 49.
    const double frame = (NSClock::uptime() - _startUptime) * _fps;
    if (_loopAnimation) return std::fmod(frame, double(_frames));
    return std::min(frame, double(_frames - 1));
}

void LOTAnimationView::didMoveToWindow() {
    // The chain of ticks ends when a tick finds no window, so it is started again here. The start
    // time is unchanged: the animation shows the frame it would have reached by now.
    if (_playing) scheduleTick();
}

void LOTAnimationView::scheduleTick() {
    // At most one tick is pending at a time; otherwise play and didMoveToWindow could each start a
    // chain of redraws.
    if (_tick || !_playing || !window()) return;
    std::weak_ptr<LOTAnimationView> weak = self<LOTAnimationView>();
    // The weak pointer keeps a pending tick from holding the view alive.
    _tick = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(1.0 / _fps, [weak] {
        auto view = weak.lock();
        if (!view) return;
        // Cleared first, since scheduleTick below does nothing while a tick is recorded.
        view->_tick = 0;
        view->setNeedsDisplay();
        // With 50 frames at 25 fps this is reached after 49 / 25 = 1.96 seconds. stop then records
        // frame 49, which the redraw requested above shows.
        if (!view->_loopAnimation && (NSClock::uptime() - view->_startUptime) * view->_fps >= view->_frames - 1) {
            view->stop();
            return;
        }
        view->scheduleTick();
    });
}

LOTAnimationView::Key LOTAnimationView::keyAt(const Shape& shape, double frame) {
    if (shape.keys.empty()) return {};
    if (frame <= shape.keys.front().frame) return shape.keys.front();
    for (size_t i = 1; i < shape.keys.size(); ++i) {
        const Key& a = shape.keys[i - 1];
        const Key& b = shape.keys[i];
        // Stops at the first key at or after the frame, so a is the key just before it.
        if (frame > b.frame) continue;
        // With keys at frames 10 and 20, frame 15 gives t = 0.5, and an opacity going from 1 to 0
        // is then 0.5.
        const double t = b.frame > a.frame ? (frame - a.frame) / (b.frame - a.frame) : 1;
        const auto mix = [t](double from, double to) { return from + (to - from) * t; };
        return {frame, mix(a.opacity, b.opacity), mix(a.scale, b.scale), mix(a.dx, b.dx), mix(a.dy, b.dy)};
    }
    return shape.keys.back();
}

void LOTAnimationView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || _width <= 0 || _height <= 0) return;
    const CGSize size = bounds().size;
    // The smaller ratio keeps everything visible. A 236 by 28 animation in a 118 by 28 view gets
    // fit 0.5, offsetX 0 and offsetY (28 - 14) / 2 = 7.
    const double fit = std::min(size.width / _width, size.height / _height);
    const double offsetX = (size.width - _width * fit) / 2, offsetY = (size.height - _height * fit) / 2;
    const double frame = currentFrame();
    for (const Shape& shape : _shapes) {
        const Key key = keyAt(shape, frame);
        const double w = shape.rect.size.width * key.scale, h = shape.rect.size.height * key.scale;
        // Shapes scale about their own centre: x 0 and width 10 at scale 2 give centre 5 and width
        // 20, so the left edge lies at -5. dx and dy are in the animation's units and are fitted
        // with the rest.
        const double cx = shape.rect.origin.x + shape.rect.size.width / 2 + key.dx;
        const double cy = shape.rect.origin.y + shape.rect.size.height / 2 + key.dy;
        const CGRect place = CGRectMake(offsetX + (cx - w / 2) * fit, offsetY + (cy - h / 2) * fit, w * fit, h * fit);
        CGContextSetRGBFillColor(context, shape.color[0], shape.color[1], shape.color[2], shape.color[3] * key.opacity);
        if (shape.ellipse) {
            CGContextFillEllipseInRect(context, place);
        } else if (shape.radius > 0) {
            CGPath path;
            // Corners may take at most half of each side: with fit 1, a radius of 8 on a 10 by 6
            // rectangle becomes 3.
            const double r = std::min({shape.radius * fit, place.size.width / 2, place.size.height / 2});
            path.addRoundedRect(place, r, r);
            CGContextAddPath(context, path);
            CGContextFillPath(context);
        } else {
            CGContextFillRect(context, place);
        }
    }
}
