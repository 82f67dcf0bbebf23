/*
 * Makes, places and removes two capture pop-ups that share one hide timer. A file goes through
 * show, which picks and places the view, then gets its cover and path and restarts the timer; a
 * snapshot first waits for its picture and then takes the same way. _hideTask is 0 while no hide
 * is pending, and hide drops the views as well as taking them off the window. The delayed blocks
 * find this object through weak_from_this, so it has to be owned by a shared pointer.
 */
#include "playback/SAPlaybackCapturePopups.h"

#include "Foundation/NSDispatch.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "live/SALiveScreen.h"

namespace {

// The delegate's window is preferred, as the key window may be another one for a time; the result
// is null when neither exists.
UIWindow::Ptr popupsMainWindow() {
    auto app = UIApplication::sharedApplication();
    auto window = app->delegate() ? app->delegate()->window() : nullptr;
    return window ? window : app->keyWindow();
}

}  // namespace

SAPlaybackCapturePopups::~SAPlaybackCapturePopups() {
    if (_hideTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideTask);
}

// The slot's type picks the view class, so one body serves both orientations.
template <class View>
void SAPlaybackCapturePopups::make(std::shared_ptr<View>& slot) {
    slot = NSAlloc<View>();
    slot->initWithFrame(CGRectZero);
    // The pop-up's buttons reach the page, not this holder, which the page owns.
    slot->setScreenCaptureBlock([action = _action](int kind, bool isVideo, const UIImage::Ptr& image, const std::string& path) {
        if (action) action(kind, isVideo, image, path);
    });
}

const SARTScreenCaptureView::Ptr& SAPlaybackCapturePopups::portrait() {
    if (!_portrait) make(_portrait);
    return _portrait;
}

const SARTLandScreenCaptureView::Ptr& SAPlaybackCapturePopups::landscape() {
    if (!_landscape) make(_landscape);
    return _landscape;
}

SACaptureResultView::Ptr SAPlaybackCapturePopups::show(CGFloat videoHeight) {
    SACaptureResultView::Ptr shown;
    // A key that was never set reads as false, which gives the portrait pop-up.
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand")) {
        shown = landscape();
        shown->setFrame(CGRectMake(lvScreenHeight() - 246, lvAdaptedWidth(56), lvAdaptedWidth(145), lvAdaptedWidth(168)));
    } else {
        const CGFloat top = SALiveScreen::hasBottomInset() ? 88 : 64;
        shown = portrait();
        // The pop-up's own height is taken off, so its bottom edge lies at the adapted top plus
        // videoHeight: with a scale of 1, a top of 64 and a video of 200, y is 180 and the bottom
        // edge 264.
        shown->setFrame(CGRectMake(0, lvAdaptedWidth(top) + videoHeight - lvAdaptedWidth(84), lvAdaptedWidth(290),
                                   lvAdaptedWidth(84)));
    }
    // Adding a view that is already in the window brings it to the front, so repeated shows do not
    // stack copies. Without a window the pop-up is still returned, only not on screen.
    if (auto window = popupsMainWindow()) window->addSubview(shown);
    return shown;
}

SACaptureResultView::Ptr SAPlaybackCapturePopups::showFile(CGFloat videoHeight, const UIImage::Ptr& cover,
                                                           const std::string& path, bool isVideo,
                                                           NSTimeInterval seconds) {
    // show comes first because it decides which of the two views receives the file.
    auto shown = show(videoHeight);
    shown->setCoverImage(cover);
    shown->setLocalPath(path);
    shown->setIsVideo(isVideo);
    hideAfter(seconds);
    return shown;
}

void SAPlaybackCapturePopups::showSnapshotWhenWritten(const std::string& path, NSTimeInterval writtenAfter,
                                                      NSTimeInterval seconds, std::function<bool()> onTop,
                                                      std::function<CGFloat()> videoHeight) {
    std::weak_ptr<SAPlaybackCapturePopups> weak = weak_from_this();
    // dispatch_time counts nanoseconds: 0.5 s becomes 500000000.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(writtenAfter * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   [weak, path, seconds, onTop = std::move(onTop), videoHeight = std::move(videoHeight)] {
                       auto popups = weak.lock();
                       if (!popups) return;
                       // Restarted before the checks below, so a pop-up already on screen stays
                       // for the full time even when this snapshot is not shown.
                       popups->hideAfter(seconds);
                       if (!onTop()) return;
                       // The SDK writes the picture whole or not at all: without it there is nothing to show.
                       auto image = UIImage::imageWithContentsOfFile(path);
                       if (!image) return;
                       // The height is asked for now rather than when the snapshot was taken, so a
                       // layout change during the wait is taken in.
                       popups->showFile(videoHeight(), image, path, false, seconds);
                   });
}

// Letting go of both views means the next show starts with a fresh one that carries no earlier
// cover or path.
void SAPlaybackCapturePopups::hide() {
    if (_hideTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideTask);
    _hideTask = 0;
    if (_portrait) _portrait->removeFromSuperview();
    if (_landscape) _landscape->removeFromSuperview();
    _portrait.reset();
    _landscape.reset();
}

void SAPlaybackCapturePopups::hideAfter(NSTimeInterval seconds) {
    if (_hideTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideTask);
    std::weak_ptr<SAPlaybackCapturePopups> weak = weak_from_this();
    _hideTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(seconds, [weak] {
        auto popups = weak.lock();
        if (!popups) return;
        // This task has just run, so its id is cleared before hide, which would otherwise cancel a
        // spent one.
        popups->_hideTask = 0;
        popups->hide();
    });
}
