// The image picker over the photo library: picking in order of selection, the maximum, pre-selection,
// renumbering, cancel, the preview mode, the GIF page, refused access and an empty library.
#include <gtest/gtest.h>

#include "ImagePicker/TZImagePickerController.h"
#include "ImagePickerTestSupport.h"
#include "UIKit/UIButton.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "support/Pixels.h"

namespace {

using namespace NimbravaTest;

// Assets are compared by identifier and not by pointer, because a fresh fetch gives other objects
// for the same pictures. A null asset reads as "nil", so a list with a hole in it still compares.
std::vector<std::string> identifiers(const std::vector<PHAsset::Ptr>& assets) {
    std::vector<std::string> ids;
    for (const auto& asset : assets) ids.push_back(asset ? asset->localIdentifier() : "nil");
    return ids;
}

// The selection number a grid cell shows ("" when none).
std::string numberOn(const UIView::Ptr& cell) {
    // Walks the cell depth first and stops at the first visible label whose text starts with a
    // digit. It is a std::function because the lambda has to call itself through the captured
    // name.
    std::function<std::string(const UIView::Ptr&)> find = [&](const UIView::Ptr& view) -> std::string {
        // The cast keeps bytes above 127 from reaching isdigit as negative numbers, which is
        // undefined behaviour.
        if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && !label->isHidden() && !label->text().empty() &&
                                                                    std::isdigit(static_cast<unsigned char>(label->text()[0])))
            return label->text();
        for (const auto& child : view->subviews())
            if (auto text = find(child); !text.empty()) return text;
        return "";
    };
    // A null cell also gives "", so "" alone does not tell a cell without a number from a cell
    // that is not there.
    return cell ? find(cell) : "";
}

class TZImagePickerControllerTest : public ImagePickerTest {
protected:
    // The index is the place in the grid, not the order of selection; the cell is looked up anew
    // on each call.
    std::string numberOfCell(NSInteger index) { return numberOn(viewWithIdentifier(window, "pickerAsset" + std::to_string(index))); }
    std::vector<std::string> numbers(NSInteger count) {
        std::vector<std::string> shown;
        for (NSInteger i = 0; i < count; ++i) shown.push_back(numberOfCell(i));
        return shown;
    }
    static UIButton::Ptr doneOf(const TZImagePickerController::Ptr& picker) { return picker->photoPickerPage()->doneButton(); }
};

// Follows one selection from the taps to the delegate and the block. Both must get the same
// assets, in the order of the taps and not of the library.
TEST_F(TZImagePickerControllerTest, PicksInTheOrderOfSelectionAndHandsPicturesWithTheirAssets) {
    const auto assets = addPictures({"IMG_0001.PNG", "IMG_0002.PNG", "IMG_0003.PNG", "IMG_0004.PNG"});
    auto picker = presentGrid();
    std::vector<std::string> handled;
    // The block writes into a local by reference, so the vector has to outlive the calls the
    // picker makes through it.
    picker->didFinishPickingPhotosHandle = [&](const auto&, const auto& picked, bool) { handled = identifiers(picked); };
    ASSERT_EQ(picker->photoPickerPage()->models().size(), 4u);
    EXPECT_FALSE(doneOf(picker)->isEnabled());
    // Cell 2 is tapped first and shows 1, cell 0 shows 2 and cell 3 shows 3. Read by place in the
    // grid that is "2", "", "1", "3", with cell 1 left blank.
    for (NSInteger index : {2, 0, 3}) ASSERT_TRUE(tap("pickerAsset" + std::to_string(index)));
    EXPECT_EQ(numbers(4), (std::vector<std::string>{"2", "", "1", "3"}));
    EXPECT_TRUE(doneOf(picker)->isEnabled());
    EXPECT_EQ(doneOf(picker)->currentTitle(), "Done(3)");
    ASSERT_TRUE(tap("pickerDone"));

    EXPECT_EQ(pickerDelegate->finishes, 1);
    const std::vector<std::string> expected{assets[2]->localIdentifier(), assets[0]->localIdentifier(), assets[3]->localIdentifier()};
    EXPECT_EQ(identifiers(pickerDelegate->assets), expected);
    EXPECT_EQ(handled, expected);
    ASSERT_EQ(pickerDelegate->photos.size(), 3u);
    // Each picture is its asset's: blue, red, yellow.
    EXPECT_EQ(pixelAt(pickerDelegate->photos[0], 5, 5), kBlue);
    EXPECT_EQ(pixelAt(pickerDelegate->photos[1], 5, 5), kRed);
    // Read with alpha first, this is opaque yellow: alpha 255, red 255, green 255, blue 0.
    EXPECT_EQ(pixelAt(pickerDelegate->photos[2], 5, 5), (Pixel{255, 255, 255, 0}));
    // The delegate had its answer right after the tap, but that the picker has left the screen is
    // checked only after settling.
    settle();
    EXPECT_FALSE(presented());
    // Done again after finishing tells nobody twice.
    picker->finishPicking();
    EXPECT_EQ(pickerDelegate->finishes, 1);
}

