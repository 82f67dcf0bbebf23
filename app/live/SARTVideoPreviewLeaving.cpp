#include "live/SARTVideoPreviewLeaving.h"

#include <algorithm>
#include <vector>

namespace SARTVideoPreviewLeaving {

namespace {

// Held weakly: a page that is gone is no longer listed, and a new page at its address is not taken for it.
std::vector<std::weak_ptr<SARTVideoPreviewViewController>>& leftPages() {
    static std::vector<std::weak_ptr<SARTVideoPreviewViewController>> pages;
    return pages;
}

bool same(const std::weak_ptr<SARTVideoPreviewViewController>& a, const std::shared_ptr<SARTVideoPreviewViewController>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void markLeft(const std::shared_ptr<SARTVideoPreviewViewController>& page) {
    auto& pages = leftPages();
    std::erase_if(pages, [](const auto& weak) { return weak.expired(); });
    if (page && !hasLeft(page)) pages.push_back(page);
}

bool hasLeft(const std::shared_ptr<SARTVideoPreviewViewController>& page) {
    const auto& pages = leftPages();
    return page && std::any_of(pages.begin(), pages.end(), [&](const auto& weak) { return !weak.expired() && same(weak, page); });
}

}  // namespace SARTVideoPreviewLeaving
