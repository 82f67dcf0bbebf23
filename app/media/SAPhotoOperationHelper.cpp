/*
 * Lists, sorts, places and deletes an account's capture files. Methods that take a folder name or
 * a relative path check it first, join it to the Documents folder and then touch the disk; when
 * the check or the folder lookup fails they return early. Day folders and file names share one
 * sorting template and differ just in the number read from each name. Nothing is kept between
 * calls, so listings come from the disk anew.
 */
#include "media/SAPhotoOperationHelper.h"

#include <algorithm>
#include <utility>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "common/tools/SAPathComponent.h"
#include "common/tools/SAVideoTool.h"

namespace {

// A relative path below Documents that cannot leave it.
bool isDocumentsRelativePath(const std::string& path) {
    // The empty test has to stay first, because front() of an empty string is undefined.
    return !path.empty() && path.front() != '/' && SAIsSafeRelativePath(path);
}

// Gives "" when the system names no Documents folder. Callers must stop on that, since joining to
// an empty root would give a path that no longer starts in Documents.
std::string documentsPath() {
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return documents.empty() ? std::string() : documents.front();
}

// A day name without its "-", read by its leading digits as a 32-bit number (0 without any).
int photoDayNumber(std::string day) {
    // Reading stops at the first character that is no digit, so "2024-05-17" would give 2024 with
    // its dashes; without them it gives 20240517, the same key as a folder named "20240517".
    std::erase(day, '-');
    return NSString::intValue(day);
}

// The number before the first ".", after a leading "P" or "V" (0 without one).
double fileNumber(const std::string& name) {
    // "V1715900000123.mp4" is cut to "V1715900000123" and then read as 1715900000123. That is
    // beyond a 32-bit number, while a double holds whole numbers exactly up to 2^53.
    std::string number = name.substr(0, name.find('.'));
    if (!name.empty() && (name[0] == 'P' || name[0] == 'V') && !number.empty()) number.erase(0, 1);
    return NSString::doubleValue(number);
}

// Larger keys first; each key is read once, since a tab of many days sorts thousands of names.
template <typename Key>
std::vector<std::string> sortedByKeyDescending(std::vector<std::string> names, Key key) {
    std::vector<std::pair<decltype(key(names.front())), std::string>> keyed;
    keyed.reserve(names.size());
    // std::move is just a cast here: key(name) has returned its number before the pair takes over
    // the string.
    for (auto& name : names) keyed.emplace_back(key(name), std::move(name));
    // Stable, so names with equal keys, such as those that read as 0, keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    names.clear();
    for (auto& [ignored, name] : keyed) names.push_back(std::move(name));
    return names;
}

}  // namespace

bool SAPhotoOperationHelper::clearAccountCaptureFilesWithPath(const std::string& name) {
    if (!SAIsSafePathComponent(name)) return false;
    const std::string documents = documentsPath();
    if (documents.empty()) return false;
    const std::string folder = NSString::stringByAppendingPathComponent(documents, name);
    auto manager = NSFileManager::defaultManager();
    bool isDirectory = false;
    // A missing folder counts as success, as there is nothing to delete. A plain file of that name
    // is left alone and also gives true.
    if (!manager->fileExistsAtPath(folder, &isDirectory) || !isDirectory) return true;
    bool cleared = true;
    for (const auto& sub : manager->subpathsOfDirectoryAtPath(folder)) {
        const std::string path = NSString::stringByAppendingPathComponent(folder, sub);
        bool subIsDirectory = false;
        // The removal stands left of && so that it runs even after an earlier failure: with the
        // second of three files stuck, the third is still deleted and the result is false.
        if (manager->fileExistsAtPath(path, &subIsDirectory) && !subIsDirectory) cleared = manager->removeItemAtPath(path) && cleared;
    }
    return cleared;
}

