#include "settings/daynight/SADayANDNightViewController.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UIColor.h"

void SADayANDNightViewController::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    setTitle(NSLocalizedString("second_set_light_night_change", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
}
