#pragma once
// The image picker. There is no camera or photo library: a test sets the picture the next picker
// delivers (setNextPickedImageForTesting) or that it is cancelled. Once the picker has appeared it
// delivers, on the next run-loop turn, to its delegate: didFinishPickingMediaWithInfo with the original
// image (and the edited one, the same picture, when allowsEditing), or imagePickerControllerDidCancel.
// With nothing set it waits for pickImageForTesting / cancelForTesting. The delegate dismisses the
// picker; the default cancel handler dismisses it, as the platform did for delegates without one.
//
// Sources: the photo library and saved photos album are available; the camera only when a test says so.

#include <map>
#include <memory>
#include <string>

#include "UIKit/UINavigationController.h"

#include "UIKit/Forward.h"

enum UIImagePickerControllerSourceType : NSInteger {
    UIImagePickerControllerSourceTypePhotoLibrary,
    UIImagePickerControllerSourceTypeCamera,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum,
};

using UIImagePickerControllerInfoKey = std::string;
inline const UIImagePickerControllerInfoKey UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline const UIImagePickerControllerInfoKey UIImagePickerControllerEditedImage = "UIImagePickerControllerEditedImage";
inline const UIImagePickerControllerInfoKey UIImagePickerControllerMediaType = "UIImagePickerControllerMediaType";
using UIImagePickerInfo = std::map<UIImagePickerControllerInfoKey, std::shared_ptr<NSObject>>;

class UIImagePickerControllerDelegate : public UINavigationControllerDelegate {
public:
    virtual void didFinishPickingMediaWithInfo(UIImagePickerController&, const UIImagePickerInfo&) {}
    virtual void imagePickerControllerDidCancel(UIImagePickerController& picker);
};

class UIImagePickerController : public UINavigationController {
public:
    using Ptr = std::shared_ptr<UIImagePickerController>;

    void init() override;
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);

    UIImagePickerControllerSourceType sourceType() const { return _sourceType; }
    void setSourceType(UIImagePickerControllerSourceType type) { _sourceType = type; }
    bool allowsEditing() const { return _allowsEditing; }
    void setAllowsEditing(bool value) { _allowsEditing = value; }
    std::weak_ptr<UIImagePickerControllerDelegate> pickerDelegate() const { return _pickerDelegate; }
    // The picker's delegate (the platform's delegate property, typed for both protocols).
    void setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate);

    // Tests.
    static void setNextPickedImageForTesting(std::shared_ptr<UIImage> image);
    static void setNextPickCancelledForTesting();
    static void setCameraAvailableForTesting(bool available);
    void pickImageForTesting(const std::shared_ptr<UIImage>& image);
    void cancelForTesting();

    void viewDidAppear(bool animated) override;

private:
    UIImagePickerControllerSourceType _sourceType = UIImagePickerControllerSourceTypePhotoLibrary;
    bool _allowsEditing = false;
    bool _delivered = false;
    std::weak_ptr<UIImagePickerControllerDelegate> _pickerDelegate;
};
