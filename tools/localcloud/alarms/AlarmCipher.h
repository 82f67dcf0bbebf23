#pragma once
// How the service keeps an alarm's picture in object storage: AES-128-GCM under a key and IV of the picture's
// own, written as hexadecimal text (32 and 24 digits) in the list replies; the object is the ciphertext followed
// by the 16-byte tag.

#include <optional>
#include <string>

namespace LocalCloud {

struct PictureKey {
    std::string workingKey;  // 32 hex digits
    std::string encryptIv;   // 24 hex digits
};

// A fresh key and IV from the system's generator.
PictureKey freshPictureKey();
// The object for `plain`; nothing when the key is not usable.
std::optional<std::string> encryptPicture(const std::string& plain, const PictureKey& key);

}  // namespace LocalCloud
