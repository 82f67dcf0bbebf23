// The photo-library tool: the permission answer, the album made before a save asked for right after the
// check, no second album of a title, the last of several albums, results off the main thread.

#include "QRShareTestSupport.h"

#include "Foundation/NSThread.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "media/SALibraryTool.h"

namespace QRShareTest {
namespace {

// Runs SALibraryTool against the photo library inside a temporary home and looks at the albums and
// assets that result. The tests ask for an album check, a save or both, wait for the completion
// block through a promise, and then fetch from the library to see where the picture landed. Checks
// and saves are asynchronous, so a test fetches only after a completion has come back. The
// permission state is set by hand and shared by the whole process, so it is put back after each
// test.
UIImage::Ptr smallPicture() {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(6, 4), true, 1);
    UIColor::blueColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 6, 4));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

class LibraryToolTest : public testing::Test {
protected:
    void TearDown() override {
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        PHPhotoLibrary::setAuthorizationAnswerForTesting(PHAuthorizationStatusAuthorized);
    }
    // The defaults are the opposite of a good result, so a value that was never filled in cannot
    // pass for a save reported off the main thread.
    struct Result {
        bool success = false;
        bool onMainThread = true;
    };
    // Saves and waits for the block (it comes on the library's queue, so a future waits for it).
    Result save(const UIImage::Ptr& image, const std::string& album) {
        // The promise is shared because the block outlives the call that takes it, and because a
        // std::function can hold only copyable captures, which a bare promise is not.
        auto promise = std::make_shared<std::promise<Result>>();
        SALibraryTool::shareInstance()->saveImageToPhoneAlbum(
            image, album, [promise](bool success) { promise->set_value({success, NSThread::isMainThread()}); });
        auto future = promise->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return future.get();
    }
    static std::vector<PHAssetCollection::Ptr> albumsTitled(const std::string& title) {
        std::vector<PHAssetCollection::Ptr> found;
        // Matches keep the order of the fetch, which the test with two albums of one title relies
        // on to tell the first from the last.
        for (const auto& album : PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum,
                                                                                  PHAssetCollectionSubtypeSmartAlbumUserLibrary))
            if (album->localizedTitle() == title) found.push_back(album);
        return found;
    }

    // Built before the test body and destroyed after TearDown, so the asset counts below start
    // from zero in each test.
    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(LibraryToolTest, IsOneInstance) {
    EXPECT_EQ(SALibraryTool::shareInstance(), SALibraryTool::shareInstance());
    // The comparison above would also hold for two null pointers; this rules that out.
    EXPECT_TRUE(SALibraryTool::shareInstance());
}

TEST_F(LibraryToolTest, AccessIsMissingOnlyWhenRestrictedOrDenied) {
    // Undecided access counts as granted, since the question is put to the user only when a save
    // runs. Limited access is enough as well.
    const std::vector<std::pair<PHAuthorizationStatus, bool>> cases{{PHAuthorizationStatusNotDetermined, true},
                                                                    {PHAuthorizationStatusRestricted, false},
                                                                    {PHAuthorizationStatusDenied, false},
                                                                    {PHAuthorizationStatusAuthorized, true},
                                                                    {PHAuthorizationStatusLimited, true}};
    for (const auto& [status, granted] : cases) {
        PHPhotoLibrary::setAuthorizationStatusForTesting(status);
        EXPECT_EQ(SALibraryTool::shareInstance()->judgeIsHavePhotoAblumAuthority(), granted) << status;
    }
}

TEST_F(LibraryToolTest, ASaveRightAfterTheCheckLandsInTheAlbumTheCheckMakes) {
    const auto& tool = SALibraryTool::shareInstance();
    // Nothing is waited for between the check and the save. The save must still find the album,
    // which holds only if the creation runs ahead of it.
    tool->checkAlbumNameIsExist(kAlbum);
    const Result result = save(smallPicture(), kAlbum);
    EXPECT_TRUE(result.success);
    // The block comes on another thread, so a caller that touches views from it has to go to the
    // main thread first.
    EXPECT_FALSE(result.onMainThread);
    const auto albums = albumsTitled(kAlbum);
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(albums[0]).size(), 1u);
}

