/*
 * Delivers one picture or one cancellation to a delegate, from an outcome a test sets beforehand.
 * The pending outcome and the camera flag are shared by all pickers, not kept per instance, so the
 * outcome must be set before the picker appears. viewDidAppear takes it and queues a block on the
 * main queue, which ends in pickImageForTesting or cancelForTesting. Both check _delivered, so a
 * picker reports at most once.
 */
#include "UIKit/UIImagePickerController.h"

#include "Foundation/NSDispatch.h"
#include "UIKit/UIImage.h"

namespace {
enum class Next { Nothing, Image, Cancel };
Next next = Next::Nothing;
std::shared_ptr<UIImage> nextImage;
bool cameraAvailable = false;
}  // namespace

void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

void UIImagePickerController::init() {
    UINavigationController::init();
    auto root = NSNew<UIViewController>();
    root->setTitle("Photos");
    setViewControllers({root});
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
    return type != UIImagePickerControllerSourceTypeCamera || cameraAvailable;
}

void UIImagePickerController::setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate) {
    _pickerDelegate = delegate;
    // The base class holds the same object under its own delegate type; an expired delegate locks
    // to null and clears it there.
    UINavigationController::setDelegate(std::weak_ptr<UINavigationControllerDelegate>(delegate.lock()));
}

void UIImagePickerController::setNextPickedImageForTesting(std::shared_ptr<UIImage> image) {
    nextImage = std::move(image);
    // A null image also withdraws a cancellation set earlier.
    next = nextImage ? Next::Image : Next::Nothing;
}

void UIImagePickerController::setNextPickCancelledForTesting() {
    nextImage = nullptr;
    next = Next::Cancel;
}

void UIImagePickerController::setCameraAvailableForTesting(bool available) { cameraAvailable = available; }

void UIImagePickerController::viewDidAppear(bool animated) {
    UINavigationController::viewDidAppear(animated);
    if (next == Next::Nothing) return;
    // Taken and cleared before queueing, so a second appearance cannot deliver it again.
    Next what = next;
    auto image = std::move(nextImage);
    next = Next::Nothing;
    auto weak = NSWeak(this);
    dispatch_async(dispatch_get_main_queue(), [weak, what, image] {
        auto me = weak.lock();
        if (!me) return;
        if (what == Next::Image) me->pickImageForTesting(image);
        else me->cancelForTesting();
    });
}

void UIImagePickerController::pickImageForTesting(const std::shared_ptr<UIImage>& image) {
    // A null image returns before _delivered is set, so a later pick still counts.
    if (_delivered || !image) return;
    _delivered = true;
    // Holds the picker through the delegate call, which may drop the last other reference.
    auto keep = self<UIImagePickerController>();
    UIImagePickerInfo info{{UIImagePickerControllerOriginalImage, image}};
    if (_allowsEditing) info[UIImagePickerControllerEditedImage] = image;
    if (auto delegate = _pickerDelegate.lock()) delegate->didFinishPickingMediaWithInfo(*this, info);
}

void UIImagePickerController::cancelForTesting() {
    if (_delivered) return;
    _delivered = true;
    auto keep = self<UIImagePickerController>();
    if (auto delegate = _pickerDelegate.lock()) delegate->imagePickerControllerDidCancel(*this);
    else dismissViewControllerAnimated(true);
}
