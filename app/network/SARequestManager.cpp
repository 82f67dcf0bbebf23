#include "network/SARequestManager.h"

std::shared_ptr<SARequestManager> SARequestManager::sharedManager() {
    static auto shared = NSNew<SARequestManager>();
    return shared;
}
