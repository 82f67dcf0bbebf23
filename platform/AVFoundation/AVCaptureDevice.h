#pragma once
// Capture devices, as far as the application asks about them: whether it may record from the
// microphone or the camera, and the system prompt that asks the person.
//
// Nothing is captured. The status of each media type is kept per process: not determined until a test
// sets it or a prompt is answered. A prompt is answered with the answer a test set (granted until
// set); the answer sets the status (authorized or denied) and reaches the completion on a global
// queue, never on the caller's thread, as on the platform. Asking again once the status is decided
// shows no prompt and answers with the status. A test may keep the prompt up instead
// (setPromptWaitsForTesting): requests then wait until answerPromptForTesting. Thread-safe.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

using AVMediaType = std::string;
inline const AVMediaType AVMediaTypeAudio = "soun";
inline const AVMediaType AVMediaTypeVideo = "vide";

enum AVAuthorizationStatus : NSInteger {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

class AVCaptureDevice : public NSObject {
public:
    using Ptr = std::shared_ptr<AVCaptureDevice>;

    static AVAuthorizationStatus authorizationStatusForMediaType(const AVMediaType& mediaType);
    static void requestAccessForMediaType(const AVMediaType& mediaType, std::function<void(bool granted)> handler);

    // Tests: the status of a media type, the answer the next prompts give, how many prompts were shown;
    // reset: every type not determined, prompts granted at once, no prompts counted, none waiting.
    static void setAuthorizationStatusForTesting(const AVMediaType& mediaType, AVAuthorizationStatus status);
    static void setPromptAnswerForTesting(const AVMediaType& mediaType, bool granted);
    static int promptCountForTesting(const AVMediaType& mediaType);
    static void resetAuthorizationForTesting();

    // What the back camera has in view, for the scanner's metadata output: the picture (a PNG file) the host
    // holds before it (--camera-picture); empty: nothing. The text of the QR code in that picture, read with
    // zxing-cpp; empty when there is no picture or no readable code.
    static void setScenePicture(const std::string& path);
    static std::string qrCodeInView();

    // Tests: with waits, a prompt stays up until answered; the requests made meanwhile wait on it.
    static void setPromptWaitsForTesting(const AVMediaType& mediaType, bool waits);
    // Answers the prompt showing for the media type; nothing when none shows.
    static void answerPromptForTesting(const AVMediaType& mediaType, bool granted);
    static int waitingRequestCountForTesting(const AVMediaType& mediaType);
};
