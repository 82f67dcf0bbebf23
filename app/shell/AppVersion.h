#pragma once
#include <string>

// "NimbravaPro 1.0.0 (1)": the display name and versions of the main bundle.
std::string NimbravaAppNameAndVersion();
