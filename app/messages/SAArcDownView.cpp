/*
 * Draws a progress ring as two strokes that share their end points and puts two images on it. The
 * images are placed once, from the starting frame, while the arcs are worked out from the current
 * bounds at each draw. A new progress value is only stored and a redraw asked for, so drawRect is
 * the one place that turns it into an angle.
 */
#include "messages/SAArcDownView.h"

#include <algorithm>
#include <cmath>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

namespace {

// The screen's short side: the ring's sizes are parts of 750 of it.
CGFloat arcDownShortSide() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height);
}

// Reports outside 0..1 (and NaN) are held to the ring.
float heldToWhole(float progress) { return std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f; }

}  // namespace

SAArcDownView::Ptr SAArcDownView::viewWithFrame(CGRect frame, float progress) {
    auto view = NSNew<SAArcDownView>();
    view->initWithFrame(frame, progress);
    return view;
}

void SAArcDownView::initWithFrame(CGRect frame, float progress) {
    UIView::initWithFrame(frame);
    _progress = heldToWhole(progress);
    const CGFloat s = arcDownShortSide();
    _centerImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("down_center_icon"));
    _centerImageView->setFrame(CGRectMake(0, 0, s * 24 / 750, s * 22 / 750));
    _centerImageView->setCenter(CGPointMake(frame.size.width / 2, frame.size.height / 2));
    addSubview(_centerImageView);
    // On a ring of radius r, at one o'clock.
    const CGFloat r = s * 30 / 750;
    _deleteImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("down_delete_icon"));
    _deleteImageView->setFrame(CGRectMake(0, 0, s * 18 / 750, s * 18 / 750));
    // Sine and cosine of 30 degrees give (1.5r, 0.134r). With a short side of 375, r is 15 and the
    // cross is centred at about (22.5, 2), which suits a view 30 wide.
    _deleteImageView->setCenter(CGPointMake(1.5 * r, r - r * std::sqrt(3.0) / 2));
    addSubview(_deleteImageView);
}

void SAArcDownView::setProgress(float progress) {
    _progress = heldToWhole(progress);
    setNeedsDisplay();
}

void SAArcDownView::drawRect(CGRect) {
    const CGFloat s = arcDownShortSide(), w = bounds().size.width;
    const CGPoint centre = CGPointMake(w / 2, w / 2);
    // The radius is short by half the line width, so the stroke's outer edge just meets the sides
    // of the view. Angles start at twelve o'clock: a progress of 0.25 ends at angle 0, three
    // o'clock.
    const CGFloat radius = w / 2 - 2 * s / 750, start = -M_PI / 2, end = -M_PI / 2 + 2 * M_PI * _progress;
    const auto strokeArc = [&](const UIColor::Ptr& colour, bool clockwise) {
        auto arc = UIBezierPath::bezierPathWithArcCenter(centre, radius, start, end, clockwise);
        arc->setLineWidth(4 * s / 750);
        arc->setLineCapStyle(kCGLineCapRound);
        arc->setLineJoinStyle(kCGLineJoinMiter);
        colour->setStroke();
        arc->stroke();
    };
    strokeArc(LVColor::lv_colorWithHexString("#46B2FF"), true);
    // The rest of the circle, the other way round.
    strokeArc(UIColor::colorWithRed(241 / 255.0, 242 / 255.0, 245 / 255.0, 1), false);
}

void SAArcDownView::touchesBegan(const UITouchSet&, UIEvent*) {
    // Runs when the finger goes down, not when it lifts; without a block the touch does nothing.
    if (_callBackBlock) _callBackBlock();
}
