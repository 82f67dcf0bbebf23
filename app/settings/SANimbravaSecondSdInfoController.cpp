#include "settings/SANimbravaSecondSdInfoController.h"

#include "Foundation/NSBundle.h"

void SANimbravaSecondSdInfoController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_storage_set", ""));
}
