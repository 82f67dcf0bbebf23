/*
 * Prepares a live page from a list of channels, a chosen one and a kind, then pushes it, animated,
 * on the given navigation stack.
 */
#include "home/SALiveOpening.h"

#include <algorithm>

#include "UIKit/UINavigationController.h"
#include "live/SARTVideoPreviewViewController.h"

namespace SALiveOpening {

void open(const std::shared_ptr<UINavigationController>& navigation, const std::vector<SAChannelModel::Ptr>& channels,
          const SAChannelModel::Ptr& selected, int firstConnectType, std::function<void()> refresh) {
    if (!navigation || channels.empty()) return;
    auto at = std::find(channels.begin(), channels.end(), selected);
    if (at == channels.end()) at = channels.begin();
    // The page hands the channels to the window manager itself when it loads.
    auto page = NSNew<SARTVideoPreviewViewController>();
    page->channelModel = *at;
    // Kind 0 shows channelModel alone, so the page is given no siblings.
    if (firstConnectType != 0) page->channelModelArray = channels;
    page->firstConnectType = firstConnectType;
    // The page's block passes a string that refresh does not take, and an empty refresh is
    // accepted.
    page->setRefreshVoidBlock([refresh = std::move(refresh)](const std::string&) {
        if (refresh) refresh();
    });
    navigation->pushViewController(page, true);
}

}  // namespace SALiveOpening
