#pragma once
// The alert that asks the user to allow location in Settings: the message of
// "Login_Please_Turn_On_Targeting_In_Settings", "tvm_cancel" (does nothing) and "Login_Open_Targeting"
// (opens the application's page in Settings).

#include <memory>

#include "UIKit/Forward.h"

std::shared_ptr<UIAlertController> SAMakeLocationSettingsAlert();