// Each row opens a new picker over the same four pictures and cancels it before the next row, so
// no selection is carried over.
TEST_F(TZImagePickerControllerTest, StopsAtTheMaximumWithATip) {
    struct Case {
        NSInteger maximum;
        std::vector<NSInteger> taps;
        std::vector<std::string> shown;
        bool tip;
    };
    // In the second row the tap on cell 0 is refused and does not replace cell 3. In the third,
    // the second tap on cell 2 brings the count from 3 down to 2, so cell 3 becomes number 3 and
    // the maximum is never passed; that is why no tip is due.
    const std::vector<Case> cases{
        {3, {0, 1, 2, 3}, {"1", "2", "3", ""}, true},
        {1, {3, 0}, {"", "", "", "1"}, true},
        {3, {0, 1, 2, 2, 3}, {"1", "2", "", "3"}, false},  // a freed place can be taken again
    };
    addPictures({"A.PNG", "B.PNG", "C.PNG", "D.PNG"});
    for (const auto& c : cases) {
        auto picker = presentGrid(c.maximum);
        for (NSInteger index : c.taps) ASSERT_TRUE(tap("pickerAsset" + std::to_string(index)));
        EXPECT_EQ(numbers(4), c.shown) << c.maximum;
        EXPECT_EQ(picker->tipText().empty(), !c.tip);
        if (c.tip) {
            EXPECT_EQ(picker->tipText(), "Select a maximum of " + std::to_string(c.maximum) + " photos");
        }
        // The tip has to go away by itself within two seconds. In the row without a tip the text
        // simply stays empty.
        UIEventInjector::advance(2);
        EXPECT_TRUE(picker->tipText().empty());
        ASSERT_TRUE(tap("pickerCancel"));
        settle();
    }
}

TEST_F(TZImagePickerControllerTest, PreSelectsTheChosenAssetsByIdentifier) {
    const auto assets = addPictures({"A.PNG", "B.PNG", "C.PNG", "D.PNG"});
    // Made as a page usually is, initialised first.
    auto picker = NSNew<TZImagePickerController>();
    picker->initWithMaxImagesCount(3, 3, pickerDelegate, true);
    picker->showSelectedIndex = true;
    // Fresh fetches: other objects for the same pictures, and one asset twice.
    auto again = PHAsset::fetchAllAssets();
    // The repeated asset counts once, so again[3] is number 1 and again[1] is number 2. If it
    // counted twice, the maximum of 3 would be used up and the tap on cell 0 below would be
    // refused.
    picker->setSelectedAssets({again[3], again[1], again[3]});
    present(picker);
    EXPECT_EQ(numbers(4), (std::vector<std::string>{"", "2", "", "1"}));
    ASSERT_TRUE(tap("pickerAsset0"));
    EXPECT_EQ(numbers(4), (std::vector<std::string>{"3", "2", "", "1"}));
    ASSERT_TRUE(tap("pickerDone"));
    // The pre-selected assets come first, in the order they were given, and the one tapped
    // afterwards follows them.
    EXPECT_EQ(identifiers(pickerDelegate->assets),
              (std::vector<std::string>{assets[3]->localIdentifier(), assets[1]->localIdentifier(), assets[0]->localIdentifier()}));
    settle();
}

