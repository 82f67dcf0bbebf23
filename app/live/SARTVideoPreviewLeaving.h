#pragma once
// Live pages that were left: back() marks its page, and the player's events still queued for that page are
// dropped, so that none shows a ring or a state on the shared manager's windows once the page went. Main
// thread only.

#include <memory>

class SARTVideoPreviewViewController;

namespace SARTVideoPreviewLeaving {

void markLeft(const std::shared_ptr<SARTVideoPreviewViewController>& page);
bool hasLeft(const std::shared_ptr<SARTVideoPreviewViewController>& page);

}  // namespace SARTVideoPreviewLeaving
