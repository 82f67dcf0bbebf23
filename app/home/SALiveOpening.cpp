#include "home/SALiveOpening.h"

#include <algorithm>

#include "UIKit/UINavigationController.h"
#include "live/SAAllConnectViewController.h"
#include "live/SARTVideoPreviewViewController.h"

namespace SALiveOpening {

int splitFor(size_t count) {
    if (count <= 4) return 4;
    if (count <= 9) return 9;
    return 16;
}

void open(const std::shared_ptr<UINavigationController>& navigation, const std::vector<SAChannelModel::Ptr>& channels,
          const SAChannelModel::Ptr& selected, int firstConnectType, std::function<void()> refresh) {
    if (!navigation || channels.empty()) return;
    auto at = std::find(channels.begin(), channels.end(), selected);
    if (at == channels.end()) at = channels.begin();
    auto manager = SAAllConnectViewController::shareAllVideoManageVC();
    manager->deviceInfoModelArray = channels;
    manager->channelModel = *at;
    manager->selectedChannel = int(at - channels.begin()) + 1;
    if (firstConnectType == 1) {
        manager->currentWindowNumber = splitFor(channels.size());
        manager->changeShowWindowNumber = manager->currentWindowNumber;
    } else {
        manager->changeShowWindowNumber = 1;
    }
    auto page = NSNew<SARTVideoPreviewViewController>();
    page->setRefreshVoidBlock(std::move(refresh));
    navigation->pushViewController(page, true);
}

}  // namespace SALiveOpening
