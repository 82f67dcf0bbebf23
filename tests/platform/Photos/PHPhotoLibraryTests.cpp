// The photo library: pictures kept as PNGs under the home (0600), albums, permission, the order of changes,
// changes applied whole or not at all, and results on the library's own queue.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSThread.h"
#include "Photos/ALAssetsLibrary.h"
#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "support/TestSupport.h"

namespace {

// What one performChanges call reported. The defaults are the unwanted answers (no success, main
// thread, block not run), so an outcome left unfilled cannot pass for a good one.
struct Outcome {
    bool success = false;
    std::optional<NSError> error;
    bool onMainThread = true;
    bool blockRan = false;
};

// Draws an opaque red square at scale 1, so pngOf(8) is 8 by 8 pixels. The image has to be taken
// between Begin and End, while the context is current.
NSData pngOf(CGFloat side) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(side, side), true, 1);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, side, side));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return *UIImagePNGRepresentation(image);
}

class PHPhotoLibraryTest : public testing::Test {
protected:
    // These settings are static and outlive a test, so one that denies access or refuses changes
    // would otherwise make the following tests fail.
    void TearDown() override {
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        PHPhotoLibrary::setAuthorizationAnswerForTesting(PHAuthorizationStatusAuthorized);
        PHPhotoLibrary::setRefusesChangesForTesting(false);
    }
    // Runs one change and waits for its completion (a future, not a sleep: the library's queue answers).
    Outcome change(std::function<void()> block) {
        // Shared, because the blocks run on the library's queue and may still be held there when
        // this function has given up waiting. The change block sets ran before the completion
        // reads it, so a change that is turned down early reports blockRan as false.
        auto promise = std::make_shared<std::promise<Outcome>>();
        auto ran = std::make_shared<bool>(false);
        PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
            [block, ran] {
                *ran = true;
                // A null block counts as a change that asks for nothing, which change(nullptr)
                // uses.
                if (block) block();
            },
            [promise, ran](bool success, std::optional<NSError> error) {
                // The thread is asked for here, inside the completion, since the thread that
                // delivers the result is what the tests want to know.
                promise->set_value({success, error, NSThread::isMainThread(), *ran});
            });
        auto future = promise->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return future.get();
    }
    // Albums come back in the order they were made; tests rely on this when they take front() or
    // at(0).
    static std::vector<PHAssetCollection::Ptr> albums() {
        return PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum,
                                                                PHAssetCollectionSubtypeSmartAlbumUserLibrary);
    }
    // Has to be called inside a change block, as creation requests are null elsewhere. The asset
    // does not exist until the change is applied, so its placeholder is what goes into the album.
    // If no album has the title, the picture is saved without one and the change does not fail.
    static void savePicture(const NSData& data, const std::string& intoAlbum = {}) {
        auto request = PHAssetCreationRequest::creationRequestForAsset();
        request->addResourceWithType(PHAssetResourceTypePhoto, data);
        if (intoAlbum.empty()) return;
        for (const auto& album : albums())
            if (album->localizedTitle() == intoAlbum)
                PHAssetCollectionChangeRequest::changeRequestForAssetCollection(album)->addAssets(
                    {request->placeholderForCreatedAsset()});
    }
    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // Drops the file type bits and keeps the permission, set-id and sticky bits, so a
        // comparison with 0600 is exact.
        return info.st_mode & 07777;
    }

    // Gives each test its own empty home, and with it an empty library. As a member it is there
    // before SetUp and goes after TearDown.
    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(PHPhotoLibraryTest, APictureIsKeptAsAPrivatePNGUnderTheHomeAndReportedOffTheMainThread) {
    const NSData png = pngOf(8);
    const Outcome outcome = change([&] { savePicture(png); });
    ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description() : "");
    EXPECT_FALSE(outcome.onMainThread);

    const auto assets = PHAsset::fetchAllAssets();
    ASSERT_EQ(assets.size(), 1u);
    const std::string path = assets[0]->filePath();
    // rfind with position 0 can match only at the start, so this asks whether the path begins with
    // the home.
    EXPECT_EQ(path.rfind(home.path(), 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".png");
    // The file must hold the very bytes handed in, not a picture decoded and encoded again.
    EXPECT_EQ(NimbravaTest::readFile(path), png.string());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(PHPhotoLibrary::libraryFolder()), 0700u);
    EXPECT_EQ(modeOf(PHPhotoLibrary::libraryFolder() + "/Library.json"), 0600u);
}

