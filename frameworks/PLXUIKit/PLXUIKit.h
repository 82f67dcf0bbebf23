#pragma once
// Umbrella header of the PLXUIKit library: the library's version, then every public header of the library.

extern "C" {
extern double PLXUIKitVersionNumber;
extern const unsigned char PLXUIKitVersionString[];
}
