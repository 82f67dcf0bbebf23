#pragma once
// The photo library's permission. No system dialog exists here: the status is what the host or a test set
// (authorised until then), read from any thread.

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum PHAuthorizationStatus : NSInteger {
    PHAuthorizationStatusNotDetermined = 0,
    PHAuthorizationStatusRestricted = 1,
    PHAuthorizationStatusDenied = 2,
    PHAuthorizationStatusAuthorized = 3,
    PHAuthorizationStatusLimited = 4,
};

class PHPhotoLibrary : public NSObject {
public:
    static PHAuthorizationStatus authorizationStatus();
    // Tests and the desktop host: the status every later question gets.
    static void setAuthorizationStatusForTesting(PHAuthorizationStatus status);
};