TEST_F(TZImagePickerControllerTest, DeselectingRenumbersTheRest) {
    const auto assets = addPictures({"A.PNG", "B.PNG", "C.PNG", "D.PNG"});
    auto picker = presentGrid();
    for (NSInteger index : {0, 1, 2}) ASSERT_TRUE(tap("pickerAsset" + std::to_string(index)));
    // Dropping number 1 moves the others down by one: cell 1 goes from 2 to 1 and cell 2 from 3 to
    // 2.
    ASSERT_TRUE(tap("pickerAsset0"));
    EXPECT_EQ(numbers(4), (std::vector<std::string>{"", "1", "2", ""}));
    EXPECT_EQ(doneOf(picker)->currentTitle(), "Done(2)");
    ASSERT_TRUE(tap("pickerAsset1"));
    ASSERT_TRUE(tap("pickerAsset2"));
    EXPECT_EQ(numbers(4), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_FALSE(doneOf(picker)->isEnabled());
    // The tap itself succeeds even though the button is disabled; it is the count of finishes,
    // still 0, that shows nothing was delivered.
    ASSERT_TRUE(tap("pickerDone"));
    EXPECT_EQ(pickerDelegate->finishes, 0);
    // After the selection has been emptied the numbering starts afresh, so cell 3 is handed over
    // before cell 1.
    ASSERT_TRUE(tap("pickerAsset3"));
    ASSERT_TRUE(tap("pickerAsset1"));
    ASSERT_TRUE(tap("pickerDone"));
    EXPECT_EQ(identifiers(pickerDelegate->assets),
              (std::vector<std::string>{assets[3]->localIdentifier(), assets[1]->localIdentifier()}));
    settle();
}

TEST_F(TZImagePickerControllerTest, CancelTellsTheDelegateAndKeepsNothing) {
    addPictures({"A.PNG", "B.PNG"});
    auto picker = presentGrid();
    std::vector<std::string> handled;
    // If cancelling handed the selection on, this block would fill the list with the identifier of
    // the picture tapped below.
    picker->didFinishPickingPhotosHandle = [&](const auto&, const auto& picked, bool) { handled = identifiers(picked); };
    ASSERT_TRUE(tap("pickerAsset1"));
    ASSERT_TRUE(tap("pickerCancel"));
    EXPECT_EQ(pickerDelegate->cancels, 1);
    EXPECT_EQ(pickerDelegate->finishes, 0);
    EXPECT_TRUE(handled.empty());
    settle();
    EXPECT_FALSE(presented());
    // Done after a cancel delivers nothing.
    picker->finishPicking();
    // A second cancel adds nothing either: once the picker has answered, neither method reaches
    // the delegate again.
    picker->cancelButtonClick();
    EXPECT_EQ(pickerDelegate->finishes, 0);
    EXPECT_EQ(pickerDelegate->cancels, 1);
}

// Here the picker starts from given assets and pictures and opens on the preview page instead of
// the grid. All given pictures begin selected.
TEST_F(TZImagePickerControllerTest, ThePreviewModeOpensOnTheIndexAndHandsBackTheGivenPictures) {
    const auto assets = addPictures({"A.PNG", "B.PNG", "C.PNG"});
    const std::vector<UIImage::Ptr> photos{solidPicture(UIColor::redColor()), solidPicture(UIColor::greenColor()),
                                           solidPicture(UIColor::blueColor())};
    struct Case {
        NSInteger index, opened;
    };
    // The starting index is held within the pictures: of three, -4 opens the first (0), 9 opens
    // the last (2) and 1 stays as it is.
    for (const auto& c : std::vector<Case>{{1, 1}, {-4, 0}, {9, 2}}) {
        auto picker = NSAlloc<TZImagePickerController>();
        picker->initWithSelectedAssets(assets, photos, c.index);
        picker->showSelectedIndex = true;
        // This way of setting up takes no delegate, so it is given separately, before the picker
        // is shown and can answer.
        picker->pickerDelegate = pickerDelegate;
        present(picker);
        auto preview = std::dynamic_pointer_cast<TZPhotoPreviewController>(picker->topViewController());
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->currentIndex(), c.opened);
        EXPECT_EQ(preview->numberOfPictures(), 3);
        // Compares pointers: the page must show the very object it was given, not an equal picture
        // loaded from the library.
        EXPECT_EQ(preview->imageView()->image(), photos[size_t(c.opened)]);
        EXPECT_EQ(preview->selectButton()->currentTitle(), std::to_string(c.opened + 1));
        ASSERT_TRUE(tap("pickerCancel"));
        settle();
    }
    // One cancel for each of the three rows; the delegate is shared, so its counts add up over the
    // pickers of a test.
    EXPECT_EQ(pickerDelegate->cancels, 3);

    // Dropping the middle one hands back the other two, the very pictures given.
    auto picker = NSAlloc<TZImagePickerController>();
    picker->initWithSelectedAssets(assets, photos, 1);
    picker->showSelectedIndex = true;
    picker->pickerDelegate = pickerDelegate;
    present(picker);
    auto preview = std::dynamic_pointer_cast<TZPhotoPreviewController>(picker->topViewController());
    // Deselects the picture on show, the middle one. Its number goes blank, the count falls from 3
    // to 2, and the last picture, number 3 until now, becomes number 2.
    ASSERT_TRUE(tap("pickerSelect"));
    EXPECT_EQ(preview->selectButton()->currentTitle(), "");
    EXPECT_EQ(preview->doneButton()->currentTitle(), "Done(2)");
    preview->setCurrentIndex(2);
    EXPECT_EQ(preview->selectButton()->currentTitle(), "2");
    ASSERT_TRUE(tap("pickerDone"));
    EXPECT_EQ(identifiers(pickerDelegate->assets),
              (std::vector<std::string>{assets[0]->localIdentifier(), assets[2]->localIdentifier()}));
    ASSERT_EQ(pickerDelegate->photos.size(), 2u);
    EXPECT_EQ(pickerDelegate->photos[0], photos[0]);
    EXPECT_EQ(pickerDelegate->photos[1], photos[2]);
    settle();
}

