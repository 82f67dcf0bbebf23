#pragma once
// The shared image cache: a memory store and a disk store of pictures by key (usually a picture's URL).
//
// Disk: one file per key in <Caches>/com.hackemist.SDImageCache/<namespace> under the home folder, named by
// the MD5 of the key (so no key ever names a path). The namespace is "default" until the program gives one
// (the signed-in account: each account's pictures in a folder of their own, named by the MD5 of the
// namespace); a new namespace also empties the memory store, whose pictures were the last one's. The folder
// is found anew on every call, so a test's fresh home is seen at once. Disk work asked for with a completion
// runs on a serial queue of its own, in the folder of the moment it was asked for; the completion comes on
// the main queue. Everything else answers at once on the calling thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSObject.h"
#include "UIKit/UIImage.h"

// Where a picture handed to a caller came from.
enum SDImageCacheType : NSInteger {
    SDImageCacheTypeNone,    // fetched from its URL
    SDImageCacheTypeDisk,
    SDImageCacheTypeMemory,
};

class SDImageCache : public NSObject {
public:
    using NoParamsBlock = std::function<void()>;

    static std::shared_ptr<SDImageCache> sharedImageCache();

    // The folder of the disk store (not created by asking).
    std::string diskCachePath() const;
    // Empty: "default".
    void setDiskCacheNamespace(const std::string& name);
    std::string diskCacheNamespace() const;
    // Where the key's picture lies (or would lie) on disk.
    std::string cachePathForKey(const std::string& key) const;

    // Memory store.
    void storeImageToMemory(const UIImage::Ptr& image, const std::string& key);
    UIImage::Ptr imageFromMemoryCacheForKey(const std::string& key) const;
    void clearMemory();

    // Disk store.
    void storeImageDataToDisk(const NSData& data, const std::string& key);
    // The picture in memory at once, its bytes to disk on the cache's queue; the completion (when given) then
    // runs on the main queue.
    void storeImage(const UIImage::Ptr& image, const NSData& data, const std::string& key, NoParamsBlock completion);
    std::optional<NSData> diskImageDataForKey(const std::string& key) const;
    // The bytes of the files of the disk store.
    NSUInteger totalDiskSize() const;
    NSUInteger totalDiskCount() const;
    // Empties the disk store on the cache's queue; the completion (when given) then runs on the main queue.
    void clearDiskOnCompletion(NoParamsBlock completion);

private:
    static std::string pathInFolder(const std::string& folder, const std::string& key);

    mutable std::mutex _memoryLock;
    std::string _namespace;
    std::map<std::string, UIImage::Ptr> _memory;
    dispatch_queue_t _ioQueue = dispatch_queue_create("com.hackemist.SDImageCache.io", DISPATCH_QUEUE_SERIAL);
};
