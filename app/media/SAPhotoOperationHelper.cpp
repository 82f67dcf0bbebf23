#include "media/SAPhotoOperationHelper.h"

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
