#include "Photos/PHPhotoLibrary.h"

#include <atomic>

namespace {
std::atomic<NSInteger> status{PHAuthorizationStatusAuthorized};
}

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() { return PHAuthorizationStatus(status.load()); }

void PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus value) { status = value; }
