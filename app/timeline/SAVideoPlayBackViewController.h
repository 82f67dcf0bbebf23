#pragma once
// The playback page of cloud-protocol devices; its video window is previewView.

#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "network/devicelink/SAVideoView.h"
#include "playback/SAVideoRecordFileModel.h"
#include "playback/SAPlayBackEntry.h"
#include "shell/SABaseViewController.h"

class SAVideoPlayBackViewController : public SABaseViewController, public SAPlayBackEntry {
public:
    using Ptr = std::shared_ptr<SAVideoPlayBackViewController>;
    // The recording chosen on the live page's strip.
    SAVideoRecordFileModel::Ptr currentFileModel;
    const SAVideoView::Ptr& previewView() const { return _previewView; }
    void setPreviewView(SAVideoView::Ptr view) { _previewView = std::move(view); }

private:
    SAVideoView::Ptr _previewView;
};