void SAPhotoOperationHelper::getAccountCaptureFilesWithPath(const std::string& relativePath, std::vector<std::string>& data) {
    if (!isDocumentsRelativePath(relativePath)) return;
    const std::string documents = documentsPath();
    if (documents.empty()) return;
    const std::string root = NSString::stringByAppendingPathComponent(documents, relativePath);
    auto manager = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (!manager->fileExistsAtPath(root, &isDirectory)) return;
    if (!isDirectory) {
        if (root.ends_with(".mp4")) data.push_back(root);
        return;
    }
    auto subpaths = manager->subpathsOfDirectoryAtPath(root);
    // Byte order of the relative paths, so the result does not depend on the order in which the
    // file manager lists them.
    std::sort(subpaths.begin(), subpaths.end());
    for (const auto& sub : subpaths) {
        const std::string path = NSString::stringByAppendingPathComponent(root, sub);
        bool subIsDirectory = false;
        // The suffix is tested first, so the disk is asked about candidates only; a folder whose
        // name ends in ".mp4" is dropped.
        if (path.ends_with(".mp4") && manager->fileExistsAtPath(path, &subIsDirectory) && !subIsDirectory) data.push_back(path);
    }
}

std::vector<std::string> SAPhotoOperationHelper::sortPhotoForDayArr(std::vector<std::string> days) {
    return sortedByKeyDescending(std::move(days), [](const std::string& day) { return photoDayNumber(day); });
}

std::vector<std::string> SAPhotoOperationHelper::sortPhotoArr(std::vector<std::string> names) {
    return sortedByKeyDescending(std::move(names), [](const std::string& name) { return fileNumber(name); });
}

std::map<std::string, std::vector<std::string>> SAPhotoOperationHelper::getAllFileNamesWithPath(const std::string& relativePath) {
    std::map<std::string, std::vector<std::string>> days;
    if (!isDocumentsRelativePath(relativePath)) return days;
    const std::string documents = documentsPath();
    if (documents.empty()) return days;
    const std::string root = NSString::stringByAppendingPathComponent(documents, relativePath);
    auto manager = NSFileManager::defaultManager();
    const bool videos = relativePath.ends_with("SASS_Video");
    for (const auto& day : sortPhotoForDayArr(manager->contentsOfDirectoryAtPath(root))) {
        const std::string folder = NSString::stringByAppendingPathComponent(root, day);
        bool isDirectory = false;
        if (!manager->fileExistsAtPath(folder, &isDirectory) || !isDirectory) continue;
        std::vector<std::string> names;
        for (auto& name : manager->contentsOfDirectoryAtPath(folder))
            if (!videos || name.ends_with(".mp4")) names.push_back(std::move(name));
        if (!names.empty()) days[day] = sortPhotoArr(std::move(names));
    }
    return days;
}

std::string SAPhotoOperationHelper::creatDirectoryAtDocumentPath(const std::string& path) {
    if (!isDocumentsRelativePath(path)) return {};
    const std::string documents = documentsPath();
    if (documents.empty()) return {};
    const std::string folder = NSString::stringWithFormat("%@/%@", documents, path);
    auto manager = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (!manager->fileExistsAtPath(folder, &isDirectory) || !isDirectory)
        manager->createDirectoryAtPath(folder, true);  // a failure shows when the file is written
    return folder;
}

std::string SAPhotoOperationHelper::getPicLocalPath(const std::string& name, const std::string& dirName,
                                                    const std::string& timeStr) {
    if (!SAIsSafePathComponent(name) || !SAIsSafePathComponent(timeStr)) return {};
    // dirName may have several levels and is checked inside, as part of the joined path: an empty
    // one gives "/20240517", whose leading slash is refused.
    const std::string folder = creatDirectoryAtDocumentPath(NSString::stringWithFormat("%@/%@", dirName, timeStr));
    if (folder.empty()) return {};
    return NSString::stringByAppendingPathComponent(folder, name);
}

std::shared_ptr<UIImage> SAPhotoOperationHelper::getRecordVideoThumImagePath(const std::string& path) {
    return SAVideoTool::getRecordVideoThumImagePath(path);
}

void SAPhotoOperationHelper::deleteFileWithPath(const std::string& path) {
    if (path.empty()) return;
    auto manager = NSFileManager::defaultManager();
    if (manager->fileExistsAtPath(path)) manager->removeItemAtPath(path);  // the caller checks what is left
}
