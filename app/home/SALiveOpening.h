#pragma once
// Opens the live page on channels of the home tab: the page gets the channels, the one selected first,
// the kind and its refresh block, and is pushed. Kind 0 one channel alone, 1 all of
// a recorder's channels in a split, 2 one recorder channel among its siblings (single window, swipe).

#include <functional>
#include <memory>
#include <vector>

#include "home/SAChannelModel.h"

class UINavigationController;

namespace SALiveOpening {

// Nothing happens without a navigation controller or without channels; `selected` not among
// `channels` selects the first.
void open(const std::shared_ptr<UINavigationController>& navigation, const std::vector<SAChannelModel::Ptr>& channels,
          const SAChannelModel::Ptr& selected, int firstConnectType, std::function<void()> refresh);

}  // namespace SALiveOpening
