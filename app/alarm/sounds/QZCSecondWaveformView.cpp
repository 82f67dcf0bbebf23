/*
 * Draws several sine curves over one another, all built from the same phase and amplitude. setup
 * gives the starting values, and updateWithLevel then moves the phase and height on and requests a
 * redraw. drawRect asks wavePoints for one curve at a time and strokes it, so nothing computed is
 * kept between frames.
 */
#include "alarm/sounds/QZCSecondWaveformView.h"

#include <cmath>

#include "UIKit/UIGraphics.h"
#include "live/SALiveScreen.h"

QZCSecondWaveformView::Ptr QZCSecondWaveformView::viewWithFrame(CGRect frame) {
    auto view = NSAlloc<QZCSecondWaveformView>();
    view->initWithFrame(frame);
    return view;
}

void QZCSecondWaveformView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setup();
}

void QZCSecondWaveformView::setup() {
    const CGFloat s = SALiveScreen::shortSide();
    _waveColor = UIColor::colorWithRed(80 / 255.0, 173 / 255.0, 252 / 255.0, 1);
    _frequency = 1.5;
    _amplitude = 0;
    _idleAmplitude = 0.01;
    _numberOfWaves = 5;
    _phaseShift = -0.26;
    _density = 5;
    // Widths scale with the screen's short side: at 375 the first wave is 2 wide and the others 1.
    _primaryWaveLineWidth = 4 * s / 750;
    _secondaryWaveLineWidth = 2 * s / 750;
    _phase = 0;
}

void QZCSecondWaveformView::updateWithLevel(double level) {
    _phase += _phaseShift;
    // The floor keeps a faint ripple in silence; fmax also picks the idle value when level is NaN.
    _amplitude = std::fmax(level, _idleAmplitude);
    setNeedsDisplay();
}

double QZCSecondWaveformView::waveAlpha(NSUInteger index) {
    static constexpr double kAlphas[] = {1, 0.5, 0.42, 0.34};
    return index < std::size(kAlphas) ? kAlphas[index] : 0.26;
}

std::vector<CGPoint> QZCSecondWaveformView::wavePoints(NSUInteger index) const {
    const CGSize size = bounds().size;
    const double width = size.width, mid = size.height / 2, maxAmplitude = mid - 4;
    // A zero or negative step would never reach the right edge.
    if (index >= _numberOfWaves || !(width > 0) || !(_density > 0) || !std::isfinite(_density)) return {};
    const double progress = 1 - double(index) / double(_numberOfWaves);
    // Later waves are flatter, and the last is flipped: with five waves the factors are 1, 0.7,
    // 0.4, 0.1 and -0.2.
    const double normed = (1.5 * progress - 0.5) * _amplitude;
    const double half = width / 2;
    std::vector<CGPoint> points;
    points.reserve(size_t((width + _density) / _density) + 1);
    // Running one step past the width makes the curve reach the right edge: width 12 and density 5
    // give x = 0, 5, 10, 15.
    for (double x = 0; x < width + _density; x += _density) {
        const double fromMiddle = (x - half) / half;
        // A parabola, 1 in the middle and 0 at both edges, pins the ends to the centre line.
        const double scaling = 1 - fromMiddle * fromMiddle;
        const float sine = std::sin(float(2 * M_PI * (x / width) * _frequency + _phase));
        points.push_back(CGPointMake(x, mid + scaling * maxAmplitude * normed * double(sine)));
    }
    return points;
}

void QZCSecondWaveformView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || !_waveColor) return;
    for (NSUInteger i = 0; i < _numberOfWaves; ++i) {
        const std::vector<CGPoint> points = wavePoints(i);
        // What empties one wave here (no width, a bad density) empties them all, so the loop can
        // stop.
        if (points.empty()) return;
        CGContextSetLineWidth(context, i == 0 ? _primaryWaveLineWidth : _secondaryWaveLineWidth);
        CGContextSetStrokeColorWithColor(context, _waveColor->colorWithAlphaComponent(waveAlpha(i))->CGColor());
        CGContextMoveToPoint(context, points[0].x, points[0].y);
        for (size_t p = 1; p < points.size(); ++p) CGContextAddLineToPoint(context, points[p].x, points[p].y);
        CGContextStrokePath(context);
    }
}