TEST_F(PHPhotoLibraryTest, DataThatIsNotAPNGFailsTheChangeAndNothingIsWritten) {
    NSData jpegLike = NSData::dataWithString(std::string("\xFF\xD8\xFF\xE0", 4) + std::string(60, 'x'));
    // 12 bytes cover the 8-byte PNG signature and the length of the first chunk, then stop. A
    // check of the signature alone would let this through.
    NSData truncated = pngOf(4).subdataWithRange(0, 12);
    for (const NSData& data : {jpegLike, truncated, NSData()}) {
        const Outcome outcome = change([&] { savePicture(data); });
        EXPECT_FALSE(outcome.success);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, PHPhotosErrorDomain);
    }
    // A creation request without any picture fails as well.
    EXPECT_FALSE(change([] { PHAssetCreationRequest::creationRequestForAsset(); }).success);
    EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
    // Not even the folder is made for a refused change, so the data has to be judged before
    // anything is created on disk.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(PHPhotoLibrary::libraryFolder()));
}

TEST_F(PHPhotoLibraryTest, AlbumTitlesThatCouldPassForPathsOrControlsAreRefused) {
    struct Case {
        std::string title;
        bool taken;
    };
    // A title must be valid UTF-8, not empty, at most 255 long, and free of "/" and control
    // characters, DEL (0x7F) included. The NUL row passes its length of 5, or the string would end
    // at "nul" and be a good title. In the UTF-8 row, 0xC3 opens a two-byte character but 0x28
    // cannot continue it.
    const std::vector<Case> cases{
        {"Nimbrava_Photo", true},
        {"家庭 相册", true},
        {"..", true},  // a title names no file here, so dots are only text
        {"", false},
        {"a/b", false},
        {"../../etc", false},
        {"line\nbreak", false},
        {std::string("nul\0x", 5), false},
        {"tab\there", false},
        {"\x7F", false},
        {"\xC3\x28", false},  // not UTF-8
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
    };
    // The rows share one home, so albums pile up, from 0 to 4 by the last row. Comparing the total
    // after each row shows that a refused title left nothing behind.
    size_t expected = 0;
    for (const auto& c : cases) {
        const Outcome outcome =
            change([&] { PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(c.title); });
        // PrintToString escapes control characters, so a failing title can be read in the output.
        EXPECT_EQ(outcome.success, c.taken) << testing::PrintToString(c.title);
        if (c.taken) ++expected;
        EXPECT_EQ(albums().size(), expected) << testing::PrintToString(c.title);
    }
    EXPECT_EQ(albums().front()->localizedTitle(), "Nimbrava_Photo");
}

TEST_F(PHPhotoLibraryTest, AChangeIsAppliedWholeOrNotAtAll) {
    const NSData png = pngOf(6);
    // The good picture is asked for first and the bad title second, so a library that applied
    // requests one by one would already have kept the picture when the title failed.
    const Outcome outcome = change([&] {
        savePicture(png);
        PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("bad/title");
    });
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
    EXPECT_TRUE(albums().empty());
    // Nothing of the refused picture stays on disk either.
    const auto folder = PHPhotoLibrary::libraryFolder();
    // The folder may be missing or may exist after a refused change; both are accepted, as long as
    // no PNG is in it.
    if (NSFileManager::defaultManager()->fileExistsAtPath(folder)) {
        for (const auto& name : NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder))
            EXPECT_EQ(name.find(".png"), std::string::npos) << name;
    }
}

TEST_F(PHPhotoLibraryTest, AChangeSeesEveryChangeAskedForBeforeIt) {
    const NSData png = pngOf(5);
    // Asked one after the other without waiting: the second runs after the first and finds its album.
    auto first = std::make_shared<std::promise<bool>>();
    auto second = std::make_shared<std::promise<bool>>();
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
        [] { PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Trips"); },
        [first](bool success, std::optional<NSError>) { first->set_value(success); });
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges([&png] { savePicture(png, "Trips"); },
                                                         [second](bool success, std::optional<NSError>) { second->set_value(success); });
    // Waiting with a limit for the second is enough: the queue answers in order, so the first has
    // its value by then.
    auto secondDone = second->get_future();
    ASSERT_EQ(secondDone.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(first->get_future().get());
    EXPECT_TRUE(secondDone.get());
    const auto all = albums();
    ASSERT_EQ(all.size(), 1u);
    // The album is looked up when the second block runs, so a count of 1 means "Trips" was already
    // there. Had the block run too early, the picture would be saved outside any album and the
    // count would be 0.
    EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(all[0]).size(), 1u);
}

