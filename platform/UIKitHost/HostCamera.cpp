/*
 * Checks a picture file step by step, from its kind and byte size to its decoded dimensions, and
 * hands it to the capture device only after the last check, so an early return leaves the current
 * picture alone.
 */
#include "UIKitHost/HostCamera.h"

#include <sys/stat.h>

#include "AVFoundation/AVCaptureDevice.h"
#include "UIKit/UIImage.h"

namespace HostCamera {

bool showPicture(const std::string& path, std::string& error) {
    if (path == "none") {
        AVCaptureDevice::setCameraPicture(nullptr);
        return true;
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes, while directories and pipes
    // are refused.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot read the camera picture " + path;
        return false;
    }
    // Tested before decoding, so a larger file is not read; exactly 32 MiB still passes.
    if (info.st_size > kMaxPictureBytes) {
        error = "the camera picture " + path + " is larger than 32 MiB";
        return false;
    }
    auto image = UIImage::imageWithContentsOfFile(path);
    if (!image || !image->CGImage()) {
        error = path + " is no PNG or JPEG picture";
        return false;
    }
    if (image->CGImage()->width() > kMaxPictureSide || image->CGImage()->height() > kMaxPictureSide) {
        error = "the camera picture " + path + " is larger than 8192 pixels a side";
        return false;
    }
    AVCaptureDevice::setCameraPicture(image->CGImage());
    return true;
}

}  // namespace HostCamera
