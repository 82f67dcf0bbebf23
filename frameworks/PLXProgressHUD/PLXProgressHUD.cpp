/*
 * Defines the library's version number and string under unmangled C names.
 */
#include "PLXProgressHUD/PLXProgressHUD.h"

extern "C" {
double PLXProgressHUDVersionNumber = 1.0;
const unsigned char PLXProgressHUDVersionString[] = "PLXProgressHUD 1.0";
}
