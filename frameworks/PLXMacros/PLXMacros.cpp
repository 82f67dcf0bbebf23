/*
 * Gives the library's version number and text their single definition.
 */
#include "PLXMacros/PLXMacros.h"

extern "C" {
double PLXMacrosVersionNumber = 1.0;
const unsigned char PLXMacrosVersionString[] = "PLXMacros 1.0";
}
