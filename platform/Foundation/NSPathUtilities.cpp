#include "Foundation/NSPathUtilities.h"

#include <cstdlib>
#include <filesystem>

#ifndef NIMBRAVA_DEFAULT_RESOURCES
#define NIMBRAVA_DEFAULT_RESOURCES "resources"
#endif

namespace {
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}
}  // namespace

std::string NSHomeDirectory() {
    if (auto home = environment("NIMBRAVA_HOME"); !home.empty()) return home;
    if (auto data = environment("XDG_DATA_HOME"); !data.empty()) return data + "/NimbravaPro";
    auto user = environment("HOME");
    return (user.empty() ? std::string("/tmp") : user) + "/.local/share/NimbravaPro";
}

std::string NSTemporaryDirectory() {
    std::string path = NSHomeDirectory() + "/tmp/";
    NimbravaCreateDirectories(path);
    return path;
}

std::string NimbravaResourcesDirectory() {
    if (auto resources = environment("NIMBRAVA_RESOURCES"); !resources.empty()) return resources;
    return NIMBRAVA_DEFAULT_RESOURCES;
}

bool NimbravaCreateDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}
