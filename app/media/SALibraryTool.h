#pragma once
// Saves pictures into a named user album of the phone's photo library (the share-code and remote-operation
// code pages use "Nimbrava_Photo").
//
// The album check (the assets library's groups, adding the album when missing) and the save (a change of the
// photo library) run on the library's one serial queue in the order asked for, and the check adds a missing
// album within its own turn there: a save asked for right after checkAlbumNameIsExist finds the album that
// check creates, instead of racing it and landing outside the album. Results arrive on the photo library's
// queue, never on the main thread, once a save; callers move to the main queue themselves.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Photos/ALAssetsLibrary.h"
#include "UIKit/UIImage.h"

class SALibraryTool : public NSObject {
public:
    using Ptr = std::shared_ptr<SALibraryTool>;
    using ResultCallBack = std::function<void(bool success)>;
    struct Key {
        explicit Key() = default;
    };
    // Only alloc makes one (NSAlloc cannot: there is one instance).
    explicit SALibraryTool(Key) {}

    // The one instance of the process. alloc, copy and mutableCopy hand out that same object.
    static const Ptr& shareInstance();
    static Ptr alloc();
    Ptr copy() { return alloc(); }
    Ptr mutableCopy() { return alloc(); }
    // The assets library comes with the one instance; init keeps it.
    void init() {}

    const ALAssetsLibrary::Ptr& assetLibrary() const { return _assetLibrary; }

    // NO only when access is restricted or denied; not determined, authorised and limited are YES (the
    // system asks when the save runs).
    bool judgeIsHavePhotoAblumAuthority() const;
    // Makes sure, asynchronously, that a user album of this title exists, creating it when missing; an
    // existing one is never created twice. Failures are silent (a later save then lands outside the album).
    void checkAlbumNameIsExist(const std::string& albumName);
    // In one change: the picture as a new photo (PNG), added to the last user album titled albumName when one
    // exists, else saved without an album. The block (may be empty) gets the outcome on the library's queue.
    void saveImageToPhoneAlbum(const UIImage::Ptr& image, const std::string& albumName, ResultCallBack resultCallBack);
    // A page's save button: with access refused, the "openAlbum" alert whose second button opens the system
    // settings; else the picture (made only then) saved into the album, its "save_success" or "save_fail" shown
    // on the main queue.
    void saveImageAskingAccess(const std::function<UIImage::Ptr()>& image, const std::string& albumName);

private:
    ALAssetsLibrary::Ptr _assetLibrary;
};