TEST_F(TZImagePickerControllerTest, ThePreviewModeKeepsPicturesAndAssetsPaired) {
    const auto assets = addPictures({"A.PNG", "B.PNG"});
    // Two assets but one picture make a single pair, so the starting index 1 given below is
    // brought back to 0.
    const std::vector<UIImage::Ptr> photos{solidPicture(UIColor::redColor())};
    auto picker = NSAlloc<TZImagePickerController>();
    // More assets than pictures, and a missing asset: only whole pairs are shown.
    picker->initWithSelectedAssets({assets[0], assets[1]}, photos, 1);
    picker->pickerDelegate = pickerDelegate;
    present(picker);
    auto preview = std::dynamic_pointer_cast<TZPhotoPreviewController>(picker->topViewController());
    EXPECT_EQ(preview->numberOfPictures(), 1);
    EXPECT_EQ(preview->currentIndex(), 0);
    ASSERT_TRUE(tap("pickerDone"));
    EXPECT_EQ(identifiers(pickerDelegate->assets), (std::vector<std::string>{assets[0]->localIdentifier()}));
    settle();

    auto empty = NSAlloc<TZImagePickerController>();
    // With a null asset and no picture there is no pair at all. The preview still opens, with
    // nothing in it, and can be cancelled.
    empty->initWithSelectedAssets({nullptr}, {}, 0);
    empty->pickerDelegate = pickerDelegate;
    present(empty);
    EXPECT_EQ(std::dynamic_pointer_cast<TZPhotoPreviewController>(empty->topViewController())->numberOfPictures(), 0);
    ASSERT_TRUE(tap("pickerCancel"));
    settle();
}

