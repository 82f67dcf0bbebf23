#pragma once
// Umbrella header of the PLXMacros library: the library's version, then every public header of the library.

extern "C" {
extern double PLXMacrosVersionNumber;
extern const unsigned char PLXMacrosVersionString[];
}

#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXMacros/LVFunctionCommon.h"
