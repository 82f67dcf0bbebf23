// The feedback form's picture strip over the photo library stand-in: the picker it opens and with what
// settings, the result replacing the selection, the preview and the GIF page, removals at one, two and three
// pictures, and taps that come while a removal is still running.
#include <gtest/gtest.h>

#include "FeedbackFormTestSupport.h"

namespace {

using namespace FeedbackFormTest;

// Drives the strip by taps and by direct calls on its handlers, then compares the places where one
// selection shows: the strip's own arrays, the view model's uploadArray, the header's count and
// the tiles. The library is filled before the form opens, and pictures reach the strip through the
// picker's result. A removal changes the arrays at once, while an animated one ends when the run
// loop turns. Helpers that lay out also turn that loop, so the tests that look at a running
// removal fetch their buttons first and avoid those helpers until it is checked.
class SAFeedbackSelectPicCellTest : public FeedbackFormPageTest {
protected:
    // The form opened over a library of these pictures, and the grid's pictures at the indices chosen.
    void openWith(const std::vector<std::string>& names, const std::vector<NSInteger>& chosen) {
        // The grid shows the oldest picture first, so a grid index is the position in this list of
        // names: {1, 0} picks the second name, then the first.
        addPictures(names);
        open();
        // An empty list must skip choose(), which would open the picker and finish it with nothing
        // picked.
        if (!chosen.empty()) choose(chosen);
    }
    size_t uploadCount() { return form->feedbackViewModel()->uploadArray().size(); }
    // Tile i's picture is the asset's picture (by its colour at the centre).
    std::vector<bool> tileShowsPicture() {
        std::vector<bool> shown;
        // The add tile gives false because its add icon is visible. A null entry from tiles(), for
        // a cell that is absent or of another class, gives false as well.
        for (const auto& tile : tiles()) shown.push_back(tile && tile->photoImageView()->image() && tile->addPicImageView()->isHidden());
        return shown;
    }
};

TEST_F(SAFeedbackSelectPicCellTest, TheAddTileOpensThePickerWithTheStripsSettings) {
    const auto assets = addPictures({"IMG_0001.PNG", "IMG_0002.PNG"});
    open();
    ASSERT_TRUE(tap("feedbackAddPicture"));
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->maxImagesCount, 3);
    EXPECT_EQ(picker->columnNumber, 3);
    // The picker holds its delegate weakly, so the strip has to be alive for the comparison on the
    // next line to mean anything.
    EXPECT_FALSE(picker->pickerDelegate.expired());
    // The cast takes the address of the cell's delegate part, so equality shows that the picker
    // reports to this very strip.
    EXPECT_EQ(picker->pickerDelegate.lock().get(), static_cast<TZImagePickerControllerDelegate*>(pictures().get()));
    EXPECT_TRUE(picker->allowPickingImage);
    EXPECT_FALSE(picker->allowPickingVideo);
    EXPECT_TRUE(picker->allowPickingGif);
    EXPECT_TRUE(picker->allowPickingOriginalPhoto);
    EXPECT_FALSE(picker->allowPickingMultipleVideo);
    EXPECT_TRUE(picker->sortAscendingByModificationDate);
    EXPECT_TRUE(picker->showSelectedIndex);
    EXPECT_FALSE(picker->showSelectBtn);
    EXPECT_EQ(picker->photoSelImageName, "rt_pzt_slider_icon");
    EXPECT_EQ(picker->photoNumberIconImageName, "rt_pzt_slider_icon");
    EXPECT_EQ(picker->photoOriginSelImageName, "rt_pzt_slider_icon");
    EXPECT_FALSE(picker->naviBarTranslucent);
    EXPECT_TRUE(picker->showPhotoCannotSelectLayer);
    EXPECT_TRUE(picker->allowCrop);
    EXPECT_TRUE(picker->needCircleCrop);
    EXPECT_EQ(picker->videoMaximumDuration, 10);
    EXPECT_EQ(picker->cropRect.origin.x, 30);
    EXPECT_EQ(picker->modalPresentationStyle(), UIModalPresentationFullScreen);
    ASSERT_TRUE(picker->photoPickerPage()) << "the picker opens on the grid";
    EXPECT_TRUE(picker->selectedAssets().empty());
    // Cancelling goes through the picker's own button handler; settle() then gives the dismissal
    // time to finish before the strip is read.
    picker->cancelButtonClick();
    settle(1);
    EXPECT_TRUE(pictures()->selectedPhotos()->empty()) << "cancelling changes nothing";
    EXPECT_EQ(tiles().size(), 1u);
}

