/*
 * Sets up a translucent round pad inside the given frame and passes each direction code from the
 * shared pad to the host's block, with the rate fixed in setUI.
 */
#include "ptz/SARTVideoLanDirectionControlView.h"

void SARTVideoLanDirectionControlView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

void SARTVideoLanDirectionControlView::setUI() {
    _quadNum = 0;
    _controlRate = 0.5;
    _cView = UIView::viewWithFrame(bounds());
    _cView->setBackgroundColor(UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 91 / 255.0, 0.3));
    _cView->layer()->setCornerRadius(s(90));
    _cView->layer()->setMasksToBounds(true);
    addSubview(_cView);
    buildPad(s(180), s(60), "_w", s(77));
}

void SARTVideoLanDirectionControlView::report(NSInteger code) {
    // Codes that arrive before a block is set are dropped.
    if (_VideoLanDirectionControlBlock) _VideoLanDirectionControlBlock(code, _controlRate);
}
