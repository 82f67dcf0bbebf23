// Saving into the photo library: one tool however it is reached, the check and the save in one flow with the
// block heard once off the main thread, each authorisation at the save, the album missing, present and
// doubled, a nil block, and a library that refuses changes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "Foundation/NSThread.h"
#include "Photos/ALAssetsLibrary.h"
#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "media/SALibraryTool.h"
#include "support/TestSupport.h"

namespace {

// Runs SALibraryTool against a photo library whose authorisation and readiness to change are set
// through test hooks. A typical test calls checkAlbumNameIsExist, then saveCounted, then finish,
// and only then reads the counters in Heard and the picture counts from albumSizes. Reading
// earlier would race with the library's queue, because the save reports through a block. The hooks
// are shared by the whole process, so TearDown puts them back, while the fixture's temporary home
// lets album counts start from nothing.
constexpr const char* kAlbum = "Nimbrava_Photo";

UIImage::Ptr picture() {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(8, 5), true, 1);
    UIColor::greenColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 8, 5));
    // Taken while the context is still open: once it has ended there is no current context to read
    // an image from.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

class SavingTest : public testing::Test {
protected:
    void TearDown() override {
        // Waits before the hooks are reset, so a save still in the queue runs under the settings
        // its own test chose, and before the temporary home goes.
        finish();
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        PHPhotoLibrary::setAuthorizationAnswerForTesting(PHAuthorizationStatusAuthorized);
        PHPhotoLibrary::setRefusesChangesForTesting(false);
    }
    // What the blocks of the saves heard, once everything asked of the library has run.
    struct Heard {
        // Atomic because the save's block counts on another thread than the one that reads.
        // successes and onMain count subsets of calls, so neither can exceed it.
        std::atomic<int> calls{0}, successes{0}, onMain{0};
    };
    // The block holds its own reference to the counters, so they stay alive even if it runs after
    // the test body has returned. Passing the same Heard to several saves adds their counts
    // together.
    void saveCounted(const std::shared_ptr<Heard>& heard, const std::string& album = kAlbum) {
        SALibraryTool::shareInstance()->saveImageToPhoneAlbum(picture(), album, [heard](bool success) {
            ++heard->calls;
            if (success) ++heard->successes;
            if (NSThread::isMainThread()) ++heard->onMain;
        });
    }
    // Everything already asked of the library has run (its queue runs in order).
    static void finish() {
        // Shared because a std::function must be copyable and a promise is not. It also keeps the
        // promise alive if the wait below gives up before the block runs.
        auto done = std::make_shared<std::promise<void>>();
        // An empty change serves as a marker behind the earlier work. Its success flag is ignored,
        // so the marker also works while the library refuses changes.
        PHPhotoLibrary::sharedPhotoLibrary()->performChanges(nullptr, [done](bool, std::optional<NSError>) { done->set_value(); });
        // The limit turns a stalled queue into a failed expectation instead of a test run that
        // hangs.
        EXPECT_EQ(done->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    }
    // Gives one entry for each album of the title, in the order fetched, holding its number of
    // pictures. No album gives an empty vector and an album without pictures gives {0}, so the two
    // cases can be told apart.
    static std::vector<size_t> albumSizes(const std::string& title = kAlbum) {
        std::vector<size_t> sizes;
        for (const auto& album : PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum,
                                                                                  PHAssetCollectionSubtypeSmartAlbumUserLibrary))
            if (album->localizedTitle() == title) sizes.push_back(PHAsset::fetchAssetsInAssetCollection(album).size());
        return sizes;
    }

    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(SavingTest, AllocAndCopiesHandOutTheOneToolWithItsAssetsLibrary) {
    const auto& tool = SALibraryTool::shareInstance();
    ASSERT_TRUE(tool);
    EXPECT_EQ(SALibraryTool::alloc(), tool);
    EXPECT_EQ(tool->copy(), tool);
    EXPECT_EQ(tool->mutableCopy(), tool);
    ASSERT_TRUE(tool->assetLibrary());
    // Held by value: a reference would follow a replaced library, and the comparison after the
    // second init could then not fail.
    const auto library = tool->assetLibrary();
    SALibraryTool::alloc()->init();  // a second init keeps the library it made
    EXPECT_EQ(tool->assetLibrary(), library);
}

TEST_F(SavingTest, CheckThenSaveIsOneFlowAndTheBlockIsHeardOnceOffTheMainThread) {
    auto heard = std::make_shared<Heard>();
    const auto& tool = SALibraryTool::shareInstance();
    tool->checkAlbumNameIsExist(kAlbum);
    saveCounted(heard);
    finish();
    EXPECT_EQ(heard->calls, 1);
    EXPECT_EQ(heard->successes, 1);
    EXPECT_EQ(heard->onMain, 0);
    // One entry of 1 checks two things at once: a single album was made, and it holds the picture.
    EXPECT_EQ(albumSizes(), std::vector<size_t>{1});

    // Present: the check makes no second album; the next save joins it.
    tool->checkAlbumNameIsExist(kAlbum);
    saveCounted(heard);
    finish();
    // The counters carry on from the first save, so 2 means one call for each save.
    EXPECT_EQ(heard->calls, 2);
    // Both pictures are in one album. A second album of the same title would show as two entries,
    // such as {1, 1}.
    EXPECT_EQ(albumSizes(), std::vector<size_t>{2});
}

TEST_F(SavingTest, TheAlbumMadeByTheAssetsLibraryIsTheOneTheSaveFinds) {
    auto made = std::make_shared<std::promise<void>>();
    SALibraryTool::shareInstance()->assetLibrary()->addAssetsGroupAlbumWithName(
        kAlbum, [made](const ALAssetsGroup::Ptr&) { made->set_value(); }, nullptr);
    // The album has to exist before the check looks for it, otherwise the test would not cover an
    // album that was already there.
    made->get_future().wait();
    SALibraryTool::shareInstance()->checkAlbumNameIsExist(kAlbum);
    auto heard = std::make_shared<Heard>();
    saveCounted(heard);
    finish();
    // If the save had missed the album made through the assets library and created another, the
    // result would be {0, 1}.
    EXPECT_EQ(albumSizes(), std::vector<size_t>{1});
}

TEST_F(SavingTest, OfTwoAlbumsOfTheTitleTheLastTakesThePicture) {
    auto made = std::make_shared<std::promise<void>>();
    // Both albums are requested within one change, and the library keeps them apart although the
    // titles are equal. The tool therefore meets a real duplicate.
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
        [] {
            PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(kAlbum);
            PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(kAlbum);
        },
        [made](bool, std::optional<NSError>) { made->set_value(); });
    made->get_future().wait();
    SALibraryTool::shareInstance()->checkAlbumNameIsExist(kAlbum);
    auto heard = std::make_shared<Heard>();
    saveCounted(heard);
    finish();
    // The empty first album stays in the list as 0. A picture put into the first would give {1,
    // 0}, and one put into both {1, 1}.
    EXPECT_EQ(albumSizes(), (std::vector<size_t>{0, 1}));
}

