#pragma once
// Screen facts the live pages lay out by.

#include "CoreGraphics/CGGeometry.h"

namespace SALiveScreen {

// The screen's sides in either orientation.
CGFloat shortSide();
CGFloat longSide();

// The key window has a bottom safe-area inset (a phone without a home button) on system 11 or later.
bool hasBottomInset();

}  // namespace SALiveScreen