TEST_F(SAFeedbackSelectPicCellTest, ThePickersResultReplacesTheSelectionAndTheCounts) {
    openWith({"IMG_0001.PNG", "IMG_0002.PNG", "IMG_0003.PNG", "IMG_0004.PNG"}, {1, 0});
    EXPECT_EQ(chosenNames(), (std::vector<std::string>{"IMG_0002.PNG", "IMG_0001.PNG"})) << "in the picker's order";
    EXPECT_EQ(pictures()->selectedPhotos()->size(), 2u);
    // Both sides are pointers, so this compares identity and not contents: a copy with equal
    // pictures would fail.
    EXPECT_EQ(form->feedbackViewModel()->selectedPhotos(), pictures()->selectedPhotos()) << "the view model shares the array";
    EXPECT_EQ(uploadCount(), 2u);
    EXPECT_EQ(picturesCount(), "2/3");
    // The add tile comes last, hence the single false at the end.
    EXPECT_EQ(tileShowsPicture(), (std::vector<bool>{true, true, false})) << "two pictures and the add tile";

    // Opening again pre-selects what is chosen; finishing replaces the whole selection.
    ASSERT_TRUE(tap("feedbackAddPicture"));
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    std::vector<std::string> preselected;
    for (const auto& asset : picker->selectedAssets()) preselected.push_back(asset->filename());
    EXPECT_EQ(preselected, (std::vector<std::string>{"IMG_0002.PNG", "IMG_0001.PNG"}));
    // Dismissing without finishing delivers no result, so the two pictures stay chosen. The picker
    // must be gone before choose() taps the add tile again.
    picker->dismissViewControllerAnimated(false);
    settle(1);
    // choose() clears the pre-selection first. Index 0 was chosen before too, yet the result holds
    // three names and not five, which shows a replacement and not an append.
    choose({3, 2, 0});
    EXPECT_EQ(chosenNames(), (std::vector<std::string>{"IMG_0004.PNG", "IMG_0003.PNG", "IMG_0001.PNG"}));
    EXPECT_EQ(picturesCount(), "3/3");
    EXPECT_EQ(uploadCount(), 3u);
    // The tile count is 3 both here and with two pictures (2 + the add tile), so the flags are
    // compared and not just the number of tiles.
    EXPECT_EQ(tileShowsPicture(), (std::vector<bool>{true, true, true})) << "no add tile at three";
    EXPECT_FALSE(identified("feedbackAddPicture"));
    picture("feedback-form-three-pictures.png");
}

TEST_F(SAFeedbackSelectPicCellTest, APictureOpensThePreviewWhoseResultReplacesTheSelection) {
    openWith({"IMG_0001.PNG", "IMG_0002.PNG", "IMG_0003.PNG"}, {0, 1, 2});
    ASSERT_TRUE(tap("feedbackPicture1"));
    auto picker = shownPicker();
    ASSERT_TRUE(picker) << "the preview is a picker in preview mode";
    // In preview mode the picker has no grid page; its top page is the preview itself.
    EXPECT_FALSE(picker->photoPickerPage());
    auto preview = std::dynamic_pointer_cast<TZPhotoPreviewController>(picker->topViewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->currentIndex(), 1);
    EXPECT_EQ(preview->numberOfPictures(), 3);
    EXPECT_EQ(picker->maxImagesCount, 3);
    EXPECT_TRUE(picker->isSelectOriginalPhoto);
    EXPECT_EQ(picker->modalPresentationStyle(), UIModalPresentationFullScreen);
    // Drop the picture shown, then done.
    preview->selectButtonClick();
    // Index 1 was on show, so the result carries pictures 0 and 2 in their former order.
    picker->finishPicking();
    settle(1);
    EXPECT_EQ(chosenNames(), (std::vector<std::string>{"IMG_0001.PNG", "IMG_0003.PNG"}));
    EXPECT_EQ(picturesCount(), "2/3");
    EXPECT_EQ(uploadCount(), 2u);
    EXPECT_EQ(tiles().size(), 3u);
}

