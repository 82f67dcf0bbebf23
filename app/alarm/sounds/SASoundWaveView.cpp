/*
 * Draws a sound level as vertical bars, each a shape layer added to the view's own layer. The
 * caller sets the mode, sample count and height, then asks for a redraw; the request is only
 * flagged, and the next layout pass spends it in drawRect. The mode then decides whether one bar
 * is added or existing bars are recoloured. Several requests before one layout pass give a single
 * redraw.
 */
#include "alarm/sounds/SASoundWaveView.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIGraphics.h"
#include "live/SALiveScreen.h"

namespace {

CGColor barRecordingColor() { return LVColor::lv_colorWithHexString("#46B2FF")->CGColor(); }
CGColor barRecordedColor() { return CGColor::rgb(70 / 255.0, 178 / 255.0, 1, 1); }
CGColor barPlayingColor() { return CGColor::rgb(70 / 255.0, 233 / 255.0, 1, 1); }

}  // namespace

SASoundWaveView::Ptr SASoundWaveView::viewWithFrame(CGRect frame) {
    auto view = NSAlloc<SASoundWaveView>();
    view->initWithFrame(frame);
    return view;
}

void SASoundWaveView::initWithFrame(CGRect frame) {
    UIScrollView::initWithFrame(frame);
    const CGFloat s = SALiveScreen::shortSide();
    _lineView = UIView::viewWithFrame(CGRectMake(0, frame.size.height / 2, 1000, 2 * s / 750));
    _lineView->setBackgroundColor(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1));
    addSubview(_lineView);
    setScrollEnabled(false);
    _isRecord = 1;
    _layerArray.clear();
    setClipsToBounds(true);
}

void SASoundWaveView::setNeedsDisplay() {
    _redrawPending = true;
    setNeedsLayout();
}

void SASoundWaveView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Layout also runs for other reasons, scrolling among them; without this check each such pass
    // in recording mode would add another bar.
    if (!_redrawPending) return;
    _redrawPending = false;
    drawRect(bounds());
}

bool SASoundWaveView::displayLayer(CALayer& layer) {
    if (&layer != UIView::layer().get()) return UIScrollView::displayLayer(layer);
    // The bars are layers of their own: no backing store to draw.
    return true;
}

void SASoundWaveView::drawRect(CGRect rect) {
    if (CGContextRef context = UIGraphicsGetCurrentContext(); context && isOpaque() && backgroundColor()) {
        CGContextSetFillColorWithColor(context, backgroundColor()->CGColor());
        CGContextFillRect(context, rect);
    }
    switch (_isRecord) {
    case 1:
        addBar();
        break;
    case 2:
        for (const auto& bar : _layerArray) bar->setStrokeColor(barRecordedColor());
        break;
    default:
        // Position 5 lights index 4; 0 or a position past the last bar lights nothing. Bars lit
        // earlier keep their colour until mode 2 repaints them.
        if (_allCount >= 1 && size_t(_allCount) <= _layerArray.size())
            _layerArray[size_t(_allCount) - 1]->setStrokeColor(barPlayingColor());
        break;
    }
}

void SASoundWaveView::addBar() {
    const CGFloat s = SALiveScreen::shortSide();
    // With a short side of 750 and a count of 4, x is 319 + 12 = 331. The count is not advanced
    // here, so the caller must change it between redraws or bars overlap.
    const CGFloat x = 319 * s / 750 + 3 * CGFloat(_allCount);
    const CGFloat top = (bounds().size.height - CGFloat(_soundHeight)) / 2;
    CGPath path;
    path.moveToPoint(CGPointMake(x, top));
    path.addLineToPoint(CGPointMake(x, top + CGFloat(_soundHeight)));
    auto bar = CAShapeLayer::layer();
    bar->setLineWidth(2 * s / 750);
    bar->setStrokeColor(barRecordingColor());
    bar->setPath(std::move(path));
    layer()->addSublayer(bar);
    _layerArray.push_back(std::move(bar));
}
