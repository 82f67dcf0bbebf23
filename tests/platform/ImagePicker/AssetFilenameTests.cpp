// The asset's file name the pickers read: the name a picture came with, kept across reads of the library,
// and a plain one when none or an unusable one was given.
#include <gtest/gtest.h>

#include "ImagePickerTestSupport.h"
#include "Photos/PHPhotoLibrary.h"
#include "support/TestSupport.h"

namespace {

using namespace NimbravaTest;

// The library is shared by the whole process, so it is emptied before each test and again
// afterwards, leaving nothing for other suites to find.
class AssetFilenameTest : public testing::Test {
protected:
    void SetUp() override { clearPhotoLibrary(); }
    void TearDown() override { clearPhotoLibrary(); }
};

TEST_F(AssetFilenameTest, KeepsAUsableOriginalNameElseAPlainOne) {
    const auto png = *UIImagePNGRepresentation(solidPicture(UIColor::redColor()));
    struct Case {
        std::optional<std::string> given;
        bool kept;
    };
    // The refused names cover a missing and an empty one, a path that climbs out of its folder, a
    // control character, bytes that are not UTF-8 and a name of 300 characters. Non-ASCII text is
    // kept as long as it is valid.
    const std::vector<Case> cases{
        {"IMG_0002.GIF", true},
        {"门口.JPG", true},
        {std::nullopt, false},
        {"", false},
        {"../../etc/passwd", false},
        {"line\nbreak.PNG", false},
        {std::string("\xff\xfe.PNG"), false},
        {std::string(300, 'a'), false},
    };
    for (const auto& c : cases) {
        // Each case expects exactly one asset, so the previous one has to go first.
        clearPhotoLibrary();
        // The helper returns the change's error, so false means that it succeeded.
        EXPECT_FALSE(runLibraryChange([&] {
            auto request = PHAssetCreationRequest::creationRequestForAsset();
            if (c.given) {
                PHAssetResourceCreationOptions options{*c.given};
                request->addResourceWithType(PHAssetResourceTypePhoto, png, &options);
            } else {
                request->addResourceWithType(PHAssetResourceTypePhoto, png);
            }
        }));
        const auto assets = PHAsset::fetchAllAssets();
        ASSERT_EQ(assets.size(), 1u);
        // The plain name is the asset's identifier with ".PNG"; the file on disk uses the same
        // identifier with a lower-case ".png".
        const std::string expected = c.kept ? *c.given : assets[0]->localIdentifier() + ".PNG";
        EXPECT_EQ(assets[0]->filename(), expected) << c.given.value_or("(none)");
        EXPECT_EQ(assets[0]->valueForKey("filename"), expected);
        // An unknown key gives an empty string, not a failure.
        EXPECT_EQ(assets[0]->valueForKey("other"), "");
        EXPECT_EQ(assets[0]->mediaType(), PHAssetMediaTypeImage);
        // The file itself stays under the library's own name.
        EXPECT_EQ(assets[0]->filePath(), PHPhotoLibrary::libraryFolder() + "/" + assets[0]->localIdentifier() + ".png");
    }
}

// The album takes the asset's placeholder within the same change, before the asset itself can be
// fetched. Fetching through the album must then give the name that was kept for the asset.
TEST_F(AssetFilenameTest, AlbumsGiveTheSameNames) {
    const auto png = *UIImagePNGRepresentation(solidPicture(UIColor::blueColor()));
    EXPECT_FALSE(runLibraryChange([&] {
        PHAssetResourceCreationOptions options{"IMG_0007.GIF"};
        auto picture = PHAssetCreationRequest::creationRequestForAsset();
        picture->addResourceWithType(PHAssetResourceTypePhoto, png, &options);
        auto album = PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Nimbrava");
        album->addAssets({picture->placeholderForCreatedAsset()});
    }));
    const auto albums = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeAny);
    ASSERT_EQ(albums.size(), 1u);
    const auto inAlbum = PHAsset::fetchAssetsInAssetCollection(albums[0]);
    ASSERT_EQ(inAlbum.size(), 1u);
    EXPECT_EQ(inAlbum[0]->filename(), "IMG_0007.GIF");
}

}  // namespace
