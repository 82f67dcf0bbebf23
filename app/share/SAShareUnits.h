#pragma once
// The sharing pages' design unit: 750 of them across the main screen's shorter side.

#include "PLXMacros/LVCGCommon.h"

inline CGFloat shareUnit(CGFloat value) { return lvDesignUnit(value); }
