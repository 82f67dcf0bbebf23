#include "contractor/SAContractorsBabBarController.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UIColor.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITabBarItem.h"
#include "contractor/SAContractorsRemoteOperationController.h"
#include "shell/SANavigationController.h"

void SAContractorsBabBarController::viewDidLoad() {
    UITabBarController::viewDidLoad();
    auto page = NSNew<SAContractorsRemoteOperationController>();
    auto navigation = NSAlloc<SANavigationController>();
    navigation->initWithRootViewController(page);
    navigation->tabBarItem()->setTitle(NSLocalizedString("remote_operation", ""));
    tabBar()->setBackgroundColor(UIColor::whiteColor());
    setViewControllers({navigation});
}

std::shared_ptr<SAContractorsRemoteOperationController> SAContractorsBabBarController::remoteOperationPage() const {
    const auto& children = viewControllers();
    if (children.empty()) return nullptr;
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(children.front());
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<SAContractorsRemoteOperationController>(navigation->viewControllers().front());
}
