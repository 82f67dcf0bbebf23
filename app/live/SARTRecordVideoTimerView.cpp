/*
 * Shows elapsed recording time in a rounded pill, driven by a display link whose ticks call
 * updateDate. start zeroes the count and makes a new link, while stop and the destructor drop it
 * through endLink, so at most one link runs. Seconds are counted from ticks rather than read from
 * a clock. startOnView and takeOffView join this to placing and removing the view.
 */
#include "live/SARTRecordVideoTimerView.h"

#include <algorithm>
#include <cstdlib>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "common/tools/SACommonTools.h"

namespace {

CGFloat recordTimerScaled(CGFloat value) { return lvAdaptedWidth(value); }

}  // namespace

// Must run before start, layout or fittingWidth, which use the label and dot made in setUI without
// checking them.
void SARTRecordVideoTimerView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

// The run loop keeps a link alive until it is invalidated, so dropping the pointer alone would
// leave it ticking.
SARTRecordVideoTimerView::~SARTRecordVideoTimerView() { endLink(); }

void SARTRecordVideoTimerView::setUI() {
    setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    _dotImgView = NSAlloc<UIImageView>();
    _dotImgView->initWithFrame(CGRectZero);
    _dotImgView->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    // Half of the dot's side of 4, which makes it a circle.
    _dotImgView->layer()->setCornerRadius(recordTimerScaled(2));
    _dotImgView->layer()->setMasksToBounds(true);
    addSubview(_dotImgView);
    _timeLab = NSAlloc<UILabel>();
    _timeLab->initWithFrame(CGRectZero);
    _timeLab->setFont(UIFont::systemFontOfSize(12));
    _timeLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    _timeLab->setText("00:00");
    addSubview(_timeLab);
}

void SARTRecordVideoTimerView::layoutSubviews() {
    UIView::layoutSubviews();
    layer()->setCornerRadius(recordTimerScaled(15));
    layer()->setMasksToBounds(true);
    const CGSize size = bounds().size;
    _dotImgView->setFrame(CGRectMake(recordTimerScaled(7), (size.height - recordTimerScaled(4)) / 2,
                                     recordTimerScaled(4), recordTimerScaled(4)));
    const CGFloat left = recordTimerScaled(7) + recordTimerScaled(4) + recordTimerScaled(4);
    // Unscaled, the label starts at 7 + 4 + 4 = 15 and a 54 wide view leaves it 54 - 15 - 7 = 32.
    // The floor of 0 covers the zero frame set by takeOffView.
    _timeLab->setFrame(
        CGRectMake(left, 0, std::max<CGFloat>(0, size.width - left - recordTimerScaled(7)), size.height));
}

CGFloat SARTRecordVideoTimerView::fittingWidth() const {
    // Unscaled, a text 40 wide gives 7 + 4 + 4 + 40 + 7 = 62, while one 30 wide gives 52 and is
    // raised to 54.
    const CGFloat text = _timeLab->sizeThatFits(CGSizeMake(1000, recordTimerScaled(30))).width;
    return std::max(recordTimerScaled(54),
                    recordTimerScaled(7) + recordTimerScaled(4) + recordTimerScaled(4) + text + recordTimerScaled(7));
}

void SARTRecordVideoTimerView::endLink() {
    if (_link) _link->invalidate();
    _link.reset();
}

void SARTRecordVideoTimerView::start() {
    // Without this a second start would leave two links running and the count would rise by two a
    // second.
    endLink();
    _timeInterval = 0;
    _timeLab->setText("00:00");
    // The link holds no target: the view's owner keeps it, and a link aimed at it would keep it forever.
    std::weak_ptr<SARTRecordVideoTimerView> weak = std::static_pointer_cast<SARTRecordVideoTimerView>(shared_from_this());
    _link = CADisplayLink::displayLinkWithTarget(nullptr, [weak](CADisplayLink&) {
        if (auto view = weak.lock()) view->updateDate();
    });
    // preferredFramesPerSecond exists from system 10. Before that, every 60th frame of a 60 Hz
    // screen gives the same one tick a second.
    if (std::atof(UIDevice::currentDevice()->systemVersion().c_str()) >= 10)
        _link->setPreferredFramesPerSecond(1);
    else
        _link->setFrameInterval(60);
    _link->addToRunLoop(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
}

void SARTRecordVideoTimerView::stop() {
    endLink();
    _timeInterval = 0;
    _timeLab->setText("00:00");
}

// Despite its name this zeroes the count, as stop does, so judgeBeforeTime must be asked before
// either is called.
void SARTRecordVideoTimerView::stopNoNeedSetTimerZero() { stop(); }

void SARTRecordVideoTimerView::startOnView(const UIView::Ptr& window, CGFloat height) {
    if (!window) return;
    window->addSubview(self<UIView>());
    start();
    // Measured after start, so the label already holds "00:00". In a window 375 wide, a width of
    // 54 gives x = 160.5.
    const CGFloat width = fittingWidth();
    setFrame(CGRectMake((window->bounds().size.width - width) / 2, recordTimerScaled(10), width, height));
    // Flexible margins on both sides keep it centred when the window changes width.
    setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
}

void SARTRecordVideoTimerView::takeOffView(bool keepCounting) {
    setFrame(CGRectZero);
    if (!keepCounting) stopNoNeedSetTimerZero();
    removeFromSuperview();
}

void SARTRecordVideoTimerView::updateDate() {
    _timeInterval += 1;
    _timeLab->setText(SACommonTools::convertTimeToString(_timeInterval));
    // The dot flips once a tick, so a full blink takes two seconds.
    _dotImgView->setHidden(!_dotImgView->isHidden());
}
