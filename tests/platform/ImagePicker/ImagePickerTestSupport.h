/*
 * Pictures are drawn in an image context, encoded as PNG and added through library changes, each
 * waited for through a future so that a test goes on only when the change is done. The fixture
 * prepares window, permission and library, presents the picker, and finds views by identifier to
 * tap them, running the loop until idle after each step. The delegate records what the picker
 * reports, for the test to read afterwards.
 */
#pragma once
// A shown window with a plain page that presents the picker, over a photo library emptied for each test and
// filled with coloured pictures under chosen names.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "ImagePicker/TZImagePickerController.h"
#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace NimbravaTest {

// A scale of 1 makes points and pixels the same, so the default picture is exactly 60 x 40 pixels.
// The image has to be taken before the context ends, and each begin needs its end, as contexts are
// stacked.
inline UIImage::Ptr solidPicture(const UIColor::Ptr& colour, CGSize size = CGSizeMake(60, 40)) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    colour->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Waits for everything already asked of the photo library (a change runs after those before it).
inline std::optional<NSError> runLibraryChange(std::function<void()> block) {
    // A promise cannot be copied, so the callback holds it through a shared pointer, which also
    // keeps it alive until the completion has run.
    auto done = std::make_shared<std::promise<std::optional<NSError>>>();
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(std::move(block),
                                                         [done](bool, std::optional<NSError> error) { done->set_value(error); });
    auto future = done->get_future();
    // Blocks this thread without running its loop, so the completion must arrive from another
    // thread.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return future.get();
}

inline void clearPhotoLibrary() {
    // An empty change serves as a barrier: without it, a change still under way could write into
    // the folder while it is being removed, or after.
    runLibraryChange(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(PHPhotoLibrary::libraryFolder(), ignored);
}

// The first view under root (itself included) with the accessibility identifier.
inline UIView::Ptr viewWithIdentifier(const UIView::Ptr& root, const std::string& identifier) {
    if (!root) return nullptr;
    // Depth first, parents before children. Only the matching view's own hidden flag counts; a
    // hidden match is passed over, but its subviews are still searched.
    if (root->accessibilityIdentifier() == identifier && !root->isHidden()) return root;
    for (const auto& child : root->subviews())
        if (auto found = viewWithIdentifier(child, identifier)) return found;
    return nullptr;
}

// What the picker told its delegate.
class RecordingPickerDelegate : public TZImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingPhotos(TZImagePickerController&, const std::vector<UIImage::Ptr>& p,
                                                     const std::vector<PHAsset::Ptr>& a, bool original) override {
        photos = p;
        assets = a;
        isOriginal = original;
        // Photos and GIFs share this counter, so a test can check that exactly one kind of finish
        // was reported, and once.
        ++finishes;
    }
    void imagePickerControllerDidFinishPickingGifImage(TZImagePickerController&, const UIImage::Ptr& image,
                                                       const PHAsset::Ptr& asset) override {
        gifImage = image;
        gifAsset = asset;
        ++finishes;
    }
    void tz_imagePickerControllerDidCancel(TZImagePickerController&) override { ++cancels; }
    // A test puts a file name in refusedName to make that asset unselectable.
    bool isAssetCanSelect(const PHAsset::Ptr& asset) override { return asset->filename() != refusedName; }

    std::vector<UIImage::Ptr> photos;
    std::vector<PHAsset::Ptr> assets;
    UIImage::Ptr gifImage;
    PHAsset::Ptr gifAsset;
    bool isOriginal = false;
    int finishes = 0, cancels = 0;
    std::string refusedName;
};

// Test base that owns the page under the picker and the recording delegate. Setup and teardown
// both leave the library empty and access authorized, so a test may change either freely.
class ImagePickerTest : public KeyWindowTest<RunLoopTest> {
protected:
    // The constructor runs before SetUp, so the page exists by the time the base class prepares
    // the window.
    ImagePickerTest() { rootViewController = NSNew<UIViewController>(); }
    void SetUp() override {
        KeyWindowTest<RunLoopTest>::SetUp();
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        clearPhotoLibrary();
    }
    void TearDown() override {
        // A test may end with the picker still up; it is dismissed without animation, so that it
        // is gone before the library and window are cleared.
        if (rootViewController->presentedViewController()) rootViewController->dismissViewControllerAnimated(false);
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        clearPhotoLibrary();
        KeyWindowTest<RunLoopTest>::TearDown();
    }
    // Pictures in the library, oldest first, under the names given (each its own colour).
    std::vector<PHAsset::Ptr> addPictures(const std::vector<std::string>& names) {
        const std::vector<UIColor::Ptr> colours{UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor(),
                                                UIColor::yellowColor(), UIColor::cyanColor(), UIColor::magentaColor()};
        std::vector<NSData> pngs;
        // Six colours are reused in turn, so a seventh picture is red again.
        for (size_t i = 0; i < names.size(); ++i) pngs.push_back(*UIImagePNGRepresentation(solidPicture(colours[i % colours.size()])));
        // One change a picture keeps their order of addition.
        for (size_t i = 0; i < names.size(); ++i) {
            // The block borrows names and pngs by reference, which holds because runLibraryChange
            // returns only once the change has completed.
            const auto failed = runLibraryChange([&, i] {
                PHAssetResourceCreationOptions options{names[i]};
                PHAssetCreationRequest::creationRequestForAsset()->addResourceWithType(PHAssetResourceTypePhoto, pngs[i], &options);
            });
            EXPECT_FALSE(failed);
        }
        // Returns the whole library, including pictures added by earlier calls, so indices match
        // names only when it was empty before.
        return PHAsset::fetchAllAssets();
    }
    // The picker of the strip's settings (3 at most, 3 columns), presented full screen.
    TZImagePickerController::Ptr presentGrid(NSInteger maximum = 3) {
        auto picker = NSAlloc<TZImagePickerController>();
        picker->initWithMaxImagesCount(maximum, 3, pickerDelegate, true);
        picker->showSelectedIndex = true;
        picker->allowPickingGif = true;
        picker->allowPickingVideo = false;
        picker->photoSelImageName = "rt_pzt_slider_icon";
        return present(picker);
    }
    TZImagePickerController::Ptr present(const TZImagePickerController::Ptr& picker) {
        rootViewController->presentViewController(picker, false);
        // The first layout gives the presented views their frames, the loop then runs the work
        // this has queued, and the second layout places whatever that work added.
        window->layoutIfNeeded();
        loop->runUntilIdle();
        window->layoutIfNeeded();
        return picker;
    }
    // Taps what the identifier names, as a person would.
    bool tap(const std::string& identifier) {
        // Layout comes first so that the tap lands where the view now is. A missing or hidden view
        // gives false without recording a failure, so callers have to check the result.
        window->layoutIfNeeded();
        auto view = viewWithIdentifier(window, identifier);
        if (!view) return false;
        input->tap(view);
        loop->runUntilIdle();
        return true;
    }
    // Lets a dismissal's animation end.
    void settle() { UIEventInjector::advance(1); }
    bool presented() const { return rootViewController->presentedViewController() != nullptr; }

    std::shared_ptr<RecordingPickerDelegate> pickerDelegate = std::make_shared<RecordingPickerDelegate>();
};

}  // namespace NimbravaTest
