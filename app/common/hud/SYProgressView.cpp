/*
 * Supplies the default colours, the line width and a label made on demand to the progress views
 * derived from it. A subclass runs this initWithFrame before its own set-up, because label() takes
 * its frame from bounds().
 */
#include "common/hud/SYProgressView.h"

#include <algorithm>

#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"

void SYProgressView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    label()->setHidden(true);
    layer()->setMasksToBounds(true);
    _progressColor = UIColor::blueColor();
    _defaultColor = UIColor::lightGrayColor();
    _lineColor = UIColor::blackColor();
    _lineWidth = 1;
}

const UILabel::Ptr& SYProgressView::label() {
    if (!_label) {
        _label = NSAlloc<UILabel>();
        _label->initWithFrame(bounds());
        _label->setBackgroundColor(UIColor::clearColor());
        _label->setTextColor(UIColor::blackColor());
        _label->setTextAlignment(NSTextAlignmentCenter);
        _label->setClipsToBounds(true);
        CGRect screen = UIScreen::mainScreen()->bounds();
        // The smaller side gives the same font in portrait and landscape: 375 points give 18, 414
        // give 19.872.
        CGFloat side = std::min(screen.size.width, screen.size.height);
        _label->setFont(UIFont::systemFontOfSize(side / 375 * 18, UIFontWeightMedium));
        addSubview(_label);
    }
    return _label;
}
