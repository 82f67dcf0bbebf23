/*
 * Strokes one open arc whose sweep follows a stored fraction. Setting the fraction only marks the
 * view as stale; drawRect reads it on the next drawing pass.
 */
#include "messages/legacy/QZCSecondArcDownView.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "messages/legacy/QZCSecondAlarmCell.h"

void QZCSecondArcDownView::setProgress(float progress) {
    // NaN has to be caught here, as clamp would hand it on to the arc's end angle.
    _progress = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    setNeedsDisplay();
}

void QZCSecondArcDownView::drawRect(CGRect) {
    const CGFloat u = QZCSecondAlarmCell::unit();
    // Angles run from the top: progress 0.25 ends at angle 0, three o'clock.
    auto arc = UIBezierPath::bezierPathWithArcCenter(CGPointMake(50 * u, 50 * u), 47.5 * u, -M_PI / 2,
                                                     -M_PI / 2 + 2 * M_PI * _progress, true);
    arc->setLineWidth(5 * u);
    arc->setLineCapStyle(kCGLineCapRound);
    UIColor::colorWithRed(80 / 255.0, 173 / 255.0, 252 / 255.0, 1)->setStroke();
    arc->stroke();
}
