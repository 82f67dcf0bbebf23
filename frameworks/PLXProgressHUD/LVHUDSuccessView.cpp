/*
 * Turns an animation type into a stroked shape layer: setting the type stores it and redraws at
 * once, replacing the previous layer and animating the new one's stroke. The path comes from the
 * bounds at that moment, so the frame must be set before the type.
 */
#include "PLXProgressHUD/LVHUDSuccessView.h"

#include "QuartzCore/CABasicAnimation.h"
#include "UIKit/UIBezierPath.h"

void LVHUDSuccessView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
}

void LVHUDSuccessView::setLv_animationType(NSInteger type) {
    _lv_animationType = type;
    drawSuccessErrorLine();
}

void LVHUDSuccessView::drawSuccessErrorLine() {
    CGRect b = bounds();
    const CGFloat w = b.size.width;
    const CGFloat half = w / 2;
    auto path = UIBezierPath::bezierPath();
    if (_lv_animationType == LVHUDSuccessTick) {
        // The view's own centre, so the mark stays inside the view wherever the view is placed.
        const CGFloat cx = CGRectGetMidX(b), cy = CGRectGetMidY(b);
        // In a 40 by 40 view the tick runs from (5, 20) through (17, 30) to (35, 10).
        path->moveToPoint({cx - half + 5, cy});
        path->addLineToPoint({cx - 3, cy + 10});
        path->addLineToPoint({cx + half - 5, cy - 10});
    } else if (_lv_animationType == LVHUDSuccessCross) {
        // Width 40 puts the ends at 10 and 30; the width serves for y too.
        path->moveToPoint({w / 4, w / 4});
        path->addLineToPoint({w * 3 / 4, w * 3 / 4});
        path->moveToPoint({w / 4, w * 3 / 4});
        path->addLineToPoint({w * 3 / 4, w / 4});
    }

    // One mark at a time: a tick followed by a cross shows only the cross.
    if (_shapeLayer) _shapeLayer->removeFromSuperlayer();
    auto shape = CAShapeLayer::layer();
    shape->setPath(path->CGPath());
    shape->setStrokeColor(UIColor::whiteColor()->CGColor());
    shape->setFillColor(UIColor::clearColor()->CGColor());
    shape->setLineWidth(5);
    shape->setLineCap(kCALineCapRound);
    shape->setStrokeStart(0);
    shape->setStrokeEnd(0);
    layer()->addSublayer(shape);
    _shapeLayer = shape;

    auto stroke = CABasicAnimation::animationWithKeyPath("strokeEnd");
    stroke->setFromValue(CGFloat(0));
    stroke->setToValue(CGFloat(1));
    stroke->setDuration(strokeDuration);
    // The layer's own strokeEnd stays 0, so the finished animation must stay attached and hold its
    // last value; once removed, the mark would vanish.
    stroke->setRemovedOnCompletion(false);
    stroke->setFillMode(kCAFillModeForwards);
    shape->addAnimation(stroke, "strokeEnd");
}
