/*
 * Gives the page its localized title after the base page has loaded.
 */
#include "alarm/QZCAlarmSettingViewController.h"

#include "Foundation/NSBundle.h"

void QZCAlarmSettingViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_alarm_Set", ""));
}
