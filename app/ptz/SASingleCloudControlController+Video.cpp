#include "ptz/SASingleCloudControlController.h"

void SASingleCloudControlController::VideoEventCallBackChannel(int, int, const NSDictionary&) {}
