/*
 * Keeps pictures in a locked map and their bytes in files whose names are hashes of the keys. The
 * one lock guards the map and the namespace; disk paths are worked out from the namespace through
 * its own locked getter, so path methods must be called without the lock held. Stores and clears
 * that take a completion pass through a serial queue and so happen in the order asked.
 */
#include "SDWebImage/SDImageCache.h"

#include <cstdio>

#include "CommonCrypto/CommonDigest.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"

namespace {

// Each byte becomes two lowercase digits, so the 16 bytes of an MD5 give 32 characters; a byte of
// 10 gives "0a".
std::string md5Hex(const std::string& key) {
    unsigned char digest[CC_MD5_DIGEST_LENGTH];
    CC_MD5(key.data(), CC_LONG(key.size()), digest);
    char hex[2 * CC_MD5_DIGEST_LENGTH + 1];
    // The size of 3 leaves room for two digits and a terminator; the next round overwrites that
    // terminator and the last one ends the string.
    for (int i = 0; i < CC_MD5_DIGEST_LENGTH; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

}  // namespace

std::shared_ptr<SDImageCache> SDImageCache::sharedImageCache() {
    static auto shared = NSNew<SDImageCache>();
    return shared;
}

std::string SDImageCache::diskCachePath() const {
    auto paths = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
    if (paths.empty()) return std::string();
    const std::string name = diskCacheNamespace();
    return paths.front() + "/com.hackemist.SDImageCache/" + (name.empty() ? std::string("default") : md5Hex(name));
}

void SDImageCache::setDiskCacheNamespace(const std::string& name) {
    std::lock_guard lock(_memoryLock);
    // A repeated name keeps the memory store; a new one is set and the store emptied under one
    // lock, so nobody finds the old pictures under the new name.
    if (name == _namespace) return;
    _namespace = name;
    _memory.clear();
}

std::string SDImageCache::diskCacheNamespace() const {
    std::lock_guard lock(_memoryLock);
    return _namespace;
}

std::string SDImageCache::pathInFolder(const std::string& folder, const std::string& key) {
    return folder + "/" + md5Hex(key);
}

std::string SDImageCache::cachePathForKey(const std::string& key) const { return pathInFolder(diskCachePath(), key); }

void SDImageCache::storeImageToMemory(const UIImage::Ptr& image, const std::string& key) {
    std::lock_guard lock(_memoryLock);
    // A null image removes the key's entry, so a store without a picture also forgets an older
    // one.
    if (image) _memory[key] = image;
    else _memory.erase(key);
}

UIImage::Ptr SDImageCache::imageFromMemoryCacheForKey(const std::string& key) const {
    std::lock_guard lock(_memoryLock);
    auto found = _memory.find(key);
    return found == _memory.end() ? nullptr : found->second;
}

void SDImageCache::clearMemory() {
    std::lock_guard lock(_memoryLock);
    _memory.clear();
}

void SDImageCache::storeImageDataToDisk(const NSData& data, const std::string& key) {
    auto files = NSFileManager::defaultManager();
    files->createDirectoryAtPath(diskCachePath(), true);
    data.writeToFile(cachePathForKey(key), true);
}

void SDImageCache::storeImage(const UIImage::Ptr& image, const NSData& data, const std::string& key,
                              NoParamsBlock completion) {
    storeImageToMemory(image, key);
    // The folder is taken now, on the caller's thread, where the namespace is the caller's.
    const std::string folder = diskCachePath();
    dispatch_async(_ioQueue, [folder, data, key, completion = std::move(completion)] {
        NSFileManager::defaultManager()->createDirectoryAtPath(folder, true);
        data.writeToFile(pathInFolder(folder, key), true);
        if (completion) dispatch_async(dispatch_get_main_queue(), completion);
    });
}

std::optional<NSData> SDImageCache::diskImageDataForKey(const std::string& key) const {
    return NSData::dataWithContentsOfFile(cachePathForKey(key));
}

NSUInteger SDImageCache::totalDiskSize() const {
    auto files = NSFileManager::defaultManager();
    const std::string folder = diskCachePath();
    NSUInteger total = 0;
    for (auto& name : files->subpathsOfDirectoryAtPath(folder)) {
        NSDictionary attributes = files->attributesOfItemAtPath(folder + "/" + name);
        // Subpaths include folders at any depth; the type check keeps their own sizes out of the
        // sum.
        if (attributes[NSFileType].stringValue() == NSFileTypeRegular)
            total += NSUInteger(attributes[NSFileSize].longLongValue());
    }
    return total;
}

NSUInteger SDImageCache::totalDiskCount() const {
    auto files = NSFileManager::defaultManager();
    const std::string folder = diskCachePath();
    NSUInteger count = 0;
    // Unlike the size, this looks at the folder's direct entries and does not go into subfolders.
    for (auto& name : files->contentsOfDirectoryAtPath(folder)) {
        bool isDirectory = false;
        if (files->fileExistsAtPath(folder + "/" + name, &isDirectory) && !isDirectory) ++count;
    }
    return count;
}

void SDImageCache::clearDiskOnCompletion(NoParamsBlock completion) {
    // The folder is taken now, on the caller's thread, where the home folder is the caller's.
    const std::string folder = diskCachePath();
    dispatch_async(_ioQueue, [folder, completion = std::move(completion)] {
        auto files = NSFileManager::defaultManager();
        if (files->fileExistsAtPath(folder)) files->removeItemAtPath(folder);
        // The folder is put back empty, so that it is there again before the completion is queued.
        files->createDirectoryAtPath(folder, true);
        if (completion) dispatch_async(dispatch_get_main_queue(), completion);
    });
}
