/*
 * Draws a fixed set of vertical bars as subviews, created once and afterwards only recoloured or
 * placed again. Each frame change runs the layout, which derives every bar from the current
 * bounds.
 */
#include "live/QZCChatAudioView.h"

#include "PLXUIKit/UIColor+LVColor.h"

namespace {

constexpr int kBars = 5;
// Each bar's share of the height.
constexpr CGFloat kLow[kBars] = {0.35, 0.75, 1.0, 0.6, 0.4};

}  // namespace

void QZCChatAudioView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _color = LVColor::lv_colorWithHexString("#46B2FF");
    for (int i = 0; i < kBars; ++i) {
        auto bar = UIView::viewWithFrame(CGRectZero);
        bar->setBackgroundColor(_color);
        addSubview(bar);
        _bars.push_back(bar);
    }
    layoutBars();
}

void QZCChatAudioView::setColor(UIColor::Ptr color) {
    _color = std::move(color);
    for (const auto& bar : _bars) bar->setBackgroundColor(_color);
}

// The layout loops over the bars that exist, so a frame set before they are created places
// nothing.
void QZCChatAudioView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    layoutBars();
}

void QZCChatAudioView::layoutBars() {
    const CGRect b = bounds();
    // A width of 50 gives slots of 10 and bars of 4, with 3 points free on either side. Below a
    // width of 25 the 2 point minimum takes over.
    const CGFloat slot = b.size.width / kBars, width = std::max<CGFloat>(2, slot * 0.4);
    for (size_t i = 0; i < _bars.size(); ++i) {
        const CGFloat height = b.size.height * kLow[i];
        _bars[i]->setFrame(CGRectMake(slot * CGFloat(i) + (slot - width) / 2, (b.size.height - height) / 2, width, height));
        _bars[i]->layer()->setCornerRadius(width / 2);
    }
}