TEST_F(TZImagePickerControllerTest, TheGifPageShowsTheAssetAndGoesOnCancel) {
    // The colours go by position, the first picture red and the second green; the pixel check on
    // the GIF page below relies on it.
    const auto assets = addPictures({"IMG_0001.PNG", "IMG_0002.GIF", "party.gif"});
    EXPECT_EQ(TZAssetModel::mediaTypeOfAsset(assets[0]), TZAssetModelMediaTypePhoto);
    EXPECT_EQ(TZAssetModel::mediaTypeOfAsset(assets[1]), TZAssetModelMediaTypePhotoGif);
    // The name must hold "GIF" as written.
    EXPECT_EQ(TZAssetModel::mediaTypeOfAsset(assets[2]), TZAssetModelMediaTypePhoto);
    EXPECT_EQ(assets[1]->valueForKey("filename"), "IMG_0002.GIF");

    // The page is shown straight from the root controller, without a picker around it, so its
    // cancel has to dismiss the page on its own.
    auto page = NSNew<TZGifPhotoPreviewController>();
    page->model = TZAssetModel::modelWithAsset(assets[1], TZAssetModelMediaTypePhotoGif);
    page->setModalPresentationStyle(UIModalPresentationFullScreen);
    rootViewController->presentViewController(page, false);
    // The image view gets its frame in the layout pass, so its width is compared with the window's
    // only after this.
    window->layoutIfNeeded();
    ASSERT_TRUE(page->imageView()->image());
    EXPECT_EQ(pixelAt(page->imageView()->image(), 3, 3), kGreen);
    EXPECT_EQ(page->imageView()->frame().size.width, window->bounds().size.width);
    ASSERT_TRUE(tap("pickerCancel"));
    settle();
    EXPECT_FALSE(presented());
}

// The answer depends on the whole selection: one GIF alone goes to the GIF block and the
// delegate's GIF call, and leaves the list of photo assets empty.
TEST_F(TZImagePickerControllerTest, ASingleGifGoesToTheGifAnswerAndAmongPhotosToThePhotos) {
    const auto assets = addPictures({"IMG_0001.PNG", "IMG_0002.GIF"});
    auto picker = presentGrid();
    int gifHandled = 0;
    picker->didFinishPickingGifImageHandle = [&](const auto&, const auto&) { ++gifHandled; };
    ASSERT_TRUE(tap("pickerAsset1"));
    ASSERT_TRUE(tap("pickerDone"));
    EXPECT_EQ(gifHandled, 1);
    ASSERT_TRUE(pickerDelegate->gifAsset);
    EXPECT_EQ(pickerDelegate->gifAsset->localIdentifier(), assets[1]->localIdentifier());
    EXPECT_EQ(pixelAt(pickerDelegate->gifImage, 3, 3), kGreen);
    EXPECT_TRUE(pickerDelegate->assets.empty());
    settle();

    // Now the same GIF is chosen together with a photo. Both go to the photo answer, the GIF first
    // because it was tapped first.
    presentGrid();
    ASSERT_TRUE(tap("pickerAsset1"));
    ASSERT_TRUE(tap("pickerAsset0"));
    ASSERT_TRUE(tap("pickerDone"));
    EXPECT_EQ(identifiers(pickerDelegate->assets),
              (std::vector<std::string>{assets[1]->localIdentifier(), assets[0]->localIdentifier()}));
    settle();
}

