#pragma once
// The playback page of cloud-protocol devices; its video window is previewView.

#include "network/devicelink/SAVideoView.h"
#include "playback/SAPlayBackEntry.h"
#include "shell/SABaseViewController.h"

class SAVideoPlayBackViewController : public SABaseViewController, public SAPlayBackEntry {
public:
    using Ptr = std::shared_ptr<SAVideoPlayBackViewController>;
    const SAVideoView::Ptr& previewView() const { return _previewView; }
    void setPreviewView(SAVideoView::Ptr view) { _previewView = std::move(view); }

private:
    SAVideoView::Ptr _previewView;
};
