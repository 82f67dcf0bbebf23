// The photo library filled from a folder at start (--photo-library DIR): which files go in, under which names,
// once; and the refusals that leave the library as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ImagePicker/TZImagePickerController.h"
#include "ImagePickerTestSupport.h"
#include "UIKitHost/HostOptions.h"
#include "UIKitHost/HostPhotoLibrary.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace NimbravaTest;

// A 1×1 black GIF.
const std::string kGIF{"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x00\x00\x00\x00\x00"
                       "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                       43};

// Dereferences without a check, so the picture must have been encoded; the explicit length keeps
// zero bytes.
std::string bytesOf(const std::optional<NSData>& data) { return std::string(data->bytes(), data->bytes() + data->length()); }

// Fills a fresh folder with three usable pictures (PNG, JPEG, GIF) and four entries to be passed
// over: a text file, a hidden picture, a directory with a picture's name and a symbolic link.
// Tests that seed it successfully therefore expect three assets.
class HostPhotoLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        clearPhotoLibrary();
        folder = makeTemporaryDirectory("photo-library-");
        writeFile(folder + "/door.png", bytesOf(UIImagePNGRepresentation(solidPicture(UIColor::redColor()))));
        writeFile(folder + "/b-yard.jpeg", bytesOf(UIImageJPEGRepresentation(solidPicture(UIColor::blueColor()), 0.9)));
        writeFile(folder + "/c-party.gif", kGIF);
        writeFile(folder + "/notes.txt", "not a picture");
        writeFile(folder + "/.hidden.png", bytesOf(UIImagePNGRepresentation(solidPicture(UIColor::greenColor()))));
        // Its name ends in ".png", so a check of the extension alone would take it for a picture.
        fs::create_directories(folder + "/inner.png");
        // The target is a good picture in the same folder; following the link would put it in
        // twice and make the count four.
        fs::create_symlink(folder + "/door.png", folder + "/link.png");
    }
    void TearDown() override {
        clearPhotoLibrary();
        // The form with an error code does not throw, so a failed removal cannot upset the
        // teardown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static std::vector<std::string> names() {
        std::vector<std::string> found;
        for (const auto& asset : PHAsset::fetchAllAssets()) found.push_back(asset->filename());
        return found;
    }
    std::string folder;
};

TEST_F(HostPhotoLibraryTest, PutsThePicturesOfTheFolderInOnceUnderTheirNames) {
    std::string error;
    size_t added = 0;
    ASSERT_TRUE(HostPhotoLibrary::seedFromFolder(folder, error, &added)) << error;
    EXPECT_EQ(added, 3u);
    // The names come in alphabetical order although door.png was written first. The stem is kept
    // and the extension put in capitals, so "b-yard.jpeg" turns into "b-yard.JPEG".
    const std::vector<std::string> expected{"b-yard.JPEG", "c-party.GIF", "door.PNG"};
    EXPECT_EQ(names(), expected);
    const auto assets = PHAsset::fetchAllAssets();
    ASSERT_EQ(assets.size(), 3u);
    // Stored as PNGs the pickers read; the GIF as its first frame.
    const auto yard = TZImageManager::photoOfAsset(assets[0]);
    ASSERT_TRUE(yard);
    // The blue went through JPEG, so it may be a little off; the other two pictures are lossless
    // and compared exactly.
    EXPECT_NEAR(pixelAt(yard, 5, 5).b, 255, 8);
    EXPECT_EQ(pixelAt(TZImageManager::photoOfAsset(assets[1]), 0, 0), kBlack);
    EXPECT_EQ(pixelAt(TZImageManager::photoOfAsset(assets[2]), 5, 5), kRed);
    // The asset still counts as a GIF for the picker, although what is stored is a still PNG.
    EXPECT_EQ(TZAssetModel::mediaTypeOfAsset(assets[1]), TZAssetModelMediaTypePhotoGif);
    // A PNG starts with one non-text byte followed by the letters "PNG", hence the offset of 1.
    EXPECT_EQ(readFile(assets[2]->filePath()).substr(1, 3), "PNG");

    // A second start in the same home adds only what is new.
    writeFile(folder + "/e-garden.png", bytesOf(UIImagePNGRepresentation(solidPicture(UIColor::greenColor()))));
    ASSERT_TRUE(HostPhotoLibrary::seedFromFolder(folder, error, &added)) << error;
    // The count is that of this call alone: the three pictures already present are skipped, giving
    // 1 and not 4.
    EXPECT_EQ(added, 1u);
    EXPECT_EQ(names().size(), 4u);
    EXPECT_EQ(names().back(), "e-garden.PNG");
}

