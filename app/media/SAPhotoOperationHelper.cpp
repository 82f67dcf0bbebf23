#include "media/SAPhotoOperationHelper.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "common/tools/SAPathComponent.h"

bool SAPhotoOperationHelper::clearAccountCaptureFilesWithPath(const std::string& name) {
    if (name.empty() || name == "." || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (documents.empty()) return false;
    const std::string folder = NSString::stringByAppendingPathComponent(documents.front(), name);
    auto manager = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (!manager->fileExistsAtPath(folder, &isDirectory) || !isDirectory) return true;
    bool cleared = true;
    for (const auto& sub : manager->subpathsOfDirectoryAtPath(folder)) {
        const std::string path = NSString::stringByAppendingPathComponent(folder, sub);
        bool subIsDirectory = false;
        if (manager->fileExistsAtPath(path, &subIsDirectory) && !subIsDirectory) cleared = manager->removeItemAtPath(path) && cleared;
    }
    return cleared;
}

void SAPhotoOperationHelper::getAccountCaptureFilesWithPath(const std::string& relativePath, std::vector<std::string>& data) {
    if (relativePath.empty() || relativePath.front() == '/' || relativePath.find("..") != std::string::npos ||
        relativePath.find('\0') != std::string::npos)
        return;
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (documents.empty()) return;
    const std::string root = NSString::stringByAppendingPathComponent(documents.front(), relativePath);
    auto manager = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (!manager->fileExistsAtPath(root, &isDirectory)) return;
    if (!isDirectory) {
        if (root.ends_with(".mp4")) data.push_back(root);
        return;
    }
    auto subpaths = manager->subpathsOfDirectoryAtPath(root);
    std::sort(subpaths.begin(), subpaths.end());
    for (const auto& sub : subpaths) {
        const std::string path = NSString::stringByAppendingPathComponent(root, sub);
        bool subIsDirectory = false;
        if (path.ends_with(".mp4") && manager->fileExistsAtPath(path, &subIsDirectory) && !subIsDirectory) data.push_back(path);
    }
}

namespace {

// A day name without its "-" read by its leading digits as a 32-bit number (0 without any; saturating).
long long photoDayNumber(std::string day) {
    std::erase(day, '-');
    long long value = 0;
    for (size_t i = 0; i < day.size() && day[i] >= '0' && day[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (day[i] - '0'), INT32_MAX);
    return value;
}

double fileNumber(const std::string& name) {
    std::string number = name.substr(0, name.find('.'));
    if (!name.empty() && (name[0] == 'P' || name[0] == 'V') && !number.empty()) number.erase(0, 1);
    return NSString::doubleValue(number);
}

}  // namespace

std::vector<std::string> SAPhotoOperationHelper::sortPhotoForDayArr(std::vector<std::string> days) {
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return photoDayNumber(a) > photoDayNumber(b); });
    return days;
}

std::vector<std::string> SAPhotoOperationHelper::sortPhotoArr(std::vector<std::string> names) {
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return fileNumber(a) > fileNumber(b); });
    return names;
}

std::map<std::string, std::vector<std::string>> SAPhotoOperationHelper::getAllFileNamesWithPath(const std::string& relativePath) {
    std::map<std::string, std::vector<std::string>> days;
    if (relativePath.empty() || relativePath.front() == '/' || !SAIsSafeRelativePath(relativePath)) return days;
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (documents.empty()) return days;
    const std::string root = NSString::stringByAppendingPathComponent(documents.front(), relativePath);
    auto manager = NSFileManager::defaultManager();
    const bool videos = relativePath.ends_with("SASS_Video");
    for (const auto& day : sortPhotoForDayArr(manager->contentsOfDirectoryAtPath(root))) {
        const std::string folder = NSString::stringByAppendingPathComponent(root, day);
        bool isDirectory = false;
        if (!manager->fileExistsAtPath(folder, &isDirectory) || !isDirectory) continue;
        std::vector<std::string> names;
        for (const auto& name : manager->contentsOfDirectoryAtPath(folder))
            if (!videos || name.ends_with(".mp4")) names.push_back(name);
        if (!names.empty()) days[day] = sortPhotoArr(std::move(names));
    }
    return days;
}
