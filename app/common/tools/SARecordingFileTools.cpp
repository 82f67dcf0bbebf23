#include "common/tools/SARecordingFileTools.h"

#include <filesystem>

bool SARecordingFileTools::isOwnRecording(const std::string& file, const std::string& startPath) {
    namespace fs = std::filesystem;
    if (file.empty() || startPath.empty() || file.find('\0') != std::string::npos) return false;
    const fs::path path = fs::path(file).lexically_normal(), start = fs::path(startPath).lexically_normal();
    if (!path.is_absolute() || path.parent_path() != start.parent_path()) return false;
    const std::string name = path.filename().string(), prefix = start.filename().string();
    return !prefix.empty() && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           path.extension() == ".mp4";
}
