#include "ptz/SASingleCloudControlController.h"

SASingleCloudControlController::~SASingleCloudControlController() = default;

void SASingleCloudControlController::viewDidLoad() { SABaseViewController::viewDidLoad(); }
void SASingleCloudControlController::viewWillAppear(bool animated) { SABaseViewController::viewWillAppear(animated); }
void SASingleCloudControlController::viewWillDisappear(bool animated) { SABaseViewController::viewWillDisappear(animated); }
void SASingleCloudControlController::didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) {
    SABaseViewController::didMoveToParentViewController(parent);
}
void SASingleCloudControlController::back() { SABaseViewController::back(); }
bool SASingleCloudControlController::categoryViewCanClickItemAtIndex(CategoryTitleView&, NSInteger) { return true; }
void SASingleCloudControlController::categoryViewDidClickSelectedItemAtIndex(CategoryTitleView&, NSInteger) {}
