#pragma once
// Umbrella header of the PLXProgressHUD library: the library's version, then every public header of the library.

extern "C" {
extern double PLXProgressHUDVersionNumber;
extern const unsigned char PLXProgressHUDVersionString[];
}

#include "PLXProgressHUD/LVHUDSuccessView.h"
#include "PLXProgressHUD/LVProgressHUD.h"
#include "PLXProgressHUD/MBProgressHUD+LVExtension.h"
