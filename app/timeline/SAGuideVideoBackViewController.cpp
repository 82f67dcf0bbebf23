/*
 * Supplies the guide's single picture, made on first request and then reused, and puts it into the
 * user view when setupUserView runs.
 */
#include "timeline/SAGuideVideoBackViewController.h"

#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

const UIImageView::Ptr& SAGuideVideoBackViewController::addImageView() {
    if (!_addImageView) {
        _addImageView = NSAlloc<UIImageView>();
        _addImageView->initWithImage(UIImage::imageNamed("guide_video_playback"));
        _addImageView->setFrame(UIScreen::mainScreen()->bounds());
        // Aspect fit shows the whole picture on any screen shape, with empty margins rather than
        // cropped edges.
        _addImageView->setContentMode(UIViewContentModeScaleAspectFit);
        _addImageView->setTag(-1);
        _addImageView->setAccessibilityIdentifier("playbackGuide");
    }
    return _addImageView;
}

void SAGuideVideoBackViewController::setupUserView() { userView()->addSubview(addImageView()); }
