#pragma once
// What the phone's camera sees, from a picture file (--camera-picture FILE, the steps' `camera FILE`): a PNG
// or JPEG held up to the camera, which the capture sessions then read (AVCaptureSession.h). "none" takes it
// away. Main thread.

#include <string>

namespace HostCamera {

// Files above 32 MiB or pictures above 8192 pixels a side are refused, as is a file that is no picture.
inline constexpr long long kMaxPictureBytes = 32ll << 20;
inline constexpr size_t kMaxPictureSide = 8192;

// False with why when the file cannot be shown; the camera's picture is then unchanged.
bool showPicture(const std::string& path, std::string& error);

}  // namespace HostCamera