// The folder also holds three good pictures in each case, so an empty library afterwards shows
// that one bad file stops the whole batch.
TEST_F(HostPhotoLibraryTest, RefusesWhatItCannotStoreAndAddsNothing) {
    struct Case {
        std::string file, contents, error;
    };
    // Both files carry a picture's extension, so they are refused for their contents. The GIF
    // keeps 10 bytes: its signature and screen size, but no frame.
    const std::vector<Case> cases{
        {"broken.png", "not a picture", "is no PNG, JPEG or GIF picture"},
        {"cut.gif", kGIF.substr(0, 10), "is no PNG, JPEG or GIF picture"},
    };
    for (const auto& c : cases) {
        writeFile(folder + "/" + c.file, c.contents);
        std::string error;
        // Starts at a value no run here would give, to show that a failure sets the count to 0.
        size_t added = 7;
        EXPECT_FALSE(HostPhotoLibrary::seedFromFolder(folder, error, &added)) << c.file;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(added, 0u);
        EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
        // Otherwise the next case could fail because of this file instead of its own.
        fs::remove(folder + "/" + c.file);
    }
    std::string error;
    EXPECT_FALSE(HostPhotoLibrary::seedFromFolder(folder + "/missing", error));
    EXPECT_EQ(error, "cannot read the folder " + folder + "/missing");

    PHPhotoLibrary::setRefusesChangesForTesting(true);
    EXPECT_FALSE(HostPhotoLibrary::seedFromFolder(folder, error));
    EXPECT_NE(error.find("the photo library refused the pictures"), std::string::npos) << error;
    // The switch is static and would outlast this test. Only EXPECT checks stand between setting
    // and resetting it, so a failed check cannot skip this line.
    PHPhotoLibrary::setRefusesChangesForTesting(false);
    EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
}

TEST_F(HostPhotoLibraryTest, TheProgramOption) {
    HostOptions options;
    std::string error;
    // The folder may follow as a separate argument or after an equals sign; both must store the
    // same path.
    ASSERT_TRUE(HostOptions::parse({"--photo-library", folder}, options, error)) << error;
    EXPECT_EQ(options.photoLibrary, folder);
    ASSERT_TRUE(HostOptions::parse({"--photo-library=" + folder}, options, error)) << error;
    EXPECT_EQ(options.photoLibrary, folder);
    ASSERT_TRUE(options.applyPhotoLibrary(error)) << error;
    EXPECT_EQ(names().size(), 3u);
    // An empty value is refused in the same way as a missing one, so a stray "=" is not taken for
    // a folder.
    EXPECT_FALSE(HostOptions::parse({"--photo-library="}, options, error));
    EXPECT_EQ(error, "--photo-library needs a folder");
    EXPECT_FALSE(HostOptions::parse({"--photo-library"}, options, error));
    // Without the option the library stays as it is.
    ASSERT_TRUE(HostOptions::parse({}, options, error));
    EXPECT_TRUE(options.applyPhotoLibrary(error));
    // Still the three added above: applying options without a folder succeeds and neither adds nor
    // removes anything.
    EXPECT_EQ(names().size(), 3u);
    EXPECT_NE(HostOptions::usage("NimbravaPro").find("--photo-library DIR"), std::string::npos);
}

}  // namespace
