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