TEST_F(SavingTest, EachAuthorisationAtTheSave) {
    // status is what the library holds before the save and answer is what the user would reply if
    // asked. permitted is the tool's own verdict and saved the final result. They differ for an
    // undecided status answered with a denial: the verdict is true, yet nothing is saved. With a
    // denied or restricted status, an authorising answer changes nothing.
    struct Case {
        PHAuthorizationStatus status, answer;
        bool permitted, saved;
    };
    const std::vector<Case> cases{
        {PHAuthorizationStatusAuthorized, PHAuthorizationStatusAuthorized, true, true},
        {PHAuthorizationStatusLimited, PHAuthorizationStatusAuthorized, true, true},
        {PHAuthorizationStatusNotDetermined, PHAuthorizationStatusAuthorized, true, true},
        {PHAuthorizationStatusNotDetermined, PHAuthorizationStatusDenied, true, false},
        {PHAuthorizationStatusDenied, PHAuthorizationStatusAuthorized, false, false},
        {PHAuthorizationStatusRestricted, PHAuthorizationStatusAuthorized, false, false},
    };
    for (const auto& c : cases) {
        // Every case gets an empty library. Without this the second successful case would find two
        // pictures where 1 is expected.
        NimbravaTest::ScopedTemporaryHome fresh;
        PHPhotoLibrary::setAuthorizationStatusForTesting(c.status);
        PHPhotoLibrary::setAuthorizationAnswerForTesting(c.answer);
        // Asked before the check and the save, so the verdict belongs to the status set just
        // above.
        EXPECT_EQ(SALibraryTool::shareInstance()->judgeIsHavePhotoAblumAuthority(), c.permitted) << c.status;
        auto heard = std::make_shared<Heard>();
        SALibraryTool::shareInstance()->checkAlbumNameIsExist(kAlbum);
        saveCounted(heard);
        finish();
        // The block is called once even when nothing may be saved; only its success value tells
        // the cases apart.
        EXPECT_EQ(heard->calls, 1) << c.status;
        EXPECT_EQ(heard->successes, c.saved ? 1 : 0) << c.status << " " << c.answer;
        EXPECT_EQ(PHAsset::fetchAllAssets().size(), c.saved ? 1u : 0u) << c.status;
        EXPECT_EQ(albumSizes(), c.saved ? std::vector<size_t>{1} : std::vector<size_t>{}) << c.status;
    }
}

TEST_F(SavingTest, ANilBlockStillSaves) {
    SALibraryTool::shareInstance()->checkAlbumNameIsExist(kAlbum);
    SALibraryTool::shareInstance()->saveImageToPhoneAlbum(picture(), kAlbum, nullptr);
    finish();
    // With no block to report the result, the album's content is the only evidence of the save.
    EXPECT_EQ(albumSizes(), std::vector<size_t>{1});
}

TEST_F(SavingTest, ALibraryThatRefusesChangesGivesNoOnceAndKeepsNothing) {
    PHPhotoLibrary::setRefusesChangesForTesting(true);
    auto heard = std::make_shared<Heard>();
    SALibraryTool::shareInstance()->checkAlbumNameIsExist(kAlbum);
    saveCounted(heard);
    finish();
    EXPECT_EQ(heard->calls, 1);
    EXPECT_EQ(heard->successes, 0);
    EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
    // The refusal covers the album as well as the picture, so not even an empty album is left
    // behind.
    EXPECT_TRUE(albumSizes().empty());
    // Once it takes changes again, the next check and save land as usual.
    PHPhotoLibrary::setRefusesChangesForTesting(false);
    SALibraryTool::shareInstance()->checkAlbumNameIsExist(kAlbum);
    saveCounted(heard);
    finish();
    // The refused save added a call but no success, so this 1 comes from the second save alone.
    EXPECT_EQ(heard->successes, 1);
    // A count of 1 also shows that the refused picture was not kept back and added later.
    EXPECT_EQ(albumSizes(), std::vector<size_t>{1});
}

}  // namespace
