#pragma once
// Where the application keeps its files. Everything lives under one home folder:
// $NIMBRAVA_HOME, else $XDG_DATA_HOME/NimbravaPro, else ~/.local/share/NimbravaPro.
// It is read anew on every call, so a test can point it at a fresh folder.

#include <string>

std::string NSHomeDirectory();
std::string NSTemporaryDirectory();  // <home>/tmp/, with the platform's trailing slash
// The folder of the installed resources (the main bundle): $NIMBRAVA_RESOURCES, else the build's.
std::string NimbravaResourcesDirectory();
// Creates a folder and its parents; true when it exists afterwards.
bool NimbravaCreateDirectories(const std::string& path);

#include <functional>
#include <sys/types.h>

#include "Foundation/Forward.h"

// Replaces a file so that a reader sees the old contents or the new, never a mix: the bytes go to a
// temporary file beside it, which is flushed to disk (fsync), given the mode, then renamed over the
// target, and the folder is flushed. False (and *error, when asked) on any failure; the old file stays.
bool NimbravaWriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0644,
                                 NSError* error = nullptr);

// Tests only: called after the temporary file is complete and before the rename. Returning false stops
// the write there, as a crash at that moment would, leaving the temporary file behind.
void NimbravaSetAtomicWriteInterruption(std::function<bool(const std::string& temporaryPath)> hook);
