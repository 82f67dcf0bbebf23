/*
 * Gives the class-wide SVProgressHUD one look and ends forgotten spinners by timer. The show
 * operations pass through setLook and raise showCount before something appears. Two time-outs
 * exist: show keeps a cancellable block whose id sits in pendingAfterDismiss, while
 * showTimeOutDisappear cannot cancel its block and compares showCount instead. Both values are
 * process-wide statics without a lock, which is why calls must stay on the main thread.
 */
#include "common/hud/STProgressHUD.h"

#include <mutex>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

// Id of the safety dismissal waiting in the main run loop, 0 when none waits; returned by
// reference so that callers can assign it.
NSRunLoop::TaskID& pendingAfterDismiss() {
    static NSRunLoop::TaskID task = 0;
    return task;
}

// Bumped by every show, so that a time-out of showTimeOutDisappear hides only its own spinner.
uint64_t& showCount() {
    static uint64_t count = 0;
    return count;
}

UIView::Ptr hudWindow() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    return delegate ? delegate->window() : nullptr;
}

}  // namespace

void STProgressHUD::initialize() {
    static std::once_flag once;
    std::call_once(once, [] { setMinimumDismissTimeInterval(minimumTextTime); });
}

void STProgressHUD::setLook(bool nativeSpinner) {
    initialize();
    setContainerView(hudWindow());  // nil: the key window
    setDefaultStyle(SVProgressHUDStyleCustom);
    setBackgroundColor(UIColor::colorWithWhite(0, 0.65));
    setForegroundColor(UIColor::whiteColor());
    setDefaultMaskType(SVProgressHUDMaskTypeClear);
    // The animation type is class-wide, so passing false keeps the type set earlier instead of
    // resetting it.
    if (nativeSpinner) setDefaultAnimationType(SVProgressHUDAnimationTypeNative);
}

void STProgressHUD::show() {
    setLook(true);
    ++showCount();
    SVProgressHUD::dismiss();
    SVProgressHUD::show();
    // The old block must be cancelled before its id is overwritten, or it could no longer be
    // stopped and would hide the newer spinner early. Shows at 0 s and 20 s leave one dismissal,
    // at 50 s.
    cancelAfterDismiss();
    pendingAfterDismiss() =
        NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(afterDismissDelay, [] {
            // Cleared first, so that hasPendingAfterDismiss is false and no later cancel uses the
            // id of a block that already ran.
            pendingAfterDismiss() = 0;
            afterDismiss();
        });
}

void STProgressHUD::saas_otherShowErrorWithStatus(const std::string& status) {
    cancelAfterDismiss();
    setLook(false);
    ++showCount();
    showImage(nullptr, status);
}

void STProgressHUD::saas_showWithStatus(const std::string& status) { saas_otherShowErrorWithStatus(status); }

void STProgressHUD::saas_showSuccessWithStatus(const std::string& status) {
    cancelAfterDismiss();
    setLook(true);
    ++showCount();
    showSuccessWithStatus(status);
}

void STProgressHUD::saas_showErrorWithStatus(const std::string& status) {
    cancelAfterDismiss();
    setLook(false);
    setImageViewSize({failedImageSide, failedImageSide});
    ++showCount();
    showImage(UIImage::imageNamed("hud_failed"), status);
}

void STProgressHUD::dismiss() {
    SVProgressHUD::dismiss();
    cancelAfterDismiss();
}

void STProgressHUD::afterDismiss() { SVProgressHUD::dismiss(); }

void STProgressHUD::cancelAfterDismiss() {
    if (pendingAfterDismiss() != 0) NSRunLoop::mainRunLoop()->cancelScheduledBlock(pendingAfterDismiss());
    pendingAfterDismiss() = 0;
}

bool STProgressHUD::hasPendingAfterDismiss() { return pendingAfterDismiss() != 0; }

void STProgressHUD::showTimeOutDisappear() {
    setLook(true);
    ++showCount();
    SVProgressHUD::dismiss();
    SVProgressHUD::show();
    // Taken after the increment, so it names this spinner. If it is 7 and a text then raises the
    // count to 8, the block finds 8 and leaves the text alone.
    auto shown = showCount();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(afterDismissDelay * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), [shown] {
                       if (showCount() == shown) SVProgressHUD::dismiss();
                   });
}

std::shared_ptr<HUdBackView> HUdBackView::sharedInstance() {
    static std::shared_ptr<HUdBackView> instance;
    static std::once_flag once;
    // The frame is taken from the screen on the first call and not updated here afterwards.
    std::call_once(once, [] {
        instance = NSAlloc<HUdBackView>();
        instance->initWithFrame(UIScreen::mainScreen()->bounds());
        instance->setBackgroundColor(UIColor::clearColor());
    });
    return instance;
}
