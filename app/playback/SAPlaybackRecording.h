#pragma once

#include <array>
#include <functional>
#include <string>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "live/SARTRecordVideoTimerView.h"
#include "network/devicelink/SAVideoView.h"

// A recording of the playback pages that play a device's recordings through the player SDK: starting and
// stopping it, the SDK's record events and the step that finishes the file. A page hands over what the recording
// touches, on the main queue, for the one call; the page keeps its own state (the path, the stop reason, the
// counter) and says which stop reasons end with the finished file.
struct SAPlaybackRecording {
    SAVideoView::Ptr video;
    int channel = 1;
    // The page's recordVideoPath and stopRecordType (1 the page started a recording, 2 it asked to stop one).
    std::string& path;
    NSInteger& stopType;
    // The path the page handed the SDK when its recording started: only files beside it are deleted.
    std::string& startPath;
    SARTRecordVideoTimerView::Ptr counter;
    // The tool bar's record button and the landscape one.
    std::array<UIButton::Ptr, 2> recordButtons;
    std::function<void()> showRecordView;
    std::function<bool()> isVisiblePage;
    const char* pageName = "playback";

    // Event 4 with a stop reason other than 1: whether the file is finished.
    using FinishesAfter = bool (*)(NSInteger stopType);

    void open(bool open) const;
    // Ends a running recording when the page lets go of the window: the counter keeps its count for the
    // event that follows.
    void release() const;
    void event(int state, const NSDictionary& recordInfo, FinishesAfter finishesAfter) const;
    void finish() const;

private:
    void deselect() const;
};
