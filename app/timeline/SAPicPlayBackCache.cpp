/*
 * Turns a snapshot into a cache file name, and that name into a path inside the signed-in user's
 * folder. A caller builds the name with cacheName and hands it to holds or pathForName; both go
 * through folder, which reads the account afresh on each call, so results follow whoever is signed
 * in at that moment. A refusal travels from step to step as an empty string.
 */
#include "timeline/SAPicPlayBackCache.h"

#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "common/tools/SAPathComponent.h"
#include "network/SAUserInfo.h"

std::string SAPicPlayBackCache::changeLowTen(long long value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

std::string SAPicPlayBackCache::cacheName(const std::string& deviceSn, const SAPicPlayBackModel_Result_Imge& picture) {
    if (!picture.time) return {};
    // Each part is read as an integer before padding, so "3" and "03" both give "03": 2024, 3 and
    // 7 become "20240307".
    const auto part = [](const std::string& text) { return changeLowTen(NSString::integerValue(text)); };
    const std::string name = deviceSn + part(picture.time->year) + part(picture.time->month) + part(picture.time->day) + picture.name;
    // The picture's own name is tested separately, because serial and date alone would pass as a
    // name shared by that day's nameless pictures.
    if (picture.name.empty() || !SAIsSafePathComponent(name)) return {};
    return name;
}

std::string SAPicPlayBackCache::folder() {
    const auto account = SAUserInfo::getAccount();
    if (!account || !SAIsSafePathComponent(*account)) return {};
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (documents.empty()) return {};
    const std::string path = NSString::stringByAppendingPathComponent(
        NSString::stringByAppendingPathComponent(documents.front(), *account), "NIMBRAVA_Download_pics_cache");
    auto manager = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (!manager->fileExistsAtPath(path, &isDirectory) || !isDirectory)
        manager->createDirectoryAtPath(path, true, {});
    return path;
}

std::string SAPicPlayBackCache::pathForName(const std::string& name) {
    if (name.empty() || !SAIsSafePathComponent(name)) return {};
    const std::string root = folder();
    return root.empty() ? std::string() : NSString::stringByAppendingPathComponent(root, name);
}

std::set<std::string> SAPicPlayBackCache::names() {
    std::set<std::string> found;
    const std::string root = folder();
    if (root.empty()) return found;
    for (auto& name : NSFileManager::defaultManager()->contentsOfDirectoryAtPath(root)) found.insert(std::move(name));
    return found;
}

bool SAPicPlayBackCache::holds(const std::string& name) {
    const std::string path = pathForName(name);
    bool isDirectory = false;
    // A directory of that name does not count as a picture.
    return !path.empty() && NSFileManager::defaultManager()->fileExistsAtPath(path, &isDirectory) && !isDirectory;
}
