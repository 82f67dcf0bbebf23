/*
 * Creates the shared instance on first use; C++ makes that initialization thread-safe.
 */
#include "home/SADeviceHelper.h"

const std::shared_ptr<SADeviceHelper>& SADeviceHelper::shareHelper() {
    static const auto helper = std::make_shared<SADeviceHelper>();
    return helper;
}
