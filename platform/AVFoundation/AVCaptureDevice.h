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
//
// The phone has one camera, the back one (defaultDeviceWithMediaType for video; nil for other types): its
// torch and focus as the capture pages set them, and what it sees, a picture a test or --camera-picture
// gives (setCameraPicture; nothing until then). Capture sessions read that picture (AVCaptureSession.h).

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "CoreGraphics/CGImage.h"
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

enum AVCaptureTorchMode : NSInteger {
    AVCaptureTorchModeOff = 0,
    AVCaptureTorchModeOn = 1,
    AVCaptureTorchModeAuto = 2,
};

enum AVCaptureFocusMode : NSInteger {
    AVCaptureFocusModeLocked = 0,
    AVCaptureFocusModeAutoFocus = 1,
    AVCaptureFocusModeContinuousAutoFocus = 2,
};

class AVCaptureDevice : public NSObject {
public:
    using Ptr = std::shared_ptr<AVCaptureDevice>;

    // The back camera for video; nil for any other type.
    static Ptr defaultDeviceWithMediaType(const AVMediaType& mediaType);

    // Torch and focus change only between lockForConfiguration and unlockForConfiguration (elsewhere the
    // platform raised: here the change is dropped). The camera has a torch and a flash unless a test says not.
    bool lockForConfiguration();
    void unlockForConfiguration();
    bool hasTorch() const;
    bool hasFlash() const { return hasTorch(); }
    bool isTorchModeSupported(AVCaptureTorchMode mode) const { return hasTorch() && mode >= 0 && mode <= 2; }
    AVCaptureTorchMode torchMode() const;
    void setTorchMode(AVCaptureTorchMode mode);
    bool isFocusModeSupported(AVCaptureFocusMode mode) const { return mode >= 0 && mode <= 2; }
    bool isFocusPointOfInterestSupported() const { return true; }
    AVCaptureFocusMode focusMode() const;
    void setFocusMode(AVCaptureFocusMode mode);

    // What the camera sees (nil: nothing to read); running capture sessions read a new picture at once.
    static void setCameraPicture(const CGImageRef& picture);
    static CGImageRef cameraPicture();
    // Tests: the camera back to its start (no picture, torch off, with a torch, focus locked, unlocked).
    static void setHasTorchForTesting(bool hasTorch);
    static void resetCameraForTesting();

    static AVAuthorizationStatus authorizationStatusForMediaType(const AVMediaType& mediaType);
    static void requestAccessForMediaType(const AVMediaType& mediaType, std::function<void(bool granted)> handler);

    // Tests: the status of a media type, the answer the next prompts give, how many prompts were shown;
    // reset: every type not determined, prompts granted at once, no prompts counted, none waiting.
    static void setAuthorizationStatusForTesting(const AVMediaType& mediaType, AVAuthorizationStatus status);
    static void setPromptAnswerForTesting(const AVMediaType& mediaType, bool granted);
    static int promptCountForTesting(const AVMediaType& mediaType);
    static void resetAuthorizationForTesting();

    // Tests: with waits, a prompt stays up until answered; the requests made meanwhile wait on it.
    static void setPromptWaitsForTesting(const AVMediaType& mediaType, bool waits);
    // Answers the prompt showing for the media type; nothing when none shows.
    static void answerPromptForTesting(const AVMediaType& mediaType, bool granted);
    static int waitingRequestCountForTesting(const AVMediaType& mediaType);
};
