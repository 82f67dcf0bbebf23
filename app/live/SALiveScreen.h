#pragma once
// Screen facts the live pages lay out by.

namespace SALiveScreen {

// The key window has a bottom safe-area inset (a phone without a home button) on system 11 or later.
bool hasBottomInset();

}  // namespace SALiveScreen