TEST_F(PHPhotoLibraryTest, AnAlbumHoldsAPictureOnceAndAGoneAlbumFailsTheChange) {
    ASSERT_TRUE(change([] { PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("One"); }).success);
    ASSERT_TRUE(change([&] { savePicture(pngOf(4), "One"); }).success);
    const auto album = albums().at(0);
    const auto asset = PHAsset::fetchAssetsInAssetCollection(album).at(0);
    // Adding a picture the album already holds is a success, not an error, and leaves the count at
    // 1. The album and asset objects fetched after earlier changes stay usable in later ones.
    ASSERT_TRUE(change([&] { PHAssetCollectionChangeRequest::changeRequestForAssetCollection(album)->addAssets({asset}); }).success);
    EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(album).size(), 1u);

    // An album object of another library (another home) names nothing here.
    NimbravaTest::ScopedTemporaryHome other;
    // The library follows the current home, so while the second home is in place there is no album
    // with this identifier. The change fails and is not quietly skipped.
    EXPECT_FALSE(change([&] { PHAssetCollectionChangeRequest::changeRequestForAssetCollection(album)->addAssets({asset}); }).success);
}

TEST_F(PHPhotoLibraryTest, WithoutPermissionNoChangeRunsAndUndecidedAccessAsksOnce) {
    struct Case {
        PHAuthorizationStatus status;
        PHAuthorizationStatus answer;
        bool saved;
        PHAuthorizationStatus after;
    };
    // Where access is already decided, the answer is set to the opposite, so a library that asked
    // anyway would give the wrong result. Only NotDetermined takes the answer, and the status then
    // keeps it: an answer of Denied ends as Denied. Limited access is enough for saving.
    const std::vector<Case> cases{
        {PHAuthorizationStatusAuthorized, PHAuthorizationStatusDenied, true, PHAuthorizationStatusAuthorized},
        {PHAuthorizationStatusLimited, PHAuthorizationStatusDenied, true, PHAuthorizationStatusLimited},
        {PHAuthorizationStatusDenied, PHAuthorizationStatusAuthorized, false, PHAuthorizationStatusDenied},
        {PHAuthorizationStatusRestricted, PHAuthorizationStatusAuthorized, false, PHAuthorizationStatusRestricted},
        {PHAuthorizationStatusNotDetermined, PHAuthorizationStatusAuthorized, true, PHAuthorizationStatusAuthorized},
        {PHAuthorizationStatusNotDetermined, PHAuthorizationStatusDenied, false, PHAuthorizationStatusDenied},
    };
    const NSData png = pngOf(3);
    for (const auto& c : cases) {
        // A new home for each row, so the count at the end is this row's 1 or 0 and not the sum of
        // the rows so far.
        NimbravaTest::ScopedTemporaryHome fresh;
        PHPhotoLibrary::setAuthorizationStatusForTesting(c.status);
        PHPhotoLibrary::setAuthorizationAnswerForTesting(c.answer);
        const Outcome outcome = change([&] { savePicture(png); });
        EXPECT_EQ(outcome.success, c.saved) << c.status << " " << c.answer;
        // Without access the block itself is skipped, so code inside a change block cannot be
        // counted on to run.
        EXPECT_EQ(outcome.blockRan, c.saved) << c.status;
        if (!c.saved) {
            ASSERT_TRUE(outcome.error);
            // Restricted access is reported with the same code as denied access.
            EXPECT_EQ(outcome.error->code, PHPhotosErrorAccessUserDenied);
        }
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), c.after);
        EXPECT_EQ(PHAsset::fetchAllAssets().size(), c.saved ? 1u : 0u);
    }
}

// A request joins the change whose block is running. Here none is, so the result is null and a
// caller must not use it unchecked.
TEST_F(PHPhotoLibraryTest, ChangeRequestsOutsideAChangeBlockAreNil) {
    EXPECT_FALSE(PHAssetCreationRequest::creationRequestForAsset());
    EXPECT_FALSE(PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("x"));
    EXPECT_TRUE(change(nullptr).success);  // an empty change is no failure
    // A change that succeeds but asks for nothing does not create the folder either.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(PHPhotoLibrary::libraryFolder()));
}

