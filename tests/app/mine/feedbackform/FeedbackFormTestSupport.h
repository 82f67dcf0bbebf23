#pragma once
// What the feedback form's tests share: a signed-in account on one local cloud, the form pushed over a plain
// root page, a photo library filled with coloured pictures under chosen names, the picker driven as a person
// would, and pictures of the window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImagePicker/TZImagePickerController.h"
#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIScreen.h"
#include "app/home/ScenePagesTestSupport.h"
#include "common/hud/STProgressHUD.h"
#include "mine/feedback/SAFeedbackAddPicCell.h"
#include "mine/feedback/SAFeedbackHeaderView.h"
#include "mine/feedback/SAFeedbackIdeaCell.h"
#include "mine/feedback/SAFeedbackSelectPicCell.h"
#include "mine/feedback/SAFeedbackTypeCell.h"
#include "mine/feedback/SAFeedbackViewC.h"
#include "platform/ImagePicker/ImagePickerTestSupport.h"
#include "support/Pixels.h"

namespace FeedbackFormTest {

using namespace SceneTest;

inline constexpr const char* kAddPath = "/v1/ums/feedback/add";

class FeedbackFormPageTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        NimbravaTest::clearPhotoLibrary();
    }
    void TearDown() override {
        if (navigation && navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
        if (form && form->presentedViewController()) form->dismissViewControllerAnimated(false);
        STProgressHUD::dismiss();
        settle(3);
        form.reset();
        NimbravaTest::clearPhotoLibrary();
        ScenePageTest::TearDown();
    }
    // The form pushed over a plain root page, so that it can be left.
    SAFeedbackViewC::Ptr open() {
        root = NSNew<UIViewController>();
        show(root);
        form = NSNew<SAFeedbackViewC>();
        navigation->pushViewController(form, false);
        layout();
        return form;
    }
    void layout() {
        window->layoutIfNeeded();
        loop->runUntilIdle();
        window->layoutIfNeeded();
        if (form) form->mainCollectionView()->layoutIfNeeded();
        if (auto strip = pictures()) strip->mainCollectionView()->layoutIfNeeded();
    }

    // ---- The form's parts as shown ----
    UICollectionView& collection() { return *form->mainCollectionView(); }
    template <class Cell> std::shared_ptr<Cell> cellAt(NSInteger item, NSInteger section) {
        return std::dynamic_pointer_cast<Cell>(collection().cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, section)));
    }
    SAFeedbackTypeCell::Ptr typeRow(NSInteger row) { return cellAt<SAFeedbackTypeCell>(row, 0); }
    SAFeedbackIdeaCell::Ptr idea() { return cellAt<SAFeedbackIdeaCell>(0, 1); }
    SAFeedbackSelectPicCell::Ptr pictures() { return form ? cellAt<SAFeedbackSelectPicCell>(0, 2) : nullptr; }
    SAFeedbackHeaderView::Ptr header(NSInteger section) {
        layout();
        return std::dynamic_pointer_cast<SAFeedbackHeaderView>(collection().supplementaryViewForElementKind(
            UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, section)));
    }
    std::string picturesCount() {
        auto h = header(2);
        return h && !h->countLabel()->isHidden() ? h->countLabel()->text() : "(hidden)";
    }
    std::string counter() { return idea()->ideaCountLabel()->text(); }
    UITextView& textView() { return *idea()->ideaTextView(); }
    // The strip's tiles as shown, in order.
    std::vector<SAFeedbackAddPicCell::Ptr> tiles() {
        layout();
        std::vector<SAFeedbackAddPicCell::Ptr> shown;
        auto strip = pictures();
        if (!strip) return shown;
        const NSInteger count = strip->mainCollectionView()->numberOfItemsInSection(0);
        for (NSInteger i = 0; i < count; ++i)
            shown.push_back(std::dynamic_pointer_cast<SAFeedbackAddPicCell>(
                strip->mainCollectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0))));
        return shown;
    }
    UIView::Ptr identified(const std::string& identifier) {
        layout();
        return NimbravaTest::viewWithIdentifier(window, identifier);
    }
    // Taps what the identifier names, as a person would.
    bool tap(const std::string& identifier) {
        auto view = identified(identifier);
        if (!view) return false;
        input->tap(view);
        loop->runUntilIdle();
        return true;
    }

    // ---- The photo library and the picker ----
    // Pictures in the library, oldest first, under the names given (each its own colour).
    std::vector<PHAsset::Ptr> addPictures(const std::vector<std::string>& names) {
        const std::vector<UIColor::Ptr> colours{UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor(),
                                                UIColor::yellowColor(), UIColor::cyanColor()};
        for (size_t i = 0; i < names.size(); ++i) {
            const NSData png = *UIImagePNGRepresentation(NimbravaTest::solidPicture(colours[i % colours.size()], CGSizeMake(90, 60)));
            const auto failed = NimbravaTest::runLibraryChange([&] {
                PHAssetResourceCreationOptions options{names[i]};
                PHAssetCreationRequest::creationRequestForAsset()->addResourceWithType(PHAssetResourceTypePhoto, png, &options);
            });
            EXPECT_FALSE(failed);
        }
        return PHAsset::fetchAllAssets();
    }
    TZImagePickerController::Ptr shownPicker() const {
        return std::dynamic_pointer_cast<TZImagePickerController>(form->presentedViewController());
    }
    // Opens the picker from the add tile, picks the grid's pictures at those indices in that order, taps done.
    void choose(const std::vector<NSInteger>& indices) {
        ASSERT_TRUE(tap("feedbackAddPicture"));
        auto picker = shownPicker();
        ASSERT_TRUE(picker) << "the add tile opens the picker";
        layout();
        auto grid = picker->photoPickerPage();
        ASSERT_TRUE(grid);
        // What was chosen before is pre-selected; start from nothing so the order is the one given.
        for (const auto& model : std::vector<TZAssetModel::Ptr>(picker->selectedModels())) picker->removeSelectedModel(model);
        for (NSInteger index : indices) grid->didTapAssetAtIndex(index);
        picker->finishPicking();
        settle(1);
        layout();
    }
    // The file names of the strip's pictures, in its order (the strip shown once laid out).
    std::vector<std::string> chosenNames() {
        layout();
        auto strip = pictures();
        EXPECT_TRUE(strip);
        return strip ? namesOf(*strip) : std::vector<std::string>{};
    }
    static std::vector<std::string> namesOf(SAFeedbackSelectPicCell& strip) {
        std::vector<std::string> names;
        for (const auto& asset : *strip.selectedAssets()) names.push_back(asset->filename());
        return names;
    }
    // Taps tile i's delete button as a person would.
    bool tapDelete(NSInteger index) { return tap("feedbackDeletePicture" + std::to_string(index)); }

    void picture(const std::string& name) {
        layout();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
    // The alert the form presents, if any.
    UIAlertController::Ptr alert() const {
        return std::dynamic_pointer_cast<UIAlertController>(form ? form->presentedViewController() : nullptr);
    }

    UIViewController::Ptr root;
    SAFeedbackViewC::Ptr form;
};

}  // namespace FeedbackFormTest
