#pragma once
// Red-dot badges on a tab bar's items (UITabBar(SABage)): a 9 x 9 "tabbar_badge" picture at the top right
// of the item's picture, tagged 888 + the item's index.

#include <memory>

#include "Foundation/NSObjCRuntime.h"
class UITabBar;

namespace SABage {

void showBadgeOnItemIndex(const std::shared_ptr<UITabBar>& tabBar, NSInteger index);
void hideBadgeOnItemIndex(const std::shared_ptr<UITabBar>& tabBar, NSInteger index);
void removeBadgeOnItemIndex(const std::shared_ptr<UITabBar>& tabBar, NSInteger index);

}  // namespace SABage