TEST_F(PHPhotoLibraryTest, AnUnreadableListReadsAsAnEmptyLibraryAndIsNotTrusted) {
    // The library makes its folder only when it first writes, so it has to be made by hand before
    // a list can be put there.
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(PHPhotoLibrary::libraryFolder(), true));
    const std::string list = PHPhotoLibrary::libraryFolder() + "/Library.json";
    // Three ways to be unusable: text that is no JSON, the right shape with identifiers that lead
    // out of the folder, and valid JSON with a number or an object where a list belongs. Each
    // reads as empty, without an error.
    for (const std::string& text :
         {std::string("not json"), std::string(R"({"assets": ["../../x"], "albums": [{"id": "../y", "title": "a"}]})"),
          std::string(R"({"assets": 5, "albums": {"id": 1}})")}) {
        NimbravaTest::writeFile(list, text);
        EXPECT_TRUE(PHAsset::fetchAllAssets().empty()) << text;
        EXPECT_TRUE(albums().empty()) << text;
    }
    // The last bad list is still on disk here. The change starts from an empty library and
    // replaces it, so the count is 1.
    EXPECT_TRUE(change([&] { savePicture(pngOf(2)); }).success);
    EXPECT_EQ(PHAsset::fetchAllAssets().size(), 1u);
}


