/*
 * Fades a group of views together and keeps at most one pending hide. Showing, tapping and the
 * timer all end in setShown, which records the state, starts the fade and tells the page.
 */
#include "playback/SAPlaybackPanels.h"

SAPlaybackPanels::~SAPlaybackPanels() { cancelHide(); }

void SAPlaybackPanels::cancelHide() {
    if (_hideTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideTask);
    _hideTask = 0;
}

void SAPlaybackPanels::setShown(bool shown) {
    _shown = shown;
    const std::weak_ptr<SAPlaybackPanels> weak = weak_from_this();
    UIView::animateWithDuration(0.2, [weak, shown] {
        auto panels = weak.lock();
        if (!panels) return;
        for (const auto& view : panels->_views)
            if (view) view->setAlpha(shown ? 1 : 0);
    });
    // Called straight after the fade is started, so the page hears of the change before the views
    // reach their final alpha.
    if (_changed) _changed(shown);
}

void SAPlaybackPanels::show() {
    cancelHide();
    setShown(true);
    hideAfter(_shownFor);
}

void SAPlaybackPanels::hideAfter(NSTimeInterval seconds) {
    cancelHide();
    const std::weak_ptr<SAPlaybackPanels> weak = weak_from_this();
    _hideTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(seconds, [weak] {
        auto panels = weak.lock();
        if (!panels) return;
        panels->_hideTask = 0;
        panels->setShown(false);
    });
}

void SAPlaybackPanels::tapped() {
    if (!_shown) return show();
    // Otherwise the pending hide would fire later and report a second hide.
    cancelHide();
    setShown(false);
}
