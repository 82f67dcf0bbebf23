#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIView.h"

// The controls floating over a playback page's video: they fade in and out together over 0.2 s; a show hides
// them again a while later, each show restarting that wait; a tap on the video hides shown ones at once and
// shows hidden ones for the while.
class SAPlaybackPanels : public std::enable_shared_from_this<SAPlaybackPanels> {
public:
    using Ptr = std::shared_ptr<SAPlaybackPanels>;
    // `changed` is told every show and hide as it starts (the page's own flag, its privacy label).
    static Ptr make(std::vector<UIView::Ptr> views, NSTimeInterval shownFor, std::function<void(bool shown)> changed) {
        return Ptr(new SAPlaybackPanels(std::move(views), shownFor, std::move(changed)));
    }
    ~SAPlaybackPanels();

    // The panels of a playback page: its isShowPanel follows them, and its privacy label shows and hides with
    // them while the privacy badge is on and the window plays (state 3).
    template <class Page>
    static Ptr makeForPage(const std::weak_ptr<Page>& weak, std::vector<UIView::Ptr> views, NSTimeInterval shownFor) {
        return make(std::move(views), shownFor, [weak](bool shown) {
            auto page = weak.lock();
            if (!page) return;
            page->isShowPanel = shown;
            if (page->isOpenPrivacy && page->previewView->videoStatus() == 3) page->privacyView->setHidden(!shown);
        });
    }

    bool isShown() const { return _shown; }
    // At once, without touching a pending hide.
    void setShown(bool shown);
    // Shown at once, hidden after the while.
    void show();
    void hideAfter(NSTimeInterval seconds);
    void tapped();

private:
    SAPlaybackPanels(std::vector<UIView::Ptr> views, NSTimeInterval shownFor, std::function<void(bool)> changed)
        : _views(std::move(views)), _shownFor(shownFor), _changed(std::move(changed)) {}
    void cancelHide();

    std::vector<UIView::Ptr> _views;
    NSTimeInterval _shownFor;
    std::function<void(bool)> _changed;
    bool _shown = true;
    NSRunLoop::TaskID _hideTask = 0;
};
