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
    // What the live page's recording strip hands over: the day's list in the order the service sent it,
    // the chosen recording, the month's record mask and the day.
    std::vector<SAVideoRecordFileModel::Ptr> dataSource;
    SAVideoRecordFileModel::Ptr currentFileModel;
    std::string timeBitmap;
    std::optional<NSDate> currentDate;
    const SAVideoView::Ptr& previewView() const { return _previewView; }
    void setPreviewView(SAVideoView::Ptr view) { _previewView = std::move(view); }

private:
    SAVideoView::Ptr _previewView;
};