TEST_F(SAFeedbackSelectPicCellTest, AGifOpensTheGifPageAndLeavesTheSelection) {
    // addPictures writes PNG bytes under every name, so the ending of the name is what marks the
    // second picture as a GIF.
    openWith({"IMG_0001.PNG", "IMG_0002.GIF"}, {0, 1});
    EXPECT_EQ(chosenNames(), (std::vector<std::string>{"IMG_0001.PNG", "IMG_0002.GIF"}));
    ASSERT_TRUE(tap("feedbackPicture1"));
    // The form presents the GIF page directly, not inside a picker, so shownPicker() would give
    // null here.
    auto gif = std::dynamic_pointer_cast<TZGifPhotoPreviewController>(form->presentedViewController());
    ASSERT_TRUE(gif);
    ASSERT_TRUE(gif->model);
    EXPECT_EQ(gif->model->asset->filename(), "IMG_0002.GIF");
    EXPECT_EQ(gif->modalPresentationStyle(), UIModalPresentationFullScreen);
    gif->dismissViewControllerAnimated(false);
    settle(1);
    EXPECT_EQ(chosenNames(), (std::vector<std::string>{"IMG_0001.PNG", "IMG_0002.GIF"}));
    EXPECT_EQ(picturesCount(), "2/3");
    // The plain picture beside it opens the preview.
    ASSERT_TRUE(tap("feedbackPicture0"));
    EXPECT_TRUE(shownPicker());
}

TEST_F(SAFeedbackSelectPicCellTest, DeletingAtOneTwoAndThreePictures) {
    // One removal: the grid indices chosen, the tile whose delete button is pressed, whether the
    // removal is still running right after the press, and the names and header count that remain.
    struct Case {
        std::vector<NSInteger> chosen;
        NSInteger removed;
        bool animated;
        std::vector<std::string> left;
        std::string count;
    };
    // With one or two pictures the strip loses a tile (2 to 1, or 3 to 2) and the removal is
    // animated. With three the add tile comes back as a picture goes, so the number of tiles stays
    // 3, and the removal is expected to be over at once.
    const std::vector<Case> cases{
        {{0}, 0, true, {}, "0/3"},
        {{0, 1}, 0, true, {"IMG_0002.PNG"}, "1/3"},
        {{0, 1}, 1, true, {"IMG_0001.PNG"}, "1/3"},
        {{0, 1, 2}, 1, false, {"IMG_0001.PNG", "IMG_0003.PNG"}, "2/3"},
        {{0, 1, 2}, 2, false, {"IMG_0001.PNG", "IMG_0002.PNG"}, "2/3"},
    };
    // The library is filled once for all cases; each case opens a new form, so no selection
    // carries over.
    addPictures({"IMG_0001.PNG", "IMG_0002.PNG", "IMG_0003.PNG"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chosen.size()) + " chosen, removing " + std::to_string(c.removed));
        open();
        choose(c.chosen);
        auto strip = pictures();
        ASSERT_EQ(strip->selectedPhotos()->size(), c.chosen.size());
        auto button = std::dynamic_pointer_cast<UIButton>(identified("feedbackDeletePicture" + std::to_string(c.removed)));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->tag(), c.removed);
        // The action is sent directly because tap() would run the loop until idle and end the
        // removal before isRemoving() is read.
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        // namesOf() reads the arrays without a layout. chosenNames() would turn the run loop
        // first.
        EXPECT_EQ(namesOf(*strip), c.left);
        EXPECT_EQ(strip->selectedAssets()->size(), strip->selectedPhotos()->size());
        EXPECT_EQ(uploadCount(), c.left.size()) << "uploadArray follows at once";
        EXPECT_EQ(strip->isRemoving(), c.animated);
        loop->runUntilIdle();
        EXPECT_FALSE(strip->isRemoving());
        // Empty means that the collection view found its item count in agreement with the
        // deletions it was told about.
        EXPECT_TRUE(strip->mainCollectionView()->lastUpdateInconsistency().empty());
        EXPECT_EQ(picturesCount(), c.count) << "the header follows after the reload";
        EXPECT_EQ(tiles().size(), c.left.size() + 1) << "the add tile is back";
        EXPECT_TRUE(identified("feedbackAddPicture"));
        // The form is popped and released here so that the next open() starts without the old one.
        navigation->popViewControllerAnimated(false);
        settle(1);
        form.reset();
    }
}

