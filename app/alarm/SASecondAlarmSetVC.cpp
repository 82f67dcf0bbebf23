/*
 * Puts the localized title on the page after the base loads.
 */
#include "alarm/SASecondAlarmSetVC.h"

#include "Foundation/NSBundle.h"

void SASecondAlarmSetVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_alarm_Set", ""));
}
