#pragma once
// The photo library: its permission, and the pictures and user albums kept under the home folder
// (<home>/Library/PhotoLibrary: one PNG a picture, mode 0600, and the albums' list).
//
// No system dialog exists here: the status is what the host or a test set (authorised until then), read from
// any thread. A change made while it is not determined asks the user first, who answers what a test set
// (allows until set).
//
// Changes run one after another on the library's own serial queue, in the order they were asked for, so a
// change sees every change asked for before it. The change block runs there, then the change is applied as a
// whole or not at all, then the completion runs on that same queue, never on the caller's thread. Change
// requests can only be made inside a change block (elsewhere they are nil). Refused: a change without
// permission, picture data that is not a PNG, an album title that is empty, longer than 255 bytes, not UTF-8,
// or holding control characters or "/".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum PHAuthorizationStatus : NSInteger {
    PHAuthorizationStatusNotDetermined = 0,
    PHAuthorizationStatusRestricted = 1,
    PHAuthorizationStatusDenied = 2,
    PHAuthorizationStatusAuthorized = 3,
    PHAuthorizationStatusLimited = 4,
};

enum PHAssetCollectionType : NSInteger {
    PHAssetCollectionTypeAlbum = 1,
    PHAssetCollectionTypeSmartAlbum = 2,
};

enum PHAssetCollectionSubtype : NSInteger {
    PHAssetCollectionSubtypeAlbumRegular = 2,
    PHAssetCollectionSubtypeSmartAlbumUserLibrary = 209,
    PHAssetCollectionSubtypeAny = 0x7fffffff,
};

enum PHAssetResourceType : NSInteger {
    PHAssetResourceTypePhoto = 1,
};

inline constexpr const char* PHPhotosErrorDomain = "PHPhotosErrorDomain";
inline constexpr long PHPhotosErrorAccessUserDenied = 3311;
inline constexpr long PHPhotosErrorInvalidResource = 3302;
inline constexpr long PHPhotosErrorInvalidParameter = 3300;
inline constexpr long PHPhotosErrorNotInChangeBlock = 3301;
inline constexpr long PHPhotosErrorWriteFailed = 3305;

class PHObject : public NSObject {
public:
    const std::string& localIdentifier() const { return _localIdentifier; }

protected:
    std::string _localIdentifier;
    friend class PHObjectPlaceholder;
};

// What a change request creates, standing for it until the change is applied.
class PHObjectPlaceholder : public PHObject {
public:
    using Ptr = std::shared_ptr<PHObjectPlaceholder>;

private:
    static Ptr make(const std::string& identifier);
    friend class PHAssetCreationRequest;
    friend class PHAssetCollectionChangeRequest;
};

class PHAssetCollection;

enum PHAssetMediaType : NSInteger {
    PHAssetMediaTypeUnknown = 0,
    PHAssetMediaTypeImage = 1,
    PHAssetMediaTypeVideo = 2,
};

// How a new picture's resource is described: its original file name ("IMG_0003.GIF"), kept as the asset's
// "filename" when it is a usable name (UTF-8, at most 255 bytes, no control characters or "/").
struct PHAssetResourceCreationOptions {
    std::string originalFilename;
};

class PHAsset : public PHObject {
public:
    using Ptr = std::shared_ptr<PHAsset>;
    // The picture's file (a PNG under the library's folder).
    const std::string& filePath() const { return _filePath; }
    // The name the picture came with, else "<identifier>.PNG"; valueForKey("filename") gives the same.
    const std::string& filename() const { return _filename; }
    std::string valueForKey(const std::string& key) const { return key == "filename" ? _filename : std::string(); }
    // The library holds pictures only.
    PHAssetMediaType mediaType() const { return PHAssetMediaTypeImage; }
    // The pictures of a collection in the order they were added.
    static std::vector<Ptr> fetchAssetsInAssetCollection(const std::shared_ptr<PHAssetCollection>& collection);
    // Every picture of the library, oldest first.
    static std::vector<Ptr> fetchAllAssets();

private:
    static Ptr stored(const std::string& identifier, const std::string& filename);
    std::string _filePath;
    std::string _filename;
};

