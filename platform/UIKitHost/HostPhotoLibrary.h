#pragma once
// The phone's photo library filled from a folder (--photo-library DIR), so a person or a steps walk can pick
// its pictures: each PNG, JPEG or GIF file directly in the folder (by name order; other files, folders and
// links are passed over) goes into the library as a picture, under its own name with the extension in upper
// case ("door.GIF", as the phone names its files), which the pickers read. A name the library already holds
// is not added again, so a second start with the same home keeps one of each. Main thread, before launch.

#include <string>

namespace HostPhotoLibrary {

// The limits of the camera's picture, and of how many pictures one folder brings.
inline constexpr long long kMaxPictureBytes = 32ll << 20;
inline constexpr size_t kMaxPictureSide = 8192;
inline constexpr size_t kMaxPictures = 500;

// False with why when the folder cannot be read, one of its pictures is none (or too large), or the library
// refuses the pictures; nothing is added then. added: how many pictures went in.
bool seedFromFolder(const std::string& folder, std::string& error, size_t* added = nullptr);

}  // namespace HostPhotoLibrary
