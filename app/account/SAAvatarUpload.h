#pragma once
// The avatar's picture PUT to its pre-signed address, as both avatar pages send it before they register the name.

#include <functional>
#include <string>

#include "UIKit/UIImage.h"

namespace SAAvatarUpload {

// Only a 2xx counts: a failure takes the spinner away and shows its text; a success runs `uploaded` on the main
// queue (the page registers the name, or takes the spinner away when it has gone).
void put(const std::string& url, const UIImage::Ptr& picture, std::function<void()> uploaded);

}  // namespace SAAvatarUpload
