#include "media/SALibraryTool.h"

#include "Photos/PHPhotoLibrary.h"

const SALibraryTool::Ptr& SALibraryTool::shareInstance() {
    static const Ptr instance = NSAlloc<SALibraryTool>();
    return instance;
}

bool SALibraryTool::judgeIsHavePhotoAblumAuthority() const {
    const PHAuthorizationStatus status = PHPhotoLibrary::authorizationStatus();
    return status != PHAuthorizationStatusRestricted && status != PHAuthorizationStatusDenied;
}

namespace {

// The last user album of that title, as the change sees the library.
PHAssetCollection::Ptr lastLibraryAlbumTitled(const std::string& title) {
    PHAssetCollection::Ptr found;
    for (const auto& collection : PHAssetCollection::fetchAssetCollectionsWithType(
             PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeSmartAlbumUserLibrary, nullptr))
        if (collection->localizedTitle() == title) found = collection;
    return found;
}

}  // namespace

void SALibraryTool::checkAlbumNameIsExist(const std::string& albumName) {
    // The look-up and the creation are one change, so two checks never make two albums.
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
        [albumName] {
            if (!lastLibraryAlbumTitled(albumName)) PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(albumName);
        },
        nullptr);
}

void SALibraryTool::saveImageToPhoneAlbum(const UIImage::Ptr& image, const std::string& albumName,
                                          ResultCallBack resultCallBack) {
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
        [image, albumName] {
            auto request = PHAssetCreationRequest::creationRequestForAsset();
            if (!request) return;
            // Encoded here, on the library's queue, not on the caller's (the main) thread. A picture that
            // cannot be encoded leaves the request without data, and the change fails.
            if (auto png = UIImagePNGRepresentation(image)) request->addResourceWithType(PHAssetResourceTypePhoto, *png);
            if (auto album = lastLibraryAlbumTitled(albumName))
                if (auto change = PHAssetCollectionChangeRequest::changeRequestForAssetCollection(album))
                    change->addAssets({request->placeholderForCreatedAsset()});
        },
        [resultCallBack = std::move(resultCallBack)](bool success, const std::optional<NSError>&) {
            if (resultCallBack) resultCallBack(success);
        });
}
