#pragma once
// The picture crop page: the caller gives the picture and a block, presents the page modally; the user
// moves and sizes a square over the picture and confirms (the block gets the cut picture) or cancels.
// Either way the page dismisses itself. Main thread only.

#include <functional>
#include <memory>

#include "TKImageView/TKImageView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class SACropImageViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SACropImageViewController>;
    using CropImageBlock = std::function<void(const UIImage::Ptr& image)>;
    using CancelBlock = std::function<void()>;

    // Made on first use.
    const TKImageView::Ptr& cropImageView();
    UILabel::Ptr titleLab() override;
    const UIButton::Ptr& deleteBtn();
    const UIButton::Ptr& shareBtn();
    // Set before the page loads.
    const UIImage::Ptr& prepareImage() const { return _prepareImage; }
    void setPrepareImage(UIImage::Ptr image) { _prepareImage = std::move(image); }
    // Called with the cut picture before the page dismisses itself.
    const CropImageBlock& cropImageBlock() const { return _cropImageBlock; }
    void setCropImageBlock(CropImageBlock block) { _cropImageBlock = std::move(block); }
    // Told of a cancel before the page dismisses itself; optional.
    const CancelBlock& cancelBlock() const { return _cancelBlock; }
    void setCancelBlock(CancelBlock block) { _cancelBlock = std::move(block); }

    void viewDidLoad() override;
    void setUpCropView();
    void deleteBtnAction();
    void shareBtnAction();
    // Touches reaching the page's own view go no further.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    TKImageView::Ptr _cropImageView;
    UILabel::Ptr _titleLab;
    UIButton::Ptr _deleteBtn;
    UIButton::Ptr _shareBtn;
    UIImage::Ptr _prepareImage;
    CropImageBlock _cropImageBlock;
    CancelBlock _cancelBlock;
};
