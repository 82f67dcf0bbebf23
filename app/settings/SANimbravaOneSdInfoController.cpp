#include "settings/SANimbravaOneSdInfoController.h"

#include "Foundation/NSBundle.h"

void SANimbravaOneSdInfoController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_storage_set", ""));
}
