#include "settings/SADeviceAdvanceSettingController.h"

#include "Foundation/NSBundle.h"

void SADeviceAdvanceSettingController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_high_set", ""));
}
