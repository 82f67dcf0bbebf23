/*
 * Turns the slider's own control events into drag state and a delegate call: a value change raises
 * isSliding, and a touch-up inside hands the slider over.
 */
#include "playback/SAPlayBackVideoSlider.h"

void SAPlayBackVideoSlider::initWithFrame(CGRect frame) {
    UISlider::initWithFrame(frame);
    addOperation();
}

void SAPlayBackVideoSlider::addOperation() {
    // Weak, because the slider keeps these blocks itself: a strong pointer would hold it alive for
    // good.
    const std::weak_ptr<SAPlayBackVideoSlider> weak = self<SAPlayBackVideoSlider>();
    addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto slider = weak.lock()) slider->sliderChange();
    }, UIControlEventValueChanged);
    addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto slider = weak.lock()) slider->sliderAction();
    }, UIControlEventTouchUpInside);
}

void SAPlayBackVideoSlider::sliderChange() { isSliding = true; }

void SAPlayBackVideoSlider::sliderAction() {
    if (auto target = delegate.lock()) target->sliderValueChange(self<SAPlayBackVideoSlider>());
}