TEST_F(SAFeedbackSelectPicCellTest, TapsWhileARemovalRunsAreIgnoredAndIndicesChecked) {
    openWith({"IMG_0001.PNG", "IMG_0002.PNG"}, {0, 1});
    auto strip = pictures();
    // Both buttons are looked up before the first press, since identified() turns the run loop.
    auto first = std::dynamic_pointer_cast<UIButton>(identified("feedbackDeletePicture0"));
    auto second = std::dynamic_pointer_cast<UIButton>(identified("feedbackDeletePicture1"));
    ASSERT_TRUE(first && second);
    first->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(strip->isRemoving());
    // The second button still says 1, which now lies past the arrays; and the tile taps wait too.
    EXPECT_EQ(second->tag(), 1);
    // The arrays now hold one picture, so index 1 is out of range; using it unchecked would read
    // past the end.
    second->sendActionsForControlEvents(UIControlEventTouchUpInside);
    first->sendActionsForControlEvents(UIControlEventTouchUpInside);
    strip->didTapTileAtIndex(0);
    strip->didTapTileAtIndex(1);
    EXPECT_FALSE(form->presentedViewController()) << "no picker or preview while the removal runs";
    EXPECT_EQ(namesOf(*strip), (std::vector<std::string>{"IMG_0002.PNG"}));
    loop->runUntilIdle();
    EXPECT_FALSE(strip->isRemoving());
    EXPECT_EQ(chosenNames(), (std::vector<std::string>{"IMG_0002.PNG"})) << "the right picture stays";
    EXPECT_EQ(picturesCount(), "1/3");

    // A stale or foreign index after the batch is refused as well.
    for (NSInteger tag : {NSInteger(-1), NSInteger(1), NSInteger(3), NSInteger(99)}) {
        // One picture is left, so 0 is the sole valid index. The tags try below the range, the add
        // tile's own index 1, and two values further out.
        auto stray = UIButton::buttonWithType(UIButtonTypeCustom);
        stray->setTag(tag);
        strip->deleteBtnClik(*stray);
        loop->runUntilIdle();
        EXPECT_EQ(chosenNames(), (std::vector<std::string>{"IMG_0002.PNG"})) << tag;
    }
    // The strip has two tiles here, one picture and the add tile, so 7 names neither.
    strip->didTapTileAtIndex(7);
    EXPECT_FALSE(form->presentedViewController());
    // The tag of the remaining tile is fresh after the reload: it removes the picture it shows.
    ASSERT_TRUE(tapDelete(0));
    loop->runUntilIdle();
    EXPECT_TRUE(chosenNames().empty());
    EXPECT_EQ(picturesCount(), "0/3");
}

TEST_F(SAFeedbackSelectPicCellTest, TwoQuickTapsOnADeleteButtonRemoveOnePicture) {
    openWith({"IMG_0001.PNG", "IMG_0002.PNG", "IMG_0003.PNG"}, {0, 1});
    auto view = identified("feedbackDeletePicture0");
    ASSERT_TRUE(view);
    const CGRect bounds = view->bounds();
    // The point is worked out once in window coordinates, so both taps land on the same spot even
    // if the tiles move.
    const CGPoint point = view->convertPointToView(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)), window);
    // Both taps land before the run loop turns, that is while the removal is still running.
    for (int i = 0; i < 2; ++i) {
        // Raw touches are used because tap() runs the loop after each tap, which would let the
        // first removal finish.
        input->touchDown(point);
        input->touchUp();
    }
    EXPECT_TRUE(pictures()->isRemoving());
    loop->runUntilIdle();
    // Were the second tap honoured, index 0 would by then mean IMG_0002 and the strip would end
    // empty.
    EXPECT_EQ(chosenNames(), (std::vector<std::string>{"IMG_0002.PNG"}));
    EXPECT_EQ(picturesCount(), "1/3");
}

}  // namespace