TEST_F(TZImagePickerControllerTest, WithoutAccessShowsATipAndPicksNothing) {
    addPictures({"A.PNG", "B.PNG"});
    for (auto status : {PHAuthorizationStatusDenied, PHAuthorizationStatusRestricted}) {
        PHPhotoLibrary::setAuthorizationStatusForTesting(status);
        auto picker = presentGrid();
        auto grid = picker->photoPickerPage();
        EXPECT_TRUE(grid->models().empty()) << status;
        // Without access there is no collection view at all, unlike an empty library, where the
        // view exists and has no items.
        EXPECT_FALSE(grid->collectionView());
        EXPECT_FALSE(viewWithIdentifier(window, "pickerAsset0"));
        EXPECT_NE(grid->tipLabel()->text().find("access your photos"), std::string::npos);
        EXPECT_FALSE(grid->doneButton()->isEnabled());
        ASSERT_TRUE(tap("pickerDone"));
        EXPECT_EQ(pickerDelegate->finishes, 0);
        ASSERT_TRUE(tap("pickerCancel"));
        settle();
    }
    // One cancel for each of the two refused states, counted on the same delegate.
    EXPECT_EQ(pickerDelegate->cancels, 2);
    // Limited access reads the library.
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusLimited);
    EXPECT_EQ(presentGrid()->photoPickerPage()->models().size(), 2u);
    ASSERT_TRUE(tap("pickerCancel"));
    settle();
}

// No pictures are added here. Access is granted, so the grid is built with zero items and the
// label gives a different text from the one for refused access.
TEST_F(TZImagePickerControllerTest, AnEmptyLibrarySaysSo) {
    auto picker = presentGrid();
    auto grid = picker->photoPickerPage();
    EXPECT_TRUE(grid->models().empty());
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_FALSE(grid->tipLabel()->isHidden());
    EXPECT_EQ(grid->tipLabel()->text(), "No photos");
    EXPECT_FALSE(grid->doneButton()->isEnabled());
    ASSERT_TRUE(tap("pickerCancel"));
    settle();
}

TEST_F(TZImagePickerControllerTest, OrdersByModificationDateAndHonoursTheKinds) {
    const auto assets = addPictures({"A.PNG", "B.GIF", "C.PNG"});
    struct Case {
        bool ascending, images, gifs;
        std::vector<std::string> shown;
    };
    // The expected lists take A, B and C to be in rising order of modification date. Switching
    // images off leaves the GIF alone, and switching both kinds off leaves an empty grid.
    const std::vector<Case> cases{
        {true, true, true, {"A.PNG", "B.GIF", "C.PNG"}},
        {false, true, true, {"C.PNG", "B.GIF", "A.PNG"}},
        {true, false, true, {"B.GIF"}},
        {true, false, false, {}},
    };
    for (const auto& c : cases) {
        auto picker = NSAlloc<TZImagePickerController>();
        picker->initWithMaxImagesCount(3, 3, pickerDelegate, true);
        // The sorting and the kinds are set before the picker is presented, so they are in place
        // when the page lists its models.
        picker->sortAscendingByModificationDate = c.ascending;
        picker->allowPickingImage = c.images;
        picker->allowPickingGif = c.gifs;
        present(picker);
        std::vector<std::string> shown;
        for (const auto& model : picker->photoPickerPage()->models()) shown.push_back(model->asset->filename());
        // On a failure the three flags print as digits, so 101 stands for the row that shows only
        // the GIF.
        EXPECT_EQ(shown, c.shown) << c.ascending << c.images << c.gifs;
        ASSERT_TRUE(tap("pickerCancel"));
        settle();
    }
}