TEST_F(PHPhotoLibraryTest, ALibraryThatRefusesChangesWritesNothingAndSaysSo) {
    PHPhotoLibrary::setRefusesChangesForTesting(true);
    // Both requests are good in themselves, so the refusal is the sole reason for failure. Unlike
    // a change without permission, the block does run, and the failure comes with the write, under
    // another code.
    const Outcome refused = change([] {
        PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Album");
        PHAssetCreationRequest::creationRequestForAsset()->addResourceWithType(PHAssetResourceTypePhoto, pngOf(2));
    });
    EXPECT_TRUE(refused.blockRan);
    EXPECT_FALSE(refused.success);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, PHPhotosErrorWriteFailed);
    EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
    EXPECT_TRUE(PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeAny).empty());
    PHPhotoLibrary::setRefusesChangesForTesting(false);
    EXPECT_TRUE(change([] { PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Album"); }).success);
}

// The assets library's view of the same albums: what its blocks heard, waited for through a future.
struct Groups {
    std::vector<std::string> names;
    // A null group marks the end of the list. It is counted, to show that the end is told once and
    // not per group.
    int ends = 0;
    std::optional<NSError> failure;
    bool onMainThread = true;
};

// Waits for whichever comes, the null group that ends the list or the failure block. Exactly one
// of them may come, as a promise can be set only once. heard and done are shared with the blocks,
// which run on the library's queue.
Groups enumerateAlbums(NSUInteger types = ALAssetsGroupAlbum) {
    auto library = NSAlloc<ALAssetsLibrary>();
    auto heard = std::make_shared<Groups>();
    auto done = std::make_shared<std::promise<void>>();
    library->enumerateGroupsWithTypes(
        types,
        [heard, done](const ALAssetsGroup::Ptr& group, bool*) {
            // Overwritten on each call, so the value left is that of the ending call. A failure
            // does not touch it, and it then stays true.
            heard->onMainThread = NSThread::isMainThread();
            if (group) {
                heard->names.push_back(group->valueForProperty(ALAssetsGroupPropertyName));
                return;
            }
            ++heard->ends;
            done->set_value();
        },
        [heard, done](const NSError& error) {
            heard->failure = error;
            done->set_value();
        });
    EXPECT_EQ(done->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return *heard;
}

// resultRan is kept apart from group because the result block may run with a null group. There are
// three outcomes: a group, a result without a group for a refused name, and a failure.
struct Added {
    bool resultRan = false;
    ALAssetsGroup::Ptr group;
    std::optional<NSError> failure;
};

// Either block ends the wait. Only after that may heard be read, since it is filled in on another
// thread.
Added addAlbum(const std::string& name) {
    auto library = NSAlloc<ALAssetsLibrary>();
    auto heard = std::make_shared<Added>();
    auto done = std::make_shared<std::promise<void>>();
    library->addAssetsGroupAlbumWithName(
        name,
        [heard, done](const ALAssetsGroup::Ptr& group) {
            heard->resultRan = true;
            heard->group = group;
            done->set_value();
        },
        [heard, done](const NSError& error) {
            heard->failure = error;
            done->set_value();
        });
    EXPECT_EQ(done->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return *heard;
}

TEST_F(PHPhotoLibraryTest, TheAssetsLibraryListsAndAddsTheSameAlbumsOffTheMainThread) {
    EXPECT_TRUE(change([] {
        PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("First");
        PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Second");
    }).success);
    const Groups before = enumerateAlbums();
    EXPECT_EQ(before.names, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(before.ends, 1);
    EXPECT_FALSE(before.onMainThread);
    // The type filter counts: asking for saved photos alone gives none of the albums, though the
    // enumeration still ends normally.
    EXPECT_TRUE(enumerateAlbums(ALAssetsGroupSavedPhotos).names.empty());

    const Added added = addAlbum("Third");
    ASSERT_TRUE(added.group);
    EXPECT_EQ(added.group->valueForProperty(ALAssetsGroupPropertyName), "Third");
    EXPECT_EQ(enumerateAlbums(ALAssetsGroupAll).names, (std::vector<std::string>{"First", "Second", "Third"}));
    const auto albums = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeAny);
    ASSERT_EQ(albums.size(), 3u);
    // Both interfaces give the album the same identifier, so they speak of one stored album and
    // not of two copies.
    EXPECT_EQ(albums[2]->localIdentifier(), added.group->valueForProperty(ALAssetsGroupPropertyPersistentID));

    // A name taken already, or one that could pass for a path: no group, nothing made.
    for (const std::string name : {"First", "a/b", ""}) {
        const Added again = addAlbum(name);
        // A refused name is not a failure: the result block runs with a null group, so a caller
        // has to look at the group as well.
        EXPECT_TRUE(again.resultRan) << name;
        EXPECT_FALSE(again.group) << name;
    }
    EXPECT_EQ(enumerateAlbums().names.size(), 3u);
}

TEST_F(PHPhotoLibraryTest, TheAssetsLibraryNeedsAccessAndFailsWhenTheLibraryRefusesChanges) {
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusDenied);
    const Groups denied = enumerateAlbums();
    ASSERT_TRUE(denied.failure);
    EXPECT_EQ(denied.failure->code, ALAssetsLibraryAccessUserDeniedError);
    // Adding needs access as well as listing.
    EXPECT_TRUE(addAlbum("Album").failure);

    // Access is given back first, so the failure below can come only from the library refusing
    // changes.
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
    PHPhotoLibrary::setRefusesChangesForTesting(true);
    const Added refused = addAlbum("Album");
    EXPECT_FALSE(refused.resultRan);
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->code, ALAssetsLibraryWriteFailedError);
    // Listing is a read and still works while changes are refused; it shows that the refused album
    // was not made.
    EXPECT_TRUE(enumerateAlbums().names.empty());
}

TEST_F(PHPhotoLibraryTest, AnAlbumAddedWhenTheEnumerationEndsIsThereForTheNextChange) {
    auto library = NSAlloc<ALAssetsLibrary>();
    // The enumeration's end adds the album within its own turn on the queue, before the change asked for next.
    library->enumerateGroupsWithTypes(
        ALAssetsGroupAlbum,
        [library](const ALAssetsGroup::Ptr& group, bool*) {
            // The null group is the end of the enumeration. Both blocks of the add may be null
            // when the caller does not care for the outcome. The lambda holds the library by
            // value, which keeps it alive until the queue has run this.
            if (!group) library->addAssetsGroupAlbumWithName("Late", nullptr, nullptr);
        },
        nullptr);
    // Written on the library's queue and read here once change() has waited for the completion. If
    // the add were queued behind the change, this would be 0.
    auto seen = std::make_shared<size_t>(0);
    EXPECT_TRUE(change([seen] {
        *seen = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeAny).size();
    }).success);
    EXPECT_EQ(*seen, 1u);
}

TEST_F(PHPhotoLibraryTest, TheAssetsLibraryStopsWhenAsked) {
    EXPECT_TRUE(change([] {
        for (const char* title : {"A", "B", "C"}) PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(title);
    }).success);
    auto library = NSAlloc<ALAssetsLibrary>();
    auto heard = std::make_shared<std::vector<std::string>>();
    library->enumerateGroupsWithTypes(
        ALAssetsGroupAlbum,
        [heard](const ALAssetsGroup::Ptr& group, bool* stop) {
            heard->push_back(group ? group->valueForProperty(ALAssetsGroupPropertyName) : "end");
            // Setting stop ends the enumeration after this call: "C" is not told, and neither is
            // the null group that would add "end". Code that waits for the end must not count on
            // it after stopping.
            if (group && group->valueForProperty(ALAssetsGroupPropertyName) == "B") *stop = true;
        },
        nullptr);
    // With no ending call to wait for, an empty change serves as the marker: once it is answered,
    // the enumeration queued before it is over and heard is no longer being written.
    EXPECT_TRUE(change(nullptr).success);  // after the enumeration on the same queue
    EXPECT_EQ(*heard, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
