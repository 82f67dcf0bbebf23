/*
 * Draws a progress arc and keeps a circular outline as a separate subview. Callers set colours and
 * width, run initializeProgress once and then feed setProgress, which stores the value, writes the
 * label and requests a redraw. The arc reads its colour and width at each redraw, but the outline
 * gets its own only when made and in initializeProgress, so a later change of line colour needs
 * that call again.
 */
#include "common/hud/SYRingProgressView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSString.h"
#include "UIKit/UIBezierPath.h"

void SYRingProgressView::initWithFrame(CGRect frame) {
    SYProgressView::initWithFrame(frame);
    CGFloat side = std::min(frame.size.width, frame.size.height);
    setFrame(CGRectMake(frame.origin.x, frame.origin.y, side, side));
    setBackgroundColor(UIColor::clearColor());
    // Comes after the frame is made square: only on a square does the corner radius of half the
    // width, set in initializeProgress, give a circle.
    lineView()->setFrame(bounds());
}

const UIView::Ptr& SYRingProgressView::lineView() {
    if (!_lineView) {
        _lineView = NSNew<UIView>();
        addSubview(_lineView);
        _lineView->layer()->setBorderColor(lineColor() ? lineColor()->CGColor() : CGColor());
        _lineView->layer()->setBorderWidth(lineWidth());
        _lineView->setClipsToBounds(true);
    }
    return _lineView;
}

void SYRingProgressView::initializeProgress() {
    // Changes only the stacking; the label was hidden by the base initWithFrame and stays so until
    // a caller shows it.
    bringSubviewToFront(label());
    label()->layer()->setCornerRadius(layer()->cornerRadius());
    label()->setText(NSString::stringWithFormat("%.0f%%", _progress * 100));
    auto circle = lineView();
    circle->layer()->setBorderColor(lineColor() ? lineColor()->CGColor() : CGColor());
    circle->layer()->setBorderWidth(lineWidth());
    circle->layer()->setCornerRadius(frame().size.width / 2);
    sendSubviewToBack(circle);
    setProgress(0);
}

void SYRingProgressView::setProgress(CGFloat progress) {
    if (!(progress > 0)) progress = 0;  // NaN too
    if (progress > 1) progress = 1;
    _progress = progress;
    // The format rounds, so 0.426 reads 43% and 0.996 already reads 100%.
    label()->setText(NSString::stringWithFormat("%.0f%%", progress * 100));
    setNeedsDisplay();
}

void SYRingProgressView::drawRect(CGRect rect) {
    if (_progress <= 0) return;  // round caps would leave a dot at the top
    auto path = UIBezierPath::bezierPath();
    path->setLineWidth(lineWidth());
    path->setLineCapStyle(kCGLineCapRound);
    path->setLineJoinStyle(kCGLineJoinRound);
    if (progressColor()) progressColor()->setStroke();
    // Half the line width is taken off so that the stroke stays inside the view: a side of 80 with
    // width 4 gives radius 38 and an outer edge at 40.
    CGFloat radius = (std::min(rect.size.width, rect.size.height) - lineWidth()) / 2;
    // With y growing downwards this angle is the top; progress 0.25 ends at 2π, on the right.
    CGFloat start = 3 * M_PI / 2;
    path->addArcWithCenter(CGPointMake(rect.size.width / 2, rect.size.height / 2), radius, start,
                           start + _progress * 2 * M_PI, true);
    path->stroke();
}
