#include "media/SAPhotoOperationHelper.h"

#include <algorithm>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"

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
