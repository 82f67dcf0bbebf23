#include "ptz/SASingleCloudControlController.h"

void SASingleCloudControlController::didSelectItemWithModel(const SAPresetModel::Ptr&, const NSIndexPath&) {}
void SASingleCloudControlController::deletItemWithModel(const SAPresetModel::Ptr&, const NSIndexPath&) {}
