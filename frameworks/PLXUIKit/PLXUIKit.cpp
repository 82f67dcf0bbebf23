/*
 * Defines this library's version number and text with C linkage.
 */
#include "PLXUIKit/PLXUIKit.h"

extern "C" {
double PLXUIKitVersionNumber = 1.0;
const unsigned char PLXUIKitVersionString[] = "PLXUIKit 1.0";
}
