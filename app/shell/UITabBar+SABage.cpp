/*
 * Finds a tab's button and picture by walking the tab bar's subviews, then lays the badge over the
 * bar itself. The tag is the link back to a badge, so showing and removing must compute it alike.
 */
#include "shell/UITabBar+SABage.h"

#include "UIKit/UIImageView.h"
#include "UIKit/UITabBar.h"

namespace SABage {

void showBadgeOnItemIndex(const std::shared_ptr<UITabBar>& tabBar, NSInteger index) {
    if (!tabBar) return;
    removeBadgeOnItemIndex(tabBar, index);
    // The index counts tab buttons in subview order, so other subviews of the bar do not shift it.
    std::vector<std::shared_ptr<UITabBarButton>> buttons;
    for (const auto& subview : tabBar->subviews())
        if (auto button = std::dynamic_pointer_cast<UITabBarButton>(subview)) buttons.push_back(button);
    if (index < 0 || size_t(index) >= buttons.size()) return;
    std::shared_ptr<UIImageView> picture;
    for (const auto& subview : buttons[size_t(index)]->subviews())
        if ((picture = std::dynamic_pointer_cast<UIImageView>(subview))) break;
    if (!picture) return;
    CGRect frame = picture->convertRectToView(picture->bounds(), tabBar);
    auto badge = NSNew<UIImageView>();
    badge->setImage(UIImage::imageNamed("tabbar_badge"));
    badge->setTag(888 + index);
    // A picture spanning x 30 to 55 with its top at 7 gets the badge at (51, 2).
    badge->setFrame(CGRectMake(CGRectGetMaxX(frame) - 4, CGRectGetMinY(frame) - 5, 9, 9));
    tabBar->addSubview(badge);
}

void hideBadgeOnItemIndex(const std::shared_ptr<UITabBar>& tabBar, NSInteger index) {
    removeBadgeOnItemIndex(tabBar, index);
}

void removeBadgeOnItemIndex(const std::shared_ptr<UITabBar>& tabBar, NSInteger index) {
    if (!tabBar) return;
    // A copy, since removal changes the bar's own list.
    auto subviews = tabBar->subviews();
    for (const auto& subview : subviews)
        if (subview->tag() == 888 + index) subview->removeFromSuperview();
}

}  // namespace SABage
