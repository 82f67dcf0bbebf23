#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSRunLoop.h"
#include "live/SACaptureResultView.h"

// The snapshot and recording pop-ups of the device playback pages: the portrait one under the video, the landscape
// one at the right edge ("GYLand" picks), each made on first use, both hidden together; every show restarts the
// hide timer.
class SAPlaybackCapturePopups : public std::enable_shared_from_this<SAPlaybackCapturePopups> {
public:
    using Ptr = std::shared_ptr<SAPlaybackCapturePopups>;
    using Action = std::function<void(int action, bool isVideo, const UIImage::Ptr& image, const std::string& path)>;

    static Ptr make(Action action) { return Ptr(new SAPlaybackCapturePopups(std::move(action))); }
    // The pop-ups of a page whose buttons reach the page's captureShowType (the page held weakly).
    template <class Page>
    static Ptr makeForPage(const std::weak_ptr<Page>& weak) {
        return make([weak](int action, bool isVideo, const UIImage::Ptr& image, const std::string& path) {
            if (auto page = weak.lock()) page->captureShowType(action, isVideo, image, path);
        });
    }
    ~SAPlaybackCapturePopups();

    const SARTScreenCaptureView::Ptr& portrait();
    const SARTLandScreenCaptureView::Ptr& landscape();
    bool isMade() const { return _portrait || _landscape; }
    // The pop-up of the present orientation placed in the main window; the portrait one under a video that is
    // `videoHeight` high.
    SACaptureResultView::Ptr show(CGFloat videoHeight);
    // The pop-up of the present orientation for a file, with `cover` (a snapshot's own picture, a recording's
    // thumbnail); it hides after `seconds`.
    SACaptureResultView::Ptr showFile(CGFloat videoHeight, const UIImage::Ptr& cover, const std::string& path,
                                      bool isVideo, NSTimeInterval seconds);
    // A snapshot the SDK is writing to `path`: after `writtenAfter` the hide timer restarts and, while `onTop`
    // holds and the picture was written, it shows for `seconds` under a video `videoHeight()` high.
    void showSnapshotWhenWritten(const std::string& path, NSTimeInterval writtenAfter, NSTimeInterval seconds,
                                 std::function<bool()> onTop, std::function<CGFloat()> videoHeight);
    void hide();
    void hideAfter(NSTimeInterval seconds);

private:
    explicit SAPlaybackCapturePopups(Action action) : _action(std::move(action)) {}
    template <class View>
    void make(std::shared_ptr<View>& slot);

    Action _action;
    SARTScreenCaptureView::Ptr _portrait;
    SARTLandScreenCaptureView::Ptr _landscape;
    NSRunLoop::TaskID _hideTask = 0;
};
