#include "media/SALibraryTool.h"

#include <vector>

#include "Foundation/PlistValue.h"
#include "Photos/PHPhotoLibrary.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"

SALibraryTool::Ptr SALibraryTool::alloc() {
    // Made and initialised once, however it is first reached; a later init changes nothing.
    static const Ptr instance = [] {
        auto tool = std::make_shared<SALibraryTool>(Key{});
        tool->_assetLibrary = NSAlloc<ALAssetsLibrary>();
        return tool;
    }();
    return instance;
}

const SALibraryTool::Ptr& SALibraryTool::shareInstance() {
    static const Ptr instance = [] {
        auto tool = alloc();
        tool->init();
        return tool;
    }();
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
    auto library = _assetLibrary;
    auto groups = std::make_shared<std::vector<ALAssetsGroup::Ptr>>();
    groups->reserve(10);
    // The groups come on the library's queue; the album is added there within the same turn, so a save asked
    // for after this check finds it.
    library->enumerateGroupsWithTypes(
        ALAssetsGroupAlbum,
        [library, groups, albumName](const ALAssetsGroup::Ptr& group, bool*) {
            if (group) {
                groups->push_back(group);
                return;
            }
            for (const auto& known : *groups)
                if (known->valueForProperty(ALAssetsGroupPropertyName) == albumName) return;
            library->addAssetsGroupAlbumWithName(
                albumName,
                [groups, albumName](const ALAssetsGroup::Ptr& added) {
                    if (added) {
                        groups->push_back(added);
                        return;
                    }
                    if (PlistValue(UIDevice::currentDevice()->systemVersion()).floatValue() < 8) return;
                    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
                        [albumName] {
                            // A change of its own, later than the group's: made only while still missing.
                            if (!lastLibraryAlbumTitled(albumName))
                                PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(albumName);
                        },
                        nullptr);
                },
                nullptr);
        },
        [](const NSError&) {});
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

void SALibraryTool::saveImageAskingAccess(const std::function<UIImage::Ptr()>& image, const std::string& albumName) {
    if (!judgeIsHavePhotoAblumAuthority()) {
        SAAlertView::showWithTitle(NSLocalizedString("openAlbum", ""), "",
                                   {NSLocalizedString("tvm_cancel", ""), NSLocalizedString("tvm_go_set", "")},
                                   [](NSInteger index) {
                                       if (index == 1) lvOpenURL(UIApplicationOpenSettingsURLString);
                                   });
        return;
    }
    const auto picture = image();
    checkAlbumNameIsExist(albumName);
    saveImageToPhoneAlbum(picture, albumName, [](bool success) {
        dispatch_async(dispatch_get_main_queue(), [success] {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(success ? "save_success" : "save_fail", ""));
        });
    });
}
