/*
 * Assembles the play box, strip, slider, time label and pinch in build, then relays both ways:
 * host settings are stored and forwarded to the slider, while button taps and slider reports go to
 * the weakly held delegate. The label starts at the present time and then follows the host's time,
 * the slider's offset during a drag, and the time the slider reports as selected. One of the two
 * init methods must run before the forwarding setters, which use the slider unchecked.
 */
#include "timeline/SAPBVideoLanPanlView.h"

#include "Foundation/NSProcessInfo.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"
#include "common/tools/QZCDateFormatter.h"

namespace {

CGFloat lanPanelScaled(CGFloat value) { return lvAdaptedWidth(value); }

// Without an app delegate or window the answer is false, so a height asked for that early is the
// shorter one. The version test comes first because safe area insets exist only from iOS 11.
bool lanPanelHasHomeIndicator() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
           window->safeAreaInsets().bottom > 0;
}

}  // namespace

CGFloat SAPBVideoLanPanlView::panelHeight() {
    return lanPanelHasHomeIndicator() ? lanPanelScaled(149) : lanPanelScaled(129);
}

void SAPBVideoLanPanlView::init() {
    UIView::init();
    build();
}

void SAPBVideoLanPanlView::initWithNimbrava(bool isNimbrava) {
    UIView::init();
    // Must be set before build, which passes it to the slider's initialiser.
    _isNimbrava = isNimbrava;
    build();
}

// Others may hold the slider through sliderView() and outlive the panel; its observers would then
// stay registered under a dead key. The early return covers a panel that was never built.
SAPBVideoLanPanlView::~SAPBVideoLanPanlView() {
    if (!_sliderView) return;
    _sliderView->removeContentOffsetObserver(this);
    _sliderView->removeIsTimeDraggingObserver(this);
}

void SAPBVideoLanPanlView::build() {
    const auto me = self<SAPBVideoLanPanlView>();
    std::weak_ptr<SAPBVideoLanPanlView> weak = me;
    _controlView = NSNew<SAPBVideoPlayBoxView>();
    _controlView->setPbVideoPlayBoxBlock([weak](NSInteger type, bool selected) {
        auto panel = weak.lock();
        if (!panel) return;
        // Types 0 and 1 pass unchanged; any other becomes 2, the speed code.
        if (auto receiver = panel->delegate.lock()) receiver->clickPBLanPanlItemWithType(type == 0 || type == 1 ? type : 2, selected);
    });
    addSubview(_controlView);

    const bool indicator = lanPanelHasHomeIndicator();
    // These frames are fixed here and not redone in layoutSubviews. The strip reaches the panel's
    // bottom, while the slider stops above the indicator area and overlaps the strip by 40. With a
    // height of 149 and an indicator, the strip spans 89 to 149 and the slider 39 to 129.
    const CGFloat below = indicator ? 20 : 0, side = indicator ? 44 : 0, height = panelHeight(), width = lvScreenHeight();
    _stripView = NSAlloc<UIView>();
    _stripView->initWithFrame(CGRectMake(side, height - 40 - below, width - 2 * side, 40 + below));
    _stripView->setBackgroundColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    addSubview(_stripView);

    _sliderView = NSAlloc<SATimeSliderView>();
    _sliderView->initWithFrame(CGRectMake(side, height - 90 - below, width - 2 * side, 90), _isNimbrava);
    _sliderView->setTimeDelegate(std::static_pointer_cast<ASTimeSliderProtocol>(me));
    _sliderView->setScaleMinute(0);
    addSubview(_sliderView);

    const void* key = this;
    _sliderView->addContentOffsetObserver(key, [weak](CGPoint, CGPoint) {
        auto panel = weak.lock();
        // Offset changes outside a drag are ignored, so moving the slider from code does not
        // overwrite the label.
        if (panel && panel->_sliderView->isDragging()) panel->showTime(panel->_sliderView->as_getDateForOffset());
    });
    _sliderView->addIsTimeDraggingObserver(key, [weak](bool dragging) {
        if (auto panel = weak.lock()) panel->_isTimeDragging = dragging;
    });

    addSubview(timeLab());
    showTime(NSDate::date());

    auto pinch = NSNew<UIPinchGestureRecognizer>();
    pinch->addTarget(nullptr, [weak](UIGestureRecognizer& recognizer) {
        auto panel = weak.lock();
        if (!panel) return;
        // The cast holds because this closure is attached to the pinch recognizer alone.
        panel->_sliderView->setGesture(std::static_pointer_cast<UIPinchGestureRecognizer>(recognizer.shared_from_this()));
    });
    addGestureRecognizer(pinch);
}

const UILabel::Ptr& SAPBVideoLanPanlView::timeLab() {
    if (!_timeLab) {
        _timeLab = NSNew<UILabel>();
        _timeLab->setBackgroundColor(UIColor::blackColor());
        _timeLab->setFont(UIFont::systemFontOfSize(12));
        _timeLab->setTextAlignment(NSTextAlignmentCenter);
        _timeLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    }
    return _timeLab;
}

// An empty date leaves the last shown text in place, so setCurrentTime with no time clears the
// stored value but not the label.
void SAPBVideoLanPanlView::showTime(const std::optional<NSDate>& date) {
    if (!date) return;
    timeLab()->setText(QZCDateFormatter::sharedInstance()->formatterWithString("HH:mm:ss")->stringFromDate(*date));
}

void SAPBVideoLanPanlView::setCurrentTime(const std::optional<NSDate>& time) {
    _currentTime = time;
    showTime(time);
    _sliderView->setCurrentTime(time);
}

void SAPBVideoLanPanlView::setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) {
    // Copied first, because the next line moves the list away; both lists point to the same record
    // objects.
    _hisBlockArray = records;
    _sliderView->setHisBlockArray(std::move(records));
}

void SAPBVideoLanPanlView::setScaleMinute(NSInteger scaleMinute) {
    _scaleMinute = scaleMinute;
    _sliderView->setScaleMinute(scaleMinute);
}

void SAPBVideoLanPanlView::setStepSpace(double stepSpace) {
    _stepSpace = stepSpace;
    _sliderView->setStepSpace(stepSpace);
}

void SAPBVideoLanPanlView::as_onTimeSliderSelectedTime(const std::optional<NSDate>& date) {
    showTime(date);
    if (auto receiver = delegate.lock()) receiver->timeSliderSelectedTime(date);
}

// Passed on without being stored, so scaleMinute() and stepSpace() keep the host's last values
// unless it sets the new ones.
void SAPBVideoLanPanlView::as_onTimeSliderSelectedScale(NSInteger scaleCode, double stepSpace) {
    if (auto receiver = delegate.lock()) receiver->timeSliderSelectedScale(scaleCode, stepSpace);
}

void SAPBVideoLanPanlView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat width = bounds().size.width;
    _controlView->setFrame(
        CGRectMake((width - lanPanelScaled(146)) / 2, lanPanelScaled(4), lanPanelScaled(146), lanPanelScaled(44)));
    const CGRect slider = _sliderView->frame();
    // The label's bottom edge lies 40 above the slider's, which is exactly the strip's top, so
    // only its upper corners are rounded.
    _timeLab->setFrame(CGRectMake((width - lanPanelScaled(72)) / 2, CGRectGetMaxY(slider) - 40 - lanPanelScaled(24),
                                  lanPanelScaled(72), lanPanelScaled(24)));
    RectCorners::setRectCorners(_timeLab, UIRectCornerTopLeft | UIRectCornerTopRight, lanPanelScaled(4));
}
