#include "ptz/SASingleCloudControlController.h"

void SASingleCloudControlController::PatrolClickCallBackType(NSInteger, const NSIndexPath&) {}
void SASingleCloudControlController::patrolListReloadCallBack() {}
