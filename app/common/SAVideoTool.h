#pragma once
// Class operations shared by the video, playback, alarm and settings pages. Main thread only.

#include <memory>

class UIViewController;

class SAVideoTool {
public:
    // The page the user sees, so that any class can present over it; nil when the window shows nothing.
    static std::shared_ptr<UIViewController> getCurrentViewController();
};