class PHAssetCollection : public PHObject {
public:
    using Ptr = std::shared_ptr<PHAssetCollection>;
    const std::string& localizedTitle() const { return _title; }
    PHAssetCollectionType assetCollectionType() const { return PHAssetCollectionTypeAlbum; }
    // The user albums, oldest first, for the album type with a regular, the user-library or any subtype;
    // nothing for other types. Inside a change block: as that change's start saw them.
    static std::vector<Ptr> fetchAssetCollectionsWithType(PHAssetCollectionType type, PHAssetCollectionSubtype subtype,
                                                          const void* options = nullptr);

private:
    std::string _title;
};

// A new picture. Only inside a change block.
class PHAssetCreationRequest : public NSObject {
public:
    using Ptr = std::shared_ptr<PHAssetCreationRequest>;
    static Ptr creationRequestForAsset();
    // The picture's bytes; the change fails unless they are a PNG.
    void addResourceWithType(PHAssetResourceType type, const NSData& data,
                             const PHAssetResourceCreationOptions* options = nullptr);
    const PHObjectPlaceholder::Ptr& placeholderForCreatedAsset() const { return _placeholder; }
    const std::optional<NSData>& resourceData() const { return _data; }
    const std::string& originalFilename() const { return _originalFilename; }

private:
    PHObjectPlaceholder::Ptr _placeholder;
    std::optional<NSData> _data;
    std::string _originalFilename;
};

// A new album, or a change of one. Only inside a change block.
class PHAssetCollectionChangeRequest : public NSObject {
public:
    using Ptr = std::shared_ptr<PHAssetCollectionChangeRequest>;
    static Ptr creationRequestForAssetCollectionWithTitle(const std::string& title);
    // nil for a nil collection.
    static Ptr changeRequestForAssetCollection(const PHAssetCollection::Ptr& collection);
    // Pictures made in this change (their placeholders) or already in the library; an album holds a picture once.
    void addAssets(const std::vector<std::shared_ptr<PHObject>>& assets);
    const PHObjectPlaceholder::Ptr& placeholderForCreatedAssetCollection() const { return _placeholder; }
    // The new album's title; the changed album's identifier; the pictures added.
    const std::string& title() const { return _title; }
    const std::string& collectionIdentifier() const { return _collection; }
    const std::vector<std::string>& addedIdentifiers() const { return _added; }

private:
    PHObjectPlaceholder::Ptr _placeholder;  // set for a new album
    std::string _title;
    std::string _collection;
    std::vector<std::string> _added;
};

class PHPhotoLibrary : public NSObject {
public:
    using Ptr = std::shared_ptr<PHPhotoLibrary>;
    using ChangeBlock = std::function<void()>;
    using CompletionHandler = std::function<void(bool success, std::optional<NSError> error)>;

    static PHAuthorizationStatus authorizationStatus();
    // Tests and the desktop host: the status every later question gets.
    static void setAuthorizationStatusForTesting(PHAuthorizationStatus status);
    // Tests: what the user answers when a change asks while the status is not determined.
    static void setAuthorizationAnswerForTesting(PHAuthorizationStatus answer);
    // Tests: a library that refuses every change (as a full disk would): changes fail with
    // PHPhotosErrorWriteFailed and nothing is written.
    static void setRefusesChangesForTesting(bool refuses);
    static bool refusesChanges();

    static Ptr sharedPhotoLibrary();
    // The library's queue, where change blocks and completions run.
    static dispatch_queue_t changeQueue();
    // The folder the library keeps its pictures in, below the current home.
    static std::string libraryFolder();

    void performChanges(ChangeBlock changeBlock, CompletionHandler completionHandler);
};
