#pragma once
// Umbrella header of the PLXFoundation library: the library's version, then every public header of the library.

extern "C" {
extern double PLXFoundationVersionNumber;
extern const unsigned char PLXFoundationVersionString[];
}
