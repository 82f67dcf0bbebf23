#pragma once
// Capture devices, as far as their permission goes: the authorisation status of a media type and the
// request that shows the system prompt. There is no camera or microphone behind them.
//
// Status: not determined until set (a fresh installation). A request while the status is not
// determined shows the prompt: it waits for the person's answer, which is the prompt answer in force
// (granted unless set) or, when that is cleared, an answerPrompt call; the answer becomes the status
// (authorised or denied). A request with the status known answers at once with it. Either way the
// handler runs on a global queue, never on the caller's thread, as the platform calls it on an
// arbitrary queue. Thread-safe.

#include <functional>
#include <optional>
#include <string>

#include "Foundation/NSObjCRuntime.h"

using AVMediaType = std::string;
inline const AVMediaType AVMediaTypeVideo = "vide";
inline const AVMediaType AVMediaTypeAudio = "soun";

enum AVAuthorizationStatus : NSInteger {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

class AVCaptureDevice {
public:
    static AVAuthorizationStatus authorizationStatusForMediaType(const AVMediaType& mediaType);
    static void requestAccessForMediaType(const AVMediaType& mediaType, std::function<void(bool granted)> handler);

    // Tests and the host: the status of a media type (as the person left it in the settings).
    static void setAuthorizationStatus(const AVMediaType& mediaType, AVAuthorizationStatus status);
    // What the person answers to the prompt; nothing keeps the prompt up until answerPrompt.
    static void setPromptAnswer(const AVMediaType& mediaType, std::optional<bool> granted);
    // Answers the prompt showing for the media type (its waiting requests); nothing when none shows.
    static void answerPrompt(const AVMediaType& mediaType, bool granted);
    // How many times the prompt was shown for the media type, and how many requests wait on it.
    static NSInteger promptCount(const AVMediaType& mediaType);
    static NSInteger pendingRequestCount(const AVMediaType& mediaType);
    // Every status not determined, prompts answered "granted", counts cleared, waiting requests dropped.
    static void resetForTesting();
};
