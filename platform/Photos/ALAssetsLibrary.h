#pragma once
// The older assets library: the photo library's user albums as groups. It is the same library as
// PHPhotoLibrary (the same albums under the home), so a group it adds is an album the Photos fetches see.
//
// Its work runs on the photo library's serial queue, in order with the changes asked for there, and its
// blocks run on that queue too. Called from one of its own blocks (already on that queue) an operation runs
// at once, inside the same turn: an album added when an enumeration ends is there before any change asked for
// after the enumeration. Not allowed inside a change block (the failure block gets an error).

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum ALAssetsGroupType : NSUInteger {
    ALAssetsGroupLibrary = 1 << 0,
    ALAssetsGroupAlbum = 1 << 1,
    ALAssetsGroupEvent = 1 << 2,
    ALAssetsGroupFaces = 1 << 3,
    ALAssetsGroupSavedPhotos = 1 << 4,
    ALAssetsGroupAll = 0xFFFFFFFF,
};

inline constexpr const char* ALAssetsGroupPropertyName = "ALAssetsGroupPropertyName";
inline constexpr const char* ALAssetsGroupPropertyPersistentID = "ALAssetsGroupPropertyPersistentID";
inline constexpr const char* ALAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
inline constexpr long ALAssetsLibraryAccessUserDeniedError = -3311;
inline constexpr long ALAssetsLibraryWriteFailedError = -3300;

class ALAssetsGroup : public NSObject {
public:
    using Ptr = std::shared_ptr<ALAssetsGroup>;
    // The name for ALAssetsGroupPropertyName, the album's identifier for ALAssetsGroupPropertyPersistentID,
    // else empty.
    std::string valueForProperty(const std::string& property) const;
    // The album's pictures.
    NSInteger numberOfAssets() const { return _numberOfAssets; }

private:
    friend class ALAssetsLibrary;
    std::string _name, _identifier;
    NSInteger _numberOfAssets = 0;
};

class ALAssetsLibrary : public NSObject {
public:
    using Ptr = std::shared_ptr<ALAssetsLibrary>;
    // Once a group, then once with nil at the end (unless a call set *stop).
    using GroupsEnumerationResultsBlock = std::function<void(const ALAssetsGroup::Ptr& group, bool* stop)>;
    using ResultBlock = std::function<void(const ALAssetsGroup::Ptr& group)>;
    using AccessFailureBlock = std::function<void(const NSError& error)>;

    // The user albums for ALAssetsGroupAlbum (or All), oldest first. Without access: the failure block.
    void enumerateGroupsWithTypes(NSUInteger types, GroupsEnumerationResultsBlock enumerationBlock,
                                  AccessFailureBlock failureBlock);
    // A new user album; the result block gets nil when an album of that name exists already or the name is
    // unusable. Without access, or when the library refuses changes: the failure block.
    void addAssetsGroupAlbumWithName(const std::string& name, ResultBlock resultBlock, AccessFailureBlock failureBlock);
};