TEST_F(TZImagePickerControllerTest, AssetsTheDelegateRefusesAreCoveredAndCannotBeChosen) {
    addPictures({"A.PNG", "B.PNG"});
    pickerDelegate->refusedName = "B.PNG";
    auto picker = presentGrid();
    // The colour is set with the picker already up, and the cell must show it all the same.
    picker->cannotSelectLayerColor = UIColor::colorWithWhite(1, 0.8);
    // The tap finds the cell and succeeds; the refusal shows in the selection, which stays empty,
    // and in the missing number.
    ASSERT_TRUE(tap("pickerAsset1"));
    EXPECT_TRUE(picker->selectedModels().empty());
    EXPECT_EQ(numberOfCell(1), "");
    // The covered cell is whitened: white at 80 % over its green.
    auto cell = viewWithIdentifier(window, "pickerAsset1");
    // The cell's frame is needed in window coordinates, because the pixel is read from the picture
    // of the window. Red and blue come to 0.8 x 255 = 204, and green stays at 255 because both
    // layers have it in full.
    const CGRect frame = cell->convertRectToView(cell->bounds(), window);
    const Pixel covered = windowPixel(frame.origin.x + 10, frame.origin.y + frame.size.height - 10);
    EXPECT_NEAR(covered.r, 204, 3);
    EXPECT_NEAR(covered.g, 255, 3);
    EXPECT_NEAR(covered.b, 204, 3);
    ASSERT_TRUE(tap("pickerAsset0"));
    EXPECT_EQ(numberOfCell(0), "1");
    ASSERT_TRUE(tap("pickerCancel"));
    settle();
}

TEST_F(TZImagePickerControllerTest, TheGridWithNumbersAsAPicture) {
    addPictures({"IMG_0001.PNG", "IMG_0002.GIF", "IMG_0003.PNG", "IMG_0004.PNG", "IMG_0005.PNG"});
    // The strip's look: a white opaque bar with black texts.
    auto picker = NSAlloc<TZImagePickerController>();
    picker->initWithMaxImagesCount(3, 3, pickerDelegate, true);
    picker->showSelectedIndex = true;
    picker->allowPickingGif = true;
    picker->photoSelImageName = "rt_pzt_slider_icon";
    picker->naviBgColor = UIColor::whiteColor();
    picker->naviBarTranslucent = false;
    picker->naviTitleColor = UIColor::blackColor();
    picker->barItemTextColor = UIColor::blackColor();
    present(picker);
    EXPECT_EQ(hex(picker->navigationBar()->barTintColor()), "#FFFFFF");
    EXPECT_FALSE(picker->navigationBar()->isTranslucent());
    // The maximum is 3, so all three taps are taken: cell 3 is number 1, cell 0 number 2 and cell
    // 4 number 3.
    for (NSInteger index : {3, 0, 4}) ASSERT_TRUE(tap("pickerAsset" + std::to_string(index)));
    window->layoutIfNeeded();
    // The picture is saved to be looked at and is not compared with another one; the checks below
    // measure the views themselves.
    savePNG(window->snapshotBitmap().get(), "image-picker-grid.png");
    // Three columns of equal cells.
    auto first = viewWithIdentifier(window, "pickerAsset0"), third = viewWithIdentifier(window, "pickerAsset2"),
         fourth = viewWithIdentifier(window, "pickerAsset3");
    // For a window 375 wide this gives (375 - 16) / 3 = 119.67; the tolerance of 1 leaves room for
    // rounding.
    EXPECT_NEAR(first->frame().size.width, (window->bounds().size.width - 16) / 3, 1);
    EXPECT_GT(third->frame().origin.x, first->frame().origin.x);
    // The fourth cell lies under the first, at the same x and further down, so a row holds exactly
    // three.
    EXPECT_EQ(fourth->frame().origin.x, first->frame().origin.x);
    EXPECT_GT(fourth->frame().origin.y, first->frame().origin.y);
    EXPECT_EQ(numbers(5), (std::vector<std::string>{"2", "", "", "1", "3"}));
    ASSERT_TRUE(tap("pickerCancel"));
    settle();
}

}  // namespace
