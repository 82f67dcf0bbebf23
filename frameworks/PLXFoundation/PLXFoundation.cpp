/*
 * Defines the version number and version text that the umbrella header declares.
 */
#include "PLXFoundation/PLXFoundation.h"

extern "C" {
double PLXFoundationVersionNumber = 1.0;
const unsigned char PLXFoundationVersionString[] = "PLXFoundation 1.0";
}