TEST_F(LibraryToolTest, AnExistingAlbumIsNotMadeTwice) {
    const auto& tool = SALibraryTool::shareInstance();
    // Three checks in a row, with no wait between them, must still end in one album, even if the
    // first creation has not finished when the next check is asked for.
    for (int i = 0; i < 3; ++i) tool->checkAlbumNameIsExist(kAlbum);
    EXPECT_TRUE(save(smallPicture(), kAlbum).success);
    tool->checkAlbumNameIsExist(kAlbum);
    EXPECT_TRUE(save(smallPicture(), kAlbum).success);
    const auto albums = albumsTitled(kAlbum);
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(albums[0]).size(), 2u);
}

TEST_F(LibraryToolTest, OfSeveralAlbumsOfTheTitleTheLastOneTakesThePicture) {
    auto done = std::make_shared<std::promise<void>>();
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
        [] {
            // The two albums are requested from the library directly, because the tool's own check
            // would not make a second one of the same title.
            PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(kAlbum);
            PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(kAlbum);
        },
        [done](bool, std::optional<NSError>) { done->set_value(); });
    // Both albums must exist before the save looks for its target.
    done->get_future().wait();
    EXPECT_TRUE(save(smallPicture(), kAlbum).success);
    const auto albums = albumsTitled(kAlbum);
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_TRUE(PHAsset::fetchAssetsInAssetCollection(albums[0]).empty());
    EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(albums[1]).size(), 1u);
}

TEST_F(LibraryToolTest, WithoutAnAlbumThePictureIsSavedAlone) {
    // No check came first, so there is no such album. The save neither makes one nor fails: the
    // picture goes into the library alone.
    EXPECT_TRUE(save(smallPicture(), "Never_Made").success);
    EXPECT_EQ(PHAsset::fetchAllAssets().size(), 1u);
    EXPECT_TRUE(albumsTitled("Never_Made").empty());
    // An album title that could not be made leaves the save to the library alone as well.
    SALibraryTool::shareInstance()->checkAlbumNameIsExist("a/../b");
    EXPECT_TRUE(save(smallPicture(), "a/../b").success);
    EXPECT_TRUE(albumsTitled("a/../b").empty());
    // One picture from each of the two saves above.
    EXPECT_EQ(PHAsset::fetchAllAssets().size(), 2u);
}

TEST_F(LibraryToolTest, FailuresReachTheBlockAsNo) {
    EXPECT_FALSE(save(nullptr, kAlbum).success);  // no picture to encode
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusDenied);
    // A missing album does not make a save fail, as the test before this one shows, so the refusal
    // here comes from the denied access.
    EXPECT_FALSE(save(smallPicture(), kAlbum).success);
    EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
}

TEST_F(LibraryToolTest, AnEmptyBlockIsAllowedAndTheSaveStillRuns) {
    SALibraryTool::shareInstance()->saveImageToPhoneAlbum(smallPicture(), kAlbum, nullptr);
    auto done = std::make_shared<std::promise<void>>();
    // With no block there is nothing to wait on. An empty change queued behind the save completes
    // only after it, so the count below sees the saved picture.
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(nullptr, [done](bool, std::optional<NSError>) { done->set_value(); });
    done->get_future().wait();
    EXPECT_EQ(PHAsset::fetchAllAssets().size(), 1u);
}

TEST_F(LibraryToolTest, UndecidedAccessAsksWhenTheSaveRuns) {
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusNotDetermined);
    // The status is what the library reports now; the answer is what it will give once asked.
    // Setting them apart lets the last check see that the save did ask.
    PHPhotoLibrary::setAuthorizationAnswerForTesting(PHAuthorizationStatusAuthorized);
    EXPECT_TRUE(SALibraryTool::shareInstance()->judgeIsHavePhotoAblumAuthority());
    EXPECT_TRUE(save(smallPicture(), kAlbum).success);
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), PHAuthorizationStatusAuthorized);
}

}  // namespace
}  // namespace QRShareTest
