#include "home/SAHomeViewContrller.h"

const SAHomeAlertManager::Ptr& SAHomeViewContrller::homeAlertManager() {
    if (!_homeAlertManager) _homeAlertManager = NSNew<SAHomeAlertManager>();
    return _homeAlertManager;
}
